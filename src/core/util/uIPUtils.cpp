/*
 * Turns dotted address texts into numbers and back, compares them and checks them. Number reading
 * rests on IPFieldToInt, whose def argument lets a caller tell a non-number from 0. ParseIPv4Text
 * splits at every dot and packs the fields lowest byte first, while the validators take three
 * fields off with ExtractIPField and treat what is left, further dots included, as the fourth. No
 * state is kept between calls; failures come back as -1, 0, false or a message text.
 */
#include "util/uIPUtils.h"

#include <QList>
#include <limits>

namespace {

// The four fields as the dotted validators read them: fields 1 to 3 taken
// with ExtractIPField from a copy of the text, the rest as field 4.
struct TDottedFields {
    int field[4];
    // Length of what is left for the fourth field, blanks included; the Validate functions refuse
    // 4 or more before they judge values.
    qsizetype restLength;
};

// A field that is missing or no number becomes -1, which fails every range check made on it later.
// A missing dot leaves rest as it is, so "10.5" gives 10, -1, -1 and a fourth field of 5.
TDottedFields SplitDottedFields(const QByteArray& text)
{
    TDottedFields fields{};
    QByteArray rest = text;
    for (int i = 0; i < 3; ++i)
        fields.field[i] = ExtractIPField(rest);
    fields.field[3] = IPFieldToInt(rest, -1);
    fields.restLength = rest.size();
    return fields;
}

bool InRange(int value, int low, int high)
{
    return value >= low && value <= high;
}

const char kFourthInvalid[] = "Fourth dotted decimal field is invalid.";
const char kThirdInvalid[] = "Third dotted decimal field is invalid.";
const char kSecondInvalid[] = "Second dotted decimal field is invalid.";

// The first checks the dotted validators share, fourth field first, each
// failing check replacing the answer: the fourth field within
// fourthLow..fourthHigh, then the third and the second within 0..255.
QByteArray CheckFieldsFourToTwo(const TDottedFields& f, int fourthLow, int fourthHigh)
{
    QByteArray answer;
    if (!InRange(f.field[3], fourthLow, fourthHigh))
        answer = kFourthInvalid;
    if (!InRange(f.field[2], 0, 255))
        answer = kThirdInvalid;
    if (!InRange(f.field[1], 0, 255))
        answer = kSecondInvalid;
    return answer;
}

// The four bytes, lowest first, in decimal joined by ".", each field
// padded with zeros to width digits.
QByteArray JoinAddressBytes(uint32_t address, int width)
{
    QByteArray text;
    for (int i = 0; i < 4; ++i) {
        if (i)
            text += '.';
        // Width only pads and never cuts, so a byte of 5 gives "5" with width 0 and "005" with
        // width 3.
        text += QByteArray::number((address >> (8 * i)) & 0xFF).rightJustified(width, '0');
    }
    return text;
}

const char kTooLong[] = "Invalid decimal dot seperated field entry - Required format is ###.###.###.###.";
const char kFirstInvalid[] = "First dotted decimal field is invalid.";
const char kBroadcast[] = "X.X.X.255 is a broadcast address.";

} // namespace

QByteArray TrimText(const QByteArray& text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    // Without the unsigned cast, Latin-1 characters from 0x80 up would be negative where char is
    // signed, and would be trimmed like blanks.
    while (begin < end && static_cast<unsigned char>(text[begin]) <= ' ')
        ++begin;
    while (end > begin && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    return text.mid(begin, end - begin);
}

int IPFieldToInt(const QByteArray& text, int def)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Empty and all-blank texts hold no digit, so they answer def and not 0.
    if (i == text.size())
        return def;
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c < '0' || c > '9')
            return def;
        value = value * 10 + (c - '0');
        // Testing after every digit keeps the 64-bit value far from overflow, however long the
        // text is: 2147483647 is accepted, 2147483648 answers def.
        if (value > std::numeric_limits<int>::max())
            return def;
    }
    return static_cast<int>(value);
}

uint32_t WireOrderToHostOrder(uint32_t wireOrder)
{
    // Bytes 0 and 3 change places, as do 1 and 2: 0x0500000A becomes 0x0A000005, and a second call
    // restores it.
    return ((wireOrder & 0xFFu) << 24) | ((wireOrder & 0xFF00u) << 8) | ((wireOrder >> 8) & 0xFF00u)
        | (wireOrder >> 24);
}

uint32_t HostOrderToWireOrder(uint32_t hostOrder)
{
    return WireOrderToHostOrder(hostOrder); // the same exchange of the four bytes
}

TIPv4Value ParseIPv4Text(const QByteArray& text, TIPTextForm form)
{
    // split keeps empty fields: "10..0.1" has four, the second one empty, and the empty text has
    // one, which UpToFourFields reads as a valid 0.
    const QList<QByteArray> fields = text.split('.');
    TIPv4Value result;
    if (form == TIPTextForm::BestEffort) {
        for (qsizetype i = 0; i < fields.size() && i < 4; ++i) {
            const int value = IPFieldToInt(fields[i], 0);
            // An out-of-range field adds no bits and so counts 0; shifted in, 300 would spill into
            // the byte of the next field.
            if (InRange(value, 0, 255))
                result.WireOrder |= static_cast<uint32_t>(value) << (8 * i);
        }
        result.Valid = true;
        return result;
    }
    if (fields.size() > 4 || (form == TIPTextForm::FourFields && fields.size() != 4))
        return result;
    // Collected apart from result, so that a bad field later on returns 0 and not the fields read
    // before it.
    uint32_t value = 0;
    for (qsizetype i = 0; i < fields.size(); ++i) {
        const bool zeroWhenNoNumber = form == TIPTextForm::UpToFourFields && i == fields.size() - 1;
        const int field = IPFieldToInt(fields[i], zeroWhenNoNumber ? 0 : -1);
        if (!InRange(field, 0, 255))
            return result;
        value |= static_cast<uint32_t>(field) << (8 * i);
    }
    result.Valid = true;
    result.WireOrder = value;
    return result;
}

bool IsHostNameText(const QByteArray& text)
{
    QByteArray name = text;
    // Only one dot is taken off, before the length is tested. A lone "." becomes empty and is
    // refused; "host.." keeps an empty last label, which the loop refuses.
    if (name.endsWith('.'))
        name.chop(1);
    if (name.isEmpty() || name.size() > 253)
        return false;
    const QList<QByteArray> labels = name.split('.');
    for (const QByteArray& label : labels) {
        if (label.isEmpty() || label.size() > 63 || label.startsWith('-') || label.endsWith('-'))
            return false;
        for (const char c : label)
            if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-'))
                return false;
    }
    // One character that is no digit of the number's base makes the last label a name: "1a" and
    // "0x1g" pass, "12" and "0x1f" do not. "0x" alone leaves nothing to test and is refused too.
    const QByteArray last = labels.last().toLower();
    const bool hex = last.startsWith("0x");
    for (qsizetype i = hex ? 2 : 0; i < last.size(); ++i) {
        const char c = last.at(i);
        if (!((c >= '0' && c <= '9') || (hex && c >= 'a' && c <= 'f')))
            return true;
    }
    return false;
}

uint32_t IPTextToLongWord(const QByteArray& text)
{
    return ParseIPv4Text(text, TIPTextForm::UpToFourFields).WireOrder;
}

QByteArray IPToText(uint32_t address)
{
    return JoinAddressBytes(address, 0);
}

QByteArray IPToPaddedText(uint32_t address)
{
    return JoinAddressBytes(address, 3);
}

int ExtractIPField(QByteArray& text)
{
    const qsizetype dot = text.indexOf('.');
    if (dot < 0)
        return -1;
    const int value = IPFieldToInt(text.left(dot), -1);
    // Taking the dot away as well leaves text at the start of the next field, so repeated calls
    // walk along the address.
    text.remove(0, dot + 1);
    return value;
}

int GetIPField(const QByteArray& text, int n)
{
    if (n < 1 || n > 4)
        return -1;
    QByteArray rest = text;
    int value = -1;
    // Each extraction shortens rest, so the fields must be taken in order even when only a later
    // one is wanted. For n = 4 the loop runs out, and any further dot in rest makes it no number:
    // field 4 of "1.2.3.4.5" is -1.
    for (int i = 1; i <= 3; ++i) {
        value = ExtractIPField(rest);
        if (i == n)
            return value;
    }
    return IPFieldToInt(rest, -1);
}

bool IsSubnetBroadcastAddress(const QByteArray& address, const QByteArray& mask)
{
    const uint32_t a = IPTextToLongWord(address);
    const uint32_t m = IPTextToLongWord(mask);
    return (a | ~m) == a;
}

bool IsSubnetIdentifierAddress(const QByteArray& address, const QByteArray& mask)
{
    const uint32_t a = IPTextToLongWord(address);
    const uint32_t m = IPTextToLongWord(mask);
    return (a & m) == a;
}

bool SameIPAddress(const QByteArray& a, const QByteArray& b)
{
    const QByteArray ta = TrimText(a);
    const QByteArray tb = TrimText(b);
    if (ta.compare(tb, Qt::CaseInsensitive) == 0)
        return true;

    const auto onlyAddressCharacters = [](const QByteArray& t) {
        for (char c : t) {
            if (!((c >= '0' && c <= '9') || c == ' ' || c == '.'))
                return false;
        }
        return true;
    };
    const qsizetype dots = ta.count('.');
    // Equal dot counts give both lists the same length, which keeps fb[i] in range in the loop
    // below.
    if (dots != tb.count('.') || dots == 0 || !onlyAddressCharacters(ta) || !onlyAddressCharacters(tb))
        return false;

    const QList<QByteArray> fa = ta.split('.');
    const QList<QByteArray> fb = tb.split('.');
    for (qsizetype i = 0; i < fa.size(); ++i) {
        // Fields are trimmed first because IPFieldToInt skips leading blanks but refuses trailing
        // ones; comparing values makes "010" equal "10".
        if (IPFieldToInt(TrimText(fa[i]), -1) != IPFieldToInt(TrimText(fb[i]), -1))
            return false;
    }
    return true;
}

QByteArray FormatBitRate(int bitsPerSecond)
{
    // Zero and negative rates also leave here, so the rounding and the remainder below see
    // positive values only.
    if (bitsPerSecond <= 1000)
        return QByteArray::number(bitsPerSecond) + " bps";

    // bps / 1000 rounded to two decimals, halves away from zero, in exact
    // integer arithmetic (the value is always positive here).
    const qint64 hundredths = (static_cast<qint64>(bitsPerSecond) + 5) / 10;
    // For 1234567 there are 123457 hundredths: 1234 whole and a fraction of 57.
    const qint64 whole = hundredths / 100;
    const int fraction = static_cast<int>(hundredths % 100);

    QByteArray digits = QByteArray::number(whole);
    QByteArray grouped;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        // A comma goes in where a multiple of three digits is still to come, but not before the
        // first digit.
        if (i > 0 && (digits.size() - i) % 3 == 0)
            grouped += ',';
        grouped += digits[i];
    }
    grouped += '.';
    grouped += static_cast<char>('0' + fraction / 10);
    // A second decimal of 0 is left out: a fraction of 50 gives ".5", 5 gives ".05" and 0 gives
    // ".0".
    if (fraction % 10)
        grouped += static_cast<char>('0' + fraction % 10);
    return grouped + " kbps";
}

QByteArray ValidateBaseIPAddress(const QByteArray& text)
{
    const TDottedFields f = SplitDottedFields(text);
    // "1.2.3.4000" ends here; "1.2.3.4.5" leaves "4.5", which is short enough but fails below as
    // no number.
    if (f.restLength >= 4)
        return kTooLong;
    // A base address may end in 0 or 255, unlike the unit and multicast addresses, whose fourth
    // field must lie in 1..254.
    QByteArray answer = CheckFieldsFourToTwo(f, 0, 255);
    if (!InRange(f.field[0], 1, 255))
        answer = kFirstInvalid;
    return answer;
}

QByteArray ValidateIPAddress(const QByteArray& text, bool allowLoopback, bool allowMulticast)
{
    const TDottedFields f = SplitDottedFields(text);
    if (f.restLength >= 4)
        return kTooLong;
    QByteArray answer = CheckFieldsFourToTwo(f, 1, 254);
    // 255 already fails this range, so the multicast branch sees 224 to 254. An answer given here
    // replaces one about the later fields.
    if (!InRange(f.field[0], 1, 254))
        answer = kFirstInvalid;
    else if (f.field[0] == 127 && !allowLoopback)
        answer = "127.X.X.X is a loopback address.";
    else if (f.field[0] >= 224 && !allowMulticast)
        answer = "First dotted decimal field specifies a multicast or reserved IP address.";
    // Must come last: 255 has already failed the 1..254 check as an invalid field, and this puts
    // the more exact message in place of that or any other answer.
    if (f.field[3] == 255)
        answer = kBroadcast;
    return answer;
}

QByteArray ValidateMulticastAddress(const QByteArray& text, bool allowGroupSetup)
{
    const TDottedFields f = SplitDottedFields(text);
    if (f.restLength >= 4)
        return kTooLong;
    QByteArray answer = CheckFieldsFourToTwo(f, 1, 254);
    if (!InRange(f.field[0], 224, 239))
        answer = "First dotted decimal field is invalid for multicast.";
    if (f.field[3] == 255)
        answer = kBroadcast;
    if (answer.isEmpty() && !allowGroupSetup && f.field[0] == 224 && f.field[1] == 0 && f.field[2] == 0)
        answer = "Multicast address is reserved for Group set-up.";
    return answer;
}

QByteArray CheckIPAddressText(const QByteArray& text, bool flag)
{
    Q_UNUSED(flag);
    const QByteArray trimmed = TrimText(text);
    if (trimmed.isEmpty())
        return "IP Address is blank";
    for (char c : trimmed) {
        if (!((c >= '0' && c <= '9') || c == '.'))
            return "IP Address contains non-numeris characters";
    }
    const qsizetype dots = trimmed.count('.');
    if (dots < 3)
        return "IP Address contains fewer than 4 dotted fields";
    if (dots > 3)
        return "IP Address contains more than 4 dotted fields";

    const TDottedFields f = SplitDottedFields(text);
    static const char* const kInvalid[4] = {
        "First dotted decimal field is invalid", "Second dotted decimal field is invalid",
        "Third dotted decimal field is invalid", "Fourth dotted decimal field is invalid"};
    // An empty field reads as -1 and fails here just like a value above 255; the leftmost bad
    // field is the one named.
    for (int i = 0; i < 4; ++i) {
        if (!InRange(f.field[i], 0, 255))
            return kInvalid[i];
    }
    if (f.field[0] == 0 && f.field[1] == 0 && f.field[2] == 0 && f.field[3] == 0)
        return "All  dotted decimal fields are 0's, or address is blank";
    if (f.field[0] == 127)
        return "Address is local (127.x.x.x)";
    return {};
}
