/*
 * Turns the operator's choices into a running unit. The typed address is normalised the same way
 * for the card selection test and for the unit itself, so both judge an emulator address alike.
 */
#include "base/New_Unit.h"

#include "base/Abstract_Qel_Unit.h"
#include "kova/Kova_Factory.h"
#include "kova/Kova_Object.h"
#include "util/uIPUtils.h"

#include <QRandomGenerator>

#include <algorithm>

const char* const CannotAddUnitTypeText = "This application cannot add a unit of this type.";
const char* const UnlockPositionsQuestion
    = "Unit positions are currently locked. Would you like to unlock unit positioning now so you can place the new unit?";

QByteArray NewUnitAddress(const QByteArray& typed)
{
    return IPToText(IPTextToLongWord(typed.trimmed()));
}

bool NewUnitNeedsCardSelection(const TNewUnitChoice& choice)
{
    return choice.Model == utKova && TAbstractQelUnit::IsEmulatorAddress(NewUnitAddress(choice.Address));
}

TAbstractQelUnit* CreateNewUnit(TKova_Factory& factory, TComputer* computer, const TNewUnitChoice& choice,
    THierarchical_Render* branch, int windowWidth, int clientHeight)
{
    TAbstractQelUnit* unit = factory.CreateUnit(choice.Model);
    if (!unit)
        return nullptr;
    auto* kova = qobject_cast<TKova*>(unit);
    // Only a Kova unit takes card types. Index 0 of the array is never read, and a slot whose type
    // is 0 is left as the factory made it.
    if (kova && choice.CardsChosen)
        for (int slot = 1; slot <= 8; ++slot)
            if (choice.CardTypes[size_t(slot)] != 0)
                kova->SetEmulatedCardType(slot, choice.CardTypes[size_t(slot)]);
    auto* random = QRandomGenerator::global();
    // For a width of 1000 the draw is 0 to 999, so left is 0 to 699 and draws under 300 all give
    // 0. The inner max keeps the range from being empty.
    unit->SetLeft(std::max(0, int(random->bounded(std::max(1, windowWidth))) - 300));
    unit->SetTop(std::max(0, int(random->bounded(std::max(1, clientHeight - 300))) + 50));
    const QByteArray address = NewUnitAddress(choice.Address);
    unit->SetIPAddress(address);
    unit->AttachToComputer(computer, true);
    unit->SetParentNode(branch);
    unit->SetParentId(branch ? branch->NodeId() : 0);
    if (kova && TAbstractQelUnit::IsEmulatorAddress(address))
        kova->EmulatedAuthentication = choice.AuthenticationEnabled ? 1 : 0;
    // Started last, once its address, computer and branch are set.
    unit->SetActive(true);
    return unit;
}

bool OfferPositionUnlock(TUser_Type level)
{
    return UnitPositionLocked && level != utReadOnly;
}
