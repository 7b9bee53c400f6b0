#pragma once
// A Kova added the way New Unit adds one, talking over the program's
// sockets to a fake rack (TFakeKovaRack behind a fake unit's socket) and
// polled by the hierarchy's engine tick on a manual clock: each tick moves
// the clock on by TickRate, and the program's waits move it by their steps
// and let the pending events run. Made after the session's folders and
// before nothing else of the test that the step hook reaches.
#include "Fake_Kova_Rack.h"
#include "Session_Fixture.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova/Kova_Object.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <QCoreApplication>
#include <functional>

class TEngineKovaRack {
public:
    // The session's emulator closes, so the rack's socket on Address takes
    // the unit port; the rack answers every request (tests replace the
    // socket's hooks of the requests they answer otherwise).
    TEngineKovaRack(TestSession& session, const QByteArray& address, const QByteArray& serial)
        : Session(session)
        , Address(address)
        , Socket((session.ComputerFactory()->GetComputer()->StopEmulator(), address), serial)
    {
        Rack.Serve(Socket);
        platform::TWaitHelper::SetStepHook([this](int ms) {
            Clock.Advance(quint64(ms));
            Settle();
        });
    }
    ~TEngineKovaRack() { platform::TWaitHelper::SetStepHook(nullptr); }
    TEngineKovaRack(const TEngineKovaRack&) = delete;
    TEngineKovaRack& operator=(const TEngineKovaRack&) = delete;

    // The unit of the rack, added by an administrator; null with Error.
    TKova* AddUnit(QByteArray* error)
    {
        const TUser_Type level = CurrentUserLevel;
        CurrentUserLevel = utAdmin;
        auto* kova = qobject_cast<TKova*>(AddNewUnit(
            *Session.UnitFactory(), Session.ComputerFactory(), utKova, Address, nullptr, nullptr, 958, 700, error));
        CurrentUserLevel = level;
        return kova;
    }
    // Engine ticks until Done answers true, Most of them at most.
    bool RunUntil(const std::function<bool()>& done, int most = 600)
    {
        for (int end = Ticks + most; Ticks < end && !done(); ++Ticks) {
            Clock.Advance(quint64(TickRate));
            Session.Model()->TimerTick();
            Settle();
        }
        return done();
    }
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }

    TestSession& Session;
    const QByteArray Address;
    platform::ScopedManualClock Clock { 50000 };
    TFakeUnit Socket;
    TFakeKovaRack Rack;
    int Ticks = 0; // engine ticks run so far
};
