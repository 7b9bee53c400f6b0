/*
 * Reverses the bytes of 16- and 32-bit numbers, rewrites dotted addresses with plain decimal
 * fields, and turns SIP states and error codes into texts. The in-place swaps call the
 * value-returning ones, and a swap applied twice restores the number. The text lookups test their
 * index before they touch a table.
 */
#include "wire/Byte_Order.h"

#include "util/uIPUtils.h"

#include <QtEndian>

// The position is the state number, so 3 gives "Connected"; reordering entries would change what a
// reported state shows.
const std::array<const char*, 5> SipCallStateTexts = {
    "Disconnected", "Ringing", "Trying", "Connected", "Busy"};

const std::array<const char*, 20> SipErrorTexts = {
    "No error",
    "Registration error",
    "Registration Authentication Error",
    "Cannot accept call",
    "Call format is incompatible",
    "Peer cancelled call",
    "Call timed out",
    "Incoming call while busy",
    "Answer error",
    "Call Make Error",
    "Cancel Error",
    "Declined Call",
    "Internal Server Error",
    "Peer Is Busy",
    "Unsupported Response",
    "UDP Incompatibility",
    "Input Parameter Error",
    "Server Error",
    "User Not Found",
    "Connection Lost",
};

uint32_t BSwap32(uint32_t value)
{
    return qbswap(value);
}

uint32_t ByteSwap32(uint32_t value)
{
    return ((value & 0x000000FFu) << 24) | ((value & 0x0000FF00u) << 8) | ((value & 0x00FF0000u) >> 8)
        | ((value & 0xFF000000u) >> 24);
}

void SwapBytes32InPlace(uint32_t& value)
{
    value = BSwap32(value);
}

uint16_t ByteSwap16(uint16_t value)
{
    // The cast drops nothing but the widening to int: 0x1234 becomes 0x3412.
    return static_cast<uint16_t>(((value & 0xFF) << 8) | (value >> 8));
}

void SwapBytes16InPlace(uint16_t& value)
{
    value = ByteSwap16(value);
}

QByteArray NormaliseIPAddress(const QByteArray& text)
{
    QByteArray rest = text;
    QByteArray result;
    for (int i = 0; i < 3; ++i) {
        QByteArray field;
        const qsizetype dot = rest.indexOf('.');
        if (dot >= 0) {
            field = rest.left(dot);
            rest.remove(0, dot + 1);
        }
        result += QByteArray::number(IPFieldToInt(field, 0));
        result += '.';
    }
    result += QByteArray::number(IPFieldToInt(rest, 0));
    return result;
}

QByteArray SipCallStateText(int state)
{
    if (state < 0 || state >= static_cast<int>(SipCallStateTexts.size()))
        return {};
    return SipCallStateTexts[static_cast<size_t>(state)];
}

QByteArray SipErrorText(int code)
{
    if (code < 0 || code >= static_cast<int>(SipErrorTexts.size()))
        return {};
    return SipErrorTexts[static_cast<size_t>(code)];
}
