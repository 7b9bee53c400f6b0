// The Stream Table page of an IP card in the Kova window: Add, Edit and
// Delete with their boxes, the upload's refusal and its 7.5-second lock,
// the channel filter, sorting by column id, the multi-stream edit,
// read-only views, an edited 24-stream table uploaded to a fake rack,
// checked byte for byte on the wire, and the page opening on a rack that
// drops the first stream replies and never answers its address book.
#include "Kova_Engine_Rack.h"
#include "Kova_Test_Support.h"
#include "Kova_Window_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Computer.h"
#include "base/Abstract_Qel_Unit.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Stream_Fields.h"
#include "kova/Kova_Stream_Rules.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_IP_Stream_List.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "kova_window/Kova_Window.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Upload_Progress.h"

#include <QAction>
#include <QLabel>
#include <QCoreApplication>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

using P = TKova_Status_Panel;
using R = TKova_IP_Route;
namespace KS = KovaStream;
using namespace KovaStreamRules;

// The tests call the page's own handlers and then look at the unit's stream table, the list and
// the message boxes. The route dialog is replaced by a function, so no test waits for a person.
class StreamTablePageTest : public KovaIPWindowTest {
protected:
    void SetUp() override
    {
        // A fatal assertion inside a helper only leaves that helper. The macro ends SetUp as well,
        // so the next line does not use a panel that was never opened.
        ASSERT_NO_FATAL_FAILURE(OpenIPWindow("127.0.0.81", {1, 3, 3, 3, 3, 3, 9, 7})); // IP card in slot 7
        // The count is recorded before the decision, so a cancelled dialog is counted too. An
        // empty dialogEdit stands for Cancel. Otherwise the edit works on a copy, and the table
        // can change only through the value that is returned.
        panel->StreamTablePage->OpenRouteDialog = [this](int count, const R& route) -> std::optional<R> {
            dialogCounts.append(count);
            if (!dialogEdit)
                return std::nullopt;
            R copy = route;
            dialogEdit(copy);
            return copy;
        };
    }
    void TearDown() override
    {
        // The hooks capture the fixture or a test's local variables. They are removed before the
        // base class tears down, so no wait after this point can call into objects that are gone.
        platform::TWaitHelper::SetStepHook(nullptr);
        KovaIPWindowTest::TearDown();
    }
    void CardFeatures() override
    {
        unit->SetFeature(9, 26); // one datagram per stream, 50 ms apart
        unit->SetFeature(7, 80); // the Name column
    }
    // From here on the tick source is a manual clock that the waits advance.
    platform::ScopedManualClock& ManualClock()
    {
        // Each wait step moves the clock by its own length and lets Qt handle events, so the
        // pauses of an upload cost no real time. The clock lives in the fixture, and the returned
        // reference holds until the next call replaces it.
        manualClock.emplace();
        platform::TWaitHelper::SetStepHook([this](int ms) {
            manualClock->Advance(quint64(ms));
            QCoreApplication::processEvents();
        });
        return *manualClock;
    }

    // Streams 0..Count-1 as the card sent them: enabled transmit streams,
    // stream n fed from slot Slots[n % size].
    void CardStreams(int count, std::vector<int> feeds = {1})
    {
        // All 32 entries are overwritten, not just the first ones, so a second call with a smaller
        // count empties the rest. The entries go straight into the unit's table; a page that is
        // already open has to be told to show them.
        for (int n = 0; n < 32; ++n) {
            R s = TKova_Card_Model::GetDefaultStreamEntry();
            KS::SetNumber(s, n);
            if (n < count) {
                KS::SetEnabled(s, -1);
                KS::SetCastingMode(s, KS::Multicast);
                // The bytes EF, 51, 00 and n+1 are read from the lowest up. Stream 10 gets
                // 0x0B0051EF, which is 239.81.0.11.
                KS::SetIPAddress(s, 0x000051EFu + uint32_t(n + 1) * 0x01000000u); // 239.81.0.n+1
                KS::SetPort(s, uint16_t(5000 + 2 * n));
                // The slots are dealt out in turn: five streams with the feeds {1, 2, 3} land on
                // slots 1, 2, 3, 1 and 2.
                KS::SetChannel(s, feeds[size_t(n) % feeds.size()]);
                KS::SetName(s, "Stream " + QByteArray::number(n));
            }
            s.Received = true;
            unit->IPTables(7).Streams[size_t(n)] = s;
        }
        unit->IPTables(7).StreamsReceived = 24;
    }
    void Open()
    {
        // The streams must be in the unit before this call, since the list is filled while the
        // slot and its tab are being opened.
        form->SelectSlot(7);
        ASSERT_FALSE(form->Panel(P::IPTransport)->isHidden());
        panel->IP_PageControl->setCurrentWidget(panel->IP_Routing_TabSheet);
        ASSERT_EQ(panel->IP_PageControl->currentWidget(), panel->IP_Routing_TabSheet);
        // The list filled inside the panel fill paints again afterwards.
        ASSERT_TRUE(List()->updatesEnabled());
    }
    TListViewEx* List() const { return panel->StreamTablePage->lvStreams; }
    QList<int> RowNumbers() const
    {
        // The stream number is stored as data of column 0. It identifies a row whatever the sort
        // order, the filter or the column layout.
        QList<int> out;
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            out << List()->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return out;
    }
    QTreeWidgetItem* Row(int number) const
    {
        for (int i = 0; i < List()->topLevelItemCount(); ++i)
            if (List()->topLevelItem(i)->data(0, Qt::UserRole).toInt() == number)
                return List()->topLevelItem(i);
        // A stream that is empty or filtered out has no row. Select does not test for this, so it
        // may be given only numbers that are on show.
        return nullptr;
    }
    void Select(std::initializer_list<int> numbers)
    {
        List()->clearSelection();
        for (int n : numbers)
            Row(n)->setSelected(true);
    }
    // The result is a copy. A test that changes it must write it back to the unit before the page
    // can see the change.
    R Stream(int n) const { return unit->Model().GetStream(7, n); }
    // The list has one column in front of the configurable ones. ID at layout position 0 is
    // therefore list column 1, and becomes 2 when it moves behind Name.
    int ListColumn(int id) const { return panel->RouteColumns()->Layout().ColumnPosition(id) + 1; }
    void Press(QAction* item)
    {
        // QAction::toggle changes the check mark but does not emit triggered, so the menu's signal
        // is sent by hand to reach the page as a real click would.
        item->toggle();
        emit panel->StreamTablePage->mnuStreamsFilter->triggered(item);
    }

    QList<int> dialogCounts;
    // While this is empty, the replaced dialog behaves as if it had been cancelled.
    std::function<void(R&)> dialogEdit;
    std::optional<platform::ScopedManualClock> manualClock;
};

TEST_F(StreamTablePageTest, AddRefusesAFullTableAndOtherwiseFillsTheFirstEmptyEntryUnticked)
{
    CardStreams(24);
    Open();
    panel->StreamTablePage->btnAddRouteClick();
    EXPECT_EQ(boxes, QStringList{AllStreamsInUseText});
    EXPECT_TRUE(dialogCounts.isEmpty());

    CardStreams(3);
    // The table was changed behind the page's back, so the list is filled again before the next
    // Add.
    panel->StreamTablePage->ShowStreamTable();
    boxes.clear();
    // Entries 0 to 2 are in use, so the new stream must land in entry 3. The edit leaves the
    // enabled state alone, and the stream is expected to stay off, with image 0, until the
    // operator ticks it.
    dialogEdit = [](R& s) {
        KS::SetDirection(s, KS::Transmit);
        KS::SetIPAddress(s, 0x050051EFu);
        KS::SetName(s, "New");
    };
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    panel->StreamTablePage->btnAddRouteClick();
    EXPECT_EQ(dialogCounts, QList<int>{1});
    EXPECT_EQ(KS::Name(Stream(3)), "New");
    EXPECT_TRUE(KS::IsEdited(Stream(3)));
    EXPECT_EQ(KS::Enabled(Stream(3)), 0);
    ASSERT_NE(Row(3), nullptr);
    EXPECT_EQ(static_cast<TStreamListItem*>(Row(3))->Image(), 0);
    EXPECT_EQ(Row(3)->text(ListColumn(1)), "New");
    EXPECT_TRUE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    EXPECT_TRUE(panel->StreamTablePage->Revert_IPRoute_Button->isEnabled());
}

TEST_F(StreamTablePageTest, DeleteAsksInThePluralAndKeepsTheRowsUntilTheUpload)
{
    CardStreams(5);
    Open();
    // Nothing is selected yet, so the handler only tells the operator to select a stream. The box
    // list is emptied afterwards, so that the next check sees the question alone.
    panel->StreamTablePage->btnDeleteRouteClick();
    EXPECT_EQ(boxes, QStringList{SelectStreamToDeleteText});
    boxes.clear();
    Select({1, 3});
    panel->StreamTablePage->btnDeleteRouteClick();
    EXPECT_EQ(boxes, QStringList{"Delete selected streams?"});
    // Deleting only marks the entries. All five rows remain, and Upload becomes available because
    // the marks still have to be sent.
    EXPECT_TRUE(KS::DeleteMark(Stream(1)) && KS::DeleteMark(Stream(3)));
    EXPECT_FALSE(KS::DeleteMark(Stream(2)));
    EXPECT_EQ(RowNumbers().size(), 5);
    EXPECT_TRUE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
}

TEST_F(StreamTablePageTest, UploadRefusedByTheChecksShowsTheErrorBox)
{
    CardStreams(4);
    R s = Stream(2);
    // Stream(2) returned a copy, so the bad port counts only once SetStream has stored it. 3999 is
    // one below the lowest allowed port.
    KS::SetPort(s, 3999);
    unit->Model().SetStream(7, 2, s);
    Open();
    unit->SetConnectionState(TAbstractQelUnit::csConnected);
    panel->StreamTablePage->Upload_IPRoute_ButtonClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], "Could not commit the streams to the IP transport card due to the following reasons : \n\r\n\r"
                        "Stream 2 has illegal IP Port specified must be in the range 4000 to 5998.\n\r\n\r"
                        "Please correct these errors or revert to a last known good configuration..");
    // A refused upload must not start the lock, or the operator could not try again straight after
    // correcting the port.
    EXPECT_FALSE(panel->StreamTablePage->IP_Modification_Prevention_Timer.isActive());
}

TEST_F(StreamTablePageTest, RouteWarningsAreAskedOnlyWhenTheSettingIsOn)
{
    CardStreams(2);
    R s = Stream(1);
    KS::SetDirection(s, KS::Receive);
    // 20 ms is low enough for a warning, and the edited flag gives the upload something to send.
    KS::SetRxLatency(s, 20);
    KS::SetEdited(s, true);
    unit->Model().SetStream(7, 1, s);
    Open();
    unit->SetConnectionState(TAbstractQelUnit::csConnected);
    unit->SetSerialNumber("K81");
    ManualClock();
    // No is the answer to any question that might come up. As the first upload shows no box and
    // starts the lock, the warning was not asked while the setting was off.
    answer = QMessageBox::No;
    panel->StreamTablePage->Upload_IPRoute_ButtonClick();
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(panel->StreamTablePage->IP_Modification_Prevention_Timer.isActive());

    // The first upload clears the edited flag in the unit, so the stream is stored as edited once
    // more. The timer is stopped too; if it is running after the second upload, it can only be
    // that upload which started it.
    KS::SetEdited(s, true);
    unit->Model().SetStream(7, 1, s);
    WriteRegistryBool(QStringLiteral("GUI"), QStringLiteral("ShowRouteWarnings"), true);
    panel->StreamTablePage->IP_Modification_Prevention_Timer.stop();
    panel->StreamTablePage->Upload_IPRoute_ButtonClick();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("Stream 1 has low latency (20 ms) set.")) << boxes[0].toStdString();
    EXPECT_FALSE(panel->StreamTablePage->IP_Modification_Prevention_Timer.isActive()); // No: nothing sent
}

TEST_F(StreamTablePageTest, AnEditWithinSevenAndAHalfSecondsOfAnUploadLeavesUploadDisabled)
{
    CardStreams(3);
    Open();
    unit->SetConnectionState(TAbstractQelUnit::csConnected);
    unit->SetSerialNumber("K81");
    platform::ScopedManualClock& clock = ManualClock();
    Select({0});
    // The key press changes the selected stream, which makes Upload available. Once it has been
    // sent, the button is off again and the edited flag is gone.
    panel->StreamTablePage->lvStreamsKeyPress();
    ASSERT_TRUE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    panel->StreamTablePage->Upload_IPRoute_ButtonClick();
    ASSERT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    EXPECT_FALSE(KS::IsEdited(Stream(0)));

    // 7000 ms is still inside the 7500 ms lock. The new edit is accepted, but the button stays
    // off, and the timer handler called too early must keep the lock and leave the timer running.
    clock.Advance(7000);
    Select({1});
    panel->StreamTablePage->lvStreamsKeyPress();
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    panel->StreamTablePage->IP_Modification_Prevention_TimerTimer(); // early: the lock holds
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    EXPECT_TRUE(panel->StreamTablePage->IP_Modification_Prevention_Timer.isActive());
    // 7000 and 500 make up the full 7500 ms. The button comes on because stream 1 has an edit
    // waiting since before the lock ended.
    clock.Advance(500);
    panel->StreamTablePage->IP_Modification_Prevention_TimerTimer();
    EXPECT_TRUE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    EXPECT_TRUE(panel->StreamTablePage->Revert_IPRoute_Button->isEnabled());
}

TEST_F(StreamTablePageTest, UncheckingSlotTwoHidesItsRowsAndShowsFilteredInBold)
{
    // Streams 0 to 4 get the slots 1, 2, 3, 1 and 2. Hiding slot 2 removes rows 1 and 4 and leaves
    // 0, 2 and 3.
    CardStreams(5, {1, 2, 3});
    Open();
    QStringList captions;
    for (QAction* a : panel->StreamTablePage->mnuStreamsFilter->actions())
        captions << a->text();
    ASSERT_EQ(captions, (QStringList{"Slot 1", "Slot 2", "Slot 3"}));
    EXPECT_EQ(panel->StreamTablePage->btnSlotFilter->text(), "Showing All");
    QAction* slot2 = panel->StreamTablePage->mnuStreamsFilter->actions().at(1);
    Press(slot2);
    EXPECT_EQ(RowNumbers(), (QList<int>{0, 2, 3}));
    EXPECT_EQ(panel->StreamTablePage->btnSlotFilter->text(), "Filtered");
    EXPECT_TRUE(panel->StreamTablePage->btnSlotFilter->font().bold());
    Press(slot2);
    EXPECT_EQ(RowNumbers(), (QList<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(panel->StreamTablePage->btnSlotFilter->text(), "Showing All");
    EXPECT_FALSE(panel->StreamTablePage->btnSlotFilter->font().bold());
}

TEST_F(StreamTablePageTest, SortingByIdIsNumericAndFollowsTheColumnWhereverItStands)
{
    // Of the streams 0 to 10 only 1, 2 and 10 are kept. These numbers tell the two orders apart:
    // by number they run 1, 2, 10, and as text they would run 1, 10, 2.
    CardStreams(11);
    for (int n : {0, 3, 4, 5, 6, 7, 8, 9})
        unit->IPTables(7).Streams[size_t(n)] = TKova_Card_Model::GetDefaultStreamEntry();
    Open();
    EXPECT_EQ(RowNumbers(), (QList<int>{1, 2, 10}));
    // The list is already sorted upwards by ID, so a click on that header turns the order round.
    panel->StreamTablePage->lvStreamsColumnClick(ListColumn(0));
    EXPECT_EQ(RowNumbers(), (QList<int>{10, 2, 1}));
    // ID moves behind Name: the sort stays on ID.
    TRouteColumnsConfig_Form* columns = panel->RouteColumns();
    // The first row of the column list is ID, and moving it down swaps it with Name. The list is
    // emptied and filled again so that the rows are built in the new layout, while the sort must
    // still find ID by its id.
    columns->lbColumns->setCurrentRow(0);
    columns->btnDownClick();
    panel->StreamTablePage->ApplyRouteColumns();
    List()->clear();
    panel->StreamTablePage->ShowStreamTable();
    ASSERT_EQ(ListColumn(0), 2);
    EXPECT_EQ(RowNumbers(), (QList<int>{10, 2, 1}));
    // Address sorts character by character: 239.81.0.11 before 239.81.0.2.
    panel->StreamTablePage->lvStreamsColumnClick(ListColumn(11));
    // Streams 1, 2 and 10 have the addresses ending in .2, .3 and .11. The first differing
    // character decides, so .11 comes first. A click on a new column starts in upward order.
    EXPECT_EQ(RowNumbers(), (QList<int>{10, 1, 2}));
}

TEST_F(StreamTablePageTest, EditingSeveralStreamsGivesEachAllTheDialogsSettings)
{
    CardStreams(4);
    Open();
    panel->StreamTablePage->btnEditRouteClick();
    EXPECT_EQ(boxes, QStringList{SelectStreamToEditText});
    boxes.clear();
    Select({1, 2, 3});
    // Answering No to the question about several streams must stop before the dialog, so no count
    // is recorded.
    answer = QMessageBox::No;
    panel->StreamTablePage->btnEditRouteClick();
    EXPECT_EQ(boxes, QStringList{MultipleEditQuestion});
    EXPECT_TRUE(dialogCounts.isEmpty());
    answer = QMessageBox::Yes;
    // OK with the dialog's copy as it started changes no stream.
    dialogEdit = [](R&) {};
    // The complete entries are compared, edited flags included. An unchanged OK must therefore not
    // even mark a stream, and Upload stays off.
    const std::array<R, 32> before = unit->IPTables(7).Streams;
    panel->StreamTablePage->btnEditRouteClick();
    EXPECT_EQ(unit->IPTables(7).Streams, before);
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());

    // The dialog starts from the first selected stream; every selected one
    // takes its settings, name included, under its own number.
    dialogEdit = [](R& s) { KS::SetTTL(s, 10); };
    panel->StreamTablePage->btnEditRouteClick();
    // There are two entries of 3: one for the unchanged OK and one for this edit. The refused
    // question added none.
    EXPECT_EQ(dialogCounts, (QList<int>{3, 3}));
    const R first = Stream(1);
    EXPECT_EQ(KS::TTL(first), 10u);
    for (int n : {1, 2, 3}) {
        // The expected entry is stream 1 as it now stands, with only the number replaced. Port
        // 5002 is stream 1's own, 5000 + 2 * 1, and streams 2 and 3 must have taken it over.
        R want = first;
        KS::SetNumber(want, n);
        EXPECT_EQ(Stream(n), want) << n;
        EXPECT_EQ(KS::Name(Stream(n)), "Stream 1") << n;
        EXPECT_EQ(KS::Port(Stream(n)), 5002) << n;
        EXPECT_EQ(KS::IPAddress(Stream(n)), KS::IPAddress(before[1])) << n;
        EXPECT_TRUE(KS::IsEdited(Stream(n)));
    }
    EXPECT_EQ(Stream(0), before[0]);
    EXPECT_EQ(Stream(4), before[4]);
}

TEST_F(StreamTablePageTest, AReadOnlyViewChangesNothingWhateverTheOperatorDoes)
{
    CardStreams(4);
    Open();
    unit->SetConnectionState(TAbstractQelUnit::csConnected);
    unit->SetSerialNumber("K81");
    // The view becomes read-only after the page has opened, with the unit connected and rows
    // selected, so none of those can be the reason that nothing happens.
    unit->SetReadOnlyView(true);
    dialogEdit = [](R& s) { KS::SetName(s, "Changed"); };
    const std::array<R, 32> before = unit->IPTables(7).Streams;
    Select({1, 2});
    // The handlers are called directly, past any disabled button, so each of them has to refuse by
    // itself. Not even a question or a hint may appear.
    panel->StreamTablePage->lvStreamsKeyPress();
    panel->StreamTablePage->lvStreamsImageClick(Row(1));
    panel->StreamTablePage->lvStreamsDblClick();
    panel->StreamTablePage->btnAddRouteClick();
    panel->StreamTablePage->btnEditRouteClick();
    panel->StreamTablePage->btnDeleteRouteClick();
    panel->StreamTablePage->Upload_IPRoute_ButtonClick();
    panel->StreamTablePage->Revert_IPRoute_ButtonClick();
    EXPECT_EQ(unit->IPTables(7).Streams, before);
    EXPECT_TRUE(dialogCounts.isEmpty());
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
}

TEST_F(StreamTablePageTest, ClickingTheImageOfADisabledRowEnablesEverySelectedStream)
{
    CardStreams(4);
    R s = Stream(2);
    KS::SetEnabled(s, 0);
    unit->IPTables(7).Streams[2] = s;
    Open();
    Select({1, 2, 3});
    // The clicked row decides the new state for the whole selection. Streams 1 and 3 were on
    // already and must stay on, which they would not if each were toggled separately.
    panel->StreamTablePage->lvStreamsImageClick(Row(2));
    for (int n : {1, 2, 3}) {
        EXPECT_EQ(KS::Enabled(Stream(n)), -1) << n;
        EXPECT_EQ(static_cast<TStreamListItem*>(Row(n))->Image(), 1);
    }
    EXPECT_FALSE(KS::IsEdited(Stream(0)));
}

// ---- A 24-stream table uploaded to a fake rack on the test's own network -----------------------

class StreamTableUploadTest : public StreamTablePageTest {
protected:
    void SetUp() override
    {
        // The window is opened first, since the move to the fake rack needs the unit that the base
        // SetUp creates. The connection state and serial number are set last, so the tests find
        // the unit ready to upload.
        ASSERT_NO_FATAL_FAILURE(StreamTablePageTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(MoveToRack("10.81.0.1", "10.81.0.2"));
        unit->SetConnectionState(TAbstractQelUnit::csConnected);
        unit->SetSerialNumber("K81");
    }
};

TEST_F(StreamTableUploadTest, AnEditedTableReachesTheRackByteForByte)
{
    CardStreams(24);
    Open();
    // This copy of the card's table is taken before any edit, and the expected entries are built
    // from it and not from the edited unit.
    const std::array<R, 32> card = unit->IPTables(7).Streams;
    // Stream 4 edited, streams 6 and 7 disabled, stream 20 deleted.
    dialogEdit = [](R& s) {
        KS::SetName(s, "Studio 4");
        KS::SetTTL(s, 16);
    };
    Select({4});
    panel->StreamTablePage->btnEditRouteClick();
    Select({6, 7});
    // Row 6 is on, so the click switches off the whole selection, streams 6 and 7.
    panel->StreamTablePage->lvStreamsImageClick(Row(6));
    Select({20});
    panel->StreamTablePage->btnDeleteRouteClick();
    ASSERT_TRUE(boxes == QStringList{"Delete selected stream?"}) << boxes.join("|").toStdString();

    ManualClock();
    // Requests from the opening are dropped, so only the upload's own are counted below.
    rack->Requests.clear();
    panel->StreamTablePage->Upload_IPRoute_ButtonClick();
    // Byte 5 of a request is its type, and 11 is a stream entry upload. The size is tested first
    // because a shorter request has no such byte. Four are expected: streams 4, 6, 7 and 20, and
    // none for the twenty unchanged ones.
    ASSERT_TRUE(ProcessUntil([&] {
        int uploads = 0;
        for (const QByteArray& r : rack->Requests)
            uploads += r.size() > 5 && quint8(r[5]) == 11;
        return uploads == 4;
    }));
    QList<QByteArray> sent;
    for (const QByteArray& r : rack->Requests)
        if (r.size() > 5 && quint8(r[5]) == 11)
            sent << r;

    // What each edited entry must look like, built from the card's copy.
    R s4 = card[4];
    KS::SetName(s4, "Studio 4");
    KS::SetTTL(s4, 16);
    R s6 = card[6], s7 = card[7];
    KS::SetEnabled(s6, 0);
    KS::SetEnabled(s7, 0);
    // The unit sends an entry as it holds it, its edited byte included.
    for (R* e : {&s4, &s6, &s7})
        KS::SetEdited(*e, true);
    // A deleted stream is sent as the default empty entry, so neither its old contents nor its
    // deletion mark may show up in the bytes.
    const R empty = TKova_Card_Model::GetDefaultStreamEntry();
    const std::pair<int, R> expected[] = {{4, s4}, {6, s6}, {7, s7}, {20, empty}};
    ASSERT_EQ(sent.size(), 4);
    // The uploads must arrive in rising stream number, as the two lists are compared by position.
    // Hex text is compared so that a failure shows the differing bytes in readable form.
    for (size_t i = 0; i < 4; ++i) {
        const auto& [n, entry] = expected[i];
        const QByteArray& got = sent[qsizetype(i)];
        ASSERT_EQ(got.size(), 221) << n;
        EXPECT_EQ(quint8(got[5]), 11);
        EXPECT_EQ(Hex(got), Hex(BuildStreamEntryUpload(7, n, entry))) << n;
    }
    // Literal bytes: stream 4's name at its place, stream 6 disabled.
    EXPECT_EQ(sent[0].mid(10 + 185, 9), QByteArray("Studio 4\0", 9));
    // The second upload is stream 6, and its enabled field takes four bytes at offset 4 of the
    // entry, all zero when it is off.
    EXPECT_EQ(sent[1].mid(10 + 4, 4), QByteArray(4, '\0'));
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    EXPECT_TRUE(panel->StreamTablePage->IP_Modification_Prevention_Timer.isActive());
}

// The operator presses Cancel on the upload's progress window while the
// first stream goes out: nothing more is sent, the rack is read again from
// the start, and the page ends as after a whole upload (lock, buttons,
// edit flags, forced statistics).
TEST_F(StreamTableUploadTest, ACancelledUploadReadsTheRackAgainAndEndsAsAnUploadDoes)
{
    // The progress window the main window gives a unit's upload; it stays
    // until the rack has been asked for everything again.
    session.OnCreateUploadProgress = [] { return TUpload_Progress::Create(); };
    CardStreams(6);
    Open();
    // Three streams are changed, so two would still be waiting when the first one is cancelled.
    Select({1, 2, 3});
    panel->StreamTablePage->lvStreamsKeyPress();
    ASSERT_TRUE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    ASSERT_TRUE(panel->StreamTablePage->StreamsEdited);
    platform::ScopedManualClock& clock = ManualClock();
    QStringList labels;
    int shownSteps = 0;
    // This replaces the hook that ManualClock installed, so it has to advance the clock and
    // process events itself. It captures local variables by reference, and TearDown removes it
    // before another wait could use them.
    platform::TWaitHelper::SetStepHook([&](int ms) {
        clock.Advance(quint64(ms));
        if (Progress_Form && Progress_Form->isVisible()) {
            // Only the first step with a visible window presses Cancel. The label is read before
            // the click, while it still names the stream being sent.
            if (shownSteps++ == 0) {
                labels << Progress_Form->Operation_Label->text();
                EXPECT_TRUE(Progress_Form->BitBtn1->isEnabled());
                Progress_Form->BitBtn1->click();
            }
        }
        QCoreApplication::processEvents();
    });
    rack->Requests.clear();
    // The results are checked right after the click, so the upload and its cancel have to be
    // finished by the time it returns.
    panel->StreamTablePage->Upload_IPRoute_Button->click();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("|").toStdString();
    EXPECT_EQ(labels, QStringList{"Uploading stream \"1\".."});
    ASSERT_NE(Progress_Form, nullptr);
    EXPECT_FALSE(Progress_Form->isVisible());
    auto sent = [this](quint8 type) {
        int n = 0;
        for (const QByteArray& r : rack->Requests)
            n += r.size() > 5 && quint8(r[5]) == type;
        return n;
    };
    // A request of type 57 is taken as the sign that the refresh has gone through. The counts
    // follow it, since the 24 table requests may still be on their way before that.
    ASSERT_TRUE(ProcessUntil([&] { return sent(57) > 0; })) << "no full refresh after the cancel";
    EXPECT_EQ(sent(11), 1) << "only the first stream went out";
    EXPECT_EQ(sent(10), 24) << "the whole stream table asked for again";
    EXPECT_FALSE(panel->StreamTablePage->Upload_IPRoute_Button->isEnabled());
    EXPECT_FALSE(panel->StreamTablePage->Revert_IPRoute_Button->isEnabled());
    EXPECT_TRUE(panel->StreamTablePage->IP_Modification_Prevention_Timer.isActive());
    // Streams 2 and 3 were never sent, yet the page no longer counts as edited, because the table
    // is being read from the rack again.
    EXPECT_FALSE(panel->StreamTablePage->StreamsEdited);
    EXPECT_TRUE(panel->ForcedStatistics);
}

// ---- A rack that drops the first stream replies and never answers its address book -------

// The operator opens the rack's window (the view's opening asks for every
// table of the IP card in slot 7); the rack drops the replies to the first
// stream entry requests and never answers an address-book request. The
// fast poll must ask again for every missing stream entry within a few
// polls, whatever the address book does, and the Stream Table page opens.
TEST(StreamTableOfASlowRack, MissingStreamsAreAskedAgainAndThePageOpens)
{
    struct Row {
        const char* Name;
        int Dropped; // stream requests whose replies the rack drops
    };
    // 24 drops use up the opening's requests. 48 drops also swallow the first repeat, so a second
    // one is needed; the number of rounds checked below is Dropped / 24.
    const Row rows[] = { { "the first requests", 24 }, { "the first requests and one round", 48 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The folders are created before the session and so outlive it, as local objects are
        // destroyed in reverse order.
        TempProgramFolders folders;
        TestSession session(utAdmin);
        ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
        QByteArray error;
        ASSERT_TRUE(AddPrivateVethPair("10.81.0.1", "10.81.0.2", &error)) << error.constData();
        TEngineKovaRack engine(session, "10.81.0.2", "K0000082");
        ASSERT_TRUE(engine.Socket.Bound());
        const std::array<int, 8> cards { 1, 3, 3, 3, 3, 3, 9, 7 };
        // Slots count from 1 and the array from 0, so slot 7 reads cards[6], the IP card. Any slot
        // outside 1 to 8 gets 0. The array is captured by value because the emulator keeps the
        // function.
        engine.Rack.Emulator.CardTypeOf = [cards](int slot) {
            return uint8_t(slot >= 1 && slot <= 8 ? cards[size_t(slot - 1)] : 0);
        };
        int toDrop = 0;
        std::vector<int> streamAsks; // the entries asked for, in order
        int addressBookAsks = 0;
        // This hook takes the place of the normal reply, so returning without sending is what
        // drops it. Every request is recorded first, dropped or not, with its entry number from
        // byte 9, or -1 if it is too short.
        engine.Socket.ReplyHooks[10] = [&](const QByteArray& request) {
            streamAsks.push_back(request.size() > 9 ? quint8(request[9]) : -1);
            if (toDrop > 0) {
                --toDrop;
                return;
            }
            engine.Socket.Send(engine.Rack.Answer(request));
        };
        // Nothing is ever sent back here, so the address book stays incomplete for the whole test;
        // the requests are merely counted.
        engine.Socket.ReplyHooks[40] = [&](const QByteArray&) { ++addressBookAsks; };
        QMdiArea area;
        area.resize(1024, 700);
        area.show();
        RegisterKovaWindows({ &area, {}, {}, {}, {} });
        TKova* kova = engine.AddUnit(&error);
        ASSERT_NE(kova, nullptr) << error.constData();
        // A fast poll runs on each engine tick.
        int& ticks = engine.Ticks;
        auto runUntil = [&](const std::function<bool()>& done, int most) { return engine.RunUntil(done, most); };
        // toDrop is still 0 during the connection, so the unit comes up normally and finds its
        // card before the trouble starts.
        ASSERT_TRUE(runUntil([&] { return kova->CanOpenView() && kova->IsCardPresent(7); }, 600));

        // Dropping is armed and the record emptied just before the view opens. The first replies
        // to be lost are then those of the opening itself.
        toDrop = row.Dropped;
        streamAsks.clear();
        kova->OpenView();
        auto* form = dynamic_cast<TKova_Form*>(kova->View());
        ASSERT_NE(form, nullptr);
        QStringList boxes;
        form->ShowBox = [&boxes](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        };
        ASSERT_EQ(int(streamAsks.size()), 24) << "the view's opening asks for the whole table";
        const int opened = ticks;
        // Each dropped round is asked for again, every entry of it, within
        // a few fast polls of the one before.
        for (int round = 1; round <= row.Dropped / 24; ++round) {
            // The opening's 24 requests are included, so round 1 is complete at 48 and round 2 at
            // 72.
            const size_t asked = size_t(24 * (round + 1));
            const int start = ticks;
            ASSERT_TRUE(runUntil([&] { return streamAsks.size() >= asked; }, 10))
                << "round " << round << ": " << streamAsks.size() << " stream requests after "
                << ticks - opened << " fast polls, " << addressBookAsks << " address-book requests";
            // A repeat that comes at once would ask for entries whose replies may still be on
            // their way, so at least three polls must pass first.
            EXPECT_GE(ticks - start, 3) << "no round within the countdown of the one before";
            // The last 24 requests are sorted because their order does not matter. They must then
            // be exactly 0 to 23, which rules out an entry left out or asked for twice.
            std::vector<int> entries(streamAsks.end() - 24, streamAsks.end());
            std::sort(entries.begin(), entries.end());
            for (int i = 0; i < 24; ++i)
                EXPECT_EQ(entries[size_t(i)], i);
        }
        ASSERT_TRUE(runUntil([&] { return kova->IPTables(7).StreamsReceived == 24; }, 10));
        EXPECT_FALSE(kova->IPTables(7).StreamTableIncomplete);
        // The two tables are tracked apart: the streams are complete although the address book
        // never will be.
        EXPECT_TRUE(kova->IPTables(7).AddressBookIncomplete);
        // The address book is still asked for, on the same countdown.
        const int bookBefore = addressBookAsks;
        // The condition is never true, so this simply runs 20 fast polls.
        runUntil([] { return false; }, 20);
        // One round asks for 22 address-book entries. At one round in four polls, 20 polls allow
        // at most 5 rounds, or 110 requests, and at least one whole round must have been sent.
        EXPECT_GE(addressBookAsks - bookBefore, 22);
        EXPECT_LE(addressBookAsks - bookBefore, 22 * 5) << "at most one round in four fast polls";

        // The operator chooses the IP card's tile and the Stream Table tab.
        form->SelectSlot(7);
        TKovaIPPanel* panel = KovaIPPanel(*form);
        ASSERT_NE(panel, nullptr);
        panel->IP_PageControl->setCurrentWidget(panel->IP_Routing_TabSheet);
        EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
        EXPECT_EQ(panel->IP_PageControl->currentWidget(), panel->IP_Routing_TabSheet);
        EXPECT_EQ(panel->StreamTablePage->lvStreams->topLevelItemCount(), 3) << "the rack's three streams";

        // The view is closed before its unit is deleted, and the windows are unregistered while
        // the area they were registered with still exists. The next row then starts with a new
        // area and session.
        kova->CloseView();
        session.UnitFactory()->DeleteUnit(kova);
        UnregisterKovaWindows();
    }
}

} // namespace
