#pragma once
// Dotted IPv4 address texts: conversions, the validators whose messages the
// configuration windows show, address comparison and bit-rate texts.
//
// A 32-bit address value holds the first dotted field in its lowest byte,
// the order in which the bytes lie in memory and on the wire: 10.0.0.5 is
// 0x0500000A. Texts are 8-bit (Latin-1). Validators answer an error text,
// empty when the address is valid. No function here reports or throws.
#include <QByteArray>
#include <cstdint>

// ---- Text helpers shared by the address functions -----------------------

// The text without leading and trailing characters at or below the blank
// (blanks, tabs, line ends, control characters).
QByteArray TrimText(const QByteArray& text);

// A dotted-field number: optional leading blanks, then decimal digits to the
// end of the text, within the 32-bit range. Anything else answers def.
int IPFieldToInt(const QByteArray& text, int def);

// ---- Conversions -----------------------------------------------------------

// The fields of a dotted text as bytes, first field lowest. Each field
// before a dot must be a number 0..255; the text after the last dot counts 0
// when it is no number and must lie in 0..255 too; at most four fields.
// Blanks around a field are ignored. Any violation, and the empty text, give 0.
uint32_t IPTextToLongWord(const QByteArray& text);

// The four bytes, lowest first, in decimal joined by ".".
QByteArray IPToText(uint32_t address);

// The same with every field written with exactly three digits
// (010.000.000.005 for 10.0.0.5).
QByteArray IPToPaddedText(uint32_t address);

// When the text contains ".": answers the part before the first "." as a
// number (-1 when it is no number) and removes that part and its "." from
// the text. Without a ".": answers -1 and leaves the text as it is.
int ExtractIPField(QByteArray& text);

// Field n (1..4) of a dotted text, -1 when it is missing or no number, and
// for n outside 1..4. Field 4 is what is left after three ExtractIPField
// steps, converted with -1 for a non-number.
int GetIPField(const QByteArray& text, int n);

// Every host bit of the address set under the mask.
bool IsSubnetBroadcastAddress(const QByteArray& address, const QByteArray& mask);
// No host bit of the address set under the mask.
bool IsSubnetIdentifierAddress(const QByteArray& address, const QByteArray& mask);

// True for the same address written differently: equal texts after trimming
// (ignoring letter case), or the same number of dotted fields made of digits
// and blanks only, with equal values field by field ("10.0.0.5" and
// " 010.000.000.005 "). Texts without any dot only match when equal.
bool SameIPAddress(const QByteArray& a, const QByteArray& b);

// Up to 1000: the number + " bps"; above: the value in kbps with a
// thousands separator and one or two decimals (1500 gives "1.5 kbps",
// 1001 "1.0 kbps", 1234567 "1,234.57 kbps").
QByteArray FormatBitRate(int bitsPerSecond);

// ---- Validations -------------------------------------------------------------

// A base address for a branch or a network setting.
QByteArray ValidateBaseIPAddress(const QByteArray& text);

// The address of a unit or of a unit's setting.
QByteArray ValidateIPAddress(const QByteArray& text, bool allowLoopback, bool allowMulticast);

// A multicast destination; 224.0.0.x is kept for group set-up unless allowed.
QByteArray ValidateMulticastAddress(const QByteArray& text, bool allowGroupSetup);

// A typed address, with its own message set; stops at the first failure.
// flag has no effect.
QByteArray CheckIPAddressText(const QByteArray& text, bool flag = false);
