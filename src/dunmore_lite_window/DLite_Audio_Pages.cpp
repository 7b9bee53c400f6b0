/*
 * Builds the audio sheets of a unit's window and keeps their controls in step with the unit's
 * audio record. The constructor creates the widgets under fixed object names, then binds rows that
 * read a record field into a widget and write the user's change back. FillPanel loads the unit's
 * algorithm names and fills the rows, while Shown sets what depends on the card and the unit's
 * abilities. Algorithm, mono or stereo and bandwidth hang together: the bandwidth list is rebuilt
 * from the other two, so those must be settled before a bandwidth is chosen. Changes made by code
 * run under UnderLoading or a signal blocker where they must not pass for the user's own.
 */
#include "dunmore_lite_window/DLite_Audio_Pages.h"

#include "base/Audio_Threshold_Texts.h"
#include "dunmore_lite/DLite_Edit.h"
#include "dunmore_lite_window/DLite_Layout.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace DLiteLayout;

namespace {

using TAudio = TDLite_Audio_Configuration;

// Asked by AlgorithmChanged when list item 2 or 3 is picked while AuxDataEnabled and AuxViaDsp are
// both set. A refusal stores nothing.
constexpr const char* LinearAlgorithmQuestion
    = "Switching to a linear algorithm will disable embedded aux data. Continue?";
// Asked before item 1 of the reduced bandwidth mode list is stored; a refusal stores item 0
// instead.
constexpr const char* AdvancedModeQuestion
    = "Warning: enabling Advanced mode can cause instability in simplex connections. Are you sure you want to "
      "proceed?";

// The output sample rates (record codes 3 to 6) and their buttons.
constexpr std::pair<const char*, int> SampleRates[] = { { "Digital_FS_32Khz_RadioButton", 3 },
    { "Digital_FS_44p1Khz_RadioButton", 4 }, { "Digital_FS_48Khz_RadioButton", 5 },
    { "Digital_FS_Ref_RadioButton", 6 } };

} // namespace

TDLite_Audio_Page::TDLite_Audio_Page(const TDLite_Pages_Host& host)
    : TDLite_Record_Page(host, "tshAudioStatus")
{
    BuildStatus();
    BuildProfile();
    BuildConfig();
    Test = AddSheet("tshAudioTest");
    Put<QCheckBox>(Test, 0, 0, "cbxAudioLoopBack", QStringLiteral("Audio loopback"));
    // Runs last, because it finds widgets by name and uses the members set by BuildProfile and
    // BuildConfig, and the loopback box on the Test sheet as well.
    BindRows();
}

// The picture names given here are repeated in the table of ShowAlarmPictures, which looks them up
// to show the right one, so a rename has to be made in both places.
void TDLite_Audio_Page::BuildStatus()
{
    // A layout constructed with a widget as its parent installs itself there, so no setLayout call
    // follows.
    new QGridLayout(this);
    Put<QLabel>(this, 0, 0, "Codec_Type_Label", QStringLiteral("Codec Type : "), 3);
    AlarmPictures(this, 1, "Left input", "Ch1_OK_Image", "Ch1_FAILED_Image", "imgAudAlarmLeftInputDisable");
    AlarmPictures(this, 2, "Right input", "Ch2_OK_Image", "Ch2_FAILED_Image", "imgAudAlarmRightInputDisable");
    AlarmPictures(this, 3, "Left output", "imgAudioAlarmLeftOPOK", "imgAudioAlarmLeftOPFail",
        "imgAudAlarmLeftOutputDisable");
    AlarmPictures(this, 4, "Right output", "imgAudioAlarmRightOPOK", "imgAudioAlarmRightOPFail",
        "imgAudAlarmRightOutputDisable");
    // Auto sync has no disabled picture; ShowAlarmPictures tests for the null name before looking
    // it up.
    AlarmPictures(this, 5, "Auto sync", "AutoSync_OK_Image", "AutoSync_FAILED_Image", nullptr);
    // The two digital rows share a panel so that Shown can hide them together on a card that is
    // not digital.
    auto* digital = Put<QWidget>(this, 6, 0, "panDigitalAlarms", QString(), 4);
    digital->setLayout(new QGridLayout);
    AlarmPictures(digital, 0, "Digital input", "LOD_OK_Image", "LOD_FAILED_Image", "LOD_Disabled_Image");
    AlarmPictures(digital, 1, "Reference", "ImgDigRefOK", "imgDigRefFail", "imgDigRefDisabled");
    // Starts hidden; Shown reveals it when the record's Loopback is 1.
    Put<QLabel>(this, 7, 0, "labAudioLoopbackOn", QStringLiteral("Audio loopback on"))->hide();
    auto* switchover = Put<QGroupBox>(this, 1, 5, "gbxBackupUnitSwitchoverStatus",
        QStringLiteral("Backup Unit Switchover Status"));
    switchover->setLayout(new QGridLayout);
    Put<QLabel>(switchover, 0, 0, "lblSwitchoverOutput", QString());
    Put<QLabel>(switchover, 1, 0, "lblSwitchoverMode", QString());
    switchover->hide();
    // Row 8 and column 6 lie past the cells used above, so they take up the spare room and the
    // pictures stay packed at the top left.
    Grid(this)->setRowStretch(8, 1);
    Grid(this)->setColumnStretch(6, 1);
}

void TDLite_Audio_Page::BuildProfile()
{
    Profile = AddSheet("tshAudioProfile");
    new QGridLayout(Profile);
    // Left empty here because the names depend on the unit; FillPanel puts them in.
    m_algorithms = Combo(Profile, 0, 0, "Algorithm", "Algorithm_ComboBox", {});
    // These entries last until the first FillBandwidthList, which replaces them with the list for
    // the algorithm and mono or stereo. An item number therefore has no fixed frequency.
    m_bandwidth = Combo(Profile, 1, 0, "Bandwidth", "Bandwidth_ComboBox",
        { QStringLiteral("7.5 kHz"), QStringLiteral("10 kHz"), QStringLiteral("15 kHz"), QStringLiteral("20 kHz"),
            QStringLiteral("22 kHz") });
    m_mono = Put<QRadioButton>(Profile, 2, 0, "rbtMono", QStringLiteral("Mono"));
    m_stereo = Put<QRadioButton>(Profile, 2, 1, "rbtStereo", QStringLiteral("Stereo"));
    auto* reduced = Put<QWidget>(Profile, 3, 0, "pnlEnableReducedBandwidth", QString(), 2);
    reduced->setLayout(new QGridLayout);
    Put<QCheckBox>(reduced, 0, 0, "chkEnableReducedBandwidth", QStringLiteral("Reduced bandwidth"));
    m_reducedMode = Put<QComboBox>(reduced, 0, 1, "cmbReducedBandwidthMode");
    // The order matters: item 0 is stored as ReducedBandwidthMode false and item 1 as true.
    m_reducedMode->addItems({ QStringLiteral("Normal"), QStringLiteral("Advanced (Extra Reduction)") });
    const QString reducedNote = QStringLiteral("(IP bandwidth will be reduced if silence is detected)");
    Put<QLabel>(reduced, 1, 0, "lblReducedBandwidth", reducedNote, 2)->hide();
    Put<QWidget>(Profile, 4, 0, "pnlBandwidthFlexing");
}

void TDLite_Audio_Page::BuildConfig()
{
    Config = AddSheet("tshAudioConfig");
    new QGridLayout(Config);
    auto* fs = Put<QGroupBox>(Config, 0, 0, "Digitial_Fso_GroupBox", QStringLiteral("Digital output rate"));
    // Two rows of two: the page's rows leave the group no room for four.
    auto* fsLayout = new QGridLayout(fs);
    // Runs parallel to SampleRates by index: entry 2, "48 kHz", captions the button with code 5.
    // Reorder both together.
    const char* const rateCaptions[] = { "32 kHz", "44.1 kHz", "48 kHz", "Reference" };
    for (int n = 0; n < 4; ++n) {
        auto* button = Make<QRadioButton>(fs, SampleRates[n].first, QString::fromLatin1(rateCaptions[n]));
        // Four choices that may all be clear: not exclusive.
        button->setAutoExclusive(false);
        // Fills row by row: n = 2 gives row 1, column 0.
        fsLayout->addWidget(button, n / 2, n % 2);
    }
    RadioGroup(Config, 0, 1, "rgpIOImpedance", "IO Impedance", { "10 k / 50 R", "600 R / 600 R" });
    auto* alarms = Put<QWidget>(Config, 1, 0, "panDigitalAlarmsConfig", QString(), 2);
    alarms->setLayout(new QGridLayout);
    Put<QCheckBox>(alarms, 0, 0, "ckxDigitalInputLoss", QStringLiteral("Loss of digital input alarm"));
    Put<QCheckBox>(alarms, 0, 1, "ckxLossOfRefInputAlarm", QStringLiteral("Loss of reference alarm"));
    QStringList thresholds;
    for (const char* level : AudioThresholdTexts())
        thresholds << QString::fromLatin1(level);
    // Rows 0 and 1 are taken by the groups above. The four detections use rows 2 to 5, which
    // leaves row at 6, so the two time-out panels below land in rows 6 and 7.
    int row = 2;
    for (const auto& [box, list, caption] : { std::tuple { "ckxAudioActivityLeft", "cbxAudioActivityLeft", "Left input" },
             std::tuple { "ckxAudioActivityRight", "cbxAudioActivityRight", "Right input" },
             std::tuple { "ckxAudioActivityLeftOp", "cbxAudioActivityOpLeft", "Left output" },
             std::tuple { "ckxAudioActivityRightOp", "cbxAudioActivityOpRight", "Right output" } }) {
        Put<QCheckBox>(Config, row, 0, box, QString::fromLatin1(caption));
        Put<QComboBox>(Config, row, 1, list)->addItems(thresholds);
        ++row;
    }
    // Beside the silence detections that drive it.
    Put<QLabel>(Config, 2, 2, "lblReducedBandwidth2",
        QStringLiteral("(IP bandwidth will be reduced if silence is detected)"))
        ->hide();
    // This panel and the next edit the same field, SilenceTimeout, as a number and as text. Shown
    // displays one of them, depending on SupportsExtendedSilenceTimeout.
    auto* oldTimeout = Put<QWidget>(Config, row, 0, "pnlOldSilenceDetectTimeout", QString(), 2);
    oldTimeout->setLayout(new QGridLayout);
    // The limits 4 and 240 are repeated in the row bound to this box in BindRows; keep the two
    // alike.
    DLiteLayout::Row<QSpinBox>(oldTimeout, 0, 0, "Silence time-out (s)", "jseSilenceDetectTime")->setRange(4, 240);
    auto* newTimeout = Put<QWidget>(Config, row + 1, 0, "pnlExtendedSilenceDetectTimeout", QString(), 2);
    newTimeout->setLayout(new QGridLayout);
    DLiteLayout::Row<QLineEdit>(newTimeout, 0, 0, "Silence time-out", "edtExtendedSilenceDetectTimeout");
    auto* switchoverBox = Put<QGroupBox>(Config, 0, 2, "gpxSwitchover", QStringLiteral("Switchover"));
    switchoverBox->setLayout(new QGridLayout);
    m_switchover = Put<QCheckBox>(switchoverBox, 0, 0, "ckxSwitchoverEnabled", QStringLiteral("Enabled"));
    // The limits 5 and 30 are likewise repeated in this box's row in BindRows.
    DLiteLayout::Row<QSpinBox>(switchoverBox, 1, 0, "Seconds", "jseSwitchoverSecs")->setRange(5, 30);
}

// The rows, bound in the order a fill writes them.
void TDLite_Audio_Page::BindRows()
{
    using A = TAudio;
    const std::pair<const char*, bool A::*> detections[] = { { "ckxAudioActivityLeft", &A::SilenceDetectLeft },
        { "ckxAudioActivityRight", &A::SilenceDetectRight }, { "ckxAudioActivityLeftOp", &A::ActivityLeftOutput },
        { "ckxAudioActivityRightOp", &A::ActivityRightOutput } };
    for (const auto& [name, field] : detections)
        Bind(Named(name), FlagRow(name, "", field));
    const std::pair<const char*, int32_t A::*> thresholds[] = { { "cbxAudioActivityLeft", &A::LeftInputThreshold },
        { "cbxAudioActivityRight", &A::RightInputThreshold }, { "cbxAudioActivityOpLeft", &A::LeftOutputThreshold },
        { "cbxAudioActivityOpRight", &A::RightOutputThreshold } };
    for (const auto& [name, field] : thresholds)
        Bind(Named(name), ChoiceRow(name, {}, field));
    // Reduced bandwidth is offered while a silence detection is on.
    auto* left = static_cast<QCheckBox*>(Named("ckxAudioActivityLeft"));
    // The cast is not checked at run time, so this name must go on belonging to a QCheckBox.
    auto* right = static_cast<QCheckBox*>(Named("ckxAudioActivityRight"));
    auto* reduced = static_cast<QCheckBox*>(Named("chkEnableReducedBandwidth"));
    // Both boxes are looked at whichever one changed, so reduced bandwidth is greyed out when
    // neither input detection is on. The output detections do not count. Its tick and the record
    // are not altered here.
    for (QCheckBox* detection : { left, right })
        connect(detection, &QCheckBox::toggled, this,
            [left, right, reduced] { reduced->setEnabled(left->isChecked() || right->isChecked()); });

    // The returned function is kept because MonoStereoClicked stores through it: two buttons share
    // this one value, 0 for mono and 1 for stereo.
    m_storeStereo = BindValue(m_mono,
        ChoiceRow(
            "rbtMono", {}, [](const A& r) { return r.Stereo; },
            [this](A& r, int stereo) {
                // Going to mono also drops the right input's silence detection, unless the unit
                // keeps it. Unit() is used unchecked, and MonoStereoClicked returns before storing
                // when there is no unit.
                r.Stereo = stereo;
                if (!stereo && !Unit()->KeepsRightSilenceDetectionInMono())
                    r.SilenceDetectRight = false;
            }),
        [this](int stereo) {
            m_mono->setChecked(stereo == 0);
            m_stereo->setChecked(stereo != 0);
        });
    // When the choice moves, one button goes off and the other on, and both emit toggled. Acting
    // on the one that goes on handles the change once.
    connect(m_mono, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            MonoStereoClicked(true);
    });
    connect(m_stereo, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            MonoStereoClicked(false);
    });
    // The algorithm list's item is the record's algorithm (1 the first);
    // its change runs the algorithm rule. A fill builds the bandwidth list
    // of the record's algorithm and mono or stereo (set by the row before)
    // before the bandwidth row chooses its item.
    BindValue(m_algorithms,
        ChoiceRow(
            "Algorithm_ComboBox", {}, [](const A& r) { return int(r.Algorithm); }, [](A&, int) { }),
        [this](int algorithm) {
            // Record codes start at 1 and list items at 0. With four names, code 3 selects item 2,
            // while codes 0 and 5 select nothing (-1).
            m_algorithms->setCurrentIndex(algorithm >= 1 && algorithm <= m_algorithms->count() ? algorithm - 1 : -1);
            FillBandwidthList(algorithm, m_mono->isChecked());
        });
    // QComboBox emits activated when the user picks an item, not on setCurrentIndex, so a fill
    // does not run the algorithm rule. Code that wants the rule must call AlgorithmChanged itself,
    // as FixLinearAlgorithm does.
    connect(m_algorithms, &QComboBox::activated, this, &TDLite_Audio_Page::AlgorithmChanged);
    m_storeBandwidth = BindValue(m_bandwidth,
        ChoiceRow("Bandwidth_ComboBox", {}, &TDLite::BandwidthItem,
            [this](A& r, int item) {
                // The code is worked out from the algorithm's list item as well as the bandwidth
                // item and the code held so far, so m_algorithms must already show the right
                // algorithm when this runs.
                r.BandwidthCode
                    = uint8_t(DLiteEdit::BandwidthCodeOfIndex(m_algorithms->currentIndex(), item, r.BandwidthCode));
            }),
        [this](int item) { m_bandwidth->setCurrentIndex(item); });
    // Again user choices alone arrive here; code that sets the index has to call m_storeBandwidth
    // afterwards.
    connect(m_bandwidth, &QComboBox::activated, this, [this](int item) { m_storeBandwidth(item); });

    // One output sample rate at a time (the buttons are not exclusive).
    auto* rates = Named("Digitial_Fso_GroupBox");
    auto storeRate = BindValue(rates, ChoiceRow("Digitial_Fso_GroupBox", {}, &A::OutputSampleRate), [rates](int rate) {
        // Rate 5 checks the 48 kHz button and clears the others; a rate outside 3 to 6 clears all
        // four.
        for (const auto& [name, code] : SampleRates)
            rates->findChild<QRadioButton*>(QString::fromLatin1(name))->setChecked(rate == code);
    });
    for (const auto& [name, code] : SampleRates) {
        auto* button = rates->findChild<QRadioButton*>(QString::fromLatin1(name));
        // The code is captured as rate = code because a structured binding cannot be captured by
        // its plain name before C++20.
        connect(button, &QRadioButton::toggled, this, [this, rates, button, rate = code, storeRate](bool on) {
            // Going off needs no store; it is also what the loop below causes in the other
            // buttons.
            if (!on)
                return;
            // Since Qt does not clear the other buttons of a group that is not exclusive, it is
            // done by hand here, under loading, before the new rate is stored.
            for (auto* other : rates->findChildren<QRadioButton*>())
                if (other != button)
                    UnderLoading([&] { other->setChecked(false); });
            storeRate(rate);
        });
    }

    Bind(Named("jseSilenceDetectTime"), NumberRow("jseSilenceDetectTime", &A::SilenceTimeout, 4, 240));
    Bind(Named("edtExtendedSilenceDetectTimeout"),
        TextRow(
            "edtExtendedSilenceDetectTimeout", [](const A& r) { return SecondsToText(r.SilenceTimeout).toLatin1(); },
            [](A& r, const QByteArray& text) { r.SilenceTimeout = DLiteEdit::SilenceTimeoutFromText(QString::fromLatin1(text)); }));
    // The digital input and reference alarms take input where the card raises them.
    for (const auto& [name, field] : { std::pair { "ckxDigitalInputLoss", &A::LossOfDigitalInputAlarm },
             std::pair { "ckxLossOfRefInputAlarm", &A::LossOfReferenceAlarm } })
        Bind(Named(name), FlagRow(name, "", field).EnabledWhen(&TDLite::DigitalAlarmsApply));
    Bind(reduced, FlagRow("chkEnableReducedBandwidth", "", &A::ReducedBandwidth));
    // The same note stands on both the profile and the config sheet, so both labels follow the
    // tick at once. Shown sets them from the record in the same way.
    connect(reduced, &QCheckBox::toggled, this, [this](bool on) {
        Named("lblReducedBandwidth")->setVisible(on);
        Named("lblReducedBandwidth2")->setVisible(on);
    });
    // The list is offered where the unit supports a choice of mode; without a unit it is hidden.
    m_storeReducedMode = BindValue(m_reducedMode,
        ChoiceRow(
            "cmbReducedBandwidthMode", {}, [](const A& r) { return r.ReducedBandwidthMode ? 1 : 0; },
            [](A& r, int item) { r.ReducedBandwidthMode = item == 1; })
            .ShownWhen([this](const A&) { return Unit() && Unit()->SupportsReducedBandwidthModeChoice(); }),
        [this](int item) { m_reducedMode->setCurrentIndex(item); });
    connect(m_reducedMode, &QComboBox::activated, this, [this](int item) {
        if (Loading())
            return;
        // On a refusal the list goes back to item 0 and that is what gets stored. Setting the
        // index does not emit activated, so this handler is not entered again.
        if (item == 1 && !YesTo(QMessageBox::Warning, AdvancedModeQuestion)) {
            m_reducedMode->setCurrentIndex(0);
            item = 0;
        }
        m_storeReducedMode(item);
    });
    // A Loopback value other than 1 reads as off, and a change writes exactly 1 or 0.
    Bind(Named("cbxAudioLoopBack"),
        FlagRow(
            "cbxAudioLoopBack", "", [](const A& r) { return r.Loopback == 1 ? 1 : 0; },
            [](A& r, int on) { r.Loopback = on ? 1 : 0; }));
    // The counterpart of the digital groups in Shown: the impedance choice appears when the card
    // is not digital.
    BindGroup(static_cast<QGroupBox*>(Named("rgpIOImpedance")),
        ChoiceRow("rgpIOImpedance", {}, &A::IOImpedance).ShownWhen([](const A& r) { return !TDLite::DigitalCard(r); }));
    Bind(m_switchover, FlagRow("ckxSwitchoverEnabled", "", &A::SwitchoverEnabled));
    Bind(Named("jseSwitchoverSecs"), NumberRow("jseSwitchoverSecs", &A::SwitchoverSeconds, 5, 30));
}

// The names must be in the list before FillFromUnit, because the algorithm row checks the code
// against the list's count; with an empty list every code would end up as no selection.
void TDLite_Audio_Page::FillPanel()
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    // Clearing a combo box and adding to an empty one both move its current item, so this runs
    // under loading.
    UnderLoading([&] {
        m_algorithms->clear();
        m_algorithms->addItems(unit->AlgorithmNames());
    });
    FillFromUnit();
}

// Handles what the bound rows do not: pictures, codec text and the visibility of whole panels.
void TDLite_Audio_Page::Shown(const TAudio& rec)
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    ShowAlarmPictures(rec);
    // An empty type leaves the label's earlier text standing.
    if (const QString type = TDLite::CodecTypeText(rec); !type.isEmpty())
        static_cast<QLabel*>(Named("Codec_Type_Label"))->setText(type);
    const bool digital = TDLite::DigitalCard(rec);
    for (const char* name : { "Digitial_Fso_GroupBox", "panDigitalAlarms", "panDigitalAlarmsConfig" })
        Named(name)->setVisible(digital);
    // Needs both abilities; a unit with reduced bandwidth but no bandwidth flexing does not get
    // the panel.
    Named("pnlEnableReducedBandwidth")->setVisible(unit->SupportsReducedBandwidth() && unit->SupportsBandwidthFlexing());
    Named("lblReducedBandwidth")->setVisible(rec.ReducedBandwidth);
    Named("lblReducedBandwidth2")->setVisible(rec.ReducedBandwidth);
    Named("pnlExtendedSilenceDetectTimeout")->setVisible(unit->SupportsExtendedSilenceTimeout());
    Named("pnlOldSilenceDetectTimeout")->setVisible(!unit->SupportsExtendedSilenceTimeout());
    Named("labAudioLoopbackOn")->setVisible(rec.Loopback == 1);
    Named("gpxSwitchover")->setVisible(unit->SupportsSwitchover());
    Named("pnlBandwidthFlexing")->setVisible(unit->SupportsBandwidthFlexing());
    Named("gbxBackupUnitSwitchoverStatus")->setVisible(rec.SwitchoverEnabled);
}

// Refreshes the pictures alone from a newly read record, leaving the other controls as they are.
// If no record can be read, the pictures stay unchanged.
void TDLite_Audio_Page::ShowAlarmPictures()
{
    TAudio rec;
    if (Record(rec))
        ShowAlarmPictures(rec);
}

void TDLite_Audio_Page::ShowAlarmPictures(const TAudio& audio)
{
    TDLite* unit = Unit();
    if (!unit)
        return;
    using P = TDLite::TAlarmPicture;
    const TDLite::TAudioAlarmPictures pictures = unit->AudioAlarmPictures(audio);
    const struct {
        const char* Ok;
        const char* Failed;
        const char* Disabled;
        P Picture;
    } rows[] = {
        { "Ch1_OK_Image", "Ch1_FAILED_Image", "imgAudAlarmLeftInputDisable", pictures.LeftInput },
        { "Ch2_OK_Image", "Ch2_FAILED_Image", "imgAudAlarmRightInputDisable", pictures.RightInput },
        { "imgAudioAlarmLeftOPOK", "imgAudioAlarmLeftOPFail", "imgAudAlarmLeftOutputDisable", pictures.LeftOutput },
        { "imgAudioAlarmRightOPOK", "imgAudioAlarmRightOPFail", "imgAudAlarmRightOutputDisable",
            pictures.RightOutput },
        { "AutoSync_OK_Image", "AutoSync_FAILED_Image", nullptr, pictures.AutoSync },
        { "LOD_OK_Image", "LOD_FAILED_Image", "LOD_Disabled_Image", pictures.DigitalInput },
        { "ImgDigRefOK", "imgDigRefFail", "imgDigRefDisabled", pictures.Reference },
    };
    // The failed picture with the status bit, the OK one while detection
    // is on, the disabled one while it is off.
    for (const auto& row : rows) {
        // The states exclude one another, so at most one picture of a row is visible.
        Named(row.Failed)->setVisible(row.Picture == P::Failed);
        Named(row.Ok)->setVisible(row.Picture == P::Ok);
        // For auto sync, which has no third picture, the Off state leaves the row blank.
        if (row.Disabled)
            Named(row.Disabled)->setVisible(row.Picture == P::Off);
    }
}

void TDLite_Audio_Page::FillBandwidthList(int algorithm, bool mono)
{
    // Read before clear(), which resets the index to -1. What is kept is the position, not the
    // text: item 4 survives in a list of five entries but becomes -1 in a list of two.
    const int chosen = m_bandwidth->currentIndex();
    // Clearing and refilling would otherwise emit index changes for a choice the user did not
    // make.
    const QSignalBlocker block(m_bandwidth);
    m_bandwidth->clear();
    TDLite* unit = Unit();
    m_bandwidth->addItems(DLiteEdit::BandwidthList(algorithm, mono, unit && unit->HasFixedLinearAlgorithm()));
    m_bandwidth->setCurrentIndex(chosen < m_bandwidth->count() ? chosen : -1);
}

// Takes the 0-based list item; the record holds that number plus 1. The record's algorithm is
// stored before the bandwidth list is rebuilt and its default chosen.
void TDLite_Audio_Page::AlgorithmChanged(int index)
{
    TDLite* unit = Unit();
    if (Loading() || !unit)
        return;
    TDLite_Aux_Configuration aux;
    const bool hasAux = unit->GetAuxConfiguration(aux);
    // Items 2 and 3 are the linear algorithms, held in the record as 3 and 4.
    const bool linear = index == 2 || index == 3;
    if (linear && hasAux && aux.AuxDataEnabled && aux.AuxViaDsp
        && !YesTo(QMessageBox::Warning, LinearAlgorithmQuestion)) {
        // Back to the algorithm the record holds; nothing stored.
        const TAudio* audio = unit->GetAudioCardRecord();
        const QSignalBlocker block(m_algorithms);
        // The list already shows the refused item, so it is set back from the record: Algorithm 2
        // gives item 1, and a value outside 1 to 4 or a missing record gives no selection.
        m_algorithms->setCurrentIndex(audio && audio->Algorithm >= 1 && audio->Algorithm <= 4 ? audio->Algorithm - 1 : -1);
        return;
    }
    // Checks that the record can be read before the aux data or the switchover is touched.
    TAudio stored;
    if (!Record(stored))
        return;
    if (linear) {
        // Clears the box on screen; the record's SwitchoverEnabled is cleared in the Edit below,
        // together with the new algorithm.
        UnderLoading([&] { m_switchover->setChecked(false); });
        m_switchover->setEnabled(false);
        // Linear audio leaves no room for embedded aux data.
        if (hasAux && (aux.AuxDataEnabled || aux.AuxViaDsp))
            EditOther<TDLite_Aux_Configuration>([](auto& r) {
                // Either flag alone leads here, although the question above is asked when both are
                // set.
                r.AuxDataEnabled = false;
                r.AuxViaDsp = false;
            });
    } else {
        // Makes the box usable again but does not bring back a tick that a linear algorithm
        // removed.
        m_switchover->setEnabled(true);
    }
    Edit([&](TAudio& r) {
        r.Algorithm = uint8_t(index + 1);
        if (linear)
            r.SwitchoverEnabled = false;
    });
    FillBandwidthList(index + 1, m_mono->isChecked());
    // The first algorithm starts at the fifth bandwidth, the others at the first. This overrides
    // the position FillBandwidthList kept.
    const int bandwidth = index == 0 ? 4 : 0;
    m_bandwidth->setCurrentIndex(bandwidth);
    m_storeBandwidth(bandwidth);
}

void TDLite_Audio_Page::FixLinearAlgorithm()
{
    // A unit fixed to linear 16-bit stereo: the choices are made and locked.
    if (m_algorithms->count() > 2 && m_algorithms->currentIndex() != 2) {
        // Setting the index does not emit activated, so the rule is called by hand to store the
        // algorithm and rebuild the bandwidth list.
        m_algorithms->setCurrentIndex(2);
        AlgorithmChanged(2);
    }
    m_algorithms->setEnabled(false);
    // AlgorithmChanged leaves the bandwidth at item 0 for a linear algorithm, so item 1 is chosen
    // and stored after it. The count check makes sure that item exists.
    if (m_bandwidth->count() > 1) {
        m_bandwidth->setCurrentIndex(1);
        m_storeBandwidth(1);
    }
    m_bandwidth->setEnabled(false);
    // If stereo was not yet checked, this emits toggled and so runs MonoStereoClicked, which
    // stores stereo and rebuilds the bandwidth list, keeping the item chosen above if the list
    // still reaches it.
    m_stereo->setChecked(true);
    m_mono->setEnabled(false);
    m_stereo->setEnabled(false);
    if (TDLite* unit = Unit())
        unit->Pump();
}

void TDLite_Audio_Page::MonoStereoClicked(bool mono)
{
    if (!Unit())
        return;
    auto* right = static_cast<QCheckBox*>(Named("ckxAudioActivityRight"));
    // Mono has no right input to watch, so its detection box and threshold list are hidden.
    right->setVisible(!mono);
    Named("cbxAudioActivityRight")->setVisible(!mono);
    if (mono)
        UnderLoading([&] { right->setChecked(false); });
    // The setter behind this store decides whether the record's SilenceDetectRight is cleared too;
    // the box above is cleared on screen in either case.
    m_storeStereo(mono ? 0 : 1);
    // List item plus 1 is the algorithm's record code, which FillBandwidthList expects.
    FillBandwidthList(m_algorithms->currentIndex() + 1, mono);
}
