// The unit object against an IP transport card that keeps what it is sent
// and answers every IP card request (the fake rack of tests/support): every
// request the unit sends goes to the rack, and every reply back through the
// unit's receive entry, so the tables below are what the unit decoded.
#include "kova/Kova_IP_Card.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "Fake_Kova_Rack.h"
#include "Kova_Test_Support.h"
#include "Normal_User_Factory.h"
#include "Test_Environment.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "util/uIPUtils.h"

#include <gtest/gtest.h>

namespace {

using namespace KovaStream;

// The unit under test collects its outgoing frames in a list instead of sending them, and the
// fixture carries them to a fake rack in the same process. A test calls a request or upload on the
// unit, runs Exchange to pass the frames on and deliver the replies, then reads the tables of slot
// 7. Nothing arrives without that Exchange. Time is a manual clock shared by the unit and the
// rack, so counters grow by exact amounts.
class RackIPCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EnterPrivateNetwork());
        // A wait inside the unit moves the manual clock forward by its length, so pauses pass
        // without real time going by.
        platform::TWaitHelper::SetStepHook([this](int ms) { clock.Advance(quint64(ms)); });
        unit.InitialiseUnit(&NormalUserFactory());
        unit.RefreshAll = true;
        unit.SetIPAddress("127.0.0.41");
        unit.SetActive(true);
        FeedEmulatedRack(unit); // status and configuration: slot 7 holds the IP card
        // The feed may leave requests behind, and they would be counted in the first exchange of a
        // test.
        unit.Sent.clear();
    }
    // The hook holds a pointer to this fixture, so it has to go before the fixture does.
    void TearDown() override { platform::TWaitHelper::SetStepHook(nullptr); }

    // Hands what the unit sent to the rack and the replies to the unit;
    // answers how many replies came back.
    int Exchange()
    {
        std::vector<SentDatagram> sent;
        // The list is taken over in one step. Whatever the unit sends while it handles a reply
        // goes to a fresh list and waits for the next exchange, and the loop below is not
        // disturbed.
        sent.swap(unit.Sent);
        int replies = 0;
        for (const SentDatagram& d : sent) {
            // The first byte holds the length of the address behind it, so a value of 10 means
            // that 11 bytes are skipped before the frame.
            const int prefix = 1 + quint8(d.Bytes.at(0)); // the emulated unit's address
            replies += Ask(d.Bytes.mid(prefix)).isEmpty() ? 0 : 1;
        }
        return replies;
    }
    // One request frame straight to the rack; its reply, delivered.
    QByteArray Ask(const QByteArray& frame)
    {
        // An empty answer means the rack stayed silent. It is not delivered, but it is returned so
        // that a test can check for it.
        const QByteArray bytes = rack.Answer(frame);
        if (!bytes.isEmpty())
            Deliver(unit, bytes);
        return bytes;
    }
    void Send(const QByteArray& frame) { unit.SendPacket(frame.constData(), int(frame.size())); }
    uint32_t Statistic(int stream, int offset, int width)
    {
        const TKova_IP_Configuration* ip = unit.Model().GetIPConfiguration(7);
        // The blocks of the streams lie one after another, and the offset counts within the block
        // of the chosen stream. Without a configuration for slot 7 the result is 0.
        return ip ? StreamStatisticsValue(ip->Statistics.mid(stream * StreamStatisticsSize, StreamStatisticsSize),
                        offset, width)
                  : 0;
    }
    void RequestStreams()
    {
        for (int i = 0; i < 24; ++i)
            unit.RequestStreamEntry(7, i);
        Exchange();
    }

    TempProgramFolders folders;
    // Stands at 10000 until it is advanced. It is declared before the unit and the rack, so it
    // outlives both.
    platform::ScopedManualClock clock { 10000 };
    TCapturingKova unit;
    TFakeKovaRack rack;
};

TEST_F(RackIPCard, NewRackShowsAFewStreamsAndTheRestFree)
{
    RequestStreams();
    const auto& streams = unit.IPTables(7).Streams;
    EXPECT_EQ(unit.IPTables(7).StreamsReceived, 24);
    struct Row {
        int Index;
        const char* Name;
        uint32_t Direction;
        uint32_t Mode;
        int Slot;
    };
    for (const Row& r : { Row { 0, "Studio Feed", Transmit, ModeIP, 4 }, Row { 1, "Studio Return", Receive, ModeIP, 5 },
             Row { 2, "SIP Contribution", BiDirectional, ModeSIP, 3 } }) {
        const TKova_IP_Route& s = streams[size_t(r.Index)];
        // The enabled field reads -1 for on and 0 for off, so it must not be compared with 1.
        EXPECT_EQ(Enabled(s), -1) << r.Name;
        EXPECT_EQ(Name(s), r.Name);
        EXPECT_EQ(Direction(s), r.Direction) << r.Name;
        EXPECT_EQ(AddressingMode(s), r.Mode) << r.Name;
        EXPECT_EQ(FirstChannel(s), r.Slot) << r.Name;
    }
    for (int i = 3; i < 24; ++i) {
        EXPECT_EQ(Enabled(streams[size_t(i)]), 0) << i;
        EXPECT_EQ(Name(streams[size_t(i)]), "") << i;
    }
}

TEST_F(RackIPCard, UploadedStreamsComeBackAndDeletedOnesAreFree)
{
    // The MCU has no fast upload (no feature bits asked): each enabled
    // entry goes first disabled, then enabled.
    TKova_IP_Route s = TKova_Card_Model::GetDefaultStreamEntry();
    SetEnabled(s, -1);
    SetDirection(s, Receive);
    SetCastingMode(s, Multicast);
    SetIPAddress(s, IPTextToLongWord("239.1.2.3"));
    SetPort(s, 5010);
    SetRxLatency(s, 80);
    // 192 is binary 11000000, the two top bits of the mask, and the same mask is read back for
    // slot 6 below.
    SetChannel(s, 6, 192);
    SetName(s, "Remote Mix");
    SetEdited(s, true);
    // The entry is put into the unit's own table with its edited mark set, so that the upload
    // picks it up.
    unit.IPTables(7).Streams[5] = s;
    // A reference into the table, so both marks are set on the stored entry itself.
    TKova_IP_Route& first = unit.IPTables(7).Streams[0];
    SetEdited(first, true);
    SetDeleteMark(first, true);

    ASSERT_EQ(unit.UploadStreamTable(7), TKova_Upload_Outcome::Sent);
    Exchange(); // the uploads, then the entries asked for again

    const TKova_IP_Route& back = unit.IPTables(7).Streams[5];
    // The name alone would also match the local copy made above. This flag tells that the entry
    // came in from the rack.
    EXPECT_TRUE(back.Received);
    EXPECT_EQ(Enabled(back), -1);
    EXPECT_EQ(Name(back), "Remote Mix");
    EXPECT_EQ(IPAddress(back), IPTextToLongWord("239.1.2.3"));
    EXPECT_EQ(Port(back), 5010);
    EXPECT_EQ(RxLatency(back), 80u);
    EXPECT_EQ(SubChannelMask(back, 6), 192);
    EXPECT_EQ(Enabled(unit.IPTables(7).Streams[0]), 0);
    EXPECT_EQ(Name(unit.IPTables(7).Streams[0]), "");
}

TEST_F(RackIPCard, DialShowsTryingThenConnectedAndHangUpDisconnected)
{
    RequestStreams();
    // Each call sends a new request and reads the decoded state, so calling it twice in a row can
    // give two different answers.
    auto stateOf = [&](int stream) {
        unit.RequestSipStatistics(7);
        Exchange();
        return StreamStateText(unit.IPTables(7).StreamStates[size_t(stream)]);
    };
    EXPECT_EQ(stateOf(2), "Disconnected");
    unit.SendSipCallCommand(7, 2, 1);
    Exchange();
    // The first request after dialling sees the call being set up, and the next one finds it
    // connected.
    EXPECT_EQ(stateOf(2), "Trying");
    EXPECT_EQ(stateOf(2), "Connected");
    EXPECT_TRUE(unit.Model().IsStreamConnected(7, 2));
    unit.SendSipCallCommand(7, 2, 0);
    Exchange();
    EXPECT_EQ(stateOf(2), "Disconnected");

    unit.SendSipCallCommand(7, 0, 1); // an IP stream has no call
    Exchange();
    // The first answer is thrown away. A real call would show as connected by the second request,
    // so a stream still disconnected then has none.
    stateOf(0);
    EXPECT_EQ(stateOf(0), "Disconnected");
}

TEST_F(RackIPCard, StatisticsGrowWithTheClockAndClearToZero)
{
    auto ask = [&] {
        for (int stream : { 0, 1 })
            unit.RequestStreamStatisticsEntry(7, stream);
        Exchange();
    };
    ask();
    // Starting values are kept because the counters may already have run, so the growth is what
    // gets compared.
    const uint32_t packets = Statistic(1, 4, 4);
    const uint32_t bytes = Statistic(1, 8, 4);
    const uint32_t sent = Statistic(0, 72, 4);
    clock.Advance(4000);
    ask();
    // 4000 ms at 250 packets a second make 1000 packets.
    EXPECT_EQ(Statistic(1, 4, 4) - packets, 1000u); // 250 packets a second
    EXPECT_GT(Statistic(1, 8, 4), bytes);
    EXPECT_EQ(Statistic(0, 72, 4) - sent, 1000u);
    EXPECT_EQ(Statistic(0, 4, 4), 0u); // a transmit stream receives nothing
    // The receive stream: its buffer near its 100 ms latency, its port and source.
    EXPECT_EQ(Statistic(1, 26, 2), 100u);
    EXPECT_NEAR(double(Statistic(1, 24, 2)), 100.0, 10.0);
    EXPECT_EQ(Statistic(1, 64, 2), 5006u);
    EXPECT_EQ(Statistic(1, 104, 4), IPTextToLongWord("127.0.0.3"));

    // Two minutes are about 30000 packets, enough for a small loss to reach a whole number.
    clock.Advance(120000);
    ask();
    EXPECT_GT(Statistic(1, 12, 4), 0u); // a small steady loss
    unit.ClearIPPerformanceStatistics(7);
    Exchange();
    ask();
    // The clock is not advanced between the clear and this request, so the counter can be expected
    // at exactly 0.
    EXPECT_EQ(Statistic(1, 4, 4), 0u);
    EXPECT_EQ(Statistic(1, 12, 4), 0u);
}

TEST_F(RackIPCard, SapSessionsDecodeToAFewNamedSessions)
{
    for (int i = 0; i < 10; ++i)
        unit.RequestSapSessions(7, i);
    // The rack answers for all ten places, the empty ones included. The loop below sorts those out
    // by their present mark.
    EXPECT_EQ(Exchange(), 10);
    const auto& sessions = unit.IPTables(7).SapSessions.Sessions;
    QByteArrayList names;
    for (const TKOVA_Sap_Info_Struct& s : sessions)
        if (s.Present) {
            names << s.SessionName;
            EXPECT_NE(s.Identifier, 0);
            EXPECT_TRUE(s.OriginAddress.startsWith("127.")) << s.OriginAddress.constData();
            EXPECT_FALSE(s.EncodingName.isEmpty());
        }
    // The names come in the order of their places, so this also checks that each session went to
    // the right one.
    EXPECT_EQ(names, QByteArrayList({ "Studio A Mix", "News Desk", "Sports Commentary" }));
}

TEST_F(RackIPCard, SipTablesAndPortRangesComeBackAsUploaded)
{
    unit.RequestPortRanges(7);
    Exchange();
    // These are the ranges a new rack starts with, before anything is uploaded.
    EXPECT_EQ(unit.IPTables(7).PortRanges, (TKova_Port_Ranges { 5070, 5133, 4000, 4500, 5134, 5262 }));

    // A reference to the unit's own tables, so the assignments below prepare the upload directly.
    TKova_IP_Tables& t = unit.IPTables(7);
    t.PortRanges = { 5080, 5100, 4100, 4200, 5138, 5200 };
    t.SipServer = { true, "sip:registrar.example" };
    unit.SetSipServerPassword(7, "s3cret-server");
    TWire_Writer user(TKova_Local_SIP_User::Size);
    user.PutText(Kova_Message_Fields::LocalSipUser[1], "desk@studio.example");
    user.PutText(Kova_Message_Fields::LocalSipUser[2], "s3cret-user");
    t.LocalSipUsers[4] = DecodeLocalSipUser(user.Block());
    TWire_Writer book(68);
    book.PutText(Kova_Message_Fields::AddressBookEntry[1], "sip:far@remote.example");
    t.AddressBook[9] = DecodeAddressBookEntry(book.Block());
    // The mark is set by hand, as the entry was built here and not edited in a window.
    t.AddressBook[9].Data[TKova_SIP_Address_Book_Entry::EditedByte] = 1;
    unit.UploadPortRanges(7);
    unit.UploadSipServerAddress(7);
    unit.UploadLocalSipUsers(7);
    ASSERT_TRUE(unit.UploadSipAddressBook(7));
    // The rack stores the uploads without answering, so no replies are counted.
    EXPECT_EQ(Exchange(), 0);

    const TKova_IP_Tables uploaded = t;
    // The tables are emptied after a copy is kept, and the password as well. What is read later
    // can only come from the rack.
    t = TKova_IP_Tables {};
    unit.SetSipServerPassword(7, "");
    unit.RequestPortRanges(7);
    unit.RequestSipServerAddress(7);
    for (int i = 0; i < 6; ++i)
        unit.RequestLocalSipUser(7, i);
    unit.RequestSipAddressBookEntry(7, 9);
    unit.RequestSipAddressBookEntry(7, 10);
    Exchange();
    EXPECT_EQ(t.PortRanges, uploaded.PortRanges);
    EXPECT_EQ(t.SipServer, uploaded.SipServer);
    EXPECT_EQ(unit.SipServerPassword(7), "s3cret-server");
    EXPECT_EQ(LocalSipUserAddress(t.LocalSipUsers[4]), "desk@studio.example");
    EXPECT_EQ(LocalSipUserPassword(t.LocalSipUsers[4]), "s3cret-user");
    EXPECT_EQ(AddressBookText(t.AddressBook[9]), "sip:far@remote.example");
    // The neighbour still has the rack's own text, so the upload of entry 9 did not spill over.
    EXPECT_EQ(AddressBookText(t.AddressBook[10]), "sip:user10@kova.emulator"); // never uploaded
    // Both passwords contain this text, so one search covers the two.
    EXPECT_EQ(ConsoleLinesContaining("s3cret"), 0);
}

TEST_F(RackIPCard, QuickStatisticsAlarmsAndPingAnswer)
{
    unit.RequestIPQuickStatistics(7);
    unit.RequestStreamAlarms(7);
    EXPECT_EQ(Exchange(), 2);
    std::array<uint8_t, 7> bytes {};
    ASSERT_TRUE(unit.Model().GetIPCardLoad(7, bytes));
    const KovaIP::TQuick_Statistics q = KovaIP::QuickStatistics(bytes);
    // The load is checked as a range and the oscillator value against its own marks, since the
    // rack's exact figures do not matter here.
    EXPECT_GE(q.CpuLoad, 12);
    EXPECT_LE(q.CpuLoad, 40);
    EXPECT_LT(q.VcxoLowMark, q.VcxoHighMark);
    EXPECT_GE(q.VcxoValue, q.VcxoLowMark);
    EXPECT_LE(q.VcxoValue, q.VcxoHighMark);

    struct Row {
        const char* Address;
        uint8_t IcmpType;
    };
    // The last address is from a block reserved for documentation, so nothing answers there. The
    // two loopback addresses give type 0, an echo reply.
    for (const Row& r : { Row { "127.0.0.1", 0 }, Row { "127.0.0.2", 0 }, Row { "192.0.2.7", 19 } }) {
        unit.PingFromIPCard(7, { 0, 64, r.Address });
        Exchange();
        // The pings get a second on the manual clock before their result is asked for.
        clock.Advance(1000);
        unit.RequestPingResult(7);
        Exchange();
        const TKova_Ping_Result& result = unit.PingResult(7);
        EXPECT_EQ(result.Filled, 4) << r.Address;
        for (const TKova_Ping_Reply_Entry& e : result.Replies)
            EXPECT_EQ(e.IcmpType, r.IcmpType) << r.Address;
    }
}

TEST_F(RackIPCard, MalformedAndOutOfRangeRequestsAreIgnoredWithAConsoleLine)
{
    RequestStreams();
    // A copy and not a reference, because the table entry is filled again at the end.
    const TKova_IP_Route before = unit.IPTables(7).Streams[1];
    // A valid entry, so the uploads below fail because of the cut or the stream number and not
    // because of their content.
    const QByteArray entry = EncodeStreamEntry(TKova_Card_Model::GetDefaultStreamEntry(), 1);
    struct Row {
        const char* Name;
        QByteArray Frame;
    };
    // The first byte is the slot and the second the index, in hex: 28 is stream 40 of 24, 0a is
    // session 10 where 0 to 9 exist, and 63 is stream 99. Slot 5 holds no IP card.
    const Row rows[] = {
        { "stream upload cut short", Frame(11, FromHex("07 01") + entry.left(100)) },
        { "stream upload for stream 40", Frame(11, FromHex("07 28") + entry) },
        { "stream request for stream 40", Frame(10, FromHex("07 28")) },
        { "stream request without index", Frame(10, FromHex("07")) },
        { "request without slot", Frame(62) },
        { "statistics of slot 5", Frame(62, FromHex("05 01")) },
        { "SAP session 10", Frame(71, FromHex("07 0a")) },
        { "call on stream 99", Frame(49, FromHex("07 63 01")) },
        { "call command 7", Frame(49, FromHex("07 02 07")) },
        { "local user 6", Frame(45, FromHex("07 06")) },
        { "address-book entry 253", Frame(40, FromHex("07 fd")) },
    };
    for (const Row& r : rows) {
        const int lines = ConsoleLinesContaining("Fake Kova rack");
        EXPECT_TRUE(Ask(r.Frame).isEmpty()) << r.Name;
        // Counted anew for each row, so a request must add exactly one line, neither none nor two.
        EXPECT_EQ(ConsoleLinesContaining("Fake Kova rack"), lines + 1) << r.Name;
    }
    unit.RequestStreamEntry(7, 1);
    Exchange();
    // The cut upload was built for entry 1, so this is the entry that would show a partly stored
    // frame.
    EXPECT_EQ(unit.IPTables(7).Streams[1].Data, before.Data);
}

} // namespace
