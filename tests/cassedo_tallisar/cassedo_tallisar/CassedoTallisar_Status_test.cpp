// The codec unit's status evaluations: the alarms each status reply raises
// and clears (MCU, connection, audio), the tile lamps, the window's status
// displays, the front-panel and ISDN call state, the SIP line indicators,
// the cost code and the page fills under Configuration_Loading. The last
// test follows a fake unit's PSU bits into the Current Alarms list.
#include "cassedo_tallisar/CassedoTallisar.h"

#include "CassedoTallisar_Recording_Tile.h"
#include "CassedoTallisar_Status_Frame.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Computer.h"
#include "base/Unit_Alarm_Wiring.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// The card-table bytes as a status reply leaves them.
void SetBytes(TCassedoTallisar& unit, std::initializer_list<TStatusByte> bytes)
{
    // Writes straight into the card table, so no reply is parsed and no evaluation starts; the
    // test must call the evaluation itself. Bytes not named keep their value. Both indices are
    // cast to size_t without a check, so slot and byte must lie inside the table.
    for (const TStatusByte& b : bytes)
        unit.CardTable[size_t(b.Slot)][size_t(b.Byte)] = b.Value;
}

std::string S(const QByteArray& text) { return text.toStdString(); }

// The unit window as a list of what it was told.
class TRecordingView : public ICassedoTallisar_View {
public:
    // Kept in call order. Some tests compare the whole list, so a changed order or an extra call
    // fails them; they clear it just before the step they measure.
    std::vector<std::string> Calls;
    // Configuration_Loading of the unit at each call that fills a page.
    std::vector<bool> LoadingAtFill;
    // Not owned. Show sets it; while it is null, Fill records false for the loading flag.
    TCassedoTallisar* Unit = nullptr;
    // Makes each call that goes through Fill throw after it has been recorded, which stands for a
    // window that fails in the middle of a page fill.
    bool Throw = false;
    // The answer to IsPanicDialPageShown; it stays false in these tests.
    bool PanicDialPage = false;
    // The answer ShowActiveConnection gives back. True tells the unit that the window changed its
    // page, and the unit then shows the mode again at the next evaluation.
    bool ActiveConnectionChanged = false;
    // The answer to IsSipDialDropDelayRunning. While it is true, the line display must leave the
    // dial and drop buttons alone.
    bool DialDropDelay = false;
    // Grows over successive ApplyControlSettings calls, so the same control and property can occur
    // more than once; Setting resolves that in favour of the last one.
    TControlSettings Settings;

    // For calls that are not page fills: it neither samples the loading flag nor throws.
    void Note(const std::string& call) { Calls.push_back(call); }
    void Fill(const std::string& call)
    {
        // The order matters: the loading flag is sampled and the call noted before the throw, so a
        // failing fill still leaves exactly one entry to check.
        LoadingAtFill.push_back(Unit && Unit->Configuration_Loading());
        Note(call);
        if (Throw)
            throw std::runtime_error("receiver failed");
    }
    bool Has(const std::string& prefix) const
    {
        // rfind with position 0 can match only at the start of the string, so this is a prefix
        // test. "ShowActiveConnection 3" finds "ShowActiveConnection 3 3 2 10".
        for (const std::string& c : Calls)
            if (c.rfind(prefix, 0) == 0)
                return true;
        return false;
    }
    // The last value set for Control's Property (invalid when none).
    QVariant Setting(const char* control, const char* property) const
    {
        QVariant value;
        // No early exit: a later setting overwrites an earlier one, as it would on the real
        // control. An invalid result means the property was never set, which differs from a value
        // of false.
        for (const TControlSetting& s : Settings)
            if (s.Control == control && s.Property == property)
                value = s.Value;
        return value;
    }

    // Only the name is recorded; the contents of the record are dropped. The FPGA text below is
    // kept because a test checks it.
    void ShowMcuConfiguration(TCassedoTallisar_MCU_Configuration) override { Fill("ShowMcuConfiguration"); }
    void ShowFpgaRevision(const QByteArray& t) override { Fill("ShowFpgaRevision " + S(t)); }
    void ShowCodecConfiguration(TCassedoTallisar_CODEC_Configuration) override { Fill("ShowCodecConfiguration"); }
    void ShowAuxConfiguration(TCassedoTallisar_Aux_Configuration, bool stereo) override
    {
        Fill("ShowAuxConfiguration " + std::to_string(stereo));
    }
    void SetAudioActivityUnits(bool dBFs) override { Fill("SetAudioActivityUnits " + std::to_string(dBFs)); }
    void ApplyControlSettings(const TControlSettings& s) override
    {
        // Stored before Fill, so the settings are kept even when Fill throws.
        Settings += s;
        Fill("ApplyControlSettings");
    }
    void HideAllPanels() override { Note("HideAllPanels"); }
    void ShowUnitStatus(const QByteArray& t, const QByteArray& f1, const QByteArray& f2, bool p1, bool p2, bool s1,
        bool s2) override
    {
        // Percent encoding turns spaces and the degree byte into plain ASCII, so the expected text
        // does not depend on the source file's encoding. The four flags follow as one group of
        // digits: PSU 1, PSU 2, fan 1, fan 2.
        Note("ShowUnitStatus " + S(t.toPercentEncoding()) + " " + S(f1) + " " + S(f2) + " "
            + std::to_string(p1) + std::to_string(p2) + std::to_string(s1) + std::to_string(s2));
    }
    void ShowLinkStatus(const QByteArray& link, const QByteArray& speed) override
    {
        Note("ShowLinkStatus " + S(link) + " / " + S(speed));
    }
    bool ShowActiveConnection(int m, int p, int b, bool pu, bool bu) override
    {
        // Mode, primary mode and backup mode come first, then two digits for primary in use and
        // backup in use. "2 3 2 01" is mode 2 running as the backup of primary mode 3.
        Note("ShowActiveConnection " + std::to_string(m) + " " + std::to_string(p) + " " + std::to_string(b) + " "
            + std::to_string(pu) + std::to_string(bu));
        return ActiveConnectionChanged;
    }
    bool IsPanicDialPageShown() const override { return PanicDialPage; }
    void ShowPanicDialInOperation(const QByteArray& text, bool visible) override
    {
        Note("ShowPanicDialInOperation " + S(text) + " " + std::to_string(visible));
    }
    void ShowAudioAlarms(TCassedoTallisar_CODEC_Configuration, bool a, bool b, bool c, bool d, bool e, bool f) override
    {
        // Six digits in parameter order, without separators, so one string comparison checks every
        // lamp, dark ones included.
        Note("ShowAudioAlarms " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d)
            + std::to_string(e) + std::to_string(f));
    }
    void ShowSipLineState(int line, int indication, const QByteArray& hint, bool userList) override
    {
        Note("Sip " + std::to_string(line) + " " + std::to_string(indication) + " " + S(hint) + " "
            + std::to_string(userList));
    }
    bool IsSipDialDropDelayRunning() const override { return DialDropDelay; }
    void SetSipDialDropEnabled(bool dial, bool drop) override
    {
        Note("DialDrop " + std::to_string(dial) + std::to_string(drop));
    }
    void ShowIPStreamLeds(int a, int b, int c, int d) override
    {
        Note("ShowIPStreamLeds " + std::to_string(a) + std::to_string(b) + std::to_string(c) + std::to_string(d));
    }
    void ShowIsdnCallState(int up) override { Note("ShowIsdnCallState " + std::to_string(up)); }
    void ShowAutoTestStatus(int m, int ip, int gen) override
    {
        Note("ShowAutoTestStatus " + std::to_string(m) + " " + std::to_string(ip) + " " + std::to_string(gen));
    }
};

// The recorder, window and tile belong to the fixture while each test makes its own units. A unit
// that was shown must be detached from the window before the next one is shown.
class CodecStatus : public ::testing::Test {
protected:
    // A unit of Type with an MCU record in PrimaryMode and an IP card
    // record receiving and transmitting on route 1.
    static void Prepare(TCodec& unit, int primaryMode, int routeDirection = 2)
    {
        // The connection evaluation does nothing without an IP card record, and the mode rules
        // read the MCU record, so both are stored before any test evaluates a status. The default
        // route direction 2 is the one that uses receive and transmit.
        unit.Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = uint8_t(primaryMode);
        unit.StoreReceivedMcuConfiguration(mcu);
        TCassedoTallisar_IP_Card_Configuration ip;
        ip.ReceiveEnabled = 1;
        ip.TxRoutes[0].Enabled = 1;
        ip.RouteDirection = routeDirection;
        unit.StoreReceivedIPCardConfiguration(ip);
    }
    // Shows Unit in the recording window with its tile.
    void Show(TCassedoTallisar& unit)
    {
        // The view gets its unit before it is attached, so a fill made while attaching would
        // already see the right loading flag. The tile pointer is needed too: with a view but no
        // tile, the page fills reach no window.
        view.Unit = &unit;
        unit.AttachView(&view);
        unit.Tile = &tile;
    }
    // The reports of Slot (every slot: -1), as texts.
    std::vector<std::string> AlarmTexts(int slot = -1) const
    {
        // One line per report, for example "9 MCU 254 PSU 1 Fail raised": slot, slot name, code,
        // text, state. Clearing reports are listed as well, so a test sees both directions.
        std::vector<std::string> out;
        for (const SinkRecorder::Alarm& a : sinks.Alarms)
            if (slot < 0 || a.Slot == slot)
                out.push_back(std::to_string(a.Slot) + " " + S(a.SlotName) + " " + std::to_string(a.Code) + " "
                + S(a.Text) + (a.Raised ? " raised" : " cleared"));
        return out;
    }

    // Collects the reports of every unit in a test, so loops over several cases clear its list at
    // the start of each case.
    SinkRecorder sinks;
    TRecordingView view;
    TRecordingTile tile;
};

using Lines = std::vector<std::string>;
// Slot of the MCU alarms; the status bytes for PSU, fans, mode and front panel are read from the
// same slot number.
constexpr int McuSlotNumber = 9;

TEST_F(CodecStatus, McuAlarmsOfPsuAndFanBitsReachTheListOnlyFromPellaroAndMivane)
{
    struct Case {
        TQelUnitType Type;
        quint8 Bits;
        Lines Expected;
    };
    // Bits 0 and 1 are the PSUs, bits 2 and 3 the fans. 0x05 sets bits 0 and 2, so PSU 1 and fan 1
    // are raised, and the other two are still reported as cleared. The last two types must stay
    // silent although bits are set.
    const Case cases[] = {
        { utPellaro, 0x05,
            { "9 MCU 254 PSU 1 Fail raised", "9 MCU 254 PSU 2 Fail cleared", "9 MCU 254 Fan 1 Stall raised",
                "9 MCU 254 Fan 2 Stall cleared" } },
        { utMivane, 0x0A,
            { "9 MCU 254 PSU 1 Fail cleared", "9 MCU 254 PSU 2 Fail raised", "9 MCU 254 Fan 1 Stall cleared",
                "9 MCU 254 Fan 2 Stall raised" } },
        { utCassedo, 0x05, {} },
        { utTallisar, 0x0F, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        sinks.Alarms.clear();
        TCodec unit { nullptr, c.Type };
        unit.Open("10.1.1.1");
        // Through the status reply and the fast poll's next tick.
        Deliver(unit, StatusFrame({ { 9, 3, c.Bits } }));
        // Receiving the status only leaves the update pending. The reports come out of FastPoll,
        // which also resets McuAlarmUpdatePending, so checking before the poll proves the work was
        // put off.
        EXPECT_TRUE(sinks.Alarms.empty());
        unit.FastPoll();
        EXPECT_EQ(AlarmTexts(McuSlotNumber), c.Expected);
        EXPECT_FALSE(unit.McuAlarmUpdatePending);
    }
}

TEST_F(CodecStatus, McuTileLampCountsTheSecondPsuAndFanOnlyOnDualUnits)
{
    struct Case {
        quint8 Bits;
        bool Dual;
        int Lamp;
    };
    // 0x01 and 0x04 light the lamp on a single unit; 0x02 and 0x08 belong to the second PSU and
    // fan and count only with the dual flag.
    const Case cases[] = { { 0x00, true, 0 }, { 0x01, false, 2 }, { 0x04, false, 2 }, { 0x02, false, 0 },
        { 0x08, false, 0 }, { 0x02, true, 2 }, { 0x08, true, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Bits) * 10 + c.Dual);
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, 2);
        // Bit 31 of the fourth feature word marks the dual unit; the other words stay 0 so that
        // nothing else varies.
        unit.StoreFeatures("430", 0, 0, 0, c.Dual ? 0x80000000u : 0);
        Show(unit);
        view.Calls.clear();
        // 0xFB is 251 unsigned but -5 as a signed byte, which gives the -5 degrees below. The fan
        // bytes count in steps of 50 rpm: 40 gives 2000 and 3 gives 150.
        SetBytes(unit, { { 9, 3, c.Bits }, { 9, 9, 0xFB }, { 9, 10, 40 }, { 9, 11, 3 } });
        unit.Status().UpdateMcuAlarms();
        EXPECT_EQ(tile.Mcu, c.Lamp);
        // Signed temperature with the degree sign, fan speeds in rpm.
        std::string lamps;
        // Lowest bit first, matching the order of the window's flags: 0x04 gives "0010". The Dual
        // flag plays no part here, so the window shows the second PSU and fan bits even where the
        // tile lamp ignores them.
        for (int bit = 0; bit < 4; ++bit)
            lamps += std::to_string((c.Bits >> bit) & 1);
        EXPECT_EQ(view.Calls,
            Lines { "ShowUnitStatus Frame%20Temp%3A%20-5%B0C Fan 1 Speed: 2000 Fan 2 Speed: 150 " + lamps });
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, ConnectionAlarmsAreRaisedAndClearedInIPModeOnly)
{
    struct Case {
        int Mode;
        quint8 Streams;
        Lines Expected;
    };
    // Bit 0 of the stream byte is transmit and bit 1 receive, and a clear bit raises the alarm.
    // With 0x01 transmit runs and is cleared while receive is raised. Modes 4 and 3 must give no
    // report at all, not even a clearing one.
    const Case cases[] = {
        { 2, 0x00, { "8 Cnx 253 Transmit Active raised", "8 Cnx 253 Receive Active raised" } },
        { 2, 0x01, { "8 Cnx 253 Transmit Active cleared", "8 Cnx 253 Receive Active raised" } },
        { 2, 0x03, { "8 Cnx 253 Transmit Active cleared", "8 Cnx 253 Receive Active cleared" } },
        { 4, 0x00, {} },
        { 3, 0x00, {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode * 10 + c.Streams);
        sinks.Alarms.clear();
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, c.Mode);
        SetBytes(unit, { { 8, 4, c.Streams } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_EQ(AlarmTexts(), c.Expected);
    }
}

TEST_F(CodecStatus, NothingIsEvaluatedWithoutAnIPCardRecord)
{
    TCodec unit { nullptr, utPellaro };
    unit.Open("10.1.1.1");
    // Both bytes are nonzero, so the zeros expected below show that neither was taken over.
    SetBytes(unit, { { 9, 5, 2 }, { 9, 6, 1 } });
    unit.Status().UpdateConnectionStatus();
    EXPECT_TRUE(sinks.Alarms.empty());
    EXPECT_EQ(unit.Status().ConnectionMode, 0);
    EXPECT_EQ(unit.Status().LinkState, 0);
}

TEST_F(CodecStatus, StreamLampsFollowTheIPCardInIPModeAndTheRouteDirectionInSipMode)
{
    struct Case {
        int Mode;
        int Direction;
        quint8 Streams;
        const char* Leds;
    };
    // The digits are receive in use, receive active, transmit in use, transmit active. In IP mode
    // the first and third come from the card record, so direction 0 has no effect there. In SIP
    // mode direction 0 is transmit, 1 receive and 2 both: direction 0 with both stream bits set
    // gives 0111.
    const Case cases[] = {
        { 2, 0, 0x02, "ShowIPStreamLeds 1110" },
        { 4, 0, 0x03, "ShowIPStreamLeds 0111" },
        { 4, 1, 0x02, "ShowIPStreamLeds 1100" },
        { 4, 2, 0x01, "ShowIPStreamLeds 1011" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode * 10 + c.Direction);
        TCodec unit { nullptr, utTallisar };
        Prepare(unit, c.Mode, c.Direction);
        Show(unit);
        view.Calls.clear();
        SetBytes(unit, { { 8, 4, c.Streams } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_TRUE(view.Has(c.Leds));
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, EthernetLinkBitsGiveTheLinkAndSpeedTexts)
{
    struct Case {
        quint8 Bits;
        const char* Text;
    };
    // Bit 0 is the link, bit 1 full duplex and bit 2 100Mbps, each read independently. 0b101 is an
    // active link at 100Mbps in half duplex; with 0b000 the speed text is still shown beside
    // "Inactive".
    const Case cases[] = {
        { 0b111, "ShowLinkStatus Active / 100Mbps Full Duplex" },
        { 0b101, "ShowLinkStatus Active / 100Mbps Half Duplex" },
        { 0b011, "ShowLinkStatus Active / 10Mbps Full Duplex" },
        { 0b000, "ShowLinkStatus Inactive / 10Mbps Half Duplex" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Bits));
        TCodec unit { nullptr, utPellaro };
        // Mode 3 shows that the link texts do not depend on IP mode.
        Prepare(unit, 3);
        Show(unit);
        view.Calls.clear();
        SetBytes(unit, { { 8, 10, c.Bits } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_TRUE(view.Has(c.Text));
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, TileConnectionLampTakesTheLevelTamedByTheSummaryBits)
{
    // IP mode with both streams down: "IP Rx Error" is major (2).
    struct Case {
        quint8 Summary;
        int Lamp;
    };
    // The level is 2 in every row, and the summary decides how much of it reaches the tile:
    // nothing for 0x00, at most 1 for 0x01, and the full 2 once bit 1 or bit 2 is set.
    const Case cases[] = { { 0x00, 0 }, { 0x01, 1 }, { 0x02, 2 }, { 0x03, 2 }, { 0x04, 2 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Summary));
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, 2);
        Show(unit);
        SetBytes(unit, { { 9, 4, c.Summary }, { 9, 5, 2 }, { 8, 4, 0 } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_EQ(tile.IP, c.Lamp);
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, ConnectionLevelByModeAndTheBackupRule)
{
    struct Case {
        int PrimaryMode;
        int BackupMode;
        quint8 Mode;
        quint8 AudioA;
        quint8 Isdn;
        int Lamp;
    };
    // An ISDN channel takes two bits, so 0x03 is channel 1 in state 3 and counts as up, while 0x01
    // is state 1 and does not. The backup bit 0x04 raises the level only if a backup mode is
    // configured.
    const Case cases[] = {
        { 1, 0, 1, 0x40, 0, 2 },    // X21 fault bits
        { 1, 0, 1, 0x10, 0, 0 },    // not among the X21 fault bits
        { 3, 0, 3, 0x00, 0x00, 2 }, // ISDN with no channel up
        { 3, 0, 3, 0x00, 0x03, 0 }, // channel 1 active
        { 3, 0, 3, 0x00, 0x01, 2 }, // state 1 is not up
        { 2, 3, 0, 0x04, 0, 2 },    // IP with ISDN backup and the backup bit
        { 2, 0, 0, 0x04, 0, 0 },    // no backup mode
        { 1, 2, 0, 0x04, 0, 2 },    // X21 with IP backup
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PrimaryMode * 100 + c.BackupMode * 10 + c.Mode);
        TCodec unit { nullptr, utCassedo };
        Prepare(unit, c.PrimaryMode);
        // A copy of the stored record is changed and stored again, so the primary mode set by
        // Prepare is kept.
        TCassedoTallisar_MCU_Configuration mcu = *unit.McuConfiguration();
        mcu.BackupMode = uint8_t(c.BackupMode);
        unit.StoreReceivedMcuConfiguration(mcu);
        // Replaces the record from Prepare, whose enabled streams could raise a level of their
        // own; the lamp then depends on the X21, ISDN and backup rules.
        TCassedoTallisar_IP_Card_Configuration ip;
        unit.StoreReceivedIPCardConfiguration(ip); // no stream enabled
        Show(unit);
        // Summary 0x02 lets level 2 through unreduced, so the lamp shows the computed level
        // itself.
        SetBytes(unit, { { 9, 4, 0x02 }, { 9, 5, c.Mode }, { 1, 4, c.AudioA }, { 9, 7, c.Isdn } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_EQ(tile.IP, c.Lamp);
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, ActiveInterfaceIsShownOnceAndAgainWhenTheWindowAsks)
{
    TCodec unit { nullptr, utCassedo };
    Prepare(unit, 3);
    // Set by hand to the modes the window is to be told. The status byte then names mode 2, which
    // equals the backup and not the primary, so the backup is in use.
    unit.ReportedPrimaryMode = 3;
    unit.ReportedBackupMode = 2;
    Show(unit);
    SetBytes(unit, { { 9, 5, 2 } });
    unit.Status().UpdateConnectionStatus();
    EXPECT_TRUE(view.Has("ShowActiveConnection 2 3 2 01"));
    EXPECT_EQ(unit.Status().ConnectionMode, 2);
    EXPECT_TRUE(unit.Status().BackupInUse);
    EXPECT_TRUE(unit.CodecRefreshRequested);
    view.Calls.clear();
    unit.Status().UpdateConnectionStatus();
    // The mode is unchanged and the window asked for nothing, so it is not shown a second time.
    EXPECT_FALSE(view.Has("ShowActiveConnection"));
    // The window changed its page: the next status shows the mode again.
    view.ActiveConnectionChanged = true;
    SetBytes(unit, { { 9, 5, 3 } });
    unit.Status().UpdateConnectionStatus();
    EXPECT_TRUE(view.Has("ShowActiveConnection 3 3 2 10"));
    // A true answer from the window resets the stored mode to -1. No real mode equals that, so the
    // next evaluation shows the mode again even though the status byte is still 3.
    EXPECT_EQ(unit.Status().ConnectionMode, -1);
    view.Calls.clear();
    unit.Status().UpdateConnectionStatus();
    EXPECT_TRUE(view.Has("ShowActiveConnection 3"));
    unit.DetachView(&view);
}

TEST_F(CodecStatus, IsdnCallUpFollowsTheChannelStatesOfCassedoAndPellaro)
{
    struct Case {
        TQelUnitType Type;
        quint8 Line1;
        quint8 Line2;
        bool Up;
    };
    // Each byte holds four channels of two bits, lowest first: the first byte channels 1 to 4, the
    // second 5 to 8. 0x40 gives (0x40 >> 6) & 3 = 1 for channel 4, which is not up; 0x80 gives 2
    // for channel 8, which is. Tallisar ignores both bytes.
    const Case cases[] = {
        { utCassedo, 0x00, 0x00, false },
        { utCassedo, 0x40, 0x00, false }, // channel 4 state 1
        { utCassedo, 0x00, 0x80, true },  // channel 8 state 2
        { utPellaro, 0x0C, 0x00, true },  // channel 2 state 3
        { utTallisar, 0xFF, 0xFF, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type) * 1000 + c.Line1 + c.Line2);
        TCodec unit { nullptr, c.Type };
        Prepare(unit, 3);
        SetBytes(unit, { { 9, 7, c.Line1 }, { 9, 8, c.Line2 } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_EQ(unit.Status().IsdnCallUp, c.Up);
    }
}

TEST_F(CodecStatus, FrontPanelStateFollowsTheStatusOnlyInIPMode)
{
    struct Case {
        int Mode;
        quint8 FrontPanel;
        int LinkState;
        int Answer;
    };
    // In mode 2 LinkState copies the front-panel byte, while GetLinkState answers 1 for state 1
    // and 0 for states 2 and 3. In modes 3 and 4 the byte is ignored and both stay 0.
    const Case cases[] = { { 2, 1, 1, 1 }, { 2, 2, 2, 0 }, { 2, 3, 3, 0 }, { 3, 1, 0, 0 }, { 4, 5, 0, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Mode * 10 + c.FrontPanel);
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, c.Mode);
        SetBytes(unit, { { 9, 6, c.FrontPanel } });
        unit.Status().UpdateConnectionStatus();
        EXPECT_EQ(unit.Status().LinkState, c.LinkState);
        EXPECT_EQ(unit.Status().GetLinkState(), c.Answer);
        // A change of state starts the countdown for reading the IP card again; where the state
        // stays 0, it is not started.
        EXPECT_EQ(unit.IPCardRefreshCountdown, c.LinkState != 0 ? 10 : 0);
        // The same state again asks for nothing more.
        unit.IPCardRefreshCountdown = 0;
        // Set to zero first, so a restart by the second evaluation would show. Only a change may
        // start it; otherwise each repeated status would ask for the record again.
        unit.Status().UpdateConnectionStatus();
        EXPECT_EQ(unit.IPCardRefreshCountdown, 0);
    }
}

TEST_F(CodecStatus, SetLinkStateHidesThePanelsForABusyFrontPanelUnlessSomethingIsEdited)
{
    struct Case {
        quint8 State;
        bool Edited;
        bool Hidden;
        int StatusCountdown;
    };
    // States 1 and 4 hide the panels, but an unsaved edit keeps them open for state 1. State 3
    // hides nothing and has the unit status read again after a countdown of 10.
    const Case cases[] = { { 1, false, true, 0 }, { 1, true, false, 0 }, { 2, false, false, 0 },
        { 3, false, false, 10 }, { 4, false, true, 0 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.State * 10 + c.Edited);
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, 2);
        Show(unit);
        view.Calls.clear();
        // Counted from here, so the expected single redraw belongs to SetLinkState; it is due in
        // every row, whether panels are hidden or not.
        tile.Redraws = 0;
        unit.CodecModified = c.Edited;
        unit.Status().SetLinkState(c.State);
        EXPECT_EQ(view.Has("HideAllPanels"), c.Hidden);
        EXPECT_EQ(unit.UnitStatusCountdown, c.StatusCountdown);
        EXPECT_EQ(tile.Redraws, 1);
        unit.DetachView(&view);
    }
    // Back to 0 while shown: the unit status and codec record are read again.
    TCodec unit { nullptr, utPellaro };
    Prepare(unit, 2);
    // Set before the unit is shown, so the return to 0 below is the one change made while shown.
    unit.Status().SetLinkState(1);
    Show(unit);
    unit.Status().SetLinkState(0);
    EXPECT_EQ(unit.UnitStatusCountdown, 10);
    EXPECT_EQ(unit.CodecRefreshCountdown, 5);
    unit.DetachView(&view);
}

TEST_F(CodecStatus, AudioAlarmsAreReportedOnTheIPSlotAndLampsGetTheirOwnOrder)
{
    struct Case {
        quint8 A;
        quint8 B;
        Lines Raised;
        const char* Lamps;
    };
    // Texts are compared exactly, capital letters included. The last row lights three lamps for
    // two raised alarms: bit 0x02 of the first byte has a lamp but is not among the reported
    // alarms.
    const Case cases[] = {
        { 0x10, 0x00, { "Silence Detect (Left Channel)" }, "ShowAudioAlarms 100000" },
        { 0x20, 0x02, { "Silence Detect (Right Channel)", "Audio Alarm (RIght Output)" },
            "ShowAudioAlarms 010010" },
        { 0x03, 0x01, { "Audio Alarm (Left Output)", "Autosync Failure" }, "ShowAudioAlarms 001101" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.A) * 256 + c.B);
        sinks.Alarms.clear();
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, 2);
        // The window's audio call is handed the codec record, so a default one is stored first.
        unit.StoreReceivedCodecConfiguration({});
        Show(unit);
        view.Calls.clear();
        SetBytes(unit, { { 1, 4, c.A }, { 1, 5, c.B } });
        unit.Status().UpdateAudioAlarms();
        // All five alarms are reported on each evaluation, the inactive ones as cleared; a missing
        // clearing report would leave an old alarm standing.
        ASSERT_EQ(sinks.Alarms.size(), 5u);
        Lines raised;
        for (const SinkRecorder::Alarm& a : sinks.Alarms) {
            // The status bytes sit in slot 1, but the alarms are reported on slot 8. Autosync has
            // code 254 and the other four share 253, so it takes the text to tell those apart.
            EXPECT_EQ(a.Slot, 8);
            EXPECT_EQ(a.SlotName, "Audio");
            EXPECT_EQ(a.Code, a.Text == "Autosync Failure" ? 254 : 253);
            if (a.Raised)
                raised.push_back(S(a.Text));
        }
        EXPECT_EQ(raised, c.Raised);
        EXPECT_EQ(view.Calls, Lines { c.Lamps });
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, AudioTileLampByConnectionModeCapabilitiesAndAutosync)
{
    struct Case {
        int ConnectionMode;
        quint8 A;
        quint8 B;
        quint32 Word1;
        int Lamp;
    };
    // The lamp takes the highest level among the alarms that count. 0x11 is silence (level 1)
    // together with autosync failure (level 2) and gives 2.
    const Case cases[] = {
        { 0, 0x30, 0x00, 0, 0 },       // stand-by: no audio alarm counts
        { 0, 0x01, 0x00, 0, 2 },       // but autosync failure does
        { 2, 0x10, 0x00, 0, 1 },       // silence: the level of code 8
        { 2, 0x02, 0x00, 0, 0 },       // digital loss without ISDN settings
        { 2, 0x02, 0x00, 1u << 6, 1 }, // and with them
        { 2, 0x11, 0x00, 0, 2 },       // autosync raises it to code 1's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ConnectionMode * 1000 + c.A * 10 + c.B);
        TCodec unit { nullptr, utCassedo };
        Prepare(unit, 2);
        unit.StoreFeatures("430", c.Word1, 0, 0, 0);
        Show(unit);
        // Written directly because the audio evaluation reads the stored connection mode; no
        // connection evaluation runs here to set it.
        unit.Status().ConnectionMode = c.ConnectionMode;
        SetBytes(unit, { { 1, 4, c.A }, { 1, 5, c.B } });
        unit.Status().UpdateAudioAlarms();
        EXPECT_EQ(tile.Audio, c.Lamp);
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, SipLinesShowTheirStateOrTheirError)
{
    TCodec unit { nullptr, utPellaro };
    Prepare(unit, 4);
    Show(unit);
    unit.SipLineStates[0] = { 3, 0, 0 };
    unit.SipLineStates[1] = { 3, 4, 0 };
    unit.SipLineStates[2] = { 1, 0, 0 };
    unit.SipLineStates[3] = { 0, 25, 0 };
    unit.Status().ShowSipLineStates();
    const Lines expected = { "Sip 1 3 Connected 0", "Sip 2 5 Call format is incompatible 1", "Sip 3 1 Ringing 0",
        "Sip 4 5 Unknown SIP error 25 1", "Sip 5 0 Disconnected 1", "Sip 6 0 Disconnected 1",
        "Sip 7 0 Disconnected 1", "Sip 8 0 Disconnected 1", "DialDrop 01" };
    // Calls was not cleared after Show, so this also requires that attaching the view told it
    // nothing.
    EXPECT_EQ(view.Calls, expected);

    struct Case {
        int Line1;
        bool Edited;
        bool Delay;
        const char* Buttons;
    };
    const Case cases[] = { { 0, false, false, "DialDrop 10" }, { 0, true, false, "DialDrop 00" },
        { 4, false, false, "DialDrop 01" }, { 0, false, true, nullptr } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line1 * 100 + c.Edited * 10 + c.Delay);
        view.Calls.clear();
        unit.SipLineStates[0] = { c.Line1, 0, 0 };
        unit.IPCardModified = c.Edited;
        view.DialDropDelay = c.Delay;
        unit.Status().ShowSipLineStates();
        EXPECT_EQ(view.Has("DialDrop"), c.Buttons != nullptr);
        if (c.Buttons) {
            EXPECT_EQ(view.Calls.back(), c.Buttons);
        }
    }
    unit.DetachView(&view);
}

TEST_F(CodecStatus, CostCodeKeepsSixCharacters)
{
    TCodec unit { nullptr, utCassedo };
    // The first pair fixes the element type for the other two. Longer input is cut to its first
    // six characters; shorter and empty input stays as it is, without padding.
    for (const auto& [typed, kept] : { std::pair { "12345678", "123456" }, { "1234", "1234" }, { "", "" } }) {
        unit.Calls().SetCostCode(typed);
        EXPECT_EQ(unit.Calls().CostCode, kept);
    }
}

TEST_F(CodecStatus, IsdnSwitchAndCountryCodes)
{
    // The unit's codes are not list positions: switch code 11 sits at index 4, and a code that is
    // not in the list gives -1.
    EXPECT_EQ(TCassedoTallisar_Status::IsdnChoiceIndex(TCassedoTallisar_Status::IsdnSwitchTypes(), 11), 4);
    EXPECT_STREQ(TCassedoTallisar_Status::IsdnSwitchTypes()[2].Name, "AT&T 5ESS5");
    EXPECT_EQ(TCassedoTallisar_Status::IsdnChoiceIndex(TCassedoTallisar_Status::IsdnSwitchTypes(), 7), -1);
    // The country list is close to its codes but shifted here: code 23 is found at index 22, while
    // index 23 holds another entry, the USA. Using a code as an index would pick the wrong
    // country.
    EXPECT_EQ(TCassedoTallisar_Status::IsdnChoiceIndex(TCassedoTallisar_Status::IsdnCountries(), 23), 22);
    EXPECT_STREQ(TCassedoTallisar_Status::IsdnCountries()[23].Name, "USA");
}

TEST_F(CodecStatus, FillsRunUnderConfigurationLoadingAndRestoreItWhenAReceiverFails)
{
    using Fill = void (TCassedoTallisar_Status::*)();
    // Pointers to members let every page fill run through the same checks; a new fill method
    // belongs in this list.
    const Fill fills[] = { &TCassedoTallisar_Status::ShowSystemSettings,
        &TCassedoTallisar_Status::ShowInterfaceSettings, &TCassedoTallisar_Status::ShowAudioSettings,
        &TCassedoTallisar_Status::ShowAuxSettings, &TCassedoTallisar_Status::ShowInputSelect };
    for (bool failing : { false, true }) {
        for (Fill fill : fills) {
            TCodec unit { nullptr, utPellaro };
            Prepare(unit, 2);
            // Default codec and aux records, so that the audio and aux fills have something to
            // show; each fill must make at least one call below.
            unit.StoreReceivedCodecConfiguration({});
            unit.StoreReceivedAuxConfiguration({});
            // Not shown: nothing reaches a window.
            TRecordingView other;
            // Attached without a tile, which is the difference from Show: an attached view alone
            // does not make the unit count as shown.
            unit.AttachView(&other);
            (unit.Status().*fill)();
            EXPECT_TRUE(other.Calls.empty());
            unit.DetachView(&other);

            Show(unit);
            view.Calls.clear();
            view.LoadingAtFill.clear();
            view.Throw = failing;
            (unit.Status().*fill)();
            // Without this check, a fill that did nothing would pass the comparison below, as two
            // empty lists are equal.
            ASSERT_FALSE(view.LoadingAtFill.empty());
            // A failing receiver throws at its first call and ends the fill, so one entry is
            // expected; otherwise every call must have run with the loading flag on.
            EXPECT_EQ(view.LoadingAtFill, std::vector<bool>(failing ? 1 : view.LoadingAtFill.size(), true));
            // The fill was called without a catch, so it must swallow the exception itself and
            // still reset the flag. A flag left on would make the unit look as if it were loading
            // for good.
            EXPECT_FALSE(unit.Configuration_Loading());
            unit.DetachView(&view);
        }
    }
    view.Throw = false;
}

TEST_F(CodecStatus, SystemFillShowsWhatTheFirmwareSupports)
{
    struct Case {
        quint32 Word1;
        quint32 Word4;
        std::vector<std::pair<const char*, bool>> Visible;
    };
    // Row two has bit 31 of the fourth word, the dual unit flag, and gets the second PSU's
    // suppression but not the fans'; row three is the reverse. The first word's bits are set in
    // pairs, so a row shows their joint effect and not which bit drives which control.
    const Case cases[] = {
        { 0, 0,
            { { "pnlDnsSettings", false }, { "tshLogSettings", false }, { "gbxAlarmSurpression", false },
                { "pnlPsu2AlarmSuppression", false } } },
        { (1u << 5) | (1u << 17), 1u << 31,
            { { "pnlDnsSettings", true }, { "tshLogSettings", true }, { "gbxAlarmSurpression", true },
                { "pnlPsu2AlarmSuppression", true }, { "pnlFanAlarmSuppression", false } } },
        { (1u << 25) | (1u << 15), 0,
            { { "gbxPortSpeed", true }, { "gbxAlarmSurpression", true }, { "pnlFanAlarmSuppression", true },
                { "pnlPsu2AlarmSuppression", false } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Word1);
        TCodec unit { nullptr, utPellaro };
        Prepare(unit, 2);
        TCassedoTallisar_IP_Card_Configuration ip;
        // This record replaces the one from Prepare; its revision text must arrive at the window
        // unchanged.
        ip.FpgaRevision = "F12";
        unit.StoreReceivedIPCardConfiguration(ip);
        unit.StoreFeatures("430", c.Word1, 0, 0, c.Word4);
        Show(unit);
        view.Settings.clear();
        view.Calls.clear();
        unit.Status().ShowSystemSettings();
        EXPECT_TRUE(view.Has("ShowMcuConfiguration"));
        EXPECT_TRUE(view.Has("ShowFpgaRevision F12"));
        for (const auto& [control, visible] : c.Visible) {
            SCOPED_TRACE(control);
            // A property that was never set gives an invalid QVariant, which is not equal to
            // false, so hidden controls must be hidden explicitly.
            EXPECT_EQ(view.Setting(control, "visible"), QVariant(visible));
        }
        unit.DetachView(&view);
    }
}

TEST_F(CodecStatus, InterfaceFillShowsTheIsdnListsAndModeTabs)
{
    TCodec unit { nullptr, utPellaro };
    Prepare(unit, 4);
    TCassedoTallisar_CODEC_Configuration codec;
    codec.IsdnNetwork = 6;
    codec.IsdnCountry = 23;
    // 255 is a special value in both fields: redial attempts select index 5 instead of a number,
    // and the restore time unchecks auto restore and leaves its edit field empty.
    codec.RedialAttempts = 255;
    codec.NetworkRestoreTime = 255;
    codec.IsdnNumbers[7] = "5551234";
    unit.StoreReceivedCodecConfiguration(codec);
    unit.StoreFeatures("430", (1u << 5) | (1u << 6), 0, 0, 0);
    Show(unit);
    unit.Status().ShowInterfaceSettings();
    // Network code 6 is found at index 2 and country code 23 at index 22; the combo boxes get
    // positions, not the codes stored in the record.
    EXPECT_EQ(view.Setting("cmbIsdnNetwork", "currentIndex"), QVariant(2));
    EXPECT_EQ(view.Setting("cmbIsdnCountry", "currentIndex"), QVariant(22));
    EXPECT_EQ(view.Setting("cmbIsdnCountry", "items").toStringList().size(), 24);
    EXPECT_EQ(view.Setting("cmbIsdnRedialAttempts", "currentIndex"), QVariant(5));
    EXPECT_EQ(view.Setting("chkNetworkAutoRestore", "checked"), QVariant(false));
    EXPECT_EQ(view.Setting("edtNetworkRestoreTime", "text"), QVariant(QString()));
    // The array counts from 0 and the controls from 1, so element 7 fills edtIsdnB8.
    EXPECT_EQ(view.Setting("edtIsdnB8", "text"), QVariant(QStringLiteral("5551234")));
    // SIP is added to the primary mode list and then selected by its text, so the selection does
    // not depend on the position the new entry gets.
    EXPECT_EQ(view.Setting("rgpPrimarySel", "addItem"), QVariant(QStringLiteral("SIP")));
    EXPECT_EQ(view.Setting("rgpPrimarySel", "currentText"), QVariant(QStringLiteral("SIP")));
    // Primary mode 4 selects the SIP tab and hides the IP tab. The ISDN tab is shown as well, so
    // it does not depend on ISDN being the primary mode.
    EXPECT_EQ(view.Setting("tshSIPConnect", "visible"), QVariant(true));
    EXPECT_EQ(view.Setting("tshIPConnect", "visible"), QVariant(false));
    EXPECT_EQ(view.Setting("tshIsdnSettings", "visible"), QVariant(true));
    EXPECT_EQ(view.Setting("pnlSetupLinesCassedo", "visible"), QVariant(false));
    unit.DetachView(&view);
}

// From a fake unit's status replies through the fast poll into the Current
// Alarms list.
class CodecAlarmRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Must come before the servers are opened. If opening fails, the assertion leaves SetUp,
        // GoogleTest skips the test body, and TearDown still runs.
        EnterPrivateNetwork();
        ASSERT_TRUE(computer.OpenServers());
        computer.StopEmulator();
        ConnectUnitAlarmSinks(alarms);
    }
    // Runs before the fixture's members are destroyed, so the sinks are cut while the alarm list
    // they report into still exists.
    void TearDown() override { DisconnectUnitAlarmSinks(); }
    bool Active(const QByteArray& text) const
    {
        // Looked up by unit, slot, code and text together, since the MCU alarms share code 254. A
        // cleared alarm stays in the list, so being found is not enough and its state must be
        // checked too.
        const TAlarmCollectionItem* item = alarms.Find(&unit, 9, 254, text);
        return item && item->State != asCleared;
    }
    ScopedUnitSinks sinks;
    TComputer computer;
    TAlarmCollection alarms;
    // Declared last and so destroyed first, while the computer and the alarm list are still there.
    TCodec unit { nullptr, utPellaro };
};

TEST_F(CodecAlarmRoad, CurrentAlarmsFollowTheFakeUnitsPsuBits)
{
    platform::ScopedManualClock clock(100000);
    // A Pellaro on its own loopback address: answers identity and status,
    // the status with the PSU and fan bits it is given.
    TFakeUnit fake("127.0.0.41");
    ASSERT_TRUE(fake.Bound());
    quint8 psuBits = 0x01;
    // psuBits is captured by reference and read at each reply, so assigning it later changes what
    // the next status reports. The hook must not outlive the variable.
    fake.ReplyHooks[2] = [&](const QByteArray&) { fake.Send(StatusFrame({ { 9, 3, psuBits } })); };
    // Lets the unit really send, so that its requests reach the fake unit; this must be set before
    // the unit is attached and opened.
    unit.CaptureOnly = false;
    unit.AttachToComputer(&computer, true);
    unit.Open("127.0.0.41");
    // The unit's own polling and fast poll (the manual clock stands in for
    // time) until the list shows Done.
    auto pollUntil = [&](const std::function<bool()>& done) {
        // Bounded, so an alarm that never arrives ends in a failed expectation instead of a hang.
        // The condition is tested before each step, so an already fulfilled one costs no time.
        for (int i = 0; i < 3000 && !done(); ++i) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            // The condition never holds, so events are processed for the full short wait, which
            // gives the socket traffic between the unit and the fake time to arrive.
            ProcessUntil([] { return false; }, 1);
        }
        return done();
    };
    EXPECT_TRUE(pollUntil([&] { return Active("PSU 1 Fail"); }));
    EXPECT_FALSE(Active("PSU 2 Fail"));
    psuBits = 0x0A;
    // 0x0A sets bits 1 and 3: PSU 1 has to clear while PSU 2 and fan 2 are raised. The three are
    // awaited together, so the check below looks at a finished change.
    EXPECT_TRUE(pollUntil([&] { return !Active("PSU 1 Fail") && Active("PSU 2 Fail") && Active("Fan 2 Stall"); }));
    EXPECT_FALSE(Active("Fan 1 Stall"));
    psuBits = 0;
    EXPECT_TRUE(pollUntil([&] { return !Active("PSU 2 Fail") && !Active("Fan 2 Stall"); }));
    // Cleared by now but still in the list, so Find must return it; the assertion guards the
    // access to its slot name.
    const TAlarmCollectionItem* psu2 = alarms.Find(&unit, 9, 254, "PSU 2 Fail");
    ASSERT_NE(psu2, nullptr);
    EXPECT_EQ(psu2->SlotName, "MCU");
}

} // namespace
