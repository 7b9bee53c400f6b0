// The control card's settings rules without a window: the firmware check,
// the list values, the relay codes and their texts, the relay assignment
// lists, and the edit rule with its read-only refusal.
#include "kova/Kova_MCU_Settings.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "Kova_Test_Support.h"

#include <gtest/gtest.h>

namespace {

// Most tests here hand plain values or a bare control card record to the settings functions and
// compare what comes back. The relay lists and the edit rule need a unit, so a fixture builds a
// rack whose slot 9 holds a control card record. The assignment lists work on an array of ten
// codes and return a new array, while edits go through the unit's model and answer whether they
// were accepted. Several tests depend on order, such as clearing one refusal flag before trying
// the next.
struct FirmwareCase {
    const char* Revision;
    TKova_Mcu_Firmware_Verdict Verdict;
};

class McuFirmwareCheck : public ::testing::TestWithParam<FirmwareCase> { };

TEST_P(McuFirmwareCheck, ComparesTheRevisionWith130)
{
    EXPECT_EQ(CheckMcuFirmware(GetParam().Revision).Verdict, GetParam().Verdict) << GetParam().Revision;
}

// The revision is compared as a number, so "1.3" equals "1.30" and "1.29" falls just below it. A
// trailing letter as in "2.04b" does not spoil the number. An empty text has a verdict of its own
// instead of counting as old.
INSTANTIATE_TEST_SUITE_P(Revisions, McuFirmwareCheck,
    ::testing::Values(FirmwareCase { "", TKova_Mcu_Firmware_Verdict::NotReported },
        FirmwareCase { "1.29", TKova_Mcu_Firmware_Verdict::TooOld },
        FirmwareCase { "0.99", TKova_Mcu_Firmware_Verdict::TooOld },
        FirmwareCase { "1.30", TKova_Mcu_Firmware_Verdict::Supported },
        FirmwareCase { "1.3", TKova_Mcu_Firmware_Verdict::Supported },
        FirmwareCase { "2.04b", TKova_Mcu_Firmware_Verdict::Supported },
        FirmwareCase { "beta", TKova_Mcu_Firmware_Verdict::TooOld },
        FirmwareCase { "?", TKova_Mcu_Firmware_Verdict::TooOld }));

TEST(McuFirmwareCheckText, TheOldCardWarningQuotesTheRevisionAndItsNumber)
{
    // The warning shows the revision twice, first as the raw text in quotes and then as the number
    // read from it.
    EXPECT_EQ(CheckMcuFirmware("1.29").Message,
        "Warning - This GUI only supports contact with Kova's with MCU Version 1.30 or later.\n"
        "The version of this unit's MCU firmware is \"1.29\" (1.29)\n"
        "Please upgrade the MCU using the previous/correct GUI before using this GUI to contact the MCU!");
    // A text without digits counts as -1.
    EXPECT_EQ(CheckMcuFirmware("beta").Message,
        "Warning - This GUI only supports contact with Kova's with MCU Version 1.30 or later.\n"
        "The version of this unit's MCU firmware is \"beta\" (-1)\n"
        "Please upgrade the MCU using the previous/correct GUI before using this GUI to contact the MCU!");
}

TEST(McuListValues, LogSizesAndUnknownSizes)
{
    const std::pair<uint16_t, int> table[] = { { 250, 0 }, { 500, 1 }, { 1000, 2 }, { 2000, 3 }, { 5000, 4 },
        { 10000, 5 } };
    // Each row goes both ways, for example 10000 to entry 5 and entry 5 back to 10000, so the two
    // functions cannot drift apart.
    for (const auto& [value, item] : table) {
        EXPECT_EQ(LogSizeItem(value), item) << value;
        uint16_t back = 0;
        EXPECT_TRUE(LogSizeOfItem(item, back)) << value;
        EXPECT_EQ(back, value);
    }
    // A size the list does not hold shows the first entry.
    for (uint16_t unknown : { 0, 3000, 65535 })
        EXPECT_EQ(LogSizeItem(unknown), 0) << unknown;
    // No log size is 7, so finding it unchanged shows that a rejected entry number leaves the
    // output argument alone. The valid entries are 0 to 5.
    uint16_t untouched = 7;
    EXPECT_FALSE(LogSizeOfItem(-1, untouched));
    EXPECT_FALSE(LogSizeOfItem(6, untouched));
    EXPECT_EQ(untouched, 7);
    EXPECT_EQ(LogSizeItemText(0), "250 Entries");
    EXPECT_EQ(LogSizeItemText(5), "10000 Entries");
}

TEST(McuListValues, GmtOffsetIsASignedByte)
{
    // Negative hours are stored in two's complement: -12 becomes 256 - 12 = 244 = 0xF4. The value
    // -13 is first limited to -12 and shares that byte, which is why the way back is compared with
    // the clamped hours.
    const std::pair<int, uint8_t> table[] = { { -12, 0xF4 }, { -1, 0xFF }, { 0, 0 }, { 12, 0x0C }, { -13, 0xF4 } };
    for (const auto& [hours, byte] : table) {
        EXPECT_EQ(GmtOffsetByte(hours), byte) << hours;
        EXPECT_EQ(GmtOffsetHours(byte), std::clamp(hours, -12, 12));
    }
}

TEST(McuRelayCodes, CodesAndTextsOfTheSimpleLists)
{
    // An empty text marks a code that the simple lists do not hold. Code 252 is such a case: it
    // belongs to the ACO buzzer, which the card-specific lists do offer.
    const std::pair<uint8_t, const char*> table[] = { { 254, "MAJOR ALARM GROUP" }, { 255, "CRITICAL ALARM GROUP" },
        { 253, "MINOR ALARM GROUP" }, { 18, "Fan 2 Alarm" }, { 1, "Auto Sync Alarm" },
        { 252, "" }, { 40, "" }, { 2, "" } };
    for (const auto& [code, text] : table) {
        EXPECT_EQ(RelayAlarmText(code), text) << int(code);
        uint8_t back = 0;
        if (*text) {
            ASSERT_TRUE(RelayAlarmCode(text, back)) << text;
            EXPECT_EQ(back, code);
        }
    }
    uint8_t code = 0;
    EXPECT_FALSE(RelayAlarmCode("ACO BUZZER", code));
    EXPECT_FALSE(RelayAlarmCode("Card Inserted", code)); // a log code outside the list
    const QList<QByteArray> texts = RelayAlarmListTexts();
    EXPECT_TRUE(texts.contains("E1T1 T+BER Failure Alarm D&I Line"));
    // The exact count makes an added or lost list entry show up here.
    EXPECT_EQ(texts.size(), 30);
}

TEST(McuRelaySettings, EachRelayKeepsItsOwnSettings)
{
    TKova_MCU_Configuration rec;
    // Relay numbers start at 1 while the record's arrays start at 0, so relay 3 is found at index
    // 2. Relay 2 must still read as default settings afterwards.
    const TKova_Relay_Settings three { true, 30, true, false, true, 12, 200 };
    SetRelaySettings(rec, 3, three);
    EXPECT_EQ(RelaySettings(rec, 3), three);
    EXPECT_EQ(RelaySettings(rec, 2), TKova_Relay_Settings {});
    EXPECT_TRUE(rec.Flags526[2]);
    EXPECT_EQ(rec.PresetSwitches[2].Code, 30);
    EXPECT_THROW(RelaySettings(rec, 8), ERangeError);
}

TEST(McuFields, TrapDestinationsAndHotStandbyFlags)
{
    TKova_MCU_Configuration rec;
    for (int n = 1; n <= 4; ++n)
        TrapDestination(rec, n) = "10.0.0." + QByteArray::number(n);
    // Destination 1 has a field of its own, and destination 4 is the entry at index 2 of the other
    // array.
    EXPECT_EQ(rec.Address158, "10.0.0.1");
    EXPECT_EQ(rec.Addresses180[2], "10.0.0.4");
    HotStandbyLineFlag(rec, 3) = true; // AIS line 2
    HotStandbyLineFlag(rec, 8) = true; // TBER line 1
    EXPECT_TRUE(rec.HotStandbyTriggers[1].AIS);
    EXPECT_TRUE(rec.HotStandbyTriggers[0].TBER);
    EXPECT_FALSE(rec.HotStandbyTriggers[0].AIS);
    // The hot standby is switched on first so that the later call has something to switch off: the
    // two backup modes exclude each other.
    SetDualE1HotStandby(rec, true);
    SetAutoBackup(rec, true);
    EXPECT_TRUE(rec.AutoBackup);
    EXPECT_FALSE(rec.DualE1InstantBackup);
}

// A rack with its control card record, for the relay lists and the edit rule.
class McuUnit : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        // Taken by reference, so the slot number and the present mark land in the model itself and
        // not in a copy.
        auto& s = unit->Model().CardStatus(9);
        s.SlotNumber = 9;
        s.Present = 255;
        TKova_MCU_Configuration mcu;
        mcu.CardSpecificAlarms = true;
        unit->Model().StoreConfiguration(9, mcu);
    }
    // Unused places stay 0, which stands for no alarm. The copy does not check the length, so pass
    // at most ten codes.
    std::array<uint16_t, 10> Entries(std::initializer_list<uint16_t> codes)
    {
        std::array<uint16_t, 10> e {};
        std::copy(codes.begin(), codes.end(), e.begin());
        return e;
    }
    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    TKova* unit = nullptr;
};

TEST_F(McuUnit, TheAssignmentKeepsCodesEvenForAlarmsTheCatalogueDoesNotList)
{
    // Fan 1 alarm of slot 3 is no catalogue alarm: its code stays.
    TKova_Relay_Assignment lists(*unit, Entries({ 785, AcoBuzzerCode }));
    ASSERT_EQ(lists.Assigned().size(), 2);
    // 785 is 3 * 256 + 17, the slot in the high byte and the alarm in the low one. It comes second
    // because the list is sorted by text.
    EXPECT_EQ(lists.Assigned()[1], (TKova_Relay_Alarm { "Fan 1 Alarm [Slot 3]", 785 }));
    QByteArray error;
    ASSERT_TRUE(lists.Assign({ CardAlarmEntry(3, 11) }, error)); // Audio Alarm A [Slot 3]
    const std::array<uint16_t, 10> entries = lists.Entries();
    EXPECT_EQ(entries[0], 252);              // "ACO BUZZER" first in text order
    EXPECT_EQ(entries[1], 3 * 256 + 11);
    EXPECT_EQ(entries[2], 785);
    EXPECT_EQ(entries[3], 0);
    // No assigned alarm is offered again.
    for (const TKova_Relay_Alarm& a : lists.Available())
        EXPECT_NE(a.Code, CardAlarmEntry(3, 11));
}

TEST_F(McuUnit, TheEleventhAlarmIsRefusedAndNothingMoves)
{
    TKova_Relay_Assignment lists(*unit, Entries({}));
    // The codes are copied out before anything is assigned, since assigned alarms leave the
    // available list and its positions would shift.
    QList<uint16_t> eight, three;
    for (int i = 0; i < 8; ++i)
        eight.append(lists.Available()[i].Code);
    for (int i = 8; i < 11; ++i)
        three.append(lists.Available()[i].Code);
    QByteArray error;
    ASSERT_TRUE(lists.Assign(eight, error));
    // 8 + 3 = 11 is over the limit, and the whole call is refused instead of filling the last two
    // places.
    EXPECT_FALSE(lists.Assign(three, error));
    EXPECT_EQ(error, "A maximum of 10 alarms can be assigned to a relay.");
    EXPECT_EQ(lists.Assigned().size(), 8);
    ASSERT_TRUE(lists.Assign(three.mid(0, 2), error));
    EXPECT_EQ(lists.Assigned().size(), 10);
    lists.Unassign({ three[0] });
    // Nine alarms are left, so the tenth place is 0 again.
    EXPECT_EQ(lists.Entries()[9], 0);
}

TEST_F(McuUnit, StandardAlarmsAreOfferedWithTheGroupsWhenCardAlarmsAreOff)
{
    // The setting is changed before the lists are built, so that they are built from the new
    // record.
    ASSERT_TRUE(EditMcuConfiguration(*unit, [](TKova_MCU_Configuration& r) { r.CardSpecificAlarms = false; }));
    TKova_Relay_Assignment lists(*unit, Entries({ MajorGroupCode }));
    QList<uint16_t> codes;
    for (const TKova_Relay_Alarm& a : lists.Available())
        codes.append(a.Code);
    EXPECT_TRUE(codes.contains(18));
    EXPECT_TRUE(codes.contains(AcoBuzzerCode));
    EXPECT_FALSE(codes.contains(MajorGroupCode));
    EXPECT_EQ(lists.Assigned().front().Text, "MAJOR ALARM GROUP");
}

TEST_F(McuUnit, EditsAreRefusedWhileFillingAndInAReadOnlyView)
{
    auto rename = [this](const char* name) {
        return EditMcuConfiguration(*unit, [name](TKova_MCU_Configuration& r) { r.UnitName = name; });
    };
    unit->Model().Configuration_Loading = true;
    EXPECT_FALSE(rename("A"));
    // Cleared before the next step, so that the refusal of "B" can come from the read-only view
    // alone.
    unit->Model().Configuration_Loading = false;
    unit->SetReadOnlyView(true);
    EXPECT_FALSE(rename("B"));
    EXPECT_FALSE(SetMcuNewPassword(*unit, 1, "secret"));
    EXPECT_FALSE(unit->Model().NewPasswordPending);
    EXPECT_FALSE(RestorePrimaryLink(*unit));
    EXPECT_FALSE(SendClearAlarms(*unit));
    unit->SetReadOnlyView(false);
    // The same edit passes once both flags are off, which shows that the flags caused the
    // refusals.
    EXPECT_TRUE(rename("C"));
    TKova_MCU_Configuration rec;
    ASSERT_TRUE(unit->Model().GetMCUConfiguration(rec));
    EXPECT_EQ(rec.UnitName, "C");
    EXPECT_TRUE(unit->Model().McuConfigurationEdited);
}

} // namespace
