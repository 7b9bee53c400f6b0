/*
 * Builds three edit pages, for ISDN settings, the SIP route and panic dialing, and carries what
 * the user enters into the current unit's presets. Each constructor creates the widgets, gives
 * them their items and limits, and only then connects their signals, so the setup itself stores
 * nothing. The handlers fetch the unit anew on each edit and send nothing when there is none.
 * Where the presets answer, the page reacts with a note, a refusal or a corrected text. The panic
 * dial page also works the other way: Fill loads a codec configuration into its rows through the
 * same handler that serves user changes.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Line_Pages.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QValidator>
#include <QVBoxLayout>

using namespace CassedoTallisarPresetPages;

namespace {

// The page's own layout, without margins (the tab page has them).
QVBoxLayout* PageLayout(QWidget* page)
{
    // Constructing the layout with the page as parent also installs it there and gives the page
    // ownership. A widget takes one layout, so call this once per page.
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    return layout;
}

} // namespace

// ---- ISDN Settings --------------------------------------------------------------------------------

TCassedoTallisar_Isdn_Settings_Page::TCassedoTallisar_Isdn_Settings_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Line_Page(host, "pgIsdnSettings", "ISDN settings edit")
{
    QWidget* page = this;
    QVBoxLayout* top = PageLayout(this);
    auto* settings = Make<QWidget>(page, "pnlIsdnSettingsTop");
    QGridLayout* grid = Grid(settings);
    cmbIsdnCountry = Make<QComboBox>(settings, "cmbIsdnCountry");
    for (const auto& country : TCassedoTallisar_Status::IsdnCountries())
        cmbIsdnCountry->addItem(QString::fromLatin1(country.Name));
    cmbIsdnNetwork = Make<QComboBox>(settings, "cmbIsdnNetwork");
    edtDialTimeOut = Make<QLineEdit>(settings, "edtDialTimeOut");
    // The validator is a child of the edit and is deleted with it. It limits typing, but an empty
    // text still gets through as an unfinished number, which the textChanged handler has to cope
    // with.
    edtDialTimeOut->setValidator(new QIntValidator(0, 32768, edtDialTimeOut));
    cmbIsdnRedialAttempts = List(settings, "cmbIsdnRedialAttempts", {});
    for (const char* item : RedialItems)
        cmbIsdnRedialAttempts->addItem(QString::fromLatin1(item));
    grid->addWidget(new QLabel(QStringLiteral("Country :"), settings), 0, 0);
    grid->addWidget(cmbIsdnCountry, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Network :"), settings), 1, 0);
    grid->addWidget(cmbIsdnNetwork, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Dial Time Out :"), settings), 2, 0);
    grid->addWidget(edtDialTimeOut, 2, 1);
    auto* redial = Make<QWidget>(settings, "pnlIsdnSettingsSDRedial");
    auto* redialRow = new QHBoxLayout(redial);
    redialRow->setContentsMargins(0, 0, 0, 0);
    chkIsdnSdRedial = Make<QCheckBox>(redial, "chkIsdnSdRedial", "SD Redial");
    redialRow->addWidget(chkIsdnSdRedial);
    redialRow->addWidget(cmbIsdnRedialAttempts);
    grid->addWidget(redial, 3, 0, 1, 2);
    chkIsdnPanicDial = Make<QCheckBox>(settings, "chkIsdnPanicDial", "Panic Dial");
    // The doubled ampersand shows as a single one; a lone one would be taken as the marker of a
    // keyboard shortcut.
    chkIsdnLayer1TeiDrop = Make<QCheckBox>(settings, "chkIsdnLayer1TeiDrop", "Layer 1 && TEI Drop");
    chkIsdnDov = Make<QCheckBox>(settings, "chkIsdnDov", "Data Over Voice");
    chkIsdnCallingOn = Make<QCheckBox>(settings, "chkIsdnCallingOn", "Send Calling Number");
    chkIsdnFixedIsdn = Make<QCheckBox>(settings, "chkIsdnFixedIsdn", "Fixed ISDN");
    chkIsdnDiagnosticsEnabled = Make<QCheckBox>(settings, "chkIsdnDiagnosticsEnabled", "ISDN Diagnostics");
    // Despite its name, this is a running counter that starts at 2. Counter minus 2 gives the box
    // index: the first four boxes fill rows 0 to 3 of grid column 2, then the fifth (index 4) goes
    // to row 0 of column 3 and the sixth to row 1.
    int column = 2;
    for (QCheckBox* c : { chkIsdnPanicDial, chkIsdnLayer1TeiDrop, chkIsdnDov, chkIsdnCallingOn, chkIsdnFixedIsdn,
             chkIsdnDiagnosticsEnabled }) {
        grid->addWidget(c, (column - 2) % 4, 2 + (column - 2) / 4);
        ++column;
    }
    top->addWidget(settings);

    auto* lines = new QHBoxLayout;
    top->addLayout(lines);
    // One loop builds both groups of eight edits. The third tuple element points to the member
    // array that receives the edits, so both arrays must have the same type for the list to
    // compile.
    for (auto [panelName, title, edits, prefix] :
        { std::tuple { "pnlSetupLinesCassedo", "Line Numbers", &edtIsdnB, "edtIsdnB" },
            std::tuple { "pnlSetupSpidsCassedo", "SPIDs", &edtIsdnSpidB, "edtIsdnSpidB" } }) {
        auto* panel = Make<QGroupBox>(page, panelName, title);
        QGridLayout* rows = Grid(panel);
        // Lines are numbered from 1 while the array slots start at 0. Four lines stand in each
        // block, and a block takes a label column and an edit column: B6 gives row 5 % 4 = 1,
        // label column 2 and edit column 3.
        for (int i = 1; i <= 8; ++i) {
            auto* edit = Make<QLineEdit>(panel, QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(i));
            // The handlers read the line number to store back from this property, so it must stay
            // the 1-based number.
            edit->setProperty("Tag", i);
            edit->setMaxLength(32);
            rows->addWidget(new QLabel(QStringLiteral("B%1").arg(i), panel), (i - 1) % 4, ((i - 1) / 4) * 2);
            rows->addWidget(edit, (i - 1) % 4, ((i - 1) / 4) * 2 + 1);
            (*edits)[size_t(i - 1)] = edit;
        }
        lines->addWidget(panel);
    }
    top->addStretch();

    using TFlag = TCassedoTallisar_Presets::TIsdnFlag;
    // Ties a check box to the preset flag it edits and to the text shown after a successful
    // change. A null note means the change is stored without a message.
    struct TFlagRow {
        QCheckBox* Box;
        TFlag Flag;
        const char* Note;
    };
    const TFlagRow flags[] = {
        { chkIsdnPanicDial, TFlag::PanicDial, nullptr },
        { chkIsdnSdRedial, TFlag::SpeedDialRedial, nullptr },
        { chkIsdnLayer1TeiDrop, TFlag::Layer1TeiDrop, TCassedoTallisar_Presets::Layer1TeiDropNote },
        { chkIsdnDov, TFlag::DataOverVoice, nullptr },
        { chkIsdnCallingOn, TFlag::CallingOn, nullptr },
        { chkIsdnFixedIsdn, TFlag::FixedIsdn, TCassedoTallisar_Presets::FixedIsdnNote },
        { chkIsdnDiagnosticsEnabled, TFlag::Diagnostics, nullptr },
    };
    for (const TFlagRow& row : flags) {
        // The row is captured by value because the table is local to the constructor, while the
        // connection lives on with the page.
        connect(row.Box, &QCheckBox::toggled, this, [this, row](bool checked) {
            TCassedoTallisar* unit = Unit();
            // A refused edit (loading, read-only) shows no reboot note.
            if (unit && unit->Presets().EditIsdnFlag(row.Flag, checked) && row.Note)
                Warn(row.Note);
        });
    }
    // Runs on every change of the text, not just when the edit is left. Text that is no number,
    // such as an empty edit, leaves ok false, so clearing the field sends nothing to the presets.
    connect(edtDialTimeOut, &QLineEdit::textChanged, this, [this](const QString& text) {
        bool ok = false;
        const qint64 value = text.toLongLong(&ok);
        if (TCassedoTallisar* unit = Unit(); unit && ok)
            unit->Presets().EditDialTimeout(value);
    });
    for (int i = 0; i < 8; ++i) {
        connect(edtIsdnB[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (TCassedoTallisar* unit = Unit())
                unit->Presets().EditIsdnNumber(edtIsdnB[size_t(i)]->property("Tag").toInt(), text.toLatin1());
        });
        connect(edtIsdnSpidB[size_t(i)], &QLineEdit::textChanged, this, [this, i](const QString& text) {
            if (TCassedoTallisar* unit = Unit())
                unit->Presets().EditIsdnSpid(edtIsdnSpidB[size_t(i)]->property("Tag").toInt(), text.toLatin1());
        });
    }
    // The activated signal comes from a user's choice and not from setCurrentIndex, so code can
    // select an item without starting these handlers.
    connect(cmbIsdnCountry, &QComboBox::activated, this, &TCassedoTallisar_Isdn_Settings_Page::cmbIsdnCountryChange);
    connect(cmbIsdnNetwork, &QComboBox::activated, this, &TCassedoTallisar_Isdn_Settings_Page::cmbIsdnNetworkChange);
    connect(cmbIsdnRedialAttempts, &QComboBox::activated, this,
        &TCassedoTallisar_Isdn_Settings_Page::cmbIsdnRedialAttemptsChange);
}

// Turns the country name shown into its code, rebuilds the network list for that code and then
// offers the country to the presets. The name goes by its text, so the list items must stay the
// names that IsdnCountryCode is given to look up.
void TCassedoTallisar_Isdn_Settings_Page::cmbIsdnCountryChange()
{
    TCassedoTallisar* unit = Unit();
    if (!unit)
        return;
    const int code = TCassedoTallisar_Presets::IsdnCountryCode(cmbIsdnCountry->currentText().toLatin1());
    // The network list follows the country even while a record is shown.
    cmbIsdnNetwork->clear();
    for (const auto& network : unit->Presets().IsdnNetworksFor(code))
        cmbIsdnNetwork->addItem(QString::fromLatin1(network.Name));
    // Selects the first network, or nothing if the country has none. This emits no activated
    // signal, so cmbIsdnNetworkChange does not run and only the country is sent from here.
    cmbIsdnNetwork->setCurrentIndex(0);
    // The note appears only if the presets report the edit as taken, as with the flags above.
    if (unit->Presets().EditIsdnCountry(code))
        Warn(TCassedoTallisar_Presets::CountryNote);
}

// Sends the network by its name, not by its position, because the list is rebuilt with each
// country and an index would mean a different network each time.
void TCassedoTallisar_Isdn_Settings_Page::cmbIsdnNetworkChange()
{
    if (TCassedoTallisar* unit = Unit(); unit && unit->Presets().EditIsdnNetwork(cmbIsdnNetwork->currentText().toLatin1()))
        Warn(TCassedoTallisar_Presets::NetworkNote);
}

// Here the position in the list is the stored value, so reordering RedialItems would change what
// existing settings mean. With nothing selected the index is -1.
void TCassedoTallisar_Isdn_Settings_Page::cmbIsdnRedialAttemptsChange()
{
    if (TCassedoTallisar* unit = Unit())
        unit->Presets().EditRedialAttempts(cmbIsdnRedialAttempts->currentIndex());
}

// ---- SIP Settings ---------------------------------------------------------------------------------

TCassedoTallisar_Sip_Settings_Page::TCassedoTallisar_Sip_Settings_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Line_Page(host, "pgSipSettings", "SIP route edit")
{
    QWidget* page = this;
    QVBoxLayout* pageLayout = PageLayout(this);
    // The server and port groups beside the route: stacked, the groups need
    // more height than the page has.
    auto* columns = new QHBoxLayout;
    auto* top = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    columns->addLayout(top);
    columns->addLayout(right);
    pageLayout->addLayout(columns);
    auto* server = Make<QGroupBox>(page, "gbxSipServer", "SIP Server");
    QGridLayout* grid = Grid(server);
    chkPeerToPeer = Make<QCheckBox>(server, "chkPeerToPeer", "Peer-To-Peer Mode");
    edtSipServerAddress = Make<QLineEdit>(server, "edtSipServerAddress");
    edtSipServerAddress->setMaxLength(63);
    auto* rereg = Make<QWidget>(server, "pnlSipreregTime");
    auto* reregRow = new QHBoxLayout(rereg);
    reregRow->setContentsMargins(0, 0, 0, 0);
    edtSipReregTime = Make<QLineEdit>(rereg, "edtSipReregTime");
    // The upper and lower limits are in seconds. The validator lets unfinished numbers stand while
    // the user types, as 3 may still become 300.
    edtSipReregTime->setValidator(new QIntValidator(15, 3600, edtSipReregTime));
    reregRow->addWidget(new QLabel(QStringLiteral("Re-registration Time (s) :"), rereg));
    reregRow->addWidget(edtSipReregTime);
    edtLocalSipUserName = Make<QLineEdit>(server, "edtLocalSipUserName");
    edtLocalSipUserName->setMaxLength(63);
    edtLocalSipPassword = Make<QLineEdit>(server, "edtLocalSipPassword");
    edtLocalSipPassword->setMaxLength(23);
    // Masks only the display. The handler connected below still receives the real text.
    edtLocalSipPassword->setEchoMode(QLineEdit::Password);
    grid->addWidget(chkPeerToPeer, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Server Address :"), server), 1, 0);
    grid->addWidget(edtSipServerAddress, 1, 1);
    grid->addWidget(rereg, 2, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Local User :"), server), 3, 0);
    grid->addWidget(edtLocalSipUserName, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("Password :"), server), 4, 0);
    grid->addWidget(edtLocalSipPassword, 4, 1);
    top->addWidget(server);

    auto* ports = Make<QGroupBox>(page, "gbxSipPorts", "Port Ranges");
    QGridLayout* portGrid = Grid(ports);
    // One port edit: its object name, its limits and step, and whether it is visible. Hidden edits
    // are still created, connected and kept in PortEdits, so the indexes do not shift.
    struct TPortRow {
        const char* Name;
        int Minimum, Maximum, Step;
        bool Shown;
    };
    // The order matters: the position in this table is the index passed to EditPortRange. Even
    // positions hold the start of a range and odd ones its end.
    const TPortRow rows[6] = { { "edtFromRtp", 5070, 5133, 2, true }, { "edtToRtp", 5070, 5133, 2, true },
        { "edtFromAux", 4000, 4500, 1, false }, { "edtToAux", 4000, 4500, 1, false },
        { "edtFromFec", 5134, 5262, 4, false }, { "edtToFec", 5134, 5262, 4, false } };
    for (int i = 0; i < 6; ++i) {
        auto* spin = Make<QSpinBox>(ports, rows[i].Name);
        // The range is set before the signal is connected. A new spin box holds 0, so a minimum of
        // 5070 moves its value at once, and a handler connected earlier would send that as an
        // edit.
        spin->setRange(rows[i].Minimum, rows[i].Maximum);
        spin->setSingleStep(rows[i].Step);
        spin->setVisible(rows[i].Shown);
        // Each pair shares a grid row, with column 0 left for the caption. Index 3, edtToAux, goes
        // to row 3 / 2 = 1 and column 3 % 2 + 1 = 2.
        portGrid->addWidget(spin, i / 2, i % 2 + 1);
        PortEdits[size_t(i)] = spin;
        connect(spin, &QSpinBox::valueChanged, this, [this, i](int value) {
            if (TCassedoTallisar* unit = EditingUnit())
                unit->Presets().EditPortRange(i, value);
        });
    }
    portGrid->addWidget(new QLabel(QStringLiteral("RTP :"), ports), 0, 0);
    top->addWidget(ports);

    auto* route = Make<QGroupBox>(page, "gbxSipRoute", "SIP Route");
    QGridLayout* routeGrid = Grid(route);
    cmbSipIpPort = List(route, "cmbSipIpPort", { "Auto", "5004", "5060", "5070" }, true);
    cmbSipPacketSize = List(route, "cmbSipPacketSize", { "Auto", "128", "256", "512", "1024" }, true);
    cmbSipLatencyCombobox = List(route, "cmbSipLatencyCombobox", { "Auto", "20", "50", "100", "200", "500" }, true);
    cmbSipQosComboBox = List(route, "cmbSipQosComboBox", { "0", "46", "63" }, true);
    QStringList directions;
    for (const char* item : RouteDirectionItems)
        directions << QString::fromLatin1(item);
    // The direction is the one route list without a handler wired below; its row names the
    // configuration field it belongs to instead.
    cmbRouteDirection = AddField<QComboBox>(
        route, ChoiceRow("cmbRouteDirection", directions, &TCassedoTallisar_IP_Card_Configuration::RouteDirection));
    // The label and its box share a row; the counter moves on only after the box has been placed.
    int row = 0;
    for (auto [caption, box] : { std::pair { "IP Port :", cmbSipIpPort }, { "Packet Size :", cmbSipPacketSize },
             { "Latency (ms) :", cmbSipLatencyCombobox }, { "QoS :", cmbSipQosComboBox },
             { "Direction :", cmbRouteDirection } }) {
        routeGrid->addWidget(new QLabel(QString::fromLatin1(caption), route), row, 0);
        routeGrid->addWidget(box, row++, 1);
    }
    top->addStretch();
    right->addWidget(route);
    right->addStretch();
    pageLayout->addStretch();

    connect(chkPeerToPeer, &QCheckBox::toggled, this, [this](bool on) {
        if (TCassedoTallisar* unit = Unit())
            unit->Presets().EditPeerToPeer(on);
    });
    // Connects an edit to the presets method given as a member pointer. The pointer is copied into
    // the inner lambda, since this helper is gone once the constructor ends. The method's result
    // is not used, so a refusal gives no message here.
    auto text = [this](QLineEdit* edit, bool (TCassedoTallisar_Presets::*store)(const QByteArray&)) {
        connect(edit, &QLineEdit::textChanged, this, [this, store](const QString& t) {
            if (TCassedoTallisar* unit = Unit())
                (unit->Presets().*store)(t.toLatin1());
        });
    };
    text(edtSipServerAddress, &TCassedoTallisar_Presets::EditSipServerAddress);
    text(edtLocalSipUserName, &TCassedoTallisar_Presets::EditLocalSipUserName);
    text(edtLocalSipPassword, &TCassedoTallisar_Presets::EditLocalSipPassword);
    // Each keystroke that leaves a number is sent on, because the validator does not hold back
    // textChanged: typing 300 sends 3, 30 and 300 in turn. An empty edit sends nothing.
    connect(edtSipReregTime, &QLineEdit::textChanged, this, [this](const QString& t) {
        bool ok = false;
        const qint64 value = t.toLongLong(&ok);
        if (TCassedoTallisar* unit = Unit(); unit && ok)
            unit->Presets().EditSipReregTime(value);
    });
    // A choice from a list counts at once, a typed text when its edit is left.
    auto wire = [this](QComboBox* box, void (TCassedoTallisar_Sip_Settings_Page::*handler)()) {
        connect(box, &QComboBox::activated, this, handler);
        // Only an editable box has a line edit; for others this is null. The same text can reach a
        // handler twice, on choosing it and again on leaving the edit, so the handlers must
        // tolerate repeats.
        if (box->lineEdit())
            connect(box->lineEdit(), &QLineEdit::editingFinished, this, handler);
    };
    wire(cmbSipIpPort, &TCassedoTallisar_Sip_Settings_Page::cmbSipIpPortChange);
    wire(cmbSipPacketSize, &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSizeChange);
    wire(cmbSipLatencyCombobox, &TCassedoTallisar_Sip_Settings_Page::cmbSipLatencyComboboxChange);
    wire(cmbSipQosComboBox, &TCassedoTallisar_Sip_Settings_Page::cmbSipQosComboBoxChange);
}

// Passes the text on as it stands, whether picked or typed, "Auto" included. Unlike the packet
// size and latency handlers, it gets no error or corrected text back to show.
void TCassedoTallisar_Sip_Settings_Page::cmbSipIpPortChange()
{
    if (TCassedoTallisar* unit = EditingUnit())
        unit->Presets().EditSipIPPort(cmbSipIpPort->currentText().toLatin1());
}

// Offers the text to the presets and shows their answer. An error is reported and takes
// precedence; otherwise a non-empty shown text replaces what the user entered, and if both are
// empty the box stays as it is.
void TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSizeChange()
{
    TCassedoTallisar* unit = EditingUnit();
    if (!unit)
        return;
    QByteArray shown, error;
    unit->Presets().EditSipPacketSize(cmbSipPacketSize->currentText().toLatin1(), shown, error);
    if (!error.isEmpty())
        Refuse(error);
    else if (!shown.isEmpty())
        cmbSipPacketSize->setEditText(QString::fromLatin1(shown));
}

// Follows the same exchange as cmbSipPacketSizeChange: error first, then the corrected text, else
// no change to the box.
void TCassedoTallisar_Sip_Settings_Page::cmbSipLatencyComboboxChange()
{
    TCassedoTallisar* unit = EditingUnit();
    if (!unit)
        return;
    QByteArray shown, error;
    unit->Presets().EditSipLatency(cmbSipLatencyCombobox->currentText().toLatin1(), shown, error);
    if (!error.isEmpty())
        Refuse(error);
    else if (!shown.isEmpty())
        cmbSipLatencyCombobox->setEditText(QString::fromLatin1(shown));
}

// The presets return only an error here and no corrected text, so an accepted value stays in the
// box exactly as typed.
void TCassedoTallisar_Sip_Settings_Page::cmbSipQosComboBoxChange()
{
    TCassedoTallisar* unit = EditingUnit();
    if (!unit)
        return;
    QByteArray error;
    unit->Presets().EditSipQos(cmbSipQosComboBox->currentText().toLatin1(), error);
    if (!error.isEmpty())
        Refuse(error);
}

// ---- Panic Dial ---------------------------------------------------------------------------------------

TCassedoTallisar_Panic_Dial_Page::TCassedoTallisar_Panic_Dial_Page(const TCassedoTallisar_Pages_Host& host)
    : TCassedoTallisar_Line_Page(host, "pgPanicDial", "Panic dial edit")
{
    QWidget* page = this;
    QVBoxLayout* top = PageLayout(this);
    auto* head = new QHBoxLayout;
    chkPanicDialEnabled = Make<QCheckBox>(page, "chkPanicDialEnabled", "Panic Dial");
    cmbPanicDialNumber = Make<QComboBox>(page, "cmbPanicDialNumber");
    head->addWidget(chkPanicDialEnabled);
    head->addWidget(new QLabel(QStringLiteral("Front Panel Speed Dial :"), page));
    head->addWidget(cmbPanicDialNumber, 1);
    top->addLayout(head);
    // "Panic dial %d is in operation" while the unit runs one.
    auto* inOperation = Make<QLabel>(page, "lblPanicDialInOperation");
    inOperation->setStyleSheet(QStringLiteral("color: red;"));
    inOperation->hide();
    top->addWidget(inOperation);
    auto* table = Make<QWidget>(page, "pnlPanicDialRows");
    QGridLayout* grid = Grid(table);
    lblPanicDialEntry = Make<QLabel>(table, "lblPanicDialEntry", "Entry");
    lblPanicDialMS = Make<QLabel>(table, "lblPanicDialMS", "Master / Slave");
    grid->addWidget(new QLabel(QStringLiteral("Interface"), table), 0, 1);
    grid->addWidget(lblPanicDialEntry, 0, 2);
    grid->addWidget(lblPanicDialMS, 0, 3);
    // The row number is 1-based and doubles as the grid row, since grid row 0 holds the headings.
    // Arrays use i, which is one less.
    for (int row = 1; row <= 8; ++row) {
        const size_t i = size_t(row - 1);
        auto make = [&](const char* prefix) {
            auto* box = Make<QComboBox>(table, QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(row));
            box->setProperty("Tag", row);
            return box;
        };
        cmbPanicDialIF[i] = make("cmbPanicDialIF");
        for (const char* item : PanicDialInterfaceItems)
            cmbPanicDialIF[i]->addItem(QString::fromLatin1(item));
        cmbPanicDialISDN[i] = make("cmbPanicDialISDN");
        cmbPanicDialIP[i] = make("cmbPanicDialIP");
        cmbPanicDialMS[i] = make("cmbPanicDialMS");
        for (const char* item : PanicDialMasterSlaveItems)
            cmbPanicDialMS[i]->addItem(QString::fromLatin1(item));
        grid->addWidget(new QLabel(QString::number(row), table), row, 0);
        grid->addWidget(cmbPanicDialIF[i], row, 1);
        grid->addWidget(cmbPanicDialISDN[i], row, 2);
        // The ISDN and IP entry lists occupy the same cell. This works because at most one of them
        // is visible; cmbPanicDialIFChange hides both before it shows one.
        grid->addWidget(cmbPanicDialIP[i], row, 2);
        grid->addWidget(cmbPanicDialMS[i], row, 3);
        cmbPanicDialISDN[i]->hide();
        cmbPanicDialIP[i]->hide();
        cmbPanicDialMS[i]->hide();
        connect(cmbPanicDialIF[i], &QComboBox::activated, this, [this, row] { cmbPanicDialIFChange(row); });
        // Both entry lists use one handler, which is told the box that was used because the row
        // alone does not say which list it came from.
        connect(cmbPanicDialISDN[i], &QComboBox::activated, this,
            [this, row, i] { cmbPanicDialEntryChange(row, cmbPanicDialISDN[i]); });
        connect(cmbPanicDialIP[i], &QComboBox::activated, this,
            [this, row, i] { cmbPanicDialEntryChange(row, cmbPanicDialIP[i]); });
        connect(cmbPanicDialMS[i], &QComboBox::activated, this, [this, row] { cmbPanicDialMSChange(row); });
    }
    top->addWidget(table);
    top->addStretch();
    // Has to follow the loop, because it reads all eight interface boxes. They still stand at
    // their first item, so both headings start hidden.
    UpdatePanicDialHeadings();
    // Edits the same preset flag as chkIsdnPanicDial on the ISDN settings page, so the two boxes
    // stand for one stored value.
    connect(chkPanicDialEnabled, &QCheckBox::toggled, this, [this](bool checked) {
        if (TCassedoTallisar* unit = Unit())
            unit->Presets().EditIsdnFlag(TCassedoTallisar_Presets::TIsdnFlag::PanicDial, checked);
    });
    connect(cmbPanicDialNumber, &QComboBox::activated, this, &TCassedoTallisar_Panic_Dial_Page::cmbPanicDialNumberChange);
}

// Decides the headings from all eight rows, because one row's change must not hide a heading that
// another still needs. With one row on item 1 and the rest on item 0, the entry heading shows and
// the master/slave heading stays hidden; a row on item 2 brings up both. The fixed index 2 relies
// on IP being the third item of PanicDialInterfaceItems.
void TCassedoTallisar_Panic_Dial_Page::UpdatePanicDialHeadings()
{
    bool anyIP = false, anyOn = false;
    for (QComboBox* box : cmbPanicDialIF) {
        anyIP = anyIP || box->currentIndex() == 2;
        anyOn = anyOn || box->currentIndex() > 0;
    }
    lblPanicDialMS->setVisible(anyIP);
    lblPanicDialEntry->setVisible(anyOn);
}

// Brings a row in line with its interface box, then stores the choice. It serves both the user's
// choice and Fill. The display is updated even when there is no unit.
void TCassedoTallisar_Panic_Dial_Page::cmbPanicDialIFChange(int row)
{
    // Must come before the subtraction below: row 0 would give -1, which as a size_t becomes a
    // huge index.
    if (row < 1 || row > 8)
        return;
    const size_t i = size_t(row - 1);
    // Starts from a state with all three boxes hidden, so that switching from IP to ISDN leaves no
    // IP list or master/slave box behind.
    cmbPanicDialISDN[i]->hide();
    cmbPanicDialIP[i]->hide();
    cmbPanicDialMS[i]->hide();
    const QString text = cmbPanicDialIF[i]->currentText();
    // Goes by the item's text: ISDN gives 1, IP gives 2 and anything else 0. Fill reads the same
    // numbers from the configuration, so they must stay in step.
    const int iface = text == QLatin1String("ISDN") ? 1 : text == QLatin1String("IP") ? 2 : 0;
    if (iface == 1) {
        cmbPanicDialISDN[i]->show();
    } else if (iface == 2) {
        cmbPanicDialIP[i]->show();
        cmbPanicDialMS[i]->show();
    }
    UpdatePanicDialHeadings();
    if (TCassedoTallisar* unit = Unit())
        unit->Presets().EditPanicDialInterface(row, iface);
}

// Stores what NumberPrefix takes from the item's text rather than the item's position. The row
// needs no range check here, as it does not index the page's arrays.
void TCassedoTallisar_Panic_Dial_Page::cmbPanicDialEntryChange(int row, QComboBox* sender)
{
    if (TCassedoTallisar* unit = Unit())
        unit->Presets().EditPanicDialEntry(row, NumberPrefix(sender->currentText().toLatin1()));
}

// The range check comes before the row is used as an array index. The list position is the stored
// value, which Fill later uses as an index again.
void TCassedoTallisar_Panic_Dial_Page::cmbPanicDialMSChange(int row)
{
    if (TCassedoTallisar* unit = Unit(); unit && row >= 1 && row <= 8)
        unit->Presets().EditPanicDialMasterSlave(row, cmbPanicDialMS[size_t(row - 1)]->currentIndex());
}

// Like the row entries, the number is taken from the item's text, so it does not depend on where
// the item stands in the list.
void TCassedoTallisar_Panic_Dial_Page::cmbPanicDialNumberChange()
{
    if (TCassedoTallisar* unit = Unit())
        unit->Presets().EditPanicDialNumber(NumberPrefix(cmbPanicDialNumber->currentText().toLatin1()));
}

// Loads the eight rows from the configuration; the enabling check box and the speed dial list
// above them are not touched. The entry lists must already have their items, because this only
// selects among them. It must run under the loading flag, since cmbPanicDialIFChange would
// otherwise send the loaded interfaces back as edits.
void TCassedoTallisar_Panic_Dial_Page::Fill(const TCassedoTallisar_CODEC_Configuration& codec)
{
    for (int row = 1; row <= 8; ++row) {
        const size_t i = size_t(row - 1);
        QComboBox* iface = cmbPanicDialIF[i];
        iface->setCurrentIndex(0);
        const quint8 code = codec.PanicDialInterface[i];
        // Other codes leave the row at its first item and are never used to index
        // PanicDialInterfaceItems. Code 2, for example, looks up the third text and selects it if
        // the box has it.
        if (code == 1 || code == 2) {
            const int index = iface->findText(QString::fromLatin1(PanicDialInterfaceItems[code]));
            if (index >= 0)
                iface->setCurrentIndex(index);
        }
        // Shows the row's entry lists; under the loading flag nothing is stored.
        cmbPanicDialIFChange(row);
        // The row's entry shows in the list of its interface.
        for (QComboBox* entries : { cmbPanicDialISDN[i], cmbPanicDialIP[i] }) {
            // Both lists are matched against the stored entry, including the hidden one, working
            // on a copy of the item texts.
            QList<QByteArray> items;
            for (int k = 0; k < entries->count(); ++k)
                items.append(entries->itemText(k).toLatin1());
            entries->setCurrentIndex(IndexOfNumberedItem(codec.PanicDialEntry[i], items));
        }
        // Values 0 and 1 are list positions. A larger one clears the selection, so the box shows
        // blank rather than a wrong role.
        cmbPanicDialMS[i]->setCurrentIndex(codec.PanicDialMasterSlave[i] <= 1 ? codec.PanicDialMasterSlave[i] : -1);
    }
}

