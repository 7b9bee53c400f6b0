#include "operator_tools/New_Unit.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "hierarchy/Branch_Object.h"
#include "base/Unit_Factory.h"
#include "operator_tools/Network_Scan.h"
#include "settings/Unit_Class_Table.h"
#include "util/uIPUtils.h"

#include <QList>
#include <QRandomGenerator>

const char* NewUnitTypeText(int item)
{
    if (item == 0)
        return "Autodetect";
    const TUnitClass* row = FindUnitClass(item - 1);
    return row ? row->NewUnitText : "";
}

const TEmulatedCardEntry EmulatedAudioCards[16] = {
    { "DEFAULT", 0 },
    { "Audio Codec Digital Encoder", 1 },
    { "Audio Codec Digital Decoder", 2 },
    { "Audio Codec Digital Duplex", 3 },
    { "Audio Codec Analogue Encoder", 4 },
    { "Audio Codec Analogue Decoder", 5 },
    { "Audio Codec Analogue Duplex", 6 },
    { "Audio Codec Voice Comms Card", 22 },
    { "Audio Codec Voice 4 Wire", 23 },
    { "Audio Codec Voice 2 Wire FXS", 24 },
    { "Audio Codec Voice 2 Wire FXO", 25 },
    { "Video Codec JPEG2000 Encoder", 26 },
    { "Video Codec JPEG2000 Decoder", 27 },
    { "Aux Data", 11 },
    { "Aux Data 5 Chan E1", 19 },
    { "Aux Data 5 Chan IP", 20 },
};

const TEmulatedCardEntry EmulatedTransportCards[8] = {
    { "DEFAULT", 0 },
    { "E1 Transport", 7 },
    { "T1 Transport", 8 },
    { "IP Transport", 9 },
    { "T1 Quad Master", 13 },
    { "T1 Quad Slave", 14 },
    { "E1 Quad Master", 15 },
    { "E1 Quad Slave", 16 },
};

const char* const TooManyAuxCardsMessage = "An Kova unit can only support one Aux card!";

bool TooManyAuxCards(const QList<QByteArray>& audioSlotTexts)
{
    int aux = 0;
    for (const QByteArray& text : audioSlotTexts)
        if (text.startsWith("Aux "))
            ++aux;
    return aux >= 2;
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
    for (int i = 0; i < units.Kova_Unit_Count() && !inUse; ++i)
        inUse = IPTextToLongWord(units.GetUnit(i)->IPAddress().trimmed()) == IPTextToLongWord(address);
    if (inUse) {
        if (address == "127.0.0.1" && !editEnabled)
            host.Warn("Only one emulated Unit (127.0.0.1) at a time is supported by the system");
        else
            host.Warn("A Unit with IP Address " + address + " is already added to the Family Tree. You cannot add it again");
        out.Focus = editEnabled ? TNewUnitOutcome::Address : TNewUnitOutcome::None;
        return out;
    }
    const bool emulated = TAbstractQelUnit::IsEmulatorAddress(address);
    TQelUnitType detected = DefaultUnitType;
    if (radioItem <= 0 || radioItem >= NewUnitTypeItems) {
        if (emulated || !host.Detect(address, detected)) {
            host.Warn("The Unit type cannot be automatically detected, please select the type explicitly");
            out.Focus = TNewUnitOutcome::UnitTypes;
            return out;
        }
        out.Accept = true;
        out.Model = detected;
        return out;
    }
    if (!emulated) {
        if (host.Detect(address, detected)) {
            const int detectedItem = int(detected) + 1;
            if (detectedItem != radioItem && detectedItem > 0 && detectedItem < NewUnitTypeItems) {
                const auto answer = host.Ask(QByteArray("The Unit type is actually ") + NewUnitTypeText(detectedItem)
                        + ". Do you really want to add it as a " + NewUnitTypeText(radioItem) + "?",
                    true);
                if (answer == TNewUnitHost::Cancel) {
                    out.Focus = TNewUnitOutcome::UnitTypes;
                    return out;
                }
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
    out.Accept = true;
    out.Model = TQelUnitType(out.RadioItem - 1);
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
    const int left = (width > 0 ? int(rng->bounded(width)) : 0) - 300;
    const int top = (height > 0 ? int(rng->bounded(height)) : 0) + 50;
    unit->SetLeft(qMax(0, left));
    unit->SetTop(qMax(0, top));
    unit->SetIPAddress(IPToText(IPTextToLongWord(address.trimmed())));
    if (TComputer* computer = computers ? computers->GetComputer() : nullptr)
        unit->AttachToComputer(computer, true);
    unit->SetParentNode(parent);
    unit->SetParentId(parent ? parent->NodeId() : 0);
    if (cards && unit->IsEmulated())
        unit->SetEmulatedAuthentication(cards->Authentication);
    unit->SetActive(true);
    return unit;
}
