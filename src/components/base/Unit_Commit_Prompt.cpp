/*
 * Picks the box for the first failed check of a unit's address and mask; the mask comes first
 * because the two subnet checks combine it with the address.
 */
#include "base/Unit_Commit_Prompt.h"

#include "base/Abstract_Qel_Unit.h"
#include "util/uIPUtils.h"

TUnit_Commit_Prompt UnitAddressPrompt(const QByteArray& address, const QByteArray& mask)
{
    if (!TAbstractQelUnit::IsValidNetmaskText(mask))
        return { TUnit_Box::Error, false, "Invalid Network SubMask" };
    if (const QByteArray invalid = ValidateIPAddress(address, true, true); !invalid.isEmpty())
        return { TUnit_Box::Warning, true, "Unit IP Address invalid: " + invalid };
    if (IsSubnetBroadcastAddress(address, mask))
        return { TUnit_Box::Warning, true, "Unit IP Address cannot be set to the subnet broadcast address" };
    if (IsSubnetIdentifierAddress(address, mask))
        return { TUnit_Box::Warning, true, "Unit IP Address cannot be set to the subnet identifier address" };
    // Kind is Warning here too, so success shows only in the empty Text.
    return { TUnit_Box::Warning, false, QByteArray() };
}
