// The IP card panel in the Kova window of an emulated rack: page changes
// refused until the streams have arrived, one refill after a burst of
// stream entries, bridge rows held by enabled streams, port speeds, the
// link lamps, the VCXO scope, ping, the column layouts, the per-page timers,
// and the panel's commit checked byte for byte at a fake rack.
#include "Kova_Window_Test_Support.h"
#include "Kova_Test_Support.h"
#include "Layout_Check.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_IP_Card.h"
#include "kova_window/Kova_IP_Columns_Form.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"
#include "platform/Tick_Source.h"
#include "ui/widgets/IPAddressEdit.h"
#include "ui/widgets/ListViewEx.h"
#include "ui/widgets/Page_Control.h"
#include "ui/widgets/Scope_Widget.h"
#include "ui/widgets/Status_Indicators.h"
#include "wire/Datagram_Stream.h"
#include "util/Console.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>

namespace {

using P = TKova_Status_Panel;

QByteArray U8(quint8 v) { return QByteArray(1, char(v)); }

class KovaIPPanelTest : public KovaIPWindowTest {
protected:
    // The macro ends the set-up at once when the window could not be opened, since the tests use
    // the panel and the unit without checking them.
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(OpenIPWindow("127.0.0.31", {1, 3, 3, 3, 3, 3, 9, 7})); }
    // The expectations below depend on this set. Feature 8 decides which statistics columns are
    // offered, and without feature 70 the backup stream list has eight entries. A feature added
    // here changes those tests.
    void CardFeatures() override
    {
        for (int feature : {2, 3, 4, 5, 8, 18, 74})
            unit->SetFeature(7, feature);
    }

    // A failed assertion leaves only this helper and not the calling test, which then goes on and
    // reports its own failures as well.
    void SelectIPCard()
    {
        form->SelectSlot(7);
        ASSERT_FALSE(form->Panel(P::IPTransport)->isHidden());
    }
    // Sets the count directly, so a test can open the stream table without sending the entries one
    // by one.
    void AllStreamsReceived() { unit->IPTables(7).StreamsReceived = 24; }
    // Changes the page through the page control itself, so a refusal by the panel takes effect and
    // the current page can be checked afterwards.
    void GoTo(QWidget* page) { panel->IP_PageControl->setCurrentWidget(page); }
    // Returns a copy. Changes to it do not reach the model, and a test has to call it again after
    // an edit to see the new values.
    TKova_IP_Configuration Record() { return *unit->Model().GetIPConfiguration(7); }
    // Sends a whole status reply through the unit's own handler, with records for all eight slots
    // that keep their emulated card types. The link word goes into bytes 18 and 19 of slot 7, high
    // byte first, so 0x4A00 puts 0x4A, the part for port 0, into byte 18.
    void Status(quint16 word)
    {
        StatusReply reply;
        for (int slot = 1; slot <= 8; ++slot)
            reply.Records[size_t(slot)] = WireRecord(quint8(slot), 255, quint8(unit->EmulatedCardType(slot)));
        reply.Byte(7, 18) = quint8(word >> 8);
        reply.Byte(7, 19) = quint8(word);
        const QByteArray p = reply.Payload();
        TDatagramStream s(p.constData(), int(p.size()));
        unit->HandleStatusReply(s);
    }
    // Encodes the entry that the model already holds and hands it back as if the rack had sent it.
    // The contents stay the same, so what a test sees is the effect of the arrival. The slot
    // number comes first in the message.
    void StreamEntry(int index)
    {
        TKova_IP_Route entry = unit->Model().GetStream(7, index);
        const QByteArray bytes = U8(7) + EncodeStreamEntry(entry, index);
        TDatagramStream s(bytes.constData(), int(bytes.size()));
        unit->HandleStreamTableEntry(s);
    }
    QStringList Headers(QTreeWidget* list) const
    {
        QStringList out;
        for (int c = 0; c < list->columnCount(); ++c)
            out << list->headerItem()->text(c);
        return out;
    }
};

TEST_F(KovaIPPanelTest, PagesFollowEachOtherWithTheBridgesAfterTheOperationalParameters)
{
    QStringList captions;
    for (int i = 0; i < panel->IP_PageControl->count(); ++i)
        if (panel->IP_PageControl->isTabVisible(i))
            captions << panel->IP_PageControl->tabText(i);
    // These two tabs depend on features and not on the page order, so they are taken out before
    // the comparison whether they are visible or not.
    captions.removeAll("SIP"); // shown with its feature only
    captions.removeAll("SIP Auto Config Options");
    EXPECT_EQ(captions,
        (QStringList{"Status", "Network Configuration", "Operational Parameters", "Bridge Configuration",
            "Stream Table", "SAP Sessions", "PM (General)", "PM (Streams/SIP)", "Firmware Update"}));
}

TEST_F(KovaIPPanelTest, EveryTabIsInSightOnTheWidePanelInRowsThatKeepTheirOrder)
{
    SelectIPCard();
    auto* pages = qobject_cast<TPageControl*>(panel->IP_PageControl);
    ASSERT_NE(pages, nullptr);
    // The tab rectangles are read below, so pending layout events have to be handled first.
    QApplication::processEvents();
    const TPageTabBar* bar = pages->PageBar();
    const QRect panelRect = form->Panel(P::IPTransport)->rect();
    QRect previous;
    for (int i = 0; i < pages->count(); ++i) {
        if (!pages->isTabVisible(i))
            continue;
        const QRect tab = bar->TabRect(i);
        // Whole inside the bar, and the bar inside the panel.
        EXPECT_TRUE(bar->rect().contains(tab)) << pages->tabText(i).toStdString();
        // The tab rectangle is in the bar's coordinates and has to be mapped to the panel before
        // the two can be compared.
        EXPECT_TRUE(panelRect.contains(QRect(bar->mapTo(form->Panel(P::IPTransport), tab.topLeft()), tab.size())))
            << pages->tabText(i).toStdString();
        if (!previous.isNull()) {
            // The next tab is either in a lower row or further right in the same row.
            // QRect::right() is the last column inside the rectangle, so a neighbour normally
            // starts one past it, and the comparison allows an overlap of that one column.
            EXPECT_TRUE(tab.top() > previous.top() || (tab.top() == previous.top() && tab.left() >= previous.right()))
                << pages->tabText(i).toStdString();
        }
        previous = tab;
    }
    // With a single row the rule for a lower row would not have been tested at all.
    EXPECT_GT(bar->RowCount(), 1);
    // A click on the last tab opens its page.
    const QPoint centre = bar->TabRect(pages->indexOf(panel->tshFirmwareUpdate)).center();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(centre), bar->mapToGlobal(QPointF(centre)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    // The page control hands out its bar as const, but sendEvent needs an object it may change.
    // The event is handled before the call returns, so the new page can be checked at once.
    QApplication::sendEvent(const_cast<TPageTabBar*>(bar), &press);
    EXPECT_EQ(pages->currentWidget(), panel->tshFirmwareUpdate);
}

// The SIP tab chosen on the panel's tab bar: each local user's name and
// password box is wide enough to read what is typed (they were squeezed to
// a few pixels by the address book beside them), and the page is readable.
TEST_F(KovaIPPanelTest, TheSipTabsLocalUserBoxesAreWideEnoughToRead)
{
    // The tab is shown with feature 12 only, so the feature is set before the card is selected.
    unit->SetFeature(7, 12);
    SelectIPCard();
    unit->IPTables(7).AddressBookReceived = 22;
    auto* pages = panel->IP_PageControl;
    const int sip = pages->indexOf(panel->IP_SipUsers_Tabsheet);
    ASSERT_TRUE(pages->isTabVisible(sip));
    pages->tabBar()->setCurrentIndex(sip);
    QApplication::processEvents();
    ASSERT_EQ(pages->currentWidget(), panel->IP_SipUsers_Tabsheet);
    for (int n = 0; n < 6; ++n) {
        // The needed width is measured with the box's own font, so the check holds for whatever
        // font the test machine uses.
        const QLineEdit* name = panel->SipPage->edtLocalSipUsername[size_t(n)];
        const QLineEdit* password = panel->SipPage->edtLocalSipPassword[size_t(n)];
        EXPECT_GE(name->width(), name->fontMetrics().horizontalAdvance(QStringLiteral("sip:studio_a_1"))) << n;
        EXPECT_GE(password->width(), password->fontMetrics().horizontalAdvance(QStringLiteral("********"))) << n;
    }
    const QStringList offenders = LayoutOffenders(panel->IP_SipUsers_Tabsheet);
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}

// The Stream Table tab chosen on the panel's tab bar with a transmit and a
// receive audio stream: every cell shows its value whole ("Audio",
// "Transmit", "Receive"), where the catalogue widths cut them short.
TEST_F(KovaIPPanelTest, TheStreamTablesCellsShowTheirValuesWhole)
{
    SelectIPCard();
    // The number serves as stream index and as direction: stream 0 transmits and stream 1
    // receives.
    for (int i : {0, 1}) {
        TKova_IP_Route s = TKova_Card_Model::GetDefaultStreamEntry();
        s.SetU32(KovaRoute::Direction, quint32(i));
        s.SetU32(KovaRoute::Destination, 0x0A000001);
        unit->Model().SetStream(7, i, s);
    }
    AllStreamsReceived();
    panel->StreamTablePage->ShowStreamTable();
    auto* pages = panel->IP_PageControl;
    pages->tabBar()->setCurrentIndex(pages->indexOf(panel->IP_Routing_TabSheet));
    QApplication::processEvents();
    ASSERT_EQ(pages->currentWidget(), panel->IP_Routing_TabSheet);
    QTreeWidget* list = panel->StreamTablePage->lvStreams;
    ASSERT_EQ(list->topLevelItemCount(), 2);
    // The columns are found by their header text, so the test does not depend on their place in
    // the layout.
    const QStringList headers = Headers(list);
    QStringList directions;
    for (int r = 0; r < 2; ++r) {
        EXPECT_EQ(list->topLevelItem(r)->text(int(headers.indexOf("Type"))), "Audio");
        directions << list->topLevelItem(r)->text(int(headers.indexOf("Direction")));
    }
    // Sorting makes the check independent of the order in which the table lists the two streams.
    directions.sort();
    EXPECT_EQ(directions, (QStringList{"Receive", "Transmit"}));
    const QStringList cut = ElidedCells(panel->IP_Routing_TabSheet);
    EXPECT_TRUE(cut.isEmpty()) << cut.join('\n').toStdString();
}

TEST_F(KovaIPPanelTest, StreamTableIsRefusedUntilItsEntriesHaveArrived)
{
    SelectIPCard();
    // Gives the panel a page to stay on. The refusal is visible only if the page before the
    // attempt differs from the stream table.
    GoTo(panel->TabSheet8);
    GoTo(panel->IP_Routing_TabSheet);
    ASSERT_EQ(boxes, QStringList{"The NMS is still retreiving the streaming table. Please try again in a moment."});
    EXPECT_EQ(panel->IP_PageControl->currentWidget(), panel->TabSheet8);
    AllStreamsReceived();
    // The same request succeeds once the count is reached, and the number of boxes stays at one,
    // so no second message appears.
    GoTo(panel->IP_Routing_TabSheet);
    EXPECT_EQ(panel->IP_PageControl->currentWidget(), panel->IP_Routing_TabSheet);
    EXPECT_EQ(boxes.size(), 1);
}

// Runs the delayed refill through the panel: every entry received starts the wait again, and the
// timer's handler refills only when 500 ms have passed without a further entry.
TEST_F(KovaIPPanelTest, TwentyStreamEntriesAHundredMillisecondsApartGiveOneRefill)
{
    platform::ScopedManualClock clock;
    SelectIPCard();
    // Selecting the card may fill the panel by itself, so the count is taken afterwards and the
    // test looks at the difference.
    const int before = panel->FillCount();
    int refilledAfterLast = -1;
    for (int i = 0; i < 20; ++i) {
        StreamEntry(i);
        EXPECT_TRUE(panel->tmrUpdateIPSheet.isActive());
        // The timer may fire at any moment in between: nothing is due yet.
        clock.Advance(100);
        panel->tmrUpdateIPSheetTimer();
    }
    // 100 ms have passed since the last entry.
    for (int ms = 200; ms <= 1000; ms += 100) {
        clock.Advance(100);
        panel->tmrUpdateIPSheetTimer();
        if (panel->FillCount() > before && refilledAfterLast < 0)
            refilledAfterLast = ms;
    }
    EXPECT_EQ(panel->FillCount(), before + 1);
    EXPECT_EQ(refilledAfterLast, 500);
    // The timer has to stop after the refill, since the next entry starts it again.
    EXPECT_FALSE(panel->tmrUpdateIPSheet.isActive());
}

TEST_F(KovaIPPanelTest, AnEnabledStreamOnBridgeChannel178HoldsBridgeRowThree)
{
    // The bridge page's combo boxes, as that page names them.
    SelectIPCard();
    // Eight elements let the rows be addressed by their own numbers 1 to 7; element 0 stays empty.
    std::vector<QComboBox*> rows[8];
    for (int row = 1; row <= 7; ++row)
        for (const char* part : {"_Type", "_Algorithm", "_Bandwidth", "_CardType"}) {
            auto* box = form->Panel(P::IPTransport)->findChild<QComboBox*>(
                QStringLiteral("cbxBridge%1%2").arg(row).arg(QLatin1String(part)));
            ASSERT_NE(box, nullptr) << row << part;
            rows[row].push_back(box);
        }
    TKova_IP_Route s = unit->Model().GetStream(7, 5);
    s.SetU32(KovaRoute::Enabled, 0xFFFFFFFF);
    // 178 - 176 = 2 is the zero-based row, so the third row on the page is the one held.
    s.Data[size_t(KovaRoute::ChannelMap + 63)] = 178;
    unit->Model().SetStream(7, 5, s);
    // The model was changed behind the panel's back. Going to another page makes the panel work
    // out again which rows are held, and the same happens further down when the stream is
    // disabled.
    GoTo(panel->TabSheet8);
    for (int row = 1; row <= 7; ++row)
        for (QComboBox* box : rows[row])
            EXPECT_EQ(box->isEnabled(), row != 3) << box->objectName().toStdString();
    // The stream keeps its bridge channel and loses only the enabled mark, which is enough to free
    // the row.
    s.SetU32(KovaRoute::Enabled, 0);
    unit->Model().SetStream(7, 5, s);
    GoTo(panel->TabSheet5);
    for (QComboBox* box : rows[3])
        EXPECT_TRUE(box->isEnabled());
}

TEST_F(KovaIPPanelTest, PortSpeedChoicesStoreTheirCodes)
{
    SelectIPCard();
    QComboBox* list = panel->NetworkPage->PortSpeedLists[0];
    const std::pair<const char*, int> cases[] = {{"1000 Mb Full", 6}, {"Auto", 4}, {"10 Mb Half", 1}};
    for (const auto& [item, code] : cases) {
        const int index = list->findText(QLatin1String(item));
        list->setCurrentIndex(index);
        // QComboBox emits activated for a choice made by the user and not for setCurrentIndex, so
        // the test emits it. The index is set first, so the list and the signal agree.
        emit list->activated(index);
        EXPECT_EQ(KovaIP::PortSpeed(Record(), 0), code) << item;
    }
    EXPECT_TRUE(unit->IPTables(7).IPConfigurationEdited);
    // A stored 4 selects "Auto" when the panel is filled.
    unit->Model().GetIPConfiguration(7)->Code131Low = 4;
    // Moves the list away from "Auto", so the selection found below can only come from filling the
    // panel.
    list->setCurrentIndex(0);
    panel->ShowIPTransportConfiguration();
    EXPECT_EQ(list->currentText(), "Auto");
}

TEST_F(KovaIPPanelTest, LinkWordsLightThePortLamps)
{
    SelectIPCard();
    struct Case {
        quint16 Word;
        TStatusIndication Lamp;
        const char* Text;
    };
    // The cases run one after the other on the same panel, so their order matters. 0xC000 means no
    // change and is expected to leave the grey lamp and the text that the word 0 before it
    // produced.
    const Case cases[] = {
        {0x4A00, siGreen, "100 Mbps Full Duplex"},
        {0x8000, siRed, "Interface down"},
        {0x0000, siGray, "Interface not initialised"},
        {0xC000, siGray, "Interface not initialised"}, // no change
    };
    for (const Case& c : cases) {
        Status(c.Word);
        EXPECT_EQ(panel->StatusPage->Eth0Status->Status(), c.Lamp) << std::hex << c.Word;
        EXPECT_EQ(panel->StatusPage->lblEth0PortSpeed->text(), c.Text) << std::hex << c.Word;
    }
}

TEST_F(KovaIPPanelTest, VcxoScopeDrawsTheValueBetweenItsMarks)
{
    SelectIPCard();
    struct Case {
        quint16 High, Low, Value;
        int Position;
        bool HighRed;
    };
    const Case cases[] = {{1200, 1000, 1100, 50, false}, {1200, 1000, 1300, 100, true}, {1000, 1000, 1300, 0, false}};
    for (const Case& c : cases) {
        auto& q = unit->Model().GetIPConfiguration(7)->QuickStatistics;
        // The first byte is the CPU load in percent, followed by the high mark, the low mark and
        // the value, each with its low byte first: 1200 is 0x04B0 and is stored as B0 04.
        q = {40, quint8(c.High), quint8(c.High >> 8), quint8(c.Low), quint8(c.Low >> 8), quint8(c.Value),
            quint8(c.Value >> 8)};
        // One step takes one sample, so the test calls it itself and reads the newest point of the
        // curve. For 1300 between 1000 and 1200 this is 25 + 50 * 300 / 200 = 100.
        panel->GeneralPage->IP_VCXO_SimScope->Step();
        EXPECT_EQ(panel->GeneralPage->IP_VCXO_SimScope->Values(0).back(), c.Position) << c.Value;
        // The label turns red when the value lies above the high mark, as 1300 does with a mark of
        // 1200. With both marks at 1000 the same value leaves it unmarked, and the plot shows 0.
        EXPECT_EQ(panel->GeneralPage->IP_HIMark_Label->styleSheet().contains("red"), c.HighRed) << c.Value;
    }
    // The marks' lines stay at 25 and 75.
    EXPECT_EQ(panel->GeneralPage->IP_VCXO_SimScope->Values(1).back(), 25);
    EXPECT_EQ(panel->GeneralPage->IP_VCXO_SimScope->Values(2).back(), 75);
    panel->GeneralPage->scCpuUtilization->Step();
    // The load of 40 was stored with the quick statistics in the loop above and is still there.
    EXPECT_EQ(panel->GeneralPage->scCpuUtilization->Values(0).back(), 40);
    EXPECT_EQ(panel->GeneralPage->lblCpuUtilization->text(), "Current CPU Utilization 40%");
}

TEST_F(KovaIPPanelTest, PingRefusesABadSizeAndOnlyAPort0PingHoldsTheButtons)
{
    SelectIPCard();
    // The bad size is refused before anything is sent: there is one message, no ping is pending
    // and the buttons remain enabled.
    panel->NetworkPage->PingPacketSizes[1]->setCurrentText("70000");
    panel->NetworkPage->PingButtons[1]->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("0 to 65535"));
    EXPECT_FALSE(unit->PingPoll(7));
    EXPECT_TRUE(panel->NetworkPage->PingButtons[0]->isEnabled());

    // Port 0 holds both buttons until the pause ends.
    panel->NetworkPage->PingAddresses[0]->SetAddress("10.2.3.9");
    panel->NetworkPage->PingButtons[0]->click();
    EXPECT_TRUE(unit->PingPoll(7));
    EXPECT_FALSE(panel->NetworkPage->PingButtons[0]->isEnabled());
    EXPECT_FALSE(panel->NetworkPage->PingButtons[1]->isEnabled());
    EXPECT_TRUE(panel->NetworkPage->tmrPingDelay.isActive());
    // Calls the handler of the pause directly in place of waiting for the timer.
    panel->NetworkPage->tmrPingDelayTimer();
    EXPECT_TRUE(panel->NetworkPage->PingButtons[0]->isEnabled() && panel->NetworkPage->PingButtons[1]->isEnabled());
    EXPECT_FALSE(panel->NetworkPage->tmrPingDelay.isActive());

    // Port 1 sends and leaves both buttons enabled, with no pause.
    unit->SetPingPoll(7, false);
    panel->NetworkPage->PingPacketSizes[1]->setCurrentText("1500");
    panel->NetworkPage->PingAddresses[1]->SetAddress("10.2.3.4");
    panel->NetworkPage->PingButtons[1]->click();
    EXPECT_TRUE(unit->PingPoll(7));
    EXPECT_TRUE(panel->NetworkPage->PingButtons[0]->isEnabled() && panel->NetworkPage->PingButtons[1]->isEnabled());
    EXPECT_FALSE(panel->NetworkPage->tmrPingDelay.isActive());

    // The reply's memo names the port of the last request.
    QByteArray reply = U8(7) + U8(1) + QByteArray(1, 0) + QByteArray("\x00\x0C", 2) + U8(64) + U8(0) + U8(0);
    // Fills the message up to 25 bytes after the slot number. Seven of them are written so far, so
    // 18 zeros follow.
    reply += QByteArray(25 - (reply.size() - 1), '\0');
    TDatagramStream s(reply.constData(), int(reply.size()));
    unit->HandlePingReply(s);
    // The address and the size are those of the request on port 1, although port 0 was used before
    // it. One of four replies is filled, so no statistics follow.
    EXPECT_EQ(panel->NetworkPage->edtPingResults->toPlainText(),
        "Pinging 10.2.3.4 with 1500 bytes of data:\n\nReply from 10.2.3.4: bytes=1500 time=12ms TTL=64");
}

// The timers belong to the visible page. Leaving the page, selecting another slot and closing the
// window must each stop them, and the test starts them again before each of these.
TEST_F(KovaIPPanelTest, TimersRunOnlyWithTheirPageAndStopWithThePanelAndTheWindow)
{
    SelectIPCard();
    GoTo(panel->IP_Performance_Monitoring_TabSheet);
    EXPECT_TRUE(panel->GeneralPage->IP_VCXO_SimScope->Active());
    EXPECT_TRUE(panel->GeneralPage->scCpuUtilization->Active());
    EXPECT_TRUE(panel->IP_Quick_Stats_Timer.isActive());
    GoTo(panel->TabSheet8);
    EXPECT_FALSE(panel->AnyTimerRunning());
    GoTo(panel->IP_Performance_Monitoring_TabSheet);
    form->SelectSlot(9);
    EXPECT_FALSE(panel->AnyTimerRunning());
    SelectIPCard();
    GoTo(panel->IP_Performance_Monitoring_TabSheet);
    // The timers must be running here, otherwise the check after closing the window would hold
    // without showing anything.
    ASSERT_TRUE(panel->AnyTimerRunning());
    form->close();
    EXPECT_FALSE(panel->AnyTimerRunning());
}

TEST_F(KovaIPPanelTest, ColumnLayoutsDriveTheListHeadersAndStatisticsRowsFollowTheStreams)
{
    SelectIPCard();
    // Empty settings: every offered column in catalogue order (feature 8,
    // no feature 80 or 83).
    EXPECT_EQ(Headers(panel->StatisticsPage->lvIPStats),
        (QStringList{"Stream", "Port", "Packets", "Bytes", "Dropped Pkts", "Reseq Activity", "LOC", "Dup Pkts",
            "Receive Buffer Levels", "SIP Status", "SIP Error", "Redial Count"}));
    TIPStatsColumnsConfig_Form* editor = panel->IPStatsColumns();
    ASSERT_NE(editor, nullptr);
    // The "Stream" column is not part of the editor's list, which starts with "Port", "Packets",
    // "Bytes". Row 2 is therefore "Bytes"; moved up it stands before "Packets", and clearing the
    // first item hides "Port".
    editor->lbColumns->setCurrentRow(2);
    editor->btnUpClick();
    editor->lbColumns->item(0)->setCheckState(Qt::Unchecked);
    editor->btnOKClick();
    panel->StatisticsPage->ApplyIPStatsColumns();
    EXPECT_EQ(Headers(panel->StatisticsPage->lvIPStats).mid(0, 3), (QStringList{"Stream", "Bytes", "Packets"}));

    // Streams 2 and 5 leave a gap between them, so the text of the second row shows that a row
    // carries the stream's number and not its own position.
    for (int i : {2, 5}) {
        TKova_IP_Route s = TKova_Card_Model::GetDefaultStreamEntry();
        s.SetU32(KovaRoute::Direction, 1);
        s.SetU32(KovaRoute::Destination, 0x0A000001);
        unit->Model().SetStream(7, i, s);
    }
    panel->StreamTablePage->ShowStreamTable();
    panel->StatisticsPage->ShowIPStreamStatistics();
    ASSERT_EQ(panel->StatisticsPage->lvIPStats->topLevelItemCount(), 2);
    EXPECT_EQ(panel->StatisticsPage->lvIPStats->topLevelItem(1)->text(0), "5");
}

TEST_F(KovaIPPanelTest, DisablingAnActiveBackUpAsksAndNoKeepsEverything)
{
    // The record is changed before the card is selected, so the panel takes the values over when
    // it is filled.
    unit->Model().GetIPConfiguration(7)->DualPortBackup = true;
    unit->Model().GetIPConfiguration(7)->AutomaticRestore = true;
    SelectIPCard();
    ASSERT_TRUE(panel->OperationalPage->cbxEnableDualPortBackUp->isChecked());
    unit->Model().CardStatus(7).StatusFlags = 16; // primary failed, back-up active
    answer = QMessageBox::No;
    // Clearing the tick runs the panel's handler, which asks because flag 16 says the back-up is
    // in use. After No the tick has to come back without a second question and without marking the
    // record as edited.
    panel->OperationalPage->cbxEnableDualPortBackUp->setChecked(false);
    EXPECT_EQ(boxes, QStringList{KovaIP::DisableBackupQuestion});
    EXPECT_TRUE(panel->OperationalPage->cbxEnableDualPortBackUp->isChecked());
    EXPECT_FALSE(unit->IPTables(7).IPConfigurationEdited);
    EXPECT_TRUE(Record().DualPortBackup);
    answer = QMessageBox::Yes;
    panel->OperationalPage->cbxEnableDualPortBackUp->setChecked(false);
    // Yes clears the automatic restore together with the back-up. Ticking the box again later
    // brings back the back-up alone, so the restore setting is not remembered.
    EXPECT_FALSE(Record().DualPortBackup);
    EXPECT_FALSE(Record().AutomaticRestore);
    EXPECT_FALSE(panel->OperationalPage->btnRestorePrimaryNow->isEnabled());
    // Checking it stores exactly the enable bit.
    panel->OperationalPage->cbxEnableDualPortBackUp->setChecked(true);
    EXPECT_TRUE(Record().DualPortBackup);
    EXPECT_FALSE(Record().AutomaticRestore || Record().Flag86);
}

TEST_F(KovaIPPanelTest, KeepAlivePortAndDropLimitTexts)
{
    SelectIPCard();
    QLineEdit* port = panel->OperationalPage->KeepAlive[0].Port;
    port->setText("70000");
    EXPECT_EQ(Record().KeepAlive1.Port, 65530);
    // The stored value is 65530, the cap for a port that is too large. The refused texts below
    // must leave it as it is.
    const quint16 kept = Record().KeepAlive1.Port;
    for (const char* bad : {"-4", "12ab"}) {
        // The list is emptied for each text, so every one has to raise exactly one warning of its
        // own.
        boxes.clear();
        port->setText(QLatin1String(bad));
        EXPECT_EQ(boxes, QStringList{KovaIP::PortValueWarning}) << bad;
        EXPECT_EQ(Record().KeepAlive1.Port, kept) << bad;
    }
    boxes.clear();
    panel->OperationalPage->KeepAlive[0].DropLimit->setText("lots");
    EXPECT_EQ(boxes, QStringList{KovaIP::DropLimitWarning});
    // A bad drop limit is handled differently from a bad port: the box itself is set to 100, and
    // the record holds 100 as well.
    EXPECT_EQ(panel->OperationalPage->KeepAlive[0].DropLimit->text(), "100");
    EXPECT_EQ(Record().KeepAlive1.DropLimit, 100);
}

// Each page stores its edit in the selected IP card's record, and a
// read-only view stores none of them.
TEST_F(KovaIPPanelTest, EachPageEditsTheSelectedCardsRecordOnlyOutsideAReadOnlyView)
{
    SelectIPCard();
    // One case is an edit on one page: Act works the control, Field reads the stored value as
    // text, and Stored is what it must be afterwards. Page only names the case in a failure.
    struct Case {
        const char* Page;
        std::function<void()> Act;
        std::function<QByteArray(const TKova_IP_Configuration&)> Field;
        QByteArray Stored;
    };
    const Case cases[] = {
        {"Status", [&] { panel->StatusPage->rbIPTrans_OnBus_B->setChecked(true); },
            [](const TKova_IP_Configuration& c) { return QByteArray::number(c.Bus.OnBus) + "/" + QByteArray::number(c.Bus.Bus); },
            "1/1"},
        {"Network Configuration", [&] { panel->NetworkPage->AddressEdits[0][0]->setText("10.1.2.3"); },
            [](const TKova_IP_Configuration& c) { return c.Ports[0].Address; }, "10.1.2.3"},
        {"Operational Parameters", [&] { panel->OperationalPage->seAutoRestoreStableTime->setValue(42); },
            [](const TKova_IP_Configuration& c) { return QByteArray::number(c.RestoreStableTime); }, "42"},
        {"SIP Auto Config Options", [&] { panel->AutoConfigPage->Enable_AutoConfigure_Audio_On_IP_CheckBox->setChecked(true); },
            [](const TKova_IP_Configuration& c) { return QByteArray::number(c.AudioAutoConfigured); }, "1"},
    };
    // Read-only comes first because it must leave the record unchanged. The other way round the
    // edits would already be stored, and the check that the old value differs from the new one
    // would fail.
    for (bool readOnly : {true, false}) {
        unit->SetReadOnlyView(readOnly);
        for (const Case& c : cases) {
            // The controls show the record again before each edit.
            panel->ShowIPTransportConfiguration();
            const QByteArray before = c.Field(Record());
            // If the record already held the new value, the edit would change nothing and the case
            // would pass without testing it.
            ASSERT_NE(before, c.Stored) << c.Page;
            c.Act();
            EXPECT_EQ(c.Field(Record()), readOnly ? before : c.Stored) << c.Page << (readOnly ? " read-only" : "");
        }
        // The mark is checked after all four edits: none of them may set it in a read-only view.
        EXPECT_EQ(unit->IPTables(7).IPConfigurationEdited, !readOnly);
    }
}

TEST_F(KovaIPPanelTest, ReferenceStreamChoicesStoreAndWarn)
{
    SelectIPCard();
    // The reference streams matter to a slave only, so the card is made one before the lists are
    // used.
    panel->OperationalPage->IPTransport_Slave_VCXO_RadioButton->setChecked(true);
    auto choose = [&](QComboBox* list, int index) {
        list->setCurrentIndex(index);
        emit list->activated(index);
    };
    choose(panel->OperationalPage->cmbSyncStream1, 0); // "To Any Slot"
    // "To Any Slot" is stored as 255. No separate backup makes sense with it, so the backup is 0
    // and its list is disabled.
    EXPECT_EQ(KovaIP::SyncStream(Record()), 255);
    EXPECT_EQ(KovaIP::BackupSyncStream(Record()), 0);
    EXPECT_FALSE(panel->OperationalPage->cmbSyncStream2->isEnabled());
    EXPECT_TRUE(boxes.isEmpty());
    // Index 3 is stored as 3 and enables the backup list again. The choice is kept in spite of the
    // warning, which only says that no stream for this slot is available.
    choose(panel->OperationalPage->cmbSyncStream1, 3); // "To Slot 3", no stream carries it
    EXPECT_EQ(KovaIP::SyncStream(Record()), 3);
    EXPECT_TRUE(panel->OperationalPage->cmbSyncStream2->isEnabled());
    EXPECT_EQ(boxes, QStringList{KovaIP::ReferenceWarning});
    // Without feature 70 the backup list ends with "None" at index 7.
    ASSERT_EQ(panel->OperationalPage->cmbSyncStream2->count(), 8);
    choose(panel->OperationalPage->cmbSyncStream2, 7);
    // Index 7 is "None" in this list and is stored as 0, not as 7. It raises no warning, so the
    // number of boxes stays at one.
    EXPECT_EQ(KovaIP::BackupSyncStream(Record()), 0);
    EXPECT_EQ(boxes.size(), 1);
    // Master: both lists and both times disabled.
    panel->OperationalPage->IPTransport_Master_VCXO_RadioButton->setChecked(true);
    EXPECT_TRUE(Record().VcxoMaster);
    EXPECT_FALSE(panel->OperationalPage->cmbSyncStream1->isEnabled() || panel->OperationalPage->edtVcxoFailTime->isEnabled());
}

// ---- The commit, at a fake rack on the test's own network ----------------------------------

class KovaIPCommitTest : public KovaIPPanelTest {
protected:
    void SetUp() override
    {
        // The window and the panel must exist before the unit is moved to the fake rack, and a
        // failure in the first step ends the set-up.
        ASSERT_NO_FATAL_FAILURE(KovaIPPanelTest::SetUp());
        ASSERT_NO_FATAL_FAILURE(MoveToRack("10.78.0.1", "10.78.0.2"));
    }
};

TEST_F(KovaIPCommitTest, EditsReachTheRackByteForByte)
{
    SelectIPCard();
    QByteArray before;
    // The message is built once before any edit. It is the basis for the expected bytes, so
    // everything that the edits do not touch must come out unchanged.
    ASSERT_TRUE(unit->Model().BuildConfigurationMessage(7, unit->EncodeContext(7), before));

    panel->NetworkPage->AddressEdits[0][0]->setText("10.78.0.40");
    panel->NetworkPage->AddressEdits[1][0]->setText("10.78.1.2");
    panel->NetworkPage->AddressEdits[1][1]->setText("255.255.255.0");
    panel->NetworkPage->AddressEdits[1][2]->setText("10.78.1.1");
    // The signal alone carries the choice; the list itself is not moved. Index 4 stands for code
    // 6, which is looked for in byte 131 below.
    emit panel->NetworkPage->PortSpeedLists[0]->activated(4);          // 1000 Mb Full
    ASSERT_EQ(panel->OperationalPage->cmbIPClockSource->count(), 2);
    panel->OperationalPage->cmbIPClockSource->setCurrentIndex(1);          // AES
    emit panel->OperationalPage->cmbIPClockSource->activated(1);
    // Takes the opposite of the stored setting, so the tick surely changes and the handler runs
    // whatever the card started with.
    panel->OperationalPage->cbxEnableDualPortBackUp->setChecked(!Record().DualPortBackup);
    panel->OperationalPage->btnRestorePrimaryNowClick();
    const quint8 backupOn = Record().DualPortBackup ? 1 : 0;
    // Drops what was sent before the commit, so the search below can find only requests made from
    // here on.
    rack->Requests.clear();
    const TKova_Commit_Outcome outcome = unit->CommitConfiguration(7, false);
    ASSERT_EQ(outcome.FailedCheck, 0) << boxes.join("|").toStdString();
    ASSERT_TRUE(outcome.Sent) << outcome.Error.constData();
    ASSERT_TRUE(ProcessUntil([&] {
        // The configuration message is known by the value 5 in byte 5. The length is checked
        // first, since shorter requests have no such byte.
        for (const QByteArray& r : rack->Requests)
            if (r.size() > 5 && quint8(r[5]) == 5)
                return true;
        return false;
    }));
    QByteArray sent;
    for (const QByteArray& r : rack->Requests)
        if (r.size() > 5 && quint8(r[5]) == 5)
            sent = r;

    // The same message with the edited bytes: 9 header bytes, then the block.
    QByteArray expected = before;
    const int at = 9;
    // Offsets count from the start of the block, so the first port's address lies at byte 9 + 22 =
    // 31 of the message. The last part of the new address, 40, is 0x28. The length 4 is given
    // because the bytes contain a zero.
    expected.replace(at + 22, 4, QByteArray("\x0A\x4E\x00\x28", 4));
    // Address, mask and gateway of the second port lie next to each other, four bytes each, and
    // are replaced in one piece.
    expected.replace(at + 34, 12, QByteArray("\x0A\x4E\x01\x02\xFF\xFF\xFF\x00\x0A\x4E\x01\x01", 12));
    // The low half of the byte is the speed of the first port and the high half has to survive:
    // 0x44 would become 0x46.
    expected[at + 131] = char((quint8(expected[at + 131]) & 0xF0) | 6);
    // The clock source takes up the two lowest bits, and AES is 1. The other six bits are kept, so
    // 0x06 would become 0x05.
    expected[at + 132] = char((quint8(expected[at + 132]) & ~3) | 1);
    // This byte is replaced as a whole: bit 0 is the back-up and 4 is the request to restore the
    // primary now. It is 5 with back-up on and 4 with it off, and any other bit set in it fails
    // the test.
    expected[at + 86] = char(backupOn | 4);
    // Compares the complete messages, so a stray change in any other byte is found too. Hex text
    // makes the differing byte readable in the failure.
    EXPECT_EQ(Hex(sent), Hex(expected));
}

} // namespace
