// The card panels' tables and decisions, without windows: the codec's
// algorithm and bandwidth lists, supported set, lamps, time-out text and
// AES3 decode; the aux baud codes and bus rule; the voice lists; the
// JPEG2000 status texts and channel rule.
#include "kova/Kova_Card_Panel_Tables.h"
#include "kova/Kova_Codec_Tables.h"
#include "kova/Kova_Messages.h"

#include <gtest/gtest.h>

namespace {

using namespace KovaCodec;

// Keeps the items in list order, so an index from DefaultBandwidthIndex can be used on the
// returned list as well.
QStringList Texts(const std::vector<TBandwidthItem>& items)
{
    QStringList out;
    for (const TBandwidthItem& i : items)
        out << QLatin1String(i.Text);
    return out;
}

// A model with a present card of the given type in each listed slot.
struct TRack {
    TKova_Card_Model Model;
    void Card(int slot, uint8_t type)
    {
        // The tests mark a fitted card with 255 and a removed one with 0. Only the status changes
        // here; a configuration has to be stored separately.
        Model.CardStatus(slot).Present = 255;
        Model.CardStatus(slot).CardType = type;
    }
    // Type and mask go into both the status and the stored configuration, so a test can later
    // change one and leave the other stale.
    void Codec(int slot, uint16_t mask, uint8_t type = 3)
    {
        Card(slot, type);
        TKova_Codec_Configuration c;
        c.CardType = type;
        c.AlgorithmMask = mask;
        Model.StoreConfiguration(slot, c);
    }
};

// Bits and names are not one to one: 0x0040 is a single bit, yet it brings in both MPEG layers.
// 0x0188 has three bits set and gives three names, in the same order as they hold in the full
// 0x01FF list.
TEST(KovaCodecTables, TheAlgorithmListFollowsTheSupportedBitsInListOrder)
{
    const struct {
        uint16_t Mask;
        QStringList Names;
    } rows[] = {
        {0x0040, {"MPEG 1 Layer II", "MPEG 2 Layer II"}},
        {0x0000, {}},
        {0x01FF, {"Enhanced RURa 16-Bit", "Enhanced RURa 24-Bit", "Linear 16-Bit", "Linear 20-Bit", "Linear 24-Bit",
                     "J.57 H.12", "J.41", "MPEG 1 Layer II", "MPEG 2 Layer II"}},
        {0x0188, {"Linear 20-Bit", "Linear 24-Bit", "J.57 H.12"}},
    };
    for (const auto& r : rows) {
        QStringList names;
        for (const QString& n : AlgorithmNames(r.Mask))
            names << n;
        EXPECT_EQ(names, r.Names) << r.Mask;
    }
}

TEST(KovaCodecTables, PhaseLockNarrowsTheSetToWhatThePresentCodecCardsShare)
{
    TRack rack;
    rack.Codec(1, 0x01FF);
    rack.Codec(2, 0x01FF);
    rack.Codec(3, 0x017F); // no Linear 24-Bit
    EXPECT_EQ(SupportedSet(rack.Model, 1, false), 0x01FF);
    // With the lock on, the masks are ANDed: 0x01FF & 0x01FF & 0x017F = 0x017F. Without it, slot 1
    // reports its own mask alone.
    EXPECT_EQ(SupportedSet(rack.Model, 1, true), 0x017F);
    // Slot 4 was given no card and takes nothing from the codecs in slots 1 to 3, even with the
    // lock on.
    EXPECT_EQ(SupportedSet(rack.Model, 4, true), 0);
    // A slot without a codec card takes no part.
    rack.Model.CardStatus(3).Present = 0;
    EXPECT_EQ(SupportedSet(rack.Model, 1, true), 0x01FF);
    rack.Model.CardStatus(3).Present = 255;
    // Slot 3 is present again but as another card type, while its codec configuration with mask
    // 0x017F is still stored. The result stays 0x01FF, so the type in the card status decides who
    // takes part, not the stored configuration.
    rack.Model.CardStatus(3).CardType = 11;
    EXPECT_EQ(SupportedSet(rack.Model, 2, true), 0x01FF);
}

TEST(KovaCodecTables, BandwidthListsTheirDefaultsAndStoredCodes)
{
    EXPECT_EQ(Texts(BandwidthItems(RURa16, false)).size(), 8);
    EXPECT_EQ(Texts(BandwidthItems(RURa16, false))[DefaultBandwidthIndex(RURa16, false)], "15 kHz - Stereo - 256 kbps");
    // The flag adds one entry to the MPEG 1 list, 320 kbps, so positions from there on depend on
    // it. An index is only meaningful together with the flag it was made with.
    EXPECT_EQ(BandwidthItems(Mpeg1, true).size(), 10u);
    EXPECT_EQ(BandwidthItems(Mpeg1, false).size(), 9u);
    EXPECT_FALSE(Texts(BandwidthItems(Mpeg1, false)).contains("48 kHz - Stereo - 320 kbps"));

    struct Row {
        uint8_t Algorithm, Bandwidth, Rate, Mode;
        bool Mpeg320;
        const char* Shown;
    };
    // The MPEG rows need three stored codes for one text: with bandwidth 13 fixed, rate 6 and mode
    // 0 give 384 kbps stereo, while rate 2 and mode 1 give 128 kbps joint stereo. The 384 kbps
    // codes must find their text under both flag values, although its position differs.
    const Row rows[] = {
        {RURa16, 8, 0, 0, false, "3.5 kHz - Stereo - 64 kbps"},
        {RURa16, 99, 0, 0, false, "15 kHz - Stereo - 256 kbps"}, // not listed: the default
        {Mpeg1, 13, 6, 0, true, "48 kHz - Stereo - 384 kbps"},
        {Mpeg1, 13, 6, 0, false, "48 kHz - Stereo - 384 kbps"},
        {Mpeg1, 13, 2, 1, false, "48 kHz - Joint Stereo - 128 kbps"},
        {Mpeg2, 9, 1, 2, false, "16 kHz - Mono - 64 kbps"},
        {J41, 3, 0, 0, false, "15 kHz - Mono - 768 kbps"},
    };
    for (const Row& r : rows) {
        TKova_Codec_Configuration c;
        c.Algorithm = r.Algorithm;
        c.BandwidthMode = r.Bandwidth;
        c.MpegBitRate = r.Rate;
        c.MpegChannelMode = r.Mode;
        const int index = StoredBandwidthIndex(c, r.Mpeg320);
        // The index is cast to size_t below, where a negative value would become a huge subscript,
        // so the test stops here first.
        ASSERT_GE(index, 0) << r.Shown;
        EXPECT_EQ(QLatin1String(BandwidthItems(r.Algorithm, r.Mpeg320)[size_t(index)].Text), QLatin1String(r.Shown));
        // Storing the item shown gives back codes that show it again.
        TKova_Codec_Configuration back;
        // StoredBandwidthIndex has no algorithm parameter and can only take it from the
        // configuration.
        back.Algorithm = r.Algorithm;
        ASSERT_TRUE(StoreBandwidth(back, r.Algorithm, index, r.Mpeg320));
        // Positions are compared, not raw codes: the row with code 99 shows the default item, and
        // storing that item need not bring 99 back.
        EXPECT_EQ(StoredBandwidthIndex(back, r.Mpeg320), index) << r.Shown;
    }
    TKova_Codec_Configuration c;
    // A position that cannot be stored is reported by a false return, so a caller has to check the
    // result.
    EXPECT_FALSE(StoreBandwidth(c, J57, 1, false));
    // The ninth MPEG 1 item is 320 kbps with feature 86, 384 kbps without.
    ASSERT_TRUE(StoreBandwidth(c, Mpeg1, 8, true));
    EXPECT_EQ(c.MpegBitRate, 5);
    ASSERT_TRUE(StoreBandwidth(c, Mpeg1, 8, false));
    EXPECT_EQ(c.MpegBitRate, 6);
}

TEST(KovaCodecTables, AlarmLampsFollowTheEnablesAndFlagsAndHideSyncBAndDInStereo)
{
    TKova_Codec_Configuration c;
    // Channels C and D have their audio alarm off, so C must show Disabled rather than Ok, even
    // though no failure is flagged for it.
    c.AudioAlarm = {true, true, false, false};
    c.AutoSync = {true, true, true, true};
    c.InputAlarmAB = true;
    c.BandwidthMode = 3;
    auto lamps = AlarmLamps(c, 0x19, 0x02); // ch A failed, sync A and B failed; sync D failed
    EXPECT_EQ(lamps[alChA], TLampPicture::Failed);
    EXPECT_EQ(lamps[alChB], TLampPicture::Ok);
    EXPECT_EQ(lamps[alChC], TLampPicture::Disabled);
    EXPECT_EQ(lamps[alSyncA], TLampPicture::Failed);
    EXPECT_EQ(lamps[alSyncB], TLampPicture::Failed);
    EXPECT_EQ(lamps[alSyncC], TLampPicture::Ok);
    EXPECT_EQ(lamps[alSyncD], TLampPicture::Failed);
    EXPECT_EQ(lamps[alLodAB], TLampPicture::Ok);
    EXPECT_EQ(lamps[alLodCD], TLampPicture::Disabled);
    // The flags are the same as before, with sync B and D still failed. Hidden therefore takes
    // precedence over Failed in this mode, while sync A keeps its failure.
    c.BandwidthMode = 8;
    lamps = AlarmLamps(c, 0x19, 0x02);
    EXPECT_EQ(lamps[alSyncB], TLampPicture::Hidden);
    EXPECT_EQ(lamps[alSyncD], TLampPicture::Hidden);
    EXPECT_EQ(lamps[alSyncA], TLampPicture::Failed);
}

TEST(KovaCodecTables, PhaseLockedFlagsCombineTheGroup)
{
    TRack rack;
    // The flags sit in slots 3 and 2 while slot 1 is asked, so they can reach the result only
    // through the group. StatusFlags feeds F1 and ExtraStatus1 feeds F3. Slot 5 sees neither, lock
    // or not.
    rack.Model.CardStatus(3).StatusFlags = 0x80;
    rack.Model.CardStatus(2).ExtraStatus1 = 0x01;
    EXPECT_EQ(StatusFlags(rack.Model, 1, false).F1, 0);
    EXPECT_EQ(StatusFlags(rack.Model, 1, true).F1, 0x80);
    EXPECT_EQ(StatusFlags(rack.Model, 1, true).F3, 0x01);
    EXPECT_EQ(StatusFlags(rack.Model, 5, true).F1, 0);
}

TEST(KovaCodecTables, ExtendedTimeOutTextReadsAndWritesThreeFields)
{
    EXPECT_EQ(ExtendedTimeOutSeconds("01 hours, 30 minutes, 00 seconds"), 5400u);
    EXPECT_EQ(ExtendedTimeOutSeconds("   hours,    minutes,    seconds"), 0u);
    // A field that is not a clean number counts as zero as a whole: "x1" adds no hour, leaving 2 *
    // 60 + 5 = 125. Blank fields likewise count as zero, and a space-padded digit is accepted.
    EXPECT_EQ(ExtendedTimeOutSeconds("x1 hours, 02 minutes,  5 seconds"), 125u);
    EXPECT_EQ(ExtendedTimeOutText(3725), "01 hours, 02 minutes, 05 seconds");
    // 86399 is 23:59:59, the last second of a day, and must survive the trip through text and
    // back.
    EXPECT_EQ(ExtendedTimeOutSeconds(ExtendedTimeOutText(86399)), 86399u);
}

TEST(KovaCodecTables, AES3ChannelStatusDecodes)
{
    const TAES3Status pro = DecodeAES3(0x80, 0x40, 0x14);
    EXPECT_TRUE(pro.Professional);
    EXPECT_EQ(QStringList({pro.Format, pro.Type, pro.Emphasis, pro.Lock, pro.Frequency, pro.ChannelMode,
                  pro.WordLength}),
        QStringList({"Professional", "Normal Audio", "Not Indicated", "Locked", "Not Indicated", "Stereophonic",
            "20 bits"}));
    // Each byte packs several fields, top bit first. 0xB5 is 1 0 110 1 01: professional, audio,
    // 50/15 emphasis, unlocked, 48 kHz. In the third byte the top three bits are the use and the
    // next three the length, whose meaning depends on the use: 0x14 (use 0, length 5) is 20 bits,
    // but 0x34 (use 1, length 5) is 24 bits.
    const struct {
        uint8_t B0, B1, B2;
        const char *Emphasis, *Lock, *Frequency, *Mode, *Length;
    } rows[] = {
        {0xB5, 0x10, 0x34, "50/15 \u00B5S", "Unlocked", "48 kHz", "Two-channels", "24 bits"},
        {0xFB, 0xF0, 0x04, "CCITT J.17", "Locked", "32 kHz", "Reserved", "19 bits"},
        {0xA2, 0xA0, 0xA0, "None", "Locked", "44.1 kHz", "", ""},          // use 5: no length
        {0x88, 0x70, 0x58, "", "Locked", "Not Indicated", "Not Supported", "Not Indicated"},
    };
    for (const auto& r : rows) {
        const TAES3Status s = DecodeAES3(r.B0, r.B1, r.B2);
        // The micro sign is not ASCII, so the expected text is converted explicitly from UTF-8.
        EXPECT_EQ(s.Emphasis, QString::fromUtf8(r.Emphasis)) << int(r.B0);
        EXPECT_EQ(s.Lock, r.Lock);
        EXPECT_EQ(s.Frequency, r.Frequency);
        EXPECT_EQ(s.ChannelMode, r.Mode);
        EXPECT_EQ(s.WordLength, r.Length);
    }
    const TAES3Status consumer = DecodeAES3(0x40, 0, 0);
    EXPECT_FALSE(consumer.Professional);
    EXPECT_EQ(consumer.Format, "SPDIF");
    EXPECT_EQ(consumer.Type, "Non-Audio");
}

TEST(KovaCodecTables, TheStreamLockNeedsAnEnabledAudioStreamOfTheSlot1CardWithAllChannels)
{
    TRack rack;
    rack.Card(7, 9);
    TKova_IP_Configuration ip;
    ip.Bus.OnBus = true;
    rack.Model.StoreConfiguration(7, ip);
    TKova_IP_Route route;
    route.SetU32(KovaRoute::Enabled, 0xFFFFFFFFu);
    // The channel map spans two bytes. 192 is binary 11000000, so only the top two bits of the
    // second byte are set; the lock holds once both bytes are 255.
    route.Data[KovaRoute::ChannelMap] = 255;
    route.Data[KovaRoute::ChannelMap + 1] = 192; // channels A and B only
    rack.Model.SetStream(7, 5, route);
    EXPECT_FALSE(StreamLockHolds(rack.Model));
    route.Data[KovaRoute::ChannelMap + 1] = 255;
    rack.Model.SetStream(7, 5, route);
    EXPECT_TRUE(StreamLockHolds(rack.Model));
    // The stream stays fully mapped and enabled; taking the card off the bus is enough to drop the
    // lock.
    ip.Bus.OnBus = false;
    rack.Model.StoreConfiguration(7, ip);
    EXPECT_FALSE(StreamLockHolds(rack.Model));
}

TEST(KovaCodecTables, TheTransportSlotIsTheE1T1CardOnTheCodecsBus)
{
    TRack rack;
    rack.Card(8, 7);
    TKova_E1T1_Configuration e1;
    e1.CardType = 7;
    e1.Bus = {true, 0};
    rack.Model.StoreConfiguration(8, e1);
    TKova_Codec_Configuration codec;
    codec.Bus = {true, 0};
    EXPECT_EQ(TransportSlotFor(rack.Model, codec), 8);
    EXPECT_EQ(E1T1Buses(rack.Model), 1);
    codec.Bus = {true, 1};
    EXPECT_EQ(TransportSlotFor(rack.Model, codec), 0);
    // The bus number matches the E1/T1 card again, but the codec is off the bus, so the number is
    // ignored. 0 stands for no transport slot.
    codec.Bus = {false, 0};
    EXPECT_EQ(TransportSlotFor(rack.Model, codec), 0);
}

// ---- Aux ---------------------------------------------------------------------------------

TEST(KovaAuxTables, BaudCodesInvertThePositionAndTheTopRatesFallBack)
{
    EXPECT_EQ(QLatin1String(KovaAux::BaudTexts()[15]), QLatin1String("115200"));
    // The code is 15 minus the position, with a floor of 5: position 8 gives 7 and position 10
    // gives 5, while 11 and 15 would give 4 and 0 but stay at 5. The warning starts earlier, at
    // position 9, where the code is still exact.
    const struct {
        int Position;
        uint8_t Code;
        bool Warn;
    } choices[] = {{0, 15, false}, {8, 7, false}, {9, 6, true}, {10, 5, true}, {11, 5, true}, {15, 5, true}};
    for (const auto& c : choices) {
        const KovaAux::TBaudChoice choice = KovaAux::ChooseBaud(c.Position);
        EXPECT_EQ(choice.Code, c.Code) << c.Position;
        EXPECT_EQ(choice.Warn, c.Warn) << c.Position;
    }
    // Code 7 inverts back to position 8, which lies within the eleven rates normally listed.
    KovaAux::TBaudList list = KovaAux::BaudListFor(7);
    EXPECT_EQ(list.Items.size(), 11);
    EXPECT_EQ(list.Items[list.Selected], "9600");
    // Code 0 inverts to position 15, past those eleven, so its text is appended as a twelfth
    // entry. The selection is on 14400, not on the appended entry.
    list = KovaAux::BaudListFor(0); // 115200, kept as the card has it
    ASSERT_EQ(list.Items.size(), 12);
    EXPECT_EQ(list.Items.last(), "115200");
    EXPECT_EQ(list.Items[list.Selected], "14400");
}

TEST(KovaAuxTables, OneAuxCardPerBus)
{
    TRack rack;
    auto aux = [&](int slot, uint8_t type, bool on, uint8_t bus) {
        rack.Card(slot, type);
        TKova_Aux_Configuration a;
        a.CardType = type;
        a.Bus = {on, bus};
        rack.Model.StoreConfiguration(slot, a);
    };
    aux(1, 11, true, 0);
    aux(2, 19, true, 1);
    aux(3, 20, false, 0);
    // The result is a bit mask with bit n for bus n: slot 1 on bus 0 and slot 2 on bus 1 give 1 +
    // 2 = 3.
    EXPECT_EQ(KovaAux::BusesTakenByOtherAuxCards(rack.Model, 3), 3);
    // The asking slot's own bus is left out, and slot 3 names bus 0 but is off the bus, so only
    // slot 2's bit remains.
    EXPECT_EQ(KovaAux::BusesTakenByOtherAuxCards(rack.Model, 1), 2);
    rack.Model.CardStatus(2).Present = 0;
    EXPECT_EQ(KovaAux::BusesTakenByOtherAuxCards(rack.Model, 3), 1);
}

// ---- Voice -------------------------------------------------------------------------------

TEST(KovaVoiceTables, AttenuationRangesByInterface)
{
    // Steps are 1 dB with both ends included: -15 to +12 gives 28 texts, -20 to +6 gives 27.
    const struct {
        uint8_t Type;
        int Count;
        const char *First, *Zero, *Last;
    } rows[] = {{25, 28, "-15 dB", "0 dB", "+12 dB"}, {24, 27, "-20 dB", "0 dB", "+6 dB"},
        {23, 27, "-20 dB", "0 dB", "+6 dB"}};
    for (const auto& r : rows) {
        const QStringList t = KovaVoice::AttenuationTexts(r.Type);
        ASSERT_EQ(t.size(), r.Count) << int(r.Type);
        EXPECT_EQ(t.first(), r.First);
        // The index of 0 dB equals the number of negative steps, so it moves with the card type.
        EXPECT_EQ(t[r.Type == 25 ? 15 : 20], r.Zero);
        EXPECT_EQ(t.last(), r.Last);
    }
    EXPECT_EQ(KovaVoice::Countries().size(), 71);
    EXPECT_EQ(KovaVoice::Countries()[65], "Europe (TBR21)");
    TKova_Card_Status s;
    s.Indicator1 = 0x21;
    s.Indicator2 = 0x30;
    // Each indicator byte holds two states, low nibble first: 0x21 gives 1 then 2, and 0x30 gives
    // 0 then 3.
    EXPECT_EQ(KovaVoice::HookStates(s), (std::array<int, 4>{1, 2, 0, 3}));
    EXPECT_EQ(KovaVoice::HookText(3), QString());
}

// ---- JPEG2000 ----------------------------------------------------------------------------

TEST(KovaJPEG2000Tables, StatusTextsLevelsAndHeaders)
{
    EXPECT_EQ(KovaJPEG2000::InputRateText(0x25), "1.485000 Gbps");
    EXPECT_EQ(KovaJPEG2000::VideoStandardText(0x25), "1080i 50fps");
    // Rate and standard are looked up independently from the same code: 0x50 has no known clock
    // but still names a standard.
    EXPECT_EQ(KovaJPEG2000::InputRateText(0x50), "No Clock / Unknown clock");
    EXPECT_EQ(KovaJPEG2000::VideoStandardText(0x50), "576i 50fps (PAL)");
    QByteArray bytes(20, '\0');
    bytes[9] = char(0xF0);
    bytes[12] = char(0x3C);
    // Bytes 9 to 12 hold eight levels, high nibble first, each stored as one less than its value:
    // 0xF0 gives 16 and 1, 0x3C gives 4 and 13, and the zero bytes between give 1s.
    EXPECT_EQ(KovaJPEG2000::Levels(bytes), (std::array<int, 8>{16, 1, 1, 1, 1, 1, 4, 13}));

    std::array<bool, 16> on{};
    on[1] = on[4] = on[15] = true;
    // Flags are indexed from 0 but channels are numbered from 1, so 1, 4 and 15 become 2, 5 and
    // 16.
    EXPECT_EQ(KovaJPEG2000::HeaderChannels(on), (std::vector<int>{2, 5, 16}));
    on.fill(true);
    // With all sixteen flags on, the header still carries no more than eight channels.
    EXPECT_EQ(KovaJPEG2000::HeaderChannels(on).size(), 8u);
    EXPECT_EQ(KovaJPEG2000::CheckedCount(KovaJPEG2000::FirstEightChannels(on)), 8);
    EXPECT_FALSE(KovaJPEG2000::FirstEightChannels(on)[8]);
}

} // namespace
