// The Dunmore Lite unit's IP audio arithmetic and the commit's checks: the
// packet sizes offered and accepted for each algorithm and bandwidth code
// (a code without a rate included), and the checks of the IP, system and
// SIP records with their texts.
#include "DLite_Unit_Fixture.h"

#include "dunmore_lite/DLite_Checks.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>

namespace C = DLiteChecks;

namespace {

// Sets only the three fields the packet arithmetic varies and leaves the rest at their defaults.
// The parameters are plain ints so that tests can pass codes without a meaning, such as algorithm
// 7 or bandwidth code 255, which still fit the byte fields.
TDLite_Audio_Configuration Audio(int algorithm, int code, bool stereo)
{
    TDLite_Audio_Configuration audio;
    audio.Algorithm = uint8_t(algorithm);
    audio.BandwidthCode = uint8_t(code);
    audio.Stereo = stereo ? 1 : 0;
    return audio;
}

// Builds the expected list as decimal texts, 64 apart, with both ends included when the distance
// is a multiple of 64: 576 to 1280 is eleven steps and so twelve sizes.
QList<QByteArray> Multiples(int from, int to)
{
    QList<QByteArray> sizes;
    for (int size = from; size <= to; size += 64)
        sizes.append(QByteArray::number(size));
    return sizes;
}

// The codes start at 1, so 0 and 7 serve below as algorithms outside the range.
enum { Enhanced16 = 1, Enhanced24 = 2, Linear16 = 3, Linear24 = 4 };

TEST(DLitePacketSizes, TheListRunsFromTheSmallestToTheLargestInSteps)
{
    // The largest size is bytes per millisecond times latency times 2, cut to 1280. The list goes
    // up in steps of 64 and stops at the last step that does not pass it, so a largest of 160 ends
    // the list at 128. With no smallest size it starts at 64, and SIP puts "Auto" in front.
    const struct {
        TDLite_Audio_Configuration Audio;
        int Latency;
        bool Extended, Sip;
        QList<QByteArray> Expected;
    } cases[] = {
        // 16 x 50 x 2 = 1600, cut to 1280.
        { Audio(Enhanced16, 3, false), 50, false, false, Multiples(64, 1280) },
        { Audio(Enhanced16, 3, false), 50, false, true, QList<QByteArray> { "Auto" } + Multiples(64, 1280) },
        { Audio(Linear24, 5, true), 40, false, false, Multiples(576, 1280) },
        { Audio(Linear24, 5, true), 40, true, false, Multiples(768, 1280) },
        // Latency 0 counts as 20 ms: 4 x 20 x 2 = 160.
        { Audio(Enhanced16, 0, false), 0, false, false, Multiples(64, 128) },
        // Extended raises the smallest only where it is larger.
        { Audio(Linear16, 3, false), 100, true, false, Multiples(320, 1280) },
        // An algorithm outside 1..4 counts as 1 for the largest and has no
        // smallest: 16 x 10 x 2.
        { Audio(0, 3, false), 10, true, false, Multiples(64, 320) },
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::PacketSizeList(c.Audio, c.Latency, c.Extended, c.Sip), c.Expected)
            << int(c.Audio.Algorithm) << " code " << int(c.Audio.BandwidthCode) << " latency " << c.Latency;
}

TEST(DLitePacketSizes, SmallestSizesFollowAlgorithmCodeAndChannels)
{
    // Zero means that there is no smallest size. The enhanced algorithms have one only in the
    // extended table. The channels do not always matter there: Linear24 with code 5 rises from 384
    // to 576 for stereo in the standard table, but is 768 either way in the extended one.
    const struct {
        int Algorithm, Code;
        bool Stereo;
        int Standard, Extended;
    } cases[] = {
        { Enhanced16, 1, true, 0, 64 },   { Enhanced16, 2, true, 0, 128 }, { Enhanced16, 5, false, 0, 128 },
        { Enhanced24, 3, true, 0, 192 },  { Enhanced24, 5, true, 0, 320 }, { Enhanced24, 0, false, 0, 0 },
        { Linear16, 3, true, 384, 704 },  { Linear16, 5, false, 192, 576 }, { Linear24, 3, false, 192, 576 },
        { Linear24, 5, false, 384, 768 }, { Linear24, 5, true, 576, 768 }, { Linear24, 1, true, 0, 0 },
        // Neither normalises the algorithm.
        { 0, 3, false, 0, 0 },            { 7, 5, true, 0, 0 },
    };
    for (const auto& c : cases) {
        const TDLite_Audio_Configuration audio = Audio(c.Algorithm, c.Code, c.Stereo);
        EXPECT_EQ(C::MinimumPacketSize(audio), c.Standard) << c.Algorithm << "/" << c.Code << "/" << c.Stereo;
        EXPECT_EQ(C::MinimumPacketSizeExtended(audio), c.Extended) << c.Algorithm << "/" << c.Code << "/" << c.Stereo;
    }
}

TEST(DLitePacketSizes, APacketFitsWhenItsDurationAndBandwidthDo)
{
    // Enhanced 16-bit, code 3, mono: 128 kbit/s, 256 bytes last 16 ms.
    const TDLite_Audio_Configuration e16 = Audio(Enhanced16, 3, false);
    // 128000 bit/s is 16 bytes per millisecond, which is where the factor 16 in the list test
    // comes from.
    EXPECT_EQ(C::AudioRate(e16), 128000);
    EXPECT_DOUBLE_EQ(C::PacketDurationMs(e16, 256), 16.0);
    // The bandwidth is above the 128 kbit/s of audio because every packet also carries overhead,
    // so it grows as packets get smaller.
    EXPECT_NEAR(C::PacketBandwidth(e16, 256), 151.4, 0.05);
    // Linear 24-bit, code 5, stereo: 2304 kbit/s; a 16-byte packet lasts
    // well inside any latency but its overhead passes 5000 kbit/s.
    const TDLite_Audio_Configuration l24 = Audio(Linear24, 5, true);
    EXPECT_EQ(C::AudioRate(l24), 2304000);
    // A size fits when the latency is at least its duration times 2.0 (extended) or 1.3
    // (standard), with equality allowed, and when its bandwidth stays within the limit. At 288
    // bytes per millisecond, 16-byte packets mean 18000 a second and 64-byte packets 4500, so only
    // the smaller size is pushed over the limit by its overhead.
    const struct {
        TDLite_Audio_Configuration Audio;
        int Latency, Size;
        bool Extended, Fits;
    } cases[] = {
        { e16, 32, 256, true, true },    // 2.0 x 16 = 32
        { e16, 31, 256, true, false },
        { e16, 21, 256, false, true },   // 1.3 x 16 = 20.8
        { e16, 20, 256, false, false },
        { e16, 0, 1280, true, true },    // no latency: always
        { e16, 20, 0, false, true },     // Auto size: always
        { l24, 100, 16, true, false },   // bandwidth above 5000
        { l24, 100, 64, true, true },
    };
    for (const auto& c : cases)
        EXPECT_EQ(C::PacketSizeFits(c.Audio, c.Latency, c.Size, c.Extended), c.Fits)
            << "latency " << c.Latency << " size " << c.Size << " extended " << c.Extended;
}

TEST(DLitePacketSizes, ABandwidthCodeWithoutARateNeverDivides)
{
    // Code 4 (and any code above 5) has no base rate: no audio rate, every
    // size fits, the largest packet takes the unrated 16 bytes per ms and
    // there is no smallest.
    for (int code : { 4, 6, 255 }) {
        // One enhanced and one linear algorithm must give the same results, since without a base
        // rate the algorithm no longer plays a part.
        for (int algorithm : { Enhanced16, Linear24 }) {
            const TDLite_Audio_Configuration audio = Audio(algorithm, code, false);
            EXPECT_FALSE(C::HasBaseRate(code));
            EXPECT_EQ(C::AudioRate(audio), 0);
            // Zero here stands for an unknown duration. PacketSizeFits has to accept such a size,
            // which is why 1280 bytes pass below with a latency of only 5 ms.
            EXPECT_EQ(C::PacketDurationMs(audio, 256), 0.0);
            EXPECT_EQ(C::PacketBandwidth(audio, 256), 0.0);
            EXPECT_TRUE(C::PacketSizeFits(audio, 5, 1280, false));
            // 16 bytes x 10 ms x 2 = 320, the same for both algorithms.
            EXPECT_EQ(C::MaximumPacketSize(audio, 10), 320);
            EXPECT_EQ(C::PacketSizeList(audio, 10, true, false), Multiples(64, 320));
        }
    }
    // The unit's list names the code on the console.
    TCapturedDLite unit;
    unit.SetIPAddress("10.9.8.7");
    // The count is taken first and compared as a difference, so lines already on the console do
    // not matter.
    const int before = ConsoleLinesContaining("bandwidth code 4 has no audio rate");
    EXPECT_EQ(unit.FillPacketSizes(Audio(Enhanced16, 4, false), 10), Multiples(64, 320));
    EXPECT_EQ(ConsoleLinesContaining("bandwidth code 4 has no audio rate"), before + 1);
}

TEST(DLitePacketSizes, TheUnitsListFollowsItsFeatureBits)
{
    TCapturedDLite unit;
    const TDLite_Audio_Configuration audio = Audio(Linear24, 5, true);
    EXPECT_EQ(unit.FillPacketSizes(audio, 40), Multiples(576, 1280)); // no feature word yet
    unit.FeatureWordReceived = true;
    // Bit 7 puts "Auto" in the list and bit 8 selects the extended smallest size, here 768 in
    // place of 576. The received flag is set along with the word, the state a complete feature
    // word leaves behind.
    unit.FeatureWord = (1u << 7) | (1u << 8);
    EXPECT_EQ(unit.FillPacketSizes(audio, 40), QList<QByteArray> { "Auto" } + Multiples(768, 1280));
}

// ---- The commit's checks ------------------------------------------------------------------

class DLiteIPCheck : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Prompts are stored and answered with true, so a test can check both what was shown and
        // that nothing was.
        unit.OnCommitPrompt = [this](const TUnit_Commit_Prompt& prompt) {
            prompts.push_back(prompt);
            return true;
        };
        // The packet size checks need the audio record to know the rate. This one gives 16 bytes
        // per millisecond.
        ASSERT_TRUE(GiveAudioRecord(unit, Audio(Enhanced16, 3, false)));
    }
    // A record that passes: route 1 on, port 5000, 256 bytes in 40 ms.
    static TDLite_IP_Configuration Good()
    {
        TDLite_IP_Configuration ip = IPRecord(true, true);
        ip.IPPort = 5000;
        // 256 bytes last 16 ms, and 1.3 x 16 = 20.8 ms fits in the latency of 40. A case that
        // lowers the latency to 20 therefore fails on size alone.
        ip.PacketSize = 256;
        ip.ReceiveLatency = 40;
        return ip;
    }
    TCapturedDLite unit;
    std::vector<TUnit_Commit_Prompt> prompts;
};

TEST_F(DLiteIPCheck, EachFailureGivesItsText)
{
    // Each edit starts from the good record. Routes are counted from zero here, so Routes[2] is
    // route 3. The error holds one text only: when a packet is too large as well, that text
    // replaces the one about duplicates. The port of 0 matters only outside SIP mode and while
    // something is enabled.
    const struct {
        const char* What;
        std::function<void(TDLite_IP_Configuration&)> Edit;
        QByteArray Error;
    } cases[] = {
        { "valid", [](TDLite_IP_Configuration&) {}, "" },
        { "duplicate routes 1 and 3",
            [](TDLite_IP_Configuration& ip) {
                ip.Routes[2].Enabled = true;
                ip.Routes[2].Address = ip.Routes[0].Address;
            },
            "\rDuplicate stream IP addresses found" },
        { "routes 2 and 5 alike, route 1 off",
            [](TDLite_IP_Configuration& ip) {
                ip.Routes[0].Enabled = false;
                ip.Routes[1] = ip.Routes[4] = { true, "10.2.2.2", 0 };
            },
            "" },
        { "duplicates under multicast",
            [](TDLite_IP_Configuration& ip) {
                ip.MulticastTransmit = true;
                ip.Routes[1] = { true, ip.Routes[0].Address, 0 };
            },
            "" },
        { "too large", [](TDLite_IP_Configuration& ip) { ip.ReceiveLatency = 20; },
            "Packet Size is too large for current audio rate and buffer latency" },
        { "too large replaces the duplicates",
            [](TDLite_IP_Configuration& ip) {
                ip.ReceiveLatency = 20;
                ip.Routes[7] = { true, ip.Routes[0].Address, 0 };
            },
            "Packet Size is too large for current audio rate and buffer latency" },
        { "auto port outside SIP", [](TDLite_IP_Configuration& ip) { ip.IPPort = 0; },
            "Auto port cannot be used for non SIP modes" },
        { "auto port in SIP mode",
            [](TDLite_IP_Configuration& ip) {
                ip.IPPort = 0;
                ip.IPMode = 1;
            },
            "" },
        { "auto port with nothing enabled",
            [](TDLite_IP_Configuration& ip) {
                ip.IPPort = 0;
                ip.ReceiveEnabled = false;
                ip.Routes[0].Enabled = false;
            },
            "" },
    };
    for (const auto& c : cases) {
        TDLite_IP_Configuration ip = Good();
        c.Edit(ip);
        // The old text shows that a valid record clears the error and does not just leave it
        // untouched.
        QByteArray error = "left over";
        EXPECT_EQ(unit.ValidateIPConfiguration(ip, false, error), c.Error.isEmpty()) << c.What;
        EXPECT_EQ(error, c.Error) << c.What;
    }
    EXPECT_TRUE(prompts.empty()); // nothing shown without ShowMessages
}

TEST_F(DLiteIPCheck, TooSmallFollowsTheLargerSmallestWithFeatureBit8)
{
    ASSERT_TRUE(GiveAudioRecord(unit, Audio(Linear16, 3, false))); // 192, 320 with bit 8
    TDLite_IP_Configuration ip = Good();
    // The long latency keeps the packet from being too large, so only the smallest size can refuse
    // it. 256 lies between the two limits, 192 and 320.
    ip.ReceiveLatency = 100;
    ip.PacketSize = 256;
    QByteArray error;
    EXPECT_TRUE(unit.ValidateIPConfiguration(ip, false, error));
    unit.FeatureWordReceived = true;
    unit.FeatureWord = 1u << 8;
    // The same record is now refused, and with messages on the text is also shown in a prompt with
    // a beep.
    EXPECT_FALSE(unit.ValidateIPConfiguration(ip, true, error));
    EXPECT_EQ(error, "Packet Size is too small for the current algorithm and bandwidth");
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].Text, error);
    EXPECT_TRUE(prompts[0].Beep);
}

TEST_F(DLiteIPCheck, WithoutAnAudioRecordOnlyTheRoutesAreChecked)
{
    // The fixture's unit already has an audio record from SetUp, so this test needs one of its
    // own.
    TCapturedDLite bare;
    TDLite_IP_Configuration ip = Good();
    ip.ReceiveLatency = 1; // would be far too short for any rate
    QByteArray error;
    EXPECT_TRUE(bare.ValidateIPConfiguration(ip, false, error));
    EXPECT_TRUE(error.isEmpty());
}

TEST(DLiteMcuCheck, FirstFailureWinsWithItsBox)
{
    const struct {
        const char* Address;
        const char* Mask;
        QByteArray Error;
        TUnit_Box Box;
        bool Beep;
    } cases[] = {
        { "10.0.1.5", "255.255.0.0", "", TUnit_Box::Warning, false },
        { "10.0.1.5", "255.255.0.999", "Invalid Network SubMask", TUnit_Box::Error, false },
        { "300.1.1.1", "bad", "Invalid Network SubMask", TUnit_Box::Error, false },
        { "10.0.0.7", "255.255.255.252", "Unit IP Address cannot be set to the subnet broadcast address",
            TUnit_Box::Warning, true },
        { "10.0.0.4", "255.255.255.252", "Unit IP Address cannot be set to the subnet identifier address",
            TUnit_Box::Warning, true },
    };
    for (const auto& c : cases) {
        TCapturedDLite unit;
        std::vector<TUnit_Commit_Prompt> prompts;
        unit.OnCommitPrompt = [&](const TUnit_Commit_Prompt& p) {
            prompts.push_back(p);
            return true;
        };
        TDLite_MCU_Configuration mcu;
        mcu.IPAddress = c.Address;
        mcu.SubnetMask = c.Mask;
        QByteArray error;
        EXPECT_EQ(unit.ValidateMcuConfiguration(mcu, true, error), c.Error.isEmpty()) << c.Address;
        EXPECT_EQ(error, c.Error) << c.Address;
        // A valid record shows no prompt, so the box and beep in its row are never compared.
        if (c.Error.isEmpty()) {
            EXPECT_TRUE(prompts.empty());
            continue;
        }
        ASSERT_EQ(prompts.size(), 1u) << c.Address;
        EXPECT_EQ(prompts[0].Kind, c.Box) << c.Address;
        EXPECT_EQ(prompts[0].Beep, c.Beep) << c.Address;
    }
    // An address the address check refuses names its reason.
    TCapturedDLite unit;
    TDLite_MCU_Configuration mcu;
    mcu.IPAddress = "10.0.1.255";
    mcu.SubnetMask = "255.0.0.0";
    QByteArray error;
    EXPECT_FALSE(unit.ValidateMcuConfiguration(mcu, false, error));
    // Only the start is compared, because the reason after it is worded by the address check.
    EXPECT_TRUE(error.startsWith("Unit IP Address invalid: ")) << error.constData();
}

TEST(DLiteSipCheck, InvalidNamesAreListedInOrder)
{
    TCapturedDLite unit;
    unit.LocalSipUser.SipUri = "sip:studio@example.com";
    // Entry 3 has no sip scheme and entry 13 has nothing after it, while entry 5 shows that a
    // numeric host is accepted. Entry 14 holds a bad name too but must not appear in the list.
    unit.AddressBook[3].Entry.SipUri = "no uri";
    unit.AddressBook[5].Entry.SipUri = "sip:desk@10.0.0.9";
    unit.AddressBook[13].Entry.SipUri = "sip:";
    unit.AddressBook[14].Entry.SipUri = "not checked"; // beyond the named entries
    QByteArray error;
    // Unlike the IP check, this one collects every failure, one line each. The local user passes
    // for now, as a host name is allowed while a server is used.
    EXPECT_FALSE(unit.ValidateSipUsers(error));
    EXPECT_EQ(error, "Address book entry 3 contains an invalid SIP username\n"
                     "Address book entry 13 contains an invalid SIP username\n");
    // Peer to peer: the local user's host must be an address.
    unit.SipServer.PeerToPeer = true;
    // An empty name counts as an unused entry and not as an invalid one, so clearing these two
    // leaves only the local user to fail.
    unit.AddressBook[3].Entry.SipUri.clear();
    unit.AddressBook[13].Entry.SipUri.clear();
    // The two earlier lines are gone from the expected text, so each call starts the list afresh.
    EXPECT_FALSE(unit.ValidateSipUsers(error));
    EXPECT_EQ(error, "Local SIP user contains an invalid SIP username\n");
    unit.LocalSipUser.SipUri = "sip:studio@10.0.0.8";
    EXPECT_TRUE(unit.ValidateSipUsers(error));
    EXPECT_TRUE(error.isEmpty());
}

TEST(DLiteAuxCheck, DspAuxDataAllowsOnlyLowRates)
{
    // Codes 6 and 7 mark the border: with aux data on and sent by way of the DSP, 0 and 6 are
    // refused and 7 and 9 pass. If either switch is off the code is not judged, so even 0 is
    // valid.
    const struct {
        bool Enabled, ViaDsp;
        int BaudCode;
        bool Valid;
    } cases[] = {
        { true, true, 6, false }, { true, true, 0, false }, { true, true, 7, true }, { true, true, 9, true },
        { false, true, 0, true }, { true, false, 0, true },
    };
    for (const auto& c : cases) {
        TDLite_Aux_Configuration aux;
        aux.AuxDataEnabled = c.Enabled;
        aux.AuxViaDsp = c.ViaDsp;
        aux.BaudCode = uint8_t(c.BaudCode);
        EXPECT_EQ(TDLite::DspAuxBaudRateValid(aux), c.Valid) << c.Enabled << c.ViaDsp << c.BaudCode;
    }
}

} // namespace
