/*
 * Shows and edits the codec card in the selected slot. The constructor builds the controls of all
 * four tabs once, and the same widgets then serve every card type. A fill copies the selected
 * record and sets values, visibility and enablement from it while the unit's loading flag is up,
 * which lets handlers tell a fill from a click. Changes by the user travel from a control's signal
 * through Edit or EditField into the record. Status refreshes touch the lamps and the AES3 texts
 * alone. Later steps of Fill override earlier ones, so their order must be kept.
 */
#include "kova_window/Kova_Codec_Pages.h"

#include "kova/Kova_Codec_Tables.h"
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_E1T1_Panel.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>

using namespace KovaPages;
using namespace KovaCodec;
using P = TKova_Status_Panel;

namespace {

// Bit 0 is the lowest: for 0x08, bit 3 is true and bit 0 is false.
bool Bit(uint8_t byte, int bit) { return (byte >> bit) & 1; }

// The duplex rows of CardTypeRows. For these cards the sync alarm boxes of channels A and B are
// hidden and only those of C and D count.
bool IsDuplexType(uint8_t type) { return type == 3 || type == 6 || type == 21; }

// What each codec card type shows: its build text and its groups.
struct TCardTypeRow {
    uint8_t Type;
    const char* Build;
    // Status covers the audio alarm and supported codec groups, Algorithm the algorithm group, Fso
    // the rate buttons and the current rate, Digital both loss of input groups, and AutoSync the
    // group of sync alarm enables. ApplyCardType turns each flag into visibility.
    bool Status, Algorithm, Fso, Digital, AutoSync;
};
// BuildStatusTab also measures these texts, so a longer one widens the board group for all card
// types.
const TCardTypeRow CardTypeRows[] = {
    {1, "Card Type : Digital Encoder ", true, true, false, true, false},
    {2, "Card Type : Digital Decoder", true, true, true, false, true},
    {3, "Card Type : Digital Duplex", true, true, true, true, true},
    {4, "Card Type : Analogue Encoder", true, true, false, false, false},
    {5, "Card Type : Analogue Decoder", true, true, false, false, true},
    {6, "Card Type : Analogue Duplex", true, true, false, false, true},
    {21, "Card Type : Digital Duplex PCM", true, false, true, true, false},
    {22, "Card Type : Voice Comms", false, true, false, false, true},
};

const char* const CodeDatePrefix = "Card Code Date  : ";

} // namespace

TKovaCodecPanel::TKovaCodecPanel(TKova_Form& form)
    : TKovaCardPage(form.Unit(), "Codec_Card_Page"), m_form(form), m_pages(form.PageControl(P::Codec))
{
    // Must come before Build: it gives this page the layout that BuildStatusTab adds its columns
    // to.
    PlaceInStatusTab(m_form.StatusPage(P::Codec), form.ShowBox);
    Build();
}

void TKovaCodecPanel::Build()
{
    BuildStatusTab();
    BuildDigitalStatusTab();
    BuildConfigTab();
    BuildAlarmConfigTab();
    // The firmware tab stays last.
    MoveTabLast(m_pages, m_form.FirmwarePage(P::Codec));
    // Connected after the tabs are in place, so that adding and moving them does not run the
    // handler.
    connect(m_pages, &QTabWidget::currentChanged, this, [this] { Codec_PageControlChange(); });
}

void TKovaCodecPanel::BuildStatusTab()
{
    auto* columns = new QHBoxLayout;
    // The layout is the QVBoxLayout set by PlaceInStatusTab, which makes the static cast valid.
    static_cast<QBoxLayout*>(layout())->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    auto* codecColumn = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    columns->addLayout(codecColumn);

    Bus = AddBusButtons(left, QStringLiteral("Codec_"));
    ConnectBus(Bus);
    QBoxLayout* board = nullptr;
    AddGroup(left, "gbCodecBoardStatus", QStringLiteral("Board Status"), &board);
    CODEC_Card_Code_Date_Label = Add<QLabel>(board, "CODEC_Card_Code_Date_Label");
    Card_Build_Label = Add<QLabel>(board, "Card_Build_Label");
    // The board texts change with the card: both labels keep the room of the
    // longest, so the group is laid out wide enough before any card fills it.
    const QFontMetrics metrics(Card_Build_Label->font());
    int widest = metrics.horizontalAdvance(QLatin1String(CodeDatePrefix) + QStringLiteral("00/00/00"));
    for (const TCardTypeRow& row : CardTypeRows)
        widest = qMax(widest, metrics.horizontalAdvance(QLatin1String(row.Build)));
    for (QLabel* label : {CODEC_Card_Code_Date_Label, Card_Build_Label})
        label->setMinimumWidth(widest);

    QBoxLayout* decoding = nullptr;
    gbCurrentlyDecoding = AddGroup(middle, "gbCurrentlyDecoding", QStringLiteral("Currently Decoding"), &decoding);
    lblCurrentAlgorithm = Add<QLabel>(decoding, "lblCurrentAlgorithm");
    lblCurrentBandwidth = Add<QLabel>(decoding, "lblCurrentBandwidth");
    QBoxLayout* fso = nullptr;
    pnlCurrentDigitalFso = AddPanel(decoding, "pnlCurrentDigitalFso", &fso);
    lblCurrentDigitalFso = Add<QLabel>(fso, "lblCurrentDigitalFso");

    QBoxLayout* audio = nullptr;
    gbAudioAlarmStatus = AddGroup(middle, "gbAudioAlarmStatus", QStringLiteral("Audio Alarm Status"), &audio);
    for (int ch = 0; ch < 4; ++ch) {
        const QByteArray n = "Ch" + QByteArray::number(ch + 1);
        // Relies on the four channel lamps being consecutive in the enumeration: ch = 2 fills the
        // entry two after alChA, with the names Ch3_... and the caption "Channel C :".
        Lamps[size_t(alChA + ch)] = AddAlarmPictures(audio, QStringLiteral("Channel %1 :").arg(QChar('A' + ch)),
            n + "_OK_Image", n + "_FAILED_Image", n + "_DISABLED_Image");
    }
    QBoxLayout* sync = nullptr;
    gbxAutoSyncAlarmStatus = AddGroup(middle, "gbxAutoSyncAlarmStatus", QStringLiteral("Auto Sync Status"), &sync);
    QBoxLayout* syncAB = nullptr;
    panAutoSyncAB = AddPanel(sync, "panAutoSyncAB", &syncAB, QBoxLayout::TopToBottom);
    Lamps[alSyncA] = AddAlarmPictures(syncAB, QStringLiteral("Sync A Failure :"), "AutoSync1_OK_Image",
        "AutoSync1_FAILED_Image", "AutoSync1_DISABLED_Image");
    // The caption label is kept because SetAlarmLamps hides the captions of Sync B and Sync D
    // separately from their pictures.
    Lamps[alSyncB] = AddAlarmPictures(syncAB, QStringLiteral("Sync B Failure :"), "AutoSync2_OK_Image",
        "AutoSync2_FAILED_Image", "Autosync2_DISABLED_Image", &labAutoSyncBFailure);
    labAutoSyncBFailure->setObjectName(QStringLiteral("labAutoSyncBFailure"));
    Lamps[alSyncC] = AddAlarmPictures(sync, QStringLiteral("Sync C Failure :"), "AutoSync3_OK_Image",
        "AutoSync3_FAILED_Image", "Autosync3_DISABLED_Image");
    Lamps[alSyncD] = AddAlarmPictures(sync, QStringLiteral("Sync D Failure :"), "AutoSync4_OK_Image",
        "AutoSync4_FAILED_Image", "Autosync4_DISABLED_Image", &labAutoSyncDFailure);
    labAutoSyncDFailure->setObjectName(QStringLiteral("labAutoSyncDFailure"));

    QBoxLayout* inputs = nullptr;
    gbxDigitalInputStatus = AddGroup(right, "gbxDigitalInputStatus", QStringLiteral("Digital Input Status"), &inputs);
    QBoxLayout* lodAB = nullptr;
    panLODInputsAB = AddPanel(inputs, "panLODInputsAB", &lodAB, QBoxLayout::TopToBottom);
    // A label without a buddy shows an ampersand as it is, so the doubled one is reduced to a
    // single one.
    Lamps[alLodAB] = AddAlarmPictures(lodAB, QStringLiteral("Loss of Digital Input A && B :").replace("&&", "&"),
        "LOD_AB_OK_Image", "LOD_AB_FAILED_Image", "LOD_AB_Disabled_Image");
    // Built without a caption, because the wording depends on the card: ApplyCardType sets "Loss
    // of Digital Input C & D :" for type 1 and "Loss of Digital Input" for types 3 and 21.
    Lamps[alLodCD] = AddAlarmPictures(inputs, QString(), "LOD_CD_OK_Image", "LOD_CD_FAILED_Image",
        "LOD_CD_Disabled_Image", &Loss_of_Digital_Input_CD_Label);
    Loss_of_Digital_Input_CD_Label->setObjectName(QStringLiteral("Loss_of_Digital_Input_CD_Label"));

    QBoxLayout* clocks = nullptr;
    gbxClockAlarms = AddGroup(right, "gbxClockAlarms", QStringLiteral("Reference Clock"), &clocks);
    QBoxLayout* ref = nullptr;
    pnlRefClock = AddPanel(clocks, "pnlRefClock", &ref);
    Alarm_Ref_Clock = AddRow<TStatusIndicator>(ref, QStringLiteral("Ref Clock Failed :"), "Alarm_Ref_Clock");
    QBoxLayout* pll = nullptr;
    pnlCodecPllLock = AddPanel(clocks, "pnlCodecPllLock", &pll);
    Alarm_Codec_PLL_Lock = AddRow<TStatusIndicator>(pll, QStringLiteral("PLL Locked :"), "Alarm_Codec_PLL_Lock");
    // The supported codecs list has eight rows: a column of its own gives
    // them the page's height, whatever the other columns show.
    QBoxLayout* codecs = nullptr;
    gbSupportedCodecs = AddGroup(codecColumn, "gbSupportedCodecs", QStringLiteral("&Support Codecs"), &codecs);
    // The order of the rows is tied to the bit table in Fill, which lights lamp i from entry i; a
    // row moved here has to move there too.
    const char* const lampNames[8][2] = {
        {"Audio_Rura16_Codec_Status", "Enhanced RURa 16-Bit :"}, {"Audio_Rura24_Codec_Status", "Enhanced RURa 24-Bit :"},
        {"Audio_J57_Codec_Status", "J.57 Codec :"}, {"Audio_Linear16_Codec_Status", "Linear 16 :"},
        {"Audio_Linear20_Codec_Status", "Linear 20 :"}, {"Audio_Linear24_Codec_Status", "Linear 24 :"},
        {"Audio_J41_Codec_Status", "J.41 Codec :"}, {"Audio_Mpeg_Codec_Status", "MPEG Codec :"}};
    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(2);
    codecs->addLayout(grid);
    for (int i = 0; i < 8; ++i) {
        auto* lamp = Make<TStatusIndicator>(nullptr, QLatin1String(lampNames[i][0]));
        grid->addWidget(new QLabel(QLatin1String(lampNames[i][1])), i, 0);
        grid->addWidget(lamp, i, 1);
        CodecLamps[size_t(i)] = lamp;
    }
    grid->setColumnStretch(2, 1);

    // A decoder shows up to eleven rows in the middle column: the groups
    // keep their rows close so that they fit the panel's height.
    for (QBoxLayout* column : {left, middle, right, codecColumn}) {
        column->setSpacing(2);
        column->addStretch();
    }
    // Has to run when all groups of this tab exist, since it changes those found at this moment.
    // The other tabs are built afterwards and keep their own margins.
    for (QGroupBox* group : findChildren<QGroupBox*>()) {
        if (QLayout* rows = group->layout()) {
            rows->setContentsMargins(6, 2, 6, 2);
            rows->setSpacing(1);
        }
    }
    for (QWidget* panel : {panAutoSyncAB, panLODInputsAB})
        panel->layout()->setSpacing(1);
}

void TKovaCodecPanel::BuildDigitalStatusTab()
{
    tsCodec_DigitalStatus = Make<QWidget>(nullptr, QStringLiteral("tsCodec_DigitalStatus"));
    auto* layout = new QHBoxLayout(tsCodec_DigitalStatus);
    // Pair 0 stands for channels A and B and pair 1 for C and D; ShowAES3 uses the same index for
    // its labels and panel.
    for (int pair = 0; pair < 2; ++pair) {
        const QByteArray s = pair == 0 ? "AB" : "CD";
        QBoxLayout* group = nullptr;
        gbDigitalStatus[size_t(pair)] = AddGroup(layout, "gbDigitalStatus" + s,
            pair == 0 ? QStringLiteral("Channel A & B Status") : QStringLiteral("Channel C & D Status"), &group);
        TAES3Labels& l = AES3[size_t(pair)];
        l.Format = AddRow<QLabel>(group, QStringLiteral("Format:"), "lblDigitalChannelFormat" + s);
        l.Type = AddRow<QLabel>(group, QStringLiteral("Type:"), "lblDigitalChannelType" + s);
        // The rows below share one panel, so that ShowAES3 can hide them together when the channel
        // status is not professional.
        QBoxLayout* pro = nullptr;
        pnlDigitalChannelStatusPro[size_t(pair)]
            = AddPanel(group, "pnlDigitalChannelStatus" + s + "Pro", &pro, QBoxLayout::TopToBottom);
        l.Emphasis = AddRow<QLabel>(pro, QStringLiteral("Signal Emphasis:"), "lblDigitalChannelSignalEmphasis" + s);
        l.Lock = AddRow<QLabel>(pro, QStringLiteral("Lock Status:"), "lblDigitalChannelLockStatus" + s);
        l.Frequency = AddRow<QLabel>(pro, QStringLiteral("Sample Frequency:"), "lblDigitalChannelSampleFrequency" + s);
        l.Mode = AddRow<QLabel>(pro, QStringLiteral("Channel Mode:"), "lblDigitalChannelChannelMode" + s);
        l.Length = AddRow<QLabel>(pro, QStringLiteral("Source Word Length:"), "lblDigitalChannelSourceWordLength" + s);
        group->addStretch();
    }
    m_form.AddPage(P::Codec, tsCodec_DigitalStatus, QStringLiteral("Digital Channel Status"));
}

void TKovaCodecPanel::BuildConfigTab()
{
    Codec_Config_TabSheet = Make<QWidget>(nullptr, QStringLiteral("Codec_Config_TabSheet"));
    auto* columns = new QHBoxLayout(Codec_Config_TabSheet);
    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);

    QBoxLayout* fso = nullptr;
    Digitial_Fso_GroupBox = AddGroup(left, "Digitial_Fso_GroupBox", QStringLiteral("Digital"), &fso);
    // The four rates in one row: stacked, they and the input modes below
    // need more height than the panel has.
    auto* fsRow = new QHBoxLayout;
    fso->addLayout(fsRow);
    const char* const fsNames[4][2] = {{"Digital_FS_32Khz_RadioButton", "32 kHz"},
        {"Digital_FS_44p1Khz_RadioButton", "44.1 kHz"}, {"Digital_FS_48Khz_RadioButton", "48 kHz"},
        {"Digital_FS_Ref_RadioButton", "Ref "}};
    for (int i = 0; i < 4; ++i) {
        DigitalFs[size_t(i)] = Add<QRadioButton>(fsRow, fsNames[i][0], QLatin1String(fsNames[i][1]));
        // Button i stores the rate code 3 + i: 3, 4 and 5 for 32, 44.1 and 48 kHz, and 6 for Ref.
        // Fill reverses this with fs - 3. The button going off is ignored, so a change of rate
        // makes one edit.
        connect(DigitalFs[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                DigitalFsClick(uint8_t(3 + i));
        });
    }
    {
        // The signal is blocked because DigitalFsClick uses the clock fall-back controls, which
        // are created further down in this method.
        const QSignalBlocker designTime(DigitalFs[0]);
        DigitalFs[0]->setChecked(true);
    }

    QBoxLayout* algorithm = nullptr;
    gbxAlgorithm = AddGroup(left, "gbxAlgorithm", QStringLiteral("Codec Algorithm"), &algorithm);
    Algorithm_ComboBox = Add<QComboBox>(algorithm, "Algorithm_ComboBox");
    Bandwidth_ComboBox = Add<QComboBox>(algorithm, "Bandwidth_ComboBox");
    lbNoAudioConfigurationChange = Add<QLabel>(algorithm, "lbNoAudioConfigurationChange",
        QStringLiteral("<a href=\"tsa\">Configuration by TSA window only - Click Here</a>"));
    lbNoAudioConfigurationChange->hide();
    // activated reports the user's choices and not setCurrentIndex, so filling the lists does not
    // start these handlers. Code that needs their effect, such as Fill, calls them directly.
    connect(Algorithm_ComboBox, &QComboBox::activated, this, [this] { Algorithm_ComboBoxChange(); });
    connect(Bandwidth_ComboBox, &QComboBox::activated, this, [this] { Bandwidth_ComboBoxChange(); });
    connect(lbNoAudioConfigurationChange, &QLabel::linkActivated, this,
        [this] { lbNoAudioConfigurationChangeLinkClick(); });

    QBoxLayout* params = nullptr;
    gbOptionalParams = AddGroup(right, "gbOptionalParams", QStringLiteral("Operational Parameters"), &params);
    // Builds one option in a panel of its own, so that each can be hidden separately. With a field
    // given, the box writes straight to the record; with a null one the caller connects it.
    auto option = [this, params](const char* panel, QWidget** panelOut, const char* name, const char* text,
                      auto field) {
        QBoxLayout* inner = nullptr;
        *panelOut = AddPanel(params, panel, &inner);
        auto* box = Add<QCheckBox>(inner, name, QLatin1String(text));
        if (field)
            connect(box, &QCheckBox::toggled, this, [this, field](bool on) { EditField(field, on); });
        return box;
    };
    // A typed null member pointer: the generic lambda is compiled for this type too, so a plain
    // nullptr would not do for the EditField call inside it.
    bool TKova_Codec_Configuration::*none = nullptr;
    ckxPayloadLoopBack
        = option("pnlPayloadLoop", &pnlPayloadLoop, "ckxPayloadLoopBack", "Payload &loop-back", Field::PayloadLoopBack);
    ckxBroadcastFilter
        = option("pnlDisableSRC", &pnlDisableSRC, "ckxBroadcastFilter", "&Broadcast Filter", Field::BroadcastFilter);
    Phase_Enabled_CheckBox = option("pnlPhaseLock", &pnlPhaseLock, "Phase_Enabled_CheckBox", "Phase &Locked", none);
    ckxAESValidBitOverride = option("pnlAESValidityOverride", &pnlAESValidityOverride, "ckxAESValidBitOverride",
        "AES Input - Validity Bit Override", Field::AESValidBitOverride);
    chkSRCRefModeDisable
        = option("pnlSRCDisable", &pnlSRCDisable, "chkSRCRefModeDisable", "Disable SRC for Ref. Mode", none);
    // These two boxes have handlers of their own because ticking them can be turned down: phase
    // lock while the card is streamed, and the SRC bypass when the user does not confirm the
    // warning.
    connect(Phase_Enabled_CheckBox, &QCheckBox::toggled, this, [this] { Phase_Enabled_CheckBoxClick(); });
    connect(chkSRCRefModeDisable, &QCheckBox::toggled, this, [this] { chkSRCRefModeDisableClick(); });

    QBoxLayout* ext = nullptr;
    gbxExtClkFallBk = AddGroup(right, "gbxExtClkFallBk", QString(), &ext);
    chkExtClkFallBk = Add<QCheckBox>(ext, "chkExtClkFallBk", QStringLiteral("Ext. Clock fall back"));
    connect(chkExtClkFallBk, &QCheckBox::toggled, this, [this] { chkExtClkFallBkClick(); });
    auto* extRow = new QHBoxLayout;
    ext->addLayout(extRow);
    lblExtFBFso = Add<QLabel>(extRow, "lblExtFBFso", QStringLiteral("Fso = "));
    const char* const extNames[3][2] = {
        {"rbExtFB32KHz", "32 kHz"}, {"rbExtFB44_1KHz", "44.1 kHz"}, {"rbExtFB48KHz", "48 kHz"}};
    for (int i = 0; i < 3; ++i) {
        ExtFallBackFso[size_t(i)] = Add<QRadioButton>(extRow, extNames[i][0], QLatin1String(extNames[i][1]));
        // The stored value is the position itself, 0 to 2 for 32, 44.1 and 48 kHz, unlike the main
        // rate codes, which start at 3.
        connect(ExtFallBackFso[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                ExtFallBackFsoClick(uint8_t(i));
        });
    }

    QBoxLayout* input = nullptr;
    // Under the algorithm: the operational parameters (up to five) and the
    // clock fall-back fill the right column.
    gbxInputMode = AddGroup(left, "gbxInputMode", QStringLiteral("Input Mode Selection"), &input);
    const char* const inputNames[3][2] = {{"rbAESAnalogRedun", "AES Input / Analog Redundancy"},
        {"rbAESInOnly", "AES Input Only"}, {"rbAnalogInOnly", "Analog Input Only"}};
    for (int i = 0; i < 3; ++i) {
        InputMode[size_t(i)] = Add<QRadioButton>(input, inputNames[i][0], QLatin1String(inputNames[i][1]));
        // The mode is stored as the button's position, so the order of the names above is part of
        // the record's meaning.
        connect(InputMode[size_t(i)], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                EditField(Field::InputMode, uint8_t(i));
        });
    }
    left->addStretch();
    right->addStretch();
    m_form.AddPage(P::Codec, Codec_Config_TabSheet, QStringLiteral("Codec Config"));
}

void TKovaCodecPanel::BuildAlarmConfigTab()
{
    tsCodec_AlarmConfig = Make<QWidget>(nullptr, QStringLiteral("tsCodec_AlarmConfig"));
    auto* columns = new QHBoxLayout(tsCodec_AlarmConfig);
    auto* left = new QVBoxLayout;
    columns->addLayout(left);

    QBoxLayout* lod = nullptr;
    gbxLossOfDigital = AddGroup(left, "gbxLossOfDigital", QStringLiteral("Loss Of Digital Input Alarms"), &lod);
    ckxLossOfDigitalAB = Add<QCheckBox>(lod, "ckxLossOfDigitalAB", QStringLiteral("Loss of Digital Input   Ch A && B"));
    ckxLossOfDigitalCD = Add<QCheckBox>(lod, "ckxLossOfDigitalCD", QStringLiteral("Loss of Digital Input   Ch C && D"));
    connect(ckxLossOfDigitalAB, &QCheckBox::toggled, this, [this] { ckxLossOfDigitalABClick(); });
    connect(ckxLossOfDigitalCD, &QCheckBox::toggled, this,
        [this](bool on) { EditField(&TKova_Codec_Configuration::InputAlarmCD, on); });

    QBoxLayout* sync = nullptr;
    gbxDisableAutoSync = AddGroup(left, "gbxDisableAutoSync", QStringLiteral("Autosync Alarm Enables "), &sync);
    QBoxLayout* pairs[2] = {};
    AddPanel(sync, "panAsyncEnbalesAB", &pairs[0]);
    AddPanel(sync, "panAsyncEnbalesCD", &pairs[1]);
    for (int ch = 0; ch < 4; ++ch) {
        const QByteArray name = "ckxAsyncAlarmCh" + QByteArray(1, char('A' + ch));
        // ch / 2 chooses the panel: channels A and B (0 and 1) go into the first, C and D (2 and
        // 3) into the second.
        ckxAsyncAlarm[size_t(ch)]
            = Add<QCheckBox>(pairs[ch / 2], name.constData(), QStringLiteral("Async Alarm on Ch %1").arg(QChar('A' + ch)));
        connect(ckxAsyncAlarm[size_t(ch)], &QCheckBox::toggled, this, [this, ch](bool on) {
            Edit([&](TKova_Codec_Configuration& c) { c.AutoSync[size_t(ch)] = on; });
        });
    }

    QBoxLayout* audio = nullptr;
    gbxAudioAlarmConfig = AddGroup(columns, "gbxAudioAlarmConfig", QStringLiteral("Audio Alarm Configuration"), &audio);
    audio->addWidget(new QLabel(QStringLiteral("Threshold")), 0, Qt::AlignRight);
    for (int ch = 0; ch < 4; ++ch) {
        auto* row = new QHBoxLayout;
        audio->addLayout(row);
        const QByteArray letter(1, char('A' + ch));
        ckxAudioAlarm[size_t(ch)] = Add<QCheckBox>(row, ("ckxAudioAlarmCh" + letter).constData(),
            QStringLiteral("Audio Alarm On Channel %1....").arg(QChar('A' + ch)));
        auto* threshold = Add<QComboBox>(row, ("cbxAudioAlarmThresholdCh" + letter).constData());
        for (const char* text : ThresholdTexts())
            threshold->addItem(QLatin1String(text));
        cbxAudioAlarmThreshold[size_t(ch)] = threshold;
        connect(ckxAudioAlarm[size_t(ch)], &QCheckBox::toggled, this, [this, ch](bool on) {
            Edit([&](TKova_Codec_Configuration& c) { c.AudioAlarm[size_t(ch)] = on; });
        });
        // The record keeps the row number and not the text, so the order of ThresholdTexts gives
        // the stored values their meaning.
        connect(threshold, &QComboBox::activated, this, [this, ch](int index) {
            Edit([&](TKova_Codec_Configuration& c) { c.Settings[size_t(ch)] = uint8_t(index); });
        });
    }
    QBoxLayout* old = nullptr;
    pnlOldSilenceDetectTimeout = AddPanel(audio, "pnlOldSilenceDetectTimeout", &old);
    old->addWidget(new QLabel(QStringLiteral("Time-Out")));
    sedAudioAlarmTimeOut = Add<QSpinBox>(old, "sedAudioAlarmTimeOut");
    sedAudioAlarmTimeOut->setRange(4, 240);
    sedAudioAlarmTimeOut->setValue(4);
    old->addWidget(new QLabel(QStringLiteral("Seconds")));
    connect(sedAudioAlarmTimeOut, &QSpinBox::valueChanged, this, [this] { sedAudioAlarmTimeOutChange(); });
    QBoxLayout* extended = nullptr;
    pnlExtendedSilenceDetectTimeout = AddPanel(audio, "pnlExtendedSilenceDetectTimeout", &extended);
    extended->addWidget(new QLabel(QStringLiteral("Time-Out")));
    edtExtendedSilenceDetectTimeout = Add<QLineEdit>(extended, "edtExtendedSilenceDetectTimeout");
    // In a Qt mask each 0 is an optional digit. The letters h, n and d are mask characters
    // themselves, so a backslash keeps them as plain text, and the character after the semicolon
    // is the blank shown for digits not yet typed.
    edtExtendedSilenceDetectTimeout->setInputMask(QStringLiteral("00 \\hours, 00 mi\\nutes, 00 seco\\n\\ds; "));
    edtExtendedSilenceDetectTimeout->setMaxLength(32);
    connect(edtExtendedSilenceDetectTimeout, &QLineEdit::textChanged, this,
        [this] { edtExtendedSilenceDetectTimeoutChange(); });
    // This editor and the spin box both write SilenceTimeout; Fill shows one of them, depending on
    // the features of the unit.
    pnlExtendedSilenceDetectTimeout->hide();
    left->addStretch();
    m_form.AddPage(P::Codec, tsCodec_AlarmConfig, QStringLiteral("Alarm Config"));
}

// ---- Edit/apply ---------------------------------------------------------------------------

int TKovaCodecPanel::Slot() const { return m_form.SelectedSlot(); }
// The bandwidth list, its default row and the stored row are all worked out with this flag, so
// they must be given the same answer or the indexes no longer fit the list. Without a unit it is
// false.
bool TKovaCodecPanel::Mpeg320() const { return m_unit && m_unit->HasFeature(Slot(), 86); }

void TKovaCodecPanel::SetTabVisible(QWidget* tab, bool visible)
{
    // A page that is not in the control gives -1 and is left alone. Hiding keeps a tab's position,
    // so the order of the tabs survives a change of card.
    const int index = m_pages->indexOf(tab);
    if (index >= 0)
        m_pages->setTabVisible(index, visible);
}

// ---- Fill ---------------------------------------------------------------------------------

void TKovaCodecPanel::ShowCodecConfiguration()
{
    if (!m_unit)
        return;
    TKova_Card_Model& model = m_unit->Model();
    // Raised for the whole fill and restored on every way out. Handlers that test it then skip
    // their questions and refusals while the controls are set.
    TLoadingScope loading(model);
    const int slot = Slot();
    // Null when the slot is outside 1 to 9 or holds another kind of record; the controls then keep
    // what they showed.
    const auto* stored = SelectedRecord<TKova_Codec_Configuration>(*m_unit, slot);
    if (!stored)
        return;
    // A copy, because setting the controls runs their handlers, and these can write to the stored
    // record while Fill is still reading.
    const TKova_Codec_Configuration rec = *stored;
    Fill(rec);
}

void TKovaCodecPanel::Fill(const TKova_Codec_Configuration& rec)
{
    // Needs a unit and the raised loading flag, both provided by ShowCodecConfiguration. Broadly
    // it goes from algorithm to card type to record values, and ends with the locks, which
    // override the enablement set before.
    TKova_Card_Model& model = m_unit->Model();
    const int slot = Slot();
    const bool phaseLock = m_form.PhaseLockOn();
    const uint8_t type = rec.CardType;

    // Steps 3-5: the supported set, the lamps and the algorithm lists.
    const uint16_t supported = SupportedSet(model, slot, phaseLock);
    Algorithm_ComboBox->clear();
    for (const QString& name : AlgorithmNames(supported))
        Algorithm_ComboBox->addItem(name);
    const TFlags flags = StatusFlags(model, slot, phaseLock);
    SetAlarmLamps(rec, flags.F1, flags.F3);
    const TAlgorithm* algorithm = AlgorithmByCode(rec.Algorithm);
    // A code without a table entry, or a name missing from the supported list, gives -1: no
    // algorithm is selected and the bandwidth list stays empty.
    Algorithm_ComboBox->setCurrentIndex(algorithm ? Algorithm_ComboBox->findText(QLatin1String(algorithm->Name)) : -1);
    // Called directly, as setting the index does not emit activated. It fills the bandwidth list
    // and selects the algorithm's default row, so the stored row can be selected only after it.
    Algorithm_ComboBoxChange();

    // Step 6.
    gbOptionalParams->show();
    // Algorithm_ComboBoxChange has just shown this group for any card, so the rule of the card
    // type has to be applied after it.
    gbxAutoSyncAlarmStatus->setVisible(type != 1 && type != 4);
    pnlPayloadLoop->setVisible(IsDuplexType(type));
    pnlDisableSRC->show();
    // Step 7: the stored bandwidth.
    if (Algorithm_ComboBox->currentIndex() >= 0)
        Bandwidth_ComboBox->setCurrentIndex(StoredBandwidthIndex(rec, Mpeg320()));
    // Linear modes lose the auto sync status as well as the options; J.57 and J.41 lose the
    // options but keep the sync status.
    if (IsLinear(rec.Algorithm)) {
        gbxAutoSyncAlarmStatus->hide();
        pnlPayloadLoop->hide();
        pnlDisableSRC->hide();
        gbOptionalParams->hide();
    } else if (rec.Algorithm == J57 || rec.Algorithm == J41) {
        pnlPayloadLoop->hide();
        pnlDisableSRC->hide();
        gbOptionalParams->hide();
    }
    // Step 8.
    lblCurrentAlgorithm->setText(Algorithm_ComboBox->currentText());
    // Read from the lists after step 7, since before it the bandwidth list still showed the
    // default row and not the stored one.
    lblCurrentBandwidth->setText(Bandwidth_ComboBox->currentText());

    // Step 9: external clock fall-back.
    const bool extTypes = type == 2 || type == 3 || type == 21;
    if (extTypes) {
        const bool f50 = m_unit->HasFeature(slot, 50);
        gbxExtClkFallBk->setVisible(f50);
        chkExtClkFallBk->setChecked(rec.*Field::ExtClockFallBack);
        // Fall-back applies to rate code 6 (Ref) alone. A card stored at 48 kHz, code 5, shows the
        // box disabled, and the three rates with it, even if the box is ticked.
        // CODEC_RefClk_FallBack_Enables keeps the same rule after clicks.
        chkExtClkFallBk->setEnabled(rec.*Field::DigitalFso == 6);
        for (int i = 0; i < 3; ++i) {
            ExtFallBackFso[size_t(i)]->setEnabled(chkExtClkFallBk->isChecked() && chkExtClkFallBk->isEnabled());
            if (rec.*Field::ExtClockFallBackFso == i)
                ExtFallBackFso[size_t(i)]->setChecked(true);
        }
        lblExtFBFso->setEnabled(chkExtClkFallBk->isChecked() && chkExtClkFallBk->isEnabled());
        pnlSRCDisable->setVisible(m_unit->HasFeature(slot, 51));
        chkSRCRefModeDisable->setChecked(rec.*Field::SRCRefModeDisabled);
    } else {
        gbxExtClkFallBk->hide();
        pnlSRCDisable->hide();
        chkSRCRefModeDisable->setChecked(false);
    }
    // Step 10: input mode.
    gbxInputMode->setVisible((type == 3 || type == 21) && m_unit->HasFeature(slot, 65));
    if ((type == 3 || type == 21) && rec.*Field::InputMode < 3)
        InputMode[rec.*Field::InputMode]->setChecked(true);

    // Step 12: currently decoding.
    const bool syncFailing = Bit(flags.F1, 0) || Bit(flags.F1, 3) || Bit(flags.F3, 0) || Bit(flags.F3, 1);
    // On duplex cards only the flags of C and D count: a type 3 card with nothing but AutoSync[0]
    // set is treated as having no sync alarm enabled.
    const bool syncEnabled = IsDuplexType(type)
                                 ? (rec.AutoSync[2] || rec.AutoSync[3])
                                 : (rec.AutoSync[0] || rec.AutoSync[1] || rec.AutoSync[2] || rec.AutoSync[3]);
    // Needs an enabled sync alarm and none of the four failure bits: F1 = 0x08 has bit 3 set and
    // so hides the group. Types 1 and 4, the encoders, do not show it at all.
    gbCurrentlyDecoding->setVisible(syncEnabled && !syncFailing && type != 1 && type != 4);

    // Step 13: sampling frequency.
    const uint8_t fs = rec.*Field::DigitalFso;
    // Codes 3 to 6 become positions 0 to 3, so 4 selects 44.1 kHz. The range test guards both
    // arrays; another code leaves the button and the text unchanged.
    if (fs >= 3 && fs <= 6) {
        DigitalFs[size_t(fs - 3)]->setChecked(true);
        static const char* const texts[4] = {"32 kHz", "44.1 kHz", "48 kHz", "Ref"};
        lblCurrentDigitalFso->setText(QLatin1String(texts[fs - 3]));
    }
    // Steps 14-16.
    if (!IsDuplexType(type)) {
        // Brings back what ApplyCardType hid for a duplex card shown earlier, as the widgets keep
        // their state from one card to the next.
        ckxAsyncAlarm[2]->show();
        ckxAsyncAlarm[3]->show();
        panAutoSyncAB->show();
        panLODInputsAB->show();
        ckxLossOfDigitalAB->show();
        ckxLossOfDigitalCD->setText(QStringLiteral("Loss of Digital Input   Ch C && D"));
    }
    // Type 22 hides this group and the configuration tab, so both are shown again before
    // ApplyCardType decides for the present card.
    gbxAudioAlarmConfig->show();
    SetTabVisible(Codec_Config_TabSheet, true);
    SetTabVisible(m_form.FirmwarePage(P::Codec), true);
    gbxClockAlarms->setVisible(m_unit->HasFeature(slot, 76) || extTypes);
    // Steps 17-18.
    ApplyCardType(type);
    pnlAESValidityOverride->setVisible((type == 1 || type == 3 || type == 21) && m_unit->HasFeature(slot, 87));
    // Step 19.
    Codec_PageControlChange();

    // Step 21: the remaining controls.
    ckxAESValidBitOverride->setChecked(rec.*Field::AESValidBitOverride);
    for (int ch = 0; ch < 4; ++ch) {
        ckxAudioAlarm[size_t(ch)]->setChecked(rec.AudioAlarm[size_t(ch)]);
        cbxAudioAlarmThreshold[size_t(ch)]->setCurrentIndex(rec.Settings[size_t(ch)]);
        ckxAsyncAlarm[size_t(ch)]->setChecked(rec.AutoSync[size_t(ch)]);
    }
    // Both editors are set from the copy, so the spin box's range of 4 to 240 does not affect the
    // other one: a stored 3600 is held at 240 here while the extended text is still made from
    // 3600.
    sedAudioAlarmTimeOut->setValue(int(rec.SilenceTimeout));
    edtExtendedSilenceDetectTimeout->setText(ExtendedTimeOutText(rec.SilenceTimeout));
    ckxPayloadLoopBack->setChecked(rec.*Field::PayloadLoopBack);
    ckxBroadcastFilter->setChecked(rec.*Field::BroadcastFilter);
    if (type == 1 || type == 3 || type == 21) {
        ckxLossOfDigitalAB->setChecked(rec.InputAlarmAB);
        ckxLossOfDigitalCD->setChecked(rec.InputAlarmCD);
    }
    // Step 22: phase lock.
    if ((McuOptionFlags(model) & 1) && slot == 1 && type != 21) {
        // Reached for slot 1 when bit 0 of the MCU option flags is set and the card is not type
        // 21, the rule that Algorithm_ComboBoxChange uses as well. The box's handler returns at
        // once during loading, so setting the tick stores nothing.
        Phase_Enabled_CheckBox->setChecked(rec.PhaseLock);
        pnlPhaseLock->show();
        Phase_Enabled_CheckBox->setEnabled(true);
        m_form.SetPhaseLockEnabled(Phase_Enabled_CheckBox->isChecked());
    } else {
        pnlPhaseLock->hide();
        Phase_Enabled_CheckBox->setEnabled(true);
    }
    // Step 23: supported codec lamps.
    const uint16_t bits[8] = {0x0001, 0x0002, 0x0008, 0x0004, 0x0100, 0x0080, 0x0020, 0x0040};
    // The bit table follows the lamp rows and not numeric order. A supported set of 0x0005 matches
    // entries 0 and 3 and lights "Enhanced RURa 16-Bit" and "Linear 16"; the other six turn gray.
    for (int i = 0; i < 8; ++i)
        CodecLamps[size_t(i)]->SetStatus((supported & bits[i]) ? siGreen : siGray);
    // Step 24.
    CODEC_Card_Code_Date_Label->setText(QLatin1String(CodeDatePrefix) + QString::fromLatin1(rec.DateText));
    // Steps 25 and 27.
    const uint8_t e1t1Buses = E1T1Buses(model);
    // isHidden tells whether a panel itself was hidden. isVisible would also be false while the
    // tab is not on screen, and the group would then be hidden for cards that have options.
    if (pnlPayloadLoop->isHidden() && pnlDisableSRC->isHidden() && pnlPhaseLock->isHidden())
        gbOptionalParams->hide();
    // Steps 28-29: the stream lock and the time-slot lock.
    const bool streamLock = rec.PhaseLock && StreamLockHolds(model);
    // These controls are disabled together when the record is phase locked and StreamLockHolds is
    // true. The loop also enables them in the other case, so it overrides any setEnabled made on
    // them earlier in the fill.
    QWidget* const locked[] = {Algorithm_ComboBox, Bandwidth_ComboBox, DigitalFs[0], DigitalFs[1], DigitalFs[2],
        DigitalFs[3], ckxPayloadLoopBack, ckxBroadcastFilter, Phase_Enabled_CheckBox, ckxAudioAlarm[0],
        ckxAudioAlarm[1], ckxAudioAlarm[2], ckxAudioAlarm[3], cbxAudioAlarmThreshold[0], cbxAudioAlarmThreshold[1],
        cbxAudioAlarmThreshold[2], cbxAudioAlarmThreshold[3], sedAudioAlarmTimeOut, ckxLossOfDigitalAB,
        ckxLossOfDigitalCD, ckxAsyncAlarm[0], ckxAsyncAlarm[1], ckxAsyncAlarm[2], ckxAsyncAlarm[3]};
    for (QWidget* w : locked)
        w->setEnabled(!streamLock);
    if (!streamLock) {
        Bus.Show(rec.Bus);
        if (rec.Bus.OnBus) {
            // Mask 1 stands for bus A and 2 for bus B. With e1t1Buses at 2, a card on bus B loses
            // both lists and gets the link to the time-slot editor, while a card on bus A keeps
            // them. This must follow the loop above, which has just enabled the lists.
            const bool tsa = e1t1Buses & (rec.Bus.Bus == 1 ? 2 : 1);
            Algorithm_ComboBox->setEnabled(!tsa);
            Bandwidth_ComboBox->setEnabled(!tsa);
            lbNoAudioConfigurationChange->setVisible(tsa);
        } else {
            lbNoAudioConfigurationChange->hide();
        }
    }
    // Steps 30-32.
    const bool extended = m_unit->HasFeature(slot, 34) && m_unit->HasFeature(9, 35);
    // The extended editor needs both feature 34 on the card's own slot and feature 35 on slot 9;
    // if either is absent, the spin box is shown.
    pnlExtendedSilenceDetectTimeout->setVisible(extended);
    pnlOldSilenceDetectTimeout->setVisible(!extended);
    pnlCodecPllLock->setVisible(m_unit->HasFeature(slot, 76));
    pnlRefClock->setVisible(extTypes);
    // Settles the firmware tab: the earlier steps show it whatever the mode, so this line has to
    // stay after them to keep the tab for engineer mode.
    SetTabVisible(m_form.FirmwarePage(P::Codec), GetEngineerMode());
}

void TKovaCodecPanel::ApplyCardType(uint8_t type)
{
    // Applies the table row first and then the exceptions of each type in the switch. Widgets are
    // shared by all types, so a control hidden in one case has to be shown again by another case
    // or by Fill.
    const TCardTypeRow* row = nullptr;
    for (const TCardTypeRow& r : CardTypeRows)
        if (r.Type == type)
            row = &r;
    // A type without a row changes nothing here, so the groups stay as Fill or the previous card
    // left them.
    if (!row)
        return;
    Card_Build_Label->setText(QLatin1String(row->Build));
    gbAudioAlarmStatus->setVisible(row->Status);
    gbSupportedCodecs->setVisible(row->Status);
    gbxAlgorithm->setVisible(row->Algorithm);
    Digitial_Fso_GroupBox->setVisible(row->Fso);
    pnlCurrentDigitalFso->setVisible(row->Fso);
    gbxLossOfDigital->setVisible(row->Digital);
    gbxDigitalInputStatus->setVisible(row->Digital);
    gbxDisableAutoSync->setVisible(row->AutoSync);
    // The tab needs a type with digital input and feature 9 on the slot; for instance a type 2
    // card does not get it even with the feature.
    const bool digitalTab = (type == 1 || type == 3 || type == 21) && m_unit->HasFeature(Slot(), 9);
    SetTabVisible(tsCodec_DigitalStatus, digitalTab);
    switch (type) {
    case 1:
        pnlDisableSRC->hide();
        ckxBroadcastFilter->setChecked(false);
        ckxAsyncAlarm[0]->show();
        ckxAsyncAlarm[1]->show();
        Loss_of_Digital_Input_CD_Label->setText(QStringLiteral("Loss of Digital Input C & D :"));
        gbDigitalStatus[1]->show();
        break;
    case 2:
    case 4:
        ckxPayloadLoopBack->setChecked(false);
        if (type == 2) {
            pnlDisableSRC->hide();
            ckxBroadcastFilter->setChecked(false);
        }
        ckxAsyncAlarm[0]->show();
        ckxAsyncAlarm[1]->show();
        break;
    case 3:
    case 21:
        // The A and B controls go away, and those of C and D, renamed without channel letters,
        // stand for the card's digital input.
        panAutoSyncAB->hide();
        panLODInputsAB->hide();
        pnlDisableSRC->hide();
        ckxBroadcastFilter->setChecked(false);
        ckxAsyncAlarm[0]->hide();
        ckxAsyncAlarm[1]->hide();
        ckxLossOfDigitalAB->hide();
        ckxLossOfDigitalAB->setChecked(false);
        ckxLossOfDigitalCD->setText(QStringLiteral("Loss of Digital Input"));
        Loss_of_Digital_Input_CD_Label->setText(QStringLiteral("Loss of Digital Input"));
        gbDigitalStatus[1]->hide();
        break;
    case 5:
        ckxPayloadLoopBack->setChecked(false);
        pnlDisableSRC->show();
        ckxAsyncAlarm[0]->show();
        ckxAsyncAlarm[1]->show();
        break;
    case 6:
        panAutoSyncAB->hide();
        pnlDisableSRC->show();
        ckxAsyncAlarm[0]->hide();
        ckxAsyncAlarm[1]->hide();
        break;
    case 22:
        SetTabVisible(Codec_Config_TabSheet, false);
        gbxAudioAlarmConfig->hide();
        SetTabVisible(m_form.FirmwarePage(P::Codec), true);
        panAutoSyncAB->show();
        pnlDisableSRC->show();
        ckxAsyncAlarm[0]->show();
        ckxAsyncAlarm[1]->show();
        break;
    default: break;
    }
}

// ---- Algorithm and bandwidth ------------------------------------------------------------

void TKovaCodecPanel::Algorithm_ComboBoxChange()
{
    // Runs for a choice by the user and, called directly, during a fill. It changes a copy of the
    // record and writes that back in one edit, after which the bandwidth is stored separately.
    const QString name = Algorithm_ComboBox->currentText();
    const TAlgorithm* algorithm = Algorithm_ComboBox->currentIndex() >= 0 ? AlgorithmByName(name) : nullptr;
    const int slot = Slot();
    // A user's choice of MPEG without feature 1 is undone by refilling the panel from the record,
    // which has not been touched yet. The loading test lets a fill show a stored MPEG algorithm
    // without a box, and also keeps the refill from coming back into this branch.
    if (algorithm && (algorithm->Code == Mpeg1 || algorithm->Code == Mpeg2) && !m_unit->HasFeature(slot, 1)
        && !Loading()) {
        Tell(QMessageBox::Critical, QStringLiteral("MPEG modes are not supported by the current MCU revison."));
        ShowCodecConfiguration();
        return;
    }
    TKova_Codec_Configuration c;
    if (!Record(c))
        return;
    // Emptied before the algorithm is tested, so that a missing choice does not leave the rows of
    // the previous algorithm behind.
    Bandwidth_ComboBox->clear();
    gbOptionalParams->show();
    gbxAutoSyncAlarmStatus->show();
    pnlPayloadLoop->setVisible(IsDuplexType(c.CardType));
    pnlPhaseLock->setVisible((McuOptionFlags(m_unit->Model()) & 1) && slot == 1 && m_unit->GetCardType(1) != 21);
    if (!algorithm)
        return;
    c.Algorithm = algorithm->Code;
    for (const TBandwidthItem& item : BandwidthItems(algorithm->Code, Mpeg320()))
        Bandwidth_ComboBox->addItem(QLatin1String(item.Text));
    Bandwidth_ComboBox->setCurrentIndex(DefaultBandwidthIndex(algorithm->Code, Mpeg320()));
    // Phase lock and payload loop-back go with the enhanced RURa algorithms, so any other choice
    // clears them in the copy and hides their group.
    if (!IsEnhancedRURa(algorithm->Code)) {
        c.PhaseLock = false;
        c.*Field::PayloadLoopBack = false;
        {
            // Keeps Phase_Enabled_CheckBoxClick from acting on the cleared tick. The scope
            // restores the flag's former value, so a fill that called this method is still marked
            // as loading afterwards.
            TLoadingScope quiet(m_unit->Model());
            ckxPayloadLoopBack->setChecked(false);
            Phase_Enabled_CheckBox->setChecked(false);
        }
        pnlPayloadLoop->hide();
        Phase_Enabled_CheckBox->setEnabled(false);
        gbOptionalParams->hide();
        if (IsLinear(algorithm->Code))
            gbxAutoSyncAlarmStatus->hide();
    }
    // Replaces the whole record, so it has to come before Bandwidth_ComboBoxChange; the other way
    // round, the old bandwidth in the copy would overwrite the new one.
    Edit([&](TKova_Codec_Configuration& stored) { stored = c; });
    Bandwidth_ComboBoxChange();
}

void TKovaCodecPanel::Bandwidth_ComboBoxChange()
{
    // The list holds names, so the algorithm is found by its text; a text without a match stores
    // nothing.
    const TAlgorithm* algorithm = AlgorithmByName(Algorithm_ComboBox->currentText());
    if (!algorithm)
        return;
    const int index = Bandwidth_ComboBox->currentIndex();
    const bool mpeg320 = Mpeg320();
    Edit([&](TKova_Codec_Configuration& c) { StoreBandwidth(c, algorithm->Code, index, mpeg320); });
}

// ---- Sampling frequency, clocks and options ----------------------------------------------

void TKovaCodecPanel::DigitalFsClick(uint8_t fso)
{
    // The buttons already have their new state when this runs, so the fall-back controls follow
    // the new rate at once.
    CODEC_RefClk_FallBack_Enables();
    EditField(Field::DigitalFso, fso);
}

void TKovaCodecPanel::CODEC_RefClk_FallBack_Enables()
{
    // The box is usable in Ref mode alone, and the rates need it both ticked and enabled. Changing
    // from Ref to 48 kHz keeps the tick but disables the box, and so the three rates and their
    // label.
    chkExtClkFallBk->setEnabled(DigitalFs[3]->isChecked());
    const bool on = chkExtClkFallBk->isChecked() && chkExtClkFallBk->isEnabled();
    for (QRadioButton* b : ExtFallBackFso)
        b->setEnabled(on);
    lblExtFBFso->setEnabled(on);
}

void TKovaCodecPanel::chkExtClkFallBkClick()
{
    CODEC_RefClk_FallBack_Enables();
    EditField(Field::ExtClockFallBack, chkExtClkFallBk->isChecked());
}

void TKovaCodecPanel::ExtFallBackFsoClick(uint8_t fso) { EditField(Field::ExtClockFallBackFso, fso); }

void TKovaCodecPanel::chkSRCRefModeDisableClick()
{
    // The warning is for a user who ticks the box. Unticking needs no question, and a fill that
    // shows a stored tick must not raise one.
    if (chkSRCRefModeDisable->isChecked() && !Loading()) {
        if (!YesTo(QMessageBox::Warning,
                "Warning.. Please pay particular attention to clocking issues when bypassing SRC circuits - "
                "Are you sure you wish to do this?")) {
            // Blocked so that taking the tick back does not run this handler a second time; the
            // edit below then stores the unticked state.
            const QSignalBlocker block(chkSRCRefModeDisable);
            chkSRCRefModeDisable->setChecked(false);
        }
    }
    EditField(Field::SRCRefModeDisabled, chkSRCRefModeDisable->isChecked());
}

void TKovaCodecPanel::Phase_Enabled_CheckBoxClick()
{
    if (Loading() || !m_unit)
        return;
    // Checked before the edit, so a refused phase lock does not reach the record. Unticking is
    // allowed while the stream lock holds.
    if (Phase_Enabled_CheckBox->isChecked() && StreamLockHolds(m_unit->Model())) {
        Tell(QMessageBox::Critical,
            QStringLiteral("Unable to enable phase lock on this card as it is currently being streamed by an IP "
                           "transport card. Please disable the IP stream before continuing."));
        // Clearing the tick calls this handler again; with the loading flag up, that call returns
        // at its first test.
        TLoadingScope quiet(m_unit->Model());
        Phase_Enabled_CheckBox->setChecked(false);
        return;
    }
    EditField(&TKova_Codec_Configuration::PhaseLock, Phase_Enabled_CheckBox->isChecked());
}

void TKovaCodecPanel::lbNoAudioConfigurationChangeLinkClick()
{
    TKova_Codec_Configuration c;
    // Record succeeds only when there is a unit, which is why m_unit can be dereferenced below
    // without another test.
    if (!Record(c))
        return;
    // Slots are numbered from 1, so 0 means that no transport card was found.
    const int transport = TransportSlotFor(m_unit->Model(), c);
    if (transport == 0) {
        Tell(QMessageBox::Critical,
            QStringLiteral("Unable to find a transport card on the same bus as this audio card."));
        return;
    }
    // The time-slot editor on the transport card's primary map, opened as
    // the E1/T1 card's own TSA button opens it.
    if (TKovaE1T1Panel::OpenTSAWindow())
        TKovaE1T1Panel::OpenTSAWindow()(*m_unit, transport, false, {});
}

void TKovaCodecPanel::Codec_PageControlChange()
{
    const int slot = Slot();
    // Tested in full because this also runs on tab changes, when the unit may have gone or the
    // slot may hold another kind of card.
    const auto* rec = m_unit && slot >= 1 && slot <= 9
                          ? std::get_if<TKova_Codec_Configuration>(&m_unit->Model().Configuration(slot))
                          : nullptr;
    if (!rec)
        return;
    // Bandwidth modes of 6 and above have no sync alarm boxes for channels B and D: mode 5 keeps
    // them, mode 6 hides them. ApplyCardType shows box B for several types, so Fill calls this
    // after it. The duplex rule comes last, as it hides A and B in any mode.
    ckxAsyncAlarm[1]->setVisible(rec->BandwidthMode < 6);
    ckxAsyncAlarm[3]->setVisible(rec->BandwidthMode < 6);
    if (IsDuplexType(rec->CardType)) {
        ckxAsyncAlarm[0]->hide();
        ckxAsyncAlarm[1]->hide();
    }
}

// ---- Alarm Config --------------------------------------------------------------------------

void TKovaCodecPanel::ckxLossOfDigitalABClick()
{
    EditField(&TKova_Codec_Configuration::InputAlarmAB, ckxLossOfDigitalAB->isChecked());
    const std::pair<QCheckBox*, TAlarmLamp> pairs[] = {{ckxLossOfDigitalAB, alLodAB}, {ckxLossOfDigitalCD, alLodCD}};
    for (const auto& [box, lamp] : pairs) {
        TAlarmPictures& p = Lamps[lamp];
        // A ticked box just takes the DISABLED picture away and leaves OK or FAILED to the next
        // status refresh, since no flags are read here. An unticked one shows DISABLED at once.
        if (box->isChecked()) {
            p.Disabled->hide();
        } else {
            p.Show(TAlarmPictures::ShowDisabled);
        }
    }
}

void TKovaCodecPanel::sedAudioAlarmTimeOutChange()
{
    EditField(&TKova_Codec_Configuration::SilenceTimeout, uint32_t(sedAudioAlarmTimeOut->value()));
}

void TKovaCodecPanel::edtExtendedSilenceDetectTimeoutChange()
{
    // displayText keeps the blanks of the mask, so the digits stay in their fixed places while a
    // value is half typed; text() would leave the blanks out.
    EditField(&TKova_Codec_Configuration::SilenceTimeout,
        ExtendedTimeOutSeconds(edtExtendedSilenceDetectTimeout->displayText()));
}

// ---- Status ---------------------------------------------------------------------------------

void TKovaCodecPanel::SetAlarmLamps(const TKova_Codec_Configuration& rec, uint8_t f1, uint8_t f3)
{
    // The result has one picture for each entry of Lamps, so both arrays must keep the same order
    // of alarms.
    const auto lamps = AlarmLamps(rec, f1, f3);
    for (int i = 0; i < AlarmLampCount; ++i) {
        switch (lamps[size_t(i)]) {
        case TLampPicture::Ok: Lamps[size_t(i)].Show(TAlarmPictures::ShowOk); break;
        case TLampPicture::Failed: Lamps[size_t(i)].Show(TAlarmPictures::ShowFailed); break;
        case TLampPicture::Disabled: Lamps[size_t(i)].Show(TAlarmPictures::ShowDisabled); break;
        case TLampPicture::Hidden: Lamps[size_t(i)].Show(TAlarmPictures::ShowNone); break;
        }
    }
    // Show handles only the three pictures of an alarm, so the captions of Sync B and Sync D need
    // this step of their own, decided by the bandwidth mode.
    const bool bd = SyncBDShown(rec.BandwidthMode);
    labAutoSyncBFailure->setVisible(bd);
    labAutoSyncDFailure->setVisible(bd);
}

void TKovaCodecPanel::ShowAES3(int pair, const std::array<uint8_t, 3>& bytes)
{
    const TAES3Status s = DecodeAES3(bytes[0], bytes[1], bytes[2]);
    TAES3Labels& l = AES3[size_t(pair)];
    pnlDigitalChannelStatusPro[size_t(pair)]->setVisible(s.Professional);
    l.Format->setText(s.Format);
    l.Type->setText(s.Type);
    // The remaining labels may keep old texts, because the panel that holds them was hidden above.
    if (!s.Professional)
        return;
    l.Emphasis->setText(s.Emphasis);
    l.Lock->setText(s.Lock);
    l.Frequency->setText(s.Frequency);
    l.Mode->setText(s.ChannelMode);
    l.Length->setText(s.WordLength);
}

void TKovaCodecPanel::ShowCodecStatus(int slot)
{
    // The controls show the selected card, so a refresh for another slot is dropped; one during
    // auto-detection is dropped as well.
    if (!m_unit || m_unit->AutoDetectMode() || slot != Slot())
        return;
    const auto* rec = std::get_if<TKova_Codec_Configuration>(&m_unit->Model().Configuration(slot));
    if (!rec)
        return;
    const TFlags f = StatusFlags(m_unit->Model(), slot, m_form.PhaseLockOn());
    SetAlarmLamps(*rec, f.F1, f.F3);
    const bool r = Bit(m_unit->CardStatus(slot).StatusFlags, 2);
    // The reference clock counts in Ref mode, rate code 6: bit 2 set gives red and clear gives
    // green. At another rate, such as code 5, the lamp is gray whatever the bit says.
    Alarm_Ref_Clock->SetStatus(rec->*Field::DigitalFso == 6 ? (r ? siRed : siGreen) : siGray);
    // A set bit means that the lock is lost, so red goes with 1 and green with 0.
    Alarm_Codec_PLL_Lock->SetStatus(Bit(f.F2, 0) ? siRed : siGreen);
    const TKova_Card_Status& s = m_unit->CardStatus(slot);
    ShowAES3(0, s.ChannelStatus1);
    ShowAES3(1, s.ChannelStatus2);
}

void InstallKovaCodecPages(TKova_Form& form)
{
    // The panel has placed itself in the status page's layout and so belongs to that page. The
    // callbacks below hold a plain pointer and must not be called after the page is destroyed.
    auto* panel = new TKovaCodecPanel(form);
    // The fill ignores its slot argument and asks the form for the selected one, whereas the
    // refresher passes its slot on so that ShowCodecStatus can compare it.
    form.AddFill(P::Codec, [panel](int) { panel->ShowCodecConfiguration(); });
    form.SetStatusRefresher(P::Codec, [panel](int slot) { panel->ShowCodecStatus(slot); });
}
