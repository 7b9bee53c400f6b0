// The codec unit's mode and profile choices and the refresh of its
// connection displays: the refusals of applying an audio profile and its
// bounded wait, the editors' range rules, the mode and backup selections,
// the profile lists, the IP connection caption, the waiting-for-status
// countdown, and that a refresh writes nothing to the unit.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Decode.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// The unit window as far as these operations tell it.
class TConnectionView : public ICassedoTallisar_View {
public:
    TCassedoTallisar* ShownUnit() const override { return Unit; }
    int ActiveConnectionPage() const override { return Page; }
    // The Clear and Add pairs rebuild a list as the unit fills it. A fill that skipped its clear
    // would leave the earlier entries in front, and the list comparisons would then fail.
    void ClearIPAudioProfileLists() override { IPAudio.clear(); }
    void AddIPAudioProfile(const QByteArray& t) override { IPAudio.append(t); }
    void ClearX21AudioProfileLists() override { X21Audio.clear(); }
    void AddX21AudioProfile(const QByteArray& t) override { X21Audio.append(t); }
    void ClearIsdnAudioProfileLists() override { IsdnAudio.clear(); }
    void AddIsdnAudioProfile(const QByteArray& t) override { IsdnAudio.append(t); }
    void ShowIPConnectProfileText(const QByteArray& t) override { IPCaption = t; }
    // Keeps the dial's number and the canDial flag of each call in order, so a test sees how often
    // the display was written as well as what it last showed.
    void ShowIsdnConnectSpeedDial(TISDN_SpeedDial dial, bool canDial) override
    {
        ShownSpeedDials.append({dial.Number, canDial});
    }
    void ShowIPProfile(const QByteArray&, TAudioProfile audio) override { IPProfileAudio = audio.Number; }
    TCassedoTallisar* Unit = nullptr;
    int Page = cpModeStatus;
    QList<QByteArray> IPAudio, X21Audio, IsdnAudio;
    QByteArray IPCaption;
    QList<std::pair<int, bool>> ShownSpeedDials;
    // Starts at -1 because 0 is a real audio profile number: a test expecting 0 then also proves
    // that the profile was shown.
    int IPProfileAudio = -1;
};

// Holds an opened unit whose datagrams are captured in Sent, and a received MCU record that tests
// alter and store again. The view and the tile are attached only by tests that call ShowInWindow;
// the others run the unit without a window. Messages and beeps end up in sinks, and waits run on
// the manual clock of steps.
class CodecConnectionModel : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        received.UnitIPAddress = "10.0.0.1";
        received.PrimaryMode = 3;
        // The selections all differ (4, 6, 7, 9, 11), so a test can tell from the number alone
        // which field a mode took its selection from.
        received.X21AudioProfile = 4;
        received.IPProfileChoice = 6;
        received.SpeedDialChoice = 7;
        received.PrimarySelection = 9;
        received.BackupSelection = 11;
        unit.StoreReceivedMcuConfiguration(received);
        unit.StoreReceivedMcuConfiguration(received);
        for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n) {
            unit.AudioProfileAt(n)->Number = n;
            unit.AudioProfileAt(n)->Rate = 20; // 512 kbit/s: packets of at least 384 bytes
        }
        // Drops whatever opening and storing may have sent, so that a test's checks of Sent cover
        // its own operations only.
        unit.Sent.clear();
    }
    void ShowInWindow()
    {
        view.Unit = &unit;
        unit.AttachView(&view);
        unit.Tile = &tile;
    }
    // The view and the tile are declared after the unit and so are destroyed before it; the unit
    // must let go of both pointers first. This also runs for tests that never attached them.
    void TearDown() override
    {
        unit.Tile = nullptr;
        unit.DetachView(&view);
    }
    // Sets the mode the unit reports in its card table, which is separate from PrimaryMode in the
    // MCU record. The two may differ: the record here says 3 until a test stores another.
    void ReportMode(int mode) { unit.CardTable[TCassedoTallisar::McuSlot][5] = quint8(mode); }

    SinkRecorder sinks;
    TManualSteps steps;
    TUnit_Factory factory;
    TCodec unit {nullptr, utCassedo};
    TCassedoTallisar_MCU_Configuration received;
    TConnectionView view;
    ICassedoTallisar_Tile tile;
};

// The stored record keeps primary mode 3 throughout, so the rows with modes 1 and 2 show that the
// reported mode decides. Row {1, 1, false} is accepted, while the same profile under mode 3 is
// refused as not ISDN compatible. Row {3, 17, true} is marked as fit for ISDN, so only its
// algorithm can cause the refusal.
TEST_F(CodecConnectionModel, ApplyingAnAudioProfileChecksTheReportedMode)
{
    const struct {
        int Mode;
        int Algorithm;
        bool IsdnApplicable;
        const char* Refusal; // null: type 78 goes
    } rows[] = {
        {1, 15, true, TCassedoTallisar_Calls::LinearNotIsdnX21Text},
        {3, 17, true, TCassedoTallisar_Calls::LinearNotIsdnX21Text},
        {3, 1, false, TCassedoTallisar_Calls::NotIsdnCompatibleText},
        {3, 1, true, nullptr},
        {1, 1, false, nullptr},
        {2, 15, false, nullptr}, // IP without a call profile: nothing to check
    };
    for (const auto& row : rows) {
        // Mode 3 with algorithm 17 traces as 317. Both rows of mode 3 with algorithm 1 trace as
        // 301, so look at the expected refusal to tell them apart.
        SCOPED_TRACE(row.Mode * 100 + row.Algorithm);
        unit.Sent.clear();
        sinks.Messages.clear();
        sinks.Beeps = 0;
        ReportMode(row.Mode);
        unit.AudioProfileAt(3)->Algorithm = quint8(row.Algorithm);
        unit.AudioProfileAt(3)->IsdnApplicable = row.IsdnApplicable;
        const bool applied = unit.Calls().ApplyAudioProfile(3, row.Algorithm);
        EXPECT_EQ(applied, row.Refusal == nullptr);
        if (row.Refusal) {
            EXPECT_EQ(sinks.Messages, QList<QByteArray> {row.Refusal});
            EXPECT_EQ(sinks.Beeps, 1);
            EXPECT_TRUE(unit.Sent.empty());
        } else {
            // Has to be an ASSERT: the next line reads Sent[0], which does not exist if nothing
            // was sent.
            ASSERT_EQ(unit.Types(), std::vector<quint8> {78});
            // Byte 8 of the datagram carries the number of the profile applied.
            EXPECT_EQ(quint8(unit.Sent[0].Bytes[8]), 3);
            EXPECT_EQ(unit.CodecRefreshCountdown, 20);
        }
    }
}

TEST_F(CodecConnectionModel, ApplyingInIPWaitsAtMostTwoSecondsAndChecksTheProfileReadAfterTheWait)
{
    ReportMode(2);
    // With a call profile set, applying in IP first reads that profile from the unit (type 29) and
    // only then judges the packet size. Without one, as in the mode 2 row of the test above,
    // nothing is read.
    unit.Calls().CallIPProfile = 2;
    unit.IPProfileAt(2)->PacketSize = 128; // too small for 512 kbit/s
    unit.IPProfileAt(2)->RxLatency = 100;

    // No reply at all: the wait ends after 100 steps of 20 ms and the held
    // profile is judged.
    const quint64 start = steps.Clock().Now();
    EXPECT_FALSE(unit.Calls().ApplyAudioProfile(3, 1));
    // The steps advance a manual clock, so the wait can be compared exactly and takes no real two
    // seconds.
    EXPECT_EQ(steps.Clock().Now() - start, 2000u);
    EXPECT_EQ(unit.Types(), std::vector<quint8> {29});
    EXPECT_EQ(sinks.Messages, QList<QByteArray> {TCassedoTallisar_Calls::PacketSizeTooSmallText});

    // The reply replaces the profile during the wait (automatic packet
    // size); a second apply meanwhile is refused, the first one goes.
    unit.Sent.clear();
    sinks.Messages.clear();
    // Starts as true so that the later check for false also proves that the timer's code ran.
    bool secondApplied = true;
    // A timer of 0 ms fires only when events are processed, which happens inside the wait of the
    // apply below. The second apply therefore meets the first one still waiting. Setting
    // IPProfileReplyIndex to 2, the profile asked for, is what ends that wait, so the new packet
    // size is stored before it.
    QTimer::singleShot(0, &unit, [&] {
        secondApplied = unit.Calls().ApplyAudioProfile(4, 1);
        unit.IPProfileAt(2)->PacketSize = 0;
        unit.IPProfileReplyIndex = 2;
    });
    EXPECT_TRUE(unit.Calls().ApplyAudioProfile(3, 1));
    EXPECT_FALSE(secondApplied);
    // One read and one apply in total: the refused second apply sent neither, and the empty
    // message list shows it was refused silently.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> {29, 78}));
    EXPECT_TRUE(sinks.Messages.isEmpty());
}

// Modes 1, 2 and 3 take X21AudioProfile (4), IPProfileChoice (6) and SpeedDialChoice (7) from the
// record, and mode 0 takes 0. Other modes leave the selection as it was, which is why 9 and 11
// come back unchanged.
TEST_F(CodecConnectionModel, ModeAndBackupChoicesTakeTheModesOwnSelection)
{
    const struct {
        bool Backup;
        int Mode;
        int Selection;
    } rows[] = {
        {false, 0, 0}, {false, 1, 4}, {false, 2, 6}, {false, 3, 7},
        {false, 4, 9}, // SIP keeps the selection
        {true, 0, 0}, {true, 1, 4}, {true, 2, 6}, {true, 3, 7},
        {true, 5, 11}, // SD card keeps it
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Backup * 10 + row.Mode);
        // Puts the record back before each row. Without it the SIP row would find the 7 left by
        // the ISDN row instead of the 9 it must keep.
        unit.StoreReceivedMcuConfiguration(received);
        if (row.Backup)
            unit.Calls().SetBackupMode(row.Mode);
        else
            unit.Calls().SetOperatingMode(row.Mode);
        const TCassedoTallisar_MCU_Configuration& held = *unit.McuConfiguration();
        EXPECT_EQ(row.Backup ? held.BackupMode : held.PrimaryMode, row.Mode);
        EXPECT_EQ(row.Backup ? held.BackupSelection : held.PrimarySelection, row.Selection);
        EXPECT_TRUE(unit.McuModified);
    }
    // The right-hand vector holds as many 28s as there are datagrams, so the check allows any
    // number of them but no other type.
    EXPECT_TRUE(unit.Sent.empty() || unit.Types() == std::vector<quint8>(unit.Sent.size(), 28))
        << "only the modified state goes before the commit";
}

TEST_F(CodecConnectionModel, ModeChangesAreRefusedToReadOnlyViewsAndUnderALockOut)
{
    const std::function<void()> refusers[] = {
        [&] { unit.SetReadOnlyView(true); },
        [&] {
            // Another copy holds the unit whose window is open here.
            unit.UnitWindowShown = true;
            unit.RemoteLockDetected();
        },
    };
    // The record is stored and the modified flag cleared before the refusal takes effect, so each
    // round starts from primary mode 3 and backup mode 0. Sent is not cleared between rounds, so
    // its check covers both.
    for (const auto& refuse : refusers) {
        unit.StoreReceivedMcuConfiguration(received);
        unit.McuModified = false;
        refuse();
        unit.Calls().SetOperatingMode(2);
        unit.Calls().SetBackupMode(3);
        unit.Calls().SetIPBackupProfile("5. Studio");
        EXPECT_FALSE(unit.Calls().ApplyAudioProfile(3, 1));
        EXPECT_EQ(unit.McuConfiguration()->PrimaryMode, 3);
        EXPECT_EQ(unit.McuConfiguration()->BackupMode, 0);
        EXPECT_FALSE(unit.McuModified);
        EXPECT_TRUE(unit.Sent.empty());
        // Lifts the read-only state so that the second round is refused by the lock-out alone.
        unit.SetReadOnlyView(false);
    }
}

TEST_F(CodecConnectionModel, ChoosingTheX21ProfileInUseMarksItForApplyingAgain)
{
    ShowInWindow();
    view.Page = ICassedoTallisar_View::cpX21;
    ReportMode(1);
    received.PrimaryMode = 1;
    received.AudioProfile = 5;
    unit.StoreReceivedMcuConfiguration(received);
    // The choice is the list entry's text, and its leading number selects the profile. Here 8
    // differs from the 5 in use, so it is simply stored; choosing 8 once more changes nothing in
    // the record and is noted in PendingX21Edit instead.
    unit.Calls().SetX21AudioProfileChoice("8. Other");
    EXPECT_EQ(unit.PendingX21Edit, -1);
    EXPECT_EQ(unit.McuConfiguration()->AudioProfile, 8);
    EXPECT_EQ(unit.McuConfiguration()->X21AudioProfile, 8);
    unit.Calls().SetX21AudioProfileChoice("8. Other");
    EXPECT_EQ(unit.PendingX21Edit, 8);

    // On Mode / Status with X21 as the backup the backup takes the choice.
    view.Page = ICassedoTallisar_View::cpModeStatus;
    received.BackupMode = 1;
    // Storing the record again brings AudioProfile back from 8 to 5, so the final check can tell
    // whether the backup choice touched it.
    unit.StoreReceivedMcuConfiguration(received);
    unit.Calls().SetX21AudioProfileChoice("2. Backup");
    EXPECT_EQ(unit.McuConfiguration()->BackupSelection, 2);
    EXPECT_EQ(unit.McuConfiguration()->AudioProfile, 5) << "the primary call keeps its profile";
}

// Numbers count from 0, so the maximum itself is the first one out of range. Both editors beep,
// but the speed dial moves to its last entry while the IP profile stays where it was.
TEST_F(CodecConnectionModel, EditorNumbersBeyondTheLastSelectTheLastSpeedDialOrOnlyBeep)
{
    ShowInWindow();
    const int last = unit.MaxSpeedDials() - 1;
    unit.Calls().ShowSpeedDialNumber(last + 1);
    EXPECT_EQ(unit.Calls().ShownSpeedDial, last);
    EXPECT_EQ(sinks.Beeps, 1);
    const int shownIP = unit.Calls().ShownIPProfile;
    unit.Calls().ShowIPProfileNumber(unit.MaxIPProfiles());
    EXPECT_EQ(unit.Calls().ShownIPProfile, shownIP);
    EXPECT_EQ(sinks.Beeps, 2);
    unit.Calls().ShowIPProfileNumber(3);
    EXPECT_EQ(unit.Calls().ShownIPProfile, 3);
    EXPECT_EQ(sinks.Beeps, 2);
}

// 25 is the first number replaced. The correction must reach the held profile as well as the view,
// or the two would disagree.
TEST_F(CodecConnectionModel, AnIPProfileNamingAudioProfile25OrMoreIsStoredWithProfile0)
{
    ShowInWindow();
    unit.IPProfileAt(4)->Name = "Remote";
    unit.IPProfileAt(4)->AudioProfile = 25;
    unit.Calls().ShownIPProfile = 4;
    unit.Calls().ShowReceivedIPProfile(4);
    EXPECT_EQ(unit.IPProfileAt(4)->AudioProfile, 0);
    EXPECT_EQ(view.IPProfileAudio, 0);
}

TEST_F(CodecConnectionModel, TheIsdnRefreshShowsTheUnitsSpeedDialAndWritesNothing)
{
    ShowInWindow();
    view.Page = ICassedoTallisar_View::cpISDNConnect;
    // The view records the dial's own Number, so the two speed dials expected on show need theirs
    // set.
    for (int n : {0, 7})
        unit.SpeedDialAt(n)->Number = n;
    const struct {
        int Choice;
        // A choice equal to the number of speed dials is already out of range, and both such rows
        // fall back to speed dial 0.
        int Shown;
    } rows[] = {{7, 7}, {unit.MaxSpeedDials(), 0}, {unit.MaxSpeedDials() + 1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Choice);
        received.SpeedDialChoice = quint8(row.Choice);
        unit.StoreReceivedMcuConfiguration(received);
        // 3 is neither of the expected results, so a refresh that left the call's speed dial alone
        // would be noticed.
        unit.Calls().CallSpeedDial = 3;
        view.ShownSpeedDials.clear();
        unit.Calls().RefreshIsdnAudioDisplay();
        EXPECT_EQ(unit.Calls().CallSpeedDial, row.Shown);
        EXPECT_EQ(view.ShownSpeedDials, (QList<std::pair<int, bool>> {{row.Shown, true}}));
        // The new choice's speed dial is read; its arrival refreshes the display.
        EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), row.Shown);
        EXPECT_EQ(unit.Calls().AwaitedDialAudioSpeedDial, row.Shown);
        // Empties the queue of speed dials to read, which gives a negative number once nothing is
        // left. Otherwise the next row could take a fetch queued by this one.
        while (unit.Notify().TakeSpeedDialFetch() >= 0) { }
    }
    EXPECT_TRUE(unit.Sent.empty()) << "a refresh sends no MCU record";
    EXPECT_FALSE(unit.McuModified);
    EXPECT_FALSE(unit.Modified());
}

// Only named profiles are offered. The IP list takes them all, the X21 list leaves out algorithms
// 8, 9, 15 and 17, and the ISDN list goes by IsdnApplicable alone. Profile 5 is thus listed for
// ISDN with algorithm 17, although applying that algorithm in ISDN mode is refused.
TEST_F(CodecConnectionModel, ProfileListsOfferTheNamedProfilesTheirModeCanUse)
{
    ShowInWindow();
    unit.Calls().FillAudioProfileLists();
    unit.Calls().FillX21AudioProfileList();
    unit.Calls().FillIsdnAudioProfileList();
    const QList<QByteArray> none {TCassedoTallisar_Calls::NoProfilesText};
    EXPECT_EQ(view.IPAudio, none);
    EXPECT_EQ(view.X21Audio, none);
    EXPECT_EQ(view.IsdnAudio, none);

    const struct {
        int Number;
        int Algorithm;
        bool Isdn;
    } profiles[] = {{1, 1, true}, {2, 8, true}, {3, 9, false}, {4, 15, false}, {5, 17, true}, {6, 3, false}};
    for (const auto& p : profiles) {
        unit.AudioProfileAt(p.Number)->Name = "P" + QByteArray::number(p.Number);
        unit.AudioProfileAt(p.Number)->Algorithm = quint8(p.Algorithm);
        unit.AudioProfileAt(p.Number)->IsdnApplicable = p.Isdn;
    }
    // This second fill must also remove the "no profiles" entry left by the first.
    unit.Calls().FillAudioProfileLists();
    unit.Calls().FillX21AudioProfileList();
    unit.Calls().FillIsdnAudioProfileList();
    EXPECT_EQ(view.IPAudio, (QList<QByteArray> {"1. P1", "2. P2", "3. P3", "4. P4", "5. P5", "6. P6"}));
    EXPECT_EQ(view.X21Audio, (QList<QByteArray> {"1. P1", "6. P6"}));
    EXPECT_EQ(view.IsdnAudio, (QList<QByteArray> {"1. P1", "2. P2", "5. P5"}));
}

// The caption names the selected profile only while the card's settings match it. Both sides are
// given the same receive state, latency, port and first route, and changing one digit of the
// route's address is enough to turn the caption into the custom text.
TEST_F(CodecConnectionModel, ARunningIPCallShowsItsProfileUntilTheUnitsSettingsDiffer)
{
    ShowInWindow();
    view.Page = ICassedoTallisar_View::cpIPConnect;
    received.PrimaryMode = 2;
    received.PrimarySelection = 3;
    unit.StoreReceivedMcuConfiguration(received);
    TIPProfile& profile = *unit.IPProfileAt(3);
    profile.Name = "Studio";
    profile.ReceiveEnabled = 1;
    profile.RxLatency = 100;
    profile.UdpPort = 5004;
    profile.TxRoutes[0] = {1, "10.2.2.2"};
    TCassedoTallisar_IP_Card_Configuration card;
    card.ReceiveEnabled = 1;
    card.RxLatency = 100;
    card.UdpPort = 5004;
    card.TxRoutes[0] = {1, "10.2.2.2"};
    unit.StoreReceivedIPCardConfiguration(card);
    unit.Calls().RefreshIPConnectionDisplay();
    EXPECT_EQ(view.IPCaption, "3. Studio");
    EXPECT_TRUE(unit.IPStatistics().IPStatsPolling);

    card.TxRoutes[0].Address = "10.2.2.3";
    unit.StoreReceivedIPCardConfiguration(card);
    unit.Calls().RefreshIPConnectionDisplay();
    EXPECT_EQ(view.IPCaption, TCassedoTallisar_Calls::CustomIPText);
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(CodecConnectionModel, LeavingTheIPPagesStopsTheStatisticsUnlessASipCallIsUp)
{
    ShowInWindow();
    for (const bool sipCall : {false, true}) {
        SCOPED_TRACE(sipCall);
        unit.SipCallState[0] = sipCall ? 3 : 0;
        // The refresh clears this flag, so it is set anew in each round.
        unit.IPStatistics().SetIPStatsPolling(true);
        ASSERT_TRUE(unit.IPStatistics().IPStatisticsTimerRunning());
        view.Page = ICassedoTallisar_View::cpModeStatus;
        unit.Calls().RefreshModeStatus();
        EXPECT_FALSE(unit.IPStatistics().IPStatsPolling);
        // The flag and the timer are separate states: leaving the IP pages clears the flag in both
        // rounds, but an active SIP call keeps the timer running.
        EXPECT_EQ(unit.IPStatistics().IPStatisticsTimerRunning(), sipCall);
    }
}

TEST_F(CodecConnectionModel, WaitingForStatusEndsFiveTicksAfterTheLastProfileOrAfter120)
{
    unit.Calls().SetRefreshing(true);
    EXPECT_TRUE(unit.WaitingForStatus);
    EXPECT_EQ(unit.WaitingCountdown, 120);
    // Runs 119 ticks, one short of the limit, so the single poll after the checks is the 120th.
    for (int tick = 1; tick < 120; ++tick)
        unit.FastPoll();
    EXPECT_TRUE(unit.WaitingForStatus);
    unit.FastPoll();
    EXPECT_FALSE(unit.WaitingForStatus);

    unit.Calls().SetRefreshing(true);
    for (int tick = 0; tick < 10; ++tick)
        unit.FastPoll();
    // After 10 of 120 ticks the wait would have 110 left; an arriving profile cuts that to 5. The
    // loop below uses four of them and the last poll is the fifth. The record's content does not
    // matter here, only that it has the full length.
    unit.Decoder().ProcessAudioProfile(3, QByteArray(CassedoTallisarRecords::AudioProfileBytes, '\0'));
    for (int tick = 1; tick < 5; ++tick)
        unit.FastPoll();
    EXPECT_TRUE(unit.WaitingForStatus);
    unit.FastPoll();
    EXPECT_FALSE(unit.WaitingForStatus);
}

TEST_F(CodecConnectionModel, AnEmulatedUnitGetsTheDemoProfiles)
{
    unit.Calls().LoadAudioProfileTemplates();
    // The rows sample where the template series start and end: 1 to 8 are E16, 9 starts E24, 13 to
    // 17 are Mpeg L2, and a second set begins at 18 and runs to 24.
    const struct {
        int Number;
        const char* Name;
        int Algorithm;
    } rows[] = {{1, "E16 Template 1", 1}, {8, "E16 Template 8", 1}, {9, "E24 Template 1", 2},
        {13, "Mpeg L2 Template 1", 3}, {17, "Mpeg L2 Template 5", 3}, {18, "E16 Template 6(2)", 1},
        {24, "E24 Template 4(2)", 2}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Number);
        const TAudioProfile& p = *unit.GetAudioProfile(row.Number);
        EXPECT_EQ(p.Name, row.Name);
        EXPECT_EQ(p.Algorithm, row.Algorithm);
        EXPECT_EQ(p.Number, row.Number);
        EXPECT_TRUE(p.IsdnApplicable);
    }
    // Profile 0 is left without a name, so the lists, which offer named profiles only, would not
    // show it.
    EXPECT_EQ(unit.GetAudioProfile(0)->Name, QByteArray());
    EXPECT_EQ(unit.GetAudioProfile(17)->MpegMode, 2);
    EXPECT_EQ(unit.GetAudioProfile(16)->MpegMode, 1);
    EXPECT_EQ(unit.GetAudioProfile(2)->Imux, 1);
    // Loading the templates also leaves the first of them as the audio profile of the IP call.
    EXPECT_EQ(unit.Calls().CallIPAudioProfile, 1);
}

} // namespace
