/*
 * Builds the status, video and audio tabs of a JPEG2000 card and keeps them in step with the
 * card's record and live status. Two separate fills feed them: one copies the stored configuration
 * into the controls, the other draws the status bytes. Operator changes go the opposite way, each
 * handler writing its field of the record through Edit. The sixteen audio boxes link the two
 * fills, since the status fill reads them to decide which level bars to show. The constructor
 * builds the controls before InstallKovaJPEG2000Pages registers the fills that use them.
 */
#include "kova_window/Kova_JPEG2000_Pages.h"

#include "kova/Kova_Card_Panel_Tables.h"
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QTabWidget>

using namespace KovaPages;
using namespace KovaJPEG2000;
using P = TKova_Status_Panel;

namespace {

// Shown when a card's stored record selects more channels than the panel
// allows; the fill keeps the first eight on the boxes.
constexpr const char* TooManyStoredText
    = "The card's stored settings select more than eight audio channels. Only the first eight are shown; "
      "apply the settings to keep them.";

} // namespace

// The panel itself is the status tab, while the video and audio tabs are separate pages added to
// the form. PlaceInStatusTab comes before BuildStatusTab, and the firmware tab is moved to the end
// once the other two pages have been added.
TKovaJPEG2000Panel::TKovaJPEG2000Panel(TKova_Form& form)
    : TKovaCardPage(form.Unit(), "JPeg2000_Card_Page"), m_form(form)
{
    PlaceInStatusTab(m_form.StatusPage(P::JPEG2000), form.ShowBox);
    BuildStatusTab();
    BuildVideoTab();
    BuildAudioTab();
    QTabWidget* pages = form.PageControl(P::JPEG2000);
    MoveTabLast(pages, form.FirmwarePage(P::JPEG2000));
}

// Makes a titled group of radio buttons and returns the button group; the box comes back through
// group. Each button's id is its index in items, and the callers store that id in the record, so
// the order of items is part of the stored meaning. For the wavelet, "Irreversible 9/7" is id 1.
QButtonGroup* TKovaJPEG2000Panel::RadioGroup(QBoxLayout* layout, const char* name, const QString& title,
    const QStringList& items, QGroupBox** group)
{
    QBoxLayout* inner = nullptr;
    *group = AddGroup(layout, name, title, &inner);
    auto* buttons = new QButtonGroup(*group);
    for (int i = 0; i < items.size(); ++i) {
        auto* b = new QRadioButton(items[i]);
        inner->addWidget(b);
        buttons->addButton(b, i);
    }
    return buttons;
}

void TKovaJPEG2000Panel::BuildStatusTab()
{
    // The cast is unchecked, so the page's layout must be a box layout by the time this runs.
    auto* layout = static_cast<QBoxLayout*>(this->layout());
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);
    auto* left = new QVBoxLayout;
    auto* middle = new QVBoxLayout;
    // The SDI input has a column of its own: under the board and bus
    // groups it needs more height than the panel has.
    auto* right = new QVBoxLayout;
    columns->addLayout(left);
    columns->addLayout(middle);
    columns->addLayout(right);
    QBoxLayout* board = nullptr;
    AddGroup(left, "gbxJpeg2000BoardStatus", QStringLiteral("Board Status"), &board);
    lblJpeg2000CardCodeVersion = Add<QLabel>(board, "lblJpeg2000CardCodeVersion");
    lblJpeg2000CardType = Add<QLabel>(board, "lblJpeg2000CardType");
    // Bus B is bus code 1, as on every other card.
    Bus = AddBusButtons(left, "gbxJpeg2000BusStatus",
        {{"JPeg2000_Off_Bus_RadioButton", "Card is OFF bus", {false, 0}},
            {"JPeg2000_ON_Bus_B_RadioButton", "Card is ON bus B", {true, 1}},
            {"JPeg2000_ON_Bus_RadioButton", "Card is ON bus C", {true, 3}}});
    JPeg2000_Off_Bus_RadioButton = Bus.Off;
    JPeg2000_ON_Bus_B_RadioButton = Bus.OnB;
    // Takes the last button of the list passed to AddBusButtons, so the bus C entry has to stay
    // last there.
    JPeg2000_ON_Bus_RadioButton = Bus.Buttons.back().first;
    ConnectBus(Bus);
    QBoxLayout* input = nullptr;
    AddGroup(right, "gbxVideoInput", QStringLiteral("SDI Input"), &input);
    lblVideoFormat = Add<QLabel>(input, "lblVideoFormat");
    lblInputVideoRate = Add<QLabel>(input, "lblInputVideoRate");
    ssiVideoSignalPresent = AddRow<TStatusIndicator>(input, QStringLiteral("Signal Present:"), "ssiVideoSignalPresent");
    QBoxLayout* status = nullptr;
    gbxJpeg2000Status = AddGroup(middle, "gbxJpeg2000Status", QString(), &status);
    lblJpeg2000AlgorithmResolution = Add<QLabel>(status, "lblJpeg2000AlgorithmResolution");
    lblJPeg2kTargetBitrate = Add<QLabel>(status, "lblJPeg2kTargetBitrate");
    lblJPeg2kCodeStreamFormat = Add<QLabel>(status, "lblJPeg2kCodeStreamFormat");
    auto* levels = Make<QGroupBox>(nullptr, QStringLiteral("gbxJpeg2000AudioLevels"), QStringLiteral("Audio Levels"));
    middle->addWidget(levels);
    auto* grid = new QGridLayout(levels);
    auto* group1 = Make<QLabel>(nullptr, QStringLiteral("lblAudioGroup1"), QStringLiteral("Channels"));
    auto* group2 = Make<QLabel>(nullptr, QStringLiteral("lblAudioGroup2"), QStringLiteral("Channels"));
    // The two captions span four columns each, above bars 0 to 3 and 4 to 7. Row 1 holds the
    // channel numbers and row 2 the bars.
    grid->addWidget(group1, 0, 0, 1, 4, Qt::AlignHCenter);
    grid->addWidget(group2, 0, 4, 1, 4, Qt::AlignHCenter);
    for (int i = 0; i < 8; ++i) {
        auto* header = Make<QLabel>(nullptr, QStringLiteral("lblJpeg2kAudioChannelHeader%1").arg(i + 1));
        auto* bar = Make<TLevelBar>(nullptr, QStringLiteral("lvbJpeg2k%1").arg(i + 1));
        bar->SetTotalLevels(16);
        // The bars start at their full 16 levels and change with the first status fill.
        bar->SetLevel(16);
        bar->setMinimumSize(14, 80);
        grid->addWidget(header, 1, i, Qt::AlignHCenter);
        grid->addWidget(bar, 2, i, Qt::AlignHCenter);
        lblJpeg2kAudioChannelHeader[size_t(i)] = header;
        lvbJpeg2k[size_t(i)] = bar;
    }
    left->addStretch();
    middle->addStretch();
    right->addStretch();
}

void TKovaJPEG2000Panel::BuildVideoTab()
{
    auto* page = Make<QWidget>(nullptr, QStringLiteral("JPeg2000_Config_TabSheet"));
    auto* layout = new QHBoxLayout(page);
    QBoxLayout* settings = nullptr;
    AddGroup(layout, "gbxJpeg2000Settings", QStringLiteral("JPEG2000 Encoder Settings"), &settings);
    cmbJpeg2000Bitrate = AddRow<QComboBox>(settings, QStringLiteral("Bit Rate:"), "cmbJpeg2000Bitrate");
    cmbJpeg2000Bitrate->addItems(BitRateTexts());
    // Selects an entry by its text, so the text must match one from BitRateTexts exactly.
    cmbJpeg2000Bitrate->setCurrentText(QStringLiteral("16 MBit/s"));
    cmbJPeg2kBitPrecision = AddRow<QComboBox>(settings, QStringLiteral("Bit Precision:"), "cmbJPeg2kBitPrecision");
    cmbJPeg2kBitPrecision->addItems({"8 bit", "10 bit", "12 bit"});
    cmbJPeg2kBitPrecision->setCurrentIndex(1);
    cmbJPeg2kCodeStream = AddRow<QComboBox>(settings, QStringLiteral("Code Stream:"), "cmbJPeg2kCodeStream");
    cmbJPeg2kCodeStream->addItems({"J2C", "JP2"});
    WaveletButtons = RadioGroup(settings, "grpWaveletTransform", QStringLiteral("Wavelet Transform"),
        {"Reversible 5/3", "Irreversible 9/7"}, &grpWaveletTransform);
    VideoOutputButtons = RadioGroup(layout, "gbxVideoOutput", QStringLiteral("Video Output"),
        {"Decoded Video", "100% Colour Bars", "SMPTE 75% Bars", "Y/C Full Ramp", "Black"}, &gbxVideoOutput);
    // activated reports a choice by the user and not setCurrentIndex, so filling the combo boxes
    // from a record doesn't write back to it.
    connect(cmbJpeg2000Bitrate, &QComboBox::activated, this, [this] {
        bool ok = false;
        // The rate is the part of the text before the first space: "16 MBit/s" gives 16. A text
        // that doesn't start with a number changes nothing.
        const int rate = cmbJpeg2000Bitrate->currentText().section(' ', 0, 0).toInt(&ok);
        if (ok)
            Edit([&](TKova_JPEG2000_Configuration& j) { j.TargetBitRate = uint32_t(rate); });
    });
    connect(cmbJPeg2kBitPrecision, &QComboBox::activated, this, [this](int index) {
        // Indexes 0, 1 and 2 become 8, 10 and 12 bits. Fill holds the reverse mapping, so a new
        // precision has to be added in both places.
        if (index >= 0 && index <= 2)
            Edit([&](TKova_JPEG2000_Configuration& j) { j.PixelPrecision = uint8_t(8 + 2 * index); });
    });
    connect(cmbJPeg2kCodeStream, &QComboBox::activated, this, [this](int index) {
        if (index == 0 || index == 1)
            Edit([&](TKova_JPEG2000_Configuration& j) { j.CodeStreamFormat = uint8_t(index); });
    });
    // idClicked comes from clicks only, so Fill can check a button without causing an edit.
    connect(WaveletButtons, &QButtonGroup::idClicked, this,
        [this](int id) { Edit([&](TKova_JPEG2000_Configuration& j) { j.WaveletTransform = uint8_t(id); }); });
    connect(VideoOutputButtons, &QButtonGroup::idClicked, this,
        [this](int id) { Edit([&](TKova_JPEG2000_Configuration& j) { j.VideoOutput = uint8_t(id); }); });
    settings->addStretch();
    m_form.AddPage(P::JPEG2000, page, QStringLiteral("Video Config"));
}

void TKovaJPEG2000Panel::BuildAudioTab()
{
    auto* page = Make<QWidget>(nullptr, QStringLiteral("JPeg2000_AudioConfig_TabSheet"));
    auto* layout = new QHBoxLayout(page);
    auto* channels = Make<QGroupBox>(nullptr, QStringLiteral("gbxAudioChannels"), QStringLiteral("Audio Channels"));
    layout->addWidget(channels);
    auto* grid = new QGridLayout(channels);
    for (int ch = 0; ch < 16; ++ch) {
        auto* box = Make<QCheckBox>(nullptr, QStringLiteral("chkAudioChannel%1").arg(ch + 1), QString::number(ch + 1));
        // Two rows of eight: index 11, shown as channel 12, goes to row 1, column 3.
        grid->addWidget(box, ch / 8, ch % 8);
        chkAudioChannel[size_t(ch)] = box;
        // Unlike the signals used for the other controls, toggled also fires when code changes a
        // box. Code that sets these boxes therefore has to block their signals first, as Fill and
        // chkAudioChannelClick do.
        connect(box, &QCheckBox::toggled, this, [this, ch] { chkAudioChannelClick(ch); });
    }
    QBoxLayout* codec = nullptr;
    AddGroup(layout, "gbxJPeg2kAudioCodec", QStringLiteral("Audio Codec"), &codec);
    cmbJPeg2kAudioAlgorithm = Add<QComboBox>(codec, "cmbJPeg2kAudioAlgorithm");
    cmbJPeg2kAudioAlgorithm->addItems({"Enhanced qel-X 16-Bit, 8 Channel", "Enhanced qel-X 24-Bit, 8 Channel",
        "Linear 20, 2 Channel"});
    cmbJPeg2kAudioAlgorithm->setCurrentIndex(1);
    // The list index is stored as the algorithm, so the order of the three entries must stay as it
    // is.
    connect(cmbJPeg2kAudioAlgorithm, &QComboBox::activated, this,
        [this](int index) { Edit([&](TKova_JPEG2000_Configuration& j) { j.AudioAlgorithm = uint32_t(index); }); });
    codec->addStretch();
    m_form.AddPage(P::JPEG2000, page, QStringLiteral("Audio Config"));
}

void TKovaJPEG2000Panel::ShowJPEG2000Configuration()
{
    if (!m_unit)
        return;
    TKova_Card_Model& model = m_unit->Model();
    // Stays in force until the method returns, so it covers the whole of Fill.
    TLoadingScope loading(model);
    const int slot = m_form.SelectedSlot();
    const auto* stored = SelectedRecord<TKova_JPEG2000_Configuration>(*m_unit, slot);
    if (!stored)
        return;
    // Fill gets a copy, so a change to the stored record while it runs, for instance while its
    // warning is up, can't mix two states in the controls.
    const TKova_JPEG2000_Configuration rec = *stored;
    Fill(rec);
}

void TKovaJPEG2000Panel::Fill(const TKova_JPEG2000_Configuration& rec)
{
    // Type 26 is the encoder and 27 the decoder. Another type leaves the type label and the group
    // title as they were and is treated as not being an encoder below.
    const bool encoder = rec.CardType == 26;
    lblJpeg2000CardCodeVersion->setText(QStringLiteral("Card Code Version: ") + QString::fromLatin1(rec.VersionText));
    if (rec.CardType == 26 || rec.CardType == 27) {
        lblJpeg2000CardType->setText(encoder ? QStringLiteral("Card Type: JPEG2000 Encoder")
                                             : QStringLiteral("Card Type: JPEG2000 Decoder"));
        gbxJpeg2000Status->setTitle(encoder ? QStringLiteral("Encoder Settings") : QStringLiteral("Decoder Settings"));
    }
    Bus.Show(rec.Bus);
    // A rate that is not in the list gives index -1, which leaves the box blank; the target
    // bitrate label further down still shows the number.
    cmbJpeg2000Bitrate->setCurrentIndex(cmbJpeg2000Bitrate->findText(QStringLiteral("%1 MBit/s").arg(rec.TargetBitRate)));
    // A precision other than 8, 10 or 12 gives -1, and then the combo box and the label keep what
    // they showed before.
    const int precision = rec.PixelPrecision == 8 ? 0 : rec.PixelPrecision == 10 ? 1 : rec.PixelPrecision == 12 ? 2 : -1;
    if (precision >= 0) {
        cmbJPeg2kBitPrecision->setCurrentIndex(precision);
        lblJpeg2000AlgorithmResolution->setText(QStringLiteral("Pixel Precision: %1 bit").arg(rec.PixelPrecision));
    }
    // Here an unlisted value blanks the box instead, while the format label keeps its old text.
    cmbJPeg2kCodeStream->setCurrentIndex(rec.CodeStreamFormat < 2 ? rec.CodeStreamFormat : -1);
    // button() returns null for an id the group doesn't have, so an unlisted value leaves the
    // former choice checked.
    if (QAbstractButton* b = WaveletButtons->button(rec.WaveletTransform))
        b->setChecked(true);
    cmbJPeg2kAudioAlgorithm->setCurrentIndex(rec.AudioAlgorithm < 3 ? int(rec.AudioAlgorithm) : -1);
    lblJPeg2kTargetBitrate->setText(QStringLiteral("Target Bitrate: %1 Mbit/s").arg(rec.TargetBitRate));
    if (rec.CodeStreamFormat < 2)
        lblJPeg2kCodeStreamFormat->setText(rec.CodeStreamFormat == 0 ? QStringLiteral("Output Code Stream Format: J2C")
                                                                     : QStringLiteral("Output Code Stream Format: JP2"));
    // A stored record with more than eight channels: the first eight are
    // shown, and the operator is told once.
    const std::array<bool, 16> shown = FirstEightChannels(rec.AudioChannels);
    for (int ch = 0; ch < 16; ++ch) {
        // The boxes take the record's state together: a count between the
        // old and the new choice is no operator's ninth channel.
        const QSignalBlocker block(chkAudioChannel[size_t(ch)]);
        chkAudioChannel[size_t(ch)]->setChecked(shown[size_t(ch)]);
    }
    // Counts the channels in the record, because the boxes have already been cut to eight. The
    // record itself is not changed here.
    if (CheckedCount(rec.AudioChannels) > 8)
        Tell(QMessageBox::Warning, QLatin1String(TooManyStoredText));
    // On a card that is not an encoder the precision label is hidden, and the audio boxes and
    // codec are shown but can't be changed.
    lblJpeg2000AlgorithmResolution->setVisible(encoder);
    for (QCheckBox* box : chkAudioChannel)
        box->setEnabled(encoder);
    cmbJPeg2kAudioAlgorithm->setEnabled(encoder);
    if (QAbstractButton* b = VideoOutputButtons->button(rec.VideoOutput))
        b->setChecked(true);
    // The choice of video output is offered for the decoder only.
    gbxVideoOutput->setVisible(rec.CardType == 27);
    QTabWidget* pages = m_form.PageControl(P::JPEG2000);
    // The firmware tab is visible in engineer mode only, and this is looked up again at each fill.
    if (QWidget* firmware = m_form.FirmwarePage(P::JPEG2000))
        pages->setTabVisible(pages->indexOf(firmware), GetEngineerMode());
}

// Runs after the box has changed, so the count includes the new tick. With eight boxes ticked, a
// ninth at index 11 raises the count to 9: the operator is told, box 11 is cleared, and the record
// is written with the former eight.
void TKovaJPEG2000Panel::chkAudioChannelClick(int channel)
{
    std::array<bool, 16> on{};
    for (int ch = 0; ch < 16; ++ch)
        on[size_t(ch)] = chkAudioChannel[size_t(ch)]->isChecked();
    if (CheckedCount(on) > 8) {
        Tell(QMessageBox::Critical, QLatin1String(EightChannelsText));
        // Without the block, clearing the box would call this method again from inside itself.
        const QSignalBlocker block(chkAudioChannel[size_t(channel)]);
        chkAudioChannel[size_t(channel)]->setChecked(false);
        // The array was read before the box was cleared, so it needs the same correction, or nine
        // channels would be stored.
        on[size_t(channel)] = false;
    }
    Edit([&](TKova_JPEG2000_Configuration& j) { j.AudioChannels = on; });
}

void TKovaJPEG2000Panel::ShowJPEG2000Status(int slot)
{
    // Status for a slot other than the selected one is dropped, as the panel shows a single card.
    // The card also needs a configuration, since the boxes read below are filled from it.
    if (!m_unit || slot != m_form.SelectedSlot() || !m_unit->Model().HasConfiguration(slot))
        return;
    const QByteArray bytes = m_unit->CardStatus(slot).ToBytes();
    const uint8_t byte6 = uint8_t(bytes.at(6));
    // The bit of value 2 in byte 4 reports a missing signal: a byte of 3 has it set and shows red,
    // a byte of 1 shows green.
    ssiVideoSignalPresent->SetStatus((uint8_t(bytes.at(4)) & 2) ? siRed : siGreen);
    lblInputVideoRate->setText(QStringLiteral("Input Video Rate: ") + InputRateText(byte6));
    lblVideoFormat->setText(QStringLiteral("Video Input Standard: ") + VideoStandardText(byte6));
    const std::array<int, 8> levels = Levels(bytes);
    for (int i = 0; i < 8; ++i)
        lvbJpeg2k[size_t(i)]->SetLevel(levels[size_t(i)]);
    // The ticked boxes are read instead of the stored record, so the bars follow a tick the
    // operator has just changed.
    std::array<bool, 16> on{};
    for (int ch = 0; ch < 16; ++ch)
        on[size_t(ch)] = chkAudioChannel[size_t(ch)]->isChecked();
    const std::vector<int> headers = HeaderChannels(on);
    for (int i = 0; i < 8; ++i) {
        // Bars are used from the left, one for each header. With two headers, bars 0 and 1 are
        // shown and 2 to 7 are hidden; the test also keeps headers from being read past its end.
        const bool used = i < int(headers.size());
        if (used)
            lblJpeg2kAudioChannelHeader[size_t(i)]->setText(QString::number(headers[size_t(i)]));
        lblJpeg2kAudioChannelHeader[size_t(i)]->setVisible(used);
        lvbJpeg2k[size_t(i)]->setVisible(used);
    }
}

// Both callbacks keep a plain pointer to the panel, so the panel must live as long as the form can
// call them. The configuration fill ignores its argument and asks the form for the selected slot,
// while the status fill passes its slot on to be compared with the selected one.
void InstallKovaJPEG2000Pages(TKova_Form& form)
{
    auto* panel = new TKovaJPEG2000Panel(form);
    form.AddFill(P::JPEG2000, [panel](int) { panel->ShowJPEG2000Configuration(); });
    form.SetStatusRefresher(P::JPEG2000, [panel](int slot) { panel->ShowJPEG2000Status(slot); });
}
