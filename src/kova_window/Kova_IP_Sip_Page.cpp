// The SIP and SIP Auto Config Options pages of the IP card panel, and the
// panel's SIP parts: the commit's checks, the SIP call states in the stream
// lists and the SIP statistics timer.
#include "kova_window/Kova_IP_Panel.h"

#include "kova/Kova_IP_Sip_Rules.h"
#include "kova/Kova_MCU_Settings.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "kova_window/Kova_Window.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Text_Fit.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace KovaIP;
using namespace KovaIPPanelSupport;

namespace {

// Builds the SIP and automatic configuration pages, and serves the commit's two checks and the SIP
// call states. Typed text goes straight to the unit through KovaSip, while the automatic
// configuration boxes go through the page's Edit. The fills read the unit's tables for the slot
// back into the widgets with the loading flag set, so that filling is not taken for editing. Call
// states are requested by a timer and written by ShowStreamSIPStatus into rows that the stream and
// statistics pages have already made.
const char* const PortRangeNames[6] = {"edtFromRtp", "edtToRtp", "edtFromAux", "edtToAux", "edtFromFec", "edtToFec"};

// Spin edit limits of the six bounds: lowest, highest, step, start.
struct TPortSpin {
    // The order of these members is the order of the initialisers below, and the entries run in
    // the order of PortRangeNames: From and To of RTP, then AUX, then FEC.
    int Min, Max, Step, Start;
};
// The step counts only for the arrows, as a typed number may be any in the range. From 5134 in
// steps of 4 the FEC arrows reach 5262 exactly, after 32 steps.
const TPortSpin PortSpins[6] = {{5070, 5133, 2, 5070}, {5070, 5133, 2, 5133}, {4000, 4500, 1, 4000},
    {4000, 4500, 1, 4500}, {5134, 5262, 4, 5134}, {5134, 5262, 4, 5262}};

// These are column ids and not places in a list. ColumnPosition turns an id into its present
// place, and a negative answer means that there is no cell to write.
constexpr int SipStatusColumn = 15;                          // stream column layout
constexpr std::array<int, 3> StatisticsSipColumns{9, 10, 11}; // "SIP Status", "SIP Error", "Redial Count"

// The edit belongs to the parent widget, which deletes it. The length limit holds for typed text
// and for text set by a fill alike.
QLineEdit* SipEdit(QWidget* parent, const QString& name, int maxLength, bool password)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setMaxLength(maxLength);
    if (password)
        e->setEchoMode(QLineEdit::Password);
    return e;
}

// The commit's user-name check of the window that made it; nothing once
// that window has gone.
struct TSipUserCheck {
    // Becomes null by itself when the panel is destroyed, so a check left in the unit then returns
    // an empty list.
    QPointer<TKovaIPPanel> Panel;
    // Only compared, never dereferenced. It tells ReleaseSipChecks which panel stored the check.
    const TKovaIPPanel* Owner;
    QByteArrayList operator()(int slot) const { return Panel ? Panel->CheckSIPUserNames(slot) : QByteArrayList(); }
};
// The same arrangement for the port ranges. It is a type of its own so that each check can be
// recognised by its type in ReleaseSipChecks.
struct TPortRangeCheck {
    QPointer<TKovaIPPanel> Panel;
    const TKovaIPPanel* Owner;
    QByteArrayList operator()(int slot) const { return Panel ? Panel->CheckRTPPortRange(slot) : QByteArrayList(); }
};

} // namespace

// ---- SIP page ------------------------------------------------------------------------------------

TKovaIPSipPage::TKovaIPSipPage(TKovaIPPanel& panel) : TKovaIPPage(panel, "this")
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    auto* left = new QVBoxLayout;

    auto* server = KovaIPPanelSupport::Group(this, "GroupBox3", QStringLiteral("SIP Server"));
    auto* sg = new QGridLayout(server);
    sg->addWidget(new QLabel(QStringLiteral("Address:"), server), 0, 0);
    edtSipServerAddress = SipEdit(server, QStringLiteral("edtSipServerAddress"), KovaSip::UserNameLength, false);
    sg->addWidget(edtSipServerAddress, 0, 1);
    // The server password is kept with the server record but never shown.
    auto* passwordLabel = Named(new QLabel(QStringLiteral("Password:"), server), "Label227");
    edtSipServerPassword = SipEdit(server, QStringLiteral("edtSipServerPassword"), KovaSip::PasswordLength, true);
    sg->addWidget(passwordLabel, 1, 0);
    sg->addWidget(edtSipServerPassword, 1, 1);
    passwordLabel->hide();
    edtSipServerPassword->hide();
    NAMED(QCheckBox, chkPeerToPeer, QStringLiteral("Peer-To-Peer Mode"), server);
    sg->addWidget(chkPeerToPeer, 2, 0, 1, 2);
    left->addWidget(server);

    auto* users = KovaIPPanelSupport::Group(this, "gbxLocalSipUsers", QStringLiteral("Local SIP Users"));
    auto* ug = new QGridLayout(users);
    ug->setVerticalSpacing(2);
    ug->addWidget(new QLabel(QStringLiteral("Username"), users), 0, 1);
    ug->addWidget(new QLabel(QStringLiteral("Password"), users), 0, 2);
    ug->addWidget(new QLabel(QStringLiteral("Codec"), users), 0, 3);
    // Row 0 of the grid holds the headings, so user n stands in row n + 1 and is labelled n + 1,
    // while its object name, tag and array index stay n. The first user is labelled 1 but stored
    // as 0.
    for (int n = 0; n < KovaSip::LocalUserCount; ++n) {
        ug->addWidget(new QLabel(QString::number(n + 1), users), n + 1, 0);
        QLineEdit* name = SipEdit(users, QStringLiteral("edtLocalSipUsername%1").arg(n), KovaSip::UserNameLength, false);
        QLineEdit* password
            = SipEdit(users, QStringLiteral("edtLocalSipPassword%1").arg(n), KovaSip::PasswordLength, true);
        name->setProperty("Tag", n);
        password->setProperty("Tag", n);
        edtLocalSipUsername[size_t(n)] = name;
        edtLocalSipPassword[size_t(n)] = password;
        // Wide enough for a user name and a password to be read as typed.
        name->setMinimumWidth(name->fontMetrics().averageCharWidth() * 18);
        password->setMinimumWidth(password->fontMetrics().averageCharWidth() * 10);
        ug->addWidget(name, n + 1, 1);
        ug->addWidget(password, n + 1, 2);
        // The handler keeps n by value, as the loop variable is gone when the text changes. The
        // loading test stops a fill from writing the shown name back as an edit.
        connect(name, &QLineEdit::textChanged, this, [this, n](const QString& text) {
            if (!Loading() && IsIPSelected())
                KovaSip::SetLocalUserName(*m_unit, Slot(), n, Bytes(text));
        });
        connect(password, &QLineEdit::textChanged, this, [this, n](const QString& text) {
            if (!Loading() && IsIPSelected())
                KovaSip::SetLocalUserPassword(*m_unit, Slot(), n, Bytes(text));
        });
    }
    left->addWidget(users);
    left->addStretch();
    row->addLayout(left);

    auto* book = KovaIPPanelSupport::Group(this, "GroupBox42", QStringLiteral("Address Book"));
    auto* bl = new QVBoxLayout(book);
    auto* heads = new QHBoxLayout;
    heads->addWidget(new QLabel(QStringLiteral("ID"), book));
    heads->addWidget(new QLabel(QStringLiteral("SIP Username"), book), 1);
    bl->addLayout(heads);
    // Only as many address book rows as ShownBookEntries are built, and they scroll inside this
    // frame. FindSipUserEdit searches below it.
    auto* frame = Named(new QScrollArea(book), "SIP_Users_Frame1");
    frame->setProperty("ClassName", QStringLiteral("TSIP_Users_Frame"));
    frame->setWidgetResizable(true);
    frame->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rows = new QWidget(frame);
    auto* rg = new QGridLayout(rows);
    rg->setVerticalSpacing(2);
    for (int r = 0; r < KovaSip::ShownBookEntries; ++r) {
        rg->addWidget(new QLabel(QString::number(r), rows), r, 0);
        QLineEdit* e = SipEdit(rows, QStringLiteral("eSIPUserName_%1").arg(r), KovaSip::UserNameLength, false);
        // The tag is what FindSipUserEdit looks for. The offset of 100 keeps row 0 apart from an
        // edit without a tag, which reads as 0.
        e->setProperty("Tag", 100 + r);
        rg->addWidget(e, r, 1);
        connect(e, &QLineEdit::textChanged, this, [this, r](const QString& text) {
            if (!Loading() && IsIPSelected())
                KovaSip::SetAddressBookName(*m_unit, Slot(), r, Bytes(text));
        });
    }
    // The scroll area takes ownership of the rows widget. Its layout has to be in place before
    // this call, or the rows may not show.
    frame->setWidget(rows);
    SIP_Users_Frame1 = frame;
    bl->addWidget(frame);
    row->addWidget(book, 1);

    // The server settings are passed to the unit without a slot, unlike the user names and the
    // address book. For that reason these three handlers ask only for a unit and not for a
    // selected IP card.
    connect(edtSipServerAddress, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_unit)
            KovaSip::SetServerAddress(*m_unit, Bytes(text));
    });
    connect(edtSipServerPassword, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (m_unit)
            KovaSip::SetServerPassword(*m_unit, Bytes(text));
    });
    connect(chkPeerToPeer, &QCheckBox::stateChanged, this, [this] {
        if (m_unit)
            KovaSip::SetPeerToPeer(*m_unit, chkPeerToPeer->isChecked());
    });
}

// Stores both checks in the unit and replaces whatever was there, so the panel that registered
// last is the one that answers the commit.
void TKovaIPPanel::RegisterSipChecks()
{
    if (m_unit) {
        m_unit->SipUserNameErrors = TSipUserCheck{this, this};
        m_unit->PortRangeErrors = TPortRangeCheck{this, this};
    }
}

// Takes back only what this panel stored. If a second window on the same unit has registered
// since, Owner differs and its checks stay in place.
void TKovaIPPanel::ReleaseSipChecks()
{
    if (!m_unit)
        return;
    // The target is null when the unit holds no check or one of another type, and then nothing is
    // cleared.
    if (const auto* f = m_unit->SipUserNameErrors.target<TSipUserCheck>(); f && f->Owner == this)
        m_unit->SipUserNameErrors = nullptr;
    if (const auto* f = m_unit->PortRangeErrors.target<TPortRangeCheck>(); f && f->Owner == this)
        m_unit->PortRangeErrors = nullptr;
}

// Finds the edit of an address book row by its tag, so row 5 is the edit tagged 105. The search
// goes through all levels below the frame, because the edits sit in the rows widget inside the
// scroll area. Callers must expect null.
QLineEdit* TKovaIPSipPage::FindSipUserEdit(int row) const
{
    if (!SIP_Users_Frame1)
        return nullptr;
    for (QLineEdit* e : SIP_Users_Frame1->findChildren<QLineEdit*>())
        if (e->property("Tag").toInt() == 100 + row)
            return e;
    return nullptr;
}

// Refills every edit of the page from the unit's tables for the selected slot, and does nothing
// when no IP card is selected.
void TKovaIPSipPage::FillSipPage()
{
    if (!IsIPSelected())
        return;
    // Must stand before the first text is set. Each changed text fires textChanged, and without
    // the flag the user and address book handlers would store the shown values as edits.
    TLoading loading(m_unit);
    const int slot = Slot();
    const TKova_IP_Tables& t = m_unit->IPTables(slot);
    for (int r = 0; r < KovaSip::ShownBookEntries; ++r)
        if (QLineEdit* e = FindSipUserEdit(r))
            ShowTextFromStart(*e, Text(AddressBookText(t.AddressBook[size_t(r)])));
    for (int n = 0; n < KovaSip::LocalUserCount; ++n) {
        ShowTextFromStart(*edtLocalSipUsername[size_t(n)], Text(LocalSipUserAddress(t.LocalSipUsers[size_t(n)])));
        ShowTextFromStart(*edtLocalSipPassword[size_t(n)], Text(LocalSipUserPassword(t.LocalSipUsers[size_t(n)])));
    }
    ShowTextFromStart(*edtSipServerAddress, Text(t.SipServer.ServerAddress));
    // The password is asked of the unit for this slot, while the address above and the mode below
    // come from the server record in the tables.
    ShowTextFromStart(*edtSipServerPassword, Text(m_unit->SipServerPassword(slot)));
    chkPeerToPeer->setChecked(t.SipServer.PeerToPeer);
}

// Switches the address book rows only; the server and local user edits are left as they are.
void TKovaIPSipPage::EnableAddressBook(bool editable)
{
    for (int r = 0; r < KovaSip::ShownBookEntries; ++r)
        if (QLineEdit* e = FindSipUserEdit(r))
            e->setEnabled(editable);
}

// Works on the slot the commit names, which need not be the one selected in the window. Without a
// unit, or for a slot other than 7 and 8, the list is empty.
QByteArrayList TKovaIPPanel::CheckSIPUserNames(int slot) const
{
    if (!m_unit || (slot != 7 && slot != 8))
        return {};
    return KovaSip::CheckSIPUserNames(m_unit->IPTables(slot));
}

// Checks the ranges in the unit's tables and not the numbers in the spin edits. Whether the card
// has feature 37 is handed on to the rule.
QByteArrayList TKovaIPPanel::CheckRTPPortRange(int slot) const
{
    if (!m_unit || (slot != 7 && slot != 8))
        return {};
    return KovaSip::CheckRTPPortRange(m_unit->IPTables(slot).PortRanges, m_unit->HasFeature(slot, 37));
}

// ---- SIP Auto Config Options page ---------------------------------------------------------------

TKovaIPAutoConfigPage::TKovaIPAutoConfigPage(TKovaIPPanel& panel) : TKovaIPPage(panel, "this")
{
    auto* row = new QHBoxLayout(this);
    auto* card = KovaIPPanelSupport::Group(this, "gbxCardAutoCodecConfig", QStringLiteral("Auto Configuration"));
    auto* cl = new QVBoxLayout(card);
    NAMED(QCheckBox, Enable_AutoConfigure_Audio_On_IP_CheckBox, QStringLiteral("Enable auto-configuration"), card);
    cl->addWidget(Enable_AutoConfigure_Audio_On_IP_CheckBox);
    connect(Enable_AutoConfigure_Audio_On_IP_CheckBox, &QCheckBox::stateChanged, this,
        &TKovaIPAutoConfigPage::Enable_AutoConfigure_Audio_On_IP_CheckBoxClick);
    // Cards are counted from 1 in captions, object names and the click handler, but from 0 in the
    // array: card 3 is box 2.
    for (int n = 1; n <= 6; ++n) {
        auto* box = new QCheckBox(QStringLiteral("Auto-Configure Card %1").arg(n), card);
        box->setObjectName(QStringLiteral("Auto_Configure_Card%1_CheckBox").arg(n));
        // A card's box can be used only while the main box is ticked and the view is not
        // read-only. The main box's click and FillAutoConfiguration both set this state.
        box->setEnabled(false);
        AutoConfigureCardBoxes[size_t(n - 1)] = box;
        cl->addWidget(box);
        connect(box, &QCheckBox::stateChanged, this, [this, n] { AutoConfigureCardClick(n); });
    }
    cl->addStretch();
    row->addWidget(card);

    auto* ports = KovaIPPanelSupport::Group(this, "gbxAutoPortOptions", QStringLiteral("Automatic Port Assignment"));
    auto* grid = new QGridLayout(ports);
    grid->addWidget(new QLabel(QStringLiteral("From"), ports), 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("To"), ports), 0, 2);
    // Null stands for a heading that gets no object name, which is the case for RTP.
    const std::pair<const char*, const char*> rows[3] = {{nullptr, "RTP"}, {"lblAutoAux", "AUX"}, {"lblAutoFEC", "FEC"}};
    for (int r = 0; r < 3; ++r) {
        auto* head = new QLabel(QLatin1String(rows[r].second), ports);
        if (rows[r].first)
            head->setObjectName(QLatin1String(rows[r].first));
        grid->addWidget(head, r + 1, 0);
        // The aux and FEC ranges are kept and sent but never shown.
        head->setVisible(r == 0);
        for (int c = 0; c < 2; ++c) {
            // Index into PortRangeNames, PortSpins and the unit's port ranges. The To bound of FEC
            // is row 2, column 1, and gives 2 * 2 + 1 = 5.
            const int bound = 2 * r + c;
            auto* spin = Named(new QSpinBox(ports), PortRangeNames[bound]);
            // The range has to come before the start value. A new spin box runs from 0 to 99 and
            // would cut 5070 down to 99.
            spin->setRange(PortSpins[bound].Min, PortSpins[bound].Max);
            spin->setSingleStep(PortSpins[bound].Step);
            spin->setValue(PortSpins[bound].Start);
            spin->setVisible(r == 0);
            PortRangeEdits[size_t(bound)] = spin;
            grid->addWidget(spin, r + 1, c + 1);
            // Connected after the start value is set, so building the page sends no bound to the
            // unit.
            connect(spin, &QSpinBox::valueChanged, this, [this, bound](int value) {
                if (m_unit)
                    KovaSip::SetPortRangeBound(*m_unit, bound, value);
            });
        }
    }
    // Rows 0 to 3 are taken by the headings and the three ranges. The empty row 4 takes the spare
    // height and keeps them at the top.
    grid->setRowStretch(4, 1);
    row->addWidget(ports);
    row->addStretch();
}

// Stores the main switch and then enables or disables the card boxes. Their ticks are kept, so
// switching off and on again brings back the same choice.
void TKovaIPAutoConfigPage::Enable_AutoConfigure_Audio_On_IP_CheckBoxClick()
{
    if (Loading())
        return;
    const bool on = Enable_AutoConfigure_Audio_On_IP_CheckBox->isChecked();
    Edit([on](TKova_IP_Configuration& c) { c.AudioAutoConfigured = on; });
    for (QCheckBox* box : AutoConfigureCardBoxes)
        box->setEnabled(on && !McuViewReadOnly(*m_unit));
}

// Takes the card number from 1 to 6 and ignores any other. Card 6 is kept in entry 5 of
// AutoConfigureSlot.
void TKovaIPAutoConfigPage::AutoConfigureCardClick(int card)
{
    if (Loading() || card < 1 || card > 6)
        return;
    const bool on = AutoConfigureCardBoxes[size_t(card - 1)]->isChecked();
    Edit([on, card](TKova_IP_Configuration& c) { c.AutoConfigureSlot[size_t(card - 1)] = on; });
}

// Shows the given configuration and then the port ranges from the unit's tables. The click
// handlers return early during loading, so the enabled state they would set has to be set here as
// well.
void TKovaIPAutoConfigPage::FillAutoConfiguration(const TKova_IP_Configuration& c)
{
    TLoading loading(m_unit);
    Enable_AutoConfigure_Audio_On_IP_CheckBox->setChecked(c.AudioAutoConfigured);
    for (size_t n = 0; n < AutoConfigureCardBoxes.size(); ++n) {
        AutoConfigureCardBoxes[n]->setChecked(c.AutoConfigureSlot[n]);
        AutoConfigureCardBoxes[n]->setEnabled(c.AudioAutoConfigured && !McuViewReadOnly(*m_unit));
    }
    // The ranges the card sent last, so another card's never stay shown.
    ShowDynamicPortRanges();
}

// Until the card's configuration has arrived the spin edits keep what they show, because the
// tables then hold nothing to present for it.
void TKovaIPAutoConfigPage::ShowDynamicPortRanges()
{
    if (!m_unit)
        return;
    TLoading loading(m_unit);
    const int slot = Slot();
    if ((slot != 7 && slot != 8) || !m_unit->Model().HasConfiguration(slot))
        return;
    const TKova_Port_Ranges& r = m_unit->IPTables(slot).PortRanges;
    // The limit is applied before the conversion to int. A bound of 4294967295 would otherwise
    // turn into -1 and show as the lowest value; now it becomes 65535, and the spin box shows its
    // highest.
    for (size_t i = 0; i < 6; ++i)
        PortRangeEdits[i]->setValue(int(std::min<uint32_t>(r[i], 65535)));
}

// ---- Call states and the SIP statistics timer ---------------------------------------------------

void TKovaIPPanel::ShowStreamSIPStatus()
{
    if (!IsIPSelected())
        return;
    TLoading loading(m_unit);
    const int slot = Slot();
    const TKova_IP_Tables& t = m_unit->IPTables(slot);
    const int listColumn = m_routeColumns ? m_routeColumns->Layout().ColumnPosition(SipStatusColumn) : -1;
    // The column test sits in the loop condition, so without a SIP status column the whole loop is
    // skipped. The statistics list below is still served.
    for (int i = 0; listColumn >= 0 && i < StreamTablePage->lvStreams->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = StreamTablePage->lvStreams->topLevelItem(i);
        const int stream = item->data(0, Qt::UserRole).toInt();
        // The stream number indexes StreamStates directly, so numbers outside 0 to 31 are left
        // out.
        if (stream >= 0 && stream < 32)
            item->setText(listColumn + 1, Text(KovaSip::StreamListStatus(t.StreamStates[size_t(stream)])));
    }
    if (!m_statsColumns)
        return;
    const TKova_Column_Layout& l = m_statsColumns->Layout();
    for (int i = 0; i < StatisticsPage->lvIPStats->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = StatisticsPage->lvIPStats->topLevelItem(i);
        const int stream = item->data(0, Qt::UserRole).toInt();
        if (stream < 0 || stream >= 32)
            continue;
        const std::array<QByteArray, 3> texts
            = KovaSip::StatisticsStatus(t.Streams[size_t(stream)], t.StreamStates[size_t(stream)]);
        for (size_t k = 0; k < texts.size(); ++k) {
            // The texts come in the order of StatisticsSipColumns: status, error, redial count.
            // Each has its own place in the list, and a column that is not shown is passed over.
            // An unchanged cell is not written again.
            const int p = l.ColumnPosition(StatisticsSipColumns[k]);
            if (p >= 0 && item->text(p + 1) != Text(texts[k]))
                item->setText(p + 1, Text(texts[k]));
        }
    }
}

// The address book is set first, whichever page is open. The rest applies to the two pages with
// stream rows. If no stream uses SIP, no timer is started.
void TKovaIPPanel::UpdateSipStatsTimer()
{
    const bool editable = m_unit && !McuViewReadOnly(*m_unit);
    SipPage->EnableAddressBook(editable);
    if (!IsIPSelected())
        return;
    QWidget* page = IP_PageControl->currentWidget();
    if (page != IP_Performance_Monitoring_Routes_TabSheet && page != IP_Routing_TabSheet)
        return;
    const TKova_IP_Tables& t = m_unit->IPTables(Slot());
    // One SIP stream is enough, so the search through streams 0 to 23 ends at the first.
    for (int i = 0; i < 24; ++i)
        if (KovaStream::AddressingMode(t.Streams[size_t(i)]) == KovaStream::ModeSIP) {
            tmrSipStats.start();
            // Called at once so that the first request does not wait a full interval. It comes
            // after the start because the handler may stop the timer again, for instance when the
            // panel is hidden.
            tmrSipStatsTimer();
            return;
        }
}

// Each tick checks that the states can still be seen and stops the timer if not. Nothing is drawn
// here; the answer reaches the lists through ShowStreamSIPStatus.
void TKovaIPPanel::tmrSipStatsTimer()
{
    QWidget* page = IP_PageControl->currentWidget();
    if (m_panel->isHidden() || (page != IP_Performance_Monitoring_Routes_TabSheet && page != IP_Routing_TabSheet)
        || !IsIPSelected()) {
        tmrSipStats.stop();
        return;
    }
    m_unit->RequestSipStatistics(Slot());
}
