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

// ---- The address reader ----------------------------------------------------
//
// Every place that turns a dotted text into a 32-bit address value reads it
// here, so "300.0.0.1" or "10.0.0.1 " mean the same everywhere. Two byte
// orders meet at this boundary and are named where they do:
//   wire order: the first field in the lowest byte (10.0.0.5 is 0x0500000A),
//     the order of the four bytes in memory and on the wire; every function
//     of this file answers it.
//   host order: the first field in the highest byte (10.0.0.5 is
//     0x0A000005), the order the socket layer (QHostAddress) takes and gives.

uint32_t WireOrderToHostOrder(uint32_t wireOrder);
uint32_t HostOrderToWireOrder(uint32_t hostOrder);

// The forms of dotted text the program reads. Fields are the texts between
// the dots, each read with IPFieldToInt (leading blanks, then digits only:
// "1 ", "+1", "0x1" and "" are no numbers).
enum class TIPTextForm {
    // One to four fields; each field before a dot a number 0..255; the last
    // a number 0..255 or, when it is no number, 0 ("10.0.0" is 10.0.0.0).
    UpToFourFields,
    // Exactly four fields, each a number 0..255: an address to send to.
    FourFields,
    // A sort key that never fails: the first four fields, a field that is
    // no number 0..255 counting 0, missing fields 0.
    BestEffort,
};

struct TIPv4Value {
    bool Valid = false;      // the text has the form asked for
    uint32_t WireOrder = 0;  // 0 when not valid (BestEffort: always set)
    uint32_t HostOrder() const { return WireOrderToHostOrder(WireOrder); }
};

// The one parser of dotted address texts.
TIPv4Value ParseIPv4Text(const QByteArray& text, TIPTextForm form);

// A host name worth handing to the name lookup: labels of letters, digits
// and hyphens (1 to 63 characters, no hyphen at either end) joined by dots,
// at most 253 characters, one trailing dot allowed. The last label must not
// read as a number (decimal, or "0x" and hexadecimal digits): the system's
// lookup would take "10.1" or "0x0a" for a short form of an address.
bool IsHostNameText(const QByteArray& text);

// ---- Conversions -----------------------------------------------------------

// The fields of a dotted text as bytes, first field lowest (wire order):
// ParseIPv4Text in the UpToFourFields form. Each field before a dot must be
// a number 0..255; the text after the last dot counts 0 when it is no number
// and must lie in 0..255 too; at most four fields. Blanks count as the
// number reader says: leading blanks are skipped, a trailing blank makes a
// field no number ("10.0.0.1 " is 10.0.0.0). Any violation, and the empty
// text, give 0.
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
