/*
 * Builds the stream dialog and keeps each control in step with one working copy, m_route. Creation
 * fills the lists, shows the copy and then sets which controls are enabled and visible. From then
 * on each handler writes its field into the copy, and those whose choice affects other controls
 * refill lists or call UpdateControls. m_filling marks the time in which code writes the controls,
 * so that signals raised by this do not store values the operator never chose. The unit is only
 * read here, and the caller takes the copy after OK.
 */
#include "kova_window/Route_Configuration_Form.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Page_Control.h"

#include "kova/Kova_Messages.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_Dialog_Support.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/SAP_Session_Frame.h"
#include "ui/widgets/IPAddressEdit.h"
#include "ui/widgets/Laid_Out_Size.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <QtEndian>
#include <algorithm>
#include <optional>
#include <utility>

using namespace KovaStreamDialog;
using namespace KovaIPPanelSupport;
namespace S = KovaStream;

namespace {

QStringList Items(const QByteArrayList& items)
{
    QStringList out;
    for (const QByteArray& b : items)
        out << Text(b);
    return out;
}

// Fills the list before any signal is connected to it, so the first item becomes current without a
// handler running.
QComboBox* List(QWidget* parent, const char* name, const QByteArrayList& items)
{
    auto* c = Named(new QComboBox(parent), name);
    c->addItems(Items(items));
    return c;
}

// Start is only the text shown until the stream's own value is written there. NoInsert keeps a
// typed value out of the drop-down list when the operator presses Enter, so item positions stay
// those of the rules.
QComboBox* EditList(QWidget* parent, const char* name, const QByteArrayList& items, const char* start)
{
    QComboBox* c = List(parent, name, items);
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setEditText(QLatin1String(start));
    return c;
}

// The operator types (or pastes) no more than Max characters into an
// edit: a key that would make the text longer is swallowed. A longer text
// that a list choice or the program puts there stays whole, and deleting
// from it is still allowed.
class TTypedLengthLimit : public QObject {
public:
    // The edit is also the parent and deletes the filter with itself, so the caller need not keep
    // the pointer.
    TTypedLengthLimit(QLineEdit* edit, int max) : QObject(edit), m_edit(edit), m_max(max)
    {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only key presses are judged. Text set by the program or by a list choice never passes
        // here, which is how a text longer than Max can stand in the edit.
        if (event->type() != QEvent::KeyPress)
            return false;
        // For the paste shortcut the key's own text says nothing about the length to come, so the
        // clipboard's text is measured instead.
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString inserted = key->matches(QKeySequence::Paste) ? QGuiApplication::clipboard()->text() : key->text();
        // Keys without printable text, such as arrows, Backspace and Delete, go through, so a text
        // that is too long can still be shortened.
        if (inserted.isEmpty() || !inserted.front().isPrint())
            return false;
        // True swallows the key. Selected text counts as gone because the insertion replaces it:
        // with Max 4 and "Port 0" (6 characters), typing "1" gives 6 - 0 + 1 = 7 and is refused,
        // but with all of it selected 6 - 6 + 1 = 1 passes.
        return m_edit->text().size() - m_edit->selectedText().size() + inserted.size() > m_max;
    }

private:
    QLineEdit* m_edit;
    int m_max;
};

// Clearing loses the selection, and in an editable list the text too; adding to the empty list
// then makes its first item current. An editable list reports both as text changes, so callers set
// m_filling first and afterwards put back the selection or text they need.
void Refill(QComboBox* c, const QByteArrayList& items)
{
    c->clear();
    c->addItems(Items(items));
}

QLabel* Heading(QWidget* parent, const QString& text)
{
    auto* l = new QLabel(text, parent);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

// The order matters. ShowRoute looks up the SIP user in the indexes FillSipUsers collects, and it
// selects items in lists that ApplyCapabilities has refilled; run earlier, its selections would be
// lost. The constructor is private, so a caller cannot get a dialog that has skipped these steps.
std::unique_ptr<TRouteConfiguration_Form> TRouteConfiguration_Form::CreateForRoute(
    TKova* unit, int count, const TKova_IP_Route& route)
{
    std::unique_ptr<TRouteConfiguration_Form> form(new TRouteConfiguration_Form(unit, count, route));
    form->FillSipUsers();
    form->ApplyCapabilities();
    form->FillChannels();
    form->ShowRoute();
    form->UpdateControls();
    return form;
}

// The slot is read once, so the dialog stays with the card selected at opening even if the
// selection moves later. Without a unit the slot is 0, which is no IP slot, and the card's
// features and lists are then not asked for.
TRouteConfiguration_Form::TRouteConfiguration_Form(TKova* unit, int count, const TKova_IP_Route& route)
    : m_unit(unit), m_slot(unit ? unit->SelectedSlot() : 0), m_count(count), m_route(route)
{
    setObjectName(QStringLiteral("RouteConfiguration_Form"));
    setWindowTitle(QStringLiteral("Configure Stream"));
    // 418 x 491 at least, and as high as the rows the card's features
    // show need.
    HoldLaidOutSize(*this, QSize(418, 491));
    // The features are asked for once, after m_unit and m_slot are set because Has reads both.
    // ApplyCapabilities and StreamTypeChanged later work from this stored answer.
    m_features = TStream_Dialog_Features::From([this](int f) { return Has(f); });
    // The title is fetched through a function when it is needed, not copied here.
    ShowBox = KovaDialogSupport::ModalBox(this, [this] { return windowTitle(); });
    RunSapSessionDialog = [](TSAP_Session_Selection_Form& dialog) { return ExecModal(dialog) == QDialog::Accepted; };
    BuildControls();
    // A read-only view may look but not change: the caller refuses to store
    // what such a dialog returns, and the dialog offers nothing to change.
    if (m_unit && m_unit->ReadOnlyView()) {
        tshBasic->setEnabled(false);
        btnOK->setEnabled(false);
    }
}

// False for every feature when the unit is gone or the slot is not 7 or 8, so the unit is not
// asked about such a slot.
bool TRouteConfiguration_Form::Has(int feature) const
{
    return m_unit && IsIPSlot() && m_unit->HasFeature(m_slot, feature);
}

// Creates the controls with provisional contents; nothing here reads m_route. The signals are
// connected last, because start texts such as "5000" or "50" would otherwise run the handlers and
// overwrite the stream's values while m_filling is still false.
void TRouteConfiguration_Form::BuildControls()
{
    auto* layout = new QVBoxLayout(this);
    PageControl1 = Named(new TPageControl(this), "PageControl1");
    tshBasic = Named(new QWidget, "tshBasic");
    PageControl1->addTab(tshBasic, QStringLiteral("Stream"));
    layout->addWidget(PageControl1);

    auto* page = new QVBoxLayout(tshBasic);
    page->setSpacing(3);
    page->addWidget(Heading(tshBasic, QStringLiteral("Stream Basics")));

    pnlStreamName = Named(new QWidget(tshBasic), "pnlStreamName");
    auto* nameRow = new QHBoxLayout(pnlStreamName);
    nameRow->setContentsMargins(0, 0, 0, 0);
    nameRow->addWidget(new QLabel(QStringLiteral("Stream Name"), pnlStreamName));
    edtStreamName = Named(new QLineEdit(pnlStreamName), "edtStreamName");
    edtStreamName->setMaxLength(S::NameLimit);
    nameRow->addWidget(edtStreamName, 1);
    page->addWidget(pnlStreamName);

    auto* main = Named(new QWidget(tshBasic), "pnlMain");
    auto* grid = new QGridLayout(main);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setVerticalSpacing(2);
    int row = 0;
    // Both helpers advance the same row counter, so the order of the calls is the order on screen.
    auto add = [&](const QString& label, QWidget* w) {
        grid->addWidget(new QLabel(label, main), row, 0);
        grid->addWidget(w, row++, 1);
    };
    auto heading = [&](const QString& text) { grid->addWidget(Heading(main, text), row++, 0, 1, 2); };

    cmbRouteType = List(main, "cmbRouteType", StreamTypeItems());
    add(QStringLiteral("Stream Type"), cmbRouteType);
    // The empty feature set is a placeholder. ApplyCapabilities refills this list and the
    // addressing list with what the card offers.
    cmbDirection = List(main, "cmbDirection", DirectionItems({}));
    add(QStringLiteral("Direction"), cmbDirection);
    cmbCastingMode = List(main, "cmbCastingMode", CastingItems(S::ModeIP));
    add(QStringLiteral("Casting Mode"), cmbCastingMode);
    heading(QStringLiteral("Addressing"));
    auto* rule = new QFrame(main);
    rule->setFrameShape(QFrame::HLine);
    grid->addWidget(rule, row++, 0, 1, 2);
    cmbAddressingMode = List(main, "cmbAddressingMode", AddressingItems({}));
    add(QStringLiteral("Mode"), cmbAddressingMode);

    // The IP address, the SIP user and the SAP session with its button share one row.
    // UpdateControls shows those that fit the stream.
    auto* address = new QWidget(main);
    auto* addressRow = new QHBoxLayout(address);
    addressRow->setContentsMargins(0, 0, 0, 0);
    edtIPAddress = Named(new TIPAddressEdit(address), "edtIPAddress");
    cmbSipUser = List(address, "cmbSipUser", {});
    cmbSapSession = Named(new QLineEdit(address), "cmbSapSession");
    // The operator cannot type a session; the text changes when ShowRoute writes it, after a
    // choice made through the button.
    cmbSapSession->setReadOnly(true);
    btnSapSession = Named(new QToolButton(address), "btnSapSession");
    btnSapSession->setText(QStringLiteral("..."));
    addressRow->addWidget(edtIPAddress);
    addressRow->addWidget(cmbSipUser, 1);
    addressRow->addWidget(cmbSapSession, 1);
    addressRow->addWidget(btnSapSession);
    add(QStringLiteral("Address"), address);

    cmbIPPort = EditList(main, "cmbIPPort", PortItems(S::TypeAudio, false), "5000");
    cmbIPPort->lineEdit()->setMaxLength(6);
    add(QStringLiteral("Port"), cmbIPPort);

    heading(QStringLiteral("Channels"));
    auto* channels = new QWidget(main);
    auto* channelRow = new QHBoxLayout(channels);
    channelRow->setContentsMargins(0, 0, 0, 0);
    cmbChannels = List(channels, "cmbChannels", ChannelItems(S::TypeAudio, S::Transmit));
    cmbSubChannels = List(channels, "cmbSubChannels", SubChannelItems());
    channelRow->addWidget(cmbChannels, 1);
    channelRow->addWidget(cmbSubChannels, 1);
    grid->addWidget(channels, row++, 0, 1, 2);

    heading(QStringLiteral("Advanced"));
    cmbTTL = EditList(main, "cmbTTL", TTLItems(), "1");
    add(QStringLiteral("TTL"), cmbTTL);
    cmbQoS = EditList(main, "cmbQoS", QoSItems(), "0");
    add(QStringLiteral("QoS"), cmbQoS);
    cmbPacketSize = EditList(main, "cmbPacketSize", PacketSizeItems(), "Auto");
    add(QStringLiteral("Packet Size"), cmbPacketSize);
    cmbEthPort = EditList(main, "cmbEthPort", EthernetPortItems(), "Port 0");
    cmbEthPort->setCompleter(nullptr); // only what the operator types
    // A maximum length on the edit itself would cut the item "Port 0" to four characters when it
    // is chosen. The filter limits only what is typed or pasted with the keyboard.
    new TTypedLengthLimit(cmbEthPort->lineEdit(), 4);
    add(QStringLiteral("Ethernet"), cmbEthPort);

    pnlLatencies = Named(new QWidget(main), "pnlLatencies");
    auto* latencies = new QHBoxLayout(pnlLatencies);
    latencies->setContentsMargins(0, 0, 0, 0);
    pnlTxLatency = Named(new QWidget(pnlLatencies), "pnlTxLatency");
    auto* tx = new QHBoxLayout(pnlTxLatency);
    tx->setContentsMargins(0, 0, 0, 0);
    tx->addWidget(new QLabel(QStringLiteral("Braidcast"), pnlTxLatency));
    cmbTxLatency = List(pnlTxLatency, "cmbTxLatency", BraidcastItems());
    tx->addWidget(cmbTxLatency);
    pnlRxLatency = Named(new QWidget(pnlLatencies), "pnlRxLatency");
    auto* rx = new QHBoxLayout(pnlRxLatency);
    rx->setContentsMargins(0, 0, 0, 0);
    rx->addWidget(new QLabel(QStringLiteral("Rx Latency"), pnlRxLatency));
    cmbRxLatency = EditList(pnlRxLatency, "cmbRxLatency", RxLatencyItems(false), "50");
    rx->addWidget(cmbRxLatency);
    latencies->addWidget(pnlTxLatency);
    latencies->addWidget(pnlRxLatency);
    grid->addWidget(pnlLatencies, row++, 0, 1, 2);
    page->addWidget(main);

    pnlRouteAlarmSuppression = Named(new QWidget(tshBasic), "pnlRouteAlarmSuppression");
    auto* alarms = new QHBoxLayout(pnlRouteAlarmSuppression);
    alarms->setContentsMargins(0, 0, 0, 0);
    chkSuppressRouteAlarms = Named(new QCheckBox(QStringLiteral("Surpress Stream Alarms"), pnlRouteAlarmSuppression),
        "chkSuppressRouteAlarms");
    alarms->addWidget(chkSuppressRouteAlarms);
    page->addWidget(pnlRouteAlarmSuppression);
    page->addStretch();

    layout->addLayout(KovaDialogSupport::OkCancelRow(this, btnOK, btnCancel));

    // Lists store on the operator's choice; edits on every change (guarded
    // while code writes them).
    using F = TRouteConfiguration_Form;
    // The activated signal comes only from the operator's choice, not from setCurrentIndex in
    // code. That is why the handlers connected to it do not look at m_filling.
    connect(cmbRouteType, &QComboBox::activated, this, &F::cmbRouteTypeChange);
    connect(cmbDirection, &QComboBox::activated, this, &F::cmbDirectionChange);
    connect(cmbCastingMode, &QComboBox::activated, this, &F::cmbCastingModeChange);
    connect(cmbAddressingMode, &QComboBox::activated, this, &F::cmbAddressingModeChange);
    connect(cmbSipUser, &QComboBox::activated, this, &F::cmbSipUserChange);
    connect(cmbChannels, &QComboBox::activated, this, &F::ChannelsChange);
    connect(cmbSubChannels, &QComboBox::activated, this, &F::ChannelsChange);
    connect(cmbEthPort, &QComboBox::activated, this, &F::cmbEthPortChange);
    connect(cmbTxLatency, &QComboBox::activated, this, &F::cmbTxLatencyChange);
    connect(edtIPAddress, &TIPAddressEdit::Changed, this, &F::edtIPAddressChange);
    connect(btnSapSession, &QToolButton::clicked, this, &F::cmbSapSessionButtonClick);
    // These signals, unlike activated, also fire when code sets the text or the check mark. Their
    // handlers must test m_filling, and so must any handler added here.
    connect(cmbIPPort, &QComboBox::editTextChanged, this, &F::cmbIPPortChange);
    connect(cmbTTL, &QComboBox::editTextChanged, this, &F::cmbTTLChange);
    connect(cmbQoS, &QComboBox::editTextChanged, this, &F::cmbQoSChange);
    connect(cmbPacketSize, &QComboBox::editTextChanged, this, &F::cmbPacketSizeChange);
    connect(cmbRxLatency, &QComboBox::editTextChanged, this, &F::cmbRxLatencyChange);
    connect(edtStreamName, &QLineEdit::textChanged, this, &F::edtStreamNameChange);
    connect(chkSuppressRouteAlarms, &QCheckBox::toggled, this, &F::chkSuppressRouteAlarmsClick);
    connect(btnOK, &QPushButton::clicked, this, &F::btnOKClick);
}

// ---- Steps of creation ------------------------------------------------------------------------

void TRouteConfiguration_Form::FillSipUsers()
{
    // The list is cleared and filled without signals, while m_sipIndexes grows in step with it.
    // Item i of the list always belongs to m_sipIndexes[i].
    const QSignalBlocker quiet(cmbSipUser);
    cmbSipUser->clear();
    m_sipIndexes.clear();
    if (!m_unit || !IsIPSlot())
        return;
    const TKova_Card_Model& model = m_unit->Model();
    auto text = [&](int i) { return AddressBookText(model.GetSipAddressBookEntry(m_slot, i)); };
    // An item's position is not its address book index: with entries 2 and 5 listed, the second
    // item stands for 5. The stream's own index is passed along as well when the items are made.
    for (const TSip_User_Item& item : SipUserItems(text, S::SipUserIndex(m_route))) {
        cmbSipUser->addItem(Text(item.Name));
        m_sipIndexes.push_back(item.Index);
    }
}

// Hides what the card lacks and refills the lists that depend on its features. It leaves first
// items selected and does not restore the stream's values, so ShowRoute has to follow. Hiding a
// control does not change its field in the copy.
void TRouteConfiguration_Form::ApplyCapabilities()
{
    // The earlier value is kept and put back rather than simply clearing the flag, so that a step
    // called from inside another one does not end the outer one's protection.
    const bool was = std::exchange(m_filling, true);
    pnlStreamName->setVisible(m_features.StreamName);
    Refill(cmbDirection, DirectionItems(m_features));
    Refill(cmbAddressingMode, AddressingItems(m_features));
    Refill(cmbRxLatency, RxLatencyItems(m_features.AutoLatency));
    Refill(cmbIPPort, PortItems(S::StreamType(m_route), m_features.AutoPort));
    cmbSubChannels->setVisible(m_features.SubChannels);
    pnlTxLatency->setVisible(m_features.Braidcast);
    pnlRouteAlarmSuppression->setVisible(m_features.AlarmSuppression);
    m_filling = was;
}

// Rebuilds the channel list for the stream's present type and direction, so a handler must store
// either of these before calling it. A stream that matches no item shows the first one.
void TRouteConfiguration_Form::FillChannels()
{
    const bool was = std::exchange(m_filling, true);
    Refill(cmbChannels, ChannelItems(S::StreamType(m_route), S::Direction(m_route)));
    // The list shows what the stream carries; the fields change only when
    // the operator picks an item.
    cmbChannels->setCurrentIndex(std::max(0, ChannelItemOf(m_route)));
    m_filling = was;
    SubChannelsFollowSlot();
}

// Writes the whole working copy into the controls, at creation and again after a SAP session is
// chosen. It is not purely a display step: the channel step and, for an Aux stream, the type step
// also write to the copy.
void TRouteConfiguration_Form::ShowRoute()
{
    const bool was = std::exchange(m_filling, true);
    // 1. Name and tab caption.
    edtStreamName->setText(Text(S::Name(m_route)));
    PageControl1->setTabText(0, m_count == 1 ? QStringLiteral("Stream %1").arg(S::Number(m_route))
                                             : QStringLiteral("Editing %1 streams").arg(m_count));
    // 2. Type, with its port and channel lists.
    cmbRouteType->setCurrentIndex(int(S::StreamType(m_route)) == 1 ? 1 : 0);
    // False keeps the list from being written back. The list shows item 0 for every type other
    // than 1, so storing its index could change a type the list cannot show.
    StreamTypeChanged(false);
    // 3. Direction, casting and addressing.
    if (S::Direction(m_route) < uint32_t(cmbDirection->count()))
        cmbDirection->setCurrentIndex(int(S::Direction(m_route)));
    // The casting items depend on the addressing mode, so the list is refilled before the text is
    // looked up. A text that is not listed gives -1, which leaves nothing selected.
    Refill(cmbCastingMode, CastingItems(S::AddressingMode(m_route)));
    cmbCastingMode->setCurrentIndex(cmbCastingMode->findText(Text(CastingText(S::CastingMode(m_route)))));
    cmbAddressingMode->setCurrentIndex(cmbAddressingMode->findText(Text(AddressingText(m_route))));
    // 4. Address (the edit packs the first octet highest).
    edtIPAddress->SetValue(qbswap(S::IPAddress(m_route)));
    // 5. SIP user; a stream whose entry is not listed keeps its index.
    const auto sip = std::find(m_sipIndexes.begin(), m_sipIndexes.end(), S::SipUserIndex(m_route));
    if (sip != m_sipIndexes.end())
        cmbSipUser->setCurrentIndex(int(sip - m_sipIndexes.begin()));
    else if (!m_sipIndexes.empty())
        cmbSipUser->setCurrentIndex(0);
    // 6. SAP session.
    const TKova_Sap_Session_Info sessions
        = m_unit && IsIPSlot() ? m_unit->Model().GetSapSessions(m_slot) : TKova_Sap_Session_Info{};
    cmbSapSession->setText(Text(SapSessionText(sessions, S::SapSessionId(m_route))));
    // 7. Port.
    m_portText = S::Port(m_route) == 0 ? QByteArray("Auto") : QByteArray::number(S::Port(m_route));
    // This has to come after step 2, which refilled the port list and put the earlier m_portText
    // into the edit; on the first run that was empty.
    cmbIPPort->setEditText(Text(m_portText));
    // 8. Channels, then the channel change writes them back from the lists.
    const int item = ChannelItemOf(m_route);
    cmbChannels->setCurrentIndex(std::max(0, item));
    // Item 0 is slot 1, hence item + 1 for the mask. The test for a negative item comes first, as
    // -1 would otherwise ask for slot 0.
    if (S::BridgeChannel(m_route) != 0 || item < 0)
        cmbSubChannels->setCurrentIndex(0);
    else
        cmbSubChannels->setCurrentIndex(SubChannelItemOfMask(S::SubChannelMask(m_route, item + 1)));
    // This writes the channel fields even though m_filling is set, since that flag only holds back
    // the handlers that test it. It also runs UpdateControls, so the controls match the copy after
    // every ShowRoute.
    ChannelsChanged();
    // 9. Numbers.
    cmbTTL->setEditText(QString::number(S::TTL(m_route)));
    cmbQoS->setEditText(QString::number(S::QoS(m_route)));
    cmbPacketSize->setEditText(S::PacketSize(m_route) == 0 ? QStringLiteral("Auto")
                                                           : QString::number(S::PacketSize(m_route)));
    cmbRxLatency->setEditText(QString::number(S::RxLatency(m_route)));
    // 10. - 12.
    cmbTxLatency->setCurrentIndex(BraidcastItemOfLevel(S::BraidcastLevel(m_route)));
    const int eth = EthernetPortItemOf(S::EthernetPort(m_route));
    // When no item matches the stream's port, the selection stays as it is and the field is not
    // touched.
    if (eth >= 0)
        cmbEthPort->setCurrentIndex(eth);
    chkSuppressRouteAlarms->setChecked(S::AlarmsDisabled(m_route) != 0);
    m_filling = was;
}

// The states come from m_route alone, not from the controls. A handler must therefore store its
// value first and call this afterwards.
void TRouteConfiguration_Form::UpdateControls()
{
    const TStream_Dialog_Controls c = ControlStates(m_route);
    cmbTxLatency->setEnabled(c.BraidcastEnabled);
    cmbRxLatency->setEnabled(c.RxLatencyEnabled);
    for (QComboBox* w : {cmbTTL, cmbQoS, cmbPacketSize})
        w->setEnabled(c.TransmitSettingsEnabled);
    edtIPAddress->setEnabled(c.AddressEnabled);
    edtIPAddress->setVisible(c.AddressVisible);
    cmbSipUser->setVisible(c.SipUserVisible);
    cmbSipUser->setEnabled(c.SipUserEnabled);
    cmbSapSession->setVisible(c.SapSessionVisible);
    btnSapSession->setVisible(c.SapSessionVisible);
}

// ---- Handlers ------------------------------------------------------------------------------------

void TRouteConfiguration_Form::StreamTypeChanged(bool write)
{
    if (write && cmbRouteType->currentIndex() >= 0)
        S::SetStreamType(m_route, uint32_t(cmbRouteType->currentIndex()));
    // Refilling the port list changes its text. Without the flag cmbIPPortChange would store the
    // first item as the stream's port and overwrite m_portText, which is needed just below.
    const bool was = std::exchange(m_filling, true);
    Refill(cmbIPPort, PortItems(S::StreamType(m_route), m_features.AutoPort));
    // The list is rebuilt for the type; its text keeps showing the port the
    // stream holds until the operator picks or types another.
    cmbIPPort->setEditText(Text(m_portText));
    // An Aux stream has its Braidcast level set to 0 in both the list and the copy, whether the
    // operator chose the type or ShowRoute is showing it.
    if (S::StreamType(m_route) == S::TypeAux) {
        cmbTxLatency->setCurrentIndex(0);
        S::SetBraidcastLevel(m_route, 0);
    }
    m_filling = was;
    FillChannels();
    UpdateControls();
}

void TRouteConfiguration_Form::cmbRouteTypeChange() { StreamTypeChanged(true); }

void TRouteConfiguration_Form::cmbDirectionChange()
{
    if (cmbDirection->currentIndex() >= 0)
        S::SetDirection(m_route, uint32_t(cmbDirection->currentIndex()));
    // The channel items depend on the direction, so the list is rebuilt after the new direction is
    // stored.
    FillChannels();
    UpdateControls();
}

void TRouteConfiguration_Form::cmbCastingModeChange()
{
    // The text decides, not the position, because the items change with the addressing mode. Any
    // other text, or no selection, leaves the casting mode as it was.
    const QString text = cmbCastingMode->currentText();
    if (text == QLatin1String("Unicast"))
        S::SetCastingMode(m_route, S::Unicast);
    else if (text == QLatin1String("Multicast"))
        S::SetCastingMode(m_route, S::Multicast);
    UpdateControls();
}

// Stores the mode, then offers the casting modes that go with it and takes the first. The closing
// call to cmbCastingModeChange is needed because setCurrentIndex in code does not raise activated;
// it stores the new casting mode and updates the controls.
void TRouteConfiguration_Form::cmbAddressingModeChange()
{
    SetAddressingByText(m_route, Bytes(cmbAddressingMode->currentText()));
    const bool was = std::exchange(m_filling, true);
    Refill(cmbCastingMode, CastingItems(S::AddressingMode(m_route)));
    cmbCastingMode->setCurrentIndex(0);
    // Choosing SAP puts the port back to the first item. StorePort is called directly because
    // m_filling keeps cmbIPPortChange from storing the new text.
    if (S::AddressingMode(m_route) == S::ModeSAP) {
        cmbIPPort->setCurrentIndex(0);
        cmbIPPort->setEditText(cmbIPPort->itemText(0));
        StorePort(cmbIPPort->itemText(0));
    }
    m_filling = was;
    cmbCastingModeChange();
}

void TRouteConfiguration_Form::edtIPAddressChange()
{
    if (m_filling)
        return;
    // Value reads the first octet in the lowest byte, as the stream holds it.
    S::SetIPAddress(m_route, edtIPAddress->Value());
}

void TRouteConfiguration_Form::cmbSipUserChange()
{
    // The item's position is turned into the entry's index. With nothing selected the stream keeps
    // the index it has.
    const int i = cmbSipUser->currentIndex();
    if (i >= 0 && i < int(m_sipIndexes.size()))
        S::SetSipUserIndex(m_route, m_sipIndexes[size_t(i)]);
}

void TRouteConfiguration_Form::cmbSapSessionButtonClick()
{
    // The sessions are read from the model, so nothing opens without a unit, while its
    // configuration is loading, or for a slot that is no IP card.
    if (!m_unit || m_unit->Model().Configuration_Loading || !IsIPSlot())
        return;
    std::unique_ptr<TSAP_Session_Selection_Form> dialog
        = TSAP_Session_Selection_Form::CreateWithSessions(this, m_unit->Model().GetSapSessions(m_slot));
    dialog->SelectSession(S::SapSessionId(m_route));
    // Anything but OK leaves the copy unchanged.
    if (!RunSapSessionDialog(*dialog))
        return;
    S::SetSapSessionId(m_route, uint16_t(dialog->SelectedSapId()));
    ShowRoute();
}

void TRouteConfiguration_Form::StorePort(const QString& text)
{
    // The text is kept beside the number so that StreamTypeChanged can show it again after
    // refilling the list. The number also depends on the stream type, so the type has to be stored
    // before this runs.
    m_portText = Bytes(text);
    S::SetPort(m_route, PortOfText(m_portText, S::StreamType(m_route)));
}

void TRouteConfiguration_Form::cmbIPPortChange()
{
    if (!m_filling)
        StorePort(cmbIPPort->currentText());
}

void TRouteConfiguration_Form::SubChannelsFollowSlot()
{
    // The sub-channel list is disabled first and stays so when nothing is chosen or the item lies
    // past the slots. Otherwise item 0 means slot 1, and so on. The card type is asked for only if
    // a card is fitted; an empty slot counts as type 0.
    const int item = cmbChannels->currentIndex();
    cmbSubChannels->setEnabled(false);
    if (item < 0 || item >= SlotItems)
        return;
    const int slot = item + 1;
    const bool fitted = m_unit && m_unit->Model().IsCardPresent(slot);
    const TSub_Channel_State state
        = SubChannelState(m_route, fitted, fitted ? m_unit->Model().GetCardType(slot) : uint8_t(0));
    // This changes only what the list shows. The copy follows when ChannelsChanged reads the list.
    if (state.Reset)
        cmbSubChannels->setCurrentIndex(0);
    cmbSubChannels->setEnabled(state.Enabled);
}

void TRouteConfiguration_Form::ChannelsChanged()
{
    // This comes first because it may put the sub-channel list back to item 0, and the mask stored
    // next is read from that list.
    SubChannelsFollowSlot();
    ApplyChannelItem(m_route, cmbChannels->currentIndex(), SubChannelMaskOfItem(cmbSubChannels->currentIndex()));
    UpdateControls();
}

void TRouteConfiguration_Form::ChannelsChange() { ChannelsChanged(); }

// Runs at each change of the text, not only when the edit is left. If parse gives no value, the
// field keeps the last one stored, while the edit goes on showing what was typed.
void TRouteConfiguration_Form::StoreTyped(const QComboBox* list, TParse parse, TStore store)
{
    if (m_filling)
        return;
    if (const std::optional<uint32_t> v = parse(Bytes(list->currentText())))
        store(m_route, *v);
}

void TRouteConfiguration_Form::cmbTTLChange() { StoreTyped(cmbTTL, ParseTTL, S::SetTTL); }
void TRouteConfiguration_Form::cmbQoSChange() { StoreTyped(cmbQoS, ParseQoS, S::SetQoS); }
void TRouteConfiguration_Form::cmbPacketSizeChange() { StoreTyped(cmbPacketSize, ParsePacketSize, S::SetPacketSize); }
void TRouteConfiguration_Form::cmbRxLatencyChange() { StoreTyped(cmbRxLatency, ParseRxLatency, S::SetRxLatency); }

void TRouteConfiguration_Form::cmbEthPortChange()
{
    // The item is turned into a port value by the rules, the reverse of the lookup in ShowRoute.
    // Without a selection the field stays.
    if (cmbEthPort->currentIndex() >= 0)
        S::SetEthernetPort(m_route, EthernetPortOfItem(cmbEthPort->currentIndex()));
}

void TRouteConfiguration_Form::cmbTxLatencyChange()
{
    if (cmbTxLatency->currentIndex() >= 0)
        S::SetBraidcastLevel(m_route, BraidcastLevelOfItem(cmbTxLatency->currentIndex()));
}

void TRouteConfiguration_Form::edtStreamNameChange()
{
    if (!m_filling)
        S::SetName(m_route, Bytes(edtStreamName->text()));
}

void TRouteConfiguration_Form::chkSuppressRouteAlarmsClick()
{
    if (!m_filling)
        S::SetAlarmsDisabled(m_route, chkSuppressRouteAlarms->isChecked());
}

void TRouteConfiguration_Form::btnOKClick()
{
    // The button is disabled at creation for a read-only view, but the handler can also be called
    // directly, and the view is checked again at this moment.
    if (m_unit && m_unit->ReadOnlyView())
        return;
    // The name is filled in before the check, so OkRefusal judges the copy as the caller would
    // receive it.
    NameUnnamedStream(m_route, m_count);
    // An empty SIP list has the current index -1, so the check is told that no user is selected. A
    // refusal shows its text and leaves the dialog open with the operator's entries.
    const QByteArray refusal = OkRefusal(m_route, cmbSipUser->currentIndex() >= 0);
    if (!refusal.isEmpty()) {
        ShowBox(QMessageBox::Critical, Text(refusal), QMessageBox::Ok);
        return;
    }
    accept();
}
