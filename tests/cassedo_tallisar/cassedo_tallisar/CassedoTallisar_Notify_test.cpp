// The codec unit's notifications (which viewer hears what, and only from
// the unit it shows), the preset fetch queues, the wait that reads the
// running IP call (on the manual clock), the configuring wait, the trace
// and the clearing of pending preset edits.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Messages.h"

#include "Unit_Test_Support.h"
#include "settings/KCS_Global.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QTimer>

#include <string>
#include <vector>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
using Log = std::vector<std::string>;

// Log lines are std::string, so byte arrays are converted once here for the window and the wizard
// alike.
std::string Text(const QByteArray& b)
{
    return b.toStdString();
}

// A unit window recording every receiver of the fan-out, "window:<name>".
class RecordingWindow : public ICassedoTallisar_View {
public:
    // The window borrows the test's log by reference, so the log must exist before it and outlast
    // it.
    explicit RecordingWindow(Log& log) : m_log(log) { }
    // Run after each recorded call while the fan-out is still under way, which lets a test change
    // the unit or the source data between the window's turn and the wizard's.
    std::function<void()> OnReceive;
    bool LoadingSeen = false;
    // Set only by the test that checks the loading flag; while it is null, LoadingSeen stays
    // false.
    TCassedoTallisar* Unit = nullptr;

    void FlashIsdnLeds() override { Add("FlashIsdnLeds"); }
    void ShowRelayOptoStates(quint8 r, quint8 o) override { Add("ShowRelayOptoStates " + Num(r) + " " + Num(o)); }
    void ClearIPAudioProfileLists() override { Add("ClearIPAudioProfileLists"); }
    void AddIPAudioProfile(const QByteArray& t) override { Add("AddIPAudioProfile " + Text(t)); }
    void ClearX21AudioProfileLists() override { Add("ClearX21AudioProfileLists"); }
    void AddX21AudioProfile(const QByteArray& t) override { Add("AddX21AudioProfile " + Text(t)); }
    void ClearIsdnAudioProfileLists() override { Add("ClearIsdnAudioProfileLists"); }
    void AddIsdnAudioProfile(const QByteArray& t) override { Add("AddIsdnAudioProfile " + Text(t)); }
    void ClearIPProfileLists() override { Add("ClearIPProfileLists"); }
    void AddIPProfileEntry(const QByteArray& t) override { Add("AddIPProfileEntry " + Text(t)); }
    void ClearSpeedDialLists() override { Add("ClearSpeedDialLists"); }
    void AddSpeedDialEntry(const QByteArray& t) override { Add("AddSpeedDialEntry " + Text(t)); }
    // Of a record only the fields that tell it apart are written, here the profile's name; flags
    // appear as 1 or 0.
    void ShowIPConnectSettings(TIPProfile p, int routes, bool ip, bool active) override
    {
        Add("ShowIPConnectSettings " + Text(p.Name) + " " + Num(routes) + " " + Num(ip) + " " + Num(active));
    }
    void ShowIPConnectProfileText(const QByteArray& t) override { Add("ShowIPConnectProfileText " + Text(t)); }
    void ShowIPStreamPanels(bool r, bool t) override { Add("ShowIPStreamPanels " + Num(r) + " " + Num(t)); }
    void ShowIPProfile(const QByteArray& t, TAudioProfile a) override { Add("ShowIPProfile " + Text(t) + " " + Text(a.Name)); }
    void ShowIPBufferLevel(int a, int b, int c, int d) override { Add("ShowIPBufferLevel " + Four(a, b, c, d)); }
    void UpdateIsdnDialButtons() override { Add("UpdateIsdnDialButtons"); }
    void ShowDualDestinationStatus() override { Add("ShowDualDestinationStatus"); }
    void ShowIPStreamLeds(int a, int b, int c, int d) override { Add("ShowIPStreamLeds " + Four(a, b, c, d)); }
    void ShowIsdnChannelStates(quint8 a, quint8 b) override { Add("ShowIsdnChannelStates " + Num(a) + " " + Num(b)); }
    void ShowIsdnStatusText(const QByteArray& t) override { Add("ShowIsdnStatusText " + Text(t)); }
    void ShowIPConnectCodecSettings(const QByteArray& t, TCassedoTallisar_Codec_Settings s) override
    {
        Add("ShowIPConnectCodecSettings " + Text(t) + " " + Num(s.Algorithm) + " " + Num(s.IsdnRate));
    }
    void ShowDualDestination(bool on) override { Add("ShowDualDestination " + Num(on)); }
    void ShowIPConnectAudioProfile(TAudioProfile a, bool d) override
    {
        Add("ShowIPConnectAudioProfile " + Text(a.Name) + " " + Num(d));
    }
    void ShowIsdnConnectAudioProfile(TAudioProfile a, bool d) override
    {
        Add("ShowIsdnConnectAudioProfile " + Text(a.Name) + " " + Num(d));
    }
    void ShowIsdnConnectCodecSettings(const QByteArray& t, TCassedoTallisar_Codec_Settings s) override
    {
        Add("ShowIsdnConnectCodecSettings " + Text(t) + " " + Num(s.Algorithm) + " " + Num(s.IsdnRate));
    }
    void ShowIsdnCallState(int s) override { Add("ShowIsdnCallState " + Num(s)); }
    void ClearAudioDebugLines() override { Add("ClearAudioDebugLines"); }
    void AddAudioDebugLine(const QByteArray& t) override { Add("AddAudioDebugLine " + Text(t)); }
    void ShowPanicDialSettings() override
    {
        // The flag is sampled during the call itself, because the unit has lowered it again by the
        // time the test can look.
        LoadingSeen = Unit && Unit->Configuration_Loading();
        Add("ShowPanicDialSettings");
    }

    // Taking an int makes a quint8 appear as a number rather than a character: 0x12 is written as
    // 18.
    static std::string Num(int v) { return std::to_string(v); }
    static std::string Four(int a, int b, int c, int d) { return Num(a) + " " + Num(b) + " " + Num(c) + " " + Num(d); }

private:
    // The line is logged before OnReceive runs, so whatever the callback causes stands after it in
    // the log.
    void Add(const std::string& what)
    {
        m_log.push_back("window:" + what);
        if (OnReceive)
            OnReceive();
    }
    // Window, wizard and tile write into one list, which is how the tests can check the order
    // between them and not just the content.
    Log& m_log;
};

// The unit's wizard, recording "wizard:<name>".
class RecordingWizard : public ICassedoTallisar_Wizard_View {
public:
    explicit RecordingWizard(Log& log) : m_log(log) { }
    using W = RecordingWindow;
    void AnimateLeds() override { Add("AnimateLeds"); }
    void ShowAudioLevels(quint8 a, quint8 b) override { Add("ShowAudioLevels " + W::Num(a) + " " + W::Num(b)); }
    void ShowFrameSyncLost(bool a, bool b, bool c) override
    {
        Add("ShowFrameSyncLost " + W::Num(a) + " " + W::Num(b) + " " + W::Num(c));
    }
    void ClearIPAudioProfiles() override { Add("ClearIPAudioProfiles"); }
    void AddIPAudioProfile(const QByteArray& t) override { Add("AddIPAudioProfile " + Text(t)); }
    void ClearDialAudioProfiles() override { Add("ClearDialAudioProfiles"); }
    void AddDialAudioProfile(const QByteArray& t) override { Add("AddDialAudioProfile " + Text(t)); }
    void ClearIPProfiles() override { Add("ClearIPProfiles"); }
    void AddIPProfile(const QByteArray& t) override { Add("AddIPProfile " + Text(t)); }
    void ClearSpeedDials() override { Add("ClearSpeedDials"); }
    void AddSpeedDial(const QByteArray& t) override { Add("AddSpeedDial " + Text(t)); }
    void UpdateIPStatus(TIPProfile p, int routes, bool ip, bool active) override
    {
        Add("UpdateIPStatus " + Text(p.Name) + " " + W::Num(routes) + " " + W::Num(ip) + " " + W::Num(active));
    }
    void ShowIPProfileText(const QByteArray& t) override { Add("ShowIPProfileText " + Text(t)); }
    void ShowIPStreamPanels(bool r, bool t) override { Add("ShowIPStreamPanels " + W::Num(r) + " " + W::Num(t)); }
    void ShowIPBufferLevel(int a, int b, int c, int d) override { Add("ShowIPBufferLevel " + W::Four(a, b, c, d)); }
    // Logged like the others: this is the wizard's side of the ISDN dial state, for which the
    // window updates its dial buttons.
    void IgnoreNotification() override { Add("IgnoreNotification"); }
    void UpdateDualDestStatus() override { Add("UpdateDualDestStatus"); }
    void ShowIPStreamLeds(int a, int b, int c, int d) override { Add("ShowIPStreamLeds " + W::Four(a, b, c, d)); }
    void ShowIsdnChannelStates(quint8 a, quint8 b) override
    {
        Add("ShowIsdnChannelStates " + W::Num(a) + " " + W::Num(b));
    }
    void ShowIsdnStatusText(const QByteArray& t) override { Add("ShowIsdnStatusText " + Text(t)); }
    void ShowIPCodecSettings(const QByteArray& t, TCassedoTallisar_Codec_Settings s) override
    {
        Add("ShowIPCodecSettings " + Text(t) + " " + W::Num(s.Algorithm) + " " + W::Num(s.IsdnRate));
    }
    void SetDualDestinationMode(bool on) override { Add("SetDualDestinationMode " + W::Num(on)); }
    void ShowIPAudioProfileRecord(TAudioProfile a, bool d) override
    {
        Add("ShowIPAudioProfileRecord " + Text(a.Name) + " " + W::Num(d));
    }
    void ShowDialAudioProfileRecord(TAudioProfile a, bool d) override
    {
        Add("ShowDialAudioProfileRecord " + Text(a.Name) + " " + W::Num(d));
    }
    void ShowDialCodecSettings(const QByteArray& t, TCassedoTallisar_Codec_Settings s) override
    {
        Add("ShowDialCodecSettings " + Text(t) + " " + W::Num(s.Algorithm) + " " + W::Num(s.IsdnRate));
    }
    void UpdateISDNStatus(int s) override { Add("UpdateISDNStatus " + W::Num(s)); }

private:
    // There is no callback here as in the window: the tests need to step in between the window and
    // the wizard, not after the wizard.
    void Add(const std::string& what) { m_log.push_back("wizard:" + what); }
    Log& m_log;
};

// Stands in for the unit's tile, which the unit holds through its own pointer apart from the
// window. Its lines begin with tile: and share the log, so a redraw can be placed before or after
// the window's calls.
class RecordingTile : public ICassedoTallisar_Tile {
public:
    explicit RecordingTile(Log& log) : m_log(log) { }
    void Redraw() override { m_log.push_back("tile:Redraw"); }
    void SetFourthButtonVisible(bool v) override { m_log.push_back("tile:SetFourthButtonVisible " + std::to_string(v)); }

private:
    Log& m_log;
};

// Narrows to the record's field sizes. The rate has 16 bits, so 384 survives, which it would not
// in the 8-bit algorithm field.
TCassedoTallisar_Codec_Settings Codec(int algorithm, int isdnRate)
{
    TCassedoTallisar_Codec_Settings s;
    s.Algorithm = quint8(algorithm);
    s.IsdnRate = quint16(isdnRate);
    return s;
}

// One notification, what the window and the wizard hear ("" = nothing).
struct NotifyCase {
    const char* Name;
    // A std::function and not a plain function pointer, because some rows capture a record.
    std::function<void(TCassedoTallisar&)> Call;
    const char* Window;
    const char* Wizard;
};

// The table that the fan-out tests share. A new notification gets a row here and is then checked
// with both listeners, with the wizard alone, with the window on another unit, and with nobody
// listening.
std::vector<NotifyCase> AllNotifications()
{
    TIPProfile ip;
    ip.Name = "Studio";
    TAudioProfile audio;
    audio.Name = "Voice";
    // The rows that pass a profile capture it by value, since the two locals above are gone once
    // the table is returned. X21 lists and the shown IP profile have an empty wizard text: those
    // go to the window alone. Arguments differ within a row, such as 1 2 3 4, so that swapped ones
    // would show.
    return {
        { "LedTick", [](TCassedoTallisar& u) { u.Notify().NotifyLedTick(); }, "FlashIsdnLeds", "AnimateLeds" },
        { "IPAudioCleared", [](TCassedoTallisar& u) { u.Notify().NotifyIPAudioProfilesCleared(); }, "ClearIPAudioProfileLists",
            "ClearIPAudioProfiles" },
        { "IPAudioAdded", [](TCassedoTallisar& u) { u.Notify().NotifyIPAudioProfileAdded("A1"); }, "AddIPAudioProfile A1",
            "AddIPAudioProfile A1" },
        { "X21Cleared", [](TCassedoTallisar& u) { u.Notify().NotifyX21AudioProfilesCleared(); }, "ClearX21AudioProfileLists",
            "" },
        { "X21Added", [](TCassedoTallisar& u) { u.Notify().NotifyX21AudioProfileAdded("X"); }, "AddX21AudioProfile X", "" },
        { "IsdnAudioCleared", [](TCassedoTallisar& u) { u.Notify().NotifyIsdnAudioProfilesCleared(); },
            "ClearIsdnAudioProfileLists", "ClearDialAudioProfiles" },
        { "IsdnAudioAdded", [](TCassedoTallisar& u) { u.Notify().NotifyIsdnAudioProfileAdded("D"); }, "AddIsdnAudioProfile D",
            "AddDialAudioProfile D" },
        { "IPProfilesCleared", [](TCassedoTallisar& u) { u.Notify().NotifyIPProfilesCleared(); }, "ClearIPProfileLists",
            "ClearIPProfiles" },
        { "IPProfileAdded", [](TCassedoTallisar& u) { u.Notify().NotifyIPProfileAdded("P"); }, "AddIPProfileEntry P",
            "AddIPProfile P" },
        { "SpeedDialsCleared", [](TCassedoTallisar& u) { u.Notify().NotifySpeedDialsCleared(); }, "ClearSpeedDialLists",
            "ClearSpeedDials" },
        { "SpeedDialAdded", [](TCassedoTallisar& u) { u.Notify().NotifySpeedDialAdded("S"); }, "AddSpeedDialEntry S",
            "AddSpeedDial S" },
        { "IPStatus", [ip](TCassedoTallisar& u) { u.Notify().NotifyIPStatus(ip, 2, true, false); },
            "ShowIPConnectSettings Studio 2 1 0", "UpdateIPStatus Studio 2 1 0" },
        { "IPProfileText", [](TCassedoTallisar& u) { u.Notify().NotifyIPProfileText("T"); }, "ShowIPConnectProfileText T",
            "ShowIPProfileText T" },
        { "IPStreamPanels", [](TCassedoTallisar& u) { u.Notify().NotifyIPStreamPanels(true, false); }, "ShowIPStreamPanels 1 0",
            "ShowIPStreamPanels 1 0" },
        { "IPProfileShown", [audio](TCassedoTallisar& u) { u.Notify().NotifyIPProfileShown("T", audio); },
            "ShowIPProfile T Voice", "" },
        { "IPBufferLevel", [](TCassedoTallisar& u) { u.Notify().NotifyIPBufferLevel(1, 2, 3, 4); }, "ShowIPBufferLevel 1 2 3 4",
            "ShowIPBufferLevel 1 2 3 4" },
        { "IsdnDialState", [](TCassedoTallisar& u) { u.Notify().NotifyIsdnDialState(); }, "UpdateIsdnDialButtons",
            "IgnoreNotification" },
        { "DualDestinationStatus", [](TCassedoTallisar& u) { u.Notify().NotifyDualDestinationStatus(); },
            "ShowDualDestinationStatus", "UpdateDualDestStatus" },
        { "IPStreamLeds", [](TCassedoTallisar& u) { u.Notify().NotifyIPStreamLeds(5, 6, 7, 8); }, "ShowIPStreamLeds 5 6 7 8",
            "ShowIPStreamLeds 5 6 7 8" },
        { "IsdnChannelStates", [](TCassedoTallisar& u) { u.Notify().NotifyIsdnChannelStates(0x12, 0x34); },
            "ShowIsdnChannelStates 18 52", "ShowIsdnChannelStates 18 52" },
        { "IsdnStatusText", [](TCassedoTallisar& u) { u.Notify().NotifyIsdnStatusText("Cmd"); }, "ShowIsdnStatusText Cmd",
            "ShowIsdnStatusText Cmd" },
        { "IPCodecSettings", [](TCassedoTallisar& u) { u.Notify().NotifyIPCodecSettings("C", Codec(7, 384)); },
            "ShowIPConnectCodecSettings C 7 384", "ShowIPCodecSettings C 7 384" },
        { "DualDestinationMode", [](TCassedoTallisar& u) { u.Notify().NotifyDualDestinationMode(true); },
            "ShowDualDestination 1", "SetDualDestinationMode 1" },
        { "IPAudioProfile", [audio](TCassedoTallisar& u) { u.Notify().NotifyIPAudioProfile(audio, true); },
            "ShowIPConnectAudioProfile Voice 1", "ShowIPAudioProfileRecord Voice 1" },
        { "DialAudioProfile", [audio](TCassedoTallisar& u) { u.Notify().NotifyDialAudioProfile(audio, false); },
            "ShowIsdnConnectAudioProfile Voice 0", "ShowDialAudioProfileRecord Voice 0" },
        { "DialCodecSettings", [](TCassedoTallisar& u) { u.Notify().NotifyDialCodecSettings("D", Codec(3, 128)); },
            "ShowIsdnConnectCodecSettings D 3 128", "ShowDialCodecSettings D 3 128" },
        { "IsdnCallState", [](TCassedoTallisar& u) { u.Notify().NotifyIsdnCallState(4); }, "ShowIsdnCallState 4",
            "UpdateISDNStatus 4" },
    };
}

// Builds the log that one row should give for the listeners present. Pushing the window's line
// first fixes the order as part of the check, and an empty text adds no line, so an unwanted call
// makes the logs differ.
Log Expected(const NotifyCase& c, bool window, bool wizard)
{
    Log log;
    if (window && *c.Window)
        log.push_back(std::string("window:") + c.Window);
    if (wizard && *c.Wizard)
        log.push_back(std::string("wizard:") + c.Wizard);
    return log;
}

// The fixture for everything that isn't a running call. It opens a unit with no listener; a test
// then chooses the window through ShowInWindow, the wizard through ConnectionWizard, or neither.
// The unit keeps plain pointers to them, and the teardown takes these away while all the recorders
// still exist.
class CodecNotify : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    void TearDown() override
    {
        unit.ConnectionWizard = nullptr;
        unit.Tile = nullptr;
        unit.DetachView(&window);
    }
    // The unit counts as shown only with both its window and its tile set, so the two are set
    // together here.
    void ShowInWindow()
    {
        unit.AttachView(&window);
        unit.Tile = &tile;
    }

    // Declared before the recorders, which bind to it when they are built, and so destroyed after
    // them.
    Log log;
    RecordingWindow window { log };
    RecordingWizard wizard { log };
    RecordingTile tile { log };
    ScopedUnitSinks sinks;
    TCodec unit { nullptr, utCassedo };
};

TEST_F(CodecNotify, EveryNotificationReachesTheWindowThenTheWizard)
{
    ShowInWindow();
    unit.ConnectionWizard = &wizard;
    for (const NotifyCase& c : AllNotifications()) {
        SCOPED_TRACE(c.Name);
        // Cleared for each row, so that lines from attaching the window or from the row before
        // don't count.
        log.clear();
        c.Call(unit);
        EXPECT_EQ(log, Expected(c, true, true));
    }
}

TEST_F(CodecNotify, WithOnlyTheWizardOpenOnlyTheWizardHears)
{
    // Neither window nor tile is set: the wizard alone must be enough for the unit to send its
    // notifications.
    unit.ConnectionWizard = &wizard;
    for (const NotifyCase& c : AllNotifications()) {
        SCOPED_TRACE(c.Name);
        log.clear();
        c.Call(unit);
        EXPECT_EQ(log, Expected(c, false, true));
    }
}

TEST_F(CodecNotify, AWindowShowingAnotherUnitHearsNothingFromThisOne)
{
    // The window is attached to this second unit, while the calls are made on the first. The
    // window's lines must then be absent, although the window is open and showing a unit.
    TCodec other { nullptr, utPellaro };
    other.Open("10.1.1.2");
    other.AttachView(&window);
    other.Tile = &tile;
    unit.ConnectionWizard = &wizard; // this unit has listeners: its wizard
    for (const NotifyCase& c : AllNotifications()) {
        SCOPED_TRACE(c.Name);
        log.clear();
        c.Call(unit);
        EXPECT_EQ(log, Expected(c, false, true));
    }
    log.clear();
    unit.Notify().NotifyCardStatus();
    // The first unit has no tile of its own, so there is no redraw, and its card table holds no
    // levels yet, hence the zeros.
    EXPECT_EQ(log, (Log { "wizard:ShowAudioLevels 0 0", "wizard:ShowFrameSyncLost 0 0 0" }));
    // The fixture's teardown looks after its own unit only, so the second one lets go of the tile
    // and window here.
    other.Tile = nullptr;
    other.DetachView(&window);
}

TEST_F(CodecNotify, WithoutListenersNothingIsCalled)
{
    // A window attached without its tile is not yet showing the unit.
    unit.AttachView(&window);
    for (const NotifyCase& c : AllNotifications())
        c.Call(unit);
    // Card status is called on its own because it isn't in the table; it would reach the tile and
    // the relay display as well.
    unit.Notify().NotifyCardStatus();
    unit.DetachView(&window);
    unit.Tile = &tile; // a tile without its window
    for (const NotifyCase& c : AllNotifications())
        c.Call(unit);
    unit.Notify().NotifyCardStatus();
    // The log isn't cleared between the two halves, so one comparison covers the window without
    // its tile and the tile without its window.
    EXPECT_EQ(log, Log {});
}

TEST_F(CodecNotify, CardStatusRedrawsTheTileAndPassesSlotOnesBytes)
{
    ShowInWindow();
    unit.ConnectionWizard = &wizard;
    // A reference into the unit's own table, so the bytes written below are what the notification
    // reads.
    auto& slot1 = unit.CardTable[1];
    slot1[7] = 0x05; // relays
    slot1[8] = 0x0A; // optos
    slot1[10] = 200; // levels
    slot1[11] = 17;
    // 0x21 has bits 0 and 5 set and bit 4 clear, which gives the flags 1 1 0: the third flag is
    // bit 4, after bit 5 and not between the two.
    slot1[4] = 0x21; // frame sync: bits 0 and 5, not 4
    unit.Notify().NotifyCardStatus();
    // The tile is redrawn first, then the window gets relays and optos, then the wizard gets
    // levels and sync flags. The window isn't given the levels, nor the wizard the relays.
    EXPECT_EQ(log, (Log { "tile:Redraw", "window:ShowRelayOptoStates 5 10", "wizard:ShowAudioLevels 200 17",
                       "wizard:ShowFrameSyncLost 1 1 0" }));
}

TEST_F(CodecNotify, TheWizardGetsTheSettingsOfTheMomentAndMayCloseMeanwhile)
{
    ShowInWindow();
    unit.ConnectionWizard = &wizard;
    TCassedoTallisar_Codec_Settings settings = Codec(9, 256);
    // The callback captures the settings by reference and changes the very object the notification
    // was given, from algorithm 9 to 1.
    window.OnReceive = [&] { settings.Algorithm = 1; }; // the window's receiver changes the source
    unit.Notify().NotifyIPCodecSettings("C", settings);
    // The wizard still gets 9: its values were copied before the window was called, so a receiver
    // that edits the source can't give the two viewers different settings.
    EXPECT_EQ(log.back(), "wizard:ShowIPCodecSettings C 9 256");

    // A window receiver that closes the wizard: the wizard is not called.
    log.clear();
    // This needs the opposite handling from the settings: the wizard pointer must be looked at
    // again after the window returns, since a pointer copied beforehand could lead to a closed
    // wizard.
    window.OnReceive = [&] { unit.ConnectionWizard = nullptr; };
    unit.Notify().NotifyLedTick();
    EXPECT_EQ(log, Log { "window:FlashIsdnLeds" });
}

TEST_F(CodecNotify, DialAudioInfoWritesTheDebugLinesThenAnnouncesTheProfile)
{
    ShowInWindow();
    unit.AudioProfileAt(4)->Name = "Voice";
    // Speed dial 7 has profile 2 and speed dial 8 has profile 4, while the call below uses 4. The
    // first therefore differs and the second doesn't.
    unit.SpeedDialAt(7)->AudioProfile = 2;
    unit.SpeedDialAt(8)->AudioProfile = 4;
    struct Case {
        int SpeedDial;
        const char* Differs;
    };
    // -1 stands for a call made without a speed dial; with no preset to compare against, it counts
    // as not differing.
    for (const Case c : { Case { 7, "1" }, Case { 8, "0" }, Case { -1, "0" } }) {
        SCOPED_TRACE(c.SpeedDial);
        log.clear();
        unit.Calls().CallSpeedDial = c.SpeedDial;
        unit.Calls().CallDialAudioProfile = 4;
        unit.Calls().ShowDialAudioInfo();
        // The old debug lines are cleared before the new ones are added, and the profile is
        // announced last. The final digit is the flag saying that the call's profile isn't the
        // speed dial's own.
        EXPECT_EQ(log, (Log { "window:ClearAudioDebugLines", "window:AddAudioDebugLine Audio Info ISDN (5):",
                           "window:AddAudioDebugLine Def Prof: 4",
                           std::string("window:ShowIsdnConnectAudioProfile Voice ") + c.Differs }));
    }
}

TEST_F(CodecNotify, SmallWindowRefreshes)
{
    unit.Calls().ShowPanicDialSettingsQuietly(); // not shown: nothing
    unit.Calls().HideWizardButton();
    EXPECT_EQ(log, Log {});

    ShowInWindow();
    // Lets the recording window ask the unit, in the middle of the call, whether it is loading.
    window.Unit = &unit;
    unit.Calls().ShowPanicDialSettingsQuietly();
    // The loading state is on while the window fills its controls, because setters store nothing
    // in that state and the refresh can't be taken for the user's edits. It must be off again
    // afterwards, or real edits would be dropped too.
    EXPECT_TRUE(window.LoadingSeen);
    EXPECT_FALSE(unit.Configuration_Loading());
    unit.Calls().HideWizardButton();
    EXPECT_EQ(log, (Log { "window:ShowPanicDialSettings", "tile:SetFourthButtonVisible 0" }));
}

TEST_F(CodecNotify, RepliesAndTicksReachAnOpenWizard)
{
    unit.ConnectionWizard = &wizard;
    // A status reply: ten 12-byte records; slot 1's levels at wire bytes 5
    // and 6, its frame-sync flags at 4.
    QByteArray status(10 * 12, '\0');
    // Each record has 12 bytes, so slot 1 begins at byte 12 and its sync flags are at byte 16.
    // 0x10 is bit 4 alone and arrives as the third flag, 0 0 1.
    status[12 + 4] = char(0x10);
    // On the wire the levels are bytes 5 and 6, while the unit's card table keeps them at 10 and
    // 11, so this reply also checks the move from one layout to the other.
    status[12 + 5] = char(90);
    status[12 + 6] = char(80);
    Deliver(unit, Frame(2, status));
    // A status reply brings the dual-destination mode along with the card values, 0 here because
    // no such state has been reported.
    EXPECT_EQ(log, (Log { "wizard:ShowAudioLevels 90 80", "wizard:ShowFrameSyncLost 0 0 1",
                       "wizard:SetDualDestinationMode 0" }));

    log.clear();
    // One poll tick drives the LED animation even when nothing has arrived from the unit.
    unit.FastPoll();
    EXPECT_EQ(log, Log { "wizard:AnimateLeds" });

    log.clear();
    Deliver(unit, Frame(26, QByteArray("\x00" "DONE", 5) + QByteArray(1, '\0')));
    EXPECT_EQ(log, Log { "wizard:ShowIsdnStatusText ISDN Initialising..." });

    // A dual-destination state with line 1 up.
    log.clear();
    QByteArray dual(CassedoTallisarRecords::DualDestinationBytes, '\0');
    // Both bytes are set to 1 at offsets 1 and 2; the rest of the record stays zero.
    dual[1] = 1;
    dual[2] = 1;
    Deliver(unit, Frame(61, dual));
    // Three notifications from one reply: the mode, the status, and the ISDN dial state, which the
    // wizard receives as IgnoreNotification.
    EXPECT_EQ(log, (Log { "wizard:SetDualDestinationMode 1", "wizard:UpdateDualDestStatus",
                       "wizard:IgnoreNotification" }));

    // With nobody showing the unit the command status is not even kept.
    unit.ConnectionWizard = nullptr;
    log.clear();
    // A marker text: if the reply were processed without a listener, it would be replaced.
    unit.IsdnStatusText = "before";
    Deliver(unit, Frame(27, QByteArray("\x00" "DONE", 5) + QByteArray(1, '\0')));
    EXPECT_EQ(unit.IsdnStatusText, "before");
    EXPECT_EQ(log, Log {});
}

// ---- Fetch queues ----------------------------------------------------------------

TEST_F(CodecNotify, QueuesKeepOneEntryPerNumberAndServeTheLowestPositionFirst)
{
    // The same number is queued twice but comes out once, so repeated requests for a preset cost
    // one fetch. An empty queue answers -1, which is no valid number.
    unit.Notify().QueueSpeedDialFetch(5);
    unit.Notify().QueueSpeedDialFetch(5);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), 5);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), -1);

    unit.Notify().QueueSpeedDialFetch(5);
    unit.Notify().QueueSpeedDialFetch(9);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), 5);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), 9);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), -1);

    // A freed first place is used again before later ones.
    unit.Notify().QueueIPProfileFetch(5);
    unit.Notify().QueueIPProfileFetch(9);
    // Taking 5 frees the first place while 9 stays in the second. The 3 queued next goes into the
    // first and is served before 9, although 9 has waited longer: the order is by place, not by
    // time.
    EXPECT_EQ(unit.Notify().TakeIPProfileFetch(), 5);
    unit.Notify().QueueIPProfileFetch(3);
    EXPECT_EQ(unit.Notify().TakeIPProfileFetch(), 3);
    EXPECT_EQ(unit.Notify().TakeIPProfileFetch(), 9);

    // Numbers outside the tables are never queued.
    for (int n : { -1, unit.MaxSpeedDials(), 1000 })
        unit.Notify().QueueSpeedDialFetch(n);
    // The sizes themselves are the first invalid numbers, since the tables count from 0.
    unit.Notify().QueueIPProfileFetch(unit.MaxIPProfiles());
    unit.Notify().QueueAudioProfileFetch(TCassedoTallisar::AudioProfileCount);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), -1);
    EXPECT_EQ(unit.Notify().TakeIPProfileFetch(), -1);
    EXPECT_EQ(unit.Notify().TakeAudioProfileFetch(), -1);
    // A number the unit's smaller tables no longer hold is dropped.
    unit.StoreFeatures("430", 1u << 3, 0, 0, 0); // large tables
    // Accepted because the tables have 256 entries at this moment.
    unit.Notify().QueueSpeedDialFetch(200);
    unit.Notify().QueueSpeedDialFetch(20);
    // The tables shrink to 150 entries with 200 still queued. The check is therefore repeated on
    // taking: one call drops 200 and goes on to return 20, instead of answering -1 or a number
    // without an entry.
    unit.StoreFeatures("430", 0, 0, 0, 0);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), 20);
    EXPECT_EQ(unit.Notify().TakeSpeedDialFetch(), -1);
    // The three queues live in their own places.
    unit.Notify().QueueAudioProfileFetch(0);
    // One array holds all three queues: audio from place 1, speed dials from 26 and IP profiles
    // from 282. That leaves 25 places for audio and 256 for speed dials. An entry is stored as its
    // number plus one, so number 0 is held as 1 and 0 can mean a free place.
    EXPECT_EQ(unit.Notify().FetchQueues[1], 1);
    unit.Notify().QueueSpeedDialFetch(0);
    EXPECT_EQ(unit.Notify().FetchQueues[26], 1);
    unit.Notify().QueueIPProfileFetch(0);
    EXPECT_EQ(unit.Notify().FetchQueues[282], 1);
}

TEST_F(CodecNotify, AFullAudioQueueDropsTheRequest)
{
    // Fills the 25 places with the 25 profile numbers, so the whole-table request that follows
    // finds no room and is dropped without displacing anything.
    for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n)
        unit.Notify().QueueAudioProfileFetch(n);
    unit.Notify().QueueAudioProfileFetch(TCassedoTallisar_Notify::AllAudioProfiles); // a 26th number
    for (int n = 0; n < TCassedoTallisar::AudioProfileCount; ++n)
        EXPECT_EQ(unit.Notify().TakeAudioProfileFetch(), n);
    EXPECT_EQ(unit.Notify().TakeAudioProfileFetch(), -1);
    // With room the whole-table request waits like the others.
    unit.Notify().QueueAudioProfileFetch(TCassedoTallisar_Notify::AllAudioProfiles);
    // The whole-table number lies outside the profile numbers but is accepted all the same, unlike
    // the table size 25, which the preceding test sees refused.
    EXPECT_EQ(unit.Notify().TakeAudioProfileFetch(), TCassedoTallisar_Notify::AllAudioProfiles);
}

TEST_F(CodecNotify, TheFastPollServesAudioThenIPProfilesThenSpeedDials)
{
    // Queued in the reverse of the expected order, so the result can't come from the order of the
    // requests.
    unit.Notify().QueueSpeedDialFetch(5);
    unit.Notify().QueueIPProfileFetch(7);
    unit.Notify().QueueAudioProfileFetch(3);
    std::vector<std::string> served;
    // Four ticks for three requests: the last one shows that nothing is asked for a second time.
    for (int tick = 0; tick < 4; ++tick) {
        unit.Sent.clear();
        unit.FastPoll();
        // The poll may send other messages too, so only the preset requests are kept: 21 for
        // audio, 29 for IP profiles and 23 for speed dials. Byte 8 is the preset number.
        for (const SentDatagram& d : unit.Sent)
            if (d.Type() == 21 || d.Type() == 23 || d.Type() == 29)
                served.push_back(std::to_string(d.Type()) + ":" + std::to_string(quint8(d.Bytes.at(8))));
    }
    EXPECT_EQ(served, (std::vector<std::string> { "21:3", "29:7", "23:5" }));
}

// ---- The running IP call -------------------------------------------------------

// A unit whose requests for the MCU record and the presets are answered
// from the event loop, as a unit's replies come in during a wait.
class AnsweringCodec : public TCodec {
public:
    using TCodec::TCodec;
    // Each switch turns off one kind of answer, so that a test can make a chosen wait run out.
    bool AnswerMcu = true;
    bool AnswerPresets = true;
    TCassedoTallisar_MCU_Configuration Mcu;
    QByteArray IPProfileReply;    // type 29 frames
    QByteArray AudioProfileReply; // type 21 frames

protected:
    // Every request goes through here, so answering at this point needs no change to the code
    // under test. The base class is called first and records the datagram, even if no answer
    // follows. The answers are posted to the event loop rather than given directly: the request
    // returns first, and the reply comes in when the waiting code lets events run.
    qint64 TransmitDatagram(QUdpSocket* socket, const char* data, int length, const QHostAddress& host,
        quint16 port) override
    {
        const qint64 sent = TCodec::TransmitDatagram(socket, data, length, host, port);
        const quint8 type = quint8(data[5]);
        // Type 3 also carries a slot number in byte 8; only a request for the MCU slot is
        // answered. The unit is the timer's context object, so a pending answer is dropped if the
        // unit goes first.
        if (type == 3 && quint8(data[8]) == McuSlot && AnswerMcu)
            QTimer::singleShot(0, this, [this] { StoreReceivedMcuConfiguration(Mcu); });
        if (type == 29 && AnswerPresets)
            QTimer::singleShot(0, this, [this] { Deliver(*this, IPProfileReply); });
        if (type == 21 && AnswerPresets)
            QTimer::singleShot(0, this, [this] { Deliver(*this, AudioProfileReply); });
        return sent;
    }
};

// The fixture for reading a running IP call from a unit that answers by itself. SetUp prepares the
// replies, the manual clock carries the waits forward without real time passing, and the three
// results at the end are filled by the call under test.
class CodecRunningCall : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit.Open("10.1.1.3");
        // The replies carry the presets as a unit writes them.
        TCassedoTallisar writer(nullptr, utCassedo);
        // A second unit serves as the source of the records. Its own builders lay the bytes out,
        // so the test needs no knowledge of the record format.
        writer.IPProfileAt(7)->Name = "Studio";
        writer.IPProfileAt(7)->AudioProfile = 4;
        writer.AudioProfileAt(4)->Name = "Voice";
        QByteArray record;
        EXPECT_TRUE(writer.Messages().BuildIPProfileRecord(7, record));
        // A preset reply is the preset's number in one byte followed by its record; 7 here has to
        // match the selection set below.
        unit.IPProfileReply = Frame(29, QByteArray(1, '\x07') + record);
        EXPECT_TRUE(writer.Messages().BuildAudioProfileRecord(4, record));
        unit.AudioProfileReply = Frame(21, QByteArray(1, '\x04') + record);
        // The three MCU fields that lead to the presets: mode 2 is IP, the selection names IP
        // profile 7, and the audio profile is 4.
        unit.Mcu.PrimaryMode = 2;
        unit.Mcu.PrimarySelection = 7;
        unit.Mcu.AudioProfile = 4;
    }
    int Requests(quint8 type) const { return unit.Count(type); }

    // The manual clock comes first, so it is in place before the unit is built and until after it
    // is destroyed.
    TManualSteps steps;
    ScopedUnitSinks sinks;
    AnsweringCodec unit { nullptr, utCassedo };
    TIPProfile ip;
    TAudioProfile audio;
    // Neither a result used here nor the -1 for no call, so a test can tell that the call wrote
    // it.
    int number = 99;
};

TEST_F(CodecRunningCall, ReadsTheMcuRecordThenBothPresets)
{
    ASSERT_TRUE(unit.Calls().ReadRunningIPCall(ip, audio, number));
    EXPECT_EQ(number, 7);
    EXPECT_EQ(ip.Name, "Studio");
    EXPECT_EQ(audio.Name, "Voice");
    // The MCU record has to come first, because it names the two presets to ask for.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 3, 29, 21 }));
    // The waits' own markers are spent; the window's poll still shows the
    // IP profile that came.
    EXPECT_EQ(unit.IPProfileWaitIndex, -1);
    // A reply marker left set would make a later wait for the same preset end before the new reply
    // had come.
    EXPECT_EQ(unit.AudioProfileReplyIndex, -1);
    EXPECT_EQ(unit.IPProfileReplyIndex, 7);
}

TEST_F(CodecRunningCall, AnIsdnUnitAnswersFalseWithoutAskingForPresets)
{
    unit.Mcu.PrimaryMode = 3;
    EXPECT_FALSE(unit.Calls().ReadRunningIPCall(ip, audio, number));
    // Mode 3 is enough to answer, so no preset is requested and no time is spent waiting for one.
    EXPECT_EQ(unit.Types(), std::vector<quint8> { 3 });
    ASSERT_TRUE(unit.HasMcuConfiguration());
    EXPECT_EQ(unit.McuConfiguration()->PrimaryMode, 3);
    // The 99 from the fixture is replaced on failure too, so a caller can't mistake an old number
    // for the running call.
    EXPECT_EQ(number, -1);
    EXPECT_TRUE(ip.Name.isEmpty());
}

TEST_F(CodecRunningCall, WaitsAreBoundedAndKeepTheHeldRecord)
{
    struct Case {
        const char* Name;
        bool AnswerMcu;
        bool AnswerPresets;
        std::vector<quint8> Sent;
    };
    // Without an MCU record nothing names the presets, so the work stops after type 3. Without
    // presets both are still asked for, the second not held back by the missing first.
    const Case cases[] = {
        { "no MCU record", false, true, { 3 } },
        { "no presets", true, false, { 3, 29, 21 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        unit.Sent.clear();
        unit.AnswerMcu = c.AnswerMcu;
        unit.AnswerPresets = c.AnswerPresets;
        // A record in mode 1 is held beforehand. When the unit doesn't answer, this record must
        // not pass for the reply, but it must not be lost either.
        TCassedoTallisar_MCU_Configuration old;
        old.PrimaryMode = 1;
        unit.StoreReceivedMcuConfiguration(old);
        const quint64 before = platform::GetTickCount64();
        EXPECT_FALSE(unit.Calls().ReadRunningIPCall(ip, audio, number));
        EXPECT_EQ(unit.Types(), c.Sent);
        // 50 steps of 20 ms on the manual clock, no more.
        EXPECT_GE(platform::GetTickCount64() - before, 1000u);
        // In the second row both presets go unanswered, yet the total stays near 1000 ms: they
        // share one wait, where two in a row would take 2000.
        EXPECT_LE(platform::GetTickCount64() - before, 1100u);
        ASSERT_TRUE(unit.HasMcuConfiguration());
    }
}

TEST_F(CodecRunningCall, AShownUnitUsesItsHeldRecord)
{
    Log heard;
    RecordingWizard wizard { heard };
    // An open wizard makes the unit count as shown. Its record is then kept up to date by the
    // normal polling, so the held one is used.
    unit.ConnectionWizard = &wizard;
    unit.StoreReceivedMcuConfiguration(unit.Mcu);
    EXPECT_TRUE(unit.Calls().ReadRunningIPCall(ip, audio, number));
    // No type 3 request this time; the presets are still fetched from the unit.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 29, 21 }));
    // The wizard is local to this test while the unit belongs to the fixture and outlives it, so
    // the pointer has to be cleared.
    unit.ConnectionWizard = nullptr;
}

// ---- Configuring wait, trace, pending edits -------------------------------------

TEST_F(CodecNotify, ConfiguringWaitCountsDownWholeSeconds)
{
    EXPECT_FALSE(unit.IsConfiguring());
    unit.StartConfiguringWait(5000);
    EXPECT_TRUE(unit.IsConfiguring());
    // Times are measured from the unit's own start value, so the results don't depend on how fast
    // the test runs.
    const QDateTime start = unit.ConfiguringStart;
    struct Case {
        int AfterMs;
        int Left;
    };
    // Whole seconds are rounded to the nearest: after 1400 ms 3.6 s remain and show as 4, after
    // 1600 ms 3.4 s show as 3. After 4600 ms 0.4 s would round to 0 but shows as 1, as does any
    // time past the end, since the wait is over only when the timer says so. A time before the
    // start gives 0.
    for (const Case c : { Case { -1000, 0 }, Case { 0, 5 }, Case { 1400, 4 }, Case { 1600, 3 }, Case { 4600, 1 },
             Case { 9000, 1 } }) {
        SCOPED_TRACE(c.AfterMs);
        EXPECT_EQ(unit.ConfiguringSecondsLeft(start.addMSecs(c.AfterMs)), c.Left);
    }
    // The timer's one tick ends the wait.
    unit.StartConfiguringWait(0);
    // A timer of 0 ms fires only when the event loop runs, so the wait is still on until this
    // call.
    QCoreApplication::processEvents();
    EXPECT_FALSE(unit.IsConfiguring());
}

TEST_F(CodecNotify, TraceKeepsFiftyLinesOnlyInTestMode)
{
    // Set explicitly, because the unit takes its initial value from a settings file.
    unit.AutoTest = false;
    unit.AddTraceLine("off");
    EXPECT_TRUE(unit.TraceLines.isEmpty());
    unit.AutoTest = true;
    for (int i = 0; i < 60; ++i)
        unit.AddTraceLine(QByteArray::number(i));
    ASSERT_EQ(unit.TraceLines.size(), 50);
    EXPECT_EQ(unit.TraceLines.back(), "49");
}

// In test mode the trace follows the full refresh, the MCU record's
// request and arrival and the full-status step the arrival starts.
TEST_F(CodecNotify, TheTraceFollowsTheRefreshTheMcuRecordsAndTheStatusStep)
{
    unit.AutoTest = true;
    unit.RefreshAll = true; // the unit's own full refresh
    // The lines taken, each without its ": " and time.
    auto taken = [this] {
        // Hands out the lines gathered since the last call and empties the trace, so each step is
        // compared with its own lines and the limit of 50 isn't reached.
        QList<QByteArray> lines;
        for (const QByteArray& line : std::as_const(unit.TraceLines)) {
            // The last colon followed by a space is the separator: the time after it contains
            // colons but none with a space behind.
            const qsizetype at = line.lastIndexOf(": ");
            // The time is checked for its form and then cut off, because its value changes from
            // run to run.
            EXPECT_TRUE(at > 0 && QDateTime::fromString(QString::fromLatin1(line.mid(at + 2)),
                                      QStringLiteral("dd/MM/yyyy hh:mm:ss")).isValid())
                << line.constData();
            lines.append(line.left(at));
        }
        unit.TraceLines.clear();
        return lines;
    };
    unit.RequestAllConfiguration();
    EXPECT_EQ(taken(), QList<QByteArray> { "4 - ReqUnitStatCt set to 10 (ReqQelUnitConfigDetails)" });
    unit.FastPoll();
    // The first tick shows the countdown at 10 and sends the MCU request in the same pass.
    EXPECT_EQ(taken(), (QList<QByteArray> { "9.2 - RUSCt=10 UDPRec=0", "6,11 - MCU Cfg Request Transmitted, TGMS=1" }));

    // The unit's first MCU record restarts the countdown; a later one not.
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitIPAddress = "10.1.1.1";
    QByteArray record;
    ASSERT_TRUE(unit.Messages().BuildMcuRecord(mcu, record));
    // The payload is the slot number in one byte, then the record.
    const QByteArray reply = Frame(3, QByteArray(1, char(TCassedoTallisar::McuSlot)) + record);
    Deliver(unit, reply);
    EXPECT_EQ(taken(),
        (QList<QByteArray> { "7,12 - MCU Cfg Received, bNewActive=1", "8 - ReqStatCt=10 (Process_MCU_struct)" }));
    // The same reply again must not restart the countdown. If it did, a unit that answered on
    // every tick would hold off the status step for good.
    Deliver(unit, reply);
    EXPECT_EQ(taken(), QList<QByteArray> { "7,12 - MCU Cfg Received, bNewActive=0" });

    // Each tick of the countdown, then the status step at its end.
    QList<QByteArray> expected;
    // The count starts from 10 again although one tick has already passed, because the first MCU
    // record reset it. Ten ticks show 10 down to 1, and the tenth also adds the status step.
    for (int count = 10; count >= 1; --count)
        expected.append("9.2 - RUSCt=" + QByteArray::number(count) + " UDPRec=0");
    expected.append("9 - RequestUnitStatus");
    for (int tick = 0; tick < 10; ++tick)
        unit.FastPoll();
    EXPECT_EQ(taken(), expected);
    EXPECT_TRUE(unit.WaitingForStatus);
}

TEST_F(CodecNotify, ClearingPendingEditsLeavesTheModifiedStateOnlyWhenNothingElseWaits)
{
    // Edit puts the unit in the state to be tested, ClearAudio is the one kind of preset the call
    // clears, and StaysModified says whether something else is still waiting to be sent.
    struct Case {
        const char* Name;
        std::function<void(TCassedoTallisar&)> Edit;
        bool ClearAudio;
        bool StaysModified;
    };
    // In the first row the cleared preset was the sole reason to stay modified. In the others
    // something remains: another preset, a changed section, an address-book entry, or an IP
    // profile edit that the call wasn't asked to clear.
    const Case cases[] = {
        { "the cleared preset only", [](TCassedoTallisar& u) { u.PendingAudioProfileEdit = 3; }, true, false },
        { "another preset waits",
            [](TCassedoTallisar& u) {
                u.PendingAudioProfileEdit = 3;
                u.PendingSpeedDialEdit = 5;
            },
            true, true },
        { "MCU section edited", [](TCassedoTallisar& u) { u.McuModified = true; }, true, true },
        { "SIP server edited", [](TCassedoTallisar& u) { u.SipServerModified = true; }, true, true },
        { "address-book entry edited", [](TCassedoTallisar& u) { u.EditSipAddressBookEntry(4, "sip:a@b"); }, true,
            true },
        { "preset not named", [](TCassedoTallisar& u) { u.PendingIPProfileEdit = 2; }, true, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A new unit for each row, since a row that stays modified would pass its flags on to the
        // next.
        TCodec fresh { nullptr, utCassedo };
        fresh.Open("10.1.1.4");
        fresh.AttachView(&window);
        fresh.Tile = &tile;
        // The state is entered before the edit, because most rows write the fields directly and
        // would not enter it themselves.
        fresh.SetModified(true);
        c.Edit(fresh);
        // Remembered before the call, to show that clearing presets leaves the server section's
        // flag as it was.
        const bool sipServer = fresh.SipServerModified;
        fresh.ClearPendingEdits(c.ClearAudio, false, false, false);
        EXPECT_EQ(fresh.Modified(), c.StaysModified);
        // -1 means no edit pending. The audio edit goes even when the unit as a whole stays
        // modified.
        EXPECT_EQ(fresh.PendingAudioProfileEdit, -1);
        EXPECT_EQ(fresh.SipServerModified, sipServer);
        // This unit ends with the row while the window and tile go on to the next, so it gives
        // them up here.
        fresh.Tile = nullptr;
        fresh.DetachView(&window);
    }
    // Outside the modified state nothing changes.
    unit.PendingAudioProfileEdit = 3;
    // All four kinds are named, yet edit 3 survives: the call does nothing at all outside the
    // modified state.
    unit.ClearPendingEdits(true, true, true, true);
    EXPECT_EQ(unit.PendingAudioProfileEdit, 3);
}

} // namespace

namespace {

TEST(CodecTraceMode, FollowsTheTestOptionsSetting)
{
    struct Case {
        QByteArray Ini;
        bool On;
    };
    // Only the value 1 under TestOptions turns the mode on; the word yes doesn't, and neither does
    // the same key in another section.
    const Case cases[] = {
        { "[TestOptions]\r\nAutoTest=1\r\n", true },
        { "[TestOptions]\r\nAutoTest=0\r\n", false },
        { "[TestOptions]\r\nAutoTest=yes\r\n", false },
        { "[Other]\r\nAutoTest=1\r\n", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Ini.constData());
        // Temporary folders for each row, so the settings come from the text written here and not
        // from the machine's own file.
        TempProgramFolders folders;
        folders.WriteDataFile("ConfigOptions.ini", c.Ini);
        // The data folder's path is remembered between uses. Without the reset the unit could read
        // the folder of the row before.
        ResetDataFolderCache();
        // The setting is read while the unit is being built, so the file has to be written before
        // this line.
        TCassedoTallisar unit(nullptr, utTallisar);
        EXPECT_EQ(unit.AutoTest, c.On);
    }
    // Drops the path of the last temporary folder, so that tests run after this one look up the
    // data folder afresh.
    ResetDataFolderCache();
}

} // namespace
