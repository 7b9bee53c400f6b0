// The SIP services of a Dunmore Lite unit, as the SIP windows use them
// through unit->SipOperations(): the algorithm choices and texts, the
// preferences, the configured-checks, the route settings in the registry,
// the dialler's typed address, the settings update and the calls.
#include "dunmore_lite/DLite.h"

#include "DLite_Unit_Fixture.h"
#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "base/Unit_Factory.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Each test starts with an opened unit that already holds an IP record, and reaches the SIP
// services through the pointer the unit hands out. A fatal failure in SetUp keeps the test body
// from running, so the tests can use the pointer without checking it.
class DLiteSip : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        StartWithSettings({});
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        TDLite_IP_Configuration ip;
        ip.ReceiveLatency = 100;
        ASSERT_TRUE(GiveIPRecord(unit, ip));
        // Emptied last, so that the message lists in the tests hold only what the tests themselves
        // cause.
        unit.Sent.clear();
        sip = unit.SipOperations();
        ASSERT_NE(sip, nullptr);
    }
    void FeatureWord(quint32 word)
    {
        // Sets the word and its received flag directly, in place of a message from the unit.
        unit.FeatureWord = word;
        unit.FeatureWordReceived = true;
    }
    ScopedUnitSinks sinks;
    TManualSteps clock { 50000 };
    TUnit_Factory factory;
    // Members are destroyed in reverse order, so the unit goes before the factory it was
    // initialised with, and before the clock and the sinks. Keep it declared after them.
    TCapturedDLite unit;
    ISipUnitOperations* sip = nullptr;
};

TEST_F(DLiteSip, AlgorithmOptionsFollowTheLinearPcmBit)
{
    struct Case {
        quint32 Word;
        int Algorithms;
        int Modes;
    };
    // The two words differ only in bit 0x04. It adds two algorithms, and with them eight modes (14
    // to 22), while the algorithm at index 1 and its default mode stay the same.
    for (const Case& c : { Case { 0x80, 2, 14 }, Case { 0x84, 4, 22 } }) {
        FeatureWord(c.Word);
        TAlgoPrefCollection options;
        sip->GetAlgorithmOptions(options);
        ASSERT_EQ(options.Count(), c.Algorithms);
        int modes = 0;
        for (int i = 0; i < options.Count(); ++i)
            modes += options.Items(i)->Modes.Count();
        EXPECT_EQ(modes, c.Modes);
        EXPECT_EQ(options.Items(1)->Name, "Enhanced RURa 24-Bit");
        EXPECT_TRUE(options.Items(1)->Modes.Items(0)->IsDefault);
        EXPECT_FALSE(options.Items(1)->Modes.Items(1)->IsDefault);
    }
}

TEST_F(DLiteSip, TheAlgorithmTextNamesTheModeOfTheAudioRecord)
{
    struct Case {
        int Algorithm, Bandwidth, Stereo;
        const char* Text;
    };
    // The full text needs a mode that fits the record. Algorithm 2 with bandwidth code 3 in stereo
    // has one; with code 1 only the algorithm name is left. Algorithm 0 has no name and reads
    // "Unknown".
    const Case cases[] = {
        { 2, 3, 1, "Enhanced RURa 24-Bit - 15 kHz - Stereo - 384 kbps" },
        { 2, 1, 1, "Enhanced RURa 24-Bit" },
        { 1, 5, 0, "Enhanced RURa 16-Bit - 22 kHz - Mono - 192 kbps" },
        { 4, 4, 0, "Linear/PCM 24-Bit" },
        { 0, 3, 0, "Unknown" },
    };
    for (const Case& c : cases) {
        TDLite_Audio_Configuration audio;
        audio.Algorithm = uint8_t(c.Algorithm);
        audio.BandwidthCode = uint8_t(c.Bandwidth);
        audio.Stereo = c.Stereo;
        ASSERT_TRUE(GiveAudioRecord(unit, audio));
        EXPECT_EQ(unit.Sip().GetAlgorithmText(), c.Text);
    }
}

TEST_F(DLiteSip, PreferencesAreCheckedWholeBeforeAnyIsStored)
{
    TAlgoPrefSelectedAlgorithmCollection list;
    // The value that is out of range, 70000, comes last on purpose: if items were checked and
    // stored one by one, the first two would already have replaced the old preferences when the
    // exception is thrown.
    for (int bitRate : { 128, 256, 70000 }) {
        TAlgoPrefSelectedAlgorithmItem* item = list.Add();
        item->Algorithm = 1;
        item->BitRate = bitRate;
        item->SamplingRate = 32;
        item->ChannelMode = 1;
    }
    unit.AlgorithmPreferences[0] = { 1, 0, 64, 16, 0 };
    const TDLite_Algorithm_Preferences before = unit.AlgorithmPreferences;
    EXPECT_THROW(sip->SetAlgorithmPreferences(8, 1, list), std::out_of_range);
    EXPECT_EQ(unit.AlgorithmPreferences, before);

    // Without the bad item the list has 128 and 256 left, which go to entries 0 and 1. Entry 2,
    // past the end of the list, must hold the default values.
    list.Delete(2);
    sip->SetAlgorithmPreferences(8, 1, list);
    EXPECT_EQ(unit.AlgorithmPreferences[1], (TDLite_Algorithm_Preference { 1, 1, 256, 32, 1 }));
    EXPECT_EQ(unit.AlgorithmPreferences[2], TDLite_Algorithm_Preference {});
    // An entry used with 2 is configured, but not listed.
    unit.AlgorithmPreferences[1].Used = 2;
    TAlgoPrefSelectedAlgorithmCollection read;
    sip->GetAlgorithmPreferences(8, 1, read);
    EXPECT_EQ(read.Count(), 1);
    // With entry 0 unused, the answer rests on entry 1 alone, whose Used value is 2.
    unit.AlgorithmPreferences[0].Used = 0;
    EXPECT_TRUE(sip->IsAlgorithmPreferenceConfigured(8, 1));
}

TEST_F(DLiteSip, ConfiguredChecks)
{
    struct Case {
        bool PeerToPeer;
        const char* Address;
        bool Configured;
    };
    // An empty address and the placeholder both count as not configured, but peer-to-peer needs no
    // server, so there even an empty address passes.
    const Case servers[] = { { false, "", false }, { false, SipPlaceholder::ServerAddress, false },
        { true, "", true }, { false, "sip:registrar@example.net", true } };
    for (const Case& c : servers) {
        unit.SipServer = { c.PeerToPeer, c.Address, "secret" };
        EXPECT_EQ(sip->IsSipServerConfigured(8), c.Configured) << c.Address;
    }
    unit.LocalSipUser.SipUri = SipPlaceholder::LocalUserAddress;
    EXPECT_FALSE(sip->IsLocalSipUserConfigured(8, 0));
    unit.LocalSipUser.SipUri = "sip:studio@example.net";
    EXPECT_TRUE(sip->IsLocalSipUserConfigured(8, 0));
    unit.AddressBook[0].Entry.SipUri = TDLite_Sip::FactoryFirstEntryAddress;
    EXPECT_FALSE(sip->IsSipAddressBookConfigured(8));

    // This has to be asked before the first SetSipRouteSettings, because storing the settings is
    // what makes the route count as configured.
    EXPECT_FALSE(sip->IsSipRouteConfigured(8));
    sip->SetSipRouteSettings(63, 50, 0, 0, 0);
    EXPECT_TRUE(sip->IsSipRouteConfigured(8));
    int ttl = 0, latency = 0, qos = 0, packet = 0, port = 0;
    // The 50 passed in second place does not come back: the latency is read as 100, the
    // ReceiveLatency that SetUp put into the IP record.
    sip->SetSipRouteSettings(12, 50, 0, 0, 5010);
    sip->GetSipRouteSettings(ttl, latency, qos, packet, port);
    EXPECT_EQ(ttl, 12);
    EXPECT_EQ(port, 5010);
    EXPECT_EQ(latency, 100); // from the pending IP record
}

TEST_F(DLiteSip, ATypedAddressTakesEntry14AndGoesOutAtOnce)
{
    EXPECT_EQ(sip->AddSipAddressBookEntry(8, "sip:first@example.net"), 14);
    EXPECT_EQ(sip->AddSipAddressBookEntry(8, "sip:second@example.net"), 14);
    const auto sent = unit.OfType(41);
    ASSERT_EQ(sent.size(), 2u);
    // The payload starts at offset 8 with the card number 8, then 14 as one byte and again as four
    // bytes. The address starts at offset 14, which leaves 78 - 14 = 64 bytes for it. A
    // 64-character address, which would fill them completely, is refused below.
    EXPECT_EQ(sent[1].size(), 78);
    EXPECT_EQ(sent[1].mid(8, 6), FromHex("08 0e 0000000e"));
    EXPECT_EQ(sent[1].mid(14, 22), "sip:second@example.net");
    EXPECT_EQ(unit.AddressBook[14].Entry.SipUri, "sip:second@example.net");
    // The entry has already gone out, so neither mark may stay set, or it would still look like an
    // edit waiting to be sent.
    EXPECT_FALSE(unit.AddressBook[14].Changed);
    EXPECT_FALSE(unit.AddressBookEdited);
    EXPECT_THROW(sip->AddSipAddressBookEntry(8, QByteArray(64, 'a')), ESipError);
}

TEST_F(DLiteSip, ASettingsUpdateIsRefusedDuringACallAndOtherwiseSendsInOrder)
{
    THourglassCounter hourglass;
    unit.SipLineStates[0].CallState = 3;
    // Caught by hand because the text of the refusal matters as well as its type. The refusal must
    // come before the first message and before the hourglass is shown.
    try {
        sip->ApplySipSettings(8);
        ADD_FAILURE() << "no refusal";
    } catch (const ESipError& e) {
        EXPECT_STREQ(e.what(), TDLite_Sip::SipCallInProgressText);
    }
    EXPECT_TRUE(unit.Sent.empty());
    EXPECT_EQ(hourglass.Shown, 0);

    unit.SipLineStates[0].CallState = 0;
    unit.PortRanges = { 5070, 5133, 4000, 4500, 5134, 5262 };
    unit.AddressBook[2].Changed = true;
    unit.AddressBook[2].Entry.SipUri = "sip:two@x";
    // The waits between the sends run under the hourglass.
    int heldWhileWaiting = -1;
    // A zero timer fires as soon as events are processed, which happens during the waits inside
    // ApplySipSettings. If no events were processed there, the value would stay at -1.
    QTimer::singleShot(0, [&] { heldWhileWaiting = hourglass.Held(); });
    EXPECT_TRUE(sip->ApplySipSettings(8));
    EXPECT_EQ(hourglass.Shown, 1);
    EXPECT_EQ(heldWhileWaiting, 1);
    EXPECT_EQ(hourglass.Held(), 0);
    // The changed address-book entry (41) goes out before the route record (5), which is sent
    // twice.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 47, 46, 41, 73, 75, 5, 5, 3 }));
    const auto routes = unit.OfType(5);
    ASSERT_EQ(routes.size(), 2u);
    // Receive off, then on; SIP mode, both directions.
    EXPECT_EQ(quint8(routes[0].at(9 + 28)), 0);
    EXPECT_NE(quint8(routes[1].at(9 + 28)), 0);
    EXPECT_EQ(quint8(routes[1].at(9 + 104)), 1);
    EXPECT_EQ(quint8(routes[1].at(9 + 105)), 2);
    EXPECT_FALSE(unit.IPEdited);
}

TEST_F(DLiteSip, DialAndHangUp)
{
    // A call already listening on entry 3: only the dial command goes.
    TDLite_IP_Configuration ip;
    ip.ReceiveEnabled = true;
    ip.IPMode = 1;
    ip.RouteDirection = 2;
    ip.Routes[0].SipEntry = 3;
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    unit.Sent.clear();
    // The route already points at entry 3 with receive on, so no new route record is needed. The
    // dial and hang-up commands differ only in their last byte, 01 and 00.
    sip->SipDial(8, 1, 3);
    ASSERT_EQ(unit.Types(), (std::vector<quint8> { 49 }));
    EXPECT_EQ(unit.Sent[0].Bytes.mid(8), FromHex("08 00 01"));
    sip->SipHangUp(8, 1);
    EXPECT_EQ(unit.Sent.back().Bytes.mid(8), FromHex("08 00 00"));

    // Another entry: the route points at it first.
    unit.Sent.clear();
    sip->SipDial(8, 1, 5);
    // The dial command carries no entry number, so the route record holding entry 5 must reach the
    // unit before it.
    EXPECT_EQ(unit.Types(), (std::vector<quint8> { 5, 49 }));
    EXPECT_EQ(quint8(unit.Sent[0].Bytes.at(9 + 96)), 5);

    // A read-only view dials and hangs up nothing.
    unit.Sent.clear();
    unit.SetReadOnlyView(true);
    EXPECT_THROW(sip->SipDial(8, 1, 3), ESipError);
    EXPECT_THROW(sip->SipHangUp(8, 1), ESipError);
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(DLiteSip, ListeningAnsweredNoSendsNothing)
{
    // Receive is on, but the record is not set to SIP mode, so listening would replace a route in
    // use and the user is asked first. The handler answers no by returning false.
    TDLite_IP_Configuration ip;
    ip.ReceiveEnabled = true;
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    unit.Sent.clear();
    QByteArrayList asked;
    unit.OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
        asked << p.Text;
        return false;
    };
    sip->SipListen(8, 1);
    EXPECT_EQ(asked, QByteArrayList { TDLite_Sip::ActiveRoutesQuestion });
    EXPECT_TRUE(unit.Sent.empty());
}

TEST_F(DLiteSip, TheActiveCallListShowsTheSipRoute)
{
    TSipActiveCallCollection calls;
    sip->GetActiveSipCalls(calls);
    EXPECT_EQ(calls.Count(), 0);
    TDLite_IP_Configuration ip;
    ip.ReceiveEnabled = true;
    ip.IPMode = 1;
    ip.RouteDirection = 2;
    ip.Routes[0].SipEntry = 4;
    ASSERT_TRUE(GiveIPRecord(unit, ip));
    // The far address is looked up through the route: SipEntry 4 selects this address-book entry.
    // The near address comes from the local user.
    unit.AddressBook[4].Entry.SipUri = "sip:far@example.net";
    unit.LocalSipUser.SipUri = "sip:near@example.net";
    unit.SipLineStates[0] = { 3, 0, 2 };
    sip->GetActiveSipCalls(calls);
    ASSERT_EQ(calls.Count(), 1);
    const TSipActiveCallItem* call = calls.Items(0);
    EXPECT_EQ(call->CallState, 3);
    EXPECT_EQ(call->RemoteUserAgent, "sip:far@example.net");
    EXPECT_EQ(call->LocalUserAgent, "sip:near@example.net");
    // The test gives the unit no audio record, so there is no algorithm to name.
    EXPECT_EQ(call->AlgorithmText, "Unknown");
    EXPECT_EQ(call->AudioCard, 1);
    EXPECT_EQ(call->Direction, 2);
}

} // namespace
