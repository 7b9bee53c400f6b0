// The SIP page, the SIP Auto Config Options page, the stream list's dial
// menu, the SIP call states in the stream lists and the Firmware Update page
// of the IP card panel, in the Kova window of an emulated rack; the commit's
// refusals, the call commands, the SIP states and a cancelled address-book
// upload end to end against a fake rack on the test's own network.
#include "Answered_Form.h"
#include "Busy_Box_Watch.h"
#include "Kova_Window_Test_Support.h"
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "base/Unit_SignIn_Records.h"
#include "kova/Kova_Card_Firmware_Upload.h"
#include "kova/Kova_IP_Sip_Rules.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Firmware_Page.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Window.h"
#include "operator/SIP_Settings_Form.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Upload_Progress.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

using P = TKova_Status_Panel;

// Default entry with addressing mode 1 for SIP or 0 for a plain stream, and a fixed destination
// address.
TKova_IP_Route Stream(bool sip, bool enabled = true)
{
    TKova_IP_Route r = TKova_Card_Model::GetDefaultStreamEntry();
    KovaStream::SetAddressingMode(r, sip ? 1 : 0);
    KovaStream::SetEnabled(r, enabled ? -1 : 0);
    // The address is held with its first octet in the lowest byte: 0x0A is 10, 0x54 is 84, then 0
    // and 5.
    KovaStream::SetIPAddress(r, 0x0500540A); // 10.84.0.5
    return r;
}

// Byte 3, the record's index, stays zero, so the result fits row 0 of the local users. The name
// starts at byte 4 and the password at byte 68.
TKova_Local_SIP_User LocalUser(const QByteArray& name, const QByteArray& password)
{
    QByteArray bytes(92, '\0');
    bytes.replace(4, int(name.size()), name);
    bytes.replace(68, int(password.size()), password);
    return DecodeLocalSipUser(bytes);
}

// Works on the IP card in slot 7 from both ends: tests write the unit's tables, select the card so
// that the pages fill from them, then change widgets and look for the result in the same tables.
// Tables are reached by reference, so a variable taken before an edit shows it afterwards.
class KovaIPSipPageTest : public KovaIPWindowTest {
protected:
    // A fatal failure inside a helper leaves only that helper; the wrapper makes SetUp stop too,
    // instead of going on without a window.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenIPWindow("127.0.0.84", {1, 3, 3, 3, 3, 3, 9, 7})); }
    void CardFeatures() override
    {
        for (int feature : {12, 25, 37})
            unit->SetFeature(7, feature);
    }
    // Sets the received counts to 24 streams and 22 address-book entries before the card is
    // selected. Records that the pages are to show from the start have to be in the tables before
    // this call.
    void SelectIPCard()
    {
        unit->IPTables(7).StreamsReceived = 24;
        unit->IPTables(7).AddressBookReceived = 22;
        form->SelectSlot(7);
        ASSERT_FALSE(form->Panel(P::IPTransport)->isHidden());
    }
    void GoTo(QWidget* page) { panel->IP_PageControl->setCurrentWidget(page); }
    // Returns a copy: changing it has no effect until StoreConfiguration puts it back. The slot
    // must hold a record, since the pointer is dereferenced unchecked.
    TKova_IP_Configuration Record() { return *unit->Model().GetIPConfiguration(7); }
    // Selects the stream list's rows of these streams and opens its menu.
    void PopUpOn(std::initializer_list<int> streams)
    {
        // Rows left selected by an earlier call would turn a one-row case into a case of several
        // rows.
        panel->StreamTablePage->lvStreams->clearSelection();
        for (int i = 0; i < panel->StreamTablePage->lvStreams->topLevelItemCount(); ++i) {
            QTreeWidgetItem* item = panel->StreamTablePage->lvStreams->topLevelItem(i);
            // Rows are matched by the stream number kept in column 0's user data, not by their
            // position in the list.
            for (int s : streams)
                if (item->data(0, Qt::UserRole).toInt() == s)
                    item->setSelected(true);
        }
        // The popup handler is called directly, without a mouse; it works out the target stream
        // and which commands are enabled.
        panel->StreamTablePage->mnuSIPDialStatusPopup();
    }
    // Finds the row by its stream number and gives null when the list does not show that stream.
    QTreeWidgetItem* Row(QTreeWidget* list, int stream)
    {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->data(0, Qt::UserRole).toInt() == stream)
                return list->topLevelItem(i);
        return nullptr;
    }
};

TEST_F(KovaIPSipPageTest, FillShowsTheRecordsAndEditsStoreOnlyOutsideAReadOnlyView)
{
    TKova_IP_Tables& t = unit->IPTables(7);
    t.LocalSipUsers[0] = LocalUser("sip:one@10.84.1.1", "pw1");
    t.SipServer = {true, "sip:registrar.example.com"};
    unit->SetSipServerPassword(7, "hidden");
    SelectIPCard();
    EXPECT_EQ(panel->SipPage->edtLocalSipUsername[0]->text(), "sip:one@10.84.1.1");
    EXPECT_EQ(panel->SipPage->edtLocalSipPassword[0]->text(), "pw1");
    EXPECT_EQ(panel->SipPage->edtSipServerAddress->text(), "sip:registrar.example.com");
    EXPECT_TRUE(panel->SipPage->chkPeerToPeer->isChecked());
    // Passwords are never shown; the server password edit is not on the page.
    for (QLineEdit* e : panel->SipPage->edtLocalSipPassword)
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
    EXPECT_EQ(panel->SipPage->edtSipServerPassword->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(panel->SipPage->edtSipServerPassword->isHidden());
    // Filling an edit emits the same textChanged signal as a later setText, so the flag shows that
    // the page tells its own fill from a user's edit.
    EXPECT_FALSE(t.LocalSipUsersEdited); // the fill stored nothing

    GoTo(panel->IP_SipUsers_Tabsheet);
    ASSERT_EQ(panel->IP_PageControl->currentWidget(), panel->IP_SipUsers_Tabsheet);
    panel->SipPage->edtLocalSipUsername[3]->setText("sip:four@10.84.1.4");
    panel->SipPage->FindSipUserEdit(5)->setText("sip:far@example.org");
    panel->SipPage->edtSipServerAddress->setText("sip:other.example.com");
    EXPECT_EQ(LocalSipUserAddress(t.LocalSipUsers[3]), "sip:four@10.84.1.4");
    EXPECT_TRUE(t.LocalSipUsersEdited);
    EXPECT_EQ(AddressBookText(t.AddressBook[5]), "sip:far@example.org");
    EXPECT_TRUE(t.SipAddressBookEdited);
    EXPECT_EQ(t.SipServer.ServerAddress, "sip:other.example.com");
    // Enabled while the view is writable, which gives the disabled check further down its meaning.
    EXPECT_TRUE(panel->SipPage->FindSipUserEdit(13)->isEnabled());

    // Read-only view: the page change leaves the book's edits disabled and
    // an edit that still arrives stores nothing.
    const TKova_IP_Tables before = t;
    unit->SetReadOnlyView(true);
    // The enabled state is worked out on a page change, so the test leaves the page and comes
    // back.
    GoTo(panel->TabSheet8);
    GoTo(panel->IP_SipUsers_Tabsheet);
    EXPECT_FALSE(panel->SipPage->FindSipUserEdit(0)->isEnabled());
    // setText works on a disabled edit too, so here the store itself has to refuse the change.
    panel->SipPage->edtLocalSipUsername[3]->setText("sip:changed@10.84.1.9");
    panel->SipPage->edtLocalSipPassword[3]->setText("changed");
    panel->SipPage->FindSipUserEdit(5)->setText("sip:changed@example.org");
    // The record set peer-to-peer, so this is a real change of the box and not a repeat of its
    // state.
    panel->SipPage->chkPeerToPeer->setChecked(false);
    EXPECT_EQ(t.LocalSipUsers, before.LocalSipUsers);
    EXPECT_EQ(t.AddressBook, before.AddressBook);
    EXPECT_EQ(t.SipServer, before.SipServer);
}

TEST_F(KovaIPSipPageTest, UncheckingAutoConfigurationDisablesTheCardBoxesAndKeepsTheirValues)
{
    TKova_IP_Configuration c = Record();
    c.AudioAutoConfigured = true;
    // Mixed values, so that a page which cleared or set all the boxes on unchecking would be
    // caught by the comparison below.
    c.AutoConfigureSlot = {true, false, true, false, false, true};
    unit->Model().StoreConfiguration(7, c);
    SelectIPCard();
    QCheckBox* enable = panel->AutoConfigPage->Enable_AutoConfigure_Audio_On_IP_CheckBox;
    ASSERT_TRUE(enable->isChecked());
    for (QCheckBox* box : panel->AutoConfigPage->AutoConfigureCardBoxes)
        EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(panel->AutoConfigPage->AutoConfigureCardBoxes[2]->isChecked());
    enable->setChecked(false);
    for (QCheckBox* box : panel->AutoConfigPage->AutoConfigureCardBoxes)
        EXPECT_FALSE(box->isEnabled());
    EXPECT_FALSE(Record().AudioAutoConfigured);
    // Turning the automatic configuration off greys the boxes only; the slots chosen are still
    // there when it is turned on again.
    EXPECT_EQ(Record().AutoConfigureSlot, c.AutoConfigureSlot);
    EXPECT_TRUE(unit->IPTables(7).IPConfigurationEdited);

    // The RTP spin edits and the hidden aux and FEC ones, with their limits.
    EXPECT_EQ(panel->AutoConfigPage->PortRangeEdits[0]->minimum(), 5070);
    EXPECT_EQ(panel->AutoConfigPage->PortRangeEdits[1]->maximum(), 5133);
    EXPECT_EQ(panel->AutoConfigPage->PortRangeEdits[1]->singleStep(), 2);
    EXPECT_EQ(panel->AutoConfigPage->PortRangeEdits[4]->singleStep(), 4);
    EXPECT_FALSE(panel->AutoConfigPage->PortRangeEdits[0]->isHidden());
    // Edits 2 to 5 exist and have limits and steps, but stay hidden.
    for (size_t i = 2; i < 6; ++i)
        EXPECT_TRUE(panel->AutoConfigPage->PortRangeEdits[i]->isHidden());
    panel->AutoConfigPage->PortRangeEdits[1]->setValue(5101);
    EXPECT_EQ(unit->IPTables(7).PortRanges[1], 5101u);
}

TEST_F(KovaIPSipPageTest, DialMenuStates)
{
    TKova_IP_Tables& t = unit->IPTables(7);
    t.Streams[0] = Stream(false);
    t.Streams[1] = Stream(true);
    t.Streams[2] = Stream(true);
    TKova_IP_Route edited = Stream(true);
    KovaStream::SetEdited(edited, true);
    t.Streams[3] = edited;
    SelectIPCard();
    // States are set after the card is selected; the menu reads them from the tables each time it
    // pops up.
    t.StreamStates[1] = {3, 0, 0};
    t.StreamStates[2] = {0, 0, 0};
    t.StreamStates[3] = {0, 0, 0};
    struct Case {
        const char* Name;
        std::initializer_list<int> Rows;
        int Stream;
        bool Dial, HangUp;
    };
    // Streams 1 and 2 each offer one command alone. Selected together they offer none, and the
    // target stream becomes -1.
    const Case cases[] = {
        {"not SIP", {0}, 0, false, false},
        {"connected", {1}, 1, false, true},
        {"disconnected", {2}, 2, true, false},
        {"unsent edits", {3}, 3, false, false},
        {"two rows", {1, 2}, -1, false, false},
    };
    for (const Case& c : cases) {
        PopUpOn(c.Rows);
        EXPECT_EQ(panel->StreamTablePage->SipDialStream, c.Stream) << c.Name;
        EXPECT_EQ(panel->StreamTablePage->mniSIPDialStatusDial->isEnabled(), c.Dial) << c.Name;
        EXPECT_EQ(panel->StreamTablePage->mniSIPDialStatusHangUp->isEnabled(), c.HangUp) << c.Name;
    }
    // Read-only view: neither.
    unit->SetReadOnlyView(true);
    // Stream 2 offered Dial in the loop above, so the read-only view is the only thing that can
    // have turned it off.
    PopUpOn({2});
    EXPECT_FALSE(panel->StreamTablePage->mniSIPDialStatusDial->isEnabled() || panel->StreamTablePage->mniSIPDialStatusHangUp->isEnabled());
}

TEST_F(KovaIPSipPageTest, CallStatesGoIntoBothListsAndTheTimerStopsOffItsPages)
{
    TKova_IP_Tables& t = unit->IPTables(7);
    t.Streams[4] = Stream(true);
    t.Streams[6] = Stream(false);
    SelectIPCard();
    GoTo(panel->IP_Performance_Monitoring_Routes_TabSheet);
    EXPECT_TRUE(panel->tmrSipStats.isActive());

    // The card's SIP statistics reply: state 3 (Connected), error 6, 2 redials.
    QByteArray states(128, '\0');
    // Each stream has four bytes, so stream 4 starts at 4 * 4 = 16: state there, error in the next
    // byte, redials in the fourth.
    states[16] = 3;
    states[17] = 6;
    states[19] = 2;
    // Stream 6 starts at 6 * 4 = 24. It is not SIP but gets state 3 too, so its empty columns
    // below come from the kind of stream and not from an empty status.
    states[24] = 3;
    // The body of the reply starts with the slot number, followed by the 128 state bytes.
    const QByteArray payload = QByteArray(1, 7) + states;
    TDatagramStream s(payload.constData(), int(payload.size()));
    unit->HandleSipStatistics(s);

    // The tree's column is one past the layout's position. Asking for more than 0 stops the test
    // if the layout gives a negative position, which would otherwise read the wrong column.
    const int listColumn = panel->RouteColumns()->Layout().ColumnPosition(15) + 1;
    ASSERT_GT(listColumn, 0);
    ASSERT_NE(Row(panel->StreamTablePage->lvStreams, 4), nullptr);
    EXPECT_EQ(Row(panel->StreamTablePage->lvStreams, 4)->text(listColumn), "Connected (Call timed out)");
    const TKova_Column_Layout& stats = panel->IPStatsColumns()->Layout();
    QTreeWidgetItem* sip = Row(panel->StatisticsPage->lvIPStats, 4);
    QTreeWidgetItem* plain = Row(panel->StatisticsPage->lvIPStats, 6);
    ASSERT_TRUE(sip && plain);
    const QStringList expected{"Connected", "Call timed out", "2"};
    // Layout columns 9, 10 and 11 are state, error and redials; the user may have moved them, so
    // each position is looked up.
    for (int k = 0; k < 3; ++k) {
        const int column = stats.ColumnPosition(9 + k) + 1;
        ASSERT_GT(column, 0);
        EXPECT_EQ(sip->text(column), expected[k]);
        EXPECT_EQ(plain->text(column), "");
    }

    // Another page: the next tick stops the timer.
    GoTo(panel->TabSheet8);
    // The tick is called by hand rather than waited for. It is the handler that notices the page
    // has changed and stops the timer.
    panel->tmrSipStatsTimer();
    EXPECT_FALSE(panel->tmrSipStats.isActive());
}

// Follows one upload through its refusals and its success. Two addresses are in play: the one last
// stored, where images must go, and the one typed into the network page, which changes only the
// working record.
TEST_F(KovaIPSipPageTest, FirmwareGoesToTheCommittedAddressAndNeedsBothImages)
{
    SelectIPCard();
    auto* page = form->Panel(P::IPTransport)->findChild<TKovaIPFirmwarePage*>();
    ASSERT_NE(page, nullptr);
    GoTo(page);
    ASSERT_EQ(panel->IP_PageControl->currentWidget(), page);
    QTemporaryDir dir;
    // The content is filler; what counts is that the file exists and its size, 64 bytes. The file
    // is flushed and closed when f goes out of scope.
    auto put = [&](const char* name) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(64, 'x'));
    };
    QStringList asked;
    // Takes the place of the page's message boxes: it keeps each text and answers Yes, so the
    // number of texts tells how far the update got.
    page->Ask = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        asked << text;
        return QMessageBox::Yes;
    };
    // The folder typed and confirmed with its OK button.
    auto choose = [&](const QString& folder) {
        page->Firmware_Path_EditBox_IP->setText(folder);
        ASSERT_FALSE(page->sbtTextPathOKIP->isHidden());
        page->sbtTextPathOKIP->click();
    };
    choose(dir.path());
    EXPECT_FALSE(page->bbtIPFirmwareUpdate->isEnabled()) << "no image in the folder";

    // One image is enough to offer the update; the upload then refuses with
    // its own box, nothing sent, because the firmware and FPGA images are
    // not both there.
    TKova_IP_Configuration offBus = Record();
    // Off bus, so that the missing image is the reason for the refusal and not the bus state.
    offBus.Bus.OnBus = false;
    offBus.Ports[0].Address = "10.84.3.3";
    unit->Model().StoreConfiguration(7, offBus);
    put("image.bin");
    choose(dir.path());
    ASSERT_TRUE(page->bbtIPFirmwareUpdate->isEnabled());
    QString refused;
    // The box for missing files does not go through Ask. The answer is arranged before the click,
    // because a modal box holds click() until it is closed.
    AnswerNextModal<QMessageBox>([&](QMessageBox& box) {
        refused = box.text();
        box.accept();
    });
    page->bbtIPFirmwareUpdate->click();
    EXPECT_EQ(asked.size(), 2) << "both questions come first";
    EXPECT_EQ(refused, QString::fromLatin1(KovaCardFirmware::FilesMissingText));
    EXPECT_EQ(form->IP_Upload_Progress_Label->text(), "");

    put("main.bit");
    // A trailing backslash on the folder must not keep the images from being found.
    choose(dir.path() + "\\");
    EXPECT_TRUE(page->bbtIPFirmwareUpdate->isEnabled());
    EXPECT_EQ(page->Xilinx_Image_Size_Label->text(), "64 Bytes");
    // A missing rom.bin is reported on its label but does not disable the update.
    EXPECT_EQ(page->Boot_Loader_Size_Label_IP->text(), "Unable to locate rom.bin within directory");

    TKova_IP_Configuration committed = Record();
    committed.Ports[0].Address = "10.84.3.3";
    committed.Bus.OnBus = false;
    unit->Model().StoreConfiguration(7, committed);
    // The panel is filled from the new record first, so that the address typed next is an edit on
    // top of it.
    panel->ShowIPTransportConfiguration();
    // An address typed but not committed is not where the images go.
    panel->NetworkPage->AddressEdits[0][0]->setText("10.84.3.99");
    ASSERT_EQ(Record().Ports[0].Address, "10.84.3.99");
    QByteArray sentTo;
    // Replaces the real upload, so nothing is transferred and only the destination is noted.
    page->Upload = [&](TKova*, int slot, const QByteArray& address, const QString&) {
        EXPECT_EQ(slot, 7);
        sentTo = address;
    };
    asked.clear();
    page->bbtIPFirmwareUpdate->click();
    EXPECT_EQ(sentTo, "10.84.3.3");

    // On bus as committed, whatever the unsent edit says: refused after both
    // questions, progress text empty.
    committed.Bus = {true, 0};
    unit->Model().StoreConfiguration(7, committed);
    panel->ShowIPTransportConfiguration();
    // Changes the working record alone: Record() is now off bus while the stored one is still on
    // bus, and the stored one decides.
    panel->StatusPage->IP_OFF_Bus_RadioButton->setChecked(true);
    ASSERT_FALSE(Record().Bus.OnBus);
    sentTo.clear();
    asked.clear();
    // Calls the handler itself, so the refusal is tested whatever the button's enabled state.
    page->bbtIPFirmwareUpdateClick();
    EXPECT_EQ(sentTo, "");
    // Two questions and then the refusal, which also goes through Ask and is therefore the third
    // text.
    ASSERT_EQ(asked.size(), 3);
    EXPECT_EQ(asked[2], "Could not perform upload, the card must be off-bus before uploading is possible!");
    EXPECT_EQ(form->IP_Upload_Progress_Label->text(), "");
}

// ---- Against a fake rack on the test's own network --------------------------------------------

class KovaIPSipRackTest : public KovaIPSipPageTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(KovaIPSipPageTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(MoveToRack("10.84.0.1", "10.84.0.2"));
    }
    // The type is byte 5, after KOVA and a zero, so shorter datagrams are passed over. Whole
    // datagrams are returned in order of arrival.
    std::vector<QByteArray> Received(quint8 type) const
    {
        std::vector<QByteArray> out;
        for (const QByteArray& r : rack->Requests)
            if (r.size() > 5 && quint8(r[5]) == type)
                out.push_back(r);
        return out;
    }
};

TEST_F(KovaIPSipRackTest, DialAndHangUpReachTheRackAndItsStatesComeBack)
{
    TKova_IP_Tables& t = unit->IPTables(7);
    t.Streams[2] = Stream(true);
    SelectIPCard();
    GoTo(panel->IP_Routing_TabSheet);
    // The page asks for the SIP states at once, and the rack answers.
    ASSERT_TRUE(ProcessUntil([&] { return !Received(60).empty(); }));
    // The header takes 8 bytes; the request's body is the slot alone.
    EXPECT_EQ(Received(60).front().mid(8), QByteArray(1, 7)); // slot 7
    QByteArray states(128, '\0');
    // Four bytes a stream put stream 2 at byte 8.
    states[8] = 0; // stream 2 disconnected
    rack->Send(QByteArray("KOVA\0\x3C\x00\x81\x07", 9) + states);
    // Any state but 0 will do: the wait below can then end only when a reply has overwritten it.
    t.StreamStates[2] = {4, 13, 0};
    ASSERT_TRUE(ProcessUntil([&] { return t.StreamStates[2].CallState == 0; }));

    PopUpOn({2});
    ASSERT_TRUE(panel->StreamTablePage->mniSIPDialStatusDial->isEnabled());
    panel->StreamTablePage->mniSIPDialStatusDial->trigger();
    ASSERT_TRUE(ProcessUntil([&] { return Received(49).size() == 1; }));
    // After the header come slot 7, stream 2 and 1 for dial; the hang-up further down differs only
    // in its last byte, 0.
    EXPECT_EQ(Received(49)[0], QByteArray("KOVA\0\x31\x00\x00\x07\x02\x01", 11));

    states[8] = 3;
    rack->Send(QByteArray("KOVA\0\x3C\x00\x81\x07", 9) + states);
    const int column = panel->RouteColumns()->Layout().ColumnPosition(15) + 1;
    ASSERT_TRUE(ProcessUntil([&] { return Row(panel->StreamTablePage->lvStreams, 2)->text(column) == "Connected"; }));
    // The commands are worked out when the menu pops up, so it has to be opened again after the
    // state changed.
    PopUpOn({2});
    EXPECT_FALSE(panel->StreamTablePage->mniSIPDialStatusDial->isEnabled());
    panel->StreamTablePage->mniSIPDialStatusHangUp->trigger();
    ASSERT_TRUE(ProcessUntil([&] { return Received(49).size() == 2; }));
    EXPECT_EQ(Received(49)[1], QByteArray("KOVA\0\x31\x00\x00\x07\x02\x00", 11));
}

TEST_F(KovaIPSipRackTest, CommitRefusesBadNamesAndRangesAndNeverLogsPasswords)
{
    SelectIPCard();
    // The box texts are compared byte for byte, so the line ends count: \r\n after each error,
    // \n\r around the list.
    const QByteArray head = "Could not commmt the SIP users to the IP transport card due to the following reasons : ";
    const QByteArray tail = "\n\rPlease correct these errors or revert to a last known good configuration...";
    QStringList commitBoxes;
    unit->OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
        commitBoxes << QString::fromLatin1(p.Text);
        return true;
    };
    panel->NetworkPage->AddressEdits[0][0]->setText("10.84.0.40"); // the emulator's record holds a loopback address
    panel->SipPage->edtLocalSipUsername[0]->setText("bad user");
    panel->SipPage->FindSipUserEdit(0)->setText("also bad");
    // Cleared once for both refused commits, so the later check that no record went out covers the
    // two of them.
    rack->Requests.clear();
    TKova_Commit_Outcome outcome = unit->CommitConfiguration(7, false);
    // The names are check 8 and the port ranges check 9. The commit stops at the first check that
    // fails, with one box listing all of that check's errors.
    EXPECT_EQ(outcome.FailedCheck, 8);
    ASSERT_EQ(commitBoxes.size(), 1);
    EXPECT_EQ(commitBoxes[0].toLatin1(), head + "\n\r\n\r"
            + "Local SIP user entry 1 contains an invalid SIP username\r\n"
            + "Address book entry 0 contains an invalid SIP username\r\n" + tail);

    panel->SipPage->edtLocalSipUsername[0]->setText("sip:good@studio.example.com");
    // An empty name is never reported, so clearing the entry is enough to get past check 8.
    panel->SipPage->FindSipUserEdit(0)->setText("");
    panel->AutoConfigPage->PortRangeEdits[0]->setValue(5100);
    // Equal ends lie within the range but break the order rule, which gives exactly one error.
    panel->AutoConfigPage->PortRangeEdits[1]->setValue(5100);
    commitBoxes.clear();
    outcome = unit->CommitConfiguration(7, false);
    EXPECT_EQ(outcome.FailedCheck, 9);
    ASSERT_EQ(commitBoxes.size(), 1);
    EXPECT_EQ(commitBoxes[0].toLatin1(),
        "Could not commmt the dynamic port ranges to the IP transport card due to the following reasons : \n\r\n\r"
        "RTP port end range must be greater than the start range and cannot be identical\r\n"
            + tail);
    EXPECT_TRUE(Received(46).empty() && Received(47).empty() && Received(73).empty());

    // Passwords travel to the rack but never into a console line.
    panel->AutoConfigPage->PortRangeEdits[1]->setValue(5132);
    panel->SipPage->edtLocalSipPassword[0]->setText("Pw-Local-7731");
    // This edit is hidden on the page, yet its text still goes out with the commit.
    panel->SipPage->edtSipServerPassword->setText("Pw-Server-4412");
    outcome = unit->CommitConfiguration(7, false);
    ASSERT_TRUE(outcome.Sent) << outcome.Error.constData() << commitBoxes.join("|").toStdString();
    // The local users go out as six datagrams of type 46, one carrying row 0's password; the
    // server's record is type 47.
    ASSERT_TRUE(ProcessUntil([&] { return !Received(47).empty() && Received(46).size() == 6; }));
    EXPECT_TRUE(Received(46)[0].contains("Pw-Local-7731"));
    EXPECT_TRUE(Received(47)[0].contains("Pw-Server-4412"));
    for (const QByteArray& line : Console().Lines())
        EXPECT_FALSE(line.contains("Pw-Local") || line.contains("Pw-Server")) << line.constData();

    // When the window goes, the commit stops asking it.
    delete form;
    form = nullptr;
    // A hook left set would call into the deleted window at the next commit.
    EXPECT_FALSE(bool(unit->SipUserNameErrors));
    EXPECT_FALSE(bool(unit->PortRangeErrors));
}

// The operator edits two address-book entries, presses the card's configure
// button on the front panel and then Cancel on the upload's progress window
// while the first entry goes out: the second entry is never sent and stays
// marked, the rack is asked for everything again, and the window goes.
TEST_F(KovaIPSipRackTest, CancelOnTheAddressBookUploadStopsItAndReadsTheRackAgain)
{
    // The progress window the main window gives a unit's upload.
    session.OnCreateUploadProgress = [] { return TUpload_Progress::Create(); };
    SelectIPCard();
    GoTo(panel->IP_SipUsers_Tabsheet);
    panel->NetworkPage->AddressEdits[0][0]->setText("10.84.0.40"); // the emulator's record holds a loopback address
    // A valid range, so that the commit gets past its port check to the upload.
    panel->AutoConfigPage->PortRangeEdits[0]->setValue(5100);
    panel->AutoConfigPage->PortRangeEdits[1]->setValue(5132);
    panel->SipPage->FindSipUserEdit(0)->setText("sip:first@example.org");
    panel->SipPage->FindSipUserEdit(2)->setText("sip:third@example.org");
    TKova_IP_Tables& t = unit->IPTables(7);
    ASSERT_TRUE(t.SipAddressBookEdited);
    TRenderImage_Button* configure = form->FrontPanel()->SlotButton(7, true);
    ASSERT_NE(configure, nullptr);

    // Waits run on this clock, which the step hook moves forward, so no real time has to pass.
    platform::ScopedManualClock clock;
    // The hook refers to this test's locals and must not outlive them. The destructor removes it
    // even when an ASSERT leaves the test early.
    struct StepHookReset {
        ~StepHookReset() { platform::TWaitHelper::SetStepHook(nullptr); }
    } resetHook;
    QStringList labels;
    int maximum = -1;
    // Runs at each step of a wait. It advances the clock, presses Cancel the first time the
    // progress window is visible (labels is empty only until then), and processes events so that
    // the rack's replies are read while the upload is waiting.
    platform::TWaitHelper::SetStepHook([&](int ms) {
        clock.Advance(quint64(ms));
        if (Progress_Form && Progress_Form->isVisible() && labels.isEmpty()) {
            labels << Progress_Form->Operation_Label->text();
            maximum = Progress_Form->ProgressBar->maximum();
            EXPECT_TRUE(Progress_Form->BitBtn1->isEnabled());
            Progress_Form->BitBtn1->click();
        }
        QCoreApplication::processEvents();
    });
    rack->Requests.clear();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), configure->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // sendEvent is synchronous: question, upload, cancel and the window's closing have all
    // happened when it returns.
    QApplication::sendEvent(configure, &press);

    EXPECT_EQ(boxes, QStringList{"Are you sure you wish to change the configuration?"}) << boxes.join("|").toStdString();
    EXPECT_EQ(labels, QStringList{"Uploading SIP user \"0\".."});
    EXPECT_EQ(maximum, 700);
    ASSERT_NE(Progress_Form, nullptr);
    EXPECT_FALSE(Progress_Form->isVisible());
    ASSERT_TRUE(ProcessUntil([&] { return !Received(57).empty(); })) << "no full refresh after the cancel";
    ASSERT_EQ(Received(41).size(), 1u) << "only the first entry went out";
    EXPECT_TRUE(Received(41)[0].contains("sip:first@example.org"));
    // All 22 entries are read again, more than the 14 that the page shows.
    EXPECT_EQ(Received(40).size(), 22u) << "the address book asked for again";
    EXPECT_EQ(t.AddressBook[0].Data[TKova_SIP_Address_Book_Entry::EditedByte], 0);
    EXPECT_NE(t.AddressBook[2].Data[TKova_SIP_Address_Book_Entry::EditedByte], 0);
    // The flag for the whole book is down although entry 2 keeps its own mark, so after a cancel
    // the flag alone does not tell whether entries are still unsent.
    EXPECT_FALSE(t.SipAddressBookEdited);
}

// A normal user's SIP windows on a rack whose window is open here while
// another copy of the program holds it: the lock answer, heard on the
// program's port, refuses the SIP settings update and every call operation
// with the other copy's name, on the console as well, and nothing of them
// reaches the rack.
TEST_F(KovaIPSipRackTest, ALockOfAnotherCopyRefusesTheSipWindowsChangesWithItsName)
{
    // The user level is global; the rollback restores it for the tests that follow.
    const QScopedValueRollback<TUser_Type> level(CurrentUserLevel, utNormal);
    ISipUnitOperations* sip = unit->SipOperations();
    ASSERT_NE(sip, nullptr);
    // Line 2's SIP set-up, made before the lock, so that the settings window
    // passes its own checks.
    sip->SetSipServerSettings(7, "sip:registrar.example.net", false);
    QList<TSipLocalUser> users(6);
    users[1] = {"sip:studio2@example.net", "pw"};
    sip->SetSipLocalUsers(7, users);
    sip->SetRtpPortRanges(7, {5070, 5100, 0, 0, 0, 0});
    TAlgoPrefSelectedAlgorithmCollection preferences;
    TAlgoPrefSelectedAlgorithmItem* preference = preferences.Add();
    preference->Algorithm = 1;
    preference->BitRate = 256;
    preference->SamplingRate = 32;
    sip->SetAlgorithmPreferences(7, 1, preferences);

    // The lock answer is built from a query with this serial number, which is how it is tied to
    // this unit.
    unit->SetSerialNumber("Q0084");
    const QByteArray answer = LockRecord::MakeAnswer(LockRecord::BuildQuery("Q0084"), "STUDIO7", "anna");
    const char* peer = "10.77.38.7";
    session.ComputerFactory()->GetComputer()->RouteReply(
        answer.constData(), int(answer.size()), peer, int(qstrlen(peer)), 0x0A4D2607, 7778);
    // Without a standing lock the refusals below would prove nothing.
    ASSERT_TRUE(unit->LockStands());
    // The set-up above was made before the lock, so whatever it sent is not counted.
    rack->Requests.clear();
    const QString reason = QStringLiteral("another copy of the program (STUDIO7\\anna) is configuring the unit");
    // Console lines before this point belong to earlier steps and are left out of the search.
    const qsizetype from = Console().Lines().size();

    Answered<TSIP_Settings_Form> settings(form, 2, 7, unit);
    settings.btnSaveClick();
    EXPECT_EQ(settings.Texts.join('|').toStdString(), ("SIP settings update refused: " + reason).toStdString());
    EXPECT_NE(settings.result(), int(QDialog::Accepted));

    // The name is also the start of the refusal's text, so each pair gives both the call and the
    // message expected of it.
    const std::pair<const char*, std::function<void()>> operations[] = {
        {"SIP call", [&] { sip->SipDial(7, 2, 0); }},
        {"SIP listener", [&] { sip->SipListen(7, 2); }},
        {"SIP hang-up", [&] { sip->SipHangUp(7, 2); }},
        {"SIP address book entry", [&] { sip->AddSipAddressBookEntry(7, "sip:typed@example.net"); }},
    };
    for (const auto& [operation, run] : operations) {
        SCOPED_TRACE(operation);
        // Stays empty when the call does not throw, and the comparison then fails.
        std::string refusal;
        try {
            run();
        } catch (const ESipError& e) {
            refusal = e.what();
        }
        EXPECT_EQ(refusal, (QLatin1String(operation) + " refused: " + reason).toStdString());
    }
    const QByteArray console = Console().Lines().mid(from).join('\n');
    // The console line also names the rack's address, which the exception's text does not.
    for (const char* operation : {"SIP settings update", "SIP call", "SIP listener", "SIP hang-up", "SIP address book entry"})
        EXPECT_TRUE(console.contains(QByteArray(operation) + " to 10.84.0.2 refused: " + reason.toLatin1()))
            << operation << "\n" << console.constData();

    // A request that the lock does not hold back. It is sent last, so once it has reached the
    // rack, anything sent by the refused operations has had its time to arrive as well.
    unit->RequestIdentity();
    ASSERT_TRUE(ProcessUntil([&] { return !rack->Requests.isEmpty(); }));
    for (quint8 type : {11, 41, 46, 47, 49, 73, 75})
        EXPECT_TRUE(Received(type).empty()) << int(type);
}

} // namespace
