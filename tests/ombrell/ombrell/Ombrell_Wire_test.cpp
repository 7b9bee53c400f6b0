// Ombrell units on the wire: a unit on a veth address of the test's own
// network answers the polls, and its alarms reach the Current Alarms list
// and leave it; the program's emulator answers an emulated unit's status,
// mask block and mask command.
#include "Ombrell_Fixture.h"

#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "alarms/uCurrentAlarms.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Alarm_Wiring.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "wire/Unit_Messages.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Ombrell;

namespace {

constexpr const char* HostAddress = "10.77.46.1";
constexpr const char* UnitAddress = "10.77.46.2";

class OmbrellOnTheWire : public TUnitOnTheWire<TCapturing<TFerrowick>> {
protected:
    OmbrellOnTheWire() : TUnitOnTheWire(HostAddress, UnitAddress) { }
    void SetUp() override
    {
        TUnitOnTheWire::SetUp();
        ConnectUnitAlarmSinks(alarms);
    }
    void TearDown() override
    {
        UnitEventSinks().RemoveUnitAlarms(&unit);
        DisconnectUnitAlarmSinks();
    }
    // Polls on the manual clock until Done answers true.
    bool PollUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < 600 && !done(); ++i) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            ProcessUntil([] { return false; }, 1);
        }
        return ProcessUntil(done, 200);
    }
    const TAlarmCollectionItem* Find(quint8 severity, const QByteArray& text)
    {
        return alarms.Find(&unit, 0, severity, text);
    }
    TAlarmCollection alarms;
};

TEST_F(OmbrellOnTheWire, AlarmsOfAUnitOnTheNetworkAreRaisedAndClearedInCurrentAlarms)
{
    TFakeUnit fake(UnitAddress, "J00000046");
    ASSERT_TRUE(fake.Bound());
    TStatusFields status { "Ferrowick 1", { 7, 1 }, 0x04 };
    status.Interfaces[0] = UnitAddress;
    fake.ReplyHooks[2] = [&](const QByteArray&) { fake.Send(Frame(2, StatusPayload(status))); };
    fake.ReplyHooks[3] = [&](const QByteArray&) { fake.Send(Frame(3, MaskPayload({ 7 }, { 1 }, {}))); };
    OpenUnit();

    // The unit asks for its mask block itself once its status has shown it.
    const auto categorised = [&] { return Find(255, "PSU1 Failure") && Find(254, "Network Fail"); };
    ASSERT_TRUE(PollUntil(categorised) || (ProcessUntil([&] { return unit.IsSlotOccupied(9); }) && PollUntil(categorised)))
        << alarms.Count();
    EXPECT_TRUE(std::any_of(fake.Requests.begin(), fake.Requests.end(),
        [](const QByteArray& r) { return r.size() >= 9 && quint8(r[5]) == 3 && quint8(r[8]) == 9; }));
    EXPECT_EQ(Find(255, "PSU1 Failure")->Severity, cCritical);
    EXPECT_EQ(Find(254, "Network Fail")->Severity, cMajor);
    // Alarms not raised are never listed; those raised before the block
    // came, without a category, were cleared when it came.
    for (const TAlarmCollectionItem& item : alarms.Items()) {
        if (item.State != asCleared) {
            EXPECT_TRUE(item.Text == "PSU1 Failure" || item.Text == "Network Fail") << item.Text.constData();
        }
    }
    for (const char* text : { "PSU1 Failure", "Network Fail" }) {
        if (const TAlarmCollectionItem* early = Find(252, text)) {
            EXPECT_EQ(early->State, asCleared) << text;
        }
    }
    EXPECT_EQ(unit.ShortDescription(), "Ferrowick 1");
    EXPECT_EQ(unit.GetDisplayName(true), "ETH0: 10.77.46.2 (J00000046 - FRWIK)");
    EXPECT_EQ(unit.GetAlarmState(), 7); // critical from the summary

    status.Active = { 1 };
    status.Summary = 0x02;
    ASSERT_TRUE(PollUntil([&] { return Find(255, "PSU1 Failure")->State == asCleared; }));
    EXPECT_EQ(Find(254, "Network Fail")->State, asActive);
    status.Active = {};
    ASSERT_TRUE(PollUntil([&] { return Find(254, "Network Fail")->State == asCleared; }));
}

TEST(OmbrellEmulator, AnswersStatusMasksAndTakesTheMaskCommand)
{
    ScopedUnitSinks sinks;
    TOmbrell_Emulator emulator;
    emulator.Address = "127.0.0.46";
    emulator.ActiveCodes = { 7, 27 };
    emulator.Summary = 0x04;
    const auto answer = [&](const QByteArray& request) {
        TDatagramStream stream(request.constData(), int(request.size()), FrameHeaderSize);
        int length = 0;
        const char* reply = nullptr;
        emulator.Answer(quint8(request.at(5)), stream, length, reply);
        return QByteArray(reply, length);
    };
    const QByteArray status = answer(Frame(2));
    ASSERT_EQ(status.size(), 8 + StatusRecordSize);
    EXPECT_EQ(quint8(status[5]), 2);

    // A unit on a plain address, so its sends are captured as frames.
    TCapturing<TZentharNG> unit;
    unit.Open("10.0.0.46");
    Deliver(unit, status);
    EXPECT_EQ(unit.InterfaceAddress(0), "127.0.0.46");
    EXPECT_EQ(unit.UnitStatusFlags(), 0x04);
    EXPECT_EQ(unit.ShortDescription(), "10.0.0.46 CODEC");

    const QByteArray masks = answer(Frame(3, QByteArray(1, '\0')));
    ASSERT_EQ(masks.size(), 8 + AlarmMasksSize);
    Deliver(unit, masks);
    EXPECT_EQ(unit.GetAlarmSeverity(7), 255);
    EXPECT_EQ(unit.GetAlarmSeverity(27), 254);

    // A rename reaches the emulated unit, which names itself so from then on.
    unit.SetShortDescription("Emulated Studio");
    unit.DescriptionChanged();
    ASSERT_EQ(unit.OfType(118).size(), 1u);
    EXPECT_TRUE(answer(unit.OfType(118)[0]).isEmpty());
    Deliver(unit, answer(Frame(2)));
    EXPECT_EQ(unit.ShortDescription(), "Emulated Studio");
    // A short mask command is refused, the block kept.
    answer(Frame(118, QByteArray(20, char(1))));
    EXPECT_EQ(emulator.Masks[CriticalList], 7);
}

// Each model's unit, emulated, asks the program's emulator for its
// identity: the serial number "Emulated" becomes the model's own text for
// the Zenthar Ombrell, the Kova AoIP card and the Braidcaster, and stays
// "Emulated" for the Ferrowick and the two Pewtra models.
TEST(OmbrellEmulatedIdentity, OnlyTheModelsWithTheirOwnTextRenameTheEmulatedSerialNumber)
{
    ASSERT_TRUE(EnterPrivateNetwork());
    SinkRecorder sinks;
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
    TUnit_Factory factory;
    const struct {
        TQelUnitType Type;
        const char* Serial;
    } rows[] = {
        { utZentharNG, "Emulated Zenthar Ombrell" },
        { utFerrowick, "Emulated" },
        { utPewtraStreamIn, "Emulated" },
        { utPewtraStreamOut, "Emulated" },
        { utKovaAoIP, "Emulated Kova AoIP Card" },
        { utBraidcaster, "Emulated Braidcaster" },
    };
    int host = 60;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Serial);
        TAbstractQelUnit* unit = factory.CreateUnit(row.Type);
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("127.0.0." + QByteArray::number(host++));
        unit->AttachToComputer(&computer, true);
        unit->SetActive(true);
        unit->RequestIdentity();
        ASSERT_TRUE(ProcessUntil([&] { return !unit->SerialNumber().isEmpty(); }));
        EXPECT_EQ(unit->SerialNumber(), row.Serial);
        EXPECT_EQ(unit->FoundUnitType(), row.Type);
    }
}

} // namespace
