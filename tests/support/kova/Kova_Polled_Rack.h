#pragma once
// A Kova rack added the way New Unit adds one and polled by the hierarchy's
// engine tick on a manual clock, over the program's own sockets: to the
// built-in emulator, or to a fake rack the test serves at the address.
// The waits of the program run on the same clock.
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "kova/Kova_Object.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"

#include <QCoreApplication>

class TKovaPolledRack {
public:
    TKovaPolledRack()
    {
        platform::TWaitHelper::SetStepHook([this](int ms) {
            Clock.Advance(quint64(ms));
            Settle();
        });
    }
    ~TKovaPolledRack()
    {
        platform::TWaitHelper::SetStepHook(nullptr);
        if (Unit) {
            if (Unit->IsViewOpen())
                Unit->CloseView();
            Session.UnitFactory()->DeleteUnit(Unit);
        }
    }
    TKovaPolledRack(const TKovaPolledRack&) = delete;
    TKovaPolledRack& operator=(const TKovaPolledRack&) = delete;

    // Adds the rack at Address (with the emulated cards, when given) as an
    // administrator; false with Error when it could not.
    bool Add(const QByteArray& address, const TEmulatedRackCards* cards, QByteArray& error)
    {
        const TUser_Type level = CurrentUserLevel;
        CurrentUserLevel = utAdmin;
        Unit = qobject_cast<TKova*>(AddNewUnit(*Session.UnitFactory(), Session.ComputerFactory(), utKova, address,
            nullptr, cards, 958, 700, &error));
        CurrentUserLevel = level;
        return Unit != nullptr;
    }
    // Engine ticks until Done, a minute of them unless Limit says fewer.
    bool RunUntil(const std::function<bool()>& done, int limit = 600)
    {
        for (int end = m_ticks + limit; m_ticks < end && !done(); ++m_ticks) {
            Clock.Advance(quint64(TickRate));
            Session.Model()->TimerTick();
            Settle();
        }
        return done();
    }
    // Every card of CardSlots has its configuration and the rack can be opened.
    bool Configured(std::initializer_list<int> cardSlots) const
    {
        if (!Unit || !Unit->CanOpenView())
            return false;
        for (int slot : cardSlots)
            if (!Unit->HasCard(slot))
                return false;
        return true;
    }

    TempProgramFolders Folders;
    platform::ScopedManualClock Clock { 50000 };
    TestSession Session { utAdmin };
    TKova* Unit = nullptr;

private:
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
    int m_ticks = 0;
};
