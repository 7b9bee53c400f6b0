// The Dunmore Lite message set: the datagrams the unit object sends (length,
// length word, payload), the replies it takes and those it drops, the
// address-book upload, the reconnect after a system-control write, and a
// whole configuration fetch from a unit on the test's own network.
#include "dunmore_lite/DLite.h"
#include "dunmore_lite/DLite_Messages.h"

#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

using TUnit = TCapturing<TDLite>;

// Builds a reply payload from its leading bytes, usually the slot, and the record after them. Each
// int is cut to one byte, so { 8, 1 } adds exactly two bytes.
QByteArray WithHead(std::initializer_list<int> head, const QByteArray& record)
{
    QByteArray bytes;
    for (int b : head)
        bytes.append(char(b));
    return bytes + record;
}

// The address is the one the fixture opens the unit at, so taking in this record alone moves the
// unit nowhere. ControlValue91 is a marker the fetch over the network looks for at the end.
QByteArray McuWire()
{
    TDLite_MCU_Configuration c;
    c.IPAddress = "10.1.1.1";
    c.SubnetMask = "255.255.255.0";
    c.ControlValue91 = 10;
    return TDLite_MCU_Record::Encode(c);
}
// The address of the first route is filled in whether or not the route is enabled, so the two
// flags alone make the difference between variants.
QByteArray IPWire(bool receive = false, bool route1 = false)
{
    TDLite_IP_Configuration c;
    c.ReceiveEnabled = receive;
    c.Routes[0].Enabled = route1;
    c.Routes[0].Address = "10.2.2.2";
    return TDLite_IP_Record::Encode(c);
}
// The first byte of the record is the card type, overwritten after encoding. Types 4 and 6 are
// accepted in these tests, 7 is refused.
QByteArray AudioWire(int type = 4)
{
    QByteArray wire = TDLite_Audio_Record::Encode({}, {});
    wire[0] = char(type);
    return wire;
}
QByteArray AuxWire()
{
    TDLite_Aux_Configuration c;
    c.BaudCode = 4;
    return TDLite_Aux_Record::Encode(c);
}
QByteArray EntryWire(int index, const QByteArray& uri)
{
    return TDLite_SIP_Address_Entry::Encode({ uint32_t(index), uri });
}

class DLiteMessages : public ::testing::Test {
protected:
    void SetUp() override { unit.Open("10.1.1.1"); }
    // Brings the unit to the state after a successful fetch by delivering one reply for each of
    // its four cards. The ASSERT lines end only this helper and not the calling test, though the
    // test is then marked as failed.
    void ReceiveRecords()
    {
        Deliver(unit, Frame(3, WithHead({ 9 }, McuWire())));
        Deliver(unit, Frame(3, WithHead({ 8 }, IPWire())));
        Deliver(unit, Frame(3, WithHead({ 1 }, AudioWire())));
        Deliver(unit, Frame(3, WithHead({ 6 }, AuxWire())));
        ASSERT_NE(unit.McuConfiguration(), nullptr);
        ASSERT_NE(unit.IPConfiguration(), nullptr);
        ASSERT_NE(unit.GetAudioCardRecord(), nullptr);
        ASSERT_NE(unit.AuxConfiguration(), nullptr);
    }
    // (type, byte 8) of each datagram sent.
    std::vector<std::pair<int, int>> TypesAndSlots() const
    {
        std::vector<std::pair<int, int>> sent;
        // A datagram of 8 bytes or fewer has no byte 8 and is listed with -1, so it cannot be
        // mistaken for slot 0.
        for (const SentDatagram& d : unit.Sent)
            sent.push_back({ d.Type(), d.Bytes.size() > 8 ? quint8(d.Bytes[8]) : -1 });
        return sent;
    }

    ScopedUnitSinks sinks;
    TUnit unit;
};

TEST_F(DLiteMessages, EachMessageHasItsLengthAndLengthWord)
{
    ReceiveRecords();
    // The stored index is 0 on purpose: the expected bytes 00000003 show that the index sent comes
    // from the place in the book, not from the entry.
    unit.AddressBook[3].Entry = { 0, "sip:three@host" };
    struct Case {
        const char* Name;
        std::function<bool()> Send;
        int Type;
        int Length;
        const char* Word; // bytes 6-7
        const char* Head; // from byte 8
    };
    // The word in bytes 6-7 has no single rule, so each message lists its own. The system control
    // write of 217 bytes carries 217 (d9), while the IP transport write of 125 carries 126 (7e),
    // and the address book write of 78 carries 69 (45). A shared formula would break some of them.
    const Case cases[] = {
        { "system control", [&] { return unit.SendMcuRecord(); }, 5, 217, "00 d9", "09 00 00 3f" },
        { "IP transport", [&] { return unit.SendIPRecord(); }, 5, 125, "00 7e", "08 09" },
        { "audio", [&] { return unit.SendAudioRecord(); }, 5, 65, "00 42", "01 03" },
        { "aux", [&] { return unit.SendAuxRecord(); }, 5, 25, "00 1a", "06 0b" },
        { "IP statistics", [&] { return unit.RequestIPStatistics(); }, 8, 9, "01 00", "09" },
        { "address book entry", [&] { return unit.RequestAddressBookEntry(8, 5); }, 40, 10, "01 00", "08 05" },
        { "address book write", [&] { return unit.SendAddressBookEntry(8, 3); }, 41, 78, "00 45",
            "08 03 00000003 7369703a" },
        { "local user", [&] { return unit.RequestLocalSipUser(8, 0); }, 45, 10, "00 00", "08 00" },
        { "local user write", [&] { return unit.SendLocalSipUser(8); }, 46, 102, "00 66", "08 00" },
        { "server write", [&] { return unit.SendSipServer(8, { true, "sip:s", "pw" }); }, 47, 118, "00 76",
            "08 ff 7369703a73 00" },
        { "server", [&] { return unit.RequestSipServer(8); }, 48, 9, "00 00", "08" },
        { "dial", [&] { return unit.SendSipCallCommand(0, 1); }, 49, 11, "00 00", "08 00 01" },
        { "port ranges write", [&] { return unit.SendPortRanges(8, { 5070, 5133, 1, 2, 3, 4 }); }, 73, 21, "00 15",
            "08 13ce 140d" },
        { "port ranges", [&] { return unit.RequestPortRanges(8); }, 74, 9, "01 00", "08" },
        { "preferences write", [&] { return unit.SendAlgorithmPreferences(8, {}); }, 75, 74, "00 40", "08 01" },
        { "preferences", [&] { return unit.RequestAlgorithmPreferences(8); }, 77, 10, "00 00", "08 01" },
    };
    for (const Case& c : cases) {
        // Cleared for each case, so that the count of one below belongs to this message alone.
        unit.Sent.clear();
        ASSERT_TRUE(c.Send()) << c.Name;
        ASSERT_EQ(unit.Sent.size(), 1u) << c.Name;
        const QByteArray& d = unit.Sent[0].Bytes;
        EXPECT_EQ(d.size(), c.Length) << c.Name;
        // The length 5 is given explicitly because the zero after the four letters is part of the
        // header and would otherwise be lost.
        EXPECT_EQ(d.left(6), QByteArray("KOVA\0", 5) + char(c.Type)) << c.Name;
        EXPECT_EQ(Hex(d.mid(6, 2)), Hex(FromHex(c.Word))) << c.Name;
        const QByteArray head = FromHex(c.Head);
        // Only as many bytes are compared as the case lists, so a short Head checks just the start
        // of the payload.
        EXPECT_EQ(Hex(d.mid(8, head.size())), Hex(head)) << c.Name;
    }
}

TEST_F(DLiteMessages, AWriteNeedsTheUnitsClientAndAWholeRecord)
{
    ReceiveRecords();
    TDLite_MCU_Configuration edited = *unit.McuConfiguration();
    edited.ControlValue91 = 9999; // x 12 does not fit its word
    // The setter takes the value although it cannot be sent: 9999 x 12 = 119988 is more than a
    // 16-bit word holds. The range is checked when the record is encoded, so it is the send that
    // fails, and the console names the field.
    ASSERT_TRUE(unit.SetMcuConfiguration(edited));
    EXPECT_FALSE(unit.SendMcuRecord());
    EXPECT_GT(ConsoleLinesContaining("ControlValue91"), 0);

    // A read-only view sends no write and stores no edit.
    unit.SetReadOnlyView(true);
    unit.Sent.clear();
    // Gives the upload something to send. The flag must survive the refusal, or the entry would be
    // taken as written although nothing left the program.
    unit.AddressBook[1].Changed = true;
    EXPECT_FALSE(unit.SendAuxRecord());
    EXPECT_FALSE(unit.SendLocalSipUser(8));
    EXPECT_FALSE(unit.UploadAddressBook(8));
    // Refused even though the values are the unit's own: the setter looks at the view, not at what
    // has changed.
    EXPECT_FALSE(unit.SetAuxConfiguration(*unit.AuxConfiguration()));
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_TRUE(unit.AddressBook[1].Changed);
    // Writing is allowed again, so the refusals that follow come from the inactive unit alone.
    unit.SetReadOnlyView(false);

    unit.SetActive(false);
    EXPECT_FALSE(unit.SendAuxRecord());
    EXPECT_FALSE(unit.SendIPRecord());
    // An inactive unit refuses plain requests as well as writes.
    EXPECT_FALSE(unit.RequestIPStatistics());
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_TRUE(unit.McuEdited); // the edit stays pending
}

TEST_F(DLiteMessages, TheIPWriteRemembersWhatTheUnitNowRuns)
{
    // A received record already sets both flags: receive on, first route off.
    Deliver(unit, Frame(3, WithHead({ 8 }, IPWire(true, false))));
    EXPECT_TRUE(unit.ReceiveActiveSent);
    EXPECT_FALSE(unit.TransmitActiveSent);
    TDLite_IP_Configuration ip = *unit.IPConfiguration();
    // Both flags are turned the opposite way, so one that went stale or was swapped with the other
    // would show.
    ip.ReceiveEnabled = false;
    ip.Routes[0].Enabled = true;
    ASSERT_TRUE(unit.SetIPCardConfiguration(ip));
    ASSERT_TRUE(unit.SendIPRecord());
    EXPECT_FALSE(unit.ReceiveActiveSent);
    EXPECT_TRUE(unit.TransmitActiveSent);
}

TEST_F(DLiteMessages, ConfigurationRepliesForOtherSlotsOrCardsAreIgnored)
{
    struct Case {
        const char* Name;
        QByteArray Payload;
    };
    // The first four records are well formed and only their slot is wrong; the last has a proper
    // slot but a card type the unit does not take.
    const Case cases[] = {
        { "audio for slot 2", WithHead({ 2 }, AudioWire()) },
        { "aux for slot 5", WithHead({ 5 }, AuxWire()) },
        { "system control for slot 0", WithHead({ 0 }, McuWire()) },
        { "slot 10", WithHead({ 10 }, AuxWire()) },
        { "card type 7", WithHead({ 1 }, AudioWire(7)) },
    };
    for (const Case& c : cases)
        Deliver(unit, Frame(3, c.Payload));
    // Checked after all deliveries and over the whole range, so a record stored under an
    // unexpected slot is found too.
    for (int slot = 1; slot <= 9; ++slot)
        EXPECT_FALSE(unit.IsSlotOccupied(slot)) << slot;
}

TEST_F(DLiteMessages, AShortReplyIsDroppedWithAConsoleLine)
{
    ReceiveRecords();
    // Copies, not pointers, so that the later comparison sees any change a short reply made to the
    // stored records.
    const TDLite_MCU_Configuration mcu = *unit.McuConfiguration();
    const TDLite_IP_Configuration ip = *unit.IPConfiguration();
    const TDLite_Audio_Configuration audio = *unit.GetAudioCardRecord();
    const TDLite_Aux_Configuration aux = *unit.AuxConfiguration();
    struct Case {
        const char* Name;
        int Type;
        QByteArray Payload; // whole; sent one byte short
    };
    TDLite_Local_SIP_User_Record user { 1, "sip:me@here", "hunter22" };
    // Card replies are filled with 0x11, unlike what ReceiveRecords stored, so a partly read
    // record would show. Their first record byte is then set to a card type, so the reply fails on
    // its length and not on its type.
    const Case cases[] = {
        { "system control", 3, WithHead({ 9 }, QByteArray(208, '\x11')).replace(1, 1, "\0", 1) },
        { "IP transport", 3, WithHead({ 8 }, QByteArray(116, '\x11')).replace(1, 1, "\x09", 1) },
        { "audio", 3, WithHead({ 1 }, QByteArray(56, '\x11')).replace(1, 1, "\x02", 1) },
        { "aux", 3, WithHead({ 6 }, QByteArray(16, '\x11')).replace(1, 1, "\x0b", 1) },
        { "address book", 40, WithHead({ 8 }, EntryWire(2, "sip:two@x")) },
        { "local user", 45, WithHead({ 8 }, TDLite_Local_SIP_User_Record::Encode(user)) },
        { "server", 48, WithHead({ 8 }, TDLite_SIP_Server_Record::Encode({ true, "sip:srv", "hunter22" })) },
        { "line states", 60, WithHead({ 8 }, QByteArray(32, '\x03')) },
        { "port ranges", 74, WithHead({ 8 }, QByteArray(12, '\x05')) },
        { "preferences", 77, WithHead({ 8, 1 }, QByteArray(64, '\x01')) },
        { "acknowledgement", 5, WithHead({ 9 }, QByteArray("DONE\0", 5)) },
    };
    int statsReports = 0;
    unit.OnReceiveSipStats = [&](TAbstractQelUnit*) { ++statsReports; };
    const QByteArray addressBefore = unit.IPAddress();
    for (const Case& c : cases) {
        // The count is taken before each delivery, because a case must add exactly one line: none
        // would hide the loss, two would report it twice.
        const int before = ConsoleLinesContaining("Dropped the");
        Deliver(unit, Frame(quint8(c.Type), c.Payload.left(c.Payload.size() - 1)));
        EXPECT_EQ(ConsoleLinesContaining("Dropped the"), before + 1) << c.Name;
    }
    EXPECT_EQ(*unit.McuConfiguration(), mcu);
    EXPECT_EQ(*unit.IPConfiguration(), ip);
    EXPECT_EQ(*unit.GetAudioCardRecord(), audio);
    EXPECT_EQ(*unit.AuxConfiguration(), aux);
    // Nothing in this test filled these records before, so unchanged means equal to a default-made
    // one.
    EXPECT_EQ(unit.AddressBook[2], TDLite_Address_Book_Slot {});
    EXPECT_EQ(unit.LocalSipUser, TDLite_Local_SIP_User_Record {});
    EXPECT_EQ(unit.SipServer, TDLite_SIP_Server_Address_Configuration {});
    EXPECT_EQ(unit.SipLineStates, TDLite_SIP_Line_States {});
    EXPECT_EQ(unit.PortRanges, TDLite_Port_Ranges {});
    EXPECT_EQ(unit.AlgorithmPreferences, TDLite_Algorithm_Preferences {});
    // Line states that arrive incomplete must not be announced to the listener either.
    EXPECT_EQ(statsReports, 0);
    // The short acknowledgement still holds all four letters of DONE and lacks only the closing
    // zero; even so it must not make the unit reconnect.
    EXPECT_EQ(unit.IPAddress(), addressBefore);
}

TEST_F(DLiteMessages, SipRepliesFillTheSipRecords)
{
    // Two neighbours are flagged so the test can tell that a reply clears only the entry it names.
    unit.AddressBook[6].Changed = unit.AddressBook[7].Changed = true;
    Deliver(unit, Frame(40, WithHead({ 8 }, EntryWire(7, "sip:seven@host"))));
    EXPECT_EQ(unit.AddressBook[7].Entry, (TDLite_SIP_Address_Entry { 7, "sip:seven@host" }));
    EXPECT_FALSE(unit.AddressBook[7].Changed);
    EXPECT_TRUE(unit.AddressBook[6].Changed);
    // Index 253 lies past the end of the book. It must be dropped and not squeezed into the last
    // place, 252.
    Deliver(unit, Frame(40, WithHead({ 8 }, EntryWire(253, "sip:none@host"))));
    EXPECT_EQ(unit.AddressBook[252], TDLite_Address_Book_Slot {});

    // Six 16-bit words, high byte first: 13ce is 5070, 140d is 5133, 0fa0 is 4000, and so on in
    // the order of the struct.
    Deliver(unit, Frame(74, WithHead({ 8 }, FromHex("13ce 140d 0fa0 1194 140e 148e"))));
    EXPECT_EQ(unit.PortRanges, (TDLite_Port_Ranges { 5070, 5133, 4000, 4500, 5134, 5262 }));

    TAbstractQelUnit* reported = nullptr;
    unit.OnReceiveSipStats = [&](TAbstractQelUnit* u) { reported = u; };
    QByteArray lines(32, '\0');
    // The first line state takes four bytes: 03, 00 and the word 0010, which is 16.
    lines.replace(0, 4, FromHex("03000010"));
    Deliver(unit, Frame(60, WithHead({ 8 }, lines)));
    EXPECT_EQ(unit.SipLineStates[0], (TDLite_SIP_Line_State { 3, 0, 16 }));
    EXPECT_EQ(reported, &unit);

    QByteArray prefs(64, '\0');
    // Read as two single bytes, the word 0020 and two more single bytes.
    prefs.replace(0, 6, FromHex("01 03 0020 01 02"));
    Deliver(unit, Frame(77, WithHead({ 8, 1 }, prefs)));
    EXPECT_EQ(unit.AlgorithmPreferences[0], (TDLite_Algorithm_Preference { 1, 3, 0x20, 1, 2 }));
}

TEST_F(DLiteMessages, PasswordsTravelUnchangedAndNeverReachTheConsole)
{
    const QByteArray userPassword = "quietLynx7";
    const QByteArray serverPassword = "darkOtter9";
    // Laid out by hand instead of with Encode, because the index has its high byte first when
    // received and its low byte first when sent. The index takes bytes 0-3, the address 64 bytes
    // from 4, and the password the rest from 68.
    QByteArray user(92, '\0');
    user.replace(0, 4, FromHex("00000005"));
    user.replace(4, 9, "sip:me@pc");
    user.replace(68, userPassword.size(), userPassword);
    Deliver(unit, Frame(45, WithHead({ 8 }, user)));
    EXPECT_EQ(unit.LocalSipUser.Index, 5u);
    EXPECT_EQ(unit.LocalSipUser.Password, userPassword);
    Deliver(unit, Frame(48, WithHead({ 8 }, TDLite_SIP_Server_Record::Encode({ false, "sip:srv", serverPassword }))));
    EXPECT_EQ(unit.SipServer.ServerPassword, serverPassword);

    // Sent back as received; the index low byte first, as the unit reads it.
    ASSERT_TRUE(unit.SendLocalSipUser(8));
    ASSERT_TRUE(unit.SendSipServer(8, unit.SipServer));
    ASSERT_EQ(unit.Sent.size(), 2u);
    QByteArray expectedUser = user;
    expectedUser.replace(0, 4, FromHex("05000000"));
    // The comparison starts at 10 for the user, after the header, the slot and one more byte, but
    // at 9 for the server, whose message has only the slot there.
    EXPECT_EQ(unit.Sent[0].Bytes.mid(10), expectedUser);
    EXPECT_EQ(unit.Sent[1].Bytes.mid(9), TDLite_SIP_Server_Record::Encode(unit.SipServer));

    // Short replies and refused sends report, without the secrets.
    Deliver(unit, Frame(45, WithHead({ 8 }, user.left(80))));
    // Both replies are cut short. The user record was cut at 80 of its 92 bytes, where its
    // ten-byte password, ending at 78, had already arrived whole, so printing the dropped bytes
    // would reveal it.
    Deliver(unit, Frame(48, WithHead({ 8 }, TDLite_SIP_Server_Record::Encode(unit.SipServer).left(100))));
    // A slot of 300 does not fit in one byte, so the send is refused; this path must not print the
    // record either.
    EXPECT_FALSE(unit.SendSipServer(300, unit.SipServer));
    EXPECT_EQ(ConsoleLinesContaining(userPassword), 0);
    EXPECT_EQ(ConsoleLinesContaining(serverPassword), 0);
}

TEST_F(DLiteMessages, TheUploadSendsTheChangedEntriesItCovers)
{
    TManualSteps steps;
    // Both entries are flagged, but only number 3 lies in the part of the book this upload covers.
    unit.AddressBook[3] = { { 0, "sip:three@host" }, true };
    unit.AddressBook[20] = { { 0, "sip:twenty@host" }, true };
    ASSERT_TRUE(unit.UploadAddressBook(8));
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(unit.Sent[0].Type(), 41);
    EXPECT_EQ(Hex(unit.Sent[0].Bytes.mid(8, 6)), Hex(FromHex("08 03 00000003")));
    EXPECT_FALSE(unit.AddressBook[3].Changed);
    // An entry the upload does not cover keeps its flag, so the edit is not lost and still counts
    // as unsent.
    EXPECT_TRUE(unit.AddressBook[20].Changed);
}

TEST_F(DLiteMessages, AcceptedSystemControlWriteReconnectsAtTheWrittenAddress)
{
    TManualSteps steps;
    ReceiveRecords();
    TDLite_MCU_Configuration mcu = *unit.McuConfiguration();
    // Differs from the address the unit was opened at, so a reconnect shows up in IPAddress().
    mcu.IPAddress = "10.1.1.77";
    ASSERT_TRUE(unit.SetMcuConfiguration(mcu));
    // An edit not yet written is not where the unit goes.
    Deliver(unit, Frame(5, WithHead({ 9 }, QByteArray("DONE\0", 5))));
    EXPECT_EQ(unit.IPAddress(), "10.1.1.1");
    EXPECT_TRUE(unit.Active());
    // From here a write is pending, and only now may an acknowledgement move the unit.
    ASSERT_TRUE(unit.SendMcuRecord());
    struct Case {
        const char* Name;
        QByteArray Payload;
        const char* Address;
    };
    // The order matters: the two replies that must change nothing come first, while the write is
    // still pending. After the matching DONE the unit is already at the new address, and they
    // would prove nothing.
    const Case cases[] = {
        { "another text", WithHead({ 9 }, QByteArray("FAIL\0", 5)), "10.1.1.1" },
        { "another slot", WithHead({ 8 }, QByteArray("DONE\0", 5)), "10.1.1.1" },
        { "DONE for slot 9", WithHead({ 9 }, QByteArray("DONE\0", 5)), "10.1.1.77" },
    };
    for (const Case& c : cases) {
        Deliver(unit, Frame(5, c.Payload));
        EXPECT_EQ(unit.IPAddress(), c.Address) << c.Name;
        EXPECT_TRUE(unit.Active()) << c.Name;
    }
}

// The order of a whole configuration fetch for a unit with every card.
std::vector<std::pair<int, int>> FullFetch()
{
    // Pairs of message type and slot: system control, IP transport, SIP server and local user,
    // then the address book, preferences and port ranges, and last the audio and aux cards.
    std::vector<std::pair<int, int>> order { { 3, 9 }, { 3, 8 }, { 48, 8 }, { 45, 8 } };
    // The entry number is in byte 9, which the pairs leave out, so the 22 requests look alike
    // here.
    for (int i = 0; i < 22; ++i)
        order.push_back({ 40, 8 });
    order.insert(order.end(), { { 77, 8 }, { 74, 8 }, { 3, 1 }, { 3, 6 } });
    return order;
}

TEST_F(DLiteMessages, TheUnitsChangeNoticeFetchesEveryFittedCardAgain)
{
    unit.RefreshAll = true;
    // Byte 1 of a card's status marks it as fitted; any value but 0 will do, so 1 serves as well
    // as the 0xFF a unit sends.
    for (int slot : { 1, 6, 8, 9 })
        unit.CardStatus[size_t(slot)][1] = 1;
    // One notice without payload sets off all 30 requests. They are sent at once, with no wait for
    // a reply between them.
    Deliver(unit, Frame(76));
    EXPECT_EQ(TypesAndSlots(), FullFetch());

    // Without an IP card nothing of SIP is asked.
    unit.Sent.clear();
    // Taking out the IP card removes 27 requests: its own record and all of the SIP ones. The aux
    // card removes one more, which leaves system control and audio.
    unit.CardStatus[8][1] = 0;
    unit.CardStatus[6][1] = 0;
    Deliver(unit, Frame(76));
    EXPECT_EQ(TypesAndSlots(), (std::vector<std::pair<int, int>> { { 3, 9 }, { 3, 1 } }));
}

// ---- A unit on the test's own network --------------------------------------------------

constexpr const char* HostAddress = "10.77.43.1";
constexpr const char* UnitAddress = "10.77.43.2";

// Runs the same unit class against a fake unit over a network. The fake records each request and
// answers through the hooks below, chosen by message type.
class DLiteOnTheWire : public TUnitOnTheWire<TUnit, TWireRealClock> {
protected:
    DLiteOnTheWire() : TUnitOnTheWire(HostAddress, UnitAddress) { }
    void SetUp() override
    {
        TUnitOnTheWire::SetUp();
        // A failed ASSERT in the base SetUp only returns from that function, so it has to be asked
        // for here before the fake is used.
        if (HasFatalFailure())
            return;
        StartFake("D0000043").AnswerNothing();
        auto answer = [this](quint8 type, QByteArray payload) {
            // The hook runs long after this call has returned, so type and payload are captured by
            // value; the fixture behind this outlives it.
            fake->ReplyHooks[type] = [this, type, payload](const QByteArray&) { fake->Send(Frame(type, payload)); };
        };
        // One message type serves all cards, so the slot in byte 8 picks the record. Both IP flags
        // are on and the audio card is type 6, so the test can tell these values from the
        // defaults.
        fake->ReplyHooks[3] = [this](const QByteArray& request) {
            const int slot = quint8(request.at(8));
            const QByteArray record = slot == 9 ? McuWire() : slot == 8 ? IPWire(true, true)
                : slot == 1                     ? AudioWire(6)
                                                : AuxWire();
            fake->Send(Frame(3, WithHead({ slot }, record)));
        };
        // The index is echoed in the text as well, so an entry stored in the wrong place can be
        // recognised.
        fake->ReplyHooks[40] = [this](const QByteArray& request) {
            const int index = quint8(request.at(9));
            fake->Send(Frame(40, WithHead({ 8 }, EntryWire(index, "sip:entry" + QByteArray::number(index) + "@x"))));
        };
        QByteArray user(92, '\0');
        // An index of 00000102 uses two different bytes, so a swapped byte order would not give
        // 0x102.
        user.replace(0, 10, FromHex("00000102 7369703a6d65"));
        answer(45, WithHead({ 8 }, user));
        answer(48, WithHead({ 8 }, TDLite_SIP_Server_Record::Encode({ true, "sip:server@x", "spw" })));
        answer(74, WithHead({ 8 }, FromHex("13ce 140d 0fa0 1194 140e 148e")));
        answer(77, WithHead({ 8, 1 }, QByteArray(64, '\x01')));
        unit.RefreshAll = true;
        OpenUnit();
        // The fake answers no status request, so the fitted cards are entered by hand; without
        // them the fetch would skip audio, IP and aux.
        for (int slot : { 1, 6, 8, 9 })
            unit.CardStatus[size_t(slot)][1] = 1;
    }
};

TEST_F(DLiteOnTheWire, AWholeFetchAsksInOrderAndTheRepliesFillTheRecords)
{
    unit.RequestAllConfiguration();
    // Waits for the replies that come late in the fetch: the aux record asked for last, the last
    // address book entry, and the final port word, 148e = 5262.
    ASSERT_TRUE(ProcessUntil([&] {
        return unit.AuxConfiguration() && unit.AddressBook[21].Entry.Index == 21 && unit.PortRanges.FecTo == 5262;
    }));
    std::vector<std::pair<int, int>> asked;
    const std::set<int> fetches { 3, 40, 45, 48, 74, 77 };
    // The unit also sends other messages of its own while it is open, so only the types of the
    // fetch are kept. Requests too short to hold a slot byte are skipped before byte 8 is read.
    for (const QByteArray& r : fake->Requests)
        if (r.size() > 8 && fetches.count(quint8(r.at(5))))
            asked.push_back({ quint8(r.at(5)), quint8(r.at(8)) });
    // Equality of the whole list also rules out a request that was sent twice or left out.
    EXPECT_EQ(asked, FullFetch());

    ASSERT_NE(unit.McuConfiguration(), nullptr);
    EXPECT_EQ(unit.McuConfiguration()->ControlValue91, 10);
    ASSERT_NE(unit.IPConfiguration(), nullptr);
    EXPECT_EQ(unit.IPConfiguration()->Routes[0].Address, "10.2.2.2");
    EXPECT_TRUE(unit.TransmitActiveSent);
    ASSERT_NE(unit.GetAudioCardRecord(), nullptr);
    EXPECT_TRUE(unit.AudioIsType6);
    // This pointer needs no check of its own, since the wait above ended only once it was set.
    EXPECT_EQ(unit.AuxConfiguration()->BaudCode, 4);
    EXPECT_EQ(unit.AddressBook[13].Entry.SipUri, "sip:entry13@x");
    EXPECT_EQ(unit.LocalSipUser.Index, 0x102u);
    EXPECT_EQ(unit.LocalSipUser.SipUri, "sip:me");
    EXPECT_EQ(unit.SipServer.ServerAddress, "sip:server@x");
    // The last of eight preferences, so the whole 64-byte reply was read; its word is two bytes of
    // 01.
    EXPECT_EQ(unit.AlgorithmPreferences[7].Value, 0x0101);
}

} // namespace
