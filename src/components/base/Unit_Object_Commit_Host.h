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
#include "base/Unit_View.h"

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
    // Through the unit's open view: none, no hourglass.
    void SetHourglass(bool on) override
    {
        if (IUnit_View* view = m_unitObject.View())
            view->SetHourglass(on);
    }
    void MarkNotModified() override { m_unitObject.SetModified(false); }

private:
    TAbstractQelUnit& m_unitObject;
};
