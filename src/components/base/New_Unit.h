#pragma once
// Setting up a unit the operator adds: what the add-unit dialog chose, and
// the unit made from it, placed, addressed, attached and started.
#include "base/Unit_Types.h"
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <array>

class TAbstractQelUnit;
class TComputer;
class TKova_Factory;
class THierarchical_Render;

struct TNewUnitChoice {
    int Model = utKova;
    QByteArray Address;                 // as typed
    bool AuthenticationEnabled = false; // an emulated Kova unit's sign-in requirement
    // From the card selection dialog, when it was shown: the card type of
    // slots 1 to 8 (index = slot), 0 for none.
    bool CardsChosen = false;
    std::array<int, 9> CardTypes {};
};

extern const char* const CannotAddUnitTypeText;
extern const char* const UnlockPositionsQuestion;

// The typed address trimmed and in dotted form (through its 32-bit value).
QByteArray NewUnitAddress(const QByteArray& typed);
// The card selection dialog is shown for a Kova unit at an emulator address.
bool NewUnitNeedsCardSelection(const TNewUnitChoice& choice);
// Creates the chosen unit and sets it up: emulated card types, a random
// place in the window, its address, the local computer node, the parent
// branch (none at the top), the emulated sign-in requirement, and starts
// it. Nullptr when the factory cannot create a unit of the model.
TAbstractQelUnit* CreateNewUnit(TKova_Factory& factory, TComputer* computer, const TNewUnitChoice& choice,
    THierarchical_Render* branch, int windowWidth, int clientHeight);
// Whether to offer unlocking the unit positions after an addition.
bool OfferPositionUnlock(TUser_Type level);
