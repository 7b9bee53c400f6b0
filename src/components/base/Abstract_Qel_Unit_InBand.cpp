// In-band children: selection with re-target completion.
#include "base/Abstract_Qel_Unit.h"
#include "settings/Unit_Class_Table.h"

#include "base/Unit_Factory.h"

void TAbstractQelUnit::Select()
{
    CompleteInBandRetarget();
    if (m_factory)
        m_factory->SelectUnit(this);
}

void TAbstractQelUnit::CompleteInBandRetarget()
{
    if (!m_factory)
        return;
    TAbstractQelUnit* target = this;
    TAbstractQelUnit* child = m_factory->GetSelectedUnit();
    if (!child || !UnitTypeHas(child->QelUnitType(), ucInBand) || !child->InBandReconnectActive())
        return;
    child->m_retargetCountdown = 0;
    child->m_inBandReconnectActive = false;
    if (target == child) {
        Beep();
        ShowMessage("Re-target. Cannot connect to itself!");
        return;
    }
    // The whole subtree below the child is checked (and a child that is its
    // own ancestor refuses any move), so no move can close a parent loop.
    if (m_factory->IsInBandAncestor(child, target) || m_factory->IsInBandAncestor(child, child)) {
        Beep();
        ShowMessage("Re-target. Cannot connect to descendent Kova !");
        return;
    }
    child->SetParentQelUnit(target);
    child->SetInBandHopCount(target->InBandHopCount() + 1);

    TAbstractQelUnit* master = target->IsInBandChild() ? target->MasterIPQelUnit() : target;
    if (master != child->MasterIPQelUnit()) {
        child->SetMasterIPQelUnit(master);
        int position = 0;
        while (TAbstractQelUnit* d = m_factory->NextInBandDescendant(child, position))
            d->SetMasterIPQelUnit(master);
    }
    // Every unit below the child moves with it: its hop count follows its
    // depth below the child.
    m_factory->RenumberInBandHops(child);
    RefreshNode();
}
