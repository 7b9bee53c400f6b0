/*
 * Checks the conversion between fixed-size binary card blocks and the configuration records, for
 * the codec, JPEG2000, voice, aux, E1/T1, IP and control card layouts. The golden tests build a
 * block by hand, decode it, check the record, encode it again and compare the bytes with the
 * golden block after zeroing what is not sent back. Most of them then decode the encoded block,
 * copy the received-only fields over from the first record and compare whole records. Other tests
 * cover value ranges, defaults on receipt, feature-dependent bytes, wrong sizes and random input.
 * The tests share no changing state, so they can run in any order.
 */
#include "Kova_Test_Blocks.h"
#include "kova/Kova_Records.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A context with every member at its default. Encoders given this one leave feature-dependent
// bytes at zero, such as codec byte 54 and IP bytes 140 to 146.
const TKova_Encode_Context NoFeatures{};

// ---- Layouts -----------------------------------------------------------------

TEST(KovaWireTables, EveryFieldLiesInsideItsBlockWithoutOverlap)
{
    // The sizes are written out here instead of being taken from WireBlockSize, so a wrong size
    // there cannot hide a wrong table. Several layouts share a size: 67 for codec and JPEG2000, 57
    // for voice and both aux layouts.
    const struct {
        const char* name;
        TWire_Table table;
        int size;
    } rows[] = {{"codec", Kova_Fields::Codec, 67},  {"jpeg2000", Kova_Fields::JPEG2000, 67},
                {"voice", Kova_Fields::Voice, 57},  {"aux10", Kova_Fields::Aux10, 57},
                {"aux5", Kova_Fields::Aux5, 57},    {"e1t1", Kova_Fields::E1T1, 1037},
                {"ip", Kova_Fields::IP, 159},       {"mcu", Kova_Fields::MCU, 626}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.table.empty());
        // CheckWireTable answers with an empty text when the table is in order. Comparing with ""
        // makes a failure print the problem it found.
        EXPECT_EQ(CheckWireTable(row.table, row.size), "");
    }
}

TEST(KovaWireTables, CheckFindsOverlapAndOverrun)
{
    // A field is given as name, offset, width, element count and byte order. A covers bytes 0 and
    // 1, so B at byte 1 collides with it although both lie inside the four bytes.
    const TWire_Field overlapping[] = {{"A", 0, 2, 1, TWire_Order::BigEndian}, {"B", 1, 1}};
    EXPECT_NE(CheckWireTable(overlapping, 4).find("overlap"), std::string::npos);
    // Two bytes from offset 3 would need bytes 3 and 4, but a block of four ends at byte 3.
    const TWire_Field outside[] = {{"A", 3, 2, 1, TWire_Order::BigEndian}};
    EXPECT_NE(CheckWireTable(outside, 4).find("outside"), std::string::npos);
}

TEST(KovaWireTables, KindsSizesAndMessageWords)
{
    // The word is the block size plus 10 for cards and plus 9 for the control card: 67 gives 77,
    // but 626 gives 635. Types without a record have kind None, and both their size and word are
    // 0.
    const struct {
        uint8_t type;
        TKova_Block_Kind kind;
        int block;
        uint16_t word;
    } rows[] = {{0, TKova_Block_Kind::MCU, 626, 635},       {1, TKova_Block_Kind::Codec, 67, 77},
                {22, TKova_Block_Kind::Codec, 67, 77},      {7, TKova_Block_Kind::E1T1, 1037, 1047},
                {16, TKova_Block_Kind::E1T1, 1037, 1047},   {9, TKova_Block_Kind::IP, 159, 169},
                {11, TKova_Block_Kind::Aux, 57, 67},        {20, TKova_Block_Kind::Aux, 57, 67},
                {25, TKova_Block_Kind::Voice, 57, 67},      {27, TKova_Block_Kind::JPEG2000, 67, 77},
                {10, TKova_Block_Kind::None, 0, 0},         {12, TKova_Block_Kind::None, 0, 0},
                {17, TKova_Block_Kind::None, 0, 0},         {28, TKova_Block_Kind::None, 0, 0}};
    for (const auto& row : rows) {
        // The cast makes the trace show a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(int(row.type));
        EXPECT_EQ(BlockKindOfCardType(row.type), row.kind);
        EXPECT_EQ(WireBlockSize(row.kind), row.block);
        EXPECT_EQ(ConfigurationMessageWord(row.kind), row.word);
    }
}

// A message is an eight-byte header, one byte for the second argument and then the block. For a
// codec card that is 8 + 1 + 67 = 76 bytes, while the length word in the header says 77 (0x4D).
// For the control card the word and the real length are both 635.
TEST(KovaWireTables, MessageFiveFraming)
{
    const QByteArray block(67, '\x11');
    const QByteArray msg = BuildConfigurationMessage(TKova_Block_Kind::Codec, 4, block);
    ASSERT_EQ(msg.size(), 76);
    // The length 8 must be given because the header contains zero bytes; without it the text would
    // end after KOVA.
    EXPECT_EQ(msg.left(8), QByteArray("KOVA\0\x05\x00\x4D", 8));
    EXPECT_EQ(msg[8], 4);
    EXPECT_EQ(msg.mid(9), block);
    const QByteArray mcu = BuildConfigurationMessage(TKova_Block_Kind::MCU, 9, QByteArray(626, '\0'));
    ASSERT_EQ(mcu.size(), 635);
    EXPECT_EQ(uint8_t(mcu[6]) * 256 + uint8_t(mcu[7]), 635);
    // A block that is one byte short for its kind gives an empty message, so callers have to test
    // for that before sending.
    EXPECT_TRUE(BuildConfigurationMessage(TKova_Block_Kind::Codec, 4, QByteArray(66, '\0')).isEmpty());
}

TEST(KovaWireTables, DescribeNamesFieldsAndMissingOnes)
{
    const QByteArray text = DescribeWireBlock(Kova_Fields::Codec, MakeBlock(67, {{32, Bytes({7})}}));
    EXPECT_TRUE(text.contains("Algorithm @32 = 7\n"));
    // Forty bytes end at offset 39, so the field at 57 cannot be read. The description has to mark
    // it as missing and carry on, which keeps it usable for short blocks.
    const QByteArray shortText = DescribeWireBlock(Kova_Fields::Codec, QByteArray(40, '\0'));
    EXPECT_TRUE(shortText.contains("Flag57 @57 = <missing>"));
}

// ---- Audio codec ----------------------------------------------------------------

QByteArray CodecGolden()
{
    // Each pair is an offset and the bytes placed there. The last run starts at 43, so 0x2C lands
    // on byte 46, 0xFF on 51, 0x01 on 54, 0x32 on 55 and the final 1 on 57.
    return MakeBlock(67, {{0, Bytes({3, 2})},
                          {22, "071213"},
                          {32, Bytes({1, 13, 5})},
                          {43, Bytes({0xAC, 0x3E, 0x5A, 0x2C, 1, 0, 1, 0x05, 0xFF, 7, 2, 0x01, 0x32, 2, 1})}});
}

TEST(KovaCodecBlock, GoldenDecodeEncodeDecode)
{
    TKova_Codec_Configuration c;
    ASSERT_TRUE(DecodeCodecBlock(CodecGolden(), c));
    EXPECT_EQ(c.CardType, 3);
    // The wire holds the bus number plus one, so 2 at byte 1 means bus 1.
    EXPECT_EQ(c.Bus, (TKova_Bus_Assignment{true, 1}));
    EXPECT_EQ(c.DateText, "13/12/07");
    EXPECT_EQ(c.Algorithm, 1);
    EXPECT_EQ(c.BandwidthMode, 13);
    EXPECT_EQ(c.Code34, 5);
    EXPECT_EQ(c.AudioAlarm, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_TRUE(c.InputAlarmAB);
    EXPECT_TRUE(c.InputAlarmCD);
    // Each setting is 14 minus a nibble, high nibble first. Bytes 0x3E and 0x5A give 14-3, 14-14,
    // 14-5 and 14-10, which is 11, 0, 9 and 4.
    EXPECT_EQ(c.Settings, (std::array<int, 4>{11, 0, 9, 4}));
    // The low byte is at 46 and the high byte at 54, away from each other: 0x01 * 256 + 0x2C =
    // 300.
    EXPECT_EQ(c.SilenceTimeout, 300u);
    EXPECT_TRUE(c.PhaseLock);
    EXPECT_FALSE(c.Flag48);
    EXPECT_TRUE(c.Flag49);
    EXPECT_EQ(c.AutoSync, (std::array<bool, 4>{true, false, true, false}));
    // The low four wire bits keep their place and the upper four move up by one, which leaves mask
    // bit 4 empty: 0xFF becomes 0x0F + 0x1E0 = 0x1EF.
    EXPECT_EQ(c.AlgorithmMask, 0x1EF);
    EXPECT_EQ(c.MpegBitRate, 7);
    EXPECT_EQ(c.MpegChannelMode, 2);
    // Byte 55 is 0x32. Bits 4 and 5 are the pair flag, bit 7 (clear here) is Flag55High, and the
    // low part holds the mode plus one, so 2 reads as mode 1.
    EXPECT_TRUE(c.Flag55Pair);
    EXPECT_FALSE(c.Flag55High);
    EXPECT_EQ(c.Mode55, 1);
    EXPECT_EQ(c.Code56, 2);
    EXPECT_TRUE(c.Flag57);

    QByteArray block;
    // The feature is needed here because the golden block has a high timeout byte at 54, which
    // would otherwise go out as zero.
    ASSERT_TRUE(EncodeCodecBlock(c, {.CodecLongSilenceTimeout = true}, block));
    QByteArray expected = CodecGolden();
    expected.replace(22, 10, QByteArray(10, '\0')); // date: received only
    expected[51] = 0;                              // algorithms offered: received only
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();

    TKova_Codec_Configuration again;
    ASSERT_TRUE(DecodeCodecBlock(block, again));
    // The date was not sent, so it is taken over from the first record. The same is done for the
    // mask below, after checking what a zero byte reads as.
    again.DateText = c.DateText;
    EXPECT_EQ(again.AlgorithmMask, 3); // 0 offered reads as 3
    again.AlgorithmMask = c.AlgorithmMask;
    EXPECT_EQ(again, c);
}

TEST(KovaCodecBlock, SilenceTimeoutHighByteNeedsBothFeatures)
{
    TKova_Codec_Configuration c;
    c.SilenceTimeout = 300;
    QByteArray block;
    ASSERT_TRUE(EncodeCodecBlock(c, {.CodecLongSilenceTimeout = true}, block));
    EXPECT_EQ(uint8_t(block[46]), 0x2C);
    EXPECT_EQ(uint8_t(block[54]), 0x01);
    // Without the feature the call still succeeds, but just the low byte goes out: the card is
    // sent 0x2C, which is 44 and not 300.
    ASSERT_TRUE(EncodeCodecBlock(c, NoFeatures, block));
    EXPECT_EQ(uint8_t(block[46]), 0x2C);
    EXPECT_EQ(uint8_t(block[54]), 0x00);

    // A received timeout of 2 comes back as 4, so very small values are not taken as they arrive.
    ASSERT_TRUE(DecodeCodecBlock(MakeBlock(67, {{46, Bytes({2})}}), c));
    EXPECT_EQ(c.SilenceTimeout, 4u);

    // 70000 is above 65535 and does not fit the two timeout bytes. It is refused even when the
    // high byte would not be sent, and the block left from the call before is emptied.
    c.SilenceTimeout = 70000;
    EXPECT_FALSE(EncodeCodecBlock(c, NoFeatures, block));
    EXPECT_TRUE(block.isEmpty());
}

TEST(KovaCodecBlock, NibbleAndModeRules)
{
    TKova_Codec_Configuration c;
    ASSERT_TRUE(DecodeCodecBlock(MakeBlock(67, {{44, Bytes({0x3E})}, {55, Bytes({0x87})}, {56, Bytes({3})}}), c));
    EXPECT_EQ(c.Settings[0], 11);
    EXPECT_EQ(c.Settings[1], 0);
    EXPECT_TRUE(c.Flag55High);
    EXPECT_EQ(c.Mode55, 0) << "mode 7 is no mode";
    EXPECT_EQ(c.Code56, 0) << "code 3 is no code";

    // Bit 4 alone counts as the pair flag; the encoder sets both bits.
    ASSERT_TRUE(DecodeCodecBlock(MakeBlock(67, {{55, Bytes({0x13})}}), c));
    EXPECT_TRUE(c.Flag55Pair);
    EXPECT_EQ(c.Mode55, 2);
    QByteArray block;
    ASSERT_TRUE(EncodeCodecBlock(c, NoFeatures, block));
    // 0x30 for both pair bits plus 3 for mode 2. The received 0x13 therefore does not come back
    // byte for byte, though it decodes to the same flag and mode.
    EXPECT_EQ(uint8_t(block[55]), 0x33);

    c.Settings[2] = 15; // 14 - 15 is no nibble
    EXPECT_FALSE(EncodeCodecBlock(c, NoFeatures, block));
    c.Settings[2] = -2; // 16 neither
    EXPECT_FALSE(EncodeCodecBlock(c, NoFeatures, block));
}

TEST(KovaCodecBlock, AlgorithmFeatureFollowsMaskAndFirmware)
{
    // The feature needs both the right mask bit and new enough firmware. With mask bit 6 set, 1.26
    // has it and 1.25 does not; wire bit 4 moves to mask bit 5 and gives no feature even at 2.0.
    TKova_Codec_Configuration c;
    ASSERT_TRUE(DecodeCodecBlock(MakeBlock(67, {{51, Bytes({0x20})}}), c)); // bit 5 -> mask bit 6
    EXPECT_EQ(c.AlgorithmMask, 64);
    EXPECT_TRUE(CodecAlgorithmFeature(c, 1.26));
    EXPECT_FALSE(CodecAlgorithmFeature(c, 1.25));
    ASSERT_TRUE(DecodeCodecBlock(MakeBlock(67, {{51, Bytes({0x10})}}), c));
    EXPECT_FALSE(CodecAlgorithmFeature(c, 2.0));
}

// ---- JPEG2000 (the emulator's block) ---------------------------------------------------

TEST(KovaJPEG2000Block, GoldenDecodeEncodeDecode)
{
    // Byte 34 packs two fields: 0x21 is wavelet transform 1 in the low nibble and video output 2
    // in the high one. Bytes 35 and 36 hold the sixteen audio channels, lowest bit first: 51 is
    // 0x33, so channels 0, 1, 4 and 5, and 0x81 adds channels 8 and 15.
    const QByteArray golden =
        MakeBlock(67, {{0, Bytes({26, 4})}, {2, "1.0 Emu"}, {32, Bytes({20, 17, 0x21, 51, 0x81, 1})}});
    TKova_JPEG2000_Configuration j;
    ASSERT_TRUE(DecodeJPEG2000Block(golden, j));
    EXPECT_EQ(j.CardType, 26);
    EXPECT_EQ(j.Bus, (TKova_Bus_Assignment{true, 3}));
    EXPECT_EQ(j.VersionText, "1.0 Emu");
    EXPECT_EQ(j.TargetBitRate, 20u);
    EXPECT_EQ(j.PixelPrecision, 1);
    EXPECT_EQ(j.CodeStreamFormat, 1);
    EXPECT_EQ(j.WaveletTransform, 1);
    EXPECT_EQ(j.VideoOutput, 2);
    const std::array<bool, 16> channels{true, true, false, false, true, true, false, false,
                                        true, false, false, false, false, false, false, true};
    EXPECT_EQ(j.AudioChannels, channels);
    EXPECT_EQ(j.AudioAlgorithm, 1u);

    QByteArray block;
    ASSERT_TRUE(EncodeJPEG2000Block(j, block));
    QByteArray expected = golden;
    expected[0] = 0; // card type: received only
    expected.replace(2, 10, QByteArray(10, '\0'));
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();

    TKova_JPEG2000_Configuration again;
    ASSERT_TRUE(DecodeJPEG2000Block(block, again));
    // The card type has to be copied too, because this encoder sends it as zero. The codec, voice,
    // aux, E1/T1 and IP encoders do send theirs.
    again.CardType = j.CardType;
    again.VersionText = j.VersionText;
    EXPECT_EQ(again, j);
}

TEST(KovaJPEG2000Block, WideRecordValuesAreRangeErrors)
{
    TKova_JPEG2000_Configuration j;
    QByteArray block;
    // The record holds wider numbers than the single wire byte. 256 must be refused with the
    // field's name in the error, because cutting it to a byte would send 0.
    j.TargetBitRate = 256;
    const TKova_Block_Result r = EncodeJPEG2000Block(j, block);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.Error.contains("TargetBitRate")) << r.Error.constData();
    EXPECT_TRUE(block.isEmpty());
    // 255 is the most a byte can hold, so TargetBitRate is in range again and AudioAlgorithm is
    // what makes the next call fail.
    j.TargetBitRate = 255;
    j.AudioAlgorithm = 1000;
    EXPECT_FALSE(EncodeJPEG2000Block(j, block));
}

// ---- Voice ------------------------------------------------------------------------------

TEST(KovaVoiceBlock, GoldenDecodeEncodeDecode)
{
    // Channel A's algorithm is at byte 32, but those of the other three channels are at 53 to 55.
    // Bytes 44 to 51 alternate transmit and receive attenuation per channel, so 1 to 8 splits into
    // 1, 3, 5, 7 and 2, 4, 6, 8.
    const QByteArray golden = MakeBlock(57, {{0, Bytes({24, 1})},
                                             {2, "1.0 Emu"},
                                             {12, "2.0"},
                                             {22, "080115"},
                                             {32, Bytes({3, 1})},
                                             {42, Bytes({0x05, 0x0A, 1, 2, 3, 4, 5, 6, 7, 8, 1, 4, 5, 6, 44})}});
    TKova_Voice_Configuration v;
    ASSERT_TRUE(DecodeVoiceBlock(golden, v));
    EXPECT_EQ(v.CardType, 24);
    EXPECT_EQ(v.Bus, (TKova_Bus_Assignment{true, 0}));
    EXPECT_EQ(v.VersionText1, "1.0 Emu");
    EXPECT_EQ(v.VersionText2, "2.0");
    EXPECT_EQ(v.DateText, "15/01/08");
    EXPECT_EQ(v.Algorithm, (std::array<uint8_t, 4>{3, 4, 5, 6}));
    // The flag bytes are read lowest bit first: 0x05 sets the first and third channel, and 0x0A
    // below sets the second and fourth.
    EXPECT_EQ(v.RingDown, (std::array<bool, 4>{true, false, true, false}));
    EXPECT_EQ(v.Signalling, (std::array<bool, 4>{false, true, false, true}));
    EXPECT_EQ(v.TxAttenuation, (std::array<uint8_t, 4>{1, 3, 5, 7}));
    EXPECT_EQ(v.RxAttenuation, (std::array<uint8_t, 4>{2, 4, 6, 8}));
    EXPECT_TRUE(v.LockChannels);
    EXPECT_EQ(v.Country, 44);
    // The voice mode follows channel A's algorithm and goes back as it came.
    EXPECT_EQ(v.VoiceMode, 1);

    QByteArray block;
    ASSERT_TRUE(EncodeVoiceBlock(v, block));
    QByteArray expected = golden;
    // Bytes 2 to 31 are three text fields of ten bytes each, two versions and a date. The card
    // reports them and the encoder leaves them zero.
    expected.replace(2, 30, QByteArray(30, '\0'));
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();

    TKova_Voice_Configuration again;
    ASSERT_TRUE(DecodeVoiceBlock(block, again));
    again.VersionText1 = v.VersionText1;
    again.VersionText2 = v.VersionText2;
    again.DateText = v.DateText;
    EXPECT_EQ(again, v);
}

// ---- Aux data ---------------------------------------------------------------------------

TEST(KovaAuxBlock, TenChannelGolden)
{
    // The ten-channel layout has one byte per channel in three rows: enabled from 22, baud rate
    // from 32 and the channel flag from 42. The 1 at byte 25 and the 0x1F at byte 32 are there to
    // show values that change on the way back.
    const QByteArray golden =
        MakeBlock(57, {{0, Bytes({11, 2})},
                       {2, "abc 123 "},
                       {12, "071213"},
                       {22, Bytes({255, 0, 255, 1, 0, 0, 0, 0, 0, 255})},
                       {32, Bytes({0x1F, 2, 3, 4, 5, 6, 7, 8, 9, 10})},
                       {42, Bytes({1, 0, 1, 0, 0, 0, 0, 0, 0, 1})}});
    TKova_Aux_Configuration a;
    ASSERT_TRUE(DecodeAuxBlock(golden, 11, a));
    EXPECT_EQ(a.ChannelCount(), 10);
    EXPECT_EQ(a.Bus, (TKova_Bus_Assignment{true, 1}));
    EXPECT_EQ(a.CodeVersionText, "abc 123 ");
    EXPECT_EQ(a.DateText, "13/12/07");
    EXPECT_TRUE(a.ChannelEnabled[3]) << "any non-zero value reads as set";
    EXPECT_EQ(a.BaudRate[0], 0x1F);
    EXPECT_TRUE(a.ChannelFlag[9]);

    QByteArray block;
    ASSERT_TRUE(EncodeAuxBlock(a, block));
    QByteArray expected = golden;
    expected.replace(2, 20, QByteArray(20, '\0'));
    expected[25] = char(255);  // set channels go as 255
    expected[32] = 0x0F;       // baud rates: low four bits
    expected.replace(42, 10, QByteArray(10, '\0'));
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();

    TKova_Aux_Configuration again;
    ASSERT_TRUE(DecodeAuxBlock(block, 11, again));
    // Whole records cannot be compared here: baud rate 0 went out as 0x0F instead of 0x1F, and the
    // channel flags were not sent at all.
    EXPECT_EQ(again.ChannelEnabled, a.ChannelEnabled);
    EXPECT_EQ(again.BaudRate[0], 0x0F);
    EXPECT_EQ(again.BaudRate[9], 10);
}

TEST(KovaAuxBlock, FiveChannelGoldenWithRelays)
{
    // Bytes 52 to 56 hold forty relay flags, eight per byte with the lowest bit first. Flag n is
    // bit n % 8 of byte 52 + n / 8, so 0x02 at byte 53 is flag 9 and 0x40 at byte 55 is flag 24 +
    // 6 = 30.
    const QByteArray golden = MakeBlock(57, {{0, Bytes({19, 1})},
                                             {12, "071213"},
                                             {22, Bytes({255, 0, 255, 0, 255})},
                                             {32, Bytes({1, 2, 3, 4, 5})},
                                             {52, Bytes({0x81, 0x02, 0x00, 0x40, 0xFF})}});
    TKova_Aux_Configuration a;
    ASSERT_TRUE(DecodeAuxBlock(golden, 19, a));
    EXPECT_EQ(a.CardType, 19);
    EXPECT_EQ(a.ChannelCount(), 5);
    EXPECT_TRUE(a.RelayFlags[0]);
    EXPECT_TRUE(a.RelayFlags[7]);
    EXPECT_TRUE(a.RelayFlags[9]);
    EXPECT_FALSE(a.RelayFlags[8]);
    EXPECT_TRUE(a.RelayFlags[30]);
    EXPECT_TRUE(a.RelayFlags[39]);
    // Here 1.25 is already enough, unlike the codec algorithm feature, which is still off at 1.25.
    EXPECT_TRUE(AuxRelayFeature(a, 1.25));
    EXPECT_FALSE(AuxRelayFeature(a, 1.24));

    QByteArray block;
    ASSERT_TRUE(EncodeAuxBlock(a, block));
    QByteArray expected = golden;
    expected.replace(12, 10, QByteArray(10, '\0'));
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();
    TKova_Aux_Configuration again;
    ASSERT_TRUE(DecodeAuxBlock(block, 19, again));
    again.DateText = a.DateText;
    // The record keeps the date twice, as readable text and as received. Neither is sent, so both
    // must be copied before the records can be equal.
    again.RawDateText = a.RawDateText;
    EXPECT_EQ(again, a);
}

// The date on the wire is year, month, day, so a later date is also a larger number. 071213 counts
// as 71213 and passes, 071212 is exactly the limit and does not, and text that is no number gives
// no feature.
TEST(KovaAuxBlock, RelayFeatureNeedsANumberAbove71212)
{
    const struct {
        const char* date;
        bool feature;
    } rows[] = {{"071213", true}, {"071212", false}, {"abc", false}, {"", false}, {"100101", true}};
    for (const auto& row : rows) {
        TKova_Aux_Configuration a;
        ASSERT_TRUE(DecodeAuxBlock(MakeBlock(57, {{12, row.date}}), 20, a));
        EXPECT_EQ(AuxRelayFeature(a, 2.0), row.feature) << row.date;
    }
}

// Type 3 is a codec card. The size of 57 is right for aux, so the refusal comes from the type, and
// the record must keep what it held.
TEST(KovaAuxBlock, OtherCardTypeIsRefused)
{
    TKova_Aux_Configuration a;
    a.CodeVersionText = "kept";
    EXPECT_FALSE(DecodeAuxBlock(QByteArray(57, '\0'), 3, a));
    EXPECT_EQ(a.CodeVersionText, "kept");
}

// ---- E1/T1 ------------------------------------------------------------------------------

QByteArray E1T1Golden()
{
    // Builds a block for type 15, a two-line card. The counters fill bytes 44 to 193, 15 groups of
    // 5 with two bytes each, so the last one, [14][4], is at 44 + 2 * 74 = 192. The four-byte
    // value follows at 194.
    QByteArray b = MakeBlock(1037, {{0, Bytes({15, 1})},
                                    {2, "090201"},
                                    {12, "090202"},
                                    {22, "090203"},
                                    {32, Bytes({2})},
                                    {41, Bytes({0x3C, 0, 9, 0x34, 0x12})},
                                    {192, Bytes({0xCD, 0xAB, 1, 2, 3, 4})},
                                    {604, Bytes({0x0D, 0x2D, 0x03, 0x26, 0x0F, 5, 0x82})},
                                    {1011, Bytes({3, 0x21, 1, 1})}});
    // Eight maps of 32 three-byte entries, 96 bytes each. The starts are not evenly spaced, since
    // 504 is followed by 611. The third byte, m * 32 + e, differs for all 256 entries, so a
    // swapped map or slot shows up.
    static const int maps[8] = {204, 304, 404, 504, 611, 711, 811, 911};
    for (int m = 0; m < 8; ++m)
        for (int e = 0; e < 32; ++e)
            b.replace(maps[m] + 3 * e, 3, Bytes({m + 1, e, (m * 32 + e) & 0xFF}));
    return b;
}

TEST(KovaE1T1Block, TwoLineGoldenDecodeEncodeDecode)
{
    TKova_E1T1_Configuration e;
    ASSERT_TRUE(DecodeE1T1Block(E1T1Golden(), {}, e));
    EXPECT_TRUE(e.IsTwoLine());
    EXPECT_EQ(e.Bus, (TKova_Bus_Assignment{true, 0}));
    EXPECT_EQ(e.VersionDates[2], "03/02/09");
    EXPECT_EQ(e.Line1Loopback, 2);
    EXPECT_EQ(e.CodeA, 2) << "two-line wire 0 is code 2";
    EXPECT_TRUE(e.Line1Flag2 && e.Line1Flag3 && e.Line1Flag4 && e.SharedFlag);
    EXPECT_EQ(e.Code43, 9);
    EXPECT_EQ(e.PerformanceCounters[0][0], 0x1234) << "counters: low byte first";
    EXPECT_EQ(e.PerformanceCounters[14][4], 0xABCD);
    // The four bytes 1, 2, 3, 4 are also read low byte first, like the counters before them.
    EXPECT_EQ(e.Value194, 0x04030201u);
    EXPECT_EQ(e.LineSettings[0], (TKova_E1T1_Line_Settings{5, true}));
    EXPECT_EQ(e.LineSettings[1], (TKova_E1T1_Line_Settings{3, false}));
    EXPECT_EQ(e.LineSettings[2], (TKova_E1T1_Line_Settings{7, true}));
    EXPECT_EQ(e.Line2Flags, (std::array<bool, 2>{true, true}));
    EXPECT_EQ(e.Line3Flags, (std::array<bool, 2>{true, false}));
    EXPECT_EQ(e.Code609, 5u);
    EXPECT_TRUE(e.Flag610);
    EXPECT_EQ(e.Code610, 2);
    EXPECT_EQ(e.SlotMaps[0][0], (TTSA_Slot_Entry{1, 0, 0}));
    // The last entry of the last map, which catches a map that starts or ends in the wrong place:
    // 7 * 32 + 31 = 255.
    EXPECT_EQ(e.SlotMaps[7][31], (TTSA_Slot_Entry{8, 31, (7 * 32 + 31) & 0xFF}));
    EXPECT_EQ(e.Code1011, 3);
    EXPECT_EQ(e.Code1012Low, 1);
    EXPECT_EQ(e.Code1012High, 2);
    EXPECT_TRUE(e.Flag1013 && e.Flag1014);

    QByteArray block;
    ASSERT_TRUE(EncodeE1T1Block(e, NoFeatures, block));
    QByteArray expected = E1T1Golden();
    expected.replace(2, 30, QByteArray(30, '\0'));   // dates
    // 75 counters of two bytes plus the four-byte value make 154 bytes, from 44 to 197.
    expected.replace(44, 154, QByteArray(154, '\0')); // counters and the 32-bit value
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();

    TKova_E1T1_Configuration again;
    ASSERT_TRUE(DecodeE1T1Block(block, {}, again));
    again.VersionDates = e.VersionDates;
    again.PerformanceCounters = e.PerformanceCounters;
    again.Value194 = e.Value194;
    EXPECT_EQ(again, e);
}

TEST(KovaE1T1Block, CountersOnlyWithoutTheCounterMessage)
{
    TKova_E1T1_Configuration e;
    // With the option off, the counters in the block are skipped and a fresh record keeps its
    // zeros. The default options used in the golden test do take them.
    ASSERT_TRUE(DecodeE1T1Block(E1T1Golden(), {.TakePerformanceCounters = false}, e));
    EXPECT_EQ(e.PerformanceCounters[0][0], 0);
}

TEST(KovaE1T1Block, ClearingCountersSetsBitSix)
{
    TKova_E1T1_Configuration e;
    // Type 7 is a single-line card with everything else at default, so the clear request is the
    // one bit set in byte 41.
    e.CardType = 7;
    QByteArray block;
    ASSERT_TRUE(EncodeE1T1Block(e, {.ClearPerformanceCounters = true}, block));
    EXPECT_EQ(uint8_t(block[41]), 0x40);
    TKova_E1T1_Configuration again;
    ASSERT_TRUE(DecodeE1T1Block(block, {}, again));
    ASSERT_TRUE(EncodeE1T1Block(again, NoFeatures, block));
    EXPECT_EQ(uint8_t(block[41]), 0) << "the clear request is never read back";
}

// Only the low three wire bits count: 0x09 behaves like 1. Several wire values share a code, so
// the mapping loses detail: 3 reads as 4 and goes back as 2, and 7 reads as 6 and goes back as 4.
TEST(KovaE1T1Block, SingleLineCodeAMapping)
{
    const struct {
        int wire;
        int code;
        int back;
    } rows[] = {{0, 2, 0}, {1, 0, 1}, {2, 4, 2}, {3, 4, 2}, {4, 6, 4}, {7, 6, 4}, {0x09, 0, 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.wire);
        TKova_E1T1_Configuration e;
        ASSERT_TRUE(DecodeE1T1Block(MakeBlock(1037, {{0, Bytes({8})}, {42, Bytes({row.wire})}}), {}, e));
        EXPECT_EQ(e.CodeA, row.code);
        QByteArray block;
        ASSERT_TRUE(EncodeE1T1Block(e, NoFeatures, block));
        EXPECT_EQ(uint8_t(block[42]), row.back);
    }
}

TEST(KovaE1T1Block, SingleLineCardsIgnoreTwoLineFields)
{
    QByteArray golden = E1T1Golden();
    // The same bytes under a single-line type. The two-line fields must be skipped on receipt and
    // leave nothing behind when encoding: of 0x3C in byte 41 just 0x10 remains, and bytes 604 to
    // 610 are zero.
    golden[0] = 7;
    TKova_E1T1_Configuration e;
    ASSERT_TRUE(DecodeE1T1Block(golden, {}, e));
    EXPECT_FALSE(e.Line1Flag2);
    EXPECT_EQ(e.Code609, 0u);
    QByteArray block;
    ASSERT_TRUE(EncodeE1T1Block(e, NoFeatures, block));
    EXPECT_EQ(uint8_t(block[41]), 0x10);
    EXPECT_EQ(block.mid(604, 7), QByteArray(7, '\0'));
}

TEST(KovaE1T1Block, TwoLineCodesMapBothWaysAndRangeErrors)
{
    // Indexed by wire value. The first four are swapped in pairs and the rest map to themselves,
    // so each code has exactly one wire value and nothing is lost on the way back.
    static const int codes[8] = {2, 3, 0, 1, 4, 5, 6, 7};
    for (int wire = 0; wire < 8; ++wire) {
        TKova_E1T1_Configuration e;
        ASSERT_TRUE(DecodeE1T1Block(MakeBlock(1037, {{0, Bytes({13})}, {42, Bytes({wire})}}), {}, e));
        EXPECT_EQ(e.CodeA, codes[wire]);
        QByteArray block;
        ASSERT_TRUE(EncodeE1T1Block(e, NoFeatures, block));
        EXPECT_EQ(block[42], wire);
    }
    TKova_E1T1_Configuration e;
    e.CardType = 14;
    QByteArray block;
    // 256 does not fit the single byte at 609. It is set back to 0 before CodeA is tried, so each
    // failure has one cause. CodeA 8 lies just past the codes 0 to 7 of the table above.
    e.Code609 = 256;
    EXPECT_FALSE(EncodeE1T1Block(e, NoFeatures, block));
    e.Code609 = 0;
    e.CodeA = 8;
    EXPECT_FALSE(EncodeE1T1Block(e, NoFeatures, block));
}

TEST(KovaE1T1Block, BusFlagAlwaysSetOnReceipt)
{
    // Byte 1 is 0 here, which with the plus-one rule would be no bus. E1/T1 records report being
    // on bus 0 instead.
    TKova_E1T1_Configuration e;
    ASSERT_TRUE(DecodeE1T1Block(MakeBlock(1037, {{0, Bytes({15, 0})}}), {}, e));
    EXPECT_TRUE(e.Bus.OnBus);
    EXPECT_EQ(e.Bus.Bus, 0);
}

// ---- IP -----------------------------------------------------------------------------------

QByteArray IPGolden()
{
    // Seven bridges of four bytes each fill 58 to 85. The keep-alive blocks of twelve bytes start
    // at 91 and 103: address, two-byte number, two-byte delay, two-byte number and two single
    // bytes. The second delay, 1 * 256 + 144 = 400, is twice the first because the encoder sends
    // it that way.
    return MakeBlock(159, {{0, Bytes({9, 3})},
                           {2, "0123456"},
                           {12, "v2"},
                           {22, Bytes({127, 0, 0, 2, 255, 255, 255, 0, 255, 255, 255, 255})},
                           {34, Bytes({10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 0, 1})},
                           {46, "100315"},
                           {56, Bytes({255, 0x45})},
                           {58, Bytes({1, 2, 3, 0x43, 0, 4, 5, 6})},
                           {86, Bytes({0x05, 0, 0, 0x01, 0x2C})},
                           {91, Bytes({239, 1, 2, 3, 0x13, 0x88, 0, 200, 0, 64, 10, 2})},
                           {103, Bytes({239, 1, 2, 4, 0x13, 0x8A, 1, 144, 0, 64, 10, 2})},
                           {115, Bytes({192, 168, 0, 1, 192, 168, 0, 2, 192, 168, 1, 1, 192, 168, 1, 2})},
                           {131, Bytes({0x44, 0x06, 1, 2, 3, 4, 1, 7, 1, 11, 12, 13, 14, 15, 16, 17})},
                           {147, Bytes({0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0xA0, 0xB1, 0xC2, 0xD3, 0xE4, 0xF5})}});
}

TEST(KovaIPBlock, GoldenDecodeEncodeDecode)
{
    TKova_IP_Configuration ip;
    ASSERT_TRUE(DecodeIPBlock(IPGolden(), ip));
    EXPECT_EQ(ip.Bus, (TKova_Bus_Assignment{true, 2}));
    EXPECT_EQ(ip.VersionText1, "0123456");
    EXPECT_EQ(ip.DateText, "15/03/10");
    EXPECT_EQ(ip.Ports[0].Address, "127.0.0.2");
    EXPECT_EQ(ip.Ports[0].SubnetMask, "255.255.255.0");
    EXPECT_EQ(ip.Ports[0].Gateway, "255.255.255.255");
    EXPECT_EQ(ip.Ports[0].Extra2, "192.168.0.2");
    EXPECT_EQ(ip.Ports[1].Address, "10.1.2.3");
    EXPECT_EQ(ip.Ports[1].Extra1, "192.168.1.1");
    EXPECT_EQ(ip.Ports[0].MacText, "00-1A-2B-3C-4D-5E");
    EXPECT_EQ(ip.Ports[1].MacText, "A0-B1-C2-D3-E4-F5");
    EXPECT_TRUE(ip.VcxoMaster);
    EXPECT_TRUE(ip.AudioAutoConfigured);
    // Byte 57 is 0x45. Bit 0 is the audio flag and bits 1 to 6 are the six slots, so bits 2 and 6
    // set slots 1 and 5 counted from zero.
    EXPECT_EQ(ip.AutoConfigureSlot, (std::array<bool, 6>{false, true, false, false, false, true}));
    EXPECT_EQ(ip.Bridges[0].Mode, 1);
    // The fourth byte of this bridge is 0x43 and is checked as two nibbles, while the same byte of
    // the next bridge is checked as one code, 6.
    EXPECT_EQ(ip.Bridges[0].NibbleLow, 3);
    EXPECT_EQ(ip.Bridges[0].NibbleHigh, 4);
    EXPECT_EQ(ip.Bridges[1].Code3, 6);
    EXPECT_EQ(ip.Bridges[6].ExtraCode, 17);
    EXPECT_TRUE(ip.DualPortBackup);
    EXPECT_FALSE(ip.AutomaticRestore);
    EXPECT_TRUE(ip.Flag86);
    EXPECT_EQ(ip.RestoreStableTime, 300u);
    EXPECT_EQ(ip.KeepAlive1, (TKeepAlive{"239.1.2.3", 5000, 200, 64, 10, 2}));
    EXPECT_EQ(ip.KeepAlive2, (TKeepAlive{"239.1.2.4", 5002, 400, 64, 10, 2}));
    EXPECT_EQ(ip.Code131Low, 4);
    EXPECT_EQ(ip.Code131High, 4);
    EXPECT_EQ(ip.Code132, 2);
    EXPECT_TRUE(ip.Flag132);
    EXPECT_EQ(ip.Codes133, (std::array<uint8_t, 4>{1, 2, 3, 4}));
    EXPECT_TRUE(ip.Flag137);
    EXPECT_EQ(ip.Code138, 7);
    EXPECT_TRUE(ip.Flag139);

    QByteArray block;
    // The golden block has extra bridge codes in bytes 140 to 146, and they go out just with this
    // feature.
    ASSERT_TRUE(EncodeIPBlock(ip, {.IPBridgeExtraCodes = true}, block));
    QByteArray expected = IPGolden();
    expected.replace(2, 20, QByteArray(20, '\0'));
    expected.replace(46, 10, QByteArray(10, '\0'));
    // The two six-byte MAC addresses are reported by the card and not sent back.
    expected.replace(147, 12, QByteArray(12, '\0'));
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();

    TKova_IP_Configuration again;
    ASSERT_TRUE(DecodeIPBlock(block, again));
    again.VersionText1 = ip.VersionText1;
    again.VersionText2 = ip.VersionText2;
    again.DateText = ip.DateText;
    again.Ports[0].MacText = ip.Ports[0].MacText;
    again.Ports[1].MacText = ip.Ports[1].MacText;
    EXPECT_EQ(again, ip);

    // Without feature 61 the bridges' extra codes stay zero.
    ASSERT_TRUE(EncodeIPBlock(ip, NoFeatures, block));
    EXPECT_EQ(block.mid(140, 7), QByteArray(7, '\0'));
}

// Missing or low values are replaced on receipt. A zero address or number gets a default that
// differs between the two, a delay of 50 becomes 100, and for the first keep-alive 0x07D0 = 2000
// is cut to 1000.
TEST(KovaIPBlock, KeepAliveDefaultsOnReceipt)
{
    const QByteArray block = MakeBlock(159, {{95, Bytes({0, 0, 0x07, 0xD0, 0, 10, 5, 0})},
                                             {107, Bytes({0, 0, 0, 50, 0, 0, 0, 0})}});
    TKova_IP_Configuration ip;
    ASSERT_TRUE(DecodeIPBlock(block, ip));
    EXPECT_EQ(ip.KeepAlive1, (TKeepAlive{"224.1.1.1", 1001, 1000, 32, 10, 1}));
    EXPECT_EQ(ip.KeepAlive2, (TKeepAlive{"224.1.1.2", 1002, 100, 32, 10, 1}));
    ASSERT_TRUE(DecodeIPBlock(MakeBlock(159, {{97, Bytes({0, 20})}, {109, Bytes({0x13, 0x88})}}), ip));
    EXPECT_EQ(ip.KeepAlive1.Delay, 100);
    EXPECT_EQ(ip.KeepAlive2.Delay, 5000) << "only keep-alive 1 has an upper bound";
}

TEST(KovaIPBlock, SecondKeepAliveTakesThePacingOfTheFirst)
{
    TKova_IP_Configuration ip;
    ip.KeepAlive1 = {"239.0.0.1", 4000, 200, 64, 10, 2};
    // The values after 4002 are deliberately odd and must not reach the wire. The second
    // keep-alive keeps its own address and number, sends twice the first delay, 2 * 200 = 400 =
    // 0x0190, and repeats 64, 10 and 2.
    ip.KeepAlive2 = {"239.0.0.9", 4002, 999, 500, 77, 9};
    QByteArray block;
    ASSERT_TRUE(EncodeIPBlock(ip, NoFeatures, block));
    EXPECT_EQ(block.mid(103, 12), Bytes({239, 0, 0, 9, 0x0F, 0xA2, 0x01, 0x90, 0, 64, 10, 2}));
    // The record was not decoded from a block and no card type was set, yet the block carries type
    // 9.
    EXPECT_EQ(block[0], 9);

    // Twice 40000 is 80000, above the 65535 of the two-byte field, so the second keep-alive makes
    // the whole block fail.
    ip.KeepAlive1.Delay = 40000; // doubled it no longer fits
    EXPECT_FALSE(EncodeIPBlock(ip, NoFeatures, block));
}

TEST(KovaIPBlock, UnreadableAddressGoesAsZero)
{
    TKova_IP_Configuration ip;
    // Neither text is a valid IPv4 address, since 300 is too large for one part. The encoder does
    // not refuse them but sends four zero bytes each. The untouched subnet mask between them is
    // zero as well.
    ip.Ports[0].Address = "not an address";
    ip.Ports[0].Gateway = "10.0.0.300";
    QByteArray block;
    ASSERT_TRUE(EncodeIPBlock(ip, NoFeatures, block));
    EXPECT_EQ(block.mid(22, 12), QByteArray(12, '\0'));
}

// ---- MCU -----------------------------------------------------------------------------------

// The control card block as the emulator answers it.
QByteArray McuEmulatorBlock()
{
    return MakeBlock(626, {{0, Bytes({0, 0xFF})},
                           {2, "99.99"},
                           {12, "Emulator"},
                           {24, Bytes({127, 0, 0, 1, 255, 255, 255, 0, 255, 255, 255, 255})},
                           {264, Bytes({99})},
                           {534, Bytes({0xFF, 20, 0, 1})}});
}

TEST(KovaMCUBlock, EmulatorBlockDecodesAndGoesBackWithDefaults)
{
    TKova_MCU_Configuration m;
    const TKova_Block_Result decoded = DecodeMCUBlock(McuEmulatorBlock(), m);
    ASSERT_TRUE(decoded) << decoded.Error.constData();
    EXPECT_EQ(m.FirmwareVersionText, "99.99");
    EXPECT_EQ(m.SecondVersionText, "Emulator");
    EXPECT_EQ(m.IPAddress, "127.0.0.1");
    EXPECT_EQ(m.SubnetMask, "255.255.255.0");
    EXPECT_EQ(m.Gateway, "255.255.255.255");
    EXPECT_EQ(m.UnitName, "");
    EXPECT_TRUE(m.HardwareAlarmsAutoClear) << "W 153 = 0 means set";
    EXPECT_EQ(m.RemotePresetNumber, 99);
    EXPECT_EQ(m.HotStandbyTriggers[1], (TKova_Hot_Standby_Triggers{true, true, true, true, true}));
    EXPECT_EQ(m.HotStandbyFailTime, 20);
    EXPECT_TRUE(m.RequiresDigestSignIn);
    EXPECT_EQ(m.E1T1LineTrigger, 0);

    // The record is not constant for this call: empty SNMP community names are filled in the
    // record itself as well as in the block.
    QByteArray block;
    ASSERT_TRUE(EncodeMCUBlock(m, block));
    EXPECT_EQ(m.SnmpReadCommunity, "public") << "the record keeps the replacement";
    EXPECT_EQ(m.SnmpWriteCommunity, "private");
    // The differences from the received block are intended. Both version texts go as "?", byte 1
    // is not sent back, trigger 0 goes as 1 at byte 529, and of 0xFF at byte 534 the low three
    // bits are dropped.
    const QByteArray expected = MakeBlock(626, {{2, "?"},
                                                {12, "?"},
                                                {24, Bytes({127, 0, 0, 1, 255, 255, 255, 0, 255, 255, 255, 255})},
                                                {196, "public"},
                                                {228, "private"},
                                                {264, Bytes({99})},
                                                {529, Bytes({1})},
                                                {534, Bytes({0xF8, 20, 0, 1})}});
    EXPECT_EQ(block, expected) << FirstDifference(block, expected).constData();
}

// Gives the sent fields values that mostly differ from each other and from the defaults, so a
// wrong offset or width breaks the round trip. Received-only fields such as the version texts,
// frame temperature and MAC text stay at default, because they would not come back.
TKova_MCU_Configuration FullMcuRecord()
{
    TKova_MCU_Configuration m;
    m.IPAddress = "10.20.30.40";
    m.SubnetMask = "255.255.0.0";
    m.Gateway = "10.20.0.1";
    m.RelayAlarms = {1, 2, 3, 4, 5, 6, 7};
    m.UnitName = "Studio rack";
    m.AutoBackup = true;
    m.IPAutoBackup = true;
    m.AutoBackupTime = 0x1234;
    for (int l = 0; l < 3; ++l)
        for (int i = 0; i < 20; ++i) {
            // Numbers the categories 1 to 60 so that no two are alike. The wide ones carry the
            // level in the high byte, 0x313 for the last, which shows swapped bytes too.
            m.AlarmCategories[l][i] = uint8_t(l * 20 + i + 1);
            m.WideAlarmCategories[l][i] = uint16_t(0x100 * (l + 1) + i);
        }
    m.FanAlarmEnables = 3;
    m.LogFileConstraint = 10000;
    m.RelayToggleBits = 0xA5;
    m.Address158 = "1.2.3.4";
    m.RemotePresetConfig = 1;
    m.AutoBackupPrimaryPreset = 11;
    m.AutoBackupBackupPreset = 12;
    m.NtpEnabled = true;
    m.NtpServer1 = "5.6.7.8";
    m.NtpServer2 = "9.10.11.12";
    m.NtpSyncRate = 0x01020304;
    m.NtpGmtOffset = 13;
    m.Code179 = 4;
    m.Addresses180 = {"1.1.1.1", "2.2.2.2", "3.3.3.3"};
    m.ExternalPresets = {1, 2, 30, 255};
    // Exactly fills the field: the read community starts at 196 and the write community at 228, so
    // there is no room for a closing zero and all 32 characters must still come back.
    m.SnmpReadCommunity = QByteArray(32, 'r');
    m.SnmpWriteCommunity = "write";
    m.RemotePresetNumber = 7;
    m.CardSpecificAlarms = true;
    for (int g = 0; g < 7; ++g)
        for (int i = 0; i < 10; ++i)
            m.ValueGroups[g][i] = uint16_t(g * 1000 + i);
    m.Flags526 = {true, false, true, false, true, false, true};
    m.ExternalPresetSwitchesDisabled = true;
    m.ApplyExternalPreset = {false, true, true, false};
    m.E1T1LineTrigger = 2;
    m.Flags530 = {true, false, false, true};
    m.DualE1InstantBackup = m.DualE1Bus = m.CombineBackups = true;
    m.DefaultDuplex = 2;
    m.HotStandbyTriggers = {TKova_Hot_Standby_Triggers{true, false, true, false, true},
                            TKova_Hot_Standby_Triggers{false, true, false, true, false}};
    m.HotStandbyAdvanced = true;
    m.HotStandbyFailTime = 5;
    m.RequiresDigestSignIn = true;
    m.AisInBackup = true;
    m.Addresses559 = {"4.4.4.4", "5.5.5.5", "6.6.6.6", "7.7.7.7"};
    // The flags follow different patterns, every second and every third switch, so that exchanging
    // two of them is noticed.
    for (int s = 0; s < 7; ++s)
        m.PresetSwitches[s] = {uint8_t(s + 1), true, s % 2 == 0, s % 3 == 0, uint8_t(40 + s), uint8_t(50 + s)};
    m.LifeSignTrap = true;
    m.LifeSignInterval = 15;
    return m;
}

TEST(KovaMCUBlock, RecordRoundTripKeepsEverySentField)
{
    TKova_MCU_Configuration m = FullMcuRecord();
    QByteArray block;
    ASSERT_TRUE(EncodeMCUBlock(m, block));
    EXPECT_EQ(block.mid(91, 2), Bytes({0x12, 0x34})) << "16-bit values high byte first";
    EXPECT_EQ(block.mid(24, 4), Bytes({10, 20, 30, 40}));
    // The trigger goes out as a single bit: trigger 0 as 1, trigger 2 as 4.
    EXPECT_EQ(uint8_t(block[529]), 4);
    EXPECT_EQ(uint8_t(block[153]), 1) << "cleared flag goes as 1";
    EXPECT_EQ(block.mid(575, 7), Bytes({1, 2, 3, 4, 5, 6, 7})) << "switch codes in one row";
    // The switches are stored field by field and not switch by switch, so this row holds the last
    // value of all seven, 50 to 56.
    EXPECT_EQ(block.mid(615, 7), Bytes({50, 51, 52, 53, 54, 55, 56}));
    TKova_MCU_Configuration back;
    ASSERT_TRUE(DecodeMCUBlock(block, back));
    EXPECT_EQ(back.FirmwareVersionText, "?");
    EXPECT_EQ(back.SecondVersionText, "?");
    // The encoder put "?" in place of the empty version texts. They are cleared again so the
    // remaining fields can be compared with the source record in one go.
    back.FirmwareVersionText.clear();
    back.SecondVersionText.clear();
    EXPECT_EQ(back, m);

    QByteArray again;
    // A decoded record must encode to the same bytes, so reading and sending a configuration
    // repeatedly does not make it drift.
    ASSERT_TRUE(EncodeMCUBlock(back, again));
    EXPECT_EQ(again, block);
}

// A name that is too long is shortened without an error. The text takes bytes 70 to 89 and byte 90
// stays zero, in front of the backup time at 91.
TEST(KovaMCUBlock, UnitNameIsCutToTwentyCharacters)
{
    TKova_MCU_Configuration m;
    m.UnitName = "ABCDEFGHIJKLMNOPQRSTUVWXY";
    QByteArray block;
    ASSERT_TRUE(EncodeMCUBlock(m, block));
    EXPECT_EQ(block.mid(70, 20), "ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(block[90], 0);
    TKova_MCU_Configuration back;
    ASSERT_TRUE(DecodeMCUBlock(block, back));
    EXPECT_EQ(back.UnitName, "ABCDEFGHIJKLMNOPQRST");
}

TEST(KovaMCUBlock, ReceivedOnlyFieldsAndReadRules)
{
    // Byte 48 is a signed temperature: 0xF6 is 246 - 256 = -10. The feature word is read high byte
    // first. A fail time of 0 is raised to 1.
    QByteArray block = MakeBlock(626, {{48, Bytes({0xF6})},
                                       {260, Bytes({0, 0, 0, 0x3F})},
                                       {529, Bytes({3})},
                                       {535, Bytes({0})},
                                       {539, "00:11:22:33:44:55"}});
    TKova_MCU_Configuration m;
    ASSERT_TRUE(DecodeMCUBlock(block, m));
    EXPECT_EQ(m.FrameTemperature, -10);
    EXPECT_EQ(m.FeatureWord, 0x3Fu);
    EXPECT_EQ(m.E1T1LineTrigger, 0) << "wire 3 is no trigger";
    EXPECT_EQ(m.HotStandbyFailTime, 1);
    EXPECT_EQ(m.MacAddressText, "00:11:22:33:44:55");
    QByteArray out;
    ASSERT_TRUE(EncodeMCUBlock(m, out));
    EXPECT_EQ(out[48], 0);
    EXPECT_EQ(out.mid(260, 4), QByteArray(4, '\0'));
    // Eighteen bytes: 17 characters of MAC text and one zero after them.
    EXPECT_EQ(out.mid(539, 18), QByteArray(18, '\0'));
}

TEST(KovaMCUBlock, RangeErrorsSendNothing)
{
    TKova_MCU_Configuration m;
    m.ExternalPresets[2] = 300;
    // Starts with old content to prove that a failed encode empties the block, so a caller that
    // ignores the result cannot send leftovers.
    QByteArray block("stale");
    const TKova_Block_Result r = EncodeMCUBlock(m, block);
    EXPECT_FALSE(r);
    EXPECT_TRUE(r.Error.contains("ExternalPresets")) << r.Error.constData();
    EXPECT_TRUE(block.isEmpty());
    m.ExternalPresets[2] = 0;
    m.E1T1LineTrigger = 3;
    EXPECT_FALSE(EncodeMCUBlock(m, block));
}

// ---- Malformed blocks --------------------------------------------------------------------

TEST(KovaBlocks, WrongSizedBlocksAreRefusedWithoutTouchingTheRecord)
{
    // Covers every kind that has a block, with aux in both its ten-channel (11) and five-channel
    // (19) layout.
    const uint8_t types[] = {0, 1, 7, 9, 11, 19, 23, 26};
    for (uint8_t type : types) {
        const int size = WireBlockSize(BlockKindOfCardType(type));
        for (int length : {0, 1, size - 1, size + 1}) {
            SCOPED_TRACE(std::to_string(type) + "/" + std::to_string(length));
            // Filled with a codec record before each call. A refused block must leave both the
            // held alternative and its value alone, whatever type was asked for.
            TKova_Configuration out = TKova_Codec_Configuration{.Algorithm = 42};
            const TKova_Block_Result r = DecodeConfigurationBlock(type, QByteArray(length, '\x7F'), {}, out);
            EXPECT_FALSE(r);
            EXPECT_TRUE(r.Error.contains("bytes, expected " + QByteArray::number(size))) << r.Error.constData();
            ASSERT_TRUE(std::holds_alternative<TKova_Codec_Configuration>(out));
            EXPECT_EQ(std::get<TKova_Codec_Configuration>(out).Algorithm, 42);
        }
    }
}

TEST(KovaBlocks, TypesWithoutRecordAreRefused)
{
    for (uint8_t type : {10, 12, 17, 18, 28, 255}) {
        TKova_Configuration out;
        // 67 bytes is a valid codec size, so the size alone cannot be the reason for the refusal.
        // The variant must stay empty.
        const TKova_Block_Result r = DecodeConfigurationBlock(type, QByteArray(67, '\0'), {}, out);
        EXPECT_FALSE(r);
        EXPECT_TRUE(std::holds_alternative<std::monostate>(out));
    }
}

TEST(KovaBlocks, ReaderRefusesFieldsBeyondTheBlock)
{
    // Four bytes from offset 8 would reach byte 11, but the block ends at byte 9. The text below
    // fails in the same way, with 5 + 10 = 15.
    const TWire_Field f{"Beyond", 8, 4, 1, TWire_Order::BigEndian};
    TWire_Reader r(QByteArray(10, '\0'));
    EXPECT_THROW(r.Get(f), EKova_Block_Error);
    EXPECT_THROW(r.Text(TWire_Field{"Text", 5, 10, 1, TWire_Order::Text}), EKova_Block_Error);
    // Index 3 would still fall on byte 3, inside the block. It is refused because the field has
    // just three elements, 0 to 2.
    const TWire_Field arr{"Array", 0, 1, 3};
    EXPECT_THROW(r.Get(arr, 3), EKova_Block_Error);
    TWire_Writer w(10);
    EXPECT_THROW(w.Put(f, 1), EKova_Block_Error);
}

TEST(KovaBlocks, RandomBytesNeverCrashAndReencode)
{
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 rng(1234);
    const uint8_t types[] = {0, 3, 7, 13, 9, 11, 20, 24, 27};
    for (int round = 0; round < 300; ++round) {
        for (uint8_t type : types) {
            const int size = WireBlockSize(BlockKindOfCardType(type));
            // Every tenth round uses a random length from 0 to size + 4. The others have the right
            // size, as blocks of a wrong size are refused before their fields are looked at.
            QByteArray block(round % 10 == 0 ? int(rng() % (size + 5)) : size, '\0');
            for (char& c : block)
                c = char(rng());
            TKova_Configuration out;
            if (!DecodeConfigurationBlock(type, block, {}, out))
                continue;
            QByteArray encoded;
            // What decodes from random bytes may still hold values the encoder refuses. If it does
            // encode, the block must have the full size for its type.
            const TKova_Block_Result r = EncodeConfigurationBlock(out, {.CodecLongSilenceTimeout = true}, encoded);
            if (!r)
                continue; // a range error is a clear refusal too
            EXPECT_EQ(encoded.size(), size);
        }
    }
}

TEST(KovaBlocks, WireDates)
{
    // The three pairs are put in reverse order, from year, month, day to day, month, year.
    EXPECT_EQ(WireDateToText("071213"), "13/12/07");
    // A date the card has not reported, whole or in part, reads as zeros
    // on every card's page.
    EXPECT_EQ(WireDateToText("0712"), "00/00/00");
    EXPECT_EQ(WireDateToText(""), "00/00/00");
}

} // namespace
