#pragma once
// Adding one unit by hand: the model choices, the remembered address
// prefill, the address and duplicate checks, the model probe and its
// questions, and the setting up of the new unit (with the cards its family
// chose for an emulated unit).
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <array>
#include <functional>

class TAbstractQelUnit;
class TBranchObj;
class TComputer_Factory;
class TUnit_Factory;

// The model choices: item 0 "Autodetect", then each model whose row in the
// unit class table has a New Unit text, in the table's order (the
// program's models by ordinal, so item k is the model of ordinal k - 1,
// then those of families registered while the program runs).
int NewUnitTypeItemCount();
// The item's text ("" past the end).
const char* NewUnitTypeText(int item);
// The item's model; false for item 0 and past the end.
bool NewUnitItemModel(int item, TQelUnitType& model);
// The item of a model; 0 when the model is offered by no item.
int NewUnitItemOfModel(TQelUnitType model);

// The remembered address up to and including its third "."; a character
// that is neither a digit nor "." gives an empty text.
QByteArray NewUnitPrefill(const QByteArray& remembered);

// What the add button asks of the window.
struct TNewUnitHost {
    // Probes the address for its model (false: nothing answered).
    std::function<bool(const QByteArray& address, TQelUnitType& model)> Detect;
    // A warning box with an OK button.
    std::function<void(const QByteArray& text)> Warn;
    // A warning box with Yes and No (and Cancel when asked); answers the
    // button.
    enum TAnswer { Yes, No, Cancel };
    std::function<TAnswer(const QByteArray& text, bool withCancel)> Ask;
};

struct TNewUnitOutcome {
    bool Accept = false;
    enum TFocus { None, Address, UnitTypes } Focus = None;
    int RadioItem = 0;             // the item selected afterwards
    TQelUnitType Model = DefaultUnitType;   // valid when accepted
};

// The add button: checks the trimmed address (loopback and multicast
// allowed), refuses an address already in the profile, then detects or
// confirms the model. EditEnabled is false while only the emulated unit may
// be added.
TNewUnitOutcome NewUnitAdd(const QByteArray& address, int radioItem, bool editEnabled, const TUnit_Factory& units,
    const TNewUnitHost& host);

// The card choice of an emulated unit of a model with ucEmulatedCards (its
// family's window row asks the operator): a card type per slot 1..8 (0
// keeps the unit's default) and whether the unit asks for a sign-in.
struct TEmulatedRackCards {
    std::array<int, 8> SlotTypes {};
    bool Authentication = false;
};

// Creates the unit of the model at the address under Parent (none: the top
// view), placed at random in a window of the given size, with the cards
// when Cards is given. Error gets the message when the factory cannot
// create the model. The access rule of adding units is checked here.
TAbstractQelUnit* AddNewUnit(TUnit_Factory& units, TComputer_Factory* computers, TQelUnitType model,
    const QByteArray& address, TBranchObj* parent, const TEmulatedRackCards* cards, int windowWidth,
    int clientHeight, QByteArray* error);
