#pragma once
// A commit host answered by the unit object itself: what every family's
// host reads of its unit (emulated or not, its address, another unit of the
// tree at an address, its window), the unit's own commit questions (its
// window asks them), its sends and its pumps. Host is the family's commit
// host interface; the family's unit-side host derives from this and adds
// what its own steps need of the unit and its window.
#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Commit_Prompt.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Hourglass.h"

#include <optional>
#include <type_traits>

template <class Host>
class TUnit_Object_Commit_Host : public Host {
    static_assert(std::is_base_of_v<TUnit_Commit_Host, Host>, "a commit host");

public:
    explicit TUnit_Object_Commit_Host(TAbstractQelUnit& unit) : m_unitObject(unit) { }

    bool IsEmulated() const override { return m_unitObject.IsEmulated(); }
    QByteArray UnitAddress() const override { return m_unitObject.IPAddress(); }
    bool AddressInUseByOtherUnit(const QByteArray& address) const override
    {
        TUnit_Factory* factory = m_unitObject.Kova_Factory();
        TAbstractQelUnit* other = factory ? factory->FindUnitMatchingIPAddress(address) : nullptr;
        return other && other != &m_unitObject;
    }
    // Families whose records keep no unit name apart from the edited one.
    QByteArray LastReceivedUnitName() const override { return QByteArray(); }
    bool Show(const TUnit_Commit_Prompt& prompt) override { return m_unitObject.AskCommitPrompt(prompt); }
    void Send(const QByteArray& datagram) override
    {
        if (!datagram.isEmpty())
            m_unitObject.SendPacket(datagram.constData(), int(datagram.size()));
    }
    void Wait(int count) override { m_unitObject.Pump(10, count); }
    void Pause() override { m_unitObject.Pump() && m_unitObject.Pump(30); }
    bool Pump(int stepMs, int steps) override { return m_unitObject.Pump(stepMs, steps); }
    void ShowBusyProgress(const QByteArray&, int, int steps) override { m_unitObject.Pump(10, steps); }
    bool WindowOpen() const override { return m_unitObject.Viewing(); }
    void MarkNotModified() override { m_unitObject.SetModified(false); }

protected:
    // The program's hourglass, as every other wait of a unit object shows
    // it (TUnitHourglassScope, through the operator side), whether or not a
    // window of the unit is open.
    void SetHourglass(bool on) override
    {
        if (!on)
            m_hourglass.reset();
        else if (!m_hourglass)
            m_hourglass.emplace();
    }

private:
    TAbstractQelUnit& m_unitObject;
    std::optional<TUnitHourglassScope> m_hourglass;
};
