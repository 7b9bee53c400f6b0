// The Kova rack's SIP operations against a captured rack: every datagram is
// recorded with the manual clock's time, waits advance the clock.
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Sip.h"
#include "stores/Log_Object_Global.h"
#include "Kova_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Bytes of Size zeros with hex runs put at their offsets.
QByteArray Golden(int size, std::initializer_list<std::pair<int, const char*>> runs)
{
    // Each run overwrites as many bytes as it holds, so the buffer keeps its size as long as the
    // run ends inside it. For example { 24, "00000032" } fills bytes 24 to 27 with a big-endian
    // 50.
    QByteArray b(size, '\0');
    for (auto [at, hex] : runs) {
        const QByteArray run = FromHex(hex);
        b.replace(at, run.size(), run);
    }
    return b;
}

// The defaults describe an enabled two-way SIP stream that carries no audio slot, so a test names
// just the fields that matter to it. Direction 0 is transmit only, 1 receive only and 2 both; Mode
// 0 is a plain IP stream. Designated initialisers must follow the order of the fields here.
struct StreamSpec {
    uint32_t Enabled = 0xFFFFFFFF;
    uint32_t Payload = 0;
    uint32_t Direction = 2;
    uint32_t Mode = 1;  // SIP
    int Audio = 0;      // slot carried (0: none)
    uint32_t Book = 0;
    uint16_t Port = 0;
};

// Fixture that runs the SIP operations against a unit which records what it sends. The helpers
// write card and stream state straight into the unit's tables, as if the rack had reported it. The
// unit is given the factory's address, so the factory is declared before it and outlives it; tests
// change the access level through that factory after set-up.
class KovaSip : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.RefreshAll = true;
        unit.SetIPAddress("10.0.0.5");
        unit.SetActive(true);
        // Drops whatever initialising and activating the unit sent, so indexes into Sent count
        // from the test's first operation.
        unit.Sent.clear();
        // A wait moves the manual clock by the waited time instead of sleeping, which makes the
        // gaps between datagrams exact. The hook captures this fixture, so TearDown has to remove
        // it before the object goes away.
        platform::TWaitHelper::SetStepHook([this](int ms) { clock.Advance(quint64(ms)); });
        Console().SetMirrorToStderr(false);
    }
    void TearDown() override
    {
        platform::TWaitHelper::SetStepHook(nullptr);
        Console().SetMirrorToStderr(true);
    }
    ISipUnitOperations& Sip() { return *unit.SipOperations(); }
    // Widens the type bytes to int so they compare directly with the expected vectors and print as
    // numbers when a test fails.
    std::vector<int> Types() const
    {
        const std::vector<quint8> t = unit.Types();
        return std::vector<int>(t.begin(), t.end());
    }
    void Fit(int slot, quint8 type)
    {
        TKova_Card_Status& s = unit.Model().CardStatus(slot);
        s.SlotNumber = quint8(slot);
        s.Present = 255;
        s.CardType = type;
    }
    // Bus 0 is A, 1 is B and 2 serves both, so by default the card reaches either bus. With onBus
    // false the bus number has no effect.
    void FitIP(int slot, bool onBus = true, uint8_t bus = 2)
    {
        Fit(slot, 9);
        TKova_IP_Configuration ip;
        ip.Bus = { onBus, bus };
        unit.Model().StoreConfiguration(slot, ip);
    }
    // Returns the configuration held by the model, not the local one filled in here, so a caller
    // can go on changing it, as in FitCodec(1).PhaseLock = true.
    TKova_Codec_Configuration& FitCodec(int slot, bool onBus = true, uint8_t bus = 0)
    {
        Fit(slot, 3);
        TKova_Codec_Configuration codec;
        codec.CardType = 3;
        codec.Bus = { onBus, bus };
        unit.Model().StoreConfiguration(slot, codec);
        return *unit.Model().GetCodecConfiguration(slot);
    }
    void PutStream(int slot, int index, const StreamSpec& s)
    {
        TKova_IP_Route& e = unit.IPTables(slot).Streams[size_t(index)];
        // Starts from a blank entry, because the slot in the table may still hold the channel map
        // or fields of an earlier case.
        e = TKova_IP_Route();
        e.SetU32(KovaRoute::Index, uint32_t(index));
        e.SetU32(KovaRoute::Enabled, s.Enabled);
        e.SetU32(KovaRoute::PayloadType, s.Payload);
        e.SetU32(KovaRoute::Direction, s.Direction);
        e.SetU32(KovaRoute::Addressing, s.Mode);
        e.SetU32(KovaRoute::AddressBookIndex, s.Book);
        e.SetU16(KovaRoute::Ports, s.Port);
        // Audio slots count from 1 and take 8 bytes each in the channel map: audio 2 marks the
        // byte 8 past its start, audio 5 the byte 32 past it. The expected datagrams below show
        // the same spacing, at offsets 100 and 124.
        if (s.Audio > 0)
            e.Data[size_t(KovaRoute::ChannelMap + (s.Audio - 1) * 8)] = 255;
        e.Received = true;
    }
    QByteArray SentText() const
    {
        QByteArray all;
        for (const SentDatagram& s : unit.Sent)
            all += s.Bytes;
        return all;
    }
    // The refusal text of an operation (empty: it ran).
    static std::string Refusal(const std::function<void()>& op)
    {
        // Only ESipError is turned into text. Another exception type, such as std::out_of_range
        // for a bad slot or index, passes through, which is why those cases use EXPECT_THROW
        // instead.
        try {
            op();
        } catch (const ESipError& e) {
            return e.what();
        }
        return {};
    }

    SinkRecorder sinks;
    // Starts at 5000 ms, so a test can read elapsed time off the absolute tick count: 5500 means
    // 500 ms of waiting.
    platform::ScopedManualClock clock { 5000 };
    TUnit_Factory factory;
    TCapturingKova unit;
};

// ---- Dial and listen on the wire ----------------------------------------------------------

TEST_F(KovaSip, DialAndListenSetUpANewSipStream)
{
    // The entry offsets can be read off the two cases: 4 enabled, 12 direction, 20 addressing
    // mode, 24 latency, 28 QoS, 32 TTL, 36 packet size, 40 address book index. In the listen case
    // 0x2d, 0x2e, 0x0a and 0x3e8 are the route's 45, 46, 10 and 1000.
    struct Case {
        const char* Name;
        bool Dial;
        int Slot, Audio, Book;
        std::array<int, 4> Route; // TTL, latency, QoS, packet size (TTL -1: defaults)
        QByteArray Entry;         // the entry as first sent (enabled 0)
        std::vector<int> Types;
        std::vector<quint64> Gaps; // ms between the datagrams
    } cases[] = {
        { "dial audio 2 on slot 8, default route", true, 8, 2, 14, { -1, 0, 0, 0 },
            Golden(211, { { 12, "00000002" }, { 20, "00000001" }, { 24, "00000032" }, { 32, "0000003f" },
                            { 40, "0000000e" }, { 100, "ffff" } }),
            { 11, 11, 49, 10 }, { 500, 1000, 500 } },
        { "listen audio 5 on slot 7, stored route", false, 7, 5, 0, { 10, 45, 46, 1000 },
            Golden(211, { { 12, "00000002" }, { 20, "00000001" }, { 24, "0000002d" }, { 28, "0000002e" },
                            { 32, "0000000a" }, { 36, "000003e8" }, { 124, "ffff" } }),
            { 11, 11, 10 }, { 500, 1000 } },
    };
    // The order of the cases matters. Route settings stay in the unit once stored, so the case
    // that relies on the defaults (TTL 63 and latency 50, sent as 0x3f and 0x32) has to run before
    // the one that stores its own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // With the whole table blank the new stream takes index 0, which the expected headers and
        // the checks on Streams[0] count on.
        unit.IPTables(c.Slot).Streams = {};
        unit.Sent.clear();
        if (c.Route[0] >= 0)
            Sip().SetSipRouteSettings(c.Route[0], c.Route[1], c.Route[2], c.Route[3], 0);
        if (c.Dial)
            Sip().SipDial(c.Slot, c.Audio, c.Book);
        else
            Sip().SipListen(c.Slot, c.Audio);

        // Fatal on purpose: the lines below index into Sent and would read past its end if
        // datagrams were missing.
        ASSERT_EQ(Types(), c.Types);
        // Eight header bytes, then the slot and the stream index. The length 0x00d4 is 212: the
        // index byte plus the 211 bytes of the entry, without the slot byte.
        const QByteArray head = FromHex("4b4f564100 0b 00d4") + char(c.Slot) + char(0);
        EXPECT_EQ(Hex(unit.Sent[0].Bytes), Hex(head + c.Entry));
        QByteArray enabled = c.Entry;
        // The stream is set up in two steps: the same entry goes out first disabled and 500 ms
        // later enabled, and the two datagrams differ in nothing but bytes 4 to 7 of the entry.
        enabled.replace(4, 4, FromHex("ffffffff"));
        EXPECT_EQ(Hex(unit.Sent[1].Bytes), Hex(head + enabled));
        if (c.Dial) {
            // Type 0x31 (49) is the call command: slot, stream index, then 1 to start the call. A
            // hang-up sends the same message with 0 at the end.
            EXPECT_EQ(Hex(unit.Sent[2].Bytes), Hex(FromHex("4b4f564100 31 0000") + char(c.Slot) + FromHex("00 01")));
        }
        // The sequence ends with type 10 for the stream just set up, the message that the SIP
        // status request sends once per stream.
        EXPECT_EQ(Hex(unit.Sent.back().Bytes), Hex(FromHex("4b4f564100 0a 0100") + char(c.Slot) + char(0)));
        for (size_t i = 0; i < c.Gaps.size(); ++i)
            EXPECT_EQ(unit.Sent[i + 1].At - unit.Sent[i].At, c.Gaps[i]) << "gap " << i;
        // The stored entry waits for the rack's copy.
        const TKova_IP_Tables& t = unit.IPTables(c.Slot);
        // Although the second datagram carried ffffffff, the local table still says disabled. The
        // table is flagged incomplete and the re-request countdown set to 5, so the enabled value
        // has to come from the rack.
        EXPECT_EQ(t.Streams[0].U32(KovaRoute::Enabled), 0u);
        EXPECT_TRUE(t.StreamTableIncomplete);
        EXPECT_EQ(unit.StreamReRequestCountdown(), 5);
    }
}

// Whether a stream that already carries the audio slot can be reused depends on its direction, its
// address book index and its call state. A two-way stream needs at most a new index before the
// call command; a stream that cannot serve goes through the whole set-up again.
TEST_F(KovaSip, AnExistingSipStreamIsReused)
{
    struct Case {
        const char* Name;
        bool Dial;
        int Book;         // dialled entry
        uint32_t Direction;
        uint32_t CallState; // second stream state value
        std::vector<int> Types;
    } cases[] = {
        { "dial, same entry: only the call command", true, 3, 2, 0, { 49 } },
        { "dial, other entry: the entry with its index, then the command", true, 9, 2, 0, { 11, 49 } },
        { "dial, transmit-only stream: set up again", true, 3, 0, 0, { 11, 11, 49, 10 } },
        { "listen while in a call: nothing", false, 0, 2, 5, {} },
        { "listen, call state 2: set up again", false, 0, 1, 2, { 11, 11, 10 } },
        { "listen, call state 17: set up again", false, 0, 2, 17, { 11, 11, 10 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        unit.Sent.clear();
        unit.IPTables(8).Streams = {};
        // The existing stream sits at index 6 and uses book entry 3. Dialling 3 therefore changes
        // nothing in the entry, while dialling 9 has to send it first.
        PutStream(8, 6, { .Direction = c.Direction, .Audio = 2, .Book = 3 });
        // For listening, 2 and 17 count as no call and lead to a new set-up, while 5 counts as a
        // call in progress and must not be disturbed. IsSipCallActive draws the same line.
        unit.IPTables(8).StreamStates[6].ErrorCode = c.CallState;
        if (c.Dial)
            Sip().SipDial(8, 2, c.Book);
        else
            Sip().SipListen(8, 2);
        EXPECT_EQ(Types(), c.Types);
        if (c.Types == std::vector<int> { 11, 49 }) {
            const QByteArray& m = unit.Sent[0].Bytes;
            // Entry fields lie 10 bytes further on in the datagram, after header, slot and index:
            // enabled at 4 becomes 14, the book index at 40 becomes 50. Enabled stays set, so
            // changing the index does not switch the stream off.
            EXPECT_EQ(m.mid(14, 4), FromHex("ffffffff")); // enabled unchanged
            EXPECT_EQ(m.mid(50, 4), FromHex("00000009"));
        }
        if (!c.Types.empty() && c.Types.back() == 49) {
            // Slot 8, stream 6, start: the command names the stream that was found, not a new one.
            EXPECT_EQ(unit.Sent.back().Bytes.mid(8), FromHex("08 06 01"));
        }
    }
}

// A refused operation must leave the rack untouched, so each case with a refusal text also checks
// that no datagram left. The cases with a null text mark the edge of a rule, where a similar
// arrangement is still accepted.
TEST_F(KovaSip, RefusalsComeBeforeAnythingIsSent)
{
    const StreamSpec rxPlainIP { .Direction = 1, .Mode = 0, .Audio = 2 };
    const StreamSpec txPlainIP { .Direction = 0, .Mode = 0, .Audio = 2 };
    struct Case {
        const char* Name;
        std::function<void()> Arrange;
        bool Dial;
        int Audio;
        const char* Text; // nullptr: the call is set up
    } cases[] = {
        { "phase-locked card, dial audio 2", [&] { FitCodec(1).PhaseLock = true; }, true, 2,
            "Cannot start SIP call using phase locked audio card" },
        { "phase-locked card, listen audio 3", [&] { FitCodec(1).PhaseLock = true; }, false, 3,
            "Cannot start SIP listener to a phase locked audio card" },
        { "phase-locked card, dial audio 4", [&] { FitCodec(1).PhaseLock = true; }, true, 4, nullptr },
        { "receive-only IP stream, dial", [&] { PutStream(8, 2, rxPlainIP); }, true, 2,
            "Cannot start SIP listener. Audio card already in use by another stream." },
        { "receive-only IP stream, listen", [&] { PutStream(8, 2, rxPlainIP); }, false, 2,
            "Cannot start SIP listener. Audio card already in use by another stream." },
        { "transmit-only IP stream", [&] { PutStream(8, 0, txPlainIP); }, true, 2, nullptr },
        { "streams 0-23 in use, 24-31 free",
            [&] {
                // Streams 24 to 31 stay free and the dial is still refused, so a new SIP stream
                // may only take indexes 0 to 23. The fillers carry audio 6 to keep clear of the
                // rule about audio 2 being in use.
                for (int i = 0; i < 24; ++i)
                    PutStream(8, i, { .Mode = 0, .Audio = 6 });
            },
            true, 2, "Unable to create listening SIP stream. There are no free streams available." },
        { "read-only user", [&] { factory.SetUserAccessLevel(utReadOnly); }, true, 2,
            "Read-only users cannot change SIP calls or SIP settings." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // The unit is shared by all cases, so the streams, the card in slot 1 and the access level
        // go back to a neutral state before the next arrangement. Otherwise a phase-locked card
        // would still refuse the later dials to audio 2.
        unit.IPTables(8).Streams = {};
        unit.Model().ReleaseConfiguration(1);
        unit.Model().CardStatus(1) = TKova_Card_Status();
        factory.SetUserAccessLevel(utNormal);
        unit.Sent.clear();
        c.Arrange();
        // Arrange runs outside this call, so the text can only come from the dial or listen
        // itself.
        const std::string refusal = Refusal([&] {
            if (c.Dial)
                Sip().SipDial(8, c.Audio, 1);
            else
                Sip().SipListen(8, c.Audio);
        });
        if (c.Text) {
            EXPECT_EQ(refusal, c.Text);
            EXPECT_TRUE(unit.Sent.empty());
        } else {
            EXPECT_EQ(refusal, "");
            EXPECT_FALSE(unit.Sent.empty());
        }
    }
}

TEST_F(KovaSip, ANegativeAddressBookIndexIsRefused)
{
    PutStream(8, 6, { .Audio = 2, .Book = 3 }); // a negative index always differs from the stream's
    // Two kinds of failure are kept apart: a negative index is reported to the user as an
    // ESipError, while 253, one past the last of the book's 253 entries, and slot 6, which is not
    // 7 or 8, throw std::out_of_range.
    EXPECT_EQ(Refusal([&] { Sip().SipDial(8, 2, -1); }), TKova_Sip::NegativeIndexText);
    EXPECT_THROW(Sip().SipDial(8, 2, 253), std::out_of_range);
    EXPECT_THROW(Sip().SipDial(6, 2, 1), std::out_of_range);
    EXPECT_TRUE(unit.Sent.empty());
}

// The search goes by stream index and skips plain IP streams. Here stream 2 is passed over, stream
// 5 matches although it is receive only, and stream 9 is not reached.
TEST_F(KovaSip, HangUpEndsTheFirstSipStreamOfTheCard)
{
    // Runs before any stream is put in the table, so there is nothing to find for audio 4.
    EXPECT_EQ(Refusal([&] { Sip().SipHangUp(7, 4); }), "Cannot stop SIP call, unable to find corresponding SIP stream.");
    PutStream(7, 2, { .Mode = 0, .Audio = 4 });  // plain IP: not a call
    PutStream(7, 5, { .Direction = 1, .Audio = 4 });
    PutStream(7, 9, { .Audio = 4 });
    Sip().SipHangUp(7, 4);
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(Hex(unit.Sent[0].Bytes), Hex(FromHex("4b4f564100 31 0000 07 05 00")));
    // Hanging up ends the call but leaves the stream enabled in the table; no type 11 entry is
    // sent for it.
    EXPECT_EQ(unit.IPTables(7).Streams[5].U32(KovaRoute::Enabled), 0xFFFFFFFFu);
}

TEST_F(KovaSip, TypedAddressesTakeEntry14Then15)
{
    EXPECT_EQ(Sip().AddSipAddressBookEntry(8, "sip:first@example.org"), 14);
    ASSERT_EQ(unit.Sent.size(), 1u);
    // The length 0x45 is 69: one index byte, the index again as four bytes, and a 64-byte text
    // field. With the eight header bytes and the slot byte that gives the 78 bytes checked below.
    EXPECT_EQ(Hex(unit.Sent[0].Bytes.left(14)), Hex(FromHex("4b4f564100 29 0045 08 0e 0000000e")));
    EXPECT_EQ(unit.Sent[0].Bytes.mid(14, 22), QByteArray("sip:first@example.org\0", 22));
    EXPECT_EQ(unit.Sent[0].Bytes.size(), 78);
    EXPECT_EQ(AddressBookText(unit.IPTables(8).AddressBook[14]), "sip:first@example.org");
    EXPECT_GE(platform::GetTickCount64(), 5500u); // 500 pauses of 1 ms

    EXPECT_EQ(Sip().AddSipAddressBookEntry(8, "sip:again@example.org"), 14); // nothing dials 14 yet
    // An entry counts as taken once a stream that can transmit refers to it. This transmit-only
    // stream holds 14, so the next typed address moves on to 15.
    PutStream(8, 0, { .Direction = 0, .Book = 14 });
    EXPECT_EQ(Sip().AddSipAddressBookEntry(8, "sip:second@example.org"), 15);
    PutStream(8, 23, { .Direction = 1, .Book = 15 }); // receive-only does not take 15
    EXPECT_EQ(Sip().AddSipAddressBookEntry(8, "sip:third@example.org"), 15);
    // Two-way by default, so it does take 15. With 14 already held there is no entry left for the
    // fourth address.
    PutStream(8, 1, { .Book = 15 });
    unit.Sent.clear();
    EXPECT_EQ(Refusal([&] { Sip().AddSipAddressBookEntry(8, "sip:fourth@example.org"); }),
        "No free entries in the SIP address book for this new user");
    // A text of 64 characters would fill the field and leave no room for the closing zero. Slot 7
    // has no streams, so its entries are free and the length is the only reason to refuse.
    EXPECT_EQ(Refusal([&] { Sip().AddSipAddressBookEntry(7, QByteArray(64, 'a')); }),
        "The SIP address is longer than 63 characters.");
    EXPECT_TRUE(unit.Sent.empty());
}

// ---- Transport slot, configuration checks, status -----------------------------------------

TEST_F(KovaSip, TransportSlotServesTheAudioCardsBus)
{
    // When both IP cards serve the bus, slot 8 wins over 7, as the first case shows. An audio card
    // that is off the bus gets -1 even if the IP cards could serve it.
    struct Case {
        const char* Name;
        bool AudioOnBus;
        uint8_t AudioBus;
        int Ip7Bus, Ip8Bus; // -1: no IP card, 3: card off the bus
        int Slot;
    } cases[] = {
        { "A card on bus A, IP A in 7 and both in 8", true, 0, 0, 2, 8 },
        { "bus B: only 7 serves it", true, 1, 1, 0, 7 },
        { "audio card off the bus", false, 0, 0, 2, -1 },
        { "no IP card on the bus", true, 1, 0, 3, -1 },
        { "no IP cards", true, 0, -1, -1, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FitCodec(3, c.AudioOnBus, c.AudioBus);
        for (auto [slot, bus] : { std::pair { 7, c.Ip7Bus }, std::pair { 8, c.Ip8Bus } }) {
            // A card of another type takes the place of the IP card, and the configuration stored
            // by an earlier case is released so that it cannot be taken for a fitted IP card.
            if (bus < 0) {
                Fit(slot, 7); // an E1 card
                unit.Model().ReleaseConfiguration(slot);
            } else {
                // 3 is only a marker of this table: it becomes a card on bus 0 with onBus false
                // and never reaches the model as a bus number.
                FitIP(slot, bus != 3, uint8_t(bus == 3 ? 0 : bus));
            }
        }
        EXPECT_EQ(Sip().GetSipTransportSlot(3), c.Slot);
    }
    // An empty slot is an ordinary answer of -1, while a slot number outside the rack is a
    // caller's error and throws.
    EXPECT_EQ(Sip().GetSipTransportSlot(5), -1); // no card
    EXPECT_THROW(Sip().GetSipTransportSlot(10), std::out_of_range);
}

// A setting counts as unconfigured while it still holds its placeholder text. Empty texts are
// judged differently: an empty address book or server address counts as configured, an empty local
// user does not.
TEST_F(KovaSip, ConfigurationChecksSeeThePlaceholders)
{
    // A book never received (empty texts) counts as configured.
    EXPECT_TRUE(Sip().IsSipAddressBookConfigured(8));
    QList<TSipAddressBookEntry> book;
    Sip().GetSipAddressBook(8, book);
    ASSERT_EQ(book.size(), 253);
    // Filling entries 0 to 13 is enough to make the book unconfigured, even though entry 14 holds
    // a real address.
    for (int i = 0; i < 14; ++i)
        book[i].Address = SipPlaceholder::AddressBookAddress;
    book[14].Address = "sip:typed@example.org"; // 14 and 15 are not looked at
    Sip().SetSipAddressBook(8, book);
    EXPECT_FALSE(Sip().IsSipAddressBookConfigured(8));
    // Storing a book marks just the entries whose text changed: entry 3 went from empty to the
    // placeholder, entry 20 stayed empty.
    EXPECT_TRUE(unit.IPTables(8).AddressBook[3].Data[TKova_SIP_Address_Book_Entry::EditedByte]);
    EXPECT_FALSE(unit.IPTables(8).AddressBook[20].Data[TKova_SIP_Address_Book_Entry::EditedByte]);

    EXPECT_TRUE(Sip().IsSipServerConfigured(7)); // empty address
    Sip().SetSipServerSettings(7, SipPlaceholder::ServerAddress, false);
    EXPECT_FALSE(Sip().IsSipServerConfigured(7));
    EXPECT_TRUE(unit.Sip().SipServerSettingsChanged(7));
    // With the flag true the server counts as configured even though its address is still the
    // placeholder.
    Sip().SetSipServerSettings(7, SipPlaceholder::ServerAddress, true);
    EXPECT_TRUE(Sip().IsSipServerConfigured(7));
    Sip().SetSipServerSettings(7, SipPlaceholder::ServerAddress, true); // no change: no mark
    // The mark seen set above is not sticky: storing identical settings leaves the server
    // unmarked.
    EXPECT_FALSE(unit.Sip().SipServerSettingsChanged(7));

    QList<TSipLocalUser> users(6);
    users[0] = { SipPlaceholder::LocalUserAddress, "" };
    users[1] = { "sip:line2@example.org", "pw" };
    Sip().SetSipLocalUsers(7, users);
    EXPECT_FALSE(Sip().IsLocalSipUserConfigured(7, 0));
    EXPECT_TRUE(Sip().IsLocalSipUserConfigured(7, 1));
    EXPECT_FALSE(Sip().IsLocalSipUserConfigured(7, 2)); // empty
    EXPECT_TRUE(unit.Sip().LocalSipUserChanged(7, 1));
    // User 2 was empty before and after, so it gets no mark and ApplySipSettings has no reason to
    // touch its stream.
    EXPECT_FALSE(unit.Sip().LocalSipUserChanged(7, 2));

    EXPECT_FALSE(Sip().IsSipRouteConfigured(8));
    int ttl, latency, qos, size, port;
    Sip().GetSipRouteSettings(ttl, latency, qos, size, port);
    // The getter hands out usable defaults while the route still counts as unconfigured, so these
    // values do not tell whether a route was stored.
    EXPECT_EQ((std::array { ttl, latency, qos, size, port }), (std::array { 63, 50, 0, 0, 0 }));
    Sip().SetSipRouteSettings(12, 40, 46, 800, 5004);
    EXPECT_TRUE(Sip().IsSipRouteConfigured(8));
    Sip().GetSipRouteSettings(ttl, latency, qos, size, port);
    EXPECT_EQ((std::array { ttl, latency, qos, size, port }), (std::array { 12, 40, 46, 800, 5004 }));
}

// Call status and call activity look for a stream that can do what a call needs, while the stream
// id takes the first SIP stream of the audio card whatever its direction.
TEST_F(KovaSip, CallStatusAndActivityReadTheStreamStates)
{
    PutStream(8, 1, { .Direction = 1, .Audio = 2 });   // receive: not the call status
    PutStream(8, 4, { .Direction = 2, .Audio = 2, .Book = 7 });
    unit.IPTables(8).StreamStates[1] = { 9, 9, 9 };
    unit.IPTables(8).StreamStates[4] = { 2, 6, 3 };
    TSipCallStatus status;
    Sip().GetSipCallStatus(8, 2, status);
    EXPECT_EQ(status, (TSipCallStatus { 2, 6, 3 }));
    Sip().GetSipCallStatus(8, 3, status);
    EXPECT_EQ(status, TSipCallStatus());
    // The returned id is the stream's address book index, not its place in the table. Since 0 is
    // also the answer when no stream is found, as for audio 5 below, a caller cannot tell the two
    // apart.
    EXPECT_EQ(Sip().GetSipStreamId(8, 2), 0); // stream 1 comes first and uses entry 0
    EXPECT_EQ(Sip().GetSipStreamId(8, 5), 0);
    unit.IPTables(8).Streams[1] = TKova_IP_Route();
    EXPECT_EQ(Sip().GetSipStreamId(8, 2), 7);

    struct Case {
        uint32_t State;
        bool Active;
    } cases[] = { { 1, false }, { 2, false }, { 17, false }, { 0, true }, { 5, true } };
    for (const Case& c : cases) {
        unit.IPTables(8).StreamStates[4].ErrorCode = c.State;
        EXPECT_EQ(Sip().IsSipCallActive(8, 2), c.Active) << c.State;
    }
    // The last case left state 5, which was just reported as active, so the direction alone turns
    // the answer to false.
    unit.IPTables(8).Streams[4].SetU32(KovaRoute::Direction, 0);
    EXPECT_FALSE(Sip().IsSipCallActive(8, 2)); // transmit only
}

// The collection is filled from slot 8 first and then from slot 7, with plain IP streams left out.
// Card, user, address and port of a call come from different tables, so the test fills each of
// them for stream 4 and leaves the stream in slot 7 bare.
TEST_F(KovaSip, ActiveCallsListEverySipStreamOfSlot8Then7)
{
    FitIP(7);
    FitIP(8);
    TKova_Codec_Configuration& codec = FitCodec(2);
    codec.Algorithm = 8;
    codec.MpegChannelMode = 2;
    codec.MpegBitRate = 2;
    PutStream(8, 4, { .Audio = 2, .Book = 14 });
    PutStream(8, 5, { .Mode = 0, .Audio = 3 }); // plain IP
    PutStream(7, 0, { .Direction = 1 });       // carries no audio slot
    // The decoder expects the wire layout, four index bytes followed by the text, hence the four
    // zeros in front.
    unit.IPTables(8).AddressBook[14] = DecodeAddressBookEntry(QByteArray(4, '\0') + "sip:far@example.org");
    QList<TSipLocalUser> users(6);
    // Local users count from 0 and audio slots from 1, so audio 2 belongs to users[1].
    users[1] = { "sip:line2@example.org", "pw" };
    Sip().SetSipLocalUsers(8, users);
    unit.IPTables(8).StreamStates[4] = { 3, 0, 2 };
    // One statistics block per stream, 32 in all. Stream 4's block starts at 4 times the block
    // size, and its port lies 64 bytes in: 0x138C is 5004.
    QByteArray stats(32 * StreamStatisticsSize, '\0');
    stats[4 * StreamStatisticsSize + 64] = char(0x8C); // 5004, low byte first
    stats[4 * StreamStatisticsSize + 65] = char(0x13);
    unit.Model().GetIPConfiguration(8)->Statistics = stats;

    TSipActiveCallCollection calls;
    // This item stays at index 0, so the two calls found are items 1 and 2 and the count is 3.
    calls.Add(); // appended to, never cleared
    Sip().GetActiveSipCalls(calls);
    ASSERT_EQ(calls.Count(), 3);
    const TSipActiveCallItem* a = calls.Items(1);
    EXPECT_EQ(a->Unit, &unit);
    EXPECT_EQ(a->AudioCard, 2);
    EXPECT_EQ(a->Direction, 2);
    EXPECT_EQ(a->RtpPort, 5004);
    EXPECT_EQ(a->CallState, 3);
    EXPECT_EQ(a->Attempt, 2);
    EXPECT_EQ(a->RemoteUserAgent, "sip:far@example.org");
    EXPECT_EQ(a->LocalUserAgent, "sip:line2@example.org");
    EXPECT_EQ(a->AlgorithmText, "MPEG 1 Layer II - 48 kHz - Mono - 128 kbps");
    // A SIP stream without an audio slot is still listed, with card 0, no local user and an
    // unknown algorithm, since there is no codec card to ask.
    const TSipActiveCallItem* b = calls.Items(2);
    EXPECT_EQ(b->AudioCard, 0);
    EXPECT_EQ(b->LocalUserAgent, "");
    EXPECT_EQ(b->AlgorithmText, "Unknown");
    EXPECT_EQ(b->Direction, 1);
}

TEST_F(KovaSip, SipStatusAsksEachTransportCard)
{
    FitIP(7);
    Fit(8, 7); // E1
    unit.RequestSipStatus();
    // The IP card in 7 gets one type 60 and then a type 10 for each of its 32 streams, the last
    // for stream 0x1f. The card in 8 is not an IP card and gets a single type 3.
    std::vector<int> expected { 60 };
    expected.insert(expected.end(), 32, 10);
    expected.push_back(3);
    EXPECT_EQ(Types(), expected);
    EXPECT_EQ(unit.Sent[0].Bytes.at(8), 7);
    EXPECT_EQ(unit.Sent[32].Bytes.mid(8, 2), FromHex("07 1f"));
    EXPECT_EQ(unit.Sent.back().Bytes.at(8), 8);
}

// ---- Algorithms ---------------------------------------------------------------------------------

TEST_F(KovaSip, CodecAlgorithmNames)
{
    // Which columns count depends on the algorithm: for 8 the bit rate and channel mode decide,
    // for 9 the bandwidth mode and bit rate, for 1 and 4 the bandwidth mode. A combination without
    // a name gives "Unknown", such as rate 4 with channel mode 1 although 3 with 1 has one.
    struct Case {
        int A, M, R, C;
        const char* Name;
    } cases[] = {
        { 8, 0, 2, 2, "MPEG 1 Layer II - 48 kHz - Mono - 128 kbps" },
        { 8, 0, 3, 1, "MPEG 1 Layer II - 48 kHz - Joint Stereo - 192 kbps" },
        { 8, 0, 6, 0, "MPEG 1 Layer II - 48 kHz - Stereo - 384 kbps" },
        { 8, 0, 4, 1, "Unknown" },
        { 1, 3, 0, 0, "Enhanced Rura 16-Bit - 15 kHz - Mono - 128 kbps" },
        { 1, 13, 0, 0, "Enhanced Rura 16-Bit - 22 kHz - Stereo - 384 kbps" },
        { 4, 13, 0, 0, "J.57 H.12 - Stereo - 1920 kbps" },
        { 9, 9, 7, 0, "MPEG 2 Layer II - 16 kHz - Mono - 64 kbps" },
        { 9, 10, 2, 0, "MPEG 2 Layer II - 24 kHz - Mono - 128 kbps" },
        { 9, 10, 3, 0, "Unknown" },
        { 2, 5, 0, 0, "Unknown" },
        { 0, 3, 0, 0, "Unknown" },
        { 10, 3, 0, 0, "Unknown" },
    };
    for (const Case& c : cases) {
        TKova_Codec_Configuration codec;
        codec.Algorithm = uint8_t(c.A);
        codec.BandwidthMode = uint8_t(c.M);
        codec.MpegBitRate = uint8_t(c.R);
        codec.MpegChannelMode = uint8_t(c.C);
        // Old text must be replaced in the unknown cases too, so the output starts with something
        // that would show.
        QByteArray text = "stale";
        TKova::GetCodecAlgorithmName(codec, text);
        EXPECT_EQ(text, c.Name) << c.A << "/" << c.M << "/" << c.R << "/" << c.C;
    }
}

TEST_F(KovaSip, AlgorithmOptionsDescribeTheRacksChoices)
{
    TAlgoPrefCollection options;
    // Unlike the list of active calls, which is appended to, this collection loses its old
    // content; the count of 7 below would otherwise be 8.
    options.Add(); // cleared first
    Sip().GetAlgorithmOptions(options);
    ASSERT_EQ(options.Count(), 7);
    for (int i = 0; i < options.Count(); ++i) {
        // A choice needs one preselected mode, so both a missing default and a second one would be
        // an error.
        int defaults = 0;
        for (int m = 0; m < options.Items(i)->Modes.Count(); ++m)
            defaults += options.Items(i)->Modes.Items(m)->IsDefault ? 1 : 0;
        EXPECT_EQ(defaults, 1) << options.Items(i)->Name.constData();
    }
    EXPECT_EQ(options.GetDescription(0, 0, 32, 128), "Enhanced Rura 16-Bit - 15 kHz - Mono - 128 kbps");
    // Algorithm 5 covers both MPEG variants and the sampling rate picks the name: 24 kHz gives
    // MPEG 2, 48 kHz gives MPEG 1.
    EXPECT_EQ(options.GetDescription(5, 0, 24, 128), "MPEG 2 Layer II - 24 kHz - Mono - 128 kbps");
    EXPECT_EQ(options.GetDescription(5, 2, 48, 192), "MPEG 1 Layer II - 48 kHz - Joint Stereo - 192 kbps");
    EXPECT_EQ(options.GetDescription(7, 1, 48, 1920), "Linear 20-Bit - 22 kHz - Stereo - 1920 kbps");
    EXPECT_EQ(options.GetDescription(3, 1, 48, 1920), "Unknown");
}

TEST_F(KovaSip, PreferenceListsRoundTripAndRefuseWhatDoesNotFit)
{
    TAlgoPrefSelectedAlgorithmCollection list;
    auto add = [&](int algorithm, int channel, int sampling, int rate) {
        TAlgoPrefSelectedAlgorithmItem* i = list.Add();
        i->Algorithm = algorithm;
        i->ChannelMode = channel;
        i->SamplingRate = sampling;
        i->BitRate = rate;
    };
    add(6, 1, 48, 2304);
    add(0, 0, 32, 128);
    EXPECT_FALSE(Sip().IsAlgorithmPreferenceConfigured(8, 3));
    Sip().SetAlgorithmPreferences(8, 3, list);
    EXPECT_EQ(unit.IPTables(8).AlgorithmPreferences[2][0], (std::array<uint8_t, 6> { 1, 6, 0x00, 0x09, 48, 1 }));

    TAlgoPrefSelectedAlgorithmCollection back;
    Sip().GetAlgorithmPreferences(8, 3, back);
    ASSERT_EQ(back.Count(), 2);
    EXPECT_TRUE(back.Items(0)->SameChoice(6, 1, 48, 2304));
    EXPECT_TRUE(back.Items(1)->SameChoice(0, 0, 32, 128));

    // Without feature 38 every line reads list 1.
    EXPECT_FALSE(Sip().IsAlgorithmPreferenceConfigured(8, 3));
    unit.SetFeature(8, 38);
    EXPECT_TRUE(Sip().IsAlgorithmPreferenceConfigured(8, 3));

    // Only the last two values are used. The stored record has one byte for the sampling rate and
    // two for the bit rate, so 256 and 65536 are the first values too large, and -1 fits neither.
    for (auto bad : { std::array { 0, 0, 256, 64 }, std::array { 0, 0, 32, 65536 }, std::array { 0, 0, 32, -1 } }) {
        TAlgoPrefSelectedAlgorithmCollection wrong;
        TAlgoPrefSelectedAlgorithmItem* i = wrong.Add();
        i->SamplingRate = bad[2];
        i->BitRate = bad[3];
        EXPECT_THROW(Sip().SetAlgorithmPreferences(8, 3, wrong), std::out_of_range);
    }
    // Grows the two valid choices to nine, so the number of entries is the only thing wrong with
    // the list.
    while (list.Count() < 9)
        add(0, 0, 16, 64);
    EXPECT_THROW(Sip().SetAlgorithmPreferences(8, 3, list), std::out_of_range);
    Sip().GetAlgorithmPreferences(8, 3, back);
    EXPECT_EQ(back.Count(), 2); // a refused list leaves the stored one
}

// ---- SIP settings update ------------------------------------------------------------------------

class KovaSipApply : public KovaSip {
protected:
    // Leaves slot 8 with one marked local user, two edited book entries and a server password.
    // Stream 3 belongs to the marked user and stream 5 to an unmarked one, which lets the tests
    // tell which streams an update touches.
    void SetUp() override
    {
        // The base set-up has to come first: it initialises the unit whose tables are filled
        // below.
        KovaSip::SetUp();
        FitIP(8);
        PutStream(8, 3, { .Audio = 3 });   // local user 2
        PutStream(8, 5, { .Audio = 1 });   // local user 0, not marked
        QList<TSipLocalUser> users(6);
        users[2] = { "sip:line3@example.org", UserPassword };
        Sip().SetSipLocalUsers(8, users);
        QList<TSipAddressBookEntry> book;
        Sip().GetSipAddressBook(8, book);
        book[15].Address = "sip:edited@example.org";
        book[40].Address = "sip:beyond@example.org"; // marked, but only 0-15 are sent
        Sip().SetSipAddressBook(8, book);
        unit.SetSipServerPassword(8, ServerPassword);
        // Ensures that the datagrams a test sees come from ApplySipSettings and not from the
        // preparation.
        unit.Sent.clear();
    }
    static constexpr const char* UserPassword = "pw-Secret-77";
    static constexpr const char* ServerPassword = "srv-Secret-99";
};

TEST_F(KovaSipApply, MarkedStreamsGoOffAroundTheSettings)
{
    // Features stay set on the unit, so the pass without feature 38 has to come first.
    for (bool perLine : { false, true }) {
        SCOPED_TRACE(perLine ? "feature 38" : "no feature 38");
        if (perLine) {
            unit.SetFeature(8, 38);
            Sip().SetSipLocalUsers(8, {}); // clears the marks ...
            QList<TSipLocalUser> users;
            Sip().GetSipLocalUsers(8, users);
            users[2].Password = "changed";  // ... and marks user 2 again
            Sip().SetSipLocalUsers(8, users);
            unit.Sent.clear();
        }
        ASSERT_TRUE(Sip().ApplySipSettings(8));
        std::vector<int> expected { 11, 47 };
        // Type 41 carries a book entry. Entry 15 goes out in the first pass and has not been
        // edited again by the second, so it is missing there.
        if (!perLine)
            expected.push_back(41);
        expected.insert(expected.end(), 6, 46);
        expected.push_back(73);
        // Feature 38 raises the number of type 75 messages from one to seven; the rest of the
        // sequence around them stays the same.
        expected.insert(expected.end(), perLine ? 7 : 1, 75);
        expected.push_back(11);
        expected.push_back(10);
        EXPECT_EQ(Types(), expected);
        const auto& d = unit.Sent;
        // The stream of the marked user is switched off first and on again after the settings.
        // Stream 5 does not appear, because user 0 has no change to apply.
        EXPECT_EQ(d.front().Bytes.mid(8, 2), FromHex("08 03"));
        EXPECT_EQ(d.front().Bytes.mid(14, 4), FromHex("00000000"));
        EXPECT_EQ(d[d.size() - 2].Bytes.mid(8, 2), FromHex("08 03"));
        EXPECT_EQ(d[d.size() - 2].Bytes.mid(14, 4), FromHex("ffffffff"));
        EXPECT_EQ(d.back().Bytes.mid(8, 2), FromHex("08 03"));
        // The rack gets a full second after the switch-off before the first setting arrives.
        EXPECT_EQ(d[1].At - d[0].At, 1000u);
        if (!perLine) {
            EXPECT_EQ(d[2].Bytes.mid(9, 1), FromHex("0f"));
        }
        EXPECT_FALSE(unit.Sip().LocalSipUserChanged(8, 2));
        // The password goes to the rack, as the protocol needs, and nowhere else.
        EXPECT_TRUE(SentText().contains(perLine ? "changed" : UserPassword));
        EXPECT_TRUE(SentText().contains(ServerPassword));
        unit.Sent.clear();
    }
    // Passwords may appear in datagrams but must not reach the console, whichever pass sent them.
    EXPECT_EQ(ConsoleLinesContaining(UserPassword) + ConsoleLinesContaining(ServerPassword)
            + ConsoleLinesContaining("changed"),
        0);
}

// The server is shared by all lines, so changing it also affects stream 5, whose user is unmarked
// and which a change of users alone leaves on.
TEST_F(KovaSipApply, AServerChangeSwitchesEverySipStreamOff)
{
    Sip().SetSipServerSettings(8, "sip:server@example.org", false);
    ASSERT_TRUE(Sip().ApplySipSettings(8));
    std::vector<int> off;
    // A type 11 message with enabled 0 is a switch-off, and byte 9 holds its stream index. The
    // switch-on messages sent later carry ffffffff and are filtered out.
    for (const SentDatagram& s : unit.Sent)
        if (s.Type() == 11 && s.Bytes.mid(14, 4) == FromHex("00000000"))
            off.push_back(s.Bytes.at(9));
    EXPECT_EQ(off, (std::vector<int> { 3, 5 }));
    EXPECT_FALSE(unit.Sip().SipServerSettingsChanged(8));
}

TEST_F(KovaSipApply, AConnectedSipStreamBlocksTheUpdate)
{
    // The update is refused although this stream would not be switched off, so the check covers
    // more than the streams with marked users. The marks survive the refusal and a later try still
    // has everything to send.
    unit.IPTables(8).StreamStates[5].CallState = 3; // the unmarked user's stream
    EXPECT_EQ(Refusal([&] { Sip().ApplySipSettings(8); }), TKova_Sip::ActiveCallsText);
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_TRUE(unit.Sip().LocalSipUserChanged(8, 2));
    EXPECT_TRUE(unit.IPTables(8).AddressBook[15].Data[TKova_SIP_Address_Book_Entry::EditedByte]);

    // Clears the connected call so that the access level is the only reason left to refuse.
    unit.IPTables(8).StreamStates[5].CallState = 0;
    factory.SetUserAccessLevel(utReadOnly);
    EXPECT_EQ(Refusal([&] { Sip().ApplySipSettings(8); }), TKova_Sip::ReadOnlyText);
    EXPECT_TRUE(unit.Sent.empty());
}

// Once a stream is off, an error must not leave it off. The update stops at the failing step,
// switches the streams it had turned off back on, and then reports both the step and the streams.
TEST_F(KovaSipApply, AFailurePartWaySwitchesTheStreamsOnAgainAndSaysWhatFailed)
{
    // 70000 is above 65535. Storing the ranges is accepted; the value is refused only when the
    // update comes to send them, which places the failure after the streams went off.
    Sip().SetRtpPortRanges(8, { 5004, 70000, 0, 0, 0, 0 }); // does not fit a 16-bit port
    const std::string refusal = Refusal([&] { Sip().ApplySipSettings(8); });
    EXPECT_NE(refusal.find("failed while sending the RTP port ranges"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("switched on again: 3."), std::string::npos) << refusal;
    // The sequence breaks off after the six type 46 messages, before the 73 of a full update, and
    // goes straight to switching stream 3 on and asking for it.
    std::vector<int> expected { 11, 47, 41 };
    expected.insert(expected.end(), 6, 46);
    expected.push_back(11);
    expected.push_back(10);
    EXPECT_EQ(Types(), expected);
    EXPECT_EQ(unit.Sent[unit.Sent.size() - 2].Bytes.mid(14, 4), FromHex("ffffffff"));
    // Nothing counts as sent: the marks stay for the next try.
    EXPECT_TRUE(unit.Sip().LocalSipUserChanged(8, 2));
    // The error text is shown to the user, so it may name the failed step but not quote the
    // settings.
    EXPECT_EQ(refusal.find(UserPassword), std::string::npos);
    EXPECT_EQ(ConsoleLinesContaining(UserPassword) + ConsoleLinesContaining(ServerPassword), 0);
}

// ---- Event log records (message 14) --------------------------------------------------------------

TEST_F(KovaSip, EventLogRecordsGoIntoTheUnitLog)
{
    TLog log(true);
    SetInBandLog(&log);
    // One record is 30 characters long, which sets the numbers in the cases: 95 bytes hold three
    // records with 5 left over, and the short datagram brings 40 bytes, one record and 10 left
    // over.
    const QByteArray record = "14/12/26,10:20:30,,,,R,7,45,MA";
    ASSERT_EQ(record.size(), 30);
    // The declared length is judged by itself: 1501 is dropped even though the datagram holds
    // three whole records. A length larger than the data is cut to what arrived, so nothing is
    // read past the end.
    struct Case {
        const char* Name;
        quint16 Length;
        QByteArray Payload;
        int Imported;
        int Beeps;
    } cases[] = {
        { "95 bytes: three records, 5 left over", 95, record.repeated(3) + "12345", 3, 0 },
        { "1501 bytes: dropped with a beep", 1501, record.repeated(3), 0, 1 },
        { "length beyond the datagram: what is there", 95, record + QByteArray(10, '0'), 1, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        log.Clear();
        sinks.Beeps = 0;
        Deliver(unit, Frame(14, c.Payload, c.Length));
        EXPECT_EQ(log.Count(), c.Imported);
        EXPECT_EQ(sinks.Beeps, c.Beeps);
    }
    log.Clear();
    Deliver(unit, Frame(14, record, 30));
    ASSERT_EQ(log.Count(), 1);
    const TLog_Record r = log.Record(0);
    // Card 7 and code 45 come from the record's text, and its R makes it a cleared entry. The
    // address is not in the record; it is the one given to the unit in SetUp.
    EXPECT_EQ(r.CardID, 7);
    EXPECT_EQ(r.LogCode, 45);
    EXPECT_TRUE(r.Cleared);
    EXPECT_EQ(r.IPAddress.Text(), "10.0.0.5");
    // The log is a local object, so the global pointer has to be reset before it goes out of
    // scope.
    SetInBandLog(nullptr);
}

} // namespace
