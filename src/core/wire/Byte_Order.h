#pragma once
// Byte-order swaps between the units' big-endian wire order and the PC's,
// address-text normalisation and the SIP call-state and error texts.
#include <QByteArray>
#include <array>
#include <cstdint>

// The four bytes in reverse order.
uint32_t BSwap32(uint32_t value);
// The same result, computed byte by byte.
uint32_t ByteSwap32(uint32_t value);
void SwapBytes32InPlace(uint32_t& value);
// The two bytes exchanged: (low byte x 256) + high byte.
uint16_t ByteSwap16(uint16_t value);
void SwapBytes16InPlace(uint16_t& value);

// The text up to the first ".", up to the second, up to the third (each
// empty when that "." is missing) and the rest, each written as the decimal
// of its number as IPFieldToInt reads it (no number counts 0; leading
// blanks are skipped, a trailing blank makes a field no number), joined by
// ".": "10.001.2.3" gives "10.1.2.3", "host" and "10.0.0.1 " give
// "0.0.0.0" and "10.0.0.0".
QByteArray NormaliseIPAddress(const QByteArray& text);

// SIP call states 0..4 and SIP error codes 0..19, as the unit classes and
// the SIP windows show them.
extern const std::array<const char*, 5> SipCallStateTexts;
extern const std::array<const char*, 20> SipErrorTexts;

// The table texts, empty for a state or code outside the tables (units may
// report values this program does not know).
QByteArray SipCallStateText(int state);
QByteArray SipErrorText(int code);
