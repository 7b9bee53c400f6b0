#pragma once
// A unit of the program talking to fake units on the test's own network: a
// veth pair of the test's private namespace (added once per program), the
// program's servers open and the built-in emulator's port left to the fakes,
// which take the unit port on their own addresses. TWireNetwork is the
// network with no unit of its own (the test makes its units through the
// factory); TUnitOnTheWire<Unit> holds one unit of class Unit as well.
//
// Clock is the manual clock from 100 s on (TWireManualClock) or the real one
// (TWireRealClock); Sinks the unit event sinks (ScopedUnitSinks or a
// recorder). Both are made before the computer and the unit, and go last.
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "platform/Tick_Source.h"
#include "wire/Datagram_Stream.h"
#include "wire/Unit_Messages.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

struct TWireManualClock : platform::ScopedManualClock {
    TWireManualClock() : platform::ScopedManualClock(100000) { }
};
struct TWireRealClock { };

template <typename Clock = TWireManualClock, typename Sinks = ScopedUnitSinks>
class TWireNetwork : public ::testing::Test {
protected:
    TWireNetwork(QByteArray hostAddress, QByteArray unitAddress)
        : WireHost(std::move(hostAddress))
        , WireUnit(std::move(unitAddress))
    {
    }
    void SetUp() override
    {
        QByteArray error; // the pair is added once per program
        ASSERT_TRUE(AddPrivateVethPair(WireHost, WireUnit, &error)) << error.constData();
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        // The fakes take the unit port the program's emulator would hold.
        computer.StopEmulator();
    }
    // A further address on the unit end of the pair, for a further fake.
    static void AddUnitAddress(const QByteArray& address)
    {
        QByteArray error;
        ASSERT_TRUE(AddPrivateUnitAddress(address, &error)) << error.constData();
    }
    // A fake unit on Address (WireUnit when empty) with Serial; the
    // first one started is `fake`.
    TFakeUnit& StartFake(const QByteArray& serial = "M0000042", const QByteArray& address = {})
    {
        fakes.push_back(std::make_unique<TFakeUnit>(address.isEmpty() ? WireUnit : address, serial));
        EXPECT_TRUE(fakes.back()->Bound()) << fakes.back()->Address().constData();
        if (!fake)
            fake = fakes.back().get();
        return *fakes.back();
    }
    // The fake answers each request of Types (every type when none are
    // given) with the reply Emulator builds for it, sent from its address.
    template <typename Emulator>
    static void AnswerFrom(TFakeUnit& unit, Emulator& emulator, std::vector<quint8> types = {})
    {
        if (types.empty())
            for (int type = 1; type < 256; ++type)
                types.push_back(quint8(type));
        for (quint8 type : types)
            unit.ReplyHooks[type] = [&unit, &emulator](const QByteArray& request) {
                TDatagramStream stream(request.constData(), int(request.size()), FrameHeaderSize);
                int length = 0;
                const char* reply = nullptr;
                emulator.Answer(quint8(request.at(5)), stream, length, reply);
                if (length > 0 && reply)
                    unit.Send(QByteArray(reply, length));
            };
    }

    const QByteArray WireHost; // the host end of the pair
    const QByteArray WireUnit; // the unit end: the unit's and the first fake's address
    Sinks sinks;
    Clock clock;
    TComputer computer;
    TUnit_Factory factory;
    std::vector<std::unique_ptr<TFakeUnit>> fakes;
    TFakeUnit* fake = nullptr;
};

template <typename Unit, typename Clock = TWireManualClock, typename Sinks = ScopedUnitSinks>
class TUnitOnTheWire : public TWireNetwork<Clock, Sinks> {
protected:
    template <typename... UnitArguments>
    TUnitOnTheWire(QByteArray hostAddress, QByteArray unitAddress, UnitArguments&&... unitArguments)
        : TWireNetwork<Clock, Sinks>(std::move(hostAddress), std::move(unitAddress))
        , unit(std::forward<UnitArguments>(unitArguments)...)
    {
    }
    // The unit sends for real, to WireUnit, and takes its replies from
    // the computer, as the New Unit dialog makes it.
    void OpenUnit()
    {
        unit.CaptureOnly = false;
        unit.AttachToComputer(&this->computer, true);
        unit.Open(this->WireUnit);
    }

    Unit unit;
};
