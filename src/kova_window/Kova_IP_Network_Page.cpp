// The Network Configuration page of the IP card panel: the two ports'
// addresses, MAC addresses and speeds, and a ping from either port.
#include "kova_window/Kova_IP_Panel.h"

#include "kova_window/Kova_IP_Panel_Support.h"
#include "ui/widgets/IPAddressEdit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

namespace {

// Both rows of each name table are indexed by port, 0 first, and the strings become Qt object
// names.
const char* const PortGroupNames[2] = {"GroupBox25", "gb2ndPortSettings"};
// The inner index is the field number used all over this page: 0 address, 1 mask, 2 gateway, 3
// preferred DNS, 4 alternate DNS. The captions in the constructor and the cases of AddressField
// follow the same order, so a change to one must be made in all three.
const char* const AddressEditNames[2][5] = {
    {"IPTransport_IP_Address", "IPTransport_SubMask_Address", "IPTransport_GateWay_Address",
        "IPTransport_DNS_Address", "IPTransport_DNS2_Address"},
    {"IPTransport_IP_Eth1_Address", "IPTransport_SubMask_Eth1_Address", "IPTransport_GateWay_Eth1_Address",
        "IPTransport_DNS_Eth1_Address", "IPTransport_DNS2_Eth1_Address"}};
// Indexed by field minus 3, since only fields 3 and 4 have named labels. ShowDns finds the labels
// again through these names.
const char* const DnsLabelNames[2][2] = {{"lblPreferredDnsPort0", "lblAlternateDnsPort0"},
    {"lblPreferredDnsPort1", "lblAlternateDnsPort1"}};

// Hands back a reference, so one mapping serves both the text boxes that write a field and
// FillNetwork, which reads it. Any number outside 0 to 3 lands on Extra2, so callers must keep to
// 0 to 4.
QByteArray& AddressField(TKova_IP_Port& p, int field)
{
    switch (field) {
    case 0: return p.Address;
    case 1: return p.SubnetMask;
    case 2: return p.Gateway;
    case 3: return p.Extra1;
    default: return p.Extra2;
    }
}

} // namespace

// Lays out the two port groups on the left and the speed, ping and result boxes on the right.
// There is no apply step on the page: each widget hands its change to Edit as it happens, and the
// Fill methods bring a configuration back into the widgets. A ping goes out through
// btnPingPortClick, and ShowPingResult later shows its answer.
TKovaIPNetworkPage::TKovaIPNetworkPage(TKovaIPPanel& panel) : TKovaIPPage(panel, "this")
{
    // Length in milliseconds of the pause after a ping from port 0. The timer repeats by default,
    // so its handler has to stop it.
    tmrPingDelay.setInterval(5000);
    connect(&tmrPingDelay, &QTimer::timeout, this, &TKovaIPNetworkPage::tmrPingDelayTimer);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    static const char* const captions[5] = {"IP Address : ", "SubMask : ", "GateWay : ", "Preferred DNS:",
        "Alternate DNS:"};
    for (int port = 0; port < 2; ++port) {
        auto* g = KovaIPPanelSupport::Group(this, PortGroupNames[port],
            port == 0 ? QStringLiteral("Network Settings Port 0") : QStringLiteral("Network Settings Port 1"));
        auto* form = new QFormLayout(g);
        form->setVerticalSpacing(1);
        for (int f = 0; f < 5; ++f) {
            auto* edit = Named(new QLineEdit(g), AddressEditNames[port][f]);
            // This limits characters, while left(255) in the handler below limits the bytes that
            // are stored.
            edit->setMaxLength(255);
            AddressEdits[size_t(port)][size_t(f)] = edit;
            QLabel* label = new QLabel(QLatin1String(captions[f]), g);
            // Field 3 takes name 0 and field 4 name 1; the other captions are never looked up and
            // stay unnamed.
            if (f >= 3)
                label->setObjectName(QLatin1String(DnsLabelNames[port][f - 3]));
            form->addRow(label, edit);
            // port and f are captured by value because the loop variables are gone when the signal
            // fires. textChanged also fires for setText, so FillNetwork comes through here as well
            // as typing.
            connect(edit, &QLineEdit::textChanged, this, [this, port, f](const QString& text) {
                Edit([&](TKova_IP_Configuration& c) { AddressField(c.Ports[size_t(port)], f) = Bytes(text).left(255); });
            });
        }
        auto* macCaption = new QLabel(QStringLiteral("Mac Address:"), g);
        macCaption->setObjectName(port == 0 ? QStringLiteral("IP_Card_Port0_Mac_Address_label")
                                            : QStringLiteral("IP_Card_Port1_Mac_Address_label"));
        MacLabels[size_t(port)] = Named(new QLabel(QStringLiteral("Information not available"), g),
            port == 0 ? "lbl_IP_Card_Eth0_MAC" : "lbl_IP_Card_Eth1_MAC");
        form->addRow(macCaption, MacLabels[size_t(port)]);
        row->addWidget(g);
    }
    auto* right = new QVBoxLayout;
    auto* speed = KovaIPPanelSupport::Group(this, "gbxPortSpeed", QStringLiteral("Port Speed Selection"));
    auto* sf = new QFormLayout(speed);
    for (int port = 0; port < 2; ++port) {
        auto* list = Named(new QComboBox(speed), port == 0 ? "cmbPortSpeed0" : "cmbPortSpeed1");
        for (const QByteArray& item : PortSpeedItems())
            list->addItem(Text(item));
        PortSpeedLists[size_t(port)] = list;
        // activated fires for a choice by the user but not for setCurrentIndex, so FillPortSpeeds
        // does not come back as an edit.
        connect(list, &QComboBox::activated, this, [this, port](int index) { PortSpeedChange(port, index); });
        if (port == 0) {
            sf->addRow(QStringLiteral("Port Speed:"), list);
        } else {
            // Filled and stored like port 0's, never shown.
            list->hide();
        }
    }
    right->addWidget(speed);
    auto* pings = new QHBoxLayout;
    for (int port = 0; port < 2; ++port) {
        auto* g = KovaIPPanelSupport::Group(this, port == 0 ? "gbxPingPort0" : "gbxPingPort1",
            port == 0 ? QStringLiteral("Ping From Port 0") : QStringLiteral("Ping From Port 1"));
        auto* f = new QFormLayout(g);
        f->setVerticalSpacing(1);
        auto* size = Named(new QComboBox(g), port == 0 ? "cmbPingPacketSize0" : "cmbPingPacketSize1");
        // Sizes other than the four listed may be typed; the text is checked only when Ping is
        // clicked.
        size->setEditable(true);
        size->addItems({QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"), QStringLiteral("256")});
        size->setCurrentText(QStringLiteral("32"));
        auto* address = Named(new TIPAddressEdit(g), port == 0 ? "edtPingIPAddress0" : "edtPingIPAddress1");
        auto* button = Named(new QPushButton(QStringLiteral("Ping"), g), port == 0 ? "btnPingPort0" : "btnPingPort1");
        f->addRow(QStringLiteral("Packet Size:"), size);
        f->addRow(QStringLiteral("IP Address:"), address);
        f->addRow(button);
        PingPacketSizes[size_t(port)] = size;
        PingAddresses[size_t(port)] = address;
        PingButtons[size_t(port)] = button;
        connect(button, &QPushButton::clicked, this, [this, port] { btnPingPortClick(port); });
        pings->addWidget(g);
    }
    right->addLayout(pings);
    auto* results = KovaIPPanelSupport::Group(this, "gbxPingResults", QStringLiteral("Ping Statistics"));
    auto* rl = new QVBoxLayout(results);
    NAMED(QPlainTextEdit, edtPingResults, results);
    edtPingResults->setReadOnly(true);
    rl->addWidget(edtPingResults);
    right->addWidget(results);
    row->addLayout(right);
}

void TKovaIPNetworkPage::FillNetwork(const TKova_IP_Configuration& c)
{
    for (int port = 0; port < 2; ++port) {
        // A working copy, because AddressField needs a port it may modify and c is const.
        TKova_IP_Port p = c.Ports[size_t(port)];
        for (int f = 0; f < 5; ++f)
            AddressEdits[size_t(port)][size_t(f)]->setText(Text(AddressField(p, f)));
        MacLabels[size_t(port)]->setText(Text(p.MacText));
    }
}

void TKovaIPNetworkPage::ShowPingResult()
{
    // The card may have been deselected or removed since the ping was sent; the old text then
    // stays in the box.
    if (!IsIPSelected() || !m_unit->IsCardPresent(Slot()))
        return;
    // Anything but 1 counts as port 0, which keeps the index inside the two-entry arrays.
    const int port = PingPort == 1 ? 1 : 0;
    // The address and size passed along are read from the boxes of the port that pinged last, as
    // they stand now.
    const QByteArrayList lines = PingResultLines(m_unit->PingResult(Slot()),
        Bytes(PingAddresses[size_t(port)]->Address()), Bytes(PingPacketSizes[size_t(port)]->currentText()));
    // Painting is held while the text is replaced and must be switched on again, or the box would
    // stop redrawing.
    edtPingResults->setUpdatesEnabled(false);
    edtPingResults->setPlainText(Text(lines.join('\n')));
    edtPingResults->setUpdatesEnabled(true);
}

void TKovaIPNetworkPage::PortSpeedChange(int port, int index)
{
    // The configuration holds a speed code, not a list position; FillPortSpeeds makes the opposite
    // conversion.
    Edit([&](TKova_IP_Configuration& c) { PortSpeed(c, port) = PortSpeedCode(index); });
}

void TKovaIPNetworkPage::btnPingPortClick(int port)
{
    if (!IsIPSelected())
        return;
    // Kept for ShowPingResult, which gets no port of its own and has to know whose boxes to read.
    PingPort = port;
    TKova_Ping_Request request;
    request.Port = uint8_t(port);
    QByteArray error;
    // A size that does not parse ends here with the parser's own message, before anything is sent
    // or any button is disabled.
    if (!ParsePingPacketSize(Bytes(PingPacketSizes[size_t(port)]->currentText()), request.PacketSize, error)) {
        Box(QMessageBox::Critical, Text(error), QMessageBox::Ok);
        return;
    }
    request.Address = Bytes(PingAddresses[size_t(port)]->Address());
    m_unit->PingFromIPCard(Slot(), request);
    // A ping from port 0 holds both buttons for the pause; one from port 1
    // leaves them as they are.
    if (port != 0)
        return;
    // Both are disabled together until tmrPingDelayTimer enables them about five seconds later.
    for (QPushButton* b : PingButtons)
        b->setEnabled(false);
    tmrPingDelay.start();
}

void TKovaIPNetworkPage::tmrPingDelayTimer()
{
    // Without the stop the timer would fire again every 5000 ms.
    tmrPingDelay.stop();
    for (QPushButton* b : PingButtons)
        b->setEnabled(true);
}

void TKovaIPNetworkPage::FillPortSpeeds(const TKova_IP_Configuration& c)
{
    for (int port = 0; port < 2; ++port) {
        const int index = PortSpeedIndex(PortSpeed(c, port));
        // A negative index means that the stored code has no entry. The list then keeps its
        // selection, where setCurrentIndex(-1) would blank it.
        if (index >= 0)
            PortSpeedLists[size_t(port)]->setCurrentIndex(index);
    }
}

// Shows or hides fields 3 and 4 on both ports. The edit and its label are separate widgets in the
// form, so each has to be switched.
void TKovaIPNetworkPage::ShowDns(bool shown)
{
    for (int port = 0; port < 2; ++port)
        for (int f = 3; f < 5; ++f) {
            AddressEdits[size_t(port)][size_t(f)]->setVisible(shown);
            // The constructor keeps no pointer to these labels, so they are found by object name,
            // and a name that is not found is skipped.
            if (QWidget* label = findChild<QWidget*>(QLatin1String(DnsLabelNames[port][f - 3])))
                label->setVisible(shown);
        }
}
