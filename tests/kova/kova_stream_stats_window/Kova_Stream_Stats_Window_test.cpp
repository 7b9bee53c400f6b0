// The PM (Streams/SIP) page and the Stream Monitor in the Kova window of a
// rack on a namespace address (nothing leaves the test: the unit records
// what it sends): grouped 64-bit sums, cells written only on change, the
// buffer meters, clearing the figures, automatic updating, monitors opened
// by double-click, their per-second values, their groups and height, and
// monitors closing safely when the card or the unit goes.
#include "Kova_Window_Test_Support.h"
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "kova/Kova_Stream_Fields.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"
#include "kova_window/Route_Monitor_Form.h"
#include "platform/Registry.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Scope_Widget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

namespace {

// Drives the statistics page and its Stream Monitors against a unit that records what it sends.
// Tests write raw statistics into slot 7 of the model, call the refresh or timer handler
// themselves instead of waiting, and read back cells, item data, labels and graph values. Model
// changes reach the screen through those calls, so the order is always figures first, refresh
// second. Tests that need a monitor fill the list beforehand, because a monitor is opened by
// double-clicking a row. The window, unit and monitors are made anew for each test, and a test may
// destroy them early.
constexpr int BufferMeterRole = Qt::UserRole + 8;

// Holds the objects a test needs and owns unit, form and any monitor still open. The form is built
// on the unit, so teardown removes monitors, then form, then unit.
class StreamStatsWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A failed assertion here skips the test body, but TearDown still runs; the pointers start
        // as null so that deleting them is then harmless.
        ASSERT_TRUE(EnterPrivateNetwork());
        unit = new TCapturingKova;
        unit->RefreshAll = true;
        unit->InitialiseUnit(session.UnitFactory()); // the session's user level
        unit->SetIPAddress("10.83.0.2");
        FeedEmulatedCards(*unit, {1, 3, 3, 3, 3, 3, 9, 7});
        // Features 39 and 68 are left out on purpose of the tests below: buffer latency then comes
        // from the route, and the pair colours stay off until a test sets 68.
        for (int feature : {2, 3, 4, 5, 8, 18, 45, 74, 80, 81})
            unit->SetFeature(7, feature);
        unit->SetFeature(9, 79);
        // Stream 0 receives (50 ms), 1 transmits, 2 goes both ways.
        for (int i = 0; i < 3; ++i) {
            // s is a local copy, so the changes below reach the model only through SetStream at
            // the end of the loop.
            TKova_IP_Route s = unit->Model().GetStream(7, i);
            KovaStream::SetEnabled(s, -1);
            KovaStream::SetDirection(s, uint32_t(i == 0 ? 1 : i == 1 ? 0 : 2));
            KovaStream::SetRxLatency(s, 50);
            // In a route the first octet sits in the lowest byte: 0x0A is 10, 0x53 is 83, then 0
            // and 5.
            KovaStream::SetIPAddress(s, 0x0500530A); // 10.83.0.5
            KovaStream::SetName(s, "Feed " + QByteArray::number(i));
            unit->Model().SetStream(7, i, s);
        }
        unit->IPTables(7).StreamsReceived = 24;
        unit->SetActive(true);
        form = OpenKovaWindow(*unit, host, recorder);
        panel = KovaIPPanel(*form);
        ASSERT_NE(panel, nullptr);
        form->SelectSlot(7);
        panel->IP_PageControl->setCurrentWidget(panel->IP_Performance_Monitoring_Routes_TabSheet);
        // Opening the window may already have sent messages; clearing the list lets the tests
        // count their own from zero.
        unit->Sent.clear();
    }
    void TearDown() override
    {
        for (TRouteMonitor_Form* m : TRouteMonitor_Form::OpenMonitors())
            delete m;
        // A test that deletes the form or the unit itself must set the pointer to null, or it
        // would be deleted twice here.
        delete form;
        delete unit;
    }
    // Writes one stream's record into slot 7's block. The block is first sized to 32 records, new
    // bytes being zero, so the replacement always lands inside it; a record of exactly
    // StreamStatisticsSize keeps the other streams at their offsets. Nothing is redrawn until a
    // refresh is called.
    void SetStatistics(int stream, const QByteArray& record)
    {
        TKova_IP_Configuration* ip = unit->Model().GetIPConfiguration(7);
        ip->Statistics.resize(32 * StreamStatisticsSize, '\0');
        ip->Statistics.replace(stream * StreamStatisticsSize, StreamStatisticsSize, record);
    }
    // Finds the row by the stream number stored in its first cell, so the tests do not depend on
    // the order of rows. Returns null when the stream has no row.
    QTreeWidgetItem* Row(int stream) const
    {
        for (int i = 0; i < panel->StatisticsPage->lvIPStats->topLevelItemCount(); ++i)
            if (panel->StatisticsPage->lvIPStats->topLevelItem(i)->data(0, Qt::UserRole).toInt() == stream)
                return panel->StatisticsPage->lvIPStats->topLevelItem(i);
        return nullptr;
    }
    // Turns a column id, as used by StatisticsCellText, into the tree's column. The layout gives
    // the current position, and one is added because tree column 0 lies before the layout's
    // columns.
    int Column(int id) const { return panel->IPStatsColumns()->Layout().ColumnPosition(id) + 1; }
    // Emits the list's double-click signal and returns the monitor that was not open before.
    // Comparing with the earlier set is needed because several monitors may show the same stream.
    // Returns null if none was opened.
    TRouteMonitor_Form* OpenMonitor(int stream)
    {
        QTreeWidgetItem* row = Row(stream);
        // ASSERT_NE cannot be used in a function that returns a value, so callers check the result
        // themselves.
        EXPECT_NE(row, nullptr);
        const auto before = TRouteMonitor_Form::OpenMonitors();
        emit panel->StatisticsPage->lvIPStats->itemDoubleClicked(row, 0);
        for (TRouteMonitor_Form* m : TRouteMonitor_Form::OpenMonitors())
            if (!before.contains(m))
                return m;
        return nullptr;
    }
    // deleteLater takes effect when its event is delivered, and no event loop runs in these tests,
    // so the deferred deletes are delivered by hand.
    static void RunDeferredDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    // Members are destroyed in reverse order, so the folders outlive the session and everything
    // else declared after them.
    TempProgramFolders folders;
    TestSession session{utNormal};
    TUnit_Window_Host host;
    TCapturingKova* unit = nullptr;
    TKova_Form* form = nullptr;
    TKovaIPPanel* panel = nullptr;
    TBoxRecorder recorder;
    // These two references point into recorder, so it must stay declared above them.
    QStringList& boxes = recorder.Boxes;
    QMessageBox::StandardButton& answer = recorder.Answer;
};

} // namespace

TEST_F(StreamStatsWindow, RowsShowGroupedSumsAndCellsAreWrittenOnlyOnChange)
{
    SetStatistics(2, StreamStatisticsRecord({{"ReceivedPackets", 4000000000u}, {"TransmittedPackets", 500000000u},
                         {"BufferLevel", 90}, {"BufferMidPoint", 100}}));
    SetStatistics(0, StreamStatisticsRecord({{"BufferLevel", 120}, {"BufferMidPoint", 100}}));
    panel->StatisticsPage->ShowIPStreamStatistics();
    ASSERT_NE(Row(0), nullptr);
    ASSERT_NE(Row(2), nullptr);
    EXPECT_EQ(Row(2)->text(Column(2)), "4,500,000,000");
    EXPECT_EQ(Row(2)->text(Column(0)), "Feed 2");
    // Receiving rows carry their meter in the buffer column; a transmit row none.
    EXPECT_EQ(Row(0)->data(Column(8), BufferMeterRole).toList(), (QVariantList{120, 200, 50}));
    EXPECT_FALSE(Row(1)->data(Column(8), BufferMeterRole).isValid());

    QList<QModelIndex> changed;
    // The signal names a range of cells; it is split into single cells so that a write covering a
    // whole row would count as many changes, not one.
    QObject::connect(panel->StatisticsPage->lvIPStats->model(), &QAbstractItemModel::dataChanged,
        [&](const QModelIndex& from, const QModelIndex& to) {
            for (int c = from.column(); c <= to.column(); ++c)
                changed << from.siblingAtColumn(c);
        });
    // Refreshing with unchanged figures must not touch a single cell.
    panel->StatisticsPage->ShowIPStreamStatistics();
    EXPECT_TRUE(changed.isEmpty());
    // One more transmitted packet alters the sum in column 2 and nothing else, so exactly one cell
    // may change.
    SetStatistics(2, StreamStatisticsRecord({{"ReceivedPackets", 4000000000u}, {"TransmittedPackets", 500000001u},
                         {"BufferLevel", 90}, {"BufferMidPoint", 100}}));
    panel->StatisticsPage->ShowIPStreamStatistics();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].column(), Column(2));
    EXPECT_EQ(Row(2)->text(Column(2)), "4,500,000,001");
}

TEST_F(StreamStatsWindow, DualStreamPartnersCarryTheirChannelColour)
{
    // Streams 0 (receive) and 2 (both ways) carry slot 3 at one latency:
    // partners, drawn with channel 3's bar only when the card has feature 68.
    for (int n : {0, 2}) {
        TKova_IP_Route s = unit->Model().GetStream(7, n);
        KovaStream::SetChannel(s, 3);
        KovaStream::SetNumber(s, n);
        unit->Model().SetStream(7, n, s);
    }
    // The role holds the channel number of the bar; 0 means no bar, which is also what toInt gives
    // for a cell without this data.
    constexpr int PairColourRole = Qt::UserRole + 9;
    panel->StatisticsPage->ShowIPStreamStatistics();
    EXPECT_EQ(Row(0)->data(0, PairColourRole).toInt(), 0);
    unit->SetFeature(7, 68);
    panel->StatisticsPage->ShowIPStreamStatistics();
    EXPECT_EQ(Row(0)->data(0, PairColourRole).toInt(), 3);
    EXPECT_EQ(Row(2)->data(0, PairColourRole).toInt(), 3);
    // Stream 1 was not given channel 3, so it stays without a bar even with the feature on.
    EXPECT_EQ(Row(1)->data(0, PairColourRole).toInt(), 0);
}

TEST_F(StreamStatsWindow, ClearFiguresAsksThenSendsMessage19AndForcesAllStreams)
{
    EXPECT_EQ(panel->StatisticsPage->Clear_IP_PM_Figures_Button->text(), "&Clear figures..");
    // The answer has to be set before the click, because the question is asked and answered while
    // the click is being handled.
    answer = QMessageBox::No;
    panel->StatisticsPage->Clear_IP_PM_Figures_Button->click();
    // Comparing the whole list also shows that exactly one question was asked.
    EXPECT_EQ(boxes, QStringList{"Are you sure you wish to clear the performance monitoring figures?"});
    EXPECT_EQ(unit->Count(19), 0);
    EXPECT_FALSE(panel->ForcedStatistics);
    answer = QMessageBox::Yes;
    unit->SetReadOnlyView(true); // the operation refuses, whatever the button
    // The handler is called directly, since a click on a disabled button would do nothing and
    // prove nothing about the refusal inside.
    panel->StatisticsPage->Clear_IP_PM_Figures_ButtonClick();
    EXPECT_EQ(unit->Count(19), 0);
    unit->SetReadOnlyView(false);
    panel->StatisticsPage->Clear_IP_PM_Figures_Button->click();
    ASSERT_EQ(unit->Count(19), 1);
    for (const SentDatagram& d : unit->Sent) {
        if (d.Type() == 19) {
            EXPECT_EQ(quint8(d.Bytes.at(d.Bytes.size() - 1)), 7); // the slot
        }
    }
    EXPECT_TRUE(panel->ForcedStatistics);
}

TEST_F(StreamStatsWindow, IntervalsAndAutomaticUpdating)
{
    QStringList items;
    for (int i = 0; i < panel->StatisticsPage->cmbIPStatsUpdateFrequency->count(); ++i)
        items << panel->StatisticsPage->cmbIPStatsUpdateFrequency->itemText(i);
    EXPECT_EQ(items, (QStringList{"1 second", "3 seconds", "5 seconds", "10 seconds"}));
    EXPECT_EQ(panel->StatisticsPage->GetIPStatsInterval(), 10);
    EXPECT_TRUE(panel->IP_Stats_Timer.isActive());

    panel->StatisticsPage->IP_PM_AutoUpdate_CheckBox->click(); // off
    EXPECT_FALSE(panel->IP_Stats_Timer.isActive());
    EXPECT_EQ(panel->StatisticsPage->IP_PM_Update_Label->text(), "Next Update Due : (disabled).");
    // The fallback is the opposite of the expected value, so a setting that was never written
    // fails the check; the later read uses false for the same reason.
    EXPECT_FALSE(platform::TRegistryKey::ReadBool("GUI", "AutoUpdateIPPM", true));
    // Back on the tab: the box stays off and the timer with it.
    panel->IP_PageControl->setCurrentWidget(panel->IP_Status_TabSheet);
    panel->IP_PageControl->setCurrentWidget(panel->IP_Performance_Monitoring_Routes_TabSheet);
    EXPECT_FALSE(panel->StatisticsPage->IP_PM_AutoUpdate_CheckBox->isChecked());
    EXPECT_FALSE(panel->IP_Stats_Timer.isActive());

    // Index 1 is "3 seconds". It is chosen while updating is off, so switching on has to start the
    // countdown from the new interval.
    panel->StatisticsPage->cmbIPStatsUpdateFrequency->setCurrentIndex(1);
    panel->StatisticsPage->IP_PM_AutoUpdate_CheckBox->click(); // on
    EXPECT_TRUE(platform::TRegistryKey::ReadBool("GUI", "AutoUpdateIPPM", false));
    EXPECT_EQ(panel->StatisticsPage->IP_PM_Update_Label->text(), "Next Update Due : 3 seconds.");
    // One call stands for one second of the timer: 3 becomes 2, and no waiting is needed.
    panel->IP_Stats_TimerTimer();
    EXPECT_EQ(panel->StatisticsPage->IP_PM_Update_Label->text(), "Next Update Due : 2 seconds.");
}

TEST_F(StreamStatsWindow, EachDoubleClickOpensAnotherMonitor)
{
    panel->StatisticsPage->ShowIPStreamStatistics();
    TRouteMonitor_Form* first = OpenMonitor(0);
    TRouteMonitor_Form* second = OpenMonitor(0);
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(TRouteMonitor_Form::OpenMonitors().size(), 2);
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(first->windowTitle(), "Stream Monitor");
    EXPECT_EQ(first->lblStreamName->text(), "Feed 0 - Slot 7, Stream 0");
    // A receive stream of 50 ms without feature 39.
    EXPECT_EQ(first->lblBufferLevelHigh->text(), "200% (100ms)");
    EXPECT_TRUE(unit->Count(62) >= 2); // each asks for its stream at once

    // The QPointer turns null when the form is destroyed, so it can be tested afterwards where a
    // plain pointer could not.
    QPointer<TRouteMonitor_Form> closing = first;
    first->btnClose->click();
    RunDeferredDeletes();
    EXPECT_TRUE(closing.isNull());
    // Closing one monitor leaves the other on the same stream open.
    EXPECT_EQ(TRouteMonitor_Form::OpenMonitors().size(), 1);
}

TEST_F(StreamStatsWindow, MonitorPlotsPerSecondValues)
{
    // 125000 bytes a second is 1,000,000 bps, and the graph's range adds 30% to reach 1,300,000.
    // The transmit rate is 1000 * 8 = 8.0 kbps and shares that scale. The buffer reads 150 / 100 *
    // 50 = 75 ms on a range of 2 * 100.
    SetStatistics(2, StreamStatisticsRecord({{"DroppedPackets", 1000}, {"ReceiveRate", 125000},
                         {"TransmitRate", 1000}, {"BufferLevel", 150}, {"BufferMidPoint", 100}}));
    panel->StatisticsPage->ShowIPStreamStatistics();
    TRouteMonitor_Form* m = OpenMonitor(2);
    ASSERT_NE(m, nullptr);
    // 1000 dropped so far plots 0 first.
    EXPECT_EQ(m->scDroppedPackets->Line(0).Position, 0);
    EXPECT_EQ(m->scBitrates->RangeHigh(), 1300000);
    EXPECT_EQ(m->lblBitratesHigh->text(), "1,300.0 kbps");
    EXPECT_EQ(m->lblBitRateRx->text(), "1,000.0 kbps");
    EXPECT_EQ(m->lblBitRateTx->text(), "8.0 kbps");
    EXPECT_EQ(m->scBufferLevel->RangeHigh(), 200);
    EXPECT_EQ(m->lblBufferLevel->text(), "75 ms");

    SetStatistics(2, StreamStatisticsRecord({{"DroppedPackets", 1003}, {"ReceiveRate", 125000},
                         {"BufferMidPoint", 60}}));
    // The second reading plots the difference, 1003 - 1000 = 3. The midpoint of 60 moves both the
    // middle line and the range, which becomes 2 * 60 = 120.
    m->tmrUpdateStatsTimer();
    EXPECT_EQ(m->scDroppedPackets->Line(0).Position, 3);
    EXPECT_EQ(m->scBufferLevel->RangeHigh(), 120);
    EXPECT_EQ(m->scBufferLevel->Line(1).Position, 60);

    // "6 hours": every graph samples each 12 s and starts again.
    m->scBitrates->Step();
    m->cmbUpdateFrequency->setCurrentText("6 hours");
    m->cmbUpdateFrequencyChange();
    for (TScope_Widget* scope : {m->scBufferLevel, m->scNetworkClock, m->scDroppedPackets, m->scBitrates})
        EXPECT_EQ(scope->UpdateInterval(), 12000);
    EXPECT_TRUE(m->scBitrates->Values(0).empty());

    // A transmit stream: the buffer line at 0, its labels untouched.
    TRouteMonitor_Form* tx = OpenMonitor(1);
    ASSERT_NE(tx, nullptr);
    EXPECT_EQ(tx->scBufferLevel->Line(0).Position, 0);
    // The label has no milliseconds because the meter figures are not shown for a transmit stream.
    EXPECT_EQ(tx->lblBufferLevelHigh->text(), "200%");
}

TEST_F(StreamStatsWindow, MonitorGroupsFollowTheCard)
{
    // Without lists the features to leave out. The heights follow the same sum as
    // MonitorClientHeight: 677 with all groups, 536 without the clock, 395 with buffer and clock
    // alone.
    struct TCase {
        bool Master;
        std::vector<int> Without;
        bool Clock, Dropped, Bitrates;
        int Height;
    } cases[] = {
        {false, {}, true, true, true, 81 + 4 * 141 + 32},
        {true, {}, false, true, true, 81 + 3 * 141 + 32},
        {false, {8, 81}, true, false, false, 81 + 2 * 141 + 32},
    };
    panel->StatisticsPage->ShowIPStreamStatistics();
    for (const TCase& c : cases) {
        // The model and features are set before the monitor is opened, as the groups and height
        // are checked straight after opening.
        unit->Model().GetIPConfiguration(7)->VcxoMaster = c.Master;
        unit->ClearFeatures(7);
        for (int f : {2, 3, 4, 5, 8, 18, 45, 74, 80, 81})
            if (std::find(c.Without.begin(), c.Without.end(), f) == c.Without.end())
                unit->SetFeature(7, f);
        TRouteMonitor_Form* m = OpenMonitor(0);
        ASSERT_NE(m, nullptr);
        // isHidden tells whether the group itself was hidden, without regard to whether its
        // parents are on screen.
        EXPECT_EQ(!m->gbxNetworkClock->isHidden(), c.Clock) << c.Height;
        EXPECT_EQ(!m->gbxDroppedPackets->isHidden(), c.Dropped) << c.Height;
        EXPECT_EQ(!m->gbxBitrates->isHidden(), c.Bitrates) << c.Height;
        EXPECT_EQ(m->height(), c.Height);
        // Deleted at once, so that no monitor from one case is still open when the card's features
        // change for the next.
        delete m;
    }
}

TEST_F(StreamStatsWindow, MonitorsCloseSafelyWhenTheCardOrTheUnitGoes)
{
    panel->StatisticsPage->ShowIPStreamStatistics();
    QPointer<TRouteMonitor_Form> a = OpenMonitor(0);
    QPointer<TRouteMonitor_Form> b = OpenMonitor(2);
    ASSERT_TRUE(a && b);
    // The Kova window goes first: the monitors go on by themselves.
    delete form;
    // Keeps TearDown from deleting the form again.
    form = nullptr;
    // A tick after the window has gone must not reach into the deleted panel.
    b->tmrUpdateStatsTimer();
    EXPECT_FALSE(b.isNull());

    unit->CardRemoved(7);
    // Only a gets a tick after the card is removed, and only a closes: a monitor notices the
    // missing card in its own timer handler, while b, not yet ticked, stays open.
    a->tmrUpdateStatsTimer();
    RunDeferredDeletes();
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(b.isNull());

    delete unit;
    unit = nullptr;
    // b closes here without a tick, so the end of the unit itself has to reach the monitor; a
    // later tick would otherwise use a deleted unit.
    RunDeferredDeletes();
    EXPECT_TRUE(b.isNull());
}
