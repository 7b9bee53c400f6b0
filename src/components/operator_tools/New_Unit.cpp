/*
 * Offers the model choices, decides whether a typed address and model can be added, and sets up
 * the new unit. NewUnitAdd only decides: it talks to the operator and probes through the host's
 * functions and returns an outcome, without changing the profile. AddNewUnit does the creating,
 * and repeats neither the address check nor the duplicate check, so callers need an accepted
 * outcome first. Item numbers run through one list, built from the unit class table, that the
 * lookups share.
 */
#include "operator_tools/New_Unit.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "hierarchy/Branch_Object.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Network_Scan.h"
#include "settings/Unit_Class_Table.h"
#include "util/uIPUtils.h"

#include <QRandomGenerator>
#include <vector>

namespace {

// The row of each item past "Autodetect".
std::vector<const TUnitClass*> OfferedRows()
{
    // Built anew on each call, so item numbers follow the table as it stands; a number kept while
    // a family registers may come to mean another model.
    std::vector<const TUnitClass*> rows;
    for (int type = 0; type < QelUnitTypeLimit; ++type)
        if (const TUnitClass* row = FindUnitClass(type); row && row->NewUnitText && *row->NewUnitText)
            rows.push_back(row);
    return rows;
}

const TUnitClass* ItemRow(int item)
{
    const std::vector<const TUnitClass*> rows = OfferedRows();
    // Item 1 is rows[0], as item 0 is "Autodetect" and has no row.
    return item >= 1 && item <= int(rows.size()) ? rows[size_t(item - 1)] : nullptr;
}

} // namespace

int NewUnitTypeItemCount()
{
    return int(OfferedRows().size()) + 1;
}

const char* NewUnitTypeText(int item)
{
    if (item == 0)
        return "Autodetect";
    const TUnitClass* row = ItemRow(item);
    return row ? row->NewUnitText : "";
}

bool NewUnitItemModel(int item, TQelUnitType& model)
{
    const TUnitClass* row = ItemRow(item);
    if (row)
        model = row->Type;
    return row != nullptr;
}

int NewUnitItemOfModel(TQelUnitType model)
{
    const std::vector<const TUnitClass*> rows = OfferedRows();
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i]->Type == model)
            return int(i) + 1;
    return 0;
}

QByteArray NewUnitPrefill(const QByteArray& remembered)
{
    QByteArray out;
    int dots = 0;
    for (char c : remembered) {
        if (c != '.' && (c < '0' || c > '9'))
            return QByteArray();
        out += c;
        if (c == '.' && ++dots == 3)
            break;
    }
    return out;
}

TNewUnitOutcome NewUnitAdd(const QByteArray& rawAddress, int radioItem, bool editEnabled, const TUnit_Factory& units,
    const TNewUnitHost& host)
{
    TNewUnitOutcome out;
    out.RadioItem = radioItem;
    const QByteArray address = rawAddress.trimmed();
    const QByteArray error = ValidateIPAddress(address, true, true);
    if (!error.isEmpty()) {
        host.Warn("Invalid IP Address: " + error);
        out.Focus = TNewUnitOutcome::Address;
        return out;
    }
    bool inUse = false;
    // Compared as numbers, not as texts, so two spellings that convert to the same number count as
    // one address.
    for (int i = 0; i < units.Kova_Unit_Count() && !inUse; ++i)
        inUse = IPTextToLongWord(units.GetUnit(i)->IPAddress().trimmed()) == IPTextToLongWord(address);
    if (inUse) {
        if (address == "127.0.0.1" && !editEnabled)
            host.Warn("Only one emulated Unit (127.0.0.1) at a time is supported by the system");
        else
            host.Warn("A Unit with IP Address " + address + " is already added to the Family Tree. You cannot add it again");
        // With editing off the operator cannot change the address, so the focus is not sent there.
        out.Focus = editEnabled ? TNewUnitOutcome::Address : TNewUnitOutcome::None;
        return out;
    }
    const bool emulated = TAbstractQelUnit::IsEmulatorAddress(address);
    TQelUnitType detected = DefaultUnitType;
    // An item outside the offered range is treated like "Autodetect". An emulator address is not
    // probed, so it needs an explicit choice.
    if (radioItem <= 0 || radioItem >= NewUnitTypeItemCount()) {
        if (emulated || !host.Detect(address, detected)) {
            host.Warn("The Unit type cannot be automatically detected, please select the type explicitly");
            out.Focus = TNewUnitOutcome::UnitTypes;
            return out;
        }
        // The detected model is accepted directly, even when no item offers it; RadioItem keeps
        // the value passed in.
        out.Accept = true;
        out.Model = detected;
        return out;
    }
    if (!emulated) {
        if (host.Detect(address, detected)) {
            const int detectedItem = NewUnitItemOfModel(detected);
            // A detected model without an item gives 0 and raises no question, as there is no item
            // text to name it by; the operator's choice then stands.
            if (detectedItem != radioItem && detectedItem > 0) {
                const auto answer = host.Ask(QByteArray("The Unit type is actually ") + NewUnitTypeText(detectedItem)
                        + ". Do you really want to add it as a " + NewUnitTypeText(radioItem) + "?",
                    true);
                if (answer == TNewUnitHost::Cancel) {
                    out.Focus = TNewUnitOutcome::UnitTypes;
                    return out;
                }
                // With item 2 chosen and item 3 detected, No switches to 3, Yes keeps 2, and
                // Cancel has already returned without accepting.
                if (answer == TNewUnitHost::No)
                    out.RadioItem = detectedItem;
            }
        } else {
            const auto answer = host.Ask("The Unit at IP Address " + rawAddress + " does not respond.\r\n"
                    "This may be an inaccessible IP address.\r\nDo you still want to use this IP Address?",
                false);
            if (answer != TNewUnitHost::Yes) {
                out.Focus = TNewUnitOutcome::Address;
                return out;
            }
        }
    }
    // Looks the model up from out.RadioItem, not the parameter, because the answer above may have
    // replaced it.
    out.Accept = NewUnitItemModel(out.RadioItem, out.Model);
    return out;
}

TAbstractQelUnit* AddNewUnit(TUnit_Factory& units, TComputer_Factory* computers, TQelUnitType model,
    const QByteArray& address, TBranchObj* parent, const TEmulatedRackCards* cards, int windowWidth,
    int clientHeight, QByteArray* error)
{
    if (!TNetwork_Scan::UserMayAddUnits())
        return nullptr;
    TAbstractQelUnit* unit = units.CreateUnit(model);
    if (!unit) {
        if (error)
            *error = "This application cannot add a unit of this type.";
        return nullptr;
    }
    if (cards)
        for (int slot = 1; slot <= 8; ++slot)
            if (cards->SlotTypes[size_t(slot - 1)] != 0)
                unit->SetEmulatedCardType(slot, cards->SlotTypes[size_t(slot - 1)]);
    auto* rng = QRandomGenerator::global();
    const int width = windowWidth;
    const int height = clientHeight - 300;
    // A width of 1000 draws 0 to 999, giving -300 to 699; the clamp below turns the negative
    // values into 0, so about three in ten units land at the left edge. A client height of 700
    // gives a Top of 50 to 449.
    const int left = (width > 0 ? int(rng->bounded(width)) : 0) - 300;
    const int top = (height > 0 ? int(rng->bounded(height)) : 0) + 50;
    unit->SetLeft(qMax(0, left));
    unit->SetTop(qMax(0, top));
    // Converting to a number and back stores the address in one uniform spelling, whatever way it
    // was typed.
    unit->SetIPAddress(IPToText(IPTextToLongWord(address.trimmed())));
    if (TComputer* computer = computers ? computers->GetComputer() : nullptr)
        unit->AttachToComputer(computer, true);
    unit->SetParentNode(parent);
    unit->SetParentId(parent ? parent->NodeId() : 0);
    // Unlike the card types, the sign-in choice is applied only when the unit reports itself as
    // emulated.
    if (cards && unit->IsEmulated())
        unit->SetEmulatedAuthentication(cards->Authentication);
    unit->SetActive(true);
    return unit;
}
