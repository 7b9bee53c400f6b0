/*
 * Builds the audio and aux pages of the unit window, fills them from the unit's records and passes
 * the operator's changes back to the unit. A fill raises the form's Updating flag, so that
 * handlers do not take a shown value for an edit. Simple fields are rows bound to a record field
 * by the pages themselves, while rules that span several fields or records sit in
 * TCassedoTallisar_Audio_Pages. Its handlers reach the unit through AudioEdit() and Calls(). The
 * form's receivers at the end just forward to AudioPages, so InstallAudioPages has to run before
 * any of them.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Audio_Pages.h"

#include "cassedo_tallisar/CassedoTallisar_Audio_Edit.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Window_Text.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <utility>

using namespace CassedoTallisarAudio;

namespace {

using CassedoTallisarWindowText::Texts;

// Returns the widget with its own type, so that a control can be created, named and assigned in
// one expression.
template <class W> W* Named(W* w, const char* name)
{
    w->setObjectName(QString::fromLatin1(name));
    return w;
}

// The parent becomes the owner in any case; the control is also laid out when the parent already
// has a layout. A group made by Group() has one from the start, so its controls line up in the
// order of the calls.
template <class W> W* Put(QWidget* parent, W* w, const char* name)
{
    Named(w, name);
    w->setParent(parent);
    if (parent->layout())
        parent->layout()->addWidget(w);
    return w;
}

// The group is created without items and gets them after it has been placed and named.
TCassedoTallisar_Radio_Group* Radio(QWidget* parent, const char* name, const char* title, const QStringList& items)
{
    auto* group = new TCassedoTallisar_Radio_Group(QString::fromLatin1(title), QStringList());
    Put(parent, group, name);
    group->SetItems(items);
    return group;
}

// A row of Count columns on a page, each stacking its controls from the top.
QList<QWidget*> Columns(QWidget* page, int count)
{
    auto* row = new QWidget(page);
    auto* across = new QHBoxLayout(row);
    across->setContentsMargins(0, 0, 0, 0);
    QList<QWidget*> columns;
    for (int i = 0; i < count; ++i) {
        auto* column = new QWidget(row);
        auto* down = new QVBoxLayout(column);
        down->setContentsMargins(0, 0, 0, 0);
        across->addWidget(column, 1);
        columns.append(column);
    }
    // The page must already have a layout here. PageColumns creates one first; a tab sheet passed
    // in directly has to bring its own.
    page->layout()->addWidget(row);
    return columns;
}

// Has to come last: the stretch takes the spare height and so pushes the controls to the top, and
// a control added later would land below it. The cast holds because Columns gives each column a
// QVBoxLayout.
void EndColumns(const QList<QWidget*>& columns)
{
    for (QWidget* column : columns)
        static_cast<QBoxLayout*>(column->layout())->addStretch();
}

// The layout is installed on the group by its constructor, so its pointer need not be kept. With
// grid set, callers cast group->layout() back to QGridLayout and choose the cells themselves;
// casting a group made without it would be wrong.
QGroupBox* Group(QWidget* parent, const char* name, const char* title, bool grid = false)
{
    auto* group = Put(parent, new QGroupBox(QString::fromLatin1(title)), name);
    if (grid)
        new QGridLayout(group);
    else
        new QVBoxLayout(group);
    return group;
}

QLabel* Label(QWidget* parent, const char* name, const char* text)
{
    return Put(parent, new QLabel(QString::fromLatin1(text)), name);
}

QCheckBox* Check(QWidget* parent, const char* name, const char* caption)
{
    return Put(parent, new QCheckBox(QString::fromLatin1(caption)), name);
}

QComboBox* Combo(QWidget* parent, const char* name)
{
    return Put(parent, new QComboBox, name);
}

QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = Put(parent, new QSpinBox, name);
    spin->setRange(minimum, maximum);
    return spin;
}

// A status picture: a coloured word on its panel.
QLabel* StatusImage(QWidget* parent, const char* name, const char* text, const char* colour)
{
    QLabel* label = Label(parent, name, text);
    label->setStyleSheet(QStringLiteral("color: %1; font-weight: bold;").arg(QString::fromLatin1(colour)));
    return label;
}

// The relay pictures: a contact open or closed between two terminals.
QPixmap RelayPicture(bool closed)
{
    QPixmap picture(32, 20);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    // One colour serves for the whole picture: the pen draws the wires, and the brush taken from
    // it fills the two terminals.
    p.setPen(QPen(closed ? QColor(0, 160, 0) : QColor(64, 64, 64), 2));
    p.drawLine(2, 14, 9, 14);
    p.drawLine(23, 14, 30, 14);
    p.setBrush(p.pen().color());
    p.drawEllipse(QPointF(9, 14), 2, 2);
    p.drawEllipse(QPointF(23, 14), 2, 2);
    // Closed, a bar at height 11 spans both terminals. Open, the arm rises from the left terminal
    // to (22, 3) and so stays clear of the right one at (23, 14).
    if (closed)
        p.drawLine(9, 11, 23, 11);
    else
        p.drawLine(9, 12, 22, 3);
    return picture;
}

// Accepts a null group. EnableItem and ItemEnabled in turn accept a null item, so the callers need
// not check either.
QRadioButton* ItemOf(TCassedoTallisar_Radio_Group* group, int index)
{
    return group ? group->Item(index) : nullptr;
}

void EnableItem(TCassedoTallisar_Radio_Group* group, int index, bool enabled)
{
    if (QRadioButton* item = ItemOf(group, index))
        item->setEnabled(enabled);
}

// A missing item counts as not enabled, so code that looks for a usable choice passes over it.
bool ItemEnabled(TCassedoTallisar_Radio_Group* group, int index)
{
    QRadioButton* item = ItemOf(group, index);
    return item && item->isEnabled();
}

// Sets a combo's selection; an index outside the list selects nothing.
void SelectIndex(QComboBox* combo, int index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

// A page into its tab sheet.
void PlacePage(QWidget* sheet, QWidget* page)
{
    page->setParent(sheet);
    sheet->layout()->addWidget(page);
}

// A page of Count columns of its own.
QList<QWidget*> PageColumns(QWidget* page, int count)
{
    new QVBoxLayout(page);
    return Columns(page, count);
}

// A row's control placed at the foot of its column.
template <class W> W* Placed(QWidget* column, W* control)
{
    column->layout()->addWidget(control);
    return control;
}

using TAux = TCassedoTallisar_Aux_Configuration;
using TCodec = TCassedoTallisar_CODEC_Configuration;

} // namespace

// ---- Building -----------------------------------------------------------------------------------

void InstallAudioPages(TCassedoTallisar_Form& form)
{
    // The form owns the object. The pointer is assigned after the constructor has returned, so
    // nothing that runs from Build or Connect may go through the form's receivers, which use
    // form.AudioPages.
    form.AudioPages = std::make_unique<TCassedoTallisar_Audio_Pages>(form);
}

// Build must come first, because Connect dereferences the controls it creates.
TCassedoTallisar_Audio_Pages::TCassedoTallisar_Audio_Pages(TCassedoTallisar_Form& form) : m_form(form)
{
    Build();
    Connect();
}

// Build handed m_alive to the pages' host, so clearing it lets a holder of the flag see that this
// object has gone.
TCassedoTallisar_Audio_Pages::~TCassedoTallisar_Audio_Pages()
{
    *m_alive = false;
}

// Creates the pages in tab order and copies the pointers of shared controls into the form. The
// pages are created bare, and PlacePage then gives each one its sheet as parent and owner.
void TCassedoTallisar_Audio_Pages::Build()
{
    TCassedoTallisar_Form& f = m_form;
    const TCassedoTallisar_Pages_Host host = WindowPagesHost(f, m_alive);
    BuildStatus(f.tshAudioStatus);
    AudioIO = new TCassedoTallisar_Audio_IO_Page(host);
    PlacePage(f.TabSheet15, AudioIO);
    BuildProfiles(f.TabSheet2);
    Alarms = new TCassedoTallisar_Alarm_Page(host);
    PlacePage(f.TabSheet3, Alarms);
    // The controls the window and the panel's rules name.
    f.rgpAudioIpSelect = AudioIO->rgpAudioIpSelect;
    // The four threshold lists were created empty and get their items here, so this has to follow
    // the creation of Alarms.
    SetAudioActivityUnits(false);
    BuildAux(host);
}

void TCassedoTallisar_Audio_Pages::BuildStatus(QWidget* page)
{
    QGroupBox* codec = Group(page, "gbxASCodecSettings", "Codec Settings", true);
    auto* grid = static_cast<QGridLayout*>(codec->layout());
    // Each row holds the address of a member pointer, so that the loop can create the label and
    // assign the member in one place. A new status line needs just another entry.
    const struct {
        QLabel** Text;
        const char* Name;
        const char* Caption;
    } rows[] = {
        {&staASAlgo, "staASAlgo", "Algorithm :"},
        {&staASRate, "staASRate", "Rate :"},
        {&staASIMux, "staASIMux", "IMUX :"},
        {&staASMpegMode, "staASMpegMode", "MPEG Mode :"},
        {&staASMPegRate, "staASMPegRate", "MPEG Rate :"},
    };
    int row = 0;
    for (const auto& r : rows) {
        grid->addWidget(new QLabel(QString::fromLatin1(r.Caption), codec), row, 0);
        *r.Text = Named(new QLabel(codec), r.Name);
        (*r.Text)->setFrameShape(QFrame::Panel);
        (*r.Text)->setFrameShadow(QFrame::Sunken);
        (*r.Text)->setMinimumWidth(260);
        grid->addWidget(*r.Text, row++, 1);
    }

    QGroupBox* alarms = Group(page, "gbxAudioAlarms", "Audio Alarms", true);
    auto* alarmGrid = static_cast<QGridLayout*>(alarms->layout());
    const char* captions[4] = {"Left Output :", "Right Output :", "Left Input :", "Right Input :"};
    // The channel order is left output, right output, left input, right input. ShowAudioAlarms and
    // the AudioActivity array of the record use the same order, so it cannot be changed here
    // alone.
    for (int channel = 0; channel < 4; ++channel) {
        QLabel* caption = Named(new QLabel(QString::fromLatin1(captions[channel]), alarms),
            channel == 2 ? "lblLeftInputAudioAlarm" : channel == 3 ? "lblRightInputAudioAlarm" : "");
        // The captions of the two inputs are kept, because ShowCodecConfiguration hides them for a
        // unit without performance monitoring.
        if (channel == 2)
            lblLeftInputAudioAlarm = caption;
        if (channel == 3)
            lblRightInputAudioAlarm = caption;
        alarmGrid->addWidget(caption, channel, 0);
        // Object names count from 1: channel 0 gets imgCh1Disabled, Ch1_OK_Image and
        // Ch1_FAILED_Image.
        const QByteArray n = QByteArray::number(channel + 1);
        const QByteArray names[3] = {"imgCh" + n + "Disabled", "Ch" + n + "_OK_Image", "Ch" + n + "_FAILED_Image"};
        const char* texts[3] = {"Disabled", "OK", "FAILED"};
        const char* colours[3] = {"gray", "green", "red"};
        // The three pictures share one cell and must not be visible together. "Disabled" is shown
        // until ShowAudioAlarms brings the first states.
        for (int k = 0; k < 3; ++k) {
            QLabel* image = StatusImage(alarms, names[k].constData(), texts[k], colours[k]);
            // StatusImage has already put the label into the next free cell of this grid; adding
            // it again with a row and column moves it to its proper place.
            alarmGrid->addWidget(image, channel, 1);
            image->setVisible(k == 0);
            ChannelAlarmImages[size_t(channel)][size_t(k)] = image;
        }
    }
    alarmGrid->addWidget(new QLabel(QStringLiteral("Auto-Sync :"), alarms), 4, 0);
    AutoSync_OK_Image = StatusImage(alarms, "AutoSync_OK_Image", "OK", "green");
    AutoSync_FAILED_Image = StatusImage(alarms, "AutoSync_FAILED_Image", "FAILED", "red");
    // Both words share one cell, so one of them has to be hidden; ShowAudioAlarms switches them in
    // opposition.
    alarmGrid->addWidget(AutoSync_OK_Image, 4, 1);
    alarmGrid->addWidget(AutoSync_FAILED_Image, 4, 1);
    AutoSync_FAILED_Image->hide();
    // Caption and light sit in a widget of their own, so that ShowCodecConfiguration can show or
    // hide both with one call.
    pnlLodiStatus = Named(new QWidget(alarms), "pnlLodiStatus");
    auto* lodi = new QHBoxLayout(pnlLodiStatus);
    lodi->setContentsMargins(0, 0, 0, 0);
    lodi->addWidget(new QLabel(QStringLiteral("Loss of Digital Input :"), pnlLodiStatus));
    ssiLossOfDigitalInput = Named(new TStatusIndicator(pnlLodiStatus), "ssiLossOfDigitalInput");
    // Gray stands for a detection that is switched off, as in ShowAudioAlarms.
    ssiLossOfDigitalInput->SetStatus(siGray);
    lodi->addWidget(ssiLossOfDigitalInput);
    lodi->addStretch();
    alarmGrid->addWidget(pnlLodiStatus, 5, 0, 1, 2);
    static_cast<QBoxLayout*>(page->layout())->addStretch();

    // The test panel beside the connection pages gets the codes.
    if (QWidget* test = m_form.panAutoTest) {
        // The two fields are made as a pair: ShowAudioStatusCodecSettings tests the first one and
        // then writes to both.
        edtAutoTestAudioAlgo = Put(test, new QLineEdit, "edtAutoTestAudioAlgo");
        edtAutoTestAudioRate = Put(test, new QLineEdit, "edtAutoTestAudioRate");
    }
}

// Controls that the window itself uses are stored in the form, the others in this object. The
// order of the calls is the order from top to bottom in each column.
void TCassedoTallisar_Audio_Pages::BuildProfiles(QWidget* page)
{
    TCassedoTallisar_Form& f = m_form;
    const QList<QWidget*> c = Columns(page, 3);
    // The range 0 to 24 is the same as the bounds tested in RefuseUnsupported,
    // pgcAudioSetupChanging and pgcAudioSetupChange; they have to change together.
    f.speAudioProfileNo = Spin(c[0], "speAudioProfileNo", 0, 24);
    f.edtTemplateDesc = Put(c[0], new QLineEdit, "edtTemplateDesc");
    f.edtTemplateDesc->setMaxLength(20);
    f.ckxISDNCompatible = Check(c[0], "ckxISDNCompatible", "ISDN Applicable");
    QGroupBox* rates = Group(c[0], "GroupBox15", "Algorithm / Data Rates");
    f.cbxCodecAlgorithm = Combo(rates, "cbxCodecAlgorithm");
    f.cbxCodecRate = Combo(rates, "cbxCodecRate");
    lblDualDestinationMode = Label(rates, "lblDualDestinationMode", "(This is a Dual Destination Mode)");
    lblDualDestinationMode->hide();
    // The item position is the stored Imux value: ShowAudioProfile and ReadAudioProfile pass it
    // through unconverted, and UpdateImuxChoices tests items by number.
    f.rgpImux = Radio(c[1], "rgpImux", "IMUX", Texts(ImuxModeItems()));
    labISDNLinesRqd = Label(c[0], "labISDNLinesRqd", "");
    // The position is the stored MPEG mode, 0 for Stereo up to 3 for Mono, so the order must stay.
    // UpdateMpegModeChoices rewords item 3.
    f.rgpMpegModes = Radio(c[2], "rgpMpegModes", "MPEG Modes", {"Stereo", "Joint Stereo", "Dual Mono", "Mono"});
    // Starts with the ordinary list; SetMpegRateChoices swaps it when algorithm 4 is chosen or
    // left.
    f.rgpMpegRates = Radio(c[2], "rgpMpegRates", "MPEG Rates", Texts(SampleRateItems(false)));
    f.ckxCodecAutoSyncEnabled = Check(c[2], "ckxCodecAutoSyncEnabled", "Auto-Sync Enabled");
    rgpAesPassMode = Radio(c[2], "rgpAesPassMode", "Mode", {"Master", "Slave"});
    // ShowProfileAlgorithm shows the group for algorithms 19, 20 and 21.
    rgpAesPassMode->hide();
    btnSetAudioProfile
        = Put(c[0], new QPushButton(QStringLiteral("Set this &Profile on the Unit")), "btnSetAudioProfile");
    connect(btnSetAudioProfile, &QPushButton::clicked, this, [this] { btnSetAudioProfileClick(); });
    EndColumns(c);
}

// Builds the three aux pages, which store their own rows, and hooks AuxStored to them for the
// effects that one stored row has on other controls.
void TCassedoTallisar_Audio_Pages::BuildAux(const TCassedoTallisar_Pages_Host& host)
{
    TCassedoTallisar_Form& f = m_form;
    AuxData = new TCassedoTallisar_Aux_Data_Page(host);
    Relays = new TCassedoTallisar_Relays_Page(host);
    Opto = new TCassedoTallisar_Opto_Page(host);
    // The assignment inside the call gives the form its own pointer to the page while the page is
    // being placed.
    PlacePage(f.tshAuxData, f.pnlAux_AuxData = AuxData);
    PlacePage(f.tshRelays, f.pnlAux_Relays = Relays);
    PlacePage(f.tshOptoRemote, f.pnlAux_Opto = Opto);
    // The page reports the control whose row it has stored, and AuxStored decides by that pointer
    // what else to refresh.
    for (TCassedoTallisar_Aux_Page* page : std::initializer_list<TCassedoTallisar_Aux_Page*> {AuxData, Relays, Opto})
        page->OnStored = [this](QWidget* control) { AuxStored(control); };
    // The controls the window and the panel's rules name.
    f.rgpAuxDataEnables = AuxData->rgpAuxDataEnables;
    f.rgpChannelSetup = AuxData->rgpChannelSetup;
    f.rgpRelayMode = Relays->rgpRelayMode;
}

// ---- The aux pages ------------------------------------------------------------------------------

TCassedoTallisar_Audio_IO_Page::TCassedoTallisar_Audio_IO_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Codec_Page(host, "pnlAudioIO", "Audio IO edit")
{
    const QList<QWidget*> c = PageColumns(this, 3);
    // The input select, the impedances, the link box and the digital output rate are not bound to
    // rows. AudioIOChangeEvent stores them together, because the link and the output clip list
    // depend on more than one of them.
    rgpAudioIpSelect = ::Radio(c[0], "rgpAudioIpSelect", "Input Select", {"Analogue", "Digital"});
    rgpIOImpedance = ::Radio(c[0], "rgpIOImpedance", "IO Impedance", {"600 Ohm", "High"});
    rgpInputImpedance = ::Radio(c[0], "rgpInputImpedance", "Input Impedance", {"600 Ohm", "High"});
    rgpOutputImpedance = ::Radio(c[0], "rgpOutputImpedance", "Output Impedance", {"600 Ohm", "Low"});
    cbxImpLinkOutputInput = ::Check(c[1], "cbxImpLinkOutputInput", "Link Input && Output");
    rgpDigitalOpFso = ::Radio(c[1], "rgpDigitalOpFso", "Digital O/P Fso", {"32 kHz", "44.1 kHz", "48 kHz"});
    ::Group(c[1], "GroupBox9", "Headphone Vol.");
    QGroupBox* loop = ::Group(c[2], "gbxAudioLoopback", "Audio Loopback");
    cbxAudioLoopback
        = Placed(loop, AddField<QCheckBox>(loop, FlagRow("cbxAudioLoopback", "Audio Loopback Test", &TCodec::AudioLoopback)));
    // This box and the radio group below are bound to the same AudioLoopback field; the box starts
    // hidden and the group is the visible choice.
    cbxAudioLoopback->hide();
    rgrAudioLoopBack
        = ::Radio(loop, "rgrAudioLoopBack", "Audio Loopback Test", {"Off", "Local loopback", "Remote loopback"});
    // The items were set when the group was made, so the row brings none. Storing writes the item
    // number itself, for example 2 for "Remote loopback"; reading goes through LoopbackItemIndex
    // with the number of items, 3.
    BindGroup(rgrAudioLoopBack,
        ChoiceRow(
            "rgrAudioLoopBack", {}, [](const TCodec& c) { return LoopbackItemIndex(c.AudioLoopback, 3); },
            [](TCodec& c, int index) { c.AudioLoopback = quint8(index); }));
    labAudioLoopbackOn = ::Label(loop, "labAudioLoopbackOn", "Test mode - Audio loop-back on !");
    labAudioLoopbackOn->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    // Hidden until ShowLoopbackOn is given a value other than 0.
    labAudioLoopbackOn->hide();
    chkIsdnMonoLR = Placed(c[1], AddField<QCheckBox>(c[1], FlagRow("chkIsdnMonoLR", "L+R/2", &TCodec::MonoLR)));
    gbxClipLevels = ::Group(c[2], "gbxClipLevels", "Clip Levels", true);
    auto* clip = static_cast<QGridLayout*>(gbxClipLevels->layout());
    // The input level has a fixed list, the one for index 0, and can therefore be an ordinary row.
    cmbInputClipLevel = AddField<QComboBox>(
        gbxClipLevels, ChoiceRow("cmbInputClipLevel", Texts(ClipLevelItems(0)), &TCodec::InputClipLevel));
    // Left empty and unbound, because its items depend on the chosen impedance. AudioIOChangeEvent
    // loads them, and cmbOutputClipLevelChange stores the choice.
    cmbOutputClipLevel = Named(new QComboBox(gbxClipLevels), "cmbOutputClipLevel");
    clip->addWidget(new QLabel(QStringLiteral("Input :"), gbxClipLevels), 0, 0);
    clip->addWidget(cmbInputClipLevel, 0, 1);
    clip->addWidget(new QLabel(QStringLiteral("Output :"), gbxClipLevels), 1, 0);
    clip->addWidget(cmbOutputClipLevel, 1, 1);
    // ShowCodecConfiguration shows the group for the units that offer clip levels.
    gbxClipLevels->hide();
    EndColumns(c);
}

TCassedoTallisar_Alarm_Page::TCassedoTallisar_Alarm_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Codec_Page(host, "pnlAlarmConfig", "Alarm edit")
{
    // The left column holds the four channel detections with their time-outs, the right one the
    // digital input alarm and the backup switchover.
    const QList<QWidget*> c = PageColumns(this, 2);
    QGroupBox* output = ::Group(c[0], "gpxAudioActivity", "Audio Activity On Output", true);
    gpxInputSilenceDetect = ::Group(c[0], "gpxInputSilenceDetect", "Silence Detection On Input", true);
    // Each channel's detection box and threshold (stored as 8 minus its item).
    const struct {
        QGroupBox* Group;
        const char* Box;
        const char* Caption;
        const char* Level;
    } channels[4] = {
        {output, "ckxAudioActivityLeft", "Audio Activity On Left Output", "cbxAudioActivityLeft"},
        {output, "ckxAudioActivityRight", "Audio Activity On Right Output", "cbxAudioActivityRight"},
        {gpxInputSilenceDetect, "ckxAudioActivityLeftInput", "Silence Detection On Left Input",
            "cbxAudioActivityLeftInput"},
        {gpxInputSilenceDetect, "ckxAudioActivityRightInput", "Silence Detection On Right Input",
            "cbxAudioActivityRightInput"},
    };
    // Index i is the channel in the record as well as in the table. It is captured by value, since
    // the row functions are called long after the loop has ended.
    for (size_t i = 0; i < 4; ++i)
        Activity[i] = AddField<QCheckBox>(channels[i].Group,
            FlagRow(
                channels[i].Box, channels[i].Caption, [i](const TCodec& c) { return c.AudioActivity[i] ? 1 : 0; },
                [i](TCodec& c, int on) { c.AudioActivity[i] = quint8(on); }));
    for (size_t i = 0; i < 4; ++i) {
        const auto& ch = channels[i];
        // The list is empty at first, because its texts depend on dBu or dBFs;
        // SetAudioActivityUnits fills it.
        Levels[i] = AddField<QComboBox>(ch.Group,
            ChoiceRow(
                ch.Level, {}, [i](const TCodec& c) { return IndexFromThreshold(c.AudioActivityLevels[i]); },
                [i](TCodec& c, int index) { c.AudioActivityLevels[i] = ThresholdFromIndex(index); }));
        auto* grid = static_cast<QGridLayout*>(ch.Group->layout());
        // i % 2 is the row within the channel's own group: channels 0 and 2 take row 0 of their
        // groups, channels 1 and 3 take row 1.
        grid->addWidget(Activity[i], int(i % 2), 0);
        grid->addWidget(Levels[i], int(i % 2), 1);
    }
    auto* grid = static_cast<QGridLayout*>(output->layout());
    labDbuFs = Named(new QLabel(QStringLiteral("dBu"), output), "labDbuFs");
    SpinEdit1 = Named(new QSpinBox(output), "SpinEdit1");
    // The time-outs are not bound as rows. TimeoutChange stores them, so that it can skip an
    // emptied field and an unchanged value.
    SpinEdit1->setRange(MinimumActivityTimeout, MaximumActivityTimeout);
    grid->addWidget(labDbuFs, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Time-out (s) :"), output), 2, 0);
    grid->addWidget(SpinEdit1, 2, 1);
    auto* input = static_cast<QGridLayout*>(gpxInputSilenceDetect->layout());
    labDbuFsInput = Named(new QLabel(QStringLiteral("dBu"), gpxInputSilenceDetect), "labDbuFsInput");
    SpinEdit2 = Named(new QSpinBox(gpxInputSilenceDetect), "SpinEdit2");
    SpinEdit2->setRange(MinimumActivityTimeout, MaximumActivityTimeout);
    input->addWidget(labDbuFsInput, 0, 2);
    input->addWidget(new QLabel(QStringLiteral("Time-out (s) :"), gpxInputSilenceDetect), 2, 0);
    input->addWidget(SpinEdit2, 2, 1);
    lblReducedBandwidthWarning
        = ::Label(c[1], "lblReducedBandwidthWarning", "(IP bandwidth will be reduced if silence is detected)");
    // pgcAudioSetupChange decides on the warning whenever the alarm tab is opened.
    lblReducedBandwidthWarning->hide();
    ckxDigitalInputLoss = Placed(c[1],
        AddField<QCheckBox>(c[1], FlagRow("ckxDigitalInputLoss", "Loss of Digital Input Alarm", &TCodec::DigitalInputLossAlarm)));
    QGroupBox* switchover = ::Group(c[1], "gpxSwitchover", "Backup Unit Switchover");
    // No row is bound for the two switchover controls, since they belong to another record than
    // this page's; Connect gives them handlers of their own.
    ckxSwitchoverEnabled = ::Check(switchover, "ckxSwitchoverEnabled", "Switchover Enabled");
    jseSwitchoverSecs = ::Spin(switchover, "jseSwitchoverSecs", MinimumSwitchoverSeconds, MaximumSwitchoverSeconds);
    EndColumns(c);
    static_cast<QBoxLayout*>(layout())->addStretch();
}

TCassedoTallisar_Aux_Data_Page::TCassedoTallisar_Aux_Data_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Aux_Page(host, "pnlAux_AuxData", "Aux data edit")
{
    const QList<QWidget*> dc = PageColumns(this, 2);
    QWidget* data = dc[0];
    // The box and the radio group below both write AuxDataEnabled; the group also writes the mode.
    ckxAuxDataEnable
        = Placed(data, AddField<QCheckBox>(data, FlagRow("ckxAuxDataEnable", "Aux Data Enabled", &TAux::AuxDataEnabled)));
    rgpAuxDataEnables = ::Radio(data, "rgpAuxDataEnables", "Aux Data", {"Off", "Embedded Aux Data", "IP Aux Data"});
    // A mode enables the aux data; "Off" turns it off.
    BindGroup(rgpAuxDataEnables,
        ChoiceRow(
            "rgpAuxDataEnables", {}, [](const TAux& a) { return AuxDataIndexOfMode(a.AuxDataMode); },
            [](TAux& a, int index) {
                // Item 0, "Off", clears the flag, items 1 and 2 set it. The mode is written in
                // each case, converted from the item by AuxDataModeOfIndex.
                a.AuxDataEnabled = index > 0 ? 1 : 0;
                a.AuxDataMode = quint8(AuxDataModeOfIndex(index));
            }));
    QStringList bauds;
    for (const char* baud : BaudRateItems)
        bauds.append(QString::fromLatin1(baud));
    rgpAuxDataBaudDSP = ::Radio(dc[1], "rgpAuxDataBaudDSP", "Aux Data Baud Rate", bauds);
    BindGroup(rgpAuxDataBaudDSP,
        ChoiceRow(
            "rgpAuxDataBaudDSP", {}, [](const TAux& a) { return BaudIndexOfCode(a.BaudRate); },
            [](TAux& a, int index) {
                // An index outside 0 to 9, such as -1 for no choice, leaves the stored baud rate
                // alone instead of converting it.
                if (index >= 0 && index <= 9)
                    a.BaudRate = quint8(BaudCodeOfIndex(index));
            }));
    // Reading the row depends on StereoPossible: while it is false, a stored "Right" is shown as
    // "Left". The member therefore has to be set before Fill, as ShowAuxConfiguration does.
    rgpChannelSetup = ::Radio(data, "rgpChannelSetup", "Channel Setup", {"Left", "Right"});
    BindGroup(rgpChannelSetup,
        ChoiceRow(
            "rgpChannelSetup", {}, [this](const TAux& a) { return a.ChannelSetup && StereoPossible ? 1 : 0; },
            [](TAux& a, int index) { a.ChannelSetup = index == 1 ? 1 : 0; }));
    ckxRe66x = Placed(data, AddField<QCheckBox>(data, FlagRow("ckxRe66x", "RE 66X", &TAux::Re66x)));
    EndColumns(dc);
}

// Fills the rows and then locks the "Right" item when stereo is not possible, so that the operator
// cannot choose what the row would show as "Left".
void TCassedoTallisar_Aux_Data_Page::Fill(const TCassedoTallisar_Aux_Configuration& rec)
{
    FillFields(rec);
    EnableItem(rgpChannelSetup, 1, StereoPossible);
}

TCassedoTallisar_Relays_Page::TCassedoTallisar_Relays_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Aux_Page(host, "pnlAux_Relays", "Relay edit")
{
    const QList<QWidget*> rc = PageColumns(this, 2);
    QWidget* relays = rc[0];
    rgpRelayMode = ::Radio(relays, "rgpRelayMode", "Relay Mode - Relays 1 to 7", {"Off", "Embedded", "IP"});
    BindGroup(rgpRelayMode,
        ChoiceRow(
            "rgpRelayMode", {}, [](const TAux& a) { return RelayIndexOfMode(a.RelayMode); },
            [](TAux& a, int index) { a.RelayMode = quint8(RelayModeOfIndex(index)); }));
    rdgPulseStretching = ::Radio(relays, "rdgPulseStretching", "Pulse Stretching", {"Off", "On"});
    // UpdateAuxControls shows the group for units that support pulse stretching.
    rdgPulseStretching->hide();
    BindGroup(rdgPulseStretching,
        ChoiceRow(
            "rdgPulseStretching", {}, [](const TAux& a) { return int(a.PulseStretching); },
            [](TAux& a, int index) { a.PulseStretching = index == 1 ? 1 : 0; }));
    QGroupBox* status = ::Group(rc[1], "gpxRelayStatus", "Relay Status", true);
    auto* statusGrid = static_cast<QGridLayout*>(status->layout());
    // This label and the closed one below stay hidden and just hold the two drawings;
    // SetRelayPicture copies their pixmaps, so nothing is redrawn when a relay changes.
    imgRelayOpen = Named(new QLabel(status), "imgRelayOpen");
    imgRelayOpen->setPixmap(RelayPicture(false));
    imgRelayOpen->hide();
    imgRelayClosed = Named(new QLabel(status), "imgRelayClosed");
    imgRelayClosed->setPixmap(RelayPicture(true));
    imgRelayClosed->hide();
    // Eight pictures, one for each bit of the relay byte that ShowRelayOptoStates receives,
    // captioned 1 to 8 and showing an open contact at first.
    for (int i = 0; i < 8; ++i) {
        statusGrid->addWidget(new QLabel(QStringLiteral("%1").arg(i + 1), status), 0, i, Qt::AlignHCenter);
        QLabel* picture = Named(new QLabel(status), QByteArray("imgRelayStatus" + QByteArray::number(i + 1)));
        picture->setPixmap(imgRelayOpen->pixmap());
        statusGrid->addWidget(picture, 1, i);
        imgRelayStatus[size_t(i)] = picture;
    }
    EndColumns(rc);
}

TCassedoTallisar_Opto_Page::TCassedoTallisar_Opto_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Aux_Page(host, "pnlAux_Opto", "Opto edit")
{
    const QList<QWidget*> oc = PageColumns(this, 2);
    QWidget* opto = oc[0];
    // Item 1 hands the remote relays to the boxes on this page. ApplyRemoteControlMode uses the
    // same number to swap the status group for the control group.
    rgpRemoteControlMode = ::Radio(opto, "rgpRemoteControlMode", "Remote Relay Control",
        {"Opto input sets remote relay", "CMS/NMS/Front Panel sets remote relay"});
    BindGroup(rgpRemoteControlMode,
        ChoiceRow(
            "rgpRemoteControlMode", {}, [](const TAux& a) { return a.RemoteControlMode == 1 ? 1 : 0; },
            [](TAux& a, int index) { a.RemoteControlMode = index == 1; }));
    // The item order is the reverse of the stored flag: "Active High" is item 0 and stores 1,
    // "Active Low" is item 1 and stores 0.
    rgpContactClosures = ::Radio(opto, "rgpContactClosures", "Contact Closures", {"Active High", "Active Low"});
    BindGroup(rgpContactClosures,
        ChoiceRow(
            "rgpContactClosures", {}, [](const TAux& a) { return a.OptoInputsActiveHigh ? 0 : 1; },
            [](TAux& a, int index) { a.OptoInputsActiveHigh = index == 1 ? 0 : 1; }));
    rgp4Or7Optos = ::Radio(opto, "rgp4Or7Optos", "Optos", {"4 Optos", "7 Optos"});
    rgp4Or7Optos->hide();
    // Shown only by a unit with the seven-opto option.
    auto store = BindValue(rgp4Or7Optos,
        ChoiceRow(
            "rgp4Or7Optos", {}, [](const TAux& a) { return a.SevenOptos ? 1 : 0; },
            [](TAux& a, int index) { a.SevenOptos = index == 1 ? 1 : 0; }),
        [this](int item) {
            // A unit without the option leaves the group's selection as it is.
            if (Unit() && Unit()->SupportsSevenOptos())
                rgp4Or7Optos->SetItemIndex(item);
        });
    // BindValue returns the function that stores the row; unlike with the groups above, the click
    // is connected to it by hand.
    connect(rgp4Or7Optos, &TCassedoTallisar_Radio_Group::clicked, this, [store](int item) { store(item); });
    gpxOptoStatus = ::Group(oc[1], "gpxOptoStatus", "Opto Status", true);
    gpxGUIRelayControl = ::Group(oc[1], "gpxGUIRelayControl", "Remote Unit Relay Control ", true);
    // The two groups take turns. Opto status is the initial view, and ApplyRemoteControlMode
    // switches between them.
    gpxGUIRelayControl->hide();
    auto* optoGrid = static_cast<QGridLayout*>(gpxOptoStatus->layout());
    auto* relayGrid = static_cast<QGridLayout*>(gpxGUIRelayControl->layout());
    // Each relay takes two neighbouring columns in both grids, the label at 2 * i and the control
    // at 2 * i + 1: the third, i = 2, sits in columns 4 and 5.
    for (int i = 0; i < RelayCount; ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        OptoLabels[size_t(i)] = Named(new QLabel(QStringLiteral("Opto %1 :").arg(i + 1), gpxOptoStatus),
            QByteArray("labOpto" + n));
        auto* led = Named(new TKWLed(gpxOptoStatus), QByteArray("ledOpto" + n));
        led->SetLedColor(QColor(0, 255, 0));
        led->SetLedOffColor(QColor(0, 96, 0));
        ledOpto[size_t(i)] = led;
        optoGrid->addWidget(OptoLabels[size_t(i)], 0, 2 * i);
        optoGrid->addWidget(led, 0, 2 * i + 1);
        RelayLabels[size_t(i)] = Named(new QLabel(QStringLiteral("Relay %1 : ").arg(i + 1), gpxGUIRelayControl),
            QByteArray("labRelay" + n));
        auto* box = Named(new QCheckBox(gpxGUIRelayControl), QByteArray("ckxRelayOp" + n));
        // ckxRelayOp1Click finds the relay by this number, which counts from 0 while the object
        // names count from 1: ckxRelayOp3 carries 2.
        box->setProperty("Tag", i);
        ckxRelayOp[size_t(i)] = box;
        relayGrid->addWidget(RelayLabels[size_t(i)], 0, 2 * i);
        relayGrid->addWidget(box, 0, 2 * i + 1);
    }
    EndColumns(oc);
}

// ---- Wiring -------------------------------------------------------------------------------------

void TCassedoTallisar_Audio_Pages::Connect()
{
    // Joins the operator's actions to the handlers. Signals that also come from code, such as a
    // spin box's valueChanged, end in handlers that test the fill guard themselves.
    TCassedoTallisar_Form& f = m_form;
    auto onClick = [this](TCassedoTallisar_Radio_Group* group, void (TCassedoTallisar_Audio_Pages::*handler)()) {
        connect(group, &TCassedoTallisar_Radio_Group::clicked, this, [this, handler] { (this->*handler)(); });
    };
    // QCheckBox emits clicked for the operator's action and not for setChecked, so a fill does not
    // come through here.
    auto onCheck = [this](QCheckBox* box, void (TCassedoTallisar_Audio_Pages::*handler)()) {
        connect(box, &QCheckBox::clicked, this, [this, handler] { (this->*handler)(); });
    };
    // Audio IO (the page stores its rows; the impedances and the output
    // clip level are one rule across fields).
    for (TCassedoTallisar_Radio_Group* group :
        {f.rgpAudioIpSelect, AudioIO->rgpIOImpedance, AudioIO->rgpDigitalOpFso, AudioIO->rgpInputImpedance,
            AudioIO->rgpOutputImpedance})
        onClick(group, &TCassedoTallisar_Audio_Pages::AudioIOChangeEvent);
    onCheck(AudioIO->cbxImpLinkOutputInput, &TCassedoTallisar_Audio_Pages::AudioIOChangeEvent);
    // activated, too, is sent for the operator's choice and not for setCurrentIndex; code that
    // sets the level has to call the handler itself, as AudioIOChangeEvent does.
    connect(AudioIO->cmbOutputClipLevel, &QComboBox::activated, this, [this] { cmbOutputClipLevelChange(); });
    // Alarm Config (the page stores its rows; a time-out is stored only when
    // it changes, and the switchover sits in the MCU record).
    for (const auto& [spin, output] : {std::pair {Alarms->SpinEdit1, true}, std::pair {Alarms->SpinEdit2, false}}) {
        // textChanged reports each keystroke, so a time-out is stored while it is typed. The
        // captures copy the pointer and the flag, because the loop's names refer to a list that is
        // gone once the loop ends.
        connect(spin, &QSpinBox::textChanged, this, [this, spin = spin, output = output] { TimeoutChange(spin, output); });
        // An emptied field stores nothing while typing; leaving it puts the held value back.
        connect(spin, &QSpinBox::editingFinished, this, [this, spin = spin, output = output] { TimeoutExit(spin, output); });
    }
    onCheck(Alarms->ckxSwitchoverEnabled, &TCassedoTallisar_Audio_Pages::ckxSwitchoverEnabledClick);
    // valueChanged is sent for setValue as well, so the handler relies on its Guarded() test
    // during a fill.
    connect(Alarms->jseSwitchoverSecs, &QSpinBox::valueChanged, this, [this] { jseSwitchoverSecsChange(); });
    // Audio Profiles.
    connect(f.speAudioProfileNo, &QSpinBox::valueChanged, this, [this] { speAudioProfileNoChange(); });
    connect(f.cbxCodecAlgorithm, &QComboBox::activated, this, [this] { cbxCodecAlgorithmChange(); });
    connect(f.cbxCodecRate, &QComboBox::activated, this, [this] { cbxCodecRateChange(); });
    // Lets the form run the same steps as the operator's choice of a rate.
    f.OnCodecRateChange = [this] { cbxCodecRateChange(); };
    onCheck(f.ckxISDNCompatible, &TCassedoTallisar_Audio_Pages::ckxISDNCompatibleClick);
    // The group travels with the call, because AudioProfileVisualControlChange treats the IMUX
    // group differently from the others.
    for (TCassedoTallisar_Radio_Group* group : {f.rgpMpegModes, f.rgpMpegRates, f.rgpImux, rgpAesPassMode})
        connect(group, &TCassedoTallisar_Radio_Group::clicked, this,
            [this, group] { AudioProfileVisualControlChange(group); });
    connect(f.ckxCodecAutoSyncEnabled, &QCheckBox::clicked, this,
        [this] { AudioProfileVisualControlChange(m_form.ckxCodecAutoSyncEnabled); });
    connect(f.edtTemplateDesc, &QLineEdit::textEdited, this,
        [this] { AudioProfileVisualControlChange(m_form.edtTemplateDesc); });
    // currentChanged tells just the new tab, so the current one is remembered here. Going from tab
    // 1 to tab 2, the exchange below yields 1 as the tab being left and keeps 2.
    m_audioPage = f.pgcAudioSetup->currentIndex();
    connect(f.pgcAudioSetup, &QTabWidget::currentChanged, this, [this](int index) {
        const int leaving = std::exchange(m_audioPage, index);
        // The leaving step comes first, so that the profile number is settled before the new tab
        // is prepared. The tab has already changed by then, so this step cannot hold it back.
        pgcAudioSetupChanging(leaving);
        pgcAudioSetupChange();
    });
    // Aux (the pages store their rows).
    for (QCheckBox* box : Opto->ckxRelayOp)
        connect(box, &QCheckBox::clicked, this, [this, box] { ckxRelayOp1Click(box); });
    connect(f.pgcAux, &QTabWidget::currentChanged, this, [this] { pgcAuxChange(); });
}

// ---- Small helpers ------------------------------------------------------------------------------

TCassedoTallisar* TCassedoTallisar_Audio_Pages::Unit() const
{
    return m_form.Unit();
}

bool TCassedoTallisar_Audio_Pages::Updating() const
{
    return m_form.Updating;
}

// Without a unit nothing is loading, so the answer is false.
bool TCassedoTallisar_Audio_Pages::Loading() const
{
    const TCassedoTallisar* unit = Unit();
    return unit && unit->Configuration_Loading();
}

// Applies the shown profile to the unit after a question. An unsupported algorithm is refused
// before the question, and any answer but Yes stops. Where no ShowBox is set there is no question.
void TCassedoTallisar_Audio_Pages::btnSetAudioProfileClick()
{
    TCassedoTallisar* unit = Unit();
    if (!unit || RefuseUnsupported())
        return;
    if (m_form.ShowBox
        && m_form.ShowBox(QMessageBox::Question, QString::fromLatin1(ChangeAudioProfileQuestion),
               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    TAudioProfile profile;
    ReadAudioProfile(profile);
    // The profile number and the algorithm are handed over; the other values read from the editor
    // are not used here.
    unit->Calls().ApplyAudioProfile(m_form.speAudioProfileNo->value(), profile.Algorithm);
}

// Stays silent when the form has no ShowBox.
void TCassedoTallisar_Audio_Pages::Warn(const char* text)
{
    if (m_form.ShowBox)
        m_form.ShowBox(QMessageBox::Warning, QString::fromLatin1(text), QMessageBox::Ok);
}

// Returns a copy, so changing the result changes nothing on the unit; edits go through
// AudioEdit(). Without a unit the record keeps its default values.
TCassedoTallisar_CODEC_Configuration TCassedoTallisar_Audio_Pages::Codec() const
{
    TCassedoTallisar_CODEC_Configuration rec;
    if (const TCassedoTallisar* unit = Unit())
        unit->GetCodecConfiguration(rec);
    return rec;
}

// A copy as well, with default values when there is no unit.
TCassedoTallisar_Aux_Configuration TCassedoTallisar_Audio_Pages::Aux() const
{
    TCassedoTallisar_Aux_Configuration rec;
    if (const TCassedoTallisar* unit = Unit())
        unit->GetAuxConfiguration(rec);
    return rec;
}

// 0 stands for no unit or no MCU record, so the callers' tests for mode 2 or 3 simply fail then.
int TCassedoTallisar_Audio_Pages::PrimaryMode() const
{
    const TCassedoTallisar* unit = Unit();
    const TCassedoTallisar_MCU_Configuration* mcu = unit ? unit->McuConfiguration() : nullptr;
    return mcu ? mcu->PrimaryMode : 0;
}

// The set links list positions with algorithm numbers. Both directions of the conversion must use
// the same set, or a position would name another algorithm.
TAlgorithmSet TCassedoTallisar_Audio_Pages::ExcludedAlgorithms() const
{
    const TCassedoTallisar* unit = Unit();
    return unit ? TAlgorithmSet(unit->DisabledAlgorithms) : TAlgorithmSet();
}

// A position in the list is not the algorithm's number, since excluded algorithms shift the
// entries; the conversion needs the excluded set. No selection gives -1.
int TCassedoTallisar_Audio_Pages::SelectedAlgorithm() const
{
    const int index = m_form.cbxCodecAlgorithm->currentIndex();
    return index >= 0 ? AlgoTypeFromVisualControl(index, ExcludedAlgorithms()) : -1;
}

// For an unsupported algorithm ShowProfileAlgorithm selects nothing and sets a placeholder, so the
// placeholder is read when there is no selection. The test rests on that text beginning with
// "Unsupported"; rewording it would switch this check off.
bool TCassedoTallisar_Audio_Pages::AlgorithmUnsupported() const
{
    const QComboBox* list = m_form.cbxCodecAlgorithm;
    const QString shown = list->currentIndex() >= 0 ? list->currentText() : list->placeholderText();
    return shown.startsWith(QLatin1String("Unsupported"));
}

// True tells the caller to stop. Before that, the unit's stored profile is shown again, which
// undoes what the operator has just changed on the controls.
bool TCassedoTallisar_Audio_Pages::RefuseUnsupported()
{
    if (!AlgorithmUnsupported())
        return false;
    QApplication::beep();
    Warn(EditUnsupportedText);
    const int number = m_form.speAudioProfileNo->value();
    // The number is checked before the profile is fetched, and a missing profile leaves the
    // controls as they are.
    if (TCassedoTallisar* unit = Unit())
        if (const TAudioProfile* profile = number >= 0 && number <= 24 ? unit->GetAudioProfile(number) : nullptr)
            ShowAudioProfile(*profile);
    return true;
}

// Clears the box with its signals blocked, so nothing follows by itself. A caller that wants the
// consequences calls ckxISDNCompatibleClick afterwards.
void TCassedoTallisar_Audio_Pages::UncheckIsdnApplicable()
{
    const QSignalBlocker quiet(m_form.ckxISDNCompatible);
    m_form.ckxISDNCompatible->setChecked(false);
}

// ---- Codec settings display ---------------------------------------------------------------------

void TCassedoTallisar_Audio_Pages::ShowCodecConfiguration(const TCassedoTallisar_CODEC_Configuration& rec)
{
    // Shows a whole codec record. The order matters for the output clip level: its list is rebuilt
    // in the middle, so its selection comes at the end.
    TCassedoTallisar_Form& f = m_form;
    // The old value is put back at the end instead of false, so that a fill inside another fill
    // does not lift the outer guard.
    const bool was = std::exchange(f.Updating, true);
    // 1. Audio IO; the output clip list follows the impedance shown.
    f.rgpAudioIpSelect->SetItemIndex(rec.InputSelect);
    AudioIO->rgpIOImpedance->SetItemIndex(rec.IOImpedance);
    AudioIO->rgpInputImpedance->SetItemIndex(rec.InputImpedance);
    AudioIO->rgpOutputImpedance->SetItemIndex(rec.OutputImpedance);
    AudioIO->cbxImpLinkOutputInput->setChecked(rec.LinkInputOutput != 0);
    // While the link is on, the input impedance follows the output and cannot be set by itself.
    AudioIO->rgpInputImpedance->setEnabled(!AudioIO->cbxImpLinkOutputInput->isChecked());
    AudioIO->rgpDigitalOpFso->SetItemIndex(rec.DigitalOutputFso);
    // Called here to load the clip list for the impedance just shown; with Updating raised it
    // stops before the part that stores.
    AudioIOChangeEvent();
    // 2. The pages' rows: loop-back, L+R/2, the input clip level, the
    // alarms' detections and thresholds.
    AudioIO->Fill(rec);
    ShowLoopbackOn(rec.AudioLoopback);
    UpdateLoopbackChoices();
    // 3. Alarm Config.
    Alarms->Fill(rec);
    Alarms->SpinEdit1->setValue(rec.OutputActivityTimeout);
    Alarms->SpinEdit2->setValue(rec.InputSilenceTimeout);
    // 4. The Status page.
    ShowAudioStatusCodecSettings(rec.CodecSettings);
    // 5. What the unit offers.
    if (const TCassedoTallisar* unit = Unit()) {
        // Hiding the input captions has a second effect: ShowAudioAlarms reads from them whether
        // the input pictures may appear.
        const bool monitoring = unit->SupportsPerformanceMonitoring();
        Alarms->gpxInputSilenceDetect->setVisible(monitoring);
        lblLeftInputAudioAlarm->setVisible(monitoring);
        lblRightInputAudioAlarm->setVisible(monitoring);
        // Items 7 and 8 of the IMUX group depend on what the unit supports. They are hidden, not
        // removed, so the positions of the other items still match the stored values.
        if (QRadioButton* l3 = f.rgpImux->Item(7))
            l3->setVisible(unit->SupportsIsdnSettings());
        if (QRadioButton* taxi = f.rgpImux->Item(8))
            taxi->setVisible(unit->SupportsImux8());
        for (QWidget* w :
            std::initializer_list<QWidget*> {AudioIO->chkIsdnMonoLR, Alarms->ckxDigitalInputLoss, pnlLodiStatus})
            w->setVisible(unit->SupportsIsdnSettings());
        f.ckxISDNCompatible->setVisible(!unit->IsIPOnly());
        AudioIO->gbxClipLevels->setVisible(unit->IsPellaro() || unit->QelUnitType() == utMivane);
    }
    // 6. The rest.
    if (auto* diagnostics = f.Control<QCheckBox>("chkIsdnDiagnosticsEnabled"))
        diagnostics->setChecked(rec.IsdnDiagnosticsEnabled != 0);
    // AudioIOChangeEvent emptied the selection above, so the level is set now. A stored index
    // beyond the loaded list selects nothing.
    SelectIndex(AudioIO->cmbOutputClipLevel, rec.OutputClipLevel);
    f.Updating = was;
}

void TCassedoTallisar_Audio_Pages::ShowAudioStatusCodecSettings(const TCassedoTallisar_Codec_Settings& s)
{
    // The texts are first made from the current settings; an idle unit in primary mode 3 then gets
    // three of them replaced by its ISDN values.
    const TCassedoTallisar* unit = Unit();
    const int primary = PrimaryMode();
    auto shown = [](const QByteArray& text) { return QString::fromLatin1("  " + text + " "); };
    QByteArray rate = RateText(s.Rate);
    QByteArray mpegMode = MpegModeText(s.Algorithm, s.MpegMode, s.Rate, primary);
    QByteArray mpegRate;
    // SampleRateText delivers its text through the last argument, as ChannelModeText does below.
    SampleRateText(s.Algorithm, s.MpegRate, mpegRate);
    if (primary == 3 && unit && !unit->Calls().HasActiveConnectionFlag()) {
        // An idle ISDN unit shows what its ISDN side is set to.
        rate.clear();
        // The rate was emptied just before, so the current rate's text cannot remain beside the
        // ISDN values.
        ChannelModeText(s.Algorithm, s.IsdnRate, rate);
        mpegMode = MpegModeText(s.Algorithm, s.IsdnMpegMode, s.Rate, primary);
        mpegRate.clear();
        SampleRateText(s.Algorithm, s.IsdnMpegRate, mpegRate);
    }
    staASAlgo->setText(shown(AlgorithmText(s.Algorithm)));
    staASRate->setText(shown(rate));
    staASIMux->setText(shown(ImuxModeText(s.Imux)));
    staASMpegMode->setText(shown(mpegMode));
    staASMPegRate->setText(shown(mpegRate));
    if (edtAutoTestAudioAlgo) {
        edtAutoTestAudioAlgo->setText(QString::number(s.Algorithm));
        edtAutoTestAudioRate->setText(QString::number(s.Rate));
    }
}

// The record tells which channels are watched, the flags which of them are in alarm. A flag for a
// channel that is not watched has no effect on the pictures.
void TCassedoTallisar_Audio_Pages::ShowAudioAlarms(const TCassedoTallisar_CODEC_Configuration& rec,
    bool leftOutput, bool rightOutput, bool autoSyncFailure, bool leftInputSilence, bool rightInputSilence,
    bool digitalInputLoss)
{
    // Brings the flags into channel order, outputs before inputs, although the parameters have the
    // auto-sync failure in between.
    const bool alarms[4] = {leftOutput, rightOutput, leftInputSilence, rightInputSilence};
    // isHidden tells whether the caption was hidden on purpose. isVisible would also be false
    // while another tab is in front.
    const bool inputsShown = !lblLeftInputAudioAlarm->isHidden();
    for (size_t channel = 0; channel < 4; ++channel) {
        const bool detecting = rec.AudioActivity[channel] != 0;
        const bool shown = channel < 2 || inputsShown;
        const std::array<QLabel*, 3>& images = ChannelAlarmImages[channel];
        // At most one picture per channel is visible: a watched channel shows OK or FAILED by its
        // alarm, an unwatched one "Disabled", and an input that is not offered none.
        images[0]->setVisible(shown && !detecting);
        images[1]->setVisible(shown && detecting && !alarms[channel]);
        images[2]->setVisible(shown && detecting && alarms[channel]);
    }
    // A digital input alarm that is switched off shows gray, whatever the flag says.
    if (rec.DigitalInputLossAlarm)
        ssiLossOfDigitalInput->SetStatusIf(digitalInputLoss, siRed, siGreen);
    else
        ssiLossOfDigitalInput->SetStatus(siGray);
    AutoSync_OK_Image->setVisible(!autoSyncFailure);
    AutoSync_FAILED_Image->setVisible(autoSyncFailure);
}

// Changes the unit on both labels and reloads the four threshold lists. The texts differ between
// the units but the positions correspond, so the index is carried over.
void TCassedoTallisar_Audio_Pages::SetAudioActivityUnits(bool dBFs)
{
    const QString unit = dBFs ? QStringLiteral("dBFs") : QStringLiteral("dBu");
    Alarms->labDbuFs->setText(unit);
    Alarms->labDbuFsInput->setText(unit);
    const QStringList items = Texts(AudioActivityItems(dBFs));
    for (QComboBox* combo :
        {Alarms->Levels[0], Alarms->Levels[1], Alarms->Levels[2], Alarms->Levels[3]}) {
        // The same threshold stays chosen in the other unit.
        const int index = combo->currentIndex();
        combo->clear();
        combo->addItems(items);
        SelectIndex(combo, index);
    }
}

// Any value other than 0, local or remote, shows the test mode text.
void TCassedoTallisar_Audio_Pages::ShowLoopbackOn(int value)
{
    AudioIO->labAudioLoopbackOn->setVisible(value != 0);
}

// LoopbackChoices answers through its two last arguments. Item 0, "Off", is not touched, so a
// running loop-back can still be ended.
void TCassedoTallisar_Audio_Pages::UpdateLoopbackChoices()
{
    bool local = false;
    bool remote = false;
    LoopbackChoices(PrimaryMode(), Codec().AudioLoopback, local, remote);
    EnableItem(AudioIO->rgrAudioLoopBack, 1, local);
    EnableItem(AudioIO->rgrAudioLoopBack, 2, remote);
}

// The note appears when an algorithm is chosen, the unit has its MCU record, the primary mode is 3
// and the algorithm is 7. If one of these fails, it is hidden.
void TCassedoTallisar_Audio_Pages::UpdateDualDestinationNote()
{
    const TCassedoTallisar* unit = Unit();
    lblDualDestinationMode->setVisible(m_form.cbxCodecAlgorithm->currentIndex() >= 0 && unit
        && unit->Sip().HasSlotRecord(TCassedoTallisar::McuSlot) && PrimaryMode() == 3 && SelectedAlgorithm() == 7);
}

// ---- Audio IO and Alarm Config handlers ---------------------------------------------------------

void TCassedoTallisar_Audio_Pages::AudioIOChangeEvent()
{
    // Has two parts. The clip list is rebuilt on every call, also during a fill; storing the
    // record and choosing a clip level happen for an operator's change only.
    const TCassedoTallisar* unit = Unit();
    // 1-2. The output list of the governing impedance.
    const QString remembered = AudioIO->cmbOutputClipLevel->currentText();
    AudioIO->cmbOutputClipLevel->clear();
    // Units with separate impedances take the clip list from the output group, the others from the
    // common IO group.
    const bool separate = unit && unit->SupportsSeparateImpedances();
    const int impedance = (separate ? AudioIO->rgpOutputImpedance : AudioIO->rgpIOImpedance)->ItemIndex();
    AudioIO->cmbOutputClipLevel->addItems(Texts(ClipLevelItems(impedance)));
    // Filling an empty combo box selects its first item, which would look like a choice, so the
    // selection is removed again.
    AudioIO->cmbOutputClipLevel->setCurrentIndex(-1);
    // 3. A fill stores nothing.
    if (Guarded() || !Unit())
        return;
    // 4. The record.
    if (AudioIO->cbxImpLinkOutputInput->isChecked()) {
        // A linked input takes over the output's value before the record is written, so both are
        // stored alike by the edit below.
        AudioIO->rgpInputImpedance->SetItemIndex(AudioIO->rgpOutputImpedance->ItemIndex());
        AudioIO->rgpInputImpedance->setEnabled(false);
    } else {
        AudioIO->rgpInputImpedance->setEnabled(true);
    }
    // The six controls go into the record in one edit. They are read inside the function, after
    // the link has adjusted the input group.
    const bool stored = Unit()->AudioEdit().EditCodecRecord("Audio IO edit", [this](TCassedoTallisar_CODEC_Configuration& c) {
        c.IOImpedance = AudioIO->rgpIOImpedance->ItemIndex();
        c.LinkInputOutput = AudioIO->cbxImpLinkOutputInput->isChecked() ? 1 : 0;
        c.InputImpedance = AudioIO->rgpInputImpedance->ItemIndex();
        c.OutputImpedance = AudioIO->rgpOutputImpedance->ItemIndex();
        c.InputSelect = m_form.rgpAudioIpSelect->ItemIndex();
        c.DigitalOutputFso = AudioIO->rgpDigitalOpFso->ItemIndex();
    });
    // An edit that was not stored ends here, before a clip level is chosen or stored for it.
    if (!stored)
        return;
    // 5-6. The level shown before when the new list has it, else "18 dB".
    const int kept = AudioIO->cmbOutputClipLevel->findText(remembered);
    SelectIndex(AudioIO->cmbOutputClipLevel, kept >= 0 ? kept : DefaultClipLevelIndex(impedance));
    // Setting the index by code does not send activated, so the handler is called directly; it
    // stores the level as a second edit.
    cmbOutputClipLevelChange();
}

void TCassedoTallisar_Audio_Pages::cmbOutputClipLevelChange()
{
    const int index = AudioIO->cmbOutputClipLevel->currentIndex();
    // -1 means that the list has just been rebuilt and nothing is chosen yet, so there is no level
    // to store.
    if (index < 0 || Guarded() || !Unit())
        return;
    Unit()->AudioEdit().EditCodecRecord("Output clip level edit", [index](auto& c) { c.OutputClipLevel = index; });
}

void TCassedoTallisar_Audio_Pages::TimeoutChange(QSpinBox* spin, bool output)
{
    // An emptied field is an unfinished entry, not a time-out of 0 or of the minimum, so nothing
    // is stored for it.
    if (spin->cleanText().isEmpty() || Guarded() || !Unit())
        return;
    const int value = spin->value();
    const TCassedoTallisar_CODEC_Configuration held = Codec();
    // An unchanged time-out writes nothing.
    if (value == (output ? held.OutputActivityTimeout : held.InputSilenceTimeout))
        return;
    Unit()->AudioEdit().EditCodecRecord("Time-out edit", [value, output](auto& c) {
        (output ? c.OutputActivityTimeout : c.InputSilenceTimeout) = value;
    });
}

void TCassedoTallisar_Audio_Pages::TimeoutExit(QSpinBox* spin, bool output)
{
    // Acts on an emptied field alone; a typed value was already stored by TimeoutChange.
    if (!spin->cleanText().isEmpty())
        return;
    const TCassedoTallisar_CODEC_Configuration held = Codec();
    // With Updating raised, the text changes made below are not taken for an entry by the
    // operator.
    const bool was = std::exchange(m_form.Updating, true);
    spin->setValue(output ? held.OutputActivityTimeout : held.InputSilenceTimeout);
    // A value equal to the spin's own does not redraw the emptied text.
    if (auto* text = spin->findChild<QLineEdit*>())
        text->setText(QString::number(spin->value()));
    m_form.Updating = was;
}

void TCassedoTallisar_Audio_Pages::ckxSwitchoverEnabledClick()
{
    const bool on = Alarms->ckxSwitchoverEnabled->isChecked();
    if (Guarded() || !Unit())
        return;
    // The state of the box is read before the edit and captured by value, so the edit does not
    // depend on the control.
    Unit()->AudioEdit().EditMcuRecord("Switchover edit", [on](auto& m) { m.SwitchoverEnabled = on ? 1 : 0; });
}

void TCassedoTallisar_Audio_Pages::jseSwitchoverSecsChange()
{
    const int value = Alarms->jseSwitchoverSecs->value();
    if (Guarded() || !Unit())
        return;
    // The mask keeps the stored seconds within one byte, 0 to 255.
    Unit()->AudioEdit().EditMcuRecord("Switchover time edit", [value](auto& m) { m.SwitchoverSeconds = value & 0xFF; });
}

// ---- The audio profile editor -------------------------------------------------------------------

void TCassedoTallisar_Audio_Pages::ShowAudioProfile(const TAudioProfile& profile)
{
    // Fills the editor from a profile. The lists come before the selections made in them, since an
    // index has a meaning only within the right list.
    TCassedoTallisar_Form& f = m_form;
    // A fill already running is not disturbed.
    if (f.Updating)
        return;
    f.Updating = true;
    // Algorithm 4 has another list of MPEG rates. It must be in place before the rate is selected
    // below, where the same test for algorithm 4 picks the position.
    SetMpegRateChoices(profile.Algorithm);
    if (f.speAudioProfileNo->value() != profile.Number)
        f.speAudioProfileNo->setValue(profile.Number);
    f.edtTemplateDesc->setText(QString::fromLatin1(profile.Name));
    f.ckxISDNCompatible->setChecked(profile.IsdnApplicable != 0);
    f.rgpMpegModes->SetItemIndex(profile.MpegMode);
    f.rgpMpegRates->SetItemIndex(SampleRateIndexForVisualControl(profile.MpegRate, profile.Algorithm == 4));
    f.rgpImux->SetItemIndex(profile.Imux);
    f.ckxCodecAutoSyncEnabled->setChecked(profile.AutoSync != 0);
    const TCassedoTallisar* unit = Unit();
    // The IMUX group and the number of ISDN channels are shown for an ISDN profile on two kinds of
    // unit. ShowIsdnLinesRequired and ReadAudioProfile repeat this unit test.
    const bool imux = profile.IsdnApplicable && unit && (unit->IsCassedo() || unit->IsPellaro());
    f.rgpImux->setVisible(imux);
    labISDNLinesRqd->setVisible(imux);
    // ShowProfileAlgorithm works on codec settings, so the profile's values are copied over. The
    // AES mode is not among them and is set separately afterwards.
    TCassedoTallisar_Codec_Settings settings;
    settings.Algorithm = profile.Algorithm;
    settings.Rate = profile.Rate;
    settings.MpegMode = profile.MpegMode;
    settings.MpegRate = profile.MpegRate;
    settings.Imux = profile.Imux;
    settings.AutoSync = profile.AutoSync;
    ShowProfileAlgorithm(settings);
    rgpAesPassMode->SetItemIndex(profile.AesMode);
    if (profile.IsdnApplicable)
        labISDNLinesRqd->setText(QStringLiteral("%1 ISDN Channel(s) Required").arg(IsdnChannelCount(profile.Rate)));
    // The form's two rules run last, when the algorithm and rate controls are filled, and still
    // under the raised flag.
    f.UpdateCodecRateLock();
    f.UpdateMpegRateAvailability();
    // Plain false is right here, because the method returns at the top when the flag was already
    // raised.
    f.Updating = false;
}

// Selects the algorithm, reloads its rates and shows just the controls that apply to it. It does
// not raise Updating itself.
void TCassedoTallisar_Audio_Pages::ShowProfileAlgorithm(const TCassedoTallisar_Codec_Settings& s)
{
    TCassedoTallisar_Form& f = m_form;
    bool unsupported = false;
    // The call also sets unsupported, through its last argument; position is used only when that
    // stays false.
    const int position = AlgoIndexForVisualControl(s.Algorithm, ExcludedAlgorithms(), unsupported);
    if (unsupported) {
        QApplication::beep();
        // With no entry selected the combo box shows its placeholder. AlgorithmUnsupported
        // recognises the state by this text, so text and selection have to be set together.
        f.cbxCodecAlgorithm->setPlaceholderText(QString::fromLatin1(UnsupportedAlgorithmText));
        f.cbxCodecAlgorithm->setCurrentIndex(-1);
    } else if (f.cbxCodecAlgorithm->currentIndex() != position) {
        f.cbxCodecAlgorithm->setCurrentIndex(position);
    }
    // The model set in the form has precedence; if it is 0 the unit's own type is taken, and
    // without a unit 0 is passed.
    const int model = f.UnitModel ? f.UnitModel : (Unit() ? int(Unit()->QelUnitType()) : 0);
    f.cbxCodecRate->clear();
    // The rates depend on algorithm, IMUX and model. The list must be loaded before the index
    // below is selected in it.
    f.cbxCodecRate->addItems(Texts(LoadBitRates(s.Algorithm, s.Imux, model)));
    UpdateDualDestinationNote();
    SelectIndex(f.cbxCodecRate, RateIndexForVisualControl(s.Rate, s.Algorithm));
    const int a = s.Algorithm;
    // Auto-sync belongs to algorithm 0. For the others the box is cleared as well as hidden,
    // because ReadAudioProfile reads it without looking at its visibility.
    f.ckxCodecAutoSyncEnabled->setVisible(a == 0);
    if (a != 0)
        f.ckxCodecAutoSyncEnabled->setChecked(false);
    // The algorithms for which the MPEG mode and rate groups are shown; a new one with these
    // settings has to be added here.
    const bool mpeg = a == 3 || a == 4 || a == 5 || a == 6 || a == 8 || a == 9 || a == 12 || a == 13 || a == 14
        || a == 18;
    f.rgpMpegModes->setVisible(mpeg);
    f.rgpMpegRates->setVisible(mpeg);
    // The modes are unlocked just for a user who may edit: the journalist view and read-only
    // access keep the group disabled.
    if (mpeg)
        f.rgpMpegModes->setEnabled(!JournalistOnlyView() && CurrentUserLevel != utReadOnly);
    rgpAesPassMode->setVisible(a == 19 || a == 20 || a == 21);
}

// Enables the IMUX modes that fit the algorithm and rate, and moves the selection away from a mode
// that has become unavailable.
void TCassedoTallisar_Audio_Pages::UpdateImuxChoices(int algorithm, int rate)
{
    TCassedoTallisar_Form& f = m_form;
    const bool was = std::exchange(f.Updating, true);
    // channelsOk governs items 2 and 3 only. Normally algorithm 3 rules them out; on a unit with
    // IMUX levels the level decides instead, so level 2 disables them and level 3 permits them for
    // any algorithm.
    bool channelsOk = algorithm != 3;
    if (const TCassedoTallisar* unit = Unit(); unit && unit->SupportsImuxLevels()) {
        int level = 1;
        int set = 0;
        // A version text that cannot be read counts as level 1, which keeps items 2 and 3
        // disabled.
        if (!unit->ParseVersionText(level, set))
            level = 1;
        channelsOk = level > 2;
    }
    TCassedoTallisar_Radio_Group* imux = f.rgpImux;
    for (int i = 0; i < imux->Count(); ++i) {
        // Both rules must agree: the mode has to be available for algorithm and rate, and items 2
        // and 3 need channelsOk besides.
        const bool enabled = IsImuxModeAvailable(algorithm, i, rate) && (channelsOk || (i != 2 && i != 3));
        imux->Item(i)->setEnabled(enabled);
        if (!enabled && imux->ItemIndex() == i)
            imux->SetItemIndex(-1);
    }
    if (imux->ItemIndex() < 0) {
        // Item 1 is the preferred replacement, otherwise the first enabled item. If none is
        // enabled the selection stays empty, which ReadAudioProfile turns into 0.
        if (ItemEnabled(imux, 1)) {
            imux->SetItemIndex(1);
        } else {
            for (int i = 0; i < imux->Count(); ++i)
                if (ItemEnabled(imux, i)) {
                    imux->SetItemIndex(i);
                    break;
                }
        }
    }
    f.UpdateMpegRateAvailability();
    f.Updating = was;
}

// Enables each mode by algorithm and rate and drops the selection if its mode is no longer
// available.
void TCassedoTallisar_Audio_Pages::UpdateMpegModeChoices(int algorithm, int rate)
{
    TCassedoTallisar_Radio_Group* modes = m_form.rgpMpegModes;
    for (int i = 0; i < modes->Count(); ++i) {
        const bool enabled = IsMpegModeAvailable(algorithm, rate, i);
        modes->Item(i)->setEnabled(enabled);
        if (!enabled && modes->ItemIndex() == i)
            modes->SetItemIndex(-1);
    }
    if (QRadioButton* mono = modes->Item(3)) {
        // In primary mode 3, algorithm 7, or algorithm 3 at rate 13, makes the mono item read
        // "Mono (DD)". The plain caption has to be set in the other cases, as the item keeps its
        // text between calls.
        const bool dd = PrimaryMode() == 3 && ((algorithm == 3 && rate == 13) || algorithm == 7);
        mono->setText(dd ? QStringLiteral("Mono (DD)") : QStringLiteral("Mono"));
    }
    if (modes->ItemIndex() < 0)
        modes->SetItemIndex(0);
}

// Keeps the selected rate while it is enabled and otherwise takes the first enabled one. If none
// is enabled, the selection stays as it was.
void TCassedoTallisar_Audio_Pages::SelectEnabledMpegRate()
{
    TCassedoTallisar_Radio_Group* rates = m_form.rgpMpegRates;
    if (ItemEnabled(rates, rates->ItemIndex()))
        return;
    for (int i = 0; i < rates->Count(); ++i)
        if (ItemEnabled(rates, i)) {
            rates->SetItemIndex(i);
            return;
        }
}

void TCassedoTallisar_Audio_Pages::SetMpegRateChoices(int algorithm)
{
    TCassedoTallisar_Radio_Group* rates = m_form.rgpMpegRates;
    const QStringList items = Texts(SampleRateItems(algorithm == 4));
    // The same list is not set again, so the group's items and selection are left alone when the
    // algorithm changes within one list.
    if (rates->Items() == items)
        return;
    const int index = rates->ItemIndex();
    rates->SetItems(items);
    // The position is kept if the new list reaches that far: index 2 survives in a list of 3,
    // index 3 becomes -1.
    rates->SetItemIndex(index < items.size() ? index : -1);
}

// Updates the text in any case, but shows it and the IMUX group only for a checked ISDN box on the
// units that have these settings.
void TCassedoTallisar_Audio_Pages::ShowIsdnLinesRequired(int channels)
{
    labISDNLinesRqd->setText(QStringLiteral("%1 ISDN Channel(s) Required").arg(channels));
    const TCassedoTallisar* unit = Unit();
    const bool shown = m_form.ckxISDNCompatible->isChecked() && unit && (unit->IsCassedo() || unit->IsPellaro());
    m_form.rgpImux->setVisible(shown);
    labISDNLinesRqd->setVisible(shown);
}

// Replaces the rates and selects one; an index outside the new list leaves none selected.
void TCassedoTallisar_Audio_Pages::SetCodecRateList(const QList<QByteArray>& rates, int select)
{
    QComboBox* list = m_form.cbxCodecRate;
    list->clear();
    list->addItems(Texts(rates));
    SelectIndex(list, select);
}

// Reads the controls into the profile. The profile's number is not set here, so a caller that
// needs it must have filled it in before.
void TCassedoTallisar_Audio_Pages::ReadAudioProfile(TAudioProfile& profile) const
{
    const TCassedoTallisar_Form& f = m_form;
    const TCassedoTallisar* unit = Unit();
    profile.Name = f.edtTemplateDesc->text().toLatin1();
    // The box alone is not enough: on other units the flag is stored as 0 even when the box is
    // checked.
    profile.IsdnApplicable
        = f.ckxISDNCompatible->isChecked() && unit && (unit->IsCassedo() || unit->IsPellaro()) ? 1 : 0;
    const int algorithm = AlgoTypeFromVisualControl(f.cbxCodecAlgorithm->currentIndex(), ExcludedAlgorithms());
    profile.Algorithm = quint8(algorithm);
    // An empty selection is -1 and would become 255 in a quint8; max turns it into 0. The IMUX and
    // AES modes below are treated the same way.
    profile.MpegMode = quint8(std::max(0, f.rgpMpegModes->ItemIndex()));
    // Algorithm 4 has its own rate list, so the conversion must be told which list the position
    // belongs to.
    profile.MpegRate = quint8(SampleRateFromVisualControl(f.rgpMpegRates->ItemIndex(), algorithm == 4));
    profile.Imux = quint8(std::max(0, f.rgpImux->ItemIndex()));
    profile.AutoSync = f.ckxCodecAutoSyncEnabled->isChecked() ? 1 : 0;
    profile.Rate = quint8(BitRateFromVisualControl(f.cbxCodecRate->currentIndex(), algorithm));
    profile.AesMode = quint8(std::max(0, rgpAesPassMode->ItemIndex()));
}

// Shows the chosen profile and gives up an edit pending for another one. With an edit pending on
// profile 3, going to 5 clears it, while showing 3 again keeps it; a negative number means that
// none is pending.
void TCassedoTallisar_Audio_Pages::speAudioProfileNoChange()
{
    TCassedoTallisar* unit = Unit();
    if (Updating() || !unit)
        return;
    const int number = m_form.speAudioProfileNo->value();
    unit->AudioEdit().ShowAudioProfileNumber(number);
    if (unit->PendingAudioProfileEdit >= 0 && unit->PendingAudioProfileEdit != number)
        unit->ClearPendingEdits(true, false, false, false);
}

// During a fill or without a unit just the dual destination note is renewed.
void TCassedoTallisar_Audio_Pages::cbxCodecAlgorithmChange()
{
    TCassedoTallisar_Form& f = m_form;
    TCassedoTallisar* unit = Unit();
    if (!Updating() && unit) {
        const int algorithm = SelectedAlgorithm();
        // The unit is told first; the form's lock and the MPEG rates then follow the new
        // algorithm.
        unit->AudioEdit().AudioProfileAlgorithmChanged(algorithm, f.ckxISDNCompatible->isChecked());
        f.UpdateCodecRateLock();
        SetMpegRateChoices(algorithm);
        if (f.ckxISDNCompatible->isChecked() && IsIsdnIncompatibleAlgorithm(algorithm)) {
            QApplication::beep();
            Warn(AlgorithmNotIsdnText);
            // Clearing the box sends no signal, so the click handler is called directly to run the
            // ISDN rules with the box now clear.
            UncheckIsdnApplicable();
            ckxISDNCompatibleClick();
            unit->AudioEdit().AudioProfileIsdnApplicableChanged(false);
        }
    }
    UpdateDualDestinationNote();
}

// Passes a chosen rate on to the unit, unless the algorithm is unsupported or the rate needs more
// ISDN channels than the unit has.
void TCassedoTallisar_Audio_Pages::cbxCodecRateChange()
{
    TCassedoTallisar_Form& f = m_form;
    TCassedoTallisar* unit = Unit();
    if (Updating() || !unit) {
        UpdateDualDestinationNote();
        return;
    }
    if (RefuseUnsupported())
        return;
    // The whole editor is read because the channel count needs the profile's rate value, not the
    // position in the list.
    TAudioProfile profile;
    ReadAudioProfile(profile);
    // The limit applies to this one model and just while the ISDN box is checked. A rate beyond it
    // clears the box and returns before the rate is reported to the unit.
    if (f.UnitModel == utPellaro && f.ckxISDNCompatible->isChecked()
        && IsdnChannelCount(profile.Rate) > PellaroIsdnChannels) {
        QApplication::beep();
        Warn(PellaroChannelsText);
        UncheckIsdnApplicable();
        ckxISDNCompatibleClick();
        unit->AudioEdit().AudioProfileIsdnApplicableChanged(false);
        return;
    }
    unit->AudioEdit().AudioProfileRateChanged(SelectedAlgorithm(), f.cbxCodecRate->currentIndex(), f.ckxISDNCompatible->isChecked());
    UpdateDualDestinationNote();
}

// Checks a newly set box against the algorithm first and the channel count second. Either one
// clears the box again and stops, so the unit hears just of a state that passed; clearing the box
// needs neither check.
void TCassedoTallisar_Audio_Pages::ckxISDNCompatibleClick()
{
    TCassedoTallisar_Form& f = m_form;
    TCassedoTallisar* unit = Unit();
    if (Updating() || !unit || RefuseUnsupported())
        return;
    const bool checked = f.ckxISDNCompatible->isChecked();
    if (checked && IsIsdnIncompatibleAlgorithm(SelectedAlgorithm())) {
        QApplication::beep();
        UncheckIsdnApplicable();
        Warn(IsdnModeText);
        return;
    }
    TAudioProfile profile;
    ReadAudioProfile(profile);
    if (f.UnitModel == utPellaro && checked && IsdnChannelCount(profile.Rate) > PellaroIsdnChannels) {
        QApplication::beep();
        UncheckIsdnApplicable();
        Warn(PellaroChannelsText);
        return;
    }
    unit->AudioEdit().AudioProfileIsdnApplicableChanged(checked);
    f.UpdateMpegRateAvailability();
}

// Common handler for the controls without rules of their own. A change of the IMUX mode is first
// reported with algorithm, rate and model, since it bears on the rates; after that it counts as an
// edit like the others.
void TCassedoTallisar_Audio_Pages::AudioProfileVisualControlChange(QObject* sender)
{
    TCassedoTallisar_Form& f = m_form;
    TCassedoTallisar* unit = Unit();
    if (Updating() || !unit || RefuseUnsupported())
        return;
    if (sender == f.rgpImux) {
        unit->AudioEdit().AudioProfileImuxChanged(
            SelectedAlgorithm(), f.cbxCodecRate->currentIndex(), f.rgpImux->ItemIndex(), f.UnitModel);
        f.UpdateCodecRateLock();
        f.UpdateMpegRateAvailability();
    }
    unit->AudioEdit().AudioProfileEdited();
}

// When the profile tab is left, the editor returns to the profile the unit holds as shown. A
// number outside 0 to 24 means that there is none to return to.
void TCassedoTallisar_Audio_Pages::pgcAudioSetupChanging(int leaving)
{
    TCassedoTallisar* unit = Unit();
    if (!unit || leaving != m_form.pgcAudioSetup->indexOf(m_form.TabSheet2))
        return;
    const int number = unit->ShownAudioProfile;
    if (number < 0 || number > 24)
        return;
    // The signal is blocked and the handler called by hand, so it runs exactly once. Relying on
    // the signal would skip it when the number is already the same.
    const QSignalBlocker quiet(m_form.speAudioProfileNo);
    m_form.speAudioProfileNo->setValue(number);
    speAudioProfileNoChange();
}

void TCassedoTallisar_Audio_Pages::pgcAudioSetupChange()
{
    TCassedoTallisar_Form& f = m_form;
    QWidget* page = f.pgcAudioSetup->currentWidget();
    const TCassedoTallisar* unit = Unit();
    // The unit's current profile: the one it runs, or the one chosen since.
    if (page == f.TabSheet2 && unit && unit->ShownAudioProfile >= 0 && unit->ShownAudioProfile <= 24)
        f.speAudioProfileNo->setValue(unit->ShownAudioProfile);
    // The warning needs both: silence detection is offered by the unit, and the primary mode is 2.
    // isHidden is asked because the group's own setting counts, not whether the tab is on screen.
    if (page == f.TabSheet3)
        Alarms->lblReducedBandwidthWarning->setVisible(
            !Alarms->gpxInputSilenceDetect->isHidden() && PrimaryMode() == 2);
}

// ---- Aux display --------------------------------------------------------------------------------

void TCassedoTallisar_Audio_Pages::ShowAuxConfiguration(const TCassedoTallisar_Aux_Configuration& rec,
    bool stereoPossible)
{
    TCassedoTallisar_Form& f = m_form;
    const bool was = std::exchange(f.Updating, true);
    // Must precede Fill, because the channel row reads this member while it is being shown.
    AuxData->StereoPossible = stereoPossible;
    AuxData->Fill(rec);
    Relays->Fill(rec);
    Opto->Fill(rec);
    // Follows the item just filled in, so that the matching one of the two groups is visible.
    ApplyRemoteControlMode(Opto->rgpRemoteControlMode->ItemIndex());
    // The relay boxes are not bound as rows, so they are set here from the record.
    for (int i = 0; i < RelayCount; ++i)
        Opto->ckxRelayOp[size_t(i)]->setChecked(rec.Relays[size_t(i)] != 0);
    f.Updating = was;
}

// Index 1 shows the relay boxes and locks the contact closures; any other index, -1 included,
// shows the opto status.
void TCassedoTallisar_Audio_Pages::ApplyRemoteControlMode(int index)
{
    Opto->gpxOptoStatus->setVisible(index != 1);
    Opto->gpxGUIRelayControl->setVisible(index == 1);
    Opto->rgpContactClosures->setEnabled(index != 1);
}

// The index counts from 0 and is not checked, so it must be within 0 to 7.
void TCassedoTallisar_Audio_Pages::SetRelayPicture(int index, bool closed)
{
    QLabel* picture = closed ? Relays->imgRelayClosed : Relays->imgRelayOpen;
    Relays->imgRelayStatus[size_t(index)]->setPixmap(picture->pixmap());
}

void TCassedoTallisar_Audio_Pages::ShowRelayOptoStates(quint8 relays, quint8 optos)
{
    // The pictures repaint only when the relays change; the LEDs follow
    // every report.
    if (relays != m_form.ShownRelayBits) {
        m_form.ShownRelayBits = relays;
        // Bit i belongs to the picture captioned i + 1: a relay byte of 5 closes pictures 1 and 3
        // and opens the rest.
        for (int i = 0; i < 8; ++i)
            SetRelayPicture(i, (relays >> i) & 1);
    }
    for (int i = 0; i < RelayCount; ++i)
        Opto->ledOpto[size_t(i)]->SetTallyState((optos >> i) & 1 ? tsOn : tsOff);
}

void TCassedoTallisar_Audio_Pages::UpdateAuxControls()
{
    TCassedoTallisar_Form& f = m_form;
    const TCassedoTallisar* unit = Unit();
    // Works from copies of the stored records, not from the controls, so an edit has to be stored
    // before this is called.
    const TCassedoTallisar_Aux_Configuration aux = Aux();
    const bool sevenOptos = unit && unit->SupportsSevenOptos();
    // AuxChoices decides from the aux record, the algorithm, the primary mode and the unit's
    // abilities; the lines below just carry the answers over to the controls.
    const TAuxChoices c = AuxChoices(aux, Codec().CodecSettings.Algorithm, PrimaryMode(),
        unit && unit->IsLinearAudioInIP(), sevenOptos);
    AuxData->ckxAuxDataEnable->setEnabled(true);
    // "Off" stays available whatever the rules say, so that aux data can be switched off in any
    // state.
    EnableItem(f.rgpAuxDataEnables, 0, true);
    EnableItem(f.rgpAuxDataEnables, 2, c.IPAuxData);
    EnableItem(f.rgpAuxDataEnables, 1, c.EmbeddedAuxData);
    AuxData->rgpAuxDataBaudDSP->setEnabled(c.BaudRates);
    // Items 0 to 5 need FastBaudRates as well as BaudRates, the items above 5 need BaudRates
    // alone.
    for (int i = 0; i < AuxData->rgpAuxDataBaudDSP->Count(); ++i)
        EnableItem(AuxData->rgpAuxDataBaudDSP, i, c.BaudRates && (i > 5 || c.FastBaudRates));
    AuxData->ckxRe66x->setEnabled(c.Re66x);
    EnableItem(f.rgpRelayMode, 2, c.IPRelays);
    EnableItem(f.rgpRelayMode, 1, c.EmbeddedRelays);
    UpdateRelayOptoEnabling();
    Opto->rgp4Or7Optos->setVisible(sevenOptos);
    UpdateOptoCountChoice();
    Relays->rdgPulseStretching->setVisible(unit && unit->SupportsPulseStretching());
}

// The choice depends on the stored relay mode and on the codec's algorithm, so it has to be
// renewed after a change of either.
void TCassedoTallisar_Audio_Pages::UpdateOptoCountChoice()
{
    Opto->rgp4Or7Optos->setEnabled(OptoCountChoiceEnabled(Aux().RelayMode, Codec().CodecSettings.Algorithm));
}

void TCassedoTallisar_Audio_Pages::UpdateRelayOptoEnabling()
{
    const TCassedoTallisar* unit = Unit();
    const bool enabled = RelayOptosEnabled(unit && unit->SupportsSevenOptos(), Aux().SevenOptos);
    // Indexes 1 to 3 are the boxes and labels captioned 2 to 4; the other relays are not affected
    // by the opto count.
    for (size_t i = 1; i <= 3; ++i) {
        Opto->ckxRelayOp[i]->setEnabled(enabled);
        Opto->RelayLabels[i]->setEnabled(enabled);
        Opto->OptoLabels[i]->setEnabled(enabled);
    }
}

// ---- Aux handlers -------------------------------------------------------------------------------

void TCassedoTallisar_Audio_Pages::AuxStored(QWidget* control)
{
    // Refreshes what depends on the row just stored; a control that is not named here has no
    // effect on others. It runs after storing, because the update methods read the record back
    // from the unit.
    if (control == m_form.rgpAuxDataEnables || control == AuxData->rgpAuxDataBaudDSP)
        UpdateAuxControls();
    else if (control == m_form.rgpRelayMode)
        UpdateOptoCountChoice();
    else if (control == Opto->rgpRemoteControlMode)
        ApplyRemoteControlMode(Opto->rgpRemoteControlMode->ItemIndex());
    else if (control == Opto->rgp4Or7Optos)
        UpdateRelayOptoEnabling();
}

void TCassedoTallisar_Audio_Pages::ckxRelayOp1Click(QObject* sender)
{
    // Only a relay box names a relay; anything else changes nothing and so
    // stores nothing.
    auto* box = qobject_cast<QCheckBox*>(sender);
    // A sender that is not a check box gives an invalid value and is turned away below, as is a
    // number outside the relay array.
    const QVariant tag = box ? box->property("Tag") : QVariant();
    if (!tag.isValid() || tag.toInt() < 0 || tag.toInt() >= RelayCount)
        return;
    const int relay = tag.toInt();
    const bool on = box->isChecked();
    if (!Guarded() && Unit())
        Unit()->AudioEdit().EditAuxRecord("Relay edit", [relay, on](auto& a) { a.Relays[size_t(relay)] = on ? 1 : 0; });
}

// The codec's algorithm may have changed on another page since the opto tab was last open, so the
// opto count choice is renewed on entry.
void TCassedoTallisar_Audio_Pages::pgcAuxChange()
{
    if (m_form.pgcAux->currentWidget() == m_form.tshOptoRemote)
        UpdateOptoCountChoice();
}

// ---- The window's receivers ---------------------------------------------------------------------

void TCassedoTallisar_Form::ShowCodecConfiguration(TCassedoTallisar_CODEC_Configuration rec)
{
    // Like the other receivers below, it dereferences AudioPages without a test and so needs
    // InstallAudioPages to have run.
    AudioPages->ShowCodecConfiguration(rec);
}

void TCassedoTallisar_Form::ShowAudioStatusCodecSettings(TCassedoTallisar_Codec_Settings settings)
{
    AudioPages->ShowAudioStatusCodecSettings(settings);
}

void TCassedoTallisar_Form::ShowAudioAlarms(TCassedoTallisar_CODEC_Configuration rec, bool leftOutput,
    bool rightOutput, bool autoSyncFailure, bool leftInputSilence, bool rightInputSilence, bool digitalInputLoss)
{
    AudioPages->ShowAudioAlarms(
        rec, leftOutput, rightOutput, autoSyncFailure, leftInputSilence, rightInputSilence, digitalInputLoss);
}

void TCassedoTallisar_Form::SetAudioActivityUnits(bool dBFs)
{
    // Raises the guard around the reload of the lists; the method behind it does not do this
    // itself.
    const bool was = std::exchange(Updating, true);
    AudioPages->SetAudioActivityUnits(dBFs);
    Updating = was;
}

void TCassedoTallisar_Form::ShowAuxConfiguration(TCassedoTallisar_Aux_Configuration rec, bool stereoPossible)
{
    AudioPages->ShowAuxConfiguration(rec, stereoPossible);
}

void TCassedoTallisar_Form::ShowRelayOptoStates(quint8 relays, quint8 optos)
{
    AudioPages->ShowRelayOptoStates(relays, optos);
}

void TCassedoTallisar_Form::UpdateAuxControls()
{
    AudioPages->UpdateAuxControls();
}

void TCassedoTallisar_Form::UpdateDualDestinationNote()
{
    AudioPages->UpdateDualDestinationNote();
}

void TCassedoTallisar_Form::UpdateLoopbackChoices()
{
    AudioPages->UpdateLoopbackChoices();
}

void TCassedoTallisar_Form::ShowAudioProfile(TAudioProfile profile)
{
    AudioPages->ShowAudioProfile(profile);
}

void TCassedoTallisar_Form::ShowProfileAlgorithm(TCassedoTallisar_Codec_Settings settings)
{
    AudioPages->ShowProfileAlgorithm(settings);
}

void TCassedoTallisar_Form::UpdateImuxChoices(int algorithm, int rate)
{
    AudioPages->UpdateImuxChoices(algorithm, rate);
}

void TCassedoTallisar_Form::UpdateMpegModeChoices(int algorithm, int rate)
{
    AudioPages->UpdateMpegModeChoices(algorithm, rate);
}

void TCassedoTallisar_Form::ShowIsdnLinesRequired(int channels)
{
    AudioPages->ShowIsdnLinesRequired(channels);
}

void TCassedoTallisar_Form::SetCodecRateList(const QList<QByteArray>& rates, int select)
{
    AudioPages->SetCodecRateList(rates, select);
}

// Starts from the profile the unit holds and lays the editor's values over it, so that fields
// without a control, such as the number, keep their held values. Without a unit or a held profile,
// the caller's own values remain in those fields.
bool TCassedoTallisar_Form::ReadAudioProfileEditor(TAudioProfile& profile, bool& imuxShown) const
{
    if (const TCassedoTallisar* unit = Unit())
        if (const TAudioProfile* held = unit->GetAudioProfile(unit->ShownAudioProfile))
            profile = *held;
    AudioPages->ReadAudioProfile(profile);
    // isHidden gives the group's own setting, so the answer is the same when another tab is in
    // front.
    imuxShown = !rgpImux->isHidden();
    return true;
}
