// The duplex IP link between two codec units of the tree, run from the
// unit's popup menu: two fake units on veth addresses of the test's own
// network answer the MCU record, IP profile and audio profile requests, and
// the link's connect and drop datagrams are read off their sockets. The
// link's waits run on the test's clock, and the fakes answer at the time on
// it that they were asked (TManualSteps with the wire settled).
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Point_To_Point.h"

#include "CassedoTallisar_Link_End.h"
#include "CassedoTallisar_Status_Frame.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "platform/Wait_Helper.h"
#include "wire/Datagram_Stream.h"
#include "wire/Unit_Messages.h"

#include <QPointer>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

namespace {

constexpr const char* PointHostAddress = "10.77.58.1";
constexpr const char* FirstAddress = "10.77.58.2";
constexpr const char* SecondAddress = "10.77.58.3";
constexpr const char* RackAddress = "10.77.58.4";
constexpr const char* ThirdAddress = "10.77.58.9";

constexpr const char* ConnectCaption = TCassedoTallisar_Point_To_Point::PointToPointConnectCaption;
constexpr const char* DisconnectCaption = TCassedoTallisar_Point_To_Point::PointToPointDisconnectCaption;

class PointToPoint : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The addresses live as long as the test program's network.
        static bool networkReady = false;
        if (!networkReady) {
            QByteArray error;
            ASSERT_TRUE(AddPrivateVethPair(PointHostAddress, FirstAddress, &error)) << error.constData();
            ASSERT_TRUE(AddPrivateUnitAddress(SecondAddress, &error)) << error.constData();
            ASSERT_TRUE(AddPrivateUnitAddress(RackAddress, &error)) << error.constData();
            networkReady = true;
        }
        ASSERT_TRUE(computer.OpenServers());
        computer.StopEmulator();
        factory.SetUserAccessLevel(utNormal);
        first = std::make_unique<TLinkEnd>(FirstAddress);
        second = std::make_unique<TLinkEnd>(SecondAddress);
        ASSERT_TRUE(first->Fake.Bound() && second->Fake.Bound());
        first->Destination = SecondAddress;
        second->Destination = FirstAddress;
        a = AddCodec(FirstAddress);
        b = AddCodec(SecondAddress);
    }
    TCassedoTallisar* AddCodec(const QByteArray& address)
    {
        auto* unit = qobject_cast<TCassedoTallisar*>(factory.CreateUnit(utCassedo));
        unit->AttachToComputer(&computer, true);
        unit->SetIPAddress(address);
        unit->SetActive(true);
        unit->SetAlarmState(3);
        return unit;
    }
    static void SetConnected(TCassedoTallisar* unit, quint8 active)
    {
        const char byte = char(active);
        TDatagramStream stream(&byte, 1);
        unit->HandleConnectionState(stream);
    }
    // Runs a popup item of the first unit; the fakes then take what it sent.
    void Run(const char* caption)
    {
        RunCaption(*a, caption, host);
        steps.Settle();
    }

    TManualSteps steps { 1000, TManualSteps::TWire::Settled };
    ScopedUnitSinks sinks;
    ScopedUserLevel level { utNormal };
    TComputer computer;
    TUnit_Factory factory;
    std::unique_ptr<TLinkEnd> first;
    std::unique_ptr<TLinkEnd> second;
    TCassedoTallisar* a = nullptr;
    TCassedoTallisar* b = nullptr;
    ScriptedHost host;
};

TEST_F(PointToPoint, ConnectTellsBothEndsTheirOwnProfileWithNoCostCode)
{
    second->IPProfile = 9;
    host.Answers = { true };
    Run(ConnectCaption);
    ASSERT_EQ(host.Boxes.size(), 1u) << host.LastText().constData();
    EXPECT_TRUE(host.Boxes[0].Question);
    EXPECT_EQ(host.LastText(), QByteArray("Do you want to start a Duplex IP connection between this unit and ") + SecondAddress + "?");
    const QList<QByteArray> toFirst = first->Received(31);
    const QList<QByteArray> toSecond = second->Received(31);
    ASSERT_EQ(toFirst.size(), 1);
    ASSERT_EQ(toSecond.size(), 1);
    EXPECT_EQ(quint8(toFirst[0][8]), 4);
    EXPECT_EQ(quint8(toSecond[0][8]), 9);
    EXPECT_EQ(toFirst[0].mid(9, 7), QByteArray(7, '\0'));
    EXPECT_EQ(toSecond[0].mid(9, 7), QByteArray(7, '\0'));
}

TEST_F(PointToPoint, CancelSendsNothingToEitherUnit)
{
    host.Answers = { false };
    Run(ConnectCaption);
    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_TRUE(host.Boxes[0].Question);
    EXPECT_TRUE(first->Received(31).isEmpty());
    EXPECT_TRUE(second->Received(31).isEmpty());
}

TEST_F(PointToPoint, ConnectRefusesEndsThatDoNotAgree)
{
    factory.CreateUnit(utKova)->SetIPAddress(RackAddress); // not connected either
    const quint8 mpeg = LinkAlgorithmIndex(true);
    const quint8 plain = LinkAlgorithmIndex(false);
    ASSERT_NE(RateFromModeSettings(AlgoIndexToAlgoType(plain), 3, 0),
        RateFromModeSettings(AlgoIndexToAlgoType(plain), 5, 0));
    const QByteArray other = SecondAddress;
    const struct {
        const char* Case;
        std::function<void()> Arrange;
        QByteArray Refusal; // empty: the question is asked
    } rows[] = {
        { "first not in IP", [&] { first->PrimaryMode = 3; }, "The primary mode on the Unit is not IP" },
        { "destination not in the tree", [&] { first->Destination = ThirdAddress; },
            QByteArray("The unit ") + ThirdAddress + " is not in the Family Tree" },
        { "destination is a rack", [&] { first->Destination = RackAddress; },
            QByteArray("The unit ") + RackAddress + " is not an Cassedo, Tallisar, Pellaro or Mivane" },
        { "other end searching", [&] { b->SetAlarmState(1); }, "The unit " + other + " is not connected" },
        { "other end connected", [&] { SetConnected(b, 1); },
            "The unit " + other + " is in active connection already" },
        { "this end in a call", [&] { a->SetAlarmState(6); },
            "The unit " + other + " is in active connection already" },
        { "other end not in IP", [&] { second->PrimaryMode = 3; }, "The unit " + other + " is not in IP mode" },
        { "other end sends elsewhere", [&] { second->Destination = ThirdAddress; },
            "The unit " + other + " is not configured to connect to the selected unit" },
        { "ports", [&] { second->Port = 5006; }, "The IP ports on the units don't match" },
        { "algorithms", [&] { second->Algorithm = mpeg; }, "The audio algorithms on the units don't match" },
        { "rates", [&] { first->RateByte = 5; }, "The audio bitrates on the units don't match" },
        { "MPEG mode of a plain algorithm", [&] { second->ModeByte = 0x10; }, "" },
        { "MPEG mode", [&] { first->Algorithm = second->Algorithm = mpeg; second->ModeByte = 0x10; },
            "The MPEG Audio modes on the units don't match" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        // The old fakes give their sockets up first.
        first.reset();
        second.reset();
        first = std::make_unique<TLinkEnd>(FirstAddress);
        second = std::make_unique<TLinkEnd>(SecondAddress);
        ASSERT_TRUE(first->Fake.Bound() && second->Fake.Bound());
        first->Destination = SecondAddress;
        second->Destination = FirstAddress;
        a->SetAlarmState(3);
        b->SetAlarmState(3);
        SetConnected(b, 0);
        host.Boxes.clear();
        host.Answers = { false };
        row.Arrange();
        Run(ConnectCaption);
        ASSERT_EQ(host.Boxes.size(), 1u);
        EXPECT_EQ(host.Boxes[0].Question, row.Refusal.isEmpty());
        if (!row.Refusal.isEmpty()) {
            EXPECT_EQ(host.Boxes[0].Kind, IUnitMenuHost::Error);
            EXPECT_EQ(host.LastText(), row.Refusal);
        }
        EXPECT_TRUE(first->Received(31).isEmpty());
        EXPECT_TRUE(second->Received(31).isEmpty());
    }
}

TEST_F(PointToPoint, AUnitThatDoesNotAnswerKeepsTheRecordItHad)
{
    host.Answers = { false };
    Run(ConnectCaption);
    ASSERT_TRUE(a->HasMcuConfiguration());
    first->AnswerMcuRequests = false;
    host.Boxes.clear();
    Run(ConnectCaption);
    EXPECT_EQ(host.LastText(), "Failed to obtain configuration information from the unit");
    EXPECT_TRUE(a->HasMcuConfiguration());
    host.Boxes.clear();
    Run(DisconnectCaption);
    EXPECT_EQ(host.LastText(), "Failed to obtain configuration information from the Unit");
}

// The link asked for while another operation of the unit waits for its
// records meets that read: it changes nothing and tells nothing, as the unit
// may well answer (before, "Failed to obtain configuration information from
// the unit").
TEST_F(PointToPoint, ALinkAskedForWhileAnotherReadOfTheUnitWaitsTellsNothing)
{
    first->AnswerMcuRequests = false;
    bool ran = false;
    platform::TWaitHelper::SetStepHook([&](int) {
        if (!std::exchange(ran, true)) {
            Run(ConnectCaption);
            Run(DisconnectCaption);
        }
        QCoreApplication::processEvents();
    });
    const TAbstractQelUnit::TRecordRead read = a->ReadCurrentRecords({ TCassedoTallisar::McuSlot }, [] { return false; });
    platform::TWaitHelper::SetStepHook(nullptr);
    EXPECT_EQ(read, TAbstractQelUnit::TRecordRead::NoAnswer);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(host.Boxes.empty()) << host.LastText().constData();
    EXPECT_TRUE(first->Received(31).isEmpty());
    EXPECT_TRUE(first->Received(32).isEmpty());
}

// The unit's tile as the decoder tells it of an MCU record taken: here a
// write of the record leaves then (a commit from the unit's window), once.
class TWritingTile : public ICassedoTallisar_Tile {
public:
    void SetMcuRecordHeld(bool) override
    {
        if (std::function<void()> write = std::exchange(OnRecordTaken, nullptr))
            write();
    }
    std::function<void()> OnRecordTaken;
};

// A write of the MCU record right after the connect's fresh copy was taken
// makes that copy stale: the connect reads the record again and judges the
// record as written (before, it took the copy it had waited for, though the
// program had written the record since).
TEST_F(PointToPoint, TheConnectJudgesTheRecordAsLastWritten)
{
    TWritingTile tile;
    tile.OnRecordTaken = [&] {
        first->PrimaryMode = 3; // the unit runs what it was written
        QByteArray record;
        ASSERT_TRUE(a->Messages().BuildMcuRecord(record));
        a->Messages().SendMcuConfiguration(TCassedoTallisar::McuSlot, record);
    };
    a->Tile = &tile;
    host.Answers = { false };
    Run(ConnectCaption);
    a->Tile = nullptr;
    EXPECT_EQ(host.LastText().toStdString(), "The primary mode on the Unit is not IP");
    EXPECT_TRUE(first->Received(31).isEmpty());
}

TEST_F(PointToPoint, ReadOnlyUsersAndLockedUnitsCannotChangeTheLink)
{
    // A lock heard while no window of the peer is open here refuses
    // nothing: the operator is asked (and answers no).
    b->RemoteLockDetected();
    host.Answers = { false };
    Run(ConnectCaption);
    EXPECT_EQ(host.LastText(),
        QByteArray("Do you want to start a Duplex IP connection between this unit and ") + SecondAddress + "?");
    host.Boxes.clear();
    // Another copy holds the peer whose window is open here.
    b->UnitWindowShown = true;
    a->PointToPoint().ConnectPointToPoint(host);
    EXPECT_EQ(host.LastText(),
        QByteArray("Another user is configuring the unit ") + SecondAddress + ". You cannot change its connection.");

    // The menu greys the items out; the operations refuse as well.
    Deliver(*a, StatusFrame({ { TCassedoTallisar::McuSlot, 5, 2 } }));
    a->UpdateMenuItems();
    EXPECT_TRUE(a->PointToPoint().PointToPointConnectEnabled);
    a->UnitWindowShown = true;
    a->RemoteLockDetected();
    a->UpdateMenuItems();
    EXPECT_FALSE(a->PointToPoint().PointToPointConnectEnabled);
    host.Boxes.clear();
    a->PointToPoint().ConnectPointToPoint(host);
    EXPECT_EQ(host.LastText(), TAbstractQelUnit::LockOutAnonymousText);

    factory.SetUserAccessLevel(utReadOnly);
    host.Boxes.clear();
    a->PointToPoint().DisconnectPointToPoint(host);
    EXPECT_EQ(host.LastText(), ReadOnlyRefusedText);
    EXPECT_TRUE(first->Received(31).isEmpty());
    EXPECT_TRUE(second->Received(31).isEmpty());
    EXPECT_TRUE(first->Received(32).isEmpty());
}

TEST_F(PointToPoint, DisconnectDropsBothEndsOfALinkBetweenThem)
{
    SetConnected(b, 1);
    host.Answers = { true };
    Run(DisconnectCaption);
    ASSERT_EQ(host.Boxes.size(), 1u) << host.LastText().constData();
    EXPECT_EQ(host.LastText(),
        QByteArray("Do you want to terminate a Duplex IP connection between this unit and ") + SecondAddress + "?");
    EXPECT_EQ(first->Received(32).size(), 1);
    EXPECT_EQ(second->Received(32).size(), 1);
}

TEST_F(PointToPoint, DisconnectRefusesAPairWhoseOtherEndSendsToAThirdUnit)
{
    SetConnected(b, 1);
    second->Destination = ThirdAddress;
    Run(DisconnectCaption);
    EXPECT_EQ(host.LastText(),
        QByteArray("The unit ") + SecondAddress + " is not in active connection with the selected unit");
    SetConnected(b, 0);
    host.Boxes.clear();
    Run(DisconnectCaption);
    EXPECT_EQ(host.LastText(), QByteArray("The unit ") + SecondAddress + " is not in active connection");
    EXPECT_TRUE(first->Received(32).isEmpty());
    EXPECT_TRUE(second->Received(32).isEmpty());
}

} // namespace
