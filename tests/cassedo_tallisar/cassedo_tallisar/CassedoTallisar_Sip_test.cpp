// The codec unit's SIP services: the SIP operations the SIP windows use,
// the writes that go to the unit at once (built from the records the unit
// last sent, never from the operator's unsent edits) and the window's
// algorithm preference list.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Messages.h"

#include "Unit_Test_Support.h"
#include "base/Unit_Event_Sinks.h"
#include "base/Unit_Factory.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"

#include <QCoreApplication>
#include <QTimer>
#include <gtest/gtest.h>
#include <memory>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// The unit window as far as the algorithm preference list goes.
class TPreferenceView : public ICassedoTallisar_View {
public:
    // Shown holds just the latest list, while Selected collects each selection, so a test can also
    // see that a refused move selected nothing.
    void ShowAlgorithmPreferences(const QList<QByteArray>& lines) override { Shown = lines; }
    void SelectAlgorithmPreference(int line) override { Selected.append(line); }
    bool ChooseAlgorithmPreference(const TAlgoPrefCollection&, const TAlgoPrefSelectedAlgorithmCollection&,
        TAlgoPrefSelectedAlgorithmItem& choice) override
    {
        // Counted before the list of choices is looked at, so a test can prove that the view was
        // not asked at all.
        ++Asked;
        if (Choices.isEmpty())
            return false;
        // The prepared choices are used up in order, as algorithm, channel mode, sampling rate and
        // bit rate. With none left the view answers false and no choice is made.
        const std::array<int, 4> c = Choices.takeFirst();
        choice.Algorithm = c[0];
        choice.ChannelMode = c[1];
        choice.SamplingRate = c[2];
        choice.BitRate = c[3];
        return true;
    }
    QList<QByteArray> Shown;
    QList<int> Selected;
    QList<std::array<int, 4>> Choices;
    int Asked = 0;
};

// The fixture gives each test a unit that has already received its MCU and IP card records,
// because the operations build what they send from such records. Tests reach the operations
// through Sip(), change the unit's side with ReceiveMode or SipCallState, and judge the result by
// the types and bytes of the captured datagrams. Errors are compared as texts through SipErrorOf.
class CodecSip : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The level is set before the unit is given the factory; a read-only level would have the
        // operations refused.
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        // This is the address in the unit's own record. It differs from the one the unit is opened
        // on and from the edits made later, so a sent record shows which source it was built from.
        received.UnitIPAddress = "10.0.0.1";
        // The mode values used in these tests are 2 for IP, 3 for ISDN and 4 for SIP.
        received.PrimaryMode = 2;
        unit.StoreReceivedMcuConfiguration(received);
        TCassedoTallisar_IP_Card_Configuration ip;
        ip.RouteDirection = 2;
        ip.UdpPort = 5004;
        // The IP card's destination is address book entry 3, which the stream id, active call and
        // dial tests rely on.
        ip.SipDestinations[0] = 3;
        ip.SipLatency = 40;
        unit.StoreReceivedIPCardConfiguration(ip);
        // The tests compare complete lists of sent types, so nothing from the setup may remain.
        unit.Sent.clear();
    }
    std::vector<QByteArray> SentOfType(quint8 type) const { return unit.OfType(type); }
    // The configuration record datagram (type 5) of a card slot.
    QByteArray SentRecord(quint8 slot) const
    {
        // Byte 8 is the slot, and the first match wins. With no match the answer is empty, which
        // the size checks of the callers catch before any byte is read.
        for (const QByteArray& d : SentOfType(5))
            if (quint8(d[8]) == slot)
                return d;
        return {};
    }
    // Runs Operation and answers the ESipError text (empty: none raised).
    static QByteArray SipErrorOf(const std::function<void()>& operation)
    {
        // Just ESipError is turned into a text; any other exception goes on and fails the test.
        try {
            operation();
        } catch (const ESipError& e) {
            return e.what();
        }
        return {};
    }
    void ReceiveMode(quint8 mode)
    {
        // The changed mode stays in the shared record, so later calls in the same test build on
        // it.
        received.PrimaryMode = mode;
        unit.StoreReceivedMcuConfiguration(received);
    }
    void StoreEntries(int used)
    {
        // The entries beyond the used ones are zeroed and so count as unused. Entry i gets
        // algorithm i and bit rate 64 * (i + 1), so entry 2 has 192.
        std::array<TCassedoTallisar_Algorithm_Preference, TCassedoTallisar::AlgorithmPreferenceCount> entries {};
        for (int i = 0; i < used; ++i)
            entries[size_t(i)] = { 1, uint8_t(i), uint16_t(64 * (i + 1)), 48, 1 };
        unit.SetAlgorithmPreferenceEntries(entries);
    }
    ISipUnitOperations& Sip() { return *unit.SipOperations(); }

    ScopedUnitSinks sinks;
    TManualSteps steps;
    // Declared ahead of the unit, so the factory is destroyed after the unit that was given its
    // address.
    TUnit_Factory factory;
    TCodec unit { nullptr, utCassedo };
    TCassedoTallisar_MCU_Configuration received;
};

TEST_F(CodecSip, SettingsUpdateIsRefusedWhileASipCallIsUpAndSendsNothing)
{
    // The unit is still in IP mode here, so the refusal follows from the call state and not from
    // the mode.
    unit.SipCallState = { 3, 0, 1 };
    EXPECT_EQ(SipErrorOf([&] { Sip().ApplySipSettings(8); }),
        "Configuration changes cannot be applied: SIP call in progress. Please disconnect the SIP call before "
        "proceeding.");
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(CodecSip, SettingsUpdateSendsEverythingInOrderSwitchesToSipAndAsksForTheIPCardAgain)
{
    QList<TSipAddressBookEntry> book;
    Sip().GetSipAddressBook(8, book);
    ASSERT_EQ(book.size(), TCassedoTallisar::SipAddressBookSize);
    book[0].Address = "sip:first@example.net";
    book[252].Address = "sip:last@example.net"; // the last entry goes too
    Sip().SetSipAddressBook(8, book);
    Sip().SetSipLocalUsers(8, { { "sip:studio@example.net", "secret-pw" } });
    Sip().SetSipServerSettings(8, "sip:registrar.example.net", false);
    // The arguments are TTL, latency, QoS, packet size and port; the last four are found again in
    // the IP card record below.
    Sip().SetSipRouteSettings(63, 120, 46, 256, 5010);
    TAlgoPrefSelectedAlgorithmCollection preferences;
    preferences.Add()->BitRate = 128;
    Sip().SetAlgorithmPreferences(8, 1, preferences);
    ASSERT_TRUE(unit.AlgorithmPreferencesModified);

    EXPECT_TRUE(Sip().ApplySipSettings(8));
    // The server goes first and the request for the IP card record last, after the two type 5
    // records. Of the 253 book entries just the two edited ones are sent, each in its own type 41
    // message.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 47, 46, 41, 41, 73, 75, 5, 5, 3 }));
    const std::vector<QByteArray> entries = SentOfType(41);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(quint8(entries[0][9]), 0);
    EXPECT_EQ(quint8(entries[1][9]), 252);
    EXPECT_EQ(entries[1].mid(14, 20), "sip:last@example.net");
    // Eight header bytes and the slot byte come before the record, so record byte n is datagram
    // byte 9 + n, and 412 bytes carry a record of 403.
    const QByteArray mcu = SentRecord(9);
    ASSERT_EQ(mcu.size(), 412);
    EXPECT_EQ(quint8(mcu[9 + 160]), 4) << "the unit was in IP mode and goes to SIP";
    const QByteArray ip = SentRecord(8);
    ASSERT_EQ(ip.size(), 121);
    // Read with the high byte first: 0x2e is 46, 0x0100 is 256, 0x0078 is 120 and 0x1392 is 5010.
    EXPECT_EQ(ip.mid(9 + 100, 7).toHex(), "2e010000781392") << "QoS, packet size, latency, port";
    EXPECT_EQ(quint8(SentOfType(3).at(0).at(8)), 8);
    EXPECT_FALSE(unit.AlgorithmPreferencesModified);
    // The book is fetched again because the list held here is a copy from before the update; the
    // sent entries must no longer be marked.
    Sip().GetSipAddressBook(8, book);
    EXPECT_FALSE(book[0].Edited);
    EXPECT_FALSE(book[252].Edited);
    // The password set above has to reach the unit without appearing in any console line.
    for (const QByteArray& line : Console().Lines())
        EXPECT_FALSE(line.contains("secret-pw")) << line.constData();
}

TEST_F(CodecSip, SettingsUpdateThatCannotSendEverythingRaisesAndKeepsWhatWasNotSent)
{
    TCodec fresh { nullptr, utCassedo }; // no MCU record from the unit yet
    fresh.InitialiseUnit(&factory);
    fresh.Open("10.1.1.2");
    ISipUnitOperations& sip = *fresh.SipOperations();
    QList<TSipAddressBookEntry> book;
    sip.GetSipAddressBook(8, book);
    book[7].Address = "sip:seven@example.net";
    sip.SetSipAddressBook(8, book);
    EXPECT_EQ(SipErrorOf([&] { sip.ApplySipSettings(8); }),
        "The SIP settings were not all sent: the MCU configuration could not be sent to the unit.");
    // The steps ahead of the MCU record have gone out by then, and nothing follows the failed one:
    // no type 5 record and no type 3 request.
    EXPECT_EQ(fresh.Types(), (std::vector<quint8> { 47, 46, 41, 73, 75 }));

    // A step that fails stops the update: the entries not yet sent stay
    // marked for the next one.
    Sip().GetSipAddressBook(8, book);
    book[5].Address = "sip:five@example.net";
    Sip().SetSipAddressBook(8, book);
    // Slot 300 does not fit the single byte a message has for the slot, so the server, the first
    // step, fails and nothing is sent at all.
    EXPECT_EQ(SipErrorOf([&] { Sip().ApplySipSettings(300); }),
        "The SIP settings were not all sent: the SIP server could not be sent to the unit.");
    EXPECT_TRUE(unit.Sent.empty());
    Sip().GetSipAddressBook(8, book);
    EXPECT_TRUE(book[5].Edited);
}

TEST_F(CodecSip, ReadOnlyUsersAndLockOutsAreRefusedInTheOperationsThemselves)
{
    enum How { ReadOnlyUser, ReadOnlyView, RemoteLock };
    const struct {
        How Refusal;
        const char* Text;
    } cases[] = {
        { ReadOnlyUser, "A read-only user cannot change SIP calls or SIP settings." },
        { ReadOnlyView, "A read-only user cannot change SIP calls or SIP settings." },
        { RemoteLock, "Another user is configuring this unit. You will not be able to modify any settings." },
    };
    // The checks have to sit in the operations and not just in the windows, so each one is called
    // directly, with arguments that would otherwise be acceptable.
    const std::function<void(ISipUnitOperations&)> operations[] = {
        [](ISipUnitOperations& s) { s.ApplySipSettings(8); },
        [](ISipUnitOperations& s) { s.AddSipAddressBookEntry(8, "sip:new@example.net"); },
        [](ISipUnitOperations& s) { s.SipDial(8, 1, 3); },
        [](ISipUnitOperations& s) { s.SipListen(8, 1); },
        [](ISipUnitOperations& s) { s.SipHangUp(8, 1); },
        [](ISipUnitOperations& s) { s.SetSipServerSettings(8, "sip:other@example.net", true); },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        TUnit_Factory levels;
        levels.SetUserAccessLevel(c.Refusal == ReadOnlyUser ? utReadOnly : utNormal);
        // A new unit for each case keeps one kind of refusal from hiding another.
        TCodec locked { nullptr, utTallisar };
        locked.InitialiseUnit(&levels);
        locked.Open("10.1.1.3");
        // With the unit's record present, a refusal cannot come from a missing record.
        locked.StoreReceivedMcuConfiguration(received);
        if (c.Refusal == ReadOnlyView)
            locked.SetReadOnlyView(true);
        if (c.Refusal == RemoteLock) {
            // Another copy holds the unit whose window is open here.
            locked.UnitWindowShown = true;
            locked.RemoteLockDetected();
        }
        for (const auto& operation : operations)
            EXPECT_EQ(SipErrorOf([&] { operation(*locked.SipOperations()); }), c.Text);
        EXPECT_TRUE(locked.Sent.empty());
        QByteArray address;
        // Starts as true so that the false expected below must come from the call. It also proves
        // that the refused SetSipServerSettings, which asked for true, stored nothing.
        bool peerToPeer = true;
        QByteArray password;
        locked.SipOperations()->GetSipServerSettings(8, address, peerToPeer, password);
        EXPECT_FALSE(peerToPeer);
        // This one reports the refusal by its return value and does not raise.
        EXPECT_FALSE(locked.SetAlarmCategoryLists(QByteArray(20, 1), QByteArray(20, 2), QByteArray(20, 3)));
        EXPECT_TRUE(locked.Sent.empty());
    }
}

TEST_F(CodecSip, TypedAddressGoesToEntry250AsOneEntryMessageAfterTheSipCheck)
{
    EXPECT_EQ(Sip().AddSipAddressBookEntry(8, "sip:studio@example.net"), 250);
    const std::vector<QByteArray> sent = SentOfType(41);
    ASSERT_EQ(unit.Sent.size(), 1u);
    ASSERT_EQ(sent.size(), 1u);
    // 8 header bytes, the slot, the entry number and the 68-byte record make 78.
    EXPECT_EQ(sent[0].size(), 78);
    // 0xfa is 250; the entry number appears twice, as a single byte in the message and as the
    // four-byte index inside the record.
    EXPECT_EQ(sent[0].mid(8, 6).toHex(), "08fa000000fa") << "slot, entry, the record's index";
    EXPECT_EQ(sent[0].mid(14, 23), QByteArray("sip:studio@example.net", 23)) << "with its NUL";
    EXPECT_EQ(Sip().GetSipStreamId(8, 1), 3) << "the IP card's destination is not changed by the entry";

    // A second address overwrites the same entry.
    EXPECT_EQ(Sip().AddSipAddressBookEntry(8, "sip:other@example.org"), 250);
    QList<TSipAddressBookEntry> book;
    Sip().GetSipAddressBook(8, book);
    EXPECT_EQ(book[250].Address, "sip:other@example.org");

    // The sent list is emptied so that the refused addresses can be shown to send nothing.
    unit.Sent.clear();
    // The first address has no "sip:", the second no dot in its host and the third a space. The
    // last is 4 + 56 + 7 = 67 characters, above the limit of 63.
    const struct {
        QByteArray Address;
        const char* Text;
    } refused[] = {
        { "studio@example.net", "Please enter a valid destination SIP address." },
        { "sip:studio@localhost", "Please enter a valid destination SIP address." },
        { "sip:stu dio@example.net", "Please enter a valid destination SIP address." },
        { "sip:" + QByteArray(56, 'a') + "@ex.net", "The SIP address is longer than 63 characters." },
    };
    for (const auto& r : refused)
        EXPECT_EQ(SipErrorOf([&] { Sip().AddSipAddressBookEntry(8, r.Address); }), r.Text) << r.Address.constData();
    EXPECT_TRUE(unit.Sent.empty());
    // A refused address must also leave the stored entry alone, so the last good one is still
    // there.
    Sip().GetSipAddressBook(8, book);
    EXPECT_EQ(book[250].Address, "sip:other@example.org");
}

TEST_F(CodecSip, ActiveCallsListOneItemOnlyInSipMode)
{
    Sip().SetSipLocalUsers(8, { { "sip:studio@example.net", "pw" } });
    QList<TSipAddressBookEntry> book;
    Sip().GetSipAddressBook(8, book);
    // Entry 3 is the destination in the IP card record, which is how this address becomes the
    // remote party of the call below.
    book[3].Address = "sip:remote@example.net";
    Sip().SetSipAddressBook(8, book);
    unit.SipCallState = { 3, 0, 2 };

    TSipActiveCallCollection calls;
    Sip().GetActiveSipCalls(calls);
    // The call state alone lists nothing: outside SIP mode there is no item even with these call
    // words set.
    EXPECT_EQ(calls.Count(), 0) << "IP mode";

    ReceiveMode(4);
    unit.SipCallState = { 0, 0, 0 }; // also with no call up
    Sip().GetActiveSipCalls(calls);
    ASSERT_EQ(calls.Count(), 1);
    const TSipActiveCallItem* item = calls.Items(0);
    EXPECT_EQ(item->Unit, &unit);
    // Direction and port come from the IP card record of the setup, the remote address from the
    // destination's book entry and the local one from the first local user.
    EXPECT_EQ(item->Direction, 2);
    EXPECT_EQ(item->RtpPort, 5004);
    EXPECT_EQ(item->RemoteUserAgent, "sip:remote@example.net");
    EXPECT_EQ(item->LocalUserAgent, "sip:studio@example.net");
    EXPECT_EQ(item->AudioCard, 1);
}

TEST_F(CodecSip, CallStatusWordsAndTheActiveTest)
{
    // In SIP mode a second word of 0 or 3 counts as an active call, while 1, 2 and 17 do not. The
    // last row has a word that would count, but the unit is in IP mode.
    const struct {
        quint8 Mode;
        int32_t Word2;
        bool Active;
    } cases[] = { { 4, 0, true }, { 4, 3, true }, { 4, 1, false }, { 4, 2, false }, { 4, 17, false },
        { 2, 0, false } };
    for (const auto& c : cases) {
        ReceiveMode(c.Mode);
        unit.SipCallState = { 3, c.Word2, 5 };
        EXPECT_EQ(Sip().IsSipCallActive(8, 1), c.Active) << int(c.Mode) << "/" << c.Word2;
        TSipCallStatus status;
        Sip().GetSipCallStatus(8, 1, status);
        // The three words are passed on unchanged, whether or not the call counts as active.
        EXPECT_EQ(status, (TSipCallStatus { 3, c.Word2, 5 }));
    }
}

TEST_F(CodecSip, DialListensFirstSetsTheDestinationAndStartsTheCall)
{
    Sip().SipDial(8, 1, 9);
    // Both records must reach the unit before the type 49 command, or the call would start in the
    // old mode or to the old destination.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 5, 5, 49 }));
    EXPECT_EQ(quint8(SentRecord(9)[9 + 160]), 4) << "listen: SIP mode";
    EXPECT_EQ(quint8(SentRecord(8)[9 + 88]), 9) << "the destination entry";
    // Slot 8, then 0 for the 1 the caller passed, then 1 to start the call.
    EXPECT_EQ(SentOfType(49).at(0).mid(8, 3).toHex(), "080001");
    EXPECT_EQ(Sip().GetSipStreamId(8, 1), 9);

    // In a call on that entry only the command goes.
    unit.Sent.clear();
    unit.SipCallState = { 3, 0, 0 };
    Sip().SipDial(8, 1, 9);
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 49 }));
    Sip().SipHangUp(8, 1);
    // Hanging up is the same message with 0 as its last byte. Index 1 is used because the dial
    // command is still first in the list.
    EXPECT_EQ(SentOfType(49).at(1).mid(8, 3).toHex(), "080000");
}

TEST_F(CodecSip, SettersStoreOnlyWhatChangedAndSendNothing)
{
    // A book equal to the held one marks nothing.
    QList<TSipAddressBookEntry> book;
    Sip().GetSipAddressBook(8, book);
    Sip().SetSipAddressBook(8, book);
    for (const TCassedoTallisar_SIP_Address_Book_Entry& e : unit.SipAddressBook())
        EXPECT_EQ(e.Modified, 0);

    // Entries 0 and 3 used give two items, entry 0 first.
    std::array<TCassedoTallisar_Algorithm_Preference, TCassedoTallisar::AlgorithmPreferenceCount> entries {};
    // The fields are used, algorithm, bit rate, sampling rate and channel mode, while SameChoice
    // takes algorithm, channel mode, sampling rate and bit rate.
    entries[0] = { 1, 7, 64, 16, 1 };
    entries[3] = { 1, 3, 128, 48, 0 };
    entries[5] = { 2, 5, 64, 48, 0 }; // only a used byte of 1 counts
    unit.SetAlgorithmPreferenceEntries(entries);
    TAlgoPrefSelectedAlgorithmCollection list;
    Sip().GetAlgorithmPreferences(8, 1, list);
    // Unused entries in between are skipped, so entry 3 becomes item 1.
    ASSERT_EQ(list.Count(), 2);
    EXPECT_TRUE(list.Items(0)->SameChoice(7, 1, 16, 64));
    EXPECT_TRUE(list.Items(1)->SameChoice(3, 0, 48, 128));

    // An empty list clears all eight and still counts as a change.
    Sip().SetAlgorithmPreferences(8, 1, TAlgoPrefSelectedAlgorithmCollection());
    // Clearing has to be marked as a change, or the unit would never be told to drop its old list.
    EXPECT_FALSE(unit.IsAlgorithmPreferenceConfigured());
    EXPECT_TRUE(unit.AlgorithmPreferencesModified);
    TAlgoPrefSelectedAlgorithmCollection nine;
    for (int i = 0; i < 9; ++i)
        nine.Add();
    // Nine items do not fit the eight entries. This is raised as out_of_range and not as an
    // ESipError.
    EXPECT_THROW(Sip().SetAlgorithmPreferences(8, 1, nine), std::out_of_range);

    // Route settings go into the held IP card record, TTL stays 63.
    Sip().SetSipRouteSettings(10, 80, 46, 512, 5010);
    int ttl, latency, qos, packetSize, ipPort;
    Sip().GetSipRouteSettings(ttl, latency, qos, packetSize, ipPort);
    // The TTL of 10 passed in is ignored, and 63 is read back.
    EXPECT_EQ((std::array<int, 5> { ttl, latency, qos, packetSize, ipPort }),
        (std::array<int, 5> { 63, 80, 46, 512, 5010 }));
    // The QoS value has one byte in the record, so 256 is the first value out of range.
    EXPECT_THROW(Sip().SetSipRouteSettings(63, 80, 256, 512, 5010), std::out_of_range);
    // The edit of 80 lives in the held record, while the record received from the unit still has
    // 40.
    EXPECT_EQ(unit.ReceivedIPCardConfiguration()->SipLatency, 40) << "the unit's copy is not an edit";
    EXPECT_FALSE(unit.IPCardModified);
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(CodecSip, SmallQueries)
{
    // The mode is read from the card table's slot 9 entry here; the MCU record of the setup says
    // 2.
    unit.CardTable[9][5] = 3;
    EXPECT_EQ(unit.GetPrimaryMode(), 3);
    // Only slots 9 and 8 had their records stored in the setup, so the other slots asked for
    // answer false.
    EXPECT_FALSE(unit.Sip().HasSlotRecord(0));
    EXPECT_TRUE(unit.Sip().HasSlotRecord(9));
    EXPECT_TRUE(unit.Sip().HasSlotRecord(8));
    EXPECT_FALSE(unit.Sip().HasSlotRecord(1));
    EXPECT_FALSE(unit.Sip().HasSlotRecord(7));

    const struct {
        int Number;
        const char* Name;
        int Profile;
    } dials[] = { { 0, "Studio", 4 }, { 1, "", 4 }, { 2, "Remote", 4 }, { 3, "Other", 5 }, { 9, "Moved", 4 } };
    // Of these five dials two count for profile 4, those at places 0 and 2. Place 1 has no name,
    // place 3 uses profile 5, and place 4 carries number 9 instead of its own.
    for (int j = 0; j < int(std::size(dials)); ++j) {
        TISDN_SpeedDial* d = unit.SpeedDialAt(j);
        d->Number = dials[j].Number;
        d->Name = dials[j].Name;
        d->AudioProfile = dials[j].Profile;
    }
    EXPECT_EQ(unit.Sip().CountSpeedDialsUsingAudioProfile(4), 2) << "named, in its own place";
    EXPECT_EQ(unit.Sip().CountSpeedDialsUsingAudioProfile(25), 0);

    // One call sets both profile fields of the held MCU record and marks it as modified, so the
    // change still has to be sent.
    unit.Sip().SetX21ProfileForCall(6);
    EXPECT_EQ(unit.McuConfiguration()->AudioProfile, 6);
    EXPECT_EQ(unit.McuConfiguration()->X21AudioProfile, 6);
    EXPECT_TRUE(unit.McuModified);

    // Signing in is asked for only when the unit has the feature, bit 19 of the first word, and
    // its MCU record also requires it.
    const struct {
        quint32 Word1;
        uint8_t Flag;
        bool Asks;
    } signIn[] = { { 1u << 19, 1, true }, { 1u << 19, 0, false }, { 0, 1, false } };
    for (const auto& c : signIn) {
        unit.StoreFeatures("430", c.Word1, 0, 0, 0);
        received.AuthenticationRequired = c.Flag;
        unit.StoreReceivedMcuConfiguration(received);
        EXPECT_EQ(unit.RequiresAuthentication(), c.Asks);
    }
}

// The SIP server record the unit sends: its address, the peer-to-peer flag
// and, third, its second address (the unit keeps no server password).
TEST_F(CodecSip, TheServerSettingsAreTheAddressTheFlagAndTheSecondAddressTheUnitSent)
{
    // The record is the flag byte followed by two 64-byte address fields, at 1 and 65. The zero
    // fill ends both texts.
    QByteArray record(CassedoTallisarRecords::SipServerBytes, '\0');
    record[0] = 1;
    record.replace(1, 15, "sip.example.net");
    record.replace(65, 16, "sip2.example.net");
    Deliver(unit, Frame(48, QByteArray(1, char(TCassedoTallisar::IPCardSlot)) + record));
    QByteArray address, second;
    // Starts as false, so the true below can only come from the received record.
    bool peerToPeer = false;
    unit.SipOperations()->GetSipServerSettings(8, address, peerToPeer, second);
    EXPECT_EQ(address, "sip.example.net");
    EXPECT_TRUE(peerToPeer);
    EXPECT_EQ(second, "sip2.example.net");
}

// ---- Writes made at once keep the operator's unsent edits out ----------------------------

TEST_F(CodecSip, ImmediateWritesSendTheUnitsOwnRecordAndKeepTheOperatorsEdits)
{
    // Each operation changes one thing in the unit's last record: the alarm lists start at byte
    // 93, the audio profile is byte 170 and the mode is byte 160. The dial profile case needs ISDN
    // mode, as nothing is sent otherwise.
    const struct {
        const char* Name;
        quint8 UnitMode;
        std::function<void(TCodec&)> Run;
        int Offset; // record byte the operation changes
        quint8 Value;
        bool Hourglass; // shown while the operation sends and waits
    } cases[] = {
        { "alarm categories", 2,
            [](TCodec& u) {
                EXPECT_TRUE(u.SetAlarmCategoryLists(QByteArray(20, 0x11), QByteArray(20, 0x22), QByteArray(20, 0x33)));
            },
            93, 0x11, true },
        { "dial audio profile", 3, [](TCodec& u) { u.Sip().ApplyDialAudioProfile(7); }, 170, 7, false },
        { "SIP settings update", 2, [](TCodec& u) { EXPECT_TRUE(u.SipOperations()->ApplySipSettings(8)); }, 160, 4,
            true },
    };
    // The operator side's hourglass: how many were shown, how many still show.
    int hourglassesShown = 0;
    auto hourglassesHeld = std::make_shared<int>(0);
    UnitEventSinks().CreateHourglass = [&]() -> std::shared_ptr<void> {
        ++hourglassesShown;
        ++*hourglassesHeld;
        // The shared pointer holds no object, but its deleter still runs when the last owner lets
        // go, which lowers the count of hourglasses showing. The deleter keeps its own share of
        // the counter.
        return std::shared_ptr<void>(nullptr, [held = hourglassesHeld](void*) { --*held; });
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        hourglassesShown = 0;
        int heldWhileWaiting = -1;
        // The timer fires when events are next processed. For an operation that waits, that is
        // while its hourglass shows, so 1 is recorded. For the dial profile it is the
        // processEvents call after Run, which records 0; -1 would mean that it never fired.
        QTimer::singleShot(0, &unit, [&] { heldWhileWaiting = *hourglassesHeld; });
        // The previous case leaves the unit modified, so each case starts from a clean state.
        unit.SetModified(false);
        ReceiveMode(c.UnitMode);
        // The operator has edited the address and DNS and not sent them.
        TCassedoTallisar_MCU_Configuration edited = received;
        edited.UnitIPAddress = "10.9.9.9";
        edited.PreferredDNS = "10.9.9.53";
        // Storing the edited record is what sets McuModified and DnsChanged, as the assertion
        // below confirms.
        unit.SetMcuConfiguration(edited);
        unit.CodecModified = true;
        ASSERT_TRUE(unit.McuModified && unit.DnsChanged && unit.Modified());
        // Entering the modified state sends a message of its own, which is not part of the
        // operation under test.
        unit.Sent.clear();

        c.Run(unit);
        QCoreApplication::processEvents();
        EXPECT_EQ(hourglassesShown, c.Hourglass ? 1 : 0);
        EXPECT_EQ(heldWhileWaiting, c.Hourglass ? 1 : 0);
        EXPECT_EQ(*hourglassesHeld, 0);
        const QByteArray mcu = SentRecord(9);
        ASSERT_EQ(mcu.size(), 412);
        EXPECT_EQ(mcu.mid(9 + 24, 4).toHex(), "0a000001") << "the unit's own address";
        EXPECT_EQ(mcu.mid(9 + 255, 4).toHex(), "00000000") << "the unit's own DNS";
        EXPECT_EQ(quint8(mcu[9 + c.Offset]), c.Value);
        // The immediate write must not clear these marks, because the operator's edits have not
        // been sent yet and would be lost to the next commit.
        EXPECT_TRUE(unit.McuModified);
        EXPECT_TRUE(unit.DnsChanged);
        EXPECT_TRUE(unit.CodecModified);
        EXPECT_TRUE(unit.Modified());
        EXPECT_EQ(unit.McuConfiguration()->UnitIPAddress, "10.9.9.9") << "the edit stays for the commit";
        EXPECT_EQ(unit.ReceivedMcuConfiguration()->UnitIPAddress, "10.0.0.1");
    }
    // The handler refers to a local of this test and must not stay installed after it returns.
    UnitEventSinks().CreateHourglass = nullptr;
}

TEST_F(CodecSip, AlarmCategoriesNeedTheUnitsRecordAndWholeLists)
{
    QList<QByteArray> messages;
    UnitEventSinks().ShowMessage = [&](const QByteArray& text) { messages.append(text); };
    TCodec gone { nullptr, utCassedo };
    gone.InitialiseUnit(&factory);
    gone.Open("10.1.1.4");
    // Without an MCU record from the unit there is nothing to build the write from, so the
    // operator gets a message and nothing is sent.
    EXPECT_FALSE(gone.SetAlarmCategoryLists(QByteArray(20, 1), QByteArray(20, 2), QByteArray(20, 3)));
    EXPECT_EQ(messages, QList<QByteArray> { "Could not set alarms, the selected unit is no longer available." });
    // The middle list has 19 bytes instead of 20. One short list refuses the whole call, so no
    // part of the lists is sent.
    EXPECT_FALSE(unit.SetAlarmCategoryLists(QByteArray(20, 1), QByteArray(19, 2), QByteArray(20, 3)));
    EXPECT_TRUE(gone.Sent.empty());
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(CodecSip, DialAudioProfileGoesOnlyToAnIsdnUnitAndOnlyForProfiles0To24)
{
    unit.Sip().ApplyDialAudioProfile(4);
    EXPECT_TRUE(unit.Sent.empty()) << "IP mode";
    // From here on the unit is in ISDN mode, so the two refusals that follow are due to the
    // profile numbers, 25 and -1, just outside 0 to 24.
    ReceiveMode(3);
    unit.Sip().ApplyDialAudioProfile(25);
    unit.Sip().ApplyDialAudioProfile(-1);
    EXPECT_TRUE(unit.Sent.empty());
    unit.Sip().ApplyDialAudioProfile(24);
    EXPECT_EQ(quint8(SentRecord(9)[9 + 170]), 24);
    // The write goes straight to the unit and does not pass through the modified state, so there
    // is nothing left to commit.
    EXPECT_FALSE(unit.Modified()) << "nothing entered the modified state";
}

// ---- The window's algorithm preference list ---------------------------------------------------

TEST_F(CodecSip, NinthPreferenceIsRefusedAndTheListStays)
{
    TPreferenceView view;
    unit.AttachView(&view);
    StoreEntries(8);
    EXPECT_EQ(SipErrorOf([&] { unit.Sip().AddAlgorithmPreference(); }),
        "There is a maximum of 8 algorithm preferences. Please remove an existing preference before adding a new "
        "one.");
    // The limit is checked before the view is asked, so the operator does not make a choice that
    // is then thrown away.
    EXPECT_EQ(view.Asked, 0);
    TAlgoPrefSelectedAlgorithmCollection list;
    Sip().GetAlgorithmPreferences(8, 1, list);
    EXPECT_EQ(list.Count(), 8);
    EXPECT_FALSE(unit.AlgorithmPreferencesModified);
    // The view is a local object, so the unit must let go of it before the test ends.
    unit.DetachView(&view);
}

TEST_F(CodecSip, PreferencesAddDemotePromoteAndDelete)
{
    TPreferenceView view;
    unit.AttachView(&view);
    StoreEntries(2); // algorithms 0 and 1
    view.Choices = { { 7, 0, 16, 64 } };
    unit.Sip().AddAlgorithmPreference();
    EXPECT_EQ(view.Asked, 1);
    EXPECT_TRUE(unit.AlgorithmPreferencesModified);
    EXPECT_TRUE(unit.Modified());
    // The view is given the whole list again after the addition: the two stored entries and the
    // new one.
    EXPECT_EQ(view.Shown.size(), 3);
    // Lists the algorithms of the used entries in order, which makes each move below easy to
    // compare.
    const auto order = [&] {
        QList<int> algorithms;
        for (const TCassedoTallisar_Algorithm_Preference& e : unit.AlgorithmPreferences())
            if (e.Used)
                algorithms.append(e.Algorithm);
        return algorithms;
    };
    EXPECT_EQ(order(), (QList<int> { 0, 1, 7 }));
    EXPECT_EQ(unit.AlgorithmPreferences()[2].BitRate, 64);

    unit.Sip().DemoteAlgorithmPreference(0);
    EXPECT_EQ(order(), (QList<int> { 1, 0, 7 }));
    unit.Sip().DemoteAlgorithmPreference(2); // the last line stays
    unit.Sip().PromoteAlgorithmPreference(2);
    EXPECT_EQ(order(), (QList<int> { 1, 7, 0 }));
    unit.Sip().PromoteAlgorithmPreference(0);
    EXPECT_EQ(order(), (QList<int> { 1, 7, 0 }));
    // Two selections for four calls: the moves past either end of the list change nothing and
    // select nothing.
    EXPECT_EQ(view.Selected, (QList<int> { 1, 1 }));

    EXPECT_EQ(unit.Sip().DeleteAlgorithmPreferences(2, { 2, 0 }), 0);
    EXPECT_EQ(order(), (QList<int> { 7 }));
    // With the last line gone the answer is -1, as there is no line left to select.
    EXPECT_EQ(unit.Sip().DeleteAlgorithmPreferences(0, { 0 }), -1);
    EXPECT_TRUE(order().isEmpty());
    EXPECT_EQ(view.Shown.size(), 0);
    unit.DetachView(&view);
}

} // namespace
