/*
 * Builds the preset pages of the codec unit window and moves records between the unit and their
 * widgets. Each record being edited is kept by the unit's Presets object. A bound field stores an
 * operator's change there, and the window's read methods take the record from there instead of
 * from the widgets. Showing a record goes the other way: it is handed to Presets, the fields are
 * filled under a loading guard, and an IP profile is then read back so that record and page agree.
 * Number spins move the unit to another record and drop edits left pending for the old one. The
 * pages must be built before the window forwards calls to them.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Line_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Window_Text.h"
#include "platform/System_Info.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>

namespace CassedoTallisarPresetPages {

// Each row holds the text, the third-party byte and the legacy byte. The row index serves as the
// type number below, and HardwareText picks rows by fixed index, so the order must stay. Row 0 is
// also the one type for which the packet size list offers "Auto".
const THardwareType HardwareTypes[3] = {
    { "IP DEZUV", 0, 0 },
    { "IP Legacy", 0, 1 },
    { "IP 3rd Party Legacy", 1, 1 },
};

// Turns a byte pair into its list text, or nullptr when no row fits: (0, 1) gives "IP Legacy",
// while (0, 2) and (2, 0) give nullptr. A caller must test the result before making a string of
// it, as HardwareTypeIndex does.
const char* HardwareText(quint8 thirdParty, quint8 legacy)
{
    // Third-party byte 1 names the third-party hardware whatever the legacy byte.
    if (thirdParty == 1)
        return HardwareTypes[2].Text;
    if (thirdParty == 0 && legacy == 0)
        return HardwareTypes[0].Text;
    if (thirdParty == 0 && legacy == 1)
        return HardwareTypes[1].Text;
    return nullptr;
}

const char* const RedialItems[6] = { "1 Attempt", "2 Attempts", "3 Attempts", "4 Attempts", "5 Attempts",
    "Keep Trying" };
const char* const RouteDirectionItems[3] = { "Transmit", "Receive", "Bi" };
const char* const PanicDialInterfaceItems[3] = { "Off", "ISDN", "IP" };
const char* const PanicDialMasterSlaveItems[2] = { "Slave", "Master" };

// The spaces are a margin inside the label: "MONO" becomes "  MONO ". ClearSpeedDialCodecSettings
// writes the same two leading spaces for a label without a value.
QString CodecText(const QByteArray& text) { return QStringLiteral("  ") + QString::fromLatin1(text) + QLatin1Char(' '); }

// The mode text needs the unit's primary mode as well as the codec's own algorithm, mode and rate,
// which is why the mode is passed in. The values in the return list must stay in the member order
// of TCodecTexts, because they are matched by position.
TCodecTexts CodecTextsOf(const TCassedoTallisar_Codec_Settings& s, int primaryMode)
{
    QByteArray sampleRate;
    // The sample rate text comes back through the last argument, so this call has to run before
    // the texts are put together.
    SampleRateText(s.Algorithm, s.MpegRate, sampleRate);
    return { CodecText(AlgorithmText(s.Algorithm)), CodecText(RateText(s.Rate)), CodecText(ImuxModeText(s.Imux)),
        CodecText(MpegModeText(s.Algorithm, s.MpegMode, s.Rate, primaryMode)), CodecText(sampleRate) };
}

// Fetches the primary mode from the unit for the overload above. With a null unit the PrimaryMode
// of a newly made configuration is used, so a page can still show texts.
TCodecTexts CodecTextsOf(const TCassedoTallisar_Codec_Settings& s, const TCassedoTallisar* unit)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (unit)
        unit->GetMcuConfiguration(mcu);
    return CodecTextsOf(s, mcu.PrimaryMode);
}

// The parent owns the box. Adding to an empty list makes the first item current, so a new list
// starts on its first entry, not blank.
QComboBox* List(QWidget* parent, const char* name, std::initializer_list<const char*> items, bool editable)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QString::fromLatin1(name));
    for (const char* item : items)
        box->addItem(QString::fromLatin1(item));
    box->setEditable(editable);
    return box;
}

// The grid becomes the widget's own layout, so w must not have a layout yet: Qt does not replace
// an existing one.
QGridLayout* Grid(QWidget* w)
{
    auto* grid = new QGridLayout(w);
    grid->setContentsMargins(4, 4, 4, 4);
    grid->setVerticalSpacing(2);
    return grid;
}

// Returns true when the number is refused, so callers leave at once on true. A number is refused
// when the unit has no audio profile under it. The operator hears a beep, the record stays
// unchanged, and the text typed stays in the list.
bool RefuseAudioProfile(const TCassedoTallisar& unit, int number)
{
    if (unit.GetAudioProfile(number))
        return false;
    platform::Beep();
    return true;
}

} // namespace CassedoTallisarPresetPages

using namespace CassedoTallisarPresetPages;

namespace {

using CassedoTallisarWindowText::Latin1;
using CassedoTallisarWindowText::Bytes;

// Only Backspace, the digits and Delete pass into a list's edit; any other
// key is dropped with a beep.
class TDigitsOnly : public QObject {
public:
    using QObject::QObject;

protected:
    // Returning true swallows the key and false lets it through to the edit. Only key presses are
    // judged, so text written by the program, such as "Auto" in the packet size list, is not held
    // back.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return QObject::eventFilter(watched, event);
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Keys that carry no text, such as the arrows, Home or a lone Shift, must pass too, or the
        // operator could not move about in the edit.
        if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Delete)
            return false;
        if (text.size() == 1 && text[0].isDigit())
            return false;
        platform::Beep();
        return true;
    }
};

// Creates a named child of the parent and puts the text where the widget type has a place for it:
// setText for labels and buttons (check boxes included), setTitle for group boxes. The choice is
// made at compile time, because a spin box or plain widget has neither method. For those types the
// text is ignored.
template <class W> W* Make(QWidget* parent, const QString& name, const QString& text = QString())
{
    auto* w = new W(parent);
    w->setObjectName(name);
    if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W>)
        w->setText(text);
    else if constexpr (std::is_base_of_v<QGroupBox, W>)
        w->setTitle(text);
    return w;
}
template <class W> W* Make(QWidget* parent, const char* name, const char* text = "")
{
    return Make<W>(parent, QString::fromLatin1(name), QString::fromLatin1(text));
}

// The item with Text selected, else none and Text in an editable list.
void SelectOrShow(QComboBox* box, const QString& text)
{
    // The match is exact and case-sensitive. Index -1 also blanks an editable list's edit, so the
    // text has to be written after the index is set. In a fixed list an unknown text leaves
    // nothing selected.
    const int index = box->findText(text);
    box->setCurrentIndex(index);
    if (index < 0 && box->isEditable())
        box->setEditText(text);
}

// The number a list's text reads as (0 for no number).
int PresetListNumber(const QString& text)
{
    // Spaces around the number are ignored, so " 40 " reads as 40. "Auto" is no number and reads
    // as 0, which is the value the packet size list shows as "Auto", so that text survives a trip
    // to the record and back.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    return ok ? value : 0;
}

// The remote hardware type of a byte pair, or of a list text (-1: none).
int HardwareTypeOfText(const QString& text)
{
    // Compares with the table's texts and not with list positions, since the lists are filled
    // separately by SetRemoteHardwareTypes and may hold other entries or another order.
    for (int type = 0; type < 3; ++type)
        if (text == QLatin1String(HardwareTypes[type].Text))
            return type;
    return -1;
}
// Goes through the text so that both mappings share one table. Bytes (0, 1) give "IP Legacy" and
// so type 1; (1, 0) and (1, 1) both give type 2; a pair without a text gives -1.
int HardwareTypeIndex(quint8 thirdParty, quint8 legacy)
{
    const char* text = HardwareText(thirdParty, legacy);
    return text ? HardwareTypeOfText(QString::fromLatin1(text)) : -1;
}

// Unlike SelectOrShow, this leaves the current index of an editable list alone and changes just
// the text. In a fixed list a text that is not among the items clears the selection.
void SetEditText(QComboBox* box, const QString& text)
{
    if (box->isEditable())
        box->setEditText(text);
    else
        box->setCurrentIndex(box->findText(text));
}

} // namespace

// The form is the Qt parent, so this object is deleted with it and the reference it keeps stays
// valid for its lifetime.
TCassedoTallisar_Preset_Pages::TCassedoTallisar_Preset_Pages(TCassedoTallisar_Form& form)
    : QObject(&form), m_form(form)
{
}

TCassedoTallisar* TCassedoTallisar_Preset_Pages::Unit() const { return m_form.Unit(); }
bool TCassedoTallisar_Preset_Pages::Updating() const { return m_form.Updating; }

// Gives the unit only when an edit may be taken: a unit exists, it is not being destroyed and the
// window is not in the middle of an update. Otherwise the result is null.
TCassedoTallisar* TCassedoTallisar_Preset_Pages::EditingUnit() const
{
    TCassedoTallisar* unit = Unit();
    return unit && !unit->Destroying() && !Updating() ? unit : nullptr;
}

// Gives each page a host of callbacks instead of the form itself, then places the page in its tab.
// The tabs must already have layouts, since each page is added through layout(). Adding it makes
// the tab the page's parent, which then owns it.
void TCassedoTallisar_Preset_Pages::Build()
{
    TCassedoTallisar_Pages_Host host;
    TCassedoTallisar_Form* form = &m_form;
    // The callbacks ask the form each time they are called, so a page sees the unit and the update
    // flag of that moment, not those at building time.
    host.Unit = [form] { return form->Unit(); };
    host.Updating = [form] { return form->Updating; };
    // With no ShowBox set, the answer is NoButton, so a page must not take an answer for granted.
    host.Box = [form](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return form->ShowBox ? form->ShowBox(icon, text, buttons) : QMessageBox::NoButton;
    };
    IPProfiles = new TCassedoTallisar_IP_Profile_Page(host);
    m_form.tshIPProfiles->layout()->addWidget(IPProfiles);
    // Its message names the packet size and latency the unit found to fit.
    connect(IPProfiles->btnIPProfileInvalid, &QPushButton::clicked, this, [this] {
        // The unit is looked up at the click, not when the button is connected, and without one
        // the click does nothing.
        if (TCassedoTallisar* unit = Unit())
            m_form.ShowProfileHints(unit->Calls().ProfileHintPacketSize, unit->Calls().ProfileHintLatency, unit->Calls().ProfileHintFactor);
    });
    SpeedDials = new TCassedoTallisar_Speed_Dial_Page(host);
    m_form.tshSpeedDials->layout()->addWidget(SpeedDials);
    Isdn = new TCassedoTallisar_Isdn_Settings_Page(host);
    m_form.tshIsdnSettings->layout()->addWidget(Isdn);
    Sip = new TCassedoTallisar_Sip_Settings_Page(host);
    m_form.tbshtSIP->layout()->addWidget(Sip);
    AddressBook = new TCassedoTallisar_Address_Book_Page(host);
    m_form.tshSIPAddressBook->layout()->addWidget(AddressBook);
    PanicDial = new TCassedoTallisar_Panic_Dial_Page(host);
    m_form.tshPanicDial->layout()->addWidget(PanicDial);
}

// ---- IP Profiles --------------------------------------------------------------------------------

TCassedoTallisar_IP_Profile_Page::TCassedoTallisar_IP_Profile_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Record_Page(host, "pnlIPProfiles", "IP profile edit")
{
    // Three stages in a fixed order: create and lay out the widgets, bind them to fields of the
    // record, then connect the rules that span several fields. Qt runs slots in the order they
    // were connected, so this order lets the stores come before the rules.
    QWidget* page = this;
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    labIpPresetNo = Make<QLabel>(page, "labIpPresetNo", "IP Profile :");
    speIPProfileNo = Make<QSpinBox>(page, "speIPProfileNo");
    speIPProfileNo->setRange(0, 149);
    labIpProfilesDesc = Make<QLabel>(page, "labIpProfilesDesc", "IP Profile Description :");
    edtIPProfileName = Make<QLineEdit>(page, "edtIPProfileName");
    labIpProfileIdentifier = Make<QLabel>(page, "labIpProfileIdentifier", "IP Profile :");
    labIpProfileIdentifier->hide();
    btnIPProfileInvalid = Make<QPushButton>(page, "btnIPProfileInvalid", "Profile invalid - see hints");
    btnIPProfileInvalid->setStyleSheet(QStringLiteral("color: red;"));
    btnIPProfileInvalid->hide();
    for (QWidget* w : std::initializer_list<QWidget*> { labIpPresetNo, speIPProfileNo, labIpProfilesDesc,
             edtIPProfileName, labIpProfileIdentifier, btnIPProfileInvalid })
        head->addWidget(w);
    top->addLayout(head);

    auto* body = new QHBoxLayout;
    top->addLayout(body);
    GroupBox7 = Make<QGroupBox>(page, "GroupBox7", "Stream");
    QGridLayout* rx = Grid(GroupBox7);
    cbxIPProfilePort = Make<QComboBox>(GroupBox7, "cbxIPProfilePort");
    cbxIPProfilePort->setEditable(true);
    ckxIPProfileEnableRx = Make<QCheckBox>(GroupBox7, "ckxIPProfileEnableRx", "Enable Receive");
    ckxIPSlaveRxMode = Make<QCheckBox>(GroupBox7, "ckxIPSlaveRxMode", "Master Receive Mode");
    ckxIPProfileMCastRx = Make<QCheckBox>(GroupBox7, "ckxIPProfileMCastRx", "Multicast Receive");
    labMulticastRx = Make<QLabel>(GroupBox7, "labMulticastRx", "Multicast Address :");
    edtIPProfileMCastRx = Make<QLineEdit>(GroupBox7, "edtIPProfileMCastRx");
    cbxIPProfileRxLatency = List(GroupBox7, "cbxIPProfileRxLatency",
        { "20", "40", "60", "80", "100", "150", "200", "300", "500", "1000" }, true);
    ckxAutoDetectHardware = Make<QCheckBox>(GroupBox7, "ckxAutoDetectHardware", "Autodetect Hardware");
    lblRemoteRxHardwareType = Make<QLabel>(GroupBox7, "lblRemoteRxHardwareType", "Remote Hardware :");
    cbxRemoteRxHardwareType = Make<QComboBox>(GroupBox7, "cbxRemoteRxHardwareType");
    int row = 0;
    rx->addWidget(new QLabel(QStringLiteral("UDP Port :"), GroupBox7), row, 0);
    rx->addWidget(cbxIPProfilePort, row++, 1);
    rx->addWidget(ckxIPProfileEnableRx, row++, 0, 1, 2);
    rx->addWidget(ckxIPSlaveRxMode, row++, 0, 1, 2);
    rx->addWidget(ckxIPProfileMCastRx, row++, 0, 1, 2);
    rx->addWidget(labMulticastRx, row, 0);
    rx->addWidget(edtIPProfileMCastRx, row++, 1);
    rx->addWidget(new QLabel(QStringLiteral("Buffer Latency (ms) :"), GroupBox7), row, 0);
    rx->addWidget(cbxIPProfileRxLatency, row++, 1);
    rx->addWidget(ckxAutoDetectHardware, row++, 0, 1, 2);
    rx->addWidget(lblRemoteRxHardwareType, row, 0);
    rx->addWidget(cbxRemoteRxHardwareType, row++, 1);
    // Matches the unchecked multicast box the page starts with. From here on IPProfileChangeEvent
    // and ShowIPProfile switch both widgets together.
    labMulticastRx->hide();
    edtIPProfileMCastRx->hide();
    body->addWidget(GroupBox7);

    gpxEnableTx = Make<QGroupBox>(page, "gpxEnableTx", "Transmit");
    QGridLayout* tx = Grid(gpxEnableTx);
    ckxIPProfileEnableTx = Make<QCheckBox>(gpxEnableTx, "ckxIPProfileEnableTx", "Enable Transmit");
    edtIPProfileIPAddrTx = Make<QLineEdit>(gpxEnableTx, "edtIPProfileIPAddrTx");
    cbxIPProfilePktSz = Make<QComboBox>(gpxEnableTx, "cbxIPProfilePktSz");
    cbxIPProfilePktSz->setEditable(true);
    speIPProfileQos = Make<QSpinBox>(gpxEnableTx, "speIPProfileQos");
    // The spin takes any value so that a typed value above 63 comes back as 63.
    speIPProfileQos->setRange(0, 255);
    ckxIPProfileMCastTx = Make<QCheckBox>(gpxEnableTx, "ckxIPProfileMCastTx", "Multicast Transmit");
    cbxRemoteTxHardwareType = Make<QComboBox>(gpxEnableTx, "cbxRemoteTxHardwareType");
    row = 0;
    tx->addWidget(ckxIPProfileEnableTx, row++, 0, 1, 2);
    tx->addWidget(new QLabel(QStringLiteral("IP Address :"), gpxEnableTx), row, 0);
    tx->addWidget(edtIPProfileIPAddrTx, row++, 1);
    tx->addWidget(new QLabel(QStringLiteral("Packet Size :"), gpxEnableTx), row, 0);
    tx->addWidget(cbxIPProfilePktSz, row++, 1);
    tx->addWidget(new QLabel(QStringLiteral("QoS :"), gpxEnableTx), row, 0);
    tx->addWidget(speIPProfileQos, row++, 1);
    tx->addWidget(ckxIPProfileMCastTx, row++, 0, 1, 2);
    tx->addWidget(new QLabel(QStringLiteral("Remote Hardware :"), gpxEnableTx), row, 0);
    tx->addWidget(cbxRemoteTxHardwareType, row++, 1);
    lblAdditionalTxRoutes = Make<QLabel>(gpxEnableTx, "lblAdditionalTxRoutes", "Additional Tx Routes");
    lblAdditionalTxRoutesIPAddr = Make<QLabel>(gpxEnableTx, "lblAdditionalTxRoutesIPAddr", "IP Address");
    lblAdditionalTxRoutesAudioonly = Make<QLabel>(gpxEnableTx, "lblAdditionalTxRoutesAudioonly", "(Audio only)");
    tx->addWidget(lblAdditionalTxRoutes, row, 0);
    tx->addWidget(lblAdditionalTxRoutesIPAddr, row++, 1);
    tx->addWidget(lblAdditionalTxRoutesAudioonly, row++, 0, 1, 2);
    // r is the route number the operator reads, from 2 to 8. The widget arrays start at route 2,
    // so route 2 sits in slot 0 and route 8 in slot 6. Route 1 has no row here: it is the IP
    // address field above.
    for (int r = 2; r <= 8; ++r) {
        auto* panel = Make<QWidget>(gpxEnableTx, QStringLiteral("panTxR%1").arg(r));
        auto* line = new QHBoxLayout(panel);
        line->setContentsMargins(0, 0, 0, 0);
        auto* check = Make<QCheckBox>(panel, QStringLiteral("ckxIPProfileTxRoute%1").arg(r), QStringLiteral("%1.").arg(r));
        auto* address = Make<QLineEdit>(panel, QStringLiteral("edtIPProfileIPAddrTxRoute%1").arg(r));
        line->addWidget(check);
        line->addWidget(address);
        tx->addWidget(panel, row++, 0, 1, 2);
        panTxR[size_t(r - 2)] = panel;
        ckxIPProfileTxRoute[size_t(r - 2)] = check;
        edtIPProfileIPAddrTxRoute[size_t(r - 2)] = address;
    }
    body->addWidget(gpxEnableTx);

    GroupBox14 = Make<QGroupBox>(page, "GroupBox14", "Codec Settings");
    QGridLayout* codec = Grid(GroupBox14);
    cbxIPProfileAudioProfile = Make<QComboBox>(GroupBox14, "cbxIPProfileAudioProfile");
    cbxIPProfileAudioProfile->setEditable(true);
    staIPProfileAlgo = Make<QLabel>(GroupBox14, "staIPProfileAlgo");
    staIPProfileRate = Make<QLabel>(GroupBox14, "staIPProfileRate");
    staIPProfileMPegMode = Make<QLabel>(GroupBox14, "staIPProfileMPegMode");
    staIPProfileMpegRate = Make<QLabel>(GroupBox14, "staIPProfileMpegRate");
    codec->addWidget(new QLabel(QStringLiteral("Audio Profile :"), GroupBox14), 0, 0);
    codec->addWidget(cbxIPProfileAudioProfile, 0, 1);
    row = 1;
    for (auto [caption, label] : { std::pair { "Algorithm :", staIPProfileAlgo }, { "Rate :", staIPProfileRate },
             { "Mode :", staIPProfileMPegMode }, { "Sample Rate :", staIPProfileMpegRate } }) {
        codec->addWidget(new QLabel(QString::fromLatin1(caption), GroupBox14), row, 0);
        codec->addWidget(label, row++, 1);
    }
    codec->setRowStretch(row, 1);
    body->addWidget(GroupBox14);

    // The filter goes on the inner line edits because that is where the typing arrives. Both lists
    // must be editable by now, as lineEdit() is null for a fixed list.
    auto* digits = new TDigitsOnly(this);
    cbxIPProfilePktSz->lineEdit()->installEventFilter(digits);
    cbxIPProfileRxLatency->lineEdit()->installEventFilter(digits);

    using P = TIPProfile;
    // The rows, in the order a fill writes them.
    Bind(edtIPProfileName, TextRow("edtIPProfileName", &P::Name, 32767));
    BindNumberList(
        cbxIPProfilePort, [](const P& r) { return r.UdpPort; }, [](P& r, int v) { r.UdpPort = v; },
        [](int v) { return QString::number(v); });
    Bind(ckxIPProfileEnableRx, FlagRow("ckxIPProfileEnableRx", "", &P::ReceiveEnabled));
    Bind(ckxIPProfileEnableTx, FlagRow("ckxIPProfileEnableTx", "", [](const P& r) { return int(r.TransmitEnabled); },
        [](P& r, int on) {
            // The first route is the transmit address: it goes with Transmit.
            r.TransmitEnabled = quint8(on);
            // ReadShown applies the same rule when it rebuilds the record from the page, so a
            // change here has to be made there too.
            r.TxRoutes[0].Enabled = quint8(on);
        }));
    Bind(ckxIPSlaveRxMode, FlagRow("ckxIPSlaveRxMode", "", &P::MasterRxMode));
    Bind(ckxIPProfileMCastRx, FlagRow("ckxIPProfileMCastRx", "", &P::MulticastReceive));
    Bind(edtIPProfileMCastRx, TextRow("edtIPProfileMCastRx", &P::MulticastReceiveAddress, 32767));
    BindNumberList(
        cbxIPProfileRxLatency, [](const P& r) { return r.RxLatency; }, [](P& r, int v) { r.RxLatency = v; },
        [](int v) { return QString::number(v); });
    Bind(ckxIPProfileMCastTx, FlagRow("ckxIPProfileMCastTx", "", &P::MulticastTransmit));
    // Makes the text row for one transmit route. The index is captured by value because the row's
    // functions are used long after this constructor ends. The limit of 255 is the one ReadShown
    // cuts addresses to.
    auto route = [](size_t r) {
        return TextRow(
            "", [r](const P& p) { return p.TxRoutes[r].Address; },
            [r](P& p, const QByteArray& text) { p.TxRoutes[r].Address = text; }, 255);
    };
    Bind(edtIPProfileIPAddrTx, route(0));
    // Packet size 0 is shown as "Auto". PresetListNumber reads that text back as 0, so no separate
    // flag is needed.
    BindNumberList(
        cbxIPProfilePktSz, [](const P& r) { return r.PacketSize; }, [](P& r, int v) { r.PacketSize = v; },
        [](int v) { return v == 0 ? QStringLiteral("Auto") : QString::number(v); });
    // QoS goes up to 63: a larger value comes back as 63.
    auto qos = BindValue(speIPProfileQos, NumberRow("speIPProfileQos", &P::Qos, 0, 255),
        [this](int v) { speIPProfileQos->setValue(v); });
    // The clamp sits in front of the store that BindValue returned. For a typed 70 the spin is set
    // to 63 under the loading guard; the nested valueChanged sees Loading() and returns, and the
    // outer call then stores 63 once. Without the guard the nested call would store as well.
    connect(speIPProfileQos, &QSpinBox::valueChanged, this, [this, qos](int value) {
        if (Loading())
            return;
        if (value >= 64) {
            UnderLoading([this] { speIPProfileQos->setValue(63); });
            value = 63;
        }
        qos(value);
    });
    // r indexes TxRoutes, where 0 is the transmit address bound above. The widgets for route r are
    // therefore at r - 1: TxRoutes[1] goes with the row numbered 2.
    for (size_t r = 1; r < 8; ++r) {
        Bind(ckxIPProfileTxRoute[r - 1], FlagRow("", "", [r](const P& p) { return int(p.TxRoutes[r].Enabled); },
            [r](P& p, int on) { p.TxRoutes[r].Enabled = quint8(on); }));
        Bind(edtIPProfileIPAddrTxRoute[r - 1], route(r));
    }
    Bind(ckxAutoDetectHardware, FlagRow("ckxAutoDetectHardware", "", &P::AutodetectHardware));
    // The remote hardware lists store the bytes of the text chosen.
    auto hardware = [this](QComboBox* list, quint8 P::*thirdParty, quint8 P::*legacy) {
        // The row's value is an index into HardwareTypes, not a position in the list. Its choices
        // are left empty because the list receives its entries later.
        Row row = ChoiceRow(
            "", QStringList(), [=](const P& r) { return HardwareTypeIndex(r.*thirdParty, r.*legacy); },
            [=](P& r, int type) {
                // A text outside the table reads as -1 and must leave both bytes as they are,
                // since there is no row to copy from.
                if (type >= 0) {
                    r.*thirdParty = HardwareTypes[type].ThirdParty;
                    r.*legacy = HardwareTypes[type].Legacy;
                }
            });
        // Writing to the list finds the type's text among whatever entries it now has. Type -1
        // leaves the selection untouched.
        auto store = BindValue(list, std::move(row), [list](int type) {
            if (type >= 0)
                list->setCurrentIndex(list->findText(QString::fromLatin1(HardwareTypes[type].Text)));
        });
        // activated fires for the operator's choice and not for setCurrentIndex, so filling the
        // page does not store anything through this path.
        connect(list, &QComboBox::activated, this, [list, store] { store(HardwareTypeOfText(list->currentText())); });
    };
    hardware(cbxRemoteTxHardwareType, &P::RemoteTxThirdParty, &P::RemoteTxLegacy);
    hardware(cbxRemoteRxHardwareType, &P::RemoteRxThirdParty, &P::RemoteRxLegacy);

    // The rules across fields follow the rows' stores.
    for (QCheckBox* box : { ckxIPProfileMCastRx, ckxIPProfileMCastTx })
        connect(box, &QCheckBox::toggled, this, [this, box] { IPProfileChangeEvent(box); });
    // toggled also fires when code changes the box. IPProfileChangeEvent relies on this when it
    // unchecks autodetection for multicast: the remote hardware list then follows.
    connect(ckxAutoDetectHardware, &QCheckBox::toggled, this,
        &TCassedoTallisar_IP_Profile_Page::ckxAutoDetectHardwareClick);
    connect(cbxRemoteTxHardwareType, &QComboBox::activated, this,
        [this] { IPProfileChangeEvent(cbxRemoteTxHardwareType); });
    connect(speIPProfileNo, &QSpinBox::valueChanged, this, &TCassedoTallisar_IP_Profile_Page::speIPProfileNoChange);
    connect(cbxIPProfileAudioProfile, &QComboBox::activated, this,
        &TCassedoTallisar_IP_Profile_Page::cbxIPProfileAudioProfileChange);
}

// Picking an item and typing both end in the same store. Typing stores on each change, so entering
// "40" stores 4 and then 40. textEdited does not fire for text set by code, so a fill causes no
// store here. The list must already be editable, because its line edit is connected.
void TCassedoTallisar_IP_Profile_Page::BindNumberList(QComboBox* list, const std::function<int(const TIPProfile&)>& get,
    const std::function<void(TIPProfile&, int)>& set, const std::function<QString(int)>& text)
{
    auto store = BindValue(list, NumberRow("", get, set, 0, 0), [list, text](int v) { SetEditText(list, text(v)); });
    auto typed = [list, store] { store(PresetListNumber(list->currentText())); };
    connect(list, &QComboBox::activated, this, typed);
    connect(list->lineEdit(), &QLineEdit::textEdited, this, typed);
}

// The number spin chooses which profile is shown and is no field of the record. Its enabled state
// is put back after the fill, so a spin that was locked stays locked and a free one stays free.
void TCassedoTallisar_IP_Profile_Page::Fill(const TIPProfile& rec)
{
    const bool browse = speIPProfileNo->isEnabled();
    FillFields(rec);
    speIPProfileNo->setEnabled(browse);
}

// Ignores changes made while the window updates, since valueChanged also fires when code sets the
// spin.
void TCassedoTallisar_IP_Profile_Page::speIPProfileNoChange(int value)
{
    TCassedoTallisar* unit = Unit();
    if (!unit || unit->Destroying() || Updating())
        return;
    // The pending number is read before the unit is asked to move and compared with what it shows
    // afterwards. With an edit pending for profile 5, moving to 6 drops the edit; if the unit
    // stays on 5, the edit is kept. A negative number means nothing is pending.
    const int pending = unit->PendingIPProfileEdit;
    unit->Calls().ShowIPProfileNumber(value);
    if (pending >= 0 && pending != unit->Calls().ShownIPProfile)
        unit->ClearPendingEdits(false, true, false, false);
}

// Applies the rules that tie one field to the visibility or choices of others, picked by which
// widget is passed in. ShowIPProfile also calls it directly for the transmit hardware list,
// because choosing that list's entry from code fires no activated signal.
void TCassedoTallisar_IP_Profile_Page::IPProfileChangeEvent(QObject* sender)
{
    if (sender == ckxIPProfileMCastRx) {
        const bool multicast = ckxIPProfileMCastRx->isChecked();
        edtIPProfileMCastRx->setVisible(multicast);
        labMulticastRx->setVisible(multicast);
        // Multicast reception and autodetection exclude each other here. Unchecking has to come
        // before the visibility lines below, which read the box: with it unchecked the remote
        // hardware list becomes visible.
        if (multicast)
            ckxAutoDetectHardware->setChecked(false);
        ckxAutoDetectHardware->setVisible(!multicast);
        cbxRemoteRxHardwareType->setVisible(!ckxAutoDetectHardware->isChecked());
        // isHidden() tells whether the list itself was hidden. isVisible() would also be false
        // while the page or its tab is off screen, and the label would then be hidden although its
        // list is due to appear.
        lblRemoteRxHardwareType->setVisible(!cbxRemoteRxHardwareType->isHidden());
    } else if (sender == ckxIPProfileMCastTx) {
        ShowAdditionalTxRoutes(!ckxIPProfileMCastTx->isChecked());
    } else if (sender == cbxRemoteTxHardwareType) {
        // "Auto" is offered just for the first hardware type. It is inserted only when absent, so
        // choosing that type twice does not add it twice, and removed only when present.
        const int autoIndex = cbxIPProfilePktSz->findText(QStringLiteral("Auto"));
        // The packet size shown stays what it was while the list changes.
        const QString shown = cbxIPProfilePktSz->currentText();
        if (cbxRemoteTxHardwareType->currentText() == QLatin1String(HardwareTypes[0].Text)) {
            if (autoIndex < 0)
                cbxIPProfilePktSz->insertItem(0, QStringLiteral("Auto"));
        } else if (autoIndex >= 0) {
            cbxIPProfilePktSz->removeItem(autoIndex);
        }
        // Inserting or removing an item can alter the current entry and with it the edit's text,
        // so the text saved above is written back. Setting it from code fires no textEdited, and
        // the record's packet size stays as it was.
        SetEditText(cbxIPProfilePktSz, shown);
    }
}

// Manual choice of the remote hardware makes sense only without autodetection. The label takes its
// state from the list, so the two cannot differ.
void TCassedoTallisar_IP_Profile_Page::ckxAutoDetectHardwareClick()
{
    cbxRemoteRxHardwareType->setVisible(!ckxAutoDetectHardware->isChecked());
    lblRemoteRxHardwareType->setVisible(!cbxRemoteRxHardwareType->isHidden());
}

// A refused number returns before the record is touched. An accepted one goes to Presets; this
// method does not write the codec texts itself.
void TCassedoTallisar_IP_Profile_Page::cbxIPProfileAudioProfileChange()
{
    TCassedoTallisar* unit = Unit();
    if (!unit)
        return;
    const int number = NumberPrefix(Bytes(cbxIPProfileAudioProfile->currentText()));
    if (RefuseAudioProfile(*unit, number))
        return;
    unit->Presets().EditIPProfileAudioProfile(number);
}

// Changes just the audio profile part of the page. The list and codec labels are set under the
// loading guard, then the record is fetched, given the new number and put back, so the operator's
// other unsent changes are kept.
void TCassedoTallisar_IP_Profile_Page::ShowIPProfileAudio(const TAudioProfile& audio)
{
    UnderLoading([&] {
        SelectOrShow(cbxIPProfileAudioProfile, Latin1(NumberedText(audio.Number, audio.Name)));
        ShowIPProfileCodecSettings(TCassedoTallisar_Presets::CodecSettingsOf(audio));
    });
    // The record takes the audio profile the list shows.
    if (TCassedoTallisar* unit = Unit()) {
        TIPProfile rec = unit->Presets().IPProfileEdit();
        rec.AudioProfile = NumberPrefix(Bytes(cbxIPProfileAudioProfile->currentText()));
        unit->Presets().ShowIPProfileEdit(rec);
    }
}

// Hides the rows without clearing them. The addresses and check marks stay in the widgets and are
// still read by ReadShown, so they reappear when multicast transmit is switched off.
void TCassedoTallisar_IP_Profile_Page::ShowAdditionalTxRoutes(bool visible)
{
    for (QWidget* w : { static_cast<QWidget*>(lblAdditionalTxRoutes), static_cast<QWidget*>(lblAdditionalTxRoutesIPAddr),
             static_cast<QWidget*>(lblAdditionalTxRoutesAudioonly) })
        w->setVisible(visible);
    for (QWidget* panel : panTxR)
        panel->setVisible(visible);
}

// Hands over the record twice: first as given, then as read back from the page. The read-back
// comes last, since it depends on the fields, the audio list and the hardware lists having been
// filled.
void TCassedoTallisar_IP_Profile_Page::ShowIPProfile(const TIPProfile& p, const TAudioProfile& audio)
{
    TCassedoTallisar* unit = Unit();
    if (unit)
        unit->Presets().ShowIPProfileEdit(p);
    Fill(p);
    UnderLoading([&] {
        SelectOrShow(cbxIPProfileAudioProfile, Latin1(NumberedText(audio.Number, audio.Name)));
        ShowIPProfileCodecSettings(TCassedoTallisar_Presets::CodecSettingsOf(audio));
        edtIPProfileMCastRx->setVisible(p.MulticastReceive != 0);
        labMulticastRx->setVisible(p.MulticastReceive != 0);
        ShowAdditionalTxRoutes(p.MulticastTransmit == 0);
        IPProfileChangeEvent(cbxRemoteTxHardwareType);
        ckxAutoDetectHardware->setVisible(p.MulticastReceive == 0);
        // The list is shown when autodetection is off, and also for multicast, where the
        // autodetect box itself is hidden. Autodetect 1 with multicast 0 hides it; autodetect 1
        // with multicast 1 shows it.
        const bool rxList = p.AutodetectHardware == 0 || p.MulticastReceive != 0;
        cbxRemoteRxHardwareType->setVisible(rxList);
        lblRemoteRxHardwareType->setVisible(rxList);
    });
    // The record is the profile as the page shows it: the hardware bytes of
    // the lists' texts, the first route's flag from Transmit, the QoS in the
    // spin's range, the numbers the lists' texts read as.
    if (unit) {
        // Starts from a copy of the profile because ReadShown writes only the fields that have a
        // widget. The others, such as the profile's number, must be carried over.
        TIPProfile shown = p;
        ReadShown(shown);
        unit->Presets().ShowIPProfileEdit(shown);
    }
}

// The reverse of the fill, field by field. A field bound in the constructor needs its line here
// too, or the record would keep the value given to ShowIPProfile instead of the one the page
// shows.
void TCassedoTallisar_IP_Profile_Page::ReadShown(TIPProfile& p) const
{
    const auto number = PresetListNumber;
    p.Name = Bytes(edtIPProfileName->text());
    p.AudioProfile = NumberPrefix(Bytes(cbxIPProfileAudioProfile->currentText()));
    p.UdpPort = number(cbxIPProfilePort->currentText());
    p.RxLatency = number(cbxIPProfileRxLatency->currentText());
    p.PacketSize = number(cbxIPProfilePktSz->currentText());
    p.ReceiveEnabled = ckxIPProfileEnableRx->isChecked();
    p.MasterRxMode = ckxIPSlaveRxMode->isChecked();
    p.MulticastReceive = ckxIPProfileMCastRx->isChecked();
    p.TransmitEnabled = ckxIPProfileEnableTx->isChecked();
    p.MulticastTransmit = ckxIPProfileMCastTx->isChecked();
    p.AutodetectHardware = ckxAutoDetectHardware->isChecked();
    p.MulticastReceiveAddress = Bytes(edtIPProfileMCastRx->text());
    p.Qos = speIPProfileQos->value();
    p.TxRoutes[0].Enabled = p.TransmitEnabled;
    p.TxRoutes[0].Address = Bytes(edtIPProfileIPAddrTx->text()).left(255);
    for (size_t r = 1; r < 8; ++r) {
        p.TxRoutes[r].Enabled = ckxIPProfileTxRoute[r - 1]->isChecked();
        p.TxRoutes[r].Address = Bytes(edtIPProfileIPAddrTxRoute[r - 1]->text()).left(255);
    }
    // Translates the two texts back into byte pairs. A text that matches no row leaves the bytes
    // already in p. A profile that arrived with third-party 1 and legacy 0 is shown as row 2 and
    // leaves here as (1, 1).
    for (const THardwareType& type : HardwareTypes) {
        if (cbxRemoteTxHardwareType->currentText() == QLatin1String(type.Text)) {
            p.RemoteTxThirdParty = type.ThirdParty;
            p.RemoteTxLegacy = type.Legacy;
        }
        if (cbxRemoteRxHardwareType->currentText() == QLatin1String(type.Text)) {
            p.RemoteRxThirdParty = type.ThirdParty;
            p.RemoteRxLegacy = type.Legacy;
        }
    }
}

void TCassedoTallisar_IP_Profile_Page::ShowIPProfileCodecSettings(const TCassedoTallisar_Codec_Settings& s)
{
    const TCodecTexts texts = CodecTextsOf(s, Unit());
    staIPProfileAlgo->setText(texts.Algorithm);
    staIPProfileRate->setText(texts.Rate);
    staIPProfileMPegMode->setText(texts.MpegMode);
    staIPProfileMpegRate->setText(texts.SampleRate);
}

// Refilling makes the first entry current whatever was chosen before, so a profile has to be shown
// again afterwards for the lists to match it. The record's bytes are not touched, as no activated
// signal fires.
void TCassedoTallisar_IP_Profile_Page::SetRemoteHardwareTypes(const QList<QByteArray>& texts)
{
    for (QComboBox* list : { cbxRemoteTxHardwareType, cbxRemoteRxHardwareType }) {
        list->clear();
        for (const QByteArray& text : texts)
            list->addItem(Latin1(text));
    }
}

// Clearing also empties the edit, and the first size added then becomes the text shown. Nothing is
// stored by this, since the bound store listens to the operator's input alone.
void TCassedoTallisar_IP_Profile_Page::SetPacketSizeList(const QList<QByteArray>& sizes)
{
    cbxIPProfilePktSz->clear();
    for (const QByteArray& size : sizes)
        cbxIPProfilePktSz->addItem(Latin1(size));
}

// The name is expected in the plural with a one-letter ending. "IP Profiles" becomes the tab text
// as it is, and the labels drop the last letter to read "IP Profile :" and "IP Profile Description
// :". An empty name leaves the captions unchanged.
void TCassedoTallisar_Preset_Pages::SetIPProfileCaption(const QByteArray& name)
{
    if (name.isEmpty())
        return;
    const QString full = Latin1(name);
    const QString shortName = full.left(full.size() - 1);
    m_form.pgcConnectionSetup->setTabText(m_form.pgcConnectionSetup->indexOf(m_form.tshIPProfiles), full);
    IPProfiles->labIpPresetNo->setText(shortName + QStringLiteral(" :"));
    IPProfiles->labIpProfileIdentifier->setText(shortName + QStringLiteral(" :"));
    IPProfiles->labIpProfilesDesc->setText(shortName + QStringLiteral(" Description :"));
}

// Forms the singular like SetIPProfileCaption, by dropping the last letter.
void TCassedoTallisar_Preset_Pages::SetSpeedDialCaption(const QByteArray& name)
{
    if (name.isEmpty())
        return;
    const QString full = Latin1(name);
    const QString shortName = full.left(full.size() - 1);
    m_form.pgcConnectionSetup->setTabText(m_form.pgcConnectionSetup->indexOf(m_form.tshSpeedDials), full);
    SpeedDials->labDialPresetNo->setText(shortName + QStringLiteral(" :"));
    // These labels are not members of the speed dial page, so they are looked up by name in the
    // window and skipped when the window has none.
    for (const char* other : { "labDialPresetSelected", "labDialPresetSelected_2" })
        if (auto* label = m_form.Control<QLabel>(other))
            label->setText(shortName + QStringLiteral(" :"));
    SpeedDials->labDialPresetsName->setText(shortName + QStringLiteral(" Description :"));
}

// ---- Speed dials ------------------------------------------------------------------------------------

void TCassedoTallisar_Preset_Pages::ShowDialNumberRows(int count, QWidget* panel)
{
    // Shows as many dial rows as there are channels, going by each widget's "Tag" property. With
    // count 2, rows 1 and 2 are visible and 3 to 8 are hidden, their numbers kept. A widget
    // without the property reads as tag 0: such a label is left alone, while such an edit stays
    // visible for a count of 0 or more.
    if (!panel)
        return;
    for (QWidget* w : panel->findChildren<QWidget*>()) {
        const int tag = w->property("Tag").toInt();
        if (qobject_cast<QLineEdit*>(w))
            w->setVisible(tag <= count);
        else if (qobject_cast<QLabel*>(w) && tag > 0)
            w->setVisible(tag <= count);
    }
}

TCassedoTallisar_Speed_Dial_Page::TCassedoTallisar_Speed_Dial_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Record_Page(host, "pnlSpeedDials", "Speed dial edit")
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* head = new QHBoxLayout;
    labDialPresetNo = Make<QLabel>(this, "labDialPresetNo", "Speed Dial :");
    speISDNSpeedDialNo = Spin(this, "speISDNSpeedDialNo", 0, 149);
    labDialPresetsName = Make<QLabel>(this, "labDialPresetsName", "Speed Dial Description :");
    edtISDNDestName = AddField<QLineEdit>(this, TextRow("edtISDNDestName", &TISDN_SpeedDial::Name, 32767));
    sbtISDNSpeedDialClr = Make<QPushButton>(this, "sbtISDNSpeedDialClr", "Clear");
    for (QWidget* w : std::initializer_list<QWidget*> { labDialPresetNo, speISDNSpeedDialNo, labDialPresetsName,
             edtISDNDestName, sbtISDNSpeedDialClr })
        head->addWidget(w);
    top->addLayout(head);

    auto* body = new QHBoxLayout;
    top->addLayout(body);
    panSpeedDialNumbers = Make<QWidget>(this, "panSpeedDialNumbers");
    QGridLayout* numbers = Grid(panSpeedDialNumbers);
    for (int i = 1; i <= 8; ++i) {
        auto* label = Make<QLabel>(panSpeedDialNumbers, QStringLiteral("labISDNDial%1").arg(i), QStringLiteral("%1.").arg(i));
        label->setProperty("Tag", i);
        // The row number i starts at 1 and serves the operator and the "Tag" property; the
        // record's array starts at 0. The index is captured by value because the row's functions
        // outlive the loop.
        const size_t line = size_t(i - 1);
        auto* edit = LineEdit(panSpeedDialNumbers, "", 32);
        edit->setObjectName(QStringLiteral("edtISDNDial%1").arg(i));
        edit->setProperty("Tag", i);
        Bind(edit,
            TextRow(
                "", [line](const TISDN_SpeedDial& d) { return d.DialNumbers[line]; },
                [line](TISDN_SpeedDial& d, const QByteArray& text) { d.DialNumbers[line] = text; }, 32));
        numbers->addWidget(label, i - 1, 0);
        numbers->addWidget(edit, i - 1, 1);
        edtISDNDial[line] = edit;
    }
    body->addWidget(panSpeedDialNumbers);

    auto* codec = Make<QGroupBox>(this, "gbxSpeedDialCodec", "Codec Settings");
    QGridLayout* grid = Grid(codec);
    cbxSpeedDialsAudio = Make<QComboBox>(codec, "cbxSpeedDialsAudio");
    cbxSpeedDialsAudio->setEditable(true);
    grid->addWidget(new QLabel(QStringLiteral("Audio Profile :"), codec), 0, 0);
    grid->addWidget(cbxSpeedDialsAudio, 0, 1);
    staSDAlgo = Make<QLabel>(codec, "staSDAlgo");
    staSDRate = Make<QLabel>(codec, "staSDRate");
    staSDIMux = Make<QLabel>(codec, "staSDIMux");
    staSDMPegMode = Make<QLabel>(codec, "staSDMPegMode");
    staSDMPegRate = Make<QLabel>(codec, "staSDMPegRate");
    int row = 1;
    for (auto [caption, label] : { std::pair { "Algorithm :", staSDAlgo }, { "Rate :", staSDRate },
             { "IMUX :", staSDIMux }, { "Mode :", staSDMPegMode }, { "Sample Rate :", staSDMPegRate } }) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), codec), row, 0);
        grid->addWidget(label, row++, 1);
    }
    lblAudioNonISDN = Make<QLabel>(codec, "lblAudioNonISDN", QString::fromLatin1(NonIsdnText));
    lblAudioNonISDN->setStyleSheet(QStringLiteral("color: red;"));
    lblAudioNonISDN->setWordWrap(true);
    lblAudioNonISDN->hide();
    grid->addWidget(lblAudioNonISDN, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    body->addWidget(codec);

    connect(speISDNSpeedDialNo, &QSpinBox::valueChanged, this,
        &TCassedoTallisar_Speed_Dial_Page::speISDNSpeedDialNoChange);
    connect(cbxSpeedDialsAudio, &QComboBox::activated, this,
        &TCassedoTallisar_Speed_Dial_Page::cbxSpeedDialsAudioChange);
}

// Keeps the number spin's enabled state across the fill, as the IP profile page does, because the
// spin selects the record and is not part of it.
void TCassedoTallisar_Speed_Dial_Page::Fill(const TISDN_SpeedDial& rec)
{
    const bool browse = speISDNSpeedDialNo->isEnabled();
    FillFields(rec);
    speISDNSpeedDialNo->setEnabled(browse);
}

void TCassedoTallisar_Speed_Dial_Page::speISDNSpeedDialNoChange(int value)
{
    TCassedoTallisar* unit = Unit();
    if (!unit || unit->Destroying() || Updating())
        return;
    // Taken before the unit moves, so that it still names the speed dial the edit belongs to. The
    // edit is dropped only when the unit ends up showing another number.
    const int pending = unit->PendingSpeedDialEdit;
    unit->Calls().ShowSpeedDialNumber(value);
    if (pending >= 0 && pending != unit->Calls().ShownSpeedDial)
        unit->ClearPendingEdits(false, false, true, false);
    // The name and numbers of the speed dial now shown, as the unit holds it.
    if (const TISDN_SpeedDial* dial = unit->GetSpeedDial(unit->Calls().ShownSpeedDial)) {
        // A speed dial can name an audio profile the unit does not hold. An empty profile with 0
        // channels is then passed on, which ShowSpeedDial turns into the "not set" display.
        const TAudioProfile* audio = unit->GetAudioProfile(dial->AudioProfile);
        ShowSpeedDial(*dial, audio ? *audio : TAudioProfile(), audio ? IsdnChannelCount(audio->Rate) : 0);
    } else {
        // Nothing to show: the page keeps what it shows for the number chosen.
        TISDN_SpeedDial rec = unit->Presets().SpeedDialEdit();
        // Just the number in the record changes, so the name and dial numbers on the page will
        // belong to the newly chosen entry when they are stored.
        rec.Number = value;
        unit->Presets().ShowSpeedDialEdit(rec);
    }
}

// The list's text carries the profile number at its front. Once accepted, Presets returns how many
// dial rows the profile needs, and the panel is cut to that count.
void TCassedoTallisar_Speed_Dial_Page::cbxSpeedDialsAudioChange()
{
    TCassedoTallisar* unit = Unit();
    if (!unit || unit->Destroying() || Updating())
        return;
    // A number outside the unit's table is refused with a beep.
    const int number = NumberPrefix(Bytes(cbxSpeedDialsAudio->currentText()));
    if (RefuseAudioProfile(*unit, number))
        return;
    const int count = unit->Presets().EditSpeedDialAudioProfile(number);
    TCassedoTallisar_Preset_Pages::ShowDialNumberRows(count, panSpeedDialNumbers);
}

void TCassedoTallisar_Speed_Dial_Page::ShowSpeedDial(
    const TISDN_SpeedDial& dial, const TAudioProfile& audio, int channels)
{
    // The record is the speed dial of the number shown, with the audio
    // profile the list shows ("Profile not set!" reads as 0).
    TISDN_SpeedDial rec = dial;
    // The number comes from the spin and not from the dial passed in, so the record always belongs
    // to the entry the operator sees selected.
    rec.Number = speISDNSpeedDialNo->value();
    rec.AudioProfile = channels <= 0 ? NumberPrefix(ProfileNotSetText) : audio.Number;
    if (TCassedoTallisar* unit = Unit())
        unit->Presets().ShowSpeedDialEdit(rec);
    Fill(rec);
    UnderLoading([&] {
        lblAudioNonISDN->hide();
        // Zero channels or fewer means there is no usable audio profile: the codec labels are
        // blanked, and all eight dial rows stay open because no channel count limits them.
        if (channels <= 0) {
            ClearSpeedDialCodecSettings();
            cbxSpeedDialsAudio->setCurrentIndex(-1);
            cbxSpeedDialsAudio->setEditText(QString::fromLatin1(ProfileNotSetText));
            TCassedoTallisar_Preset_Pages::ShowDialNumberRows(8, panSpeedDialNumbers);
        } else {
            TCassedoTallisar_Preset_Pages::ShowDialNumberRows(channels, panSpeedDialNumbers);
            const QString text = Latin1(NumberedText(audio.Number, audio.Name));
            const int index = cbxSpeedDialsAudio->findText(text);
            cbxSpeedDialsAudio->setCurrentIndex(index);
            // Index -1 has just blanked the edit, so the text is written after it. On this path
            // the ISDN warning is considered only for a profile missing from the list; one found
            // there leaves the warning hidden.
            if (index < 0) {
                cbxSpeedDialsAudio->setEditText(text);
                lblAudioNonISDN->setVisible(audio.IsdnApplicable == 0);
            }
            ShowSpeedDialCodecSettings(TCassedoTallisar_Presets::CodecSettingsOf(audio));
        }
    });
}

void TCassedoTallisar_Speed_Dial_Page::ShowSpeedDialCodecSettings(const TCassedoTallisar_Codec_Settings& s)
{
    const TCodecTexts texts = CodecTextsOf(s, Unit());
    staSDAlgo->setText(texts.Algorithm);
    staSDRate->setText(texts.Rate);
    staSDIMux->setText(texts.Imux);
    staSDMPegMode->setText(texts.MpegMode);
    staSDMPegRate->setText(texts.SampleRate);
}

void TCassedoTallisar_Speed_Dial_Page::ClearSpeedDialCodecSettings()
{
    for (QLabel* label : { staSDAlgo, staSDRate, staSDIMux, staSDMPegMode, staSDMPegRate })
        label->setText(QStringLiteral("  "));
}

// Updates the page for a change of audio profile alone, leaving the name and dial numbers in
// place. A missing unit, a negative number and a number the unit does not hold are treated alike
// as no profile.
void TCassedoTallisar_Speed_Dial_Page::ShowSpeedDialAudio(int number, int channels)
{
    TCassedoTallisar* unit = Unit();
    const TAudioProfile* audio = unit && number >= 0 ? unit->GetAudioProfile(number) : nullptr;
    if (!audio) {
        // No audio profile: every dial row, and no codec texts.
        ClearSpeedDialCodecSettings();
        lblAudioNonISDN->hide();
        TCassedoTallisar_Preset_Pages::ShowDialNumberRows(8, panSpeedDialNumbers);
        return;
    }
    // A profile was found, so the unit exists and is not tested again. The record is fetched and
    // put back with one field changed, which keeps the operator's other edits.
    TISDN_SpeedDial rec = unit->Presets().SpeedDialEdit();
    rec.AudioProfile = audio->Number;
    unit->Presets().ShowSpeedDialEdit(rec);
    SelectOrShow(cbxSpeedDialsAudio, Latin1(NumberedText(audio->Number, audio->Name)));
    ShowSpeedDialCodecSettings(TCassedoTallisar_Presets::CodecSettingsOf(*audio));
    lblAudioNonISDN->setVisible(audio->IsdnApplicable == 0);
    // A channel count of 0 must not hide the whole panel, so it falls back to all eight rows.
    TCassedoTallisar_Preset_Pages::ShowDialNumberRows(channels > 0 ? channels : 8, panSpeedDialNumbers);
}

// ---- SIP Address Book -------------------------------------------------------------------------------

TCassedoTallisar_Address_Book_Page::TCassedoTallisar_Address_Book_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Record_Page(host, "pnlSipAddressBook", "SIP address book edit")
{
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    // The upper bound is one less than the editable entry count because entries are numbered from
    // 0.
    sedSipUserIndex = Spin(this, "sedSipUserIndex", 0, TCassedoTallisar_Presets::SipAddressBookEditable - 1);
    edtSipUserName
        = AddField<QLineEdit>(this, TextRow("edtSipUserName", &TCassedoTallisar_SIP_Address_Book_Entry::Address, 63));
    row->addWidget(new QLabel(QStringLiteral("Entry :"), this));
    row->addWidget(sedSipUserIndex);
    row->addWidget(new QLabel(QStringLiteral("SIP Address :"), this));
    row->addWidget(edtSipUserName, 1);
    top->addLayout(row);
    top->addStretch();
    connect(sedSipUserIndex, &QSpinBox::valueChanged, this, &TCassedoTallisar_Address_Book_Page::SelectEntry);
}

// Runs when the operator picks another entry. The pending edit is dropped only after the new entry
// was really shown; during an update or without a unit ShowEntry returns false and the edit
// survives. A true result also means that Unit() is not null here.
void TCassedoTallisar_Address_Book_Page::SelectEntry()
{
    if (ShowEntry())
        Unit()->ClearPendingEdits(false, false, false, true);
}

void TCassedoTallisar_Address_Book_Page::ShowHeldEntry()
{
    // The operator's typing, not yet sent, is kept: a fill runs on every
    // reply of the IP card's settings.
    if (Unit() && Unit()->PendingSipEntryEdit < 0)
        ShowEntry();
}

// Selects the entry in Presets first, because AddressBookEdit then returns the record for that
// selection. Returns false, with the page unchanged, when there is no unit, it is being destroyed
// or the window is updating.
bool TCassedoTallisar_Address_Book_Page::ShowEntry()
{
    TCassedoTallisar* unit = Unit();
    if (!unit || unit->Destroying() || Updating())
        return false;
    TCassedoTallisar_Presets& presets = unit->Presets();
    presets.SelectAddressBookEntry(sedSipUserIndex->value());
    Fill(presets.AddressBookEdit());
    return true;
}

// ---- List fillers ------------------------------------------------------------------------------------

void TCassedoTallisar_Preset_Pages::ClearSpeedDialLists()
{
    // These lists belong to other parts of the window and are found by name, so one that does not
    // exist is skipped. AddSpeedDialEntry names the same three: a list filled there but not
    // cleared here would gain duplicates at each refill.
    for (const char* name : { "cbxSpeedDialsSelection", "cbxSpeedDialBackup", "cbxSpeedDialsSelection_2" })
        if (auto* box = m_form.Control<QComboBox>(name)) {
            box->clear();
            box->setCurrentText(QString());
        }
    PanicDial->cmbPanicDialNumber->clear();
    // The ISDN panic dial lists are touched only for a unit with that feature, and
    // AddSpeedDialEntry tests the same condition. The single number list above is handled for each
    // unit.
    const bool panic = Unit() && Unit()->SupportsPanicDial();
    if (panic)
        for (QComboBox* box : PanicDial->cmbPanicDialISDN)
            box->clear();
}

void TCassedoTallisar_Preset_Pages::AddSpeedDialEntry(const QByteArray& text)
{
    for (const char* name : { "cbxSpeedDialsSelection", "cbxSpeedDialBackup", "cbxSpeedDialsSelection_2" })
        if (auto* box = m_form.Control<QComboBox>(name))
            box->addItem(Latin1(text));
    PanicDial->cmbPanicDialNumber->addItem(Latin1(text));
    if (Unit() && Unit()->SupportsPanicDial())
        for (QComboBox* box : PanicDial->cmbPanicDialISDN)
            box->addItem(Latin1(text));
}

void TCassedoTallisar_Preset_Pages::ClearIPProfileLists()
{
    // Unlike the speed dial lists, these keep their text. clear() empties the edit too, so the
    // text is read beforehand and written back. A fixed list is left out, as it cannot show a text
    // that is not among its items.
    for (const char* name : { "cbxIPConnectProfile", "cbxIPProfileBackup" })
        if (auto* box = m_form.Control<QComboBox>(name)) {
            // The texts stay.
            const QString text = box->currentText();
            box->clear();
            if (box->isEditable())
                box->setEditText(text);
        }
    if (Unit() && Unit()->SupportsPanicDial())
        for (QComboBox* box : PanicDial->cmbPanicDialIP)
            box->clear();
}

void TCassedoTallisar_Preset_Pages::AddIPProfileEntry(const QByteArray& text)
{
    // The names and the panic dial condition must stay the same as in ClearIPProfileLists, so that
    // each list filled here has been emptied first.
    for (const char* name : { "cbxIPConnectProfile", "cbxIPProfileBackup" })
        if (auto* box = m_form.Control<QComboBox>(name))
            box->addItem(Latin1(text));
    if (Unit() && Unit()->SupportsPanicDial())
        for (QComboBox* box : PanicDial->cmbPanicDialIP)
            box->addItem(Latin1(text));
}

// ---- The window's part ----------------------------------------------------------------------------

void TCassedoTallisar_Form::BuildPresetPages()
{
    // Must run before the window's other preset methods, which with the exception of
    // ShowSipAddressBookEntry use PresetPages without a test. The pointers copied afterwards are
    // second names for widgets the pages own, so they can be taken only once Build has created the
    // pages.
    PresetPages = new TCassedoTallisar_Preset_Pages(*this);
    PresetPages->Build();
    // The frame's lock-down and the unit's set-up steps name these.
    speIPProfileNo = PresetPages->IPProfiles->speIPProfileNo;
    speISDNSpeedDialNo = PresetPages->SpeedDials->speISDNSpeedDialNo;
    edtIPProfileName = PresetPages->IPProfiles->edtIPProfileName;
    cbxIPProfilePort = PresetPages->IPProfiles->cbxIPProfilePort;
    edtISDNDestName = PresetPages->SpeedDials->edtISDNDestName;
    cbxSpeedDialsAudio = PresetPages->SpeedDials->cbxSpeedDialsAudio;
    sbtISDNSpeedDialClr = PresetPages->SpeedDials->sbtISDNSpeedDialClr;
}

// Shows the whole held profile only while the unit is showing one and still holds that number.
// Otherwise just the audio profile is replaced, so the rest of the operator's edit stays. The
// first argument is not used.
void TCassedoTallisar_Form::ShowIPProfile(const QByteArray&, TAudioProfile audioProfile)
{
    const TIPProfile* held = m_unit ? m_unit->GetIPProfile(m_unit->Calls().ShownIPProfile) : nullptr;
    if (m_unit && m_unit->Calls().ShowingIPProfile && held)
        PresetPages->IPProfiles->ShowIPProfile(*held, audioProfile);
    else
        PresetPages->IPProfiles->ShowIPProfileAudio(audioProfile);
}

void TCassedoTallisar_Form::ShowIPProfile(TIPProfile profile, TAudioProfile audioProfile)
{
    PresetPages->IPProfiles->ShowIPProfile(profile, audioProfile);
}

void TCassedoTallisar_Form::ShowSpeedDial(TISDN_SpeedDial speedDial, TAudioProfile audioProfile, int channels)
{
    PresetPages->SpeedDials->ShowSpeedDial(speedDial, audioProfile, channels);
}

void TCassedoTallisar_Form::ShowSpeedDialAudioProfile(int audioProfile, int channels)
{
    PresetPages->SpeedDials->ShowSpeedDialAudio(audioProfile, channels);
}

// Takes the same path as a profile from the unit, so Presets receives the record again as the page
// shows it.
void TCassedoTallisar_Form::ShowEditedIPProfile(TIPProfile profile, TAudioProfile audioProfile)
{
    PresetPages->IPProfiles->ShowIPProfile(profile, audioProfile);
}

// Copies the record from Presets, which the bound fields and ShowIPProfile keep in step with the
// page. Without a unit it returns false and leaves the caller's profile unchanged.
bool TCassedoTallisar_Form::ReadIPProfileEditor(TIPProfile& profile) const
{
    if (!m_unit)
        return false;
    profile = m_unit->Presets().IPProfileEdit();
    return true;
}

// Works like ReadIPProfileEditor: on false the caller's speed dial has not been written.
bool TCassedoTallisar_Form::ReadSpeedDialEditor(TISDN_SpeedDial& speedDial) const
{
    if (!m_unit)
        return false;
    speedDial = m_unit->Presets().SpeedDialEdit();
    return true;
}

QByteArray TCassedoTallisar_Form::SipUserNameText() const
{
    return m_unit ? m_unit->Presets().AddressBookEdit().Address : QByteArray();
}

// The test allows a call before BuildPresetPages has run. ShowHeldEntry then decides whether an
// unsent edit keeps the page from being refilled.
void TCassedoTallisar_Form::ShowSipAddressBookEntry()
{
    if (PresetPages)
        PresetPages->AddressBook->ShowHeldEntry();
}

void TCassedoTallisar_Form::HideProfileInvalidButton() { PresetPages->IPProfiles->btnIPProfileInvalid->hide(); }

void TCassedoTallisar_Form::SetIPProfileCaption(const QByteArray& name) { PresetPages->SetIPProfileCaption(name); }

void TCassedoTallisar_Form::SetSpeedDialCaption(const QByteArray& name) { PresetPages->SetSpeedDialCaption(name); }

void TCassedoTallisar_Form::SetRemoteHardwareTypes(const QList<QByteArray>& texts)
{
    PresetPages->IPProfiles->SetRemoteHardwareTypes(texts);
}

void TCassedoTallisar_Form::SetPacketSizeList(const QList<QByteArray>& sizes) { PresetPages->IPProfiles->SetPacketSizeList(sizes); }

void TCassedoTallisar_Form::ClearIPProfileLists() { PresetPages->ClearIPProfileLists(); }

void TCassedoTallisar_Form::AddIPProfileEntry(const QByteArray& text) { PresetPages->AddIPProfileEntry(text); }

void TCassedoTallisar_Form::ClearSpeedDialLists() { PresetPages->ClearSpeedDialLists(); }

void TCassedoTallisar_Form::AddSpeedDialEntry(const QByteArray& text) { PresetPages->AddSpeedDialEntry(text); }

void TCassedoTallisar_Form::ShowPanicDialSettings() { PresetPages->PanicDial->FillFromUnit(); }

// Both tests are needed: the tab control remembers its current tab even while the window shows
// another panel than Connection.
bool TCassedoTallisar_Form::IsPanicDialPageShown() const
{
    return pgcConnectionSetup->currentWidget() == tshPanicDial && ShownSlot == int(TPanelId::Connection);
}

void TCassedoTallisar_Form::ShowDialNumberRows(int count, QWidget* panel)
{
    TCassedoTallisar_Preset_Pages::ShowDialNumberRows(count, panel);
}

void TCassedoTallisar_Form::ShowAdditionalTxRoutes(bool visible) { PresetPages->IPProfiles->ShowAdditionalTxRoutes(visible); }

// The label is looked up by name, and a window without it ignores the call. The text is set even
// when the label is being hidden.
void TCassedoTallisar_Form::ShowPanicDialInOperation(const QByteArray& text, bool visible)
{
    if (auto* label = Control<QLabel>("lblPanicDialInOperation")) {
        label->setText(QString::fromLatin1(text));
        label->setVisible(visible);
    }
}
