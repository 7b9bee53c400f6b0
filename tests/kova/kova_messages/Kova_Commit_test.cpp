// The commit of one slot against a fake rack: the checks in their order
// with their texts, and the datagrams with the time between them on the
// manual clock.
#include "kova/Kova_Commit.h"
#include "Unit_Test_Support.h"

#include "util/Console.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

namespace {

// One datagram as the commit handed it over, with the manual clock's reading at that moment.
// Type() reads byte 5, the one behind the five bytes "KOVA\0", so it needs a datagram of at least
// six bytes.
struct Sent {
    QByteArray Bytes;
    quint64 At;
    quint8 Type() const { return quint8(Bytes.at(5)); }
};

// Stands in for the rack and the user interface. Settings answer the queries, and calls with an
// effect are recorded for the test to read afterwards. Wait, Pause, Pump and ShowBusyProgress move
// the manual clock forward instead of sleeping, while Send leaves it alone, so the difference
// between two Sent::At values is the sum of the pauses asked for between them.
class FakeRack : public TKova_Commit_Host {
public:
    explicit FakeRack(platform::ManualClock& clock) : m_clock(clock) {}

    bool IsEmulated() const override { return Emulated; }
    QByteArray UnitAddress() const override { return Address; }
    bool AddressInUseByOtherUnit(const QByteArray& a) const override { return OtherUnits.contains(a); }
    QByteArray LastReceivedUnitName() const override { return LastName; }
    QByteArrayList SipUserErrors(int) const override { return UserErrors; }
    QByteArrayList PortRangeErrors(int) const override { return PortErrors; }
    // Questions and plain messages are both recorded, so a test can read the last text whatever
    // its kind. Answer counts for questions only; a plain message returns true even in a test that
    // answers no.
    bool Show(const TUnit_Commit_Prompt& p) override
    {
        Prompts.push_back(p);
        return p.IsQuestion() ? Answer : true;
    }
    void Send(const QByteArray& d) override { Datagrams.push_back({ d, m_clock.Now() }); }
    // The count is in steps of 10 ms: Wait(30) moves the clock by 300.
    void Wait(int count) override { m_clock.Advance(quint64(10 * count)); }
    void Pause() override { m_clock.Advance(30); }
    bool Pump(int stepMs, int steps) override
    {
        m_clock.Advance(quint64(stepMs * steps));
        return true;
    }
    // Text and maximum are joined into one entry, as in "Configuring IP Card... 3000". The clock
    // moves by the steps and not by the maximum, so a test has to check the displayed number and
    // the elapsed time separately.
    void ShowBusyProgress(const QByteArray& text, int maximum, int steps) override
    {
        BusyTexts += text + " " + QByteArray::number(maximum);
        m_clock.Advance(quint64(10 * steps));
    }
    bool WindowOpen() const override { return Window; }
    int SelectedSlot() const override { return Selected; }
    // Feature 14 of the control card's slot decides how many preset names are uploaded; the
    // control card test turns it off and gets the shorter datagram.
    bool HasFeature(int slot, int feature) const override { return slot == 9 && feature == 14 && Thirty; }
    TKova_Encode_Context EncodeContext(int) const override { return {}; }
    uint8_t LastReceivedBusAssignment(int) const override { return LastBus; }
    TKova_Sip_Server_Record SipServerRecord(int) const override { return Server; }
    void UploadSipAddressBook(int slot) override { BookUploads.append(slot); }
    void McuConfigurationSent(const TKova_MCU_Configuration&, bool nameChanged) override
    {
        NameChanged = nameChanged;
    }
    void MarkNotModified() override { ++NotModified; }

    bool Emulated = false;
    // The defaults let an ordinary commit through: no other unit holds an address, LastName equals
    // the UnitName that FitMcu stores, so the renaming question stays away, and Answer agrees to
    // whatever is asked. A case changes just the setting that its check looks at.
    QByteArray Address = "192.168.1.10";
    QByteArrayList OtherUnits;
    QByteArray LastName = "Rack";
    QByteArrayList UserErrors, PortErrors;
    bool Answer = true;
    bool Window = false;
    int Selected = 0;
    bool Thirty = true;
    uint8_t LastBus = 0;
    TKova_Sip_Server_Record Server;
    std::vector<TUnit_Commit_Prompt> Prompts;
    std::vector<Sent> Datagrams;
    QByteArrayList BusyTexts;
    QList<int> BookUploads;
    bool NameChanged = false;
    int NotModified = 0;

private:
    platform::ManualClock& m_clock;
};

// Model, clock and fake rack of one commit, with helpers that fit cards whose settings pass the
// checks. It is kept apart from the gtest fixture so that the table tests can build a new one for
// each row; otherwise prompts, datagrams and edits of one row would reach the next.
struct CommitSetup {
    void Fit(int slot, uint8_t type)
    {
        auto& s = model.CardStatus(slot);
        s.SlotNumber = uint8_t(slot);
        s.Present = 255;
        s.CardType = type;
    }
    void FitMcu(const QByteArray& address, const QByteArray& mask = "255.255.255.0")
    {
        Fit(9, 0);
        TKova_MCU_Configuration mcu;
        mcu.IPAddress = address;
        mcu.SubnetMask = mask;
        mcu.Gateway = "192.168.1.1";
        mcu.UnitName = "Rack";
        model.StoreConfiguration(9, mcu);
    }
    // The default silence timeout of 10 lies inside the accepted range of 4 to 65535 seconds. The
    // returned configuration is a copy: a test that changes it must store it again before the
    // commit can see the change.
    TKova_Codec_Configuration FitCodec(int slot, uint8_t type = 3, uint32_t silence = 10)
    {
        Fit(slot, type);
        TKova_Codec_Configuration c;
        c.CardType = type;
        c.SilenceTimeout = silence;
        model.StoreConfiguration(slot, c);
        return c;
    }
    // The bus byte has the form used in the datagram: 0 is off the bus, 1 is bus A, 2 is bus B.
    // The model holds a flag and an index from 0 instead, so 2 becomes { true, 1 }. The ports all
    // get the same valid addresses.
    void FitIP(int slot, uint8_t busByte = 1)
    {
        Fit(slot, 9);
        TKova_IP_Configuration ip;
        for (auto& p : ip.Ports) {
            p.Address = "10.0.0.2";
            p.SubnetMask = "255.255.255.0";
            p.Gateway = "10.0.0.1";
        }
        ip.Bus = { busByte != 0, uint8_t(busByte ? busByte - 1 : 0) };
        model.StoreConfiguration(slot, ip);
    }
    // The empty case is handled apart because back() on an empty vector is undefined; a commit
    // that showed nothing gives an empty text and a failed comparison instead.
    QByteArray LastText() const { return rack.Prompts.empty() ? QByteArray() : rack.Prompts.back().Text; }
    std::vector<quint8> Types() const
    {
        std::vector<quint8> t;
        for (const Sent& s : rack.Datagrams)
            t.push_back(s.Type());
        return t;
    }

    // The order of these members matters. They are constructed in the order of declaration, and
    // the rack keeps a reference to the clock, so the clock must come first; it is then also
    // destroyed last.
    platform::ScopedManualClock clock { 1000 };
    TKova_Card_Model model;
    FakeRack rack { clock.clock() };
};

// gtest constructs a new fixture object for each TEST_F, so model, clock and recorded calls start
// fresh in each test.
class KovaCommit : public ::testing::Test, public CommitSetup { };

TEST_F(KovaCommit, SubnetBroadcastAddressIsRefusedAndNothingSent)
{
    FitMcu("192.168.1.255");
    const TKova_Commit_Outcome o = RunCommit(model, 9, false, rack);
    EXPECT_EQ(o.FailedCheck, 2);
    EXPECT_EQ(LastText(), "Unit IP Address cannot be set to the subnet broadcast address");
    EXPECT_TRUE(rack.Prompts.back().Beep);
    EXPECT_TRUE(rack.Datagrams.empty());
}

// One row per refusal. The "emulated" row also has a broadcast address, which check 2 would
// refuse, and so shows that check 1 comes first. The silence limit in the text is 65535 seconds:
// 18 * 3600 + 12 * 60 + 15, which makes 65536 the first value refused.
TEST_F(KovaCommit, RefusalTextsInCheckOrder)
{
    struct Case {
        const char* Name;
        std::function<void(CommitSetup&)> Arrange;
        int Slot;
        int Check;
        QByteArray Text;
    };
    const Case cases[] = {
        { "emulated", [](CommitSetup& t) { t.rack.Emulated = true; t.FitMcu("192.168.1.255"); }, 9, 1,
            "This unit is emulated and therefore you cannot commit any changes to it." },
        { "invalid", [](CommitSetup& t) { t.FitMcu("192.168.1"); }, 9, 2, "Unit IP Address invalid: " },
        { "identifier", [](CommitSetup& t) { t.FitMcu("192.168.1.0"); }, 9, 2,
            "Unit IP Address cannot be set to the subnet identifier address" },
        { "in use", [](CommitSetup& t) { t.FitMcu("192.168.1.20"); t.rack.OtherUnits << "192.168.1.20"; }, 9, 3,
            "Configuration changes cannot be applied, because a Unit with the new IP Address: \r\n192.168.1.20 "
            "already exists in the Family Tree" },
        { "password", [](CommitSetup& t) {
              // The address is the rack's own and the name is unchanged; the two differing
              // passwords are what stops this commit.
              t.FitMcu("192.168.1.10");
              t.model.NewPasswordPending = true;
              t.model.NewUnitPassword = "a";
              t.model.NewUnitPasswordConfirmation = "b";
          }, 9, 5, "Unit password confirmation failed. The two entered passwords do not match." },
        { "gateway", [](CommitSetup& t) {
              t.FitIP(7);
              // Port 1 alone gets a gateway of three fields while port 0 stays valid, so the check
              // has to look beyond the first port.
              t.model.GetIPConfiguration(7)->Ports[1].Gateway = "10.0.0";
          }, 7, 6,
            "Gateway address settings for slot 7 are incorrect. Validator reported \"IP Address contains fewer "
            "than 4 dotted fields\"" },
        { "address", [](CommitSetup& t) {
              t.FitIP(8);
              t.model.GetIPConfiguration(8)->Ports[0].Address = "";
          }, 8, 6, "Transport IP address for slot 8 are incorrect. Validator reported \"IP Address is blank\"" },
        { "users", [](CommitSetup& t) { t.FitIP(7); t.rack.UserErrors << "one" << "two"; }, 7, 8,
            "Could not commmt the SIP users to the IP transport card due to the following reasons : \n\r\n\rone\r\n"
            "two\r\n\n\rPlease correct these errors or revert to a last known good configuration..." },
        { "ports", [](CommitSetup& t) { t.FitIP(7); t.rack.PortErrors << "overlap"; }, 7, 9,
            "Could not commmt the dynamic port ranges to the IP transport card due to the following reasons : "
            "\n\r\n\roverlap\r\n\n\rPlease correct these errors or revert to a last known good configuration..." },
        { "silence high", [](CommitSetup& t) { t.FitCodec(3, 3, 65536); }, 3, 12,
            "The silence detect timeout is too high. Maximum allowed is 18 hours, 12 minutes and 15 seconds" },
        { "silence low", [](CommitSetup& t) { t.FitCodec(3, 3, 3); }, 3, 12,
            "The silence detect timeout can have a minimum value of 4 seconds" },
        { "phase lock empty", [](CommitSetup& t) {
              // FitCodec has already stored the card without the lock, so the changed copy is
              // stored over it. Slot 3 stays empty here; the next row fills it with a card of type
              // 4 beside two of type 3 and gets the other text.
              auto c = t.FitCodec(1);
              c.PhaseLock = true;
              t.model.StoreConfiguration(1, c);
              t.FitCodec(2);
          }, 1, 13, "Cannot enable phase lock as three cards are not available in slots one, two and three." },
        { "phase lock types", [](CommitSetup& t) {
              auto c = t.FitCodec(1);
              c.PhaseLock = true;
              t.model.StoreConfiguration(1, c);
              t.FitCodec(2);
              t.FitCodec(3, 4);
          }, 1, 13, "Cannot enable phase lock as the cards in slots one, two and three are not of the same type." },
    };
    for (const Case& c : cases) {
        // A new setup for each row, since both the fitted cards and the recorded prompts would
        // otherwise carry over.
        CommitSetup t;
        c.Arrange(t);
        const TKova_Commit_Outcome o = RunCommit(t.model, c.Slot, true, t.rack);
        EXPECT_EQ(o.FailedCheck, c.Check) << c.Name;
        // Only the beginning is compared, because some texts go on after the listed part, such as
        // the validator's reason behind "Unit IP Address invalid: ".
        EXPECT_TRUE(t.LastText().startsWith(c.Text)) << c.Name << ": " << t.LastText().constData();
        EXPECT_TRUE(t.rack.Datagrams.empty()) << c.Name;
        EXPECT_FALSE(o.Sent);
    }
}

// The rack holds each NTP server as four address bytes: a host name (or
// any text that would not go out as typed) is refused before anything is
// sent, naming the edit; a blank edit means no server.
TEST_F(KovaCommit, NtpServerMustBeAnIPAddress)
{
    // Blanks are judged by position: an edit of two blanks counts as empty and a blank before the
    // address is accepted, but one behind it is refused. Named is the start of the expected text,
    // with the edit's content quoted exactly as typed.
    const struct {
        const char* Primary;
        const char* Secondary;
        bool Accepted;
        const char* Named;
    } cases[] = {
        { "", "", true, "" },
        { "10.0.0.5", "  ", true, "" },
        { " 10.0.0.5", "192.168.1.1", true, "" },
        { "pool.ntp.org", "", false, "NTP Server (primary) \"pool.ntp.org\"" },
        { "10.0.0.5", "time-b", false, "NTP Server (secondary) \"time-b\"" },
        { "10.0.0", "", false, "NTP Server (primary) \"10.0.0\"" },
        { "10.0.0.5 ", "", false, "NTP Server (primary) \"10.0.0.5 \"" },
        { "300.1.1.1", "", false, "NTP Server (primary) \"300.1.1.1\"" },
    };
    for (const auto& c : cases) {
        CommitSetup t;
        t.FitMcu("192.168.1.10");
        TKova_MCU_Configuration mcu;
        // The stored configuration is read back and only its NTP fields are changed, so address,
        // mask and name stay valid and the commit reaches check 15.
        ASSERT_TRUE(t.model.GetMCUConfiguration(mcu));
        mcu.NtpEnabled = true;
        mcu.NtpServer1 = c.Primary;
        mcu.NtpServer2 = c.Secondary;
        t.model.StoreConfiguration(9, mcu);
        const TKova_Commit_Outcome o = RunCommit(t.model, 9, false, t.rack);
        // FailedCheck 0 means that no check refused. The lines below describe a refusal and do not
        // apply to such a row.
        if (c.Accepted) {
            EXPECT_EQ(o.FailedCheck, 0) << c.Primary << "|" << c.Secondary << ": " << t.LastText().constData();
            continue;
        }
        EXPECT_EQ(o.FailedCheck, 15) << c.Primary << "|" << c.Secondary;
        EXPECT_TRUE(t.LastText().startsWith(c.Named)) << t.LastText().constData();
        EXPECT_TRUE(t.LastText().contains("IP addresses only")) << t.LastText().constData();
        EXPECT_TRUE(t.rack.Datagrams.empty());
    }
}

// A blank port 1 stops the commit only while something uses port 1: an
// enabled stream on it (or duplicated onto it) or the multicast back-up.
TEST_F(KovaCommit, BlankPort1IsCheckedOnlyWhenInUse)
{
    struct Case {
        const char* Name;
        std::function<void(CommitSetup&)> Arrange;
        bool Refused;
    };
    // Puts stream 4 of slot 7 on a port. Adding 128 to the port number duplicates the stream onto
    // the other port: 128 is port 0 duplicated and 129 is port 1 duplicated, so both use port 1.
    // The enable field is written as all ones or zero.
    auto onPort = [](CommitSetup& t, uint32_t port, bool enabled) {
        TKova_IP_Route s = t.model.GetStream(7, 4);
        s.SetU32(KovaRoute::Enabled, enabled ? 0xFFFFFFFF : 0);
        s.SetU32(KovaRoute::EthernetPort, port);
        t.model.SetStream(7, 4, s);
    };
    const Case cases[] = {
        { "unused", [](CommitSetup&) {}, false },
        { "stream on port 0", [&](CommitSetup& t) { onPort(t, 0, true); }, false },
        { "disabled stream on port 1", [&](CommitSetup& t) { onPort(t, 1, false); }, false },
        { "stream on port 1", [&](CommitSetup& t) { onPort(t, 1, true); }, true },
        { "port 0 duplicated", [&](CommitSetup& t) { onPort(t, 128, true); }, true },
        { "port 1 duplicated", [&](CommitSetup& t) { onPort(t, 129, true); }, true },
        { "multicast back-up", [](CommitSetup& t) { t.model.GetIPConfiguration(7)->DualPortBackup = true; }, true },
        { "mask typed", [](CommitSetup& t) { t.model.GetIPConfiguration(7)->Ports[1].SubnetMask = "255.0.0.0"; },
            true },
        { "reported unset", [](CommitSetup& t) {
              t.model.GetIPConfiguration(7)->Ports[1] = { "0.0.0.0", "0.0.0.0", "0.0.0.0", {}, {}, {} };
          }, false },
        { "reported unset, back-up on", [](CommitSetup& t) {
              t.model.GetIPConfiguration(7)->Ports[1] = { "0.0.0.0", "0.0.0.0", "0.0.0.0", {}, {}, {} };
              t.model.GetIPConfiguration(7)->DualPortBackup = true;
          }, true },
    };
    for (const Case& c : cases) {
        CommitSetup t;
        t.FitIP(7);
        // FitIP has filled port 1 as well, so it is emptied again. This must come before Arrange,
        // because some rows write their own values into port 1.
        t.model.GetIPConfiguration(7)->Ports[1] = {};
        c.Arrange(t);
        const int failed = CheckCommit(t.model, 7, false, t.rack);
        // Only check 6 is of interest, so the result is compared with 6 and not with 0.
        EXPECT_EQ(failed == 6, c.Refused) << c.Name << ": " << failed;
        if (c.Refused) {
            EXPECT_TRUE(t.LastText().startsWith("Transport IP address for slot 7 are incorrect.")) << c.Name;
        }
    }
}

// An empty address passes. Otherwise, with the record's first field false, the address needs
// "sip:" in upper or lower case and something behind it; with the field true, a plain "registrar"
// will do.
TEST_F(KovaCommit, SipServerAddressRule)
{
    struct Case {
        TKova_Sip_Server_Record Server;
        bool Passes;
    };
    const Case cases[] = {
        { { false, "sip:", "" }, false },
        { { false, "SIP:registrar.example.net", "" }, true },
        { { false, "registrar.example.net", "" }, false },
        { { true, "registrar", "" }, true },
        { { false, "", "" }, true },
    };
    for (const Case& c : cases) {
        CommitSetup t;
        t.FitIP(7);
        t.rack.Server = c.Server;
        const int check = CheckCommit(t.model, 7, false, t.rack);
        EXPECT_EQ(check == 0, c.Passes) << c.Server.ServerAddress.constData();
        if (!c.Passes) {
            EXPECT_EQ(check, 7);
            EXPECT_EQ(t.LastText(), "SIP Server Address is invalid");
        }
    }
}

// Each row brings the commit to one question and answers no. The number of that question must come
// back as FailedCheck, the box must be of the expected kind, and nothing may have been sent.
TEST_F(KovaCommit, QuestionsAnsweredNoEndTheCommit)
{
    struct Case {
        std::function<void(CommitSetup&)> Arrange;
        int Slot;
        bool Confirm;
        int Check;
        TUnit_Box Kind;
    };
    const Case cases[] = {
        { [](CommitSetup& t) {
              t.FitMcu("192.168.1.10");
              TKova_MCU_Configuration m;
              t.model.GetMCUConfiguration(m);
              m.AutoBackup = true;
              t.model.StoreConfiguration(9, m);
          }, 9, false, 4, TUnit_Box::ConfirmationYesNo },
        { [](CommitSetup& t) {
              t.FitMcu("192.168.1.10");
              // Neither password is filled in, so the two agree and pass check 5; the commit then
              // gets as far as question 10.
              t.model.NewPasswordPending = true;
          }, 9, false, 10, TUnit_Box::WarningYesNo },
        { [](CommitSetup& t) { t.FitMcu("192.168.1.10"); t.rack.LastName = "Old"; }, 9, false, 11,
            TUnit_Box::WarningYesNo },
        { [](CommitSetup& t) { t.FitCodec(4); }, 4, true, 14, TUnit_Box::InformationYesNo },
    };
    for (const Case& c : cases) {
        CommitSetup t;
        t.rack.Answer = false;
        c.Arrange(t);
        EXPECT_EQ(RunCommit(t.model, c.Slot, c.Confirm, t.rack).FailedCheck, c.Check);
        EXPECT_EQ(t.rack.Prompts.back().Kind, c.Kind);
        EXPECT_TRUE(t.rack.Datagrams.empty());
    }
}

// Type 5 carries the configuration and type 3 asks for it back at the end. Type 52 goes out only
// while the window is open, which the second commit shows by leaving it out. Each gap is 510 ms.
TEST_F(KovaCommit, VoiceCardSequenceAndTiming)
{
    Fit(5, 23);
    model.StoreConfiguration(5, TKova_Voice_Configuration {});
    rack.Window = true;
    const TKova_Commit_Outcome o = RunCommit(model, 5, false, rack);
    ASSERT_TRUE(o.Sent) << o.Error.constData();
    ASSERT_EQ(Types(), (std::vector<quint8> { 5, 53, 52, 3 }));
    // The eight header bytes and the slot byte, followed by a voice block of 57 bytes.
    EXPECT_EQ(rack.Datagrams[0].Bytes.size(), 66);
    EXPECT_EQ(rack.Datagrams[1].At - rack.Datagrams[0].At, 510u);
    EXPECT_EQ(rack.Datagrams[2].At - rack.Datagrams[1].At, 510u);
    EXPECT_EQ(rack.Datagrams[3].At - rack.Datagrams[2].At, 510u);
    EXPECT_EQ(rack.NotModified, 1);

    rack.Datagrams.clear();
    rack.Window = false;
    ASSERT_TRUE(RunCommit(model, 5, false, rack).Sent);
    EXPECT_EQ(Types(), (std::vector<quint8> { 5, 53, 3 }));
}

// When the bus differs from the one last received, the configuration goes out twice: first with
// bus byte 0, then 3000 ms later with the new bus. Sending the new bus at once would skip the step
// this test is there for.
TEST_F(KovaCommit, IPCardMovedBetweenBusesGoesOffTheBusFirst)
{
    FitIP(7, 2); // bus B now
    rack.LastBus = 1; // bus A as received
    model.IPTables(7).IPConfigurationEdited = true;
    model.IPTables(7).PortRanges = { 5004, 5100, 6000, 6100, 7000, 7100 };
    ASSERT_TRUE(RunCommit(model, 7, false, rack).Sent);
    ASSERT_EQ(Types(), (std::vector<quint8> { 5, 5, 47, 73, 53, 3 }));
    // The block starts at byte 9, behind the header and the slot byte, and its byte 1 is the bus.
    EXPECT_EQ(quint8(rack.Datagrams[0].Bytes[9 + 1]), 0); // off the bus
    EXPECT_EQ(quint8(rack.Datagrams[1].Bytes[9 + 1]), 2); // bus B
    EXPECT_EQ(rack.Datagrams[1].At - rack.Datagrams[0].At, 3000u);
    EXPECT_EQ(rack.BusyTexts, QByteArrayList { "Configuring IP Card... 3000" });
    EXPECT_FALSE(model.IPTables(7).IPConfigurationEdited);
}

// No configuration edit is marked, so no type 5 is sent. The user table takes six datagrams of
// type 46; the first two are 300 ms apart, and the last is followed by 330 ms, that is 300 and one
// Pause of 30. The address book appears only as a recorded upload call, because the fake sends
// nothing for it.
TEST_F(KovaCommit, IPCardTablesInOrderWithTheirPauses)
{
    FitIP(8);
    // A reference into the model, so the expectations at the end see the marks as the commit left
    // them.
    auto& tables = model.IPTables(8);
    tables.LocalSipUsersEdited = true;
    tables.SipAddressBookEdited = true;
    ASSERT_TRUE(RunCommit(model, 8, false, rack).Sent);
    EXPECT_EQ(Types(), (std::vector<quint8> { 46, 46, 46, 46, 46, 46, 47, 73, 53, 3 }));
    EXPECT_EQ(rack.Datagrams[1].At - rack.Datagrams[0].At, 300u);
    EXPECT_EQ(rack.Datagrams[6].At - rack.Datagrams[5].At, 330u);
    EXPECT_EQ(rack.Datagrams[7].At - rack.Datagrams[6].At, 30u);
    EXPECT_EQ(rack.BookUploads, QList<int> { 8 });
    EXPECT_FALSE(tables.LocalSipUsersEdited);
    EXPECT_FALSE(tables.SipAddressBookEdited);
}

// 70000 does not fit into 16 bits. The 47 has already gone out by then, but the 73 that follows it
// in the other IP commits does not, nor does anything after it. Edits must stay marked, so that
// they are not taken as sent.
TEST_F(KovaCommit, PortAboveRangeStopsTheSendingAndKeepsMarks)
{
    FitIP(7);
    auto& tables = model.IPTables(7);
    tables.PortRanges[2] = 70000;
    tables.SipAddressBookEdited = true;
    // The console may already hold such lines from earlier tests, so the count is compared with
    // the one taken before the commit.
    const int before = ConsoleLinesContaining("stopped");
    const TKova_Commit_Outcome o = RunCommit(model, 7, false, rack);
    EXPECT_FALSE(o.Sent);
    EXPECT_FALSE(o.Error.isEmpty());
    EXPECT_EQ(Types(), (std::vector<quint8> { 47 }));
    EXPECT_TRUE(tables.SipAddressBookEdited);
    EXPECT_EQ(rack.NotModified, 0);
    EXPECT_GT(ConsoleLinesContaining("stopped"), before);
}

// A commit of slot 1 with phase lock sends all three cards, the one that holds the lock last.
// Slots 2 and 3 are fitted with the same type as slot 1, as check 13 demands.
TEST_F(KovaCommit, PhaseLockSendsSlotsThreeTwoOne)
{
    auto c = FitCodec(1);
    c.PhaseLock = true;
    c.Code34 = 6;
    model.StoreConfiguration(1, c);
    FitCodec(2);
    FitCodec(3);
    rack.Selected = 1;
    ASSERT_TRUE(RunCommit(model, 1, false, rack).Sent);
    ASSERT_EQ(Types(), (std::vector<quint8> { 5, 5, 5, 53, 3 }));
    // Offsets in the datagram: the slot stands at byte 8 and the block begins at 9, so w34 and w47
    // are bytes 34 and 47 of the block. Bit 0 of byte 47 is set for slot 1 and clear for slot 3.
    const int slotByte = 8, w34 = 9 + 34, w47 = 9 + 47;
    EXPECT_EQ(quint8(rack.Datagrams[0].Bytes[slotByte]), 3);
    EXPECT_EQ(quint8(rack.Datagrams[1].Bytes[slotByte]), 2);
    EXPECT_EQ(quint8(rack.Datagrams[2].Bytes[slotByte]), 1);
    EXPECT_EQ(quint8(rack.Datagrams[0].Bytes[w47]) & 1, 0);
    EXPECT_EQ(quint8(rack.Datagrams[2].Bytes[w47]) & 1, 1);
    EXPECT_EQ(quint8(rack.Datagrams[0].Bytes[w34]), 5);
    EXPECT_EQ(quint8(rack.Datagrams[2].Bytes[w34]), 6);
    EXPECT_EQ(rack.Datagrams[1].At - rack.Datagrams[0].At, 100u);
}

// The three edits go out in a fixed order: configuration, password, preset names. Their marks are
// cleared afterwards, so the second commit of the same model has nothing but the 53 left to send.
TEST_F(KovaCommit, McuSlotSendsBlockPasswordAndPresetNames)
{
    FitMcu("192.168.1.10");
    model.McuConfigurationEdited = true;
    model.NewPasswordPending = true;
    // Both fields get the same text; if they differed, check 5 would refuse the commit before
    // anything was sent.
    model.NewUnitPassword = model.NewUnitPasswordConfirmation = "new-pass";
    model.PresetNamesEdited = true;
    rack.Thirty = false;
    ASSERT_TRUE(RunCommit(model, 9, false, rack).Sent);
    ASSERT_EQ(Types(), (std::vector<quint8> { 5, 103, 58, 53, 3 }));
    EXPECT_EQ(rack.Datagrams[1].Bytes.mid(8, 8), "new-pass");
    // Twenty names of 33 bytes behind the eight header bytes: 8 + 20 * 33 = 668.
    EXPECT_EQ(rack.Datagrams[2].Bytes.size(), 668);
    EXPECT_FALSE(model.NewPasswordPending);
    EXPECT_FALSE(model.PresetNamesEdited);
    EXPECT_FALSE(model.McuConfigurationEdited);

    // Nothing edited on the control card: no configuration request at the end.
    rack.Datagrams.clear();
    ASSERT_TRUE(RunCommit(model, 9, false, rack).Sent);
    EXPECT_EQ(Types(), (std::vector<quint8> { 53 }));
}

} // namespace
