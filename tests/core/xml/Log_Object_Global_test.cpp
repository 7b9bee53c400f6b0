/*
 * Checks the tables that give each alarm code from 0 to 177 a name, a description and a log
 * category, and the alarm list built from part of those codes. Chosen codes are compared text by
 * text through the lookup functions, while the counts run over the whole range, so a category
 * changed at a code without a spot check can still upset a total. Codes outside the range must be
 * refused with an exception. A new code therefore means changing the sizes, the counts and the
 * range limits here together.
 */
#include "Std_Text.h"
#include "stores/Log_Object_Global.h"

#include <gtest/gtest.h>

#include <stdexcept>

TEST(LogCodes, TablesHoldOneEntryPerCode)
{
    EXPECT_EQ(AlarmTypeNames.size(), 178u);
    EXPECT_EQ(AlarmTypeDescriptions.size(), 178u);
    EXPECT_EQ(AlarmTypeLogCategories.size(), 178u);
    // Codes without a text hold an empty string, not null. AlarmTypeList compares a std::string
    // with these pointers, which would be undefined for null.
    for (int code = 0; code < kAlarmTypeCount; ++code) {
        ASSERT_NE(AlarmTypeNames[size_t(code)], nullptr);
        ASSERT_NE(AlarmTypeDescriptions[size_t(code)], nullptr);
    }
}

TEST(LogCodes, SpotChecks)
{
    struct Case { int code; const char* name; const char* description; int category; };
    // Texts are compared byte for byte, with their spelling and the extra space before one-digit
    // route numbers. The rows at 60, 69, 70 and 91 pin the ends of a run where the route is the
    // code minus 60; 101 and 132 do the same for code minus 101.
    const Case cases[] = {
        {0, "System Start-Up",
         "The MCU Card on the Kova has commenced start-up, this may indicate MCU start-up or a complete unit power up", 5},
        {1, "Auto Sync Alarm",
         "An AutoSync Alarm has occured on the Unit, please see Slot ID for the card which raised the alarm", 0},
        {3, "Card Removed",
         "A card has been removed from an Kova unit, please see Slot ID to verify what slot the card was removed from", 5},
        {4, "Alarm Cleared",
         "All alarms on the Kova unit were cleared. This is only logged when all current alarms have been correctly resolved", 0},
        {5, "E1T1 T+BER Failure Main Line", "E1T1 T+BER", 0},
        {6, "E1T1 LOF Failure Alarm D&I Line", "E1T1 LOF Failure Alarm D&I Line", 0},
        {12, "Audio Alarm B", "An Audio Alarm occured on Channel B", 0},
        {20, "Fan 4 Alarm", "Fan Alarm 4 Occured", 0},
        {22, "PSU 1 Temperature Degraded",
         "The Power supply unit in PSU 1 is running degraded due to excess temperatures. Failure to cool the Kova may result in failure.", 0},
        {30, "", "", 5},
        {34, "", "", 3},
        {35, "", "", 5},
        {36, "Connection to Unit lost",
         "The network connection to Unit has been lost, please verify the network cable has been not be pulled or your network is operating correctly.", 0},
        {37, "", "", 6},
        {49, "", "", 6},
        {50, "Autosync Alarm A", "", 0},
        {54, "On Bus A", "", 5},
        {60, "IP Route  0 Alarm", "", 0},
        {69, "IP Route  9 Alarm", "", 0},
        {70, "IP Route 10 Alarm", "", 0},
        {91, "IP Route 31 Alarm", "", 0},
        {93, "IP Card Assigned Dual Bus", "", 5},
        {96, "IP Route Jitter Exceeded Tol", "IP Route Jitter Exceeded Tolerance", 0},
        {100, "Loss of Physical IP (Port 1)", "IP Loss of Physical ETH1", 0},
        {101, "IP Reseq Drp Packt Route  0", "IP Reseqencer Dropped Packet Route  0", 0},
        {132, "IP Reseq Drp Packt Route 31", "IP Reseqencer Dropped Packet Route 31", 0},
        {145, "Preset Source: UDP Local", "Preset Source: UDP Local", 5},
        {153, "MCU UDP Tx Error", "Error transmitting UDP Packet", 0},
        {154, "Reset MCU UDP Error", "Error limit reached while transmitting UPD Packets, MCU Reset", 0},
        {165, "IP Rx Packet Buffer - critical low level", "IP Rx Packet Buffer - critical low level", 0},
        {169, "Codec PLL Unlock Alarm", "Codec Pll Unlock Alarm", 0},
        {173, "Settings Erased from Front Panel", "Unit Settings Erased from Front Panel", 5},
        {174, "", "", 5},
        {177, "", "", 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(AlarmTypeName(c.code)), c.name) << c.code;
        EXPECT_EQ(S(AlarmTypeDescription(c.code)), c.description) << c.code;
        EXPECT_EQ(AlarmTypeLogCategory(c.code), c.category) << c.code;
    }
}

TEST(LogCodes, CategoryCounts)
{
    // One slot for each category from 0 to 6. The loop uses the category directly as the index, so
    // a higher category needs a larger array.
    int counts[7] = {};
    int emptyNames = 0;
    for (int code = 0; code < kAlarmTypeCount; ++code) {
        ++counts[AlarmTypeLogCategory(code)];
        emptyNames += AlarmTypeName(code).isEmpty();
    }
    EXPECT_EQ(counts[3], 1);
    // 0, 2, 3, 30-33, 35, 54-56, 93, 143, 145-152, 157-160, 172-177
    EXPECT_EQ(counts[5], 3 + 4 + 1 + 3 + 1 + 1 + 8 + 4 + 6);
    EXPECT_EQ(counts[6], 13);
    // Category 0 takes the rest, 178 - 1 - 31 - 13 = 133, where 31 is the sum of the groups
    // counted for category 5.
    EXPECT_EQ(counts[0], 178 - 1 - 31 - 13);
    EXPECT_EQ(counts[1] + counts[2] + counts[4], 0);
    // The 23 empty names match the runs whose ends the spot checks pin: 30 to 35, 37 to 49 and 174
    // to 177.
    EXPECT_EQ(emptyNames, 6 + 13 + 4);
}

TEST(LogCodes, OutOfRangeIsRefused)
{
    // One below the range, the first code past it, and the largest value a single byte can hold.
    for (qint64 code : {-1LL, 178LL, 255LL})
        EXPECT_THROW(AlarmTypeName(code), std::out_of_range) << code;
    EXPECT_THROW(AlarmTypeLogCategories.at(178), std::out_of_range);
    EXPECT_FALSE(IsAlarmTypeCode(178));
    EXPECT_TRUE(IsAlarmTypeCode(177));
}

TEST(LogCodes, AlarmTypeList)
{
    const QList<TAlarmEntry> list = BuildAlarmTypeList();
    ASSERT_EQ(list.size(), 32);
    QList<int> codes;
    for (const TAlarmEntry& e : list) {
        codes.append(e.Code);
        EXPECT_EQ(S(e.Name), AlarmTypeNames[size_t(e.Code)]);
        EXPECT_EQ(e.Category, cNone);
        // Code 4 reports that alarms were cleared, so it is in the list without being an alarm
        // itself.
        EXPECT_EQ(e.IsAlarm, e.Code != 4) << e.Code;
    }
    // The lists are compared in order, so the sequence is pinned as well as the members: 2 + 25 +
    // 5 = 32 codes, with 2 and 3 left out.
    QList<int> expected = {1, 4};
    for (int c = 5; c <= 29; ++c)
        expected.append(c);
    expected += {36, 50, 51, 52, 53};
    EXPECT_EQ(codes, expected);
    // The Category property in Test_Classes.h takes its identifiers from this list, so a changed
    // spelling or order reaches the XML tests too.
    EXPECT_EQ(AlarmCategoryIdentifiers(), (QList<QByteArray>{"cNone", "cMinor", "cMajor", "cCritical"}));
    EXPECT_EQ(sizeof(TAlarm_Category), 1u);
}
