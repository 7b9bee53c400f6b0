// The IP card's SIP rules without a window: the commit's user-name and RTP
// range checks, the call-state texts of the two stream lists, the dial
// menu's states, the call commands as sent, and the edits of the SIP
// records refused in a read-only view.
#include "Kova_Test_Support.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_IP_Sip_Rules.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Stream_Fields.h"
#include "util/Console.h"

#include <gtest/gtest.h>

namespace {

// The fixture attaches this view to its unit in place of a window. Its slot, 7 from the start, is
// the card that calls without a slot argument, such as SetServerAddress, act on in the tests
// below.
class TView : public TKova_View {
public:
    int Slot = 7;
    int SelectedSlot() const override { return Slot; }
    void SelectSlot(int slot) override { Slot = slot; }
};

// Fills the raw 92 bytes and lets the decoder make the record: index in byte 3, name from byte 4,
// password from byte 68. That leaves 64 bytes for the name and 24 for the password; a longer name
// would be partly overwritten by the password.
TKova_Local_SIP_User LocalUser(int index, const QByteArray& name, const QByteArray& password = "secret")
{
    QByteArray bytes(92, '\0');
    bytes[3] = char(index);
    // Taking out as many bytes as are put in keeps the array at 92, so the password's offset still
    // holds.
    bytes.replace(4, int(name.size()), name);
    bytes.replace(68, int(password.size()), password);
    return DecodeLocalSipUser(bytes);
}

TKova_SIP_Address_Book_Entry BookEntry(int index, const QByteArray& name)
{
    QByteArray bytes(68, '\0');
    bytes[3] = char(index);
    bytes.replace(4, int(name.size()), name);
    return DecodeAddressBookEntry(bytes);
}

// Addressing mode 1 is what makes the rules treat the entry as SIP: the untouched default entry
// gets empty statistics texts and no menu command below. The enabled field takes -1 for on and 0
// for off.
TKova_IP_Route SipStream(bool enabled = true, bool edited = false)
{
    TKova_IP_Route r = TKova_Card_Model::GetDefaultStreamEntry();
    KovaStream::SetAddressingMode(r, 1);
    KovaStream::SetEnabled(r, enabled ? -1 : 0);
    KovaStream::SetEdited(r, edited);
    return r;
}

TEST(KovaIPSipRules, UserNameCheckNumbersLocalRowsFromOneAndBookRowsFromZero)
{
    TKova_IP_Tables t;
    t.LocalSipUsers[0] = LocalUser(0, "not a uri");
    t.LocalSipUsers[1] = LocalUser(1, "sip:bob@studio.example.com");
    t.AddressBook[0] = BookEntry(0, "alice");
    t.AddressBook[13] = BookEntry(13, "sip:carol@10.1.2.3");
    // Rows past the 14 shown are not the page's.
    t.AddressBook[20] = BookEntry(20, "junk");
    // The whole list is compared, so the order counts as well: local users come before the address
    // book.
    EXPECT_EQ(KovaSip::CheckSIPUserNames(t),
        QByteArrayList({"Local SIP user entry 1 contains an invalid SIP username",
            "Address book entry 0 contains an invalid SIP username"}));

    // Empty names are never reported.
    EXPECT_TRUE(KovaSip::CheckSIPUserNames(TKova_IP_Tables{}).isEmpty());

    // Peer-to-peer: a local user needs an IP address for its host; the book
    // is checked as with a server.
    TKova_IP_Tables p2p;
    p2p.SipServer.PeerToPeer = true;
    // A host name passes with a server, as bob's did above, but not here; index 2 is reported as
    // entry 3.
    p2p.LocalSipUsers[2] = LocalUser(2, "sip:dave@studio.example.com");
    p2p.LocalSipUsers[3] = LocalUser(3, "sip:erin@10.0.0.7");
    p2p.AddressBook[4] = BookEntry(4, "sip:frank@studio.example.com");
    EXPECT_EQ(KovaSip::CheckSIPUserNames(p2p),
        QByteArrayList({"Local SIP user entry 3 contains an invalid SIP username"}));
}

TEST(KovaIPSipRules, RtpRangeTable)
{
    const char* const range = "RTP Port Range must be between 5070 and 5133";
    const char* const order = "RTP port end range must be greater than the start range and cannot be identical";
    struct Case {
        uint32_t From, To;
        bool Feature;
        QByteArrayList Errors;
    };
    // The bounds are inclusive, so 5070 to 5133 passes. The two checks are independent, range
    // first: 5120 to 5080 fails on order alone, 5000 to 4000 on both. Without the feature even
    // that pair gives no error.
    const Case cases[] = {
        {5070, 5133, true, {}},
        {5100, 5100, true, {order}},
        {5060, 5140, true, {range}},
        {5120, 5080, true, {order}},
        {5000, 4000, true, {range, order}},
        {5000, 4000, false, {}},
    };
    for (const Case& c : cases) {
        // The last four bounds stay fixed. They lie outside 5070 to 5133 and the first case still
        // passes, so only the first pair is judged.
        const TKova_Port_Ranges r{c.From, c.To, 4000, 4500, 5134, 5262};
        EXPECT_EQ(KovaSip::CheckRTPPortRange(r, c.Feature), c.Errors) << c.From << "-" << c.To;
    }
}

TEST(KovaIPSipRules, CallStateTextsOfBothLists)
{
    // Call state 3, error 6, 2 redials. The stream list joins state and error into one text and
    // leaves out the redials; the statistics list gives each its own text.
    const TKova_Stream_Status timedOut{3, 6, 2};
    EXPECT_EQ(KovaSip::StreamListStatus(timedOut), "Connected (Call timed out)");
    EXPECT_EQ(KovaSip::StreamListStatus({0, 0, 0}), "Disconnected");
    // The outer parentheses keep the commas of the template arguments and the braces from
    // splitting the macro's arguments.
    EXPECT_EQ(KovaSip::StatisticsStatus(SipStream(), timedOut),
        (std::array<QByteArray, 3>{"Connected", "Call timed out", "2"}));
    EXPECT_EQ(KovaSip::StatisticsStatus(SipStream(), {0, 0, 0}),
        (std::array<QByteArray, 3>{"Disconnected", "No error", "0"}));
    EXPECT_EQ(KovaSip::StatisticsStatus(TKova_Card_Model::GetDefaultStreamEntry(), timedOut),
        (std::array<QByteArray, 3>{}));
}

TEST(KovaIPSipRules, DialMenuStates)
{
    using S = KovaSip::TDial_Menu_State;
    struct Case {
        const char* Name;
        TKova_IP_Route Stream;
        uint32_t State;
        S Expected;
    };
    // Expected is dial, then hang-up. A call being tried (2) allows both. A disabled stream in
    // state 4 can still be hung up, and unsent edits take the dial away from a disconnected one.
    const Case cases[] = {
        {"not SIP", TKova_Card_Model::GetDefaultStreamEntry(), 0, {false, false}},
        {"connected", SipStream(), 3, {false, true}},
        {"disconnected", SipStream(), 0, {true, false}},
        {"trying", SipStream(), 2, {true, true}},
        {"ringing", SipStream(), 1, {false, true}},
        {"busy, disabled", SipStream(false), 4, {false, true}},
        {"disconnected, unsent edits", SipStream(true, true), 0, {false, false}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KovaSip::DialMenuState(c.Stream, {c.State, 0, 0}), c.Expected) << c.Name;
}

// Sets up a unit with an IP record in slot 7 and reads back what it sent. The unit is declared
// after the factory it was given, so it is destroyed before it.
class KovaIPSipUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.84.9.9");
        unit.Model().StoreConfiguration(7, TKova_IP_Configuration{});
        unit.AttachView(&view);
    }
    // The view is destroyed before the unit, being declared after it, so it is detached while both
    // still exist.
    void TearDown() override { unit.DetachView(&view); }
    std::vector<QByteArray> CallCommands() const
    {
        std::vector<QByteArray> out;
        for (const SentDatagram& sent : unit.Sent)
            if (sent.Type() == 49)
                out.push_back(sent.Bytes);
        return out;
    }
    TUnit_Factory factory;
    TCapturingKova unit;
    TView view;
};

TEST_F(KovaIPSipUnit, CallCommandsFollowTheMenuRuleAndRefuseAReadOnlyView)
{
    unit.Model().SetStream(7, 5, SipStream());
    // No rack answers in this test, so the call state that the menu rule reads is written into the
    // tables by hand.
    unit.IPTables(7).StreamStates[5] = {0, 0, 0};
    ASSERT_TRUE(KovaSip::SendCallCommand(unit, 7, 5, true));
    unit.IPTables(7).StreamStates[5] = {3, 0, 0};
    EXPECT_FALSE(KovaSip::SendCallCommand(unit, 7, 5, true)); // connected: no dial
    ASSERT_TRUE(KovaSip::SendCallCommand(unit, 7, 5, false));
    // Byte 5 is the type, 0x31 or 49; after two zeros come slot 7, stream 5, and 1 for dial or 0
    // for hang-up. The length 11 is given because the embedded zeros would otherwise end the text.
    EXPECT_EQ(CallCommands(), (std::vector<QByteArray>{QByteArray("KOVA\0\x31\0\0\x07\x05\x01", 11),
                                  QByteArray("KOVA\0\x31\0\0\x07\x05\x00", 11)}));

    // A stream with changes not yet uploaded is not dialled.
    unit.Sent.clear();
    unit.Model().SetStream(7, 6, SipStream(true, true));
    EXPECT_FALSE(KovaSip::SendCallCommand(unit, 7, 6, true));
    EXPECT_TRUE(Console().Lines().last().contains("changes that are not uploaded"));

    // A read-only user, and a read-only view (remote lock-out): neither command.
    for (bool readOnlyUser : {true, false}) {
        // One ground at a time: first a read-only user with a writable view, then a normal user
        // with a read-only view.
        factory.SetUserAccessLevel(readOnlyUser ? utReadOnly : utNormal);
        unit.SetReadOnlyView(!readOnlyUser);
        // State 0 would allow the dial and state 3 below the hang-up, so a refusal can come only
        // from the read-only check.
        unit.IPTables(7).StreamStates[5] = {0, 0, 0};
        EXPECT_FALSE(KovaSip::SendCallCommand(unit, 7, 5, true));
        unit.IPTables(7).StreamStates[5] = {3, 0, 0};
        EXPECT_FALSE(KovaSip::SendCallCommand(unit, 7, 5, false));
    }
    EXPECT_TRUE(CallCommands().empty());
}

TEST_F(KovaIPSipUnit, EditsKeepTheOtherFieldsAndAreRefusedWhileLoadingOrReadOnly)
{
    unit.IPTables(7).LocalSipUsers[2] = LocalUser(2, "sip:old@10.0.0.1", "pw");
    ASSERT_TRUE(KovaSip::SetLocalUserName(unit, 7, 2, "sip:new@10.0.0.2"));
    ASSERT_TRUE(KovaSip::SetAddressBookName(unit, 7, 13, "sip:far@10.0.0.3"));
    ASSERT_TRUE(KovaSip::SetServerAddress(unit, "sip:registrar.example.com"));
    ASSERT_TRUE(KovaSip::SetPortRangeBound(unit, 1, 5101));
    const TKova_IP_Tables& t = unit.IPTables(7);
    EXPECT_EQ(LocalSipUserAddress(t.LocalSipUsers[2]), "sip:new@10.0.0.2");
    EXPECT_EQ(LocalSipUserPassword(t.LocalSipUsers[2]), "pw");
    EXPECT_EQ(LocalSipUserIndexOf(t.LocalSipUsers[2]), 2);
    EXPECT_TRUE(t.LocalSipUsersEdited);
    EXPECT_EQ(AddressBookText(t.AddressBook[13]), "sip:far@10.0.0.3");
    EXPECT_TRUE(t.SipAddressBookEdited);
    EXPECT_EQ(t.SipServer.ServerAddress, "sip:registrar.example.com");
    EXPECT_EQ(t.PortRanges[1], 5101u);

    // A copy, because t is a reference and would follow a wrongly accepted edit.
    const TKova_IP_Tables before = t;
    const QByteArray password = unit.SipServerPassword(7);
    for (bool readOnly : {false, true}) {
        // The first pass is loading with a writable view, the second read-only with loading over,
        // so each ground must refuse by itself.
        unit.Model().Configuration_Loading = !readOnly;
        unit.SetReadOnlyView(readOnly);
        EXPECT_FALSE(KovaSip::SetLocalUserName(unit, 7, 2, "sip:x@10.0.0.9"));
        EXPECT_FALSE(KovaSip::SetLocalUserPassword(unit, 7, 2, "x"));
        EXPECT_FALSE(KovaSip::SetAddressBookName(unit, 7, 0, "sip:x@10.0.0.9"));
        EXPECT_FALSE(KovaSip::SetServerAddress(unit, "sip:x"));
        EXPECT_FALSE(KovaSip::SetServerPassword(unit, "x"));
        EXPECT_FALSE(KovaSip::SetPeerToPeer(unit, true));
        EXPECT_FALSE(KovaSip::SetPortRangeBound(unit, 0, 5072));
    }
    EXPECT_EQ(unit.IPTables(7).LocalSipUsers, before.LocalSipUsers);
    EXPECT_EQ(unit.IPTables(7).AddressBook, before.AddressBook);
    EXPECT_EQ(unit.IPTables(7).SipServer, before.SipServer);
    EXPECT_EQ(unit.IPTables(7).PortRanges, before.PortRanges);
    EXPECT_EQ(unit.SipServerPassword(7), password);
}

TEST_F(KovaIPSipUnit, TheReceivedIPRecordIgnoresUnsentEdits)
{
    TKova_IP_Configuration ip;
    ip.Ports[0].Address = "10.84.5.5";
    unit.Model().StoreConfiguration(7, ip);
    TKova_IP_Configuration edited = ip;
    edited.Ports[0].Address = "10.84.5.6";
    edited.Bus.OnBus = true;
    unit.Model().SetSelectedIPConfiguration(edited);
    TKova_IP_Configuration now;
    ASSERT_TRUE(unit.Model().GetSelectedIPConfiguration(now));
    // The edit must have landed in the working record, or the checks on the received one would
    // prove nothing.
    ASSERT_EQ(now.Ports[0].Address, "10.84.5.6");
    ASSERT_NE(unit.Model().ReceivedIPConfiguration(7), nullptr);
    EXPECT_EQ(unit.Model().ReceivedIPConfiguration(7)->Ports[0].Address, "10.84.5.5");
    EXPECT_FALSE(unit.Model().ReceivedIPConfiguration(7)->Bus.OnBus);
    unit.Model().ReleaseConfiguration(7);
    // A released slot has no received record, so callers have to expect null.
    EXPECT_EQ(unit.Model().ReceivedIPConfiguration(7), nullptr);
}

} // namespace
