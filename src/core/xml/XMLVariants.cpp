/*
 * Turns variant values into tagged text and back. Writing starts in VariantToXML, which puts the
 * type code in front of the data; arrays go through TVarArrayEncoder, which adds dimensions,
 * bounds and numbered elements. Reading starts in XMLToVariant, which picks a conversion by the
 * type code and hands arrays to TVarArrayDecoder. Elements of a varVariant array lead back into
 * VariantToXML and XMLToVariant, so both directions recurse. The variant passed to the reader is
 * input as well as output: objects it already points to are filled in place, since no object is
 * created here.
 */
#include "xml/XMLVariants.h"

#include "xml/XMLWorks2.h"

#include <cmath>
#include <limits>

namespace {

// Tells which type codes are carried as escaped text. The ranges leave out varDispatch, varVariant
// and varUnknown, and a code with varArray or varByRef set does not match, so callers deal with
// those flags first.
bool IsScalarTextType(quint16 t)
{
    return (t >= TVariant::varSmallint && t <= TVariant::varOleStr) || t == TVariant::varError
           || t == TVariant::varBoolean || (t >= TVariant::varShortInt && t <= TVariant::varInt64)
           || t == TVariant::varStrArg || t == TVariant::varString;
}

bool IsObjectType(quint16 t) { return t == TVariant::varDispatch || t == TVariant::varUnknown; }

// Parses at 64 bits and then checks the limits, because FromInt would silently wrap a value that
// is too large. For varByte the text "300" raises here, where FromInt alone would make it 44.
qint64 IntInRange(const QByteArray& text, qint64 low, qint64 high)
{
    const qint64 v = XMLTextToInt64(text);
    if (v < low || v > high)
        throw EConvertError("Range check error: '" + text + "' does not fit the variant type");
    return v;
}

// Range of an integer variant type.
bool IntRange(quint16 t, qint64& low, qint64& high)
{
    switch (t) {
    case TVariant::varSmallint: low = INT16_MIN; high = INT16_MAX; return true;
    case TVariant::varInteger:
    // An error code has the range of a 32-bit integer.
    case TVariant::varError: low = INT32_MIN; high = INT32_MAX; return true;
    case TVariant::varShortInt: low = INT8_MIN; high = INT8_MAX; return true;
    case TVariant::varByte: low = 0; high = UINT8_MAX; return true;
    case TVariant::varWord: low = 0; high = UINT16_MAX; return true;
    case TVariant::varLongWord: low = 0; high = UINT32_MAX; return true;
    case TVariant::varInt64: low = std::numeric_limits<qint64>::min(); high = std::numeric_limits<qint64>::max(); return true;
    // False doubles as the answer "not an integer type"; low and high are then left unset and must
    // not be read.
    default: return false;
    }
}

// Accepts the two words in any case, or else a number, where nonzero means true. Empty text is
// neither and raises from XMLTextToInt64.
bool TextToBool(const QByteArray& raw)
{
    const QByteArray t = raw.trimmed();
    if (t.compare("True", Qt::CaseInsensitive) == 0)
        return true;
    if (t.compare("False", Qt::CaseInsensitive) == 0)
        return false;
    return XMLTextToInt64(t) != 0;
}

// Takes the first start mark and the first end mark after it, without counting nested pairs. A
// missing mark and an empty content both give an empty result.
QByteArray Between(const QByteArray& text, const QByteArray& start, const QByteArray& end)
{
    const qsizetype a = text.indexOf(start);
    if (a < 0)
        return {};
    const qsizetype from = a + start.size();
    const qsizetype b = text.indexOf(end, from);
    if (b < 0)
        return {};
    return text.mid(from, b - from);
}

QByteArray Element(const QByteArray& text, const QByteArray& name)
{
    // Cursors of ExtractElement count from 1, so each lookup searches the whole text again and the
    // order of the elements does not matter.
    int cursor = 1;
    return ExtractElement(text, name, cursor);
}

QByteArray ArrayElementName(qint64 k) { return "ArrayElement" + QByteArray::number(k); }

// Multiplies the dimension lengths: bounds 1..3 and 0..1 give 3 * 2 = 6. No bounds give 0, and a
// length below zero gives -1, which Decode refuses.
qint64 ElementCountOf(const std::vector<std::pair<int, int>>& bounds)
{
    qint64 count = bounds.empty() ? 0 : 1;
    for (const auto& b : bounds) {
        // Widened before subtracting, since the distance between two int bounds may not fit in an
        // int. Bounds 0..-1 give 0, an empty dimension, not an error.
        const qint64 n = qint64(b.second) - qint64(b.first) + 1;
        if (n < 0)
            return -1;
        count *= n;
        // Checked after each factor, which keeps the product within 64 bits: at most INT32_MAX
        // times 2^32 before the next check.
        if (count > INT32_MAX)
            return 0;
    }
    return count;
}

// Writes one array element by the type of the array, not by the element's own tag. The forms must
// stay in step with ElementFromXML, which differs from the single value form in places.
QByteArray ElementToXML(const TVariant& e, quint16 type)
{
    switch (type) {
    case TVariant::varSmallint:
    case TVariant::varInteger:
    case TVariant::varShortInt:
    case TVariant::varByte:
    case TVariant::varWord:
    case TVariant::varLongWord:
    case TVariant::varInt64: return QByteArray::number(e.AsInt64());
    case TVariant::varSingle:
    case TVariant::varDouble:
    case TVariant::varCurrency: return XMLFloatToText(e.AsDouble());
    case TVariant::varDate: return XMLDateTimeToText(e.AsDouble());
    case TVariant::varOleStr: return e.AsOleStr().toLatin1();
    // A number here, not the word that AsString gives. AsInt64 would yield -1 for true, which the
    // 0..65535 check in ElementFromXML refuses.
    case TVariant::varBoolean: return e.AsBool() ? "65535" : "0";
    case TVariant::varDispatch:
    case TVariant::varUnknown: return e.AsObject() ? e.AsObject()->ToXML() : QByteArray();
    // These elements can each have another type, so type code and data are both written.
    case TVariant::varVariant: return VariantToXML(e);
    default: return {};
    }
}

// Reads one element over its present value e. The present value matters for objects and nested
// variants, which are loaded into what e already holds.
void ElementFromXML(const QByteArray& text, quint16 type, TVariant& e)
{
    qint64 low, high;
    if (IntRange(type, low, high)) {
        e = TVariant::FromInt(type, IntInRange(text, low, high));
        return;
    }
    switch (type) {
    case TVariant::varSingle:
    case TVariant::varDouble: e = TVariant::FromFloat(type, XMLTextToFloat(text)); break;
    case TVariant::varCurrency: e = TVariant::FromCurrency(XMLTextToFloat(text)); break;
    case TVariant::varDate: e = TVariant::FromFloat(type, XMLTextToDateTime(text)); break;
    case TVariant::varOleStr: e = TVariant::FromOleStr(QString::fromLatin1(text)); break;
    case TVariant::varBoolean: e = TVariant::FromBool(IntInRange(text, 0, UINT16_MAX) != 0); break;
    case TVariant::varDispatch:
    case TVariant::varUnknown:
        // Without an object to fill, the text is passed over and the element stays null.
        if (e.AsObject())
            e.AsObject()->FromXML(text);
        break;
    case TVariant::varVariant: XMLToVariant(text, e); break;
    default: break;
    }
}

} // namespace

// ---- TVariant ------------------------------------------------------------------

TVariant TVariant::Null()
{
    TVariant v;
    v.m_type = varNull;
    return v;
}

// Narrows the value to the width of the type, so that m_int holds what such a variable would hold.
// Input from text is range checked by the callers first.
TVariant TVariant::FromInt(quint16 type, qint64 value)
{
    TVariant v;
    v.m_type = type;
    switch (type) {
    case varSmallint: value = qint16(value); break;
    case varInteger:
    case varError: value = qint32(value); break;
    case varShortInt: value = qint8(value); break;
    case varByte: value = quint8(value); break;
    case varWord: value = quint16(value); break;
    case varLongWord: value = quint32(value); break;
    default: break;
    }
    v.m_int = value;
    return v;
}

TVariant TVariant::FromFloat(quint16 type, double value)
{
    TVariant v;
    v.m_type = type;
    // Rounding through float gives a varSingle the precision of its type, so equal singles also
    // compare equal.
    v.m_float = type == varSingle ? double(float(value)) : value;
    return v;
}

TVariant TVariant::FromCurrency(double value)
{
    // The limit is tested before scaling: 922337203685477 * 10000 still fits in 64 bits, while
    // llround has no defined result beyond them. NaN and infinities are refused as well.
    if (!std::isfinite(value) || std::fabs(value) > 922337203685477.0)
        throw EConvertError("Currency value out of range");
    TVariant v;
    v.m_type = varCurrency;
    // Held as ten-thousandths: 1.23456 becomes 12346 units.
    v.m_int = std::llround(value * 10000.0);
    return v;
}

TVariant TVariant::FromBool(bool value)
{
    TVariant v;
    v.m_type = varBoolean;
    v.m_int = value ? -1 : 0;
    return v;
}

TVariant TVariant::FromString(const QByteArray& value, quint16 type)
{
    TVariant v;
    v.m_type = type;
    v.m_string = value;
    return v;
}

TVariant TVariant::FromOleStr(const QString& value)
{
    TVariant v;
    v.m_type = varOleStr;
    v.m_oleStr = value;
    return v;
}

// Keeps the bare pointer. The variant does not own the object and copies share it, so the object
// must outlive them all.
TVariant TVariant::FromObject(quint16 type, IXMLPersistent* object)
{
    TVariant v;
    v.m_type = type;
    v.m_object = object;
    return v;
}

TVariant TVariant::CreateArray(quint16 elementType, const std::vector<std::pair<int, int>>& bounds)
{
    TVariant v;
    // Flags in elementType are masked off before the array flag is added, so a code that already
    // has it gives the same type.
    v.m_type = quint16((elementType & varTypeMask) | varArray);
    v.m_bounds = bounds;
    const qint64 count = ElementCountOf(bounds);
    TVariant element;
    // Elements of a varVariant array keep the empty type until a value is assigned, as each brings
    // its own type.
    if (elementType != varVariant && elementType != varEmpty)
        element.m_type = elementType & varTypeMask;
    // With a count of 0 or -1 the bounds are still stored, but there are no elements to index.
    if (count > 0)
        v.m_elements.assign(size_t(count), element);
    return v;
}

// Floats and currency round half away from zero, so 2.5 gives 3. Text is parsed and raises when it
// is no integer. Types that do not use m_int, such as varNull, give 0.
qint64 TVariant::AsInt64() const
{
    switch (BaseType()) {
    case varSingle:
    case varDouble:
    case varDate: return std::llround(m_float);
    case varCurrency: return std::llround(double(m_int) / 10000.0);
    case varOleStr: return XMLTextToInt64(m_oleStr.toLatin1());
    case varStrArg:
    case varString: return XMLTextToInt64(m_string);
    default: return m_int;
    }
}

double TVariant::AsDouble() const
{
    switch (BaseType()) {
    case varSingle:
    case varDouble:
    case varDate: return m_float;
    case varCurrency: return double(m_int) / 10000.0;
    case varOleStr: return XMLTextToFloat(m_oleStr.toLatin1());
    case varStrArg:
    case varString: return XMLTextToFloat(m_string);
    default: return double(m_int);
    }
}

bool TVariant::AsBool() const
{
    switch (BaseType()) {
    case varSingle:
    case varDouble:
    case varDate: return m_float != 0;
    case varOleStr: return TextToBool(m_oleStr.toLatin1());
    case varStrArg:
    case varString: return TextToBool(m_string);
    // Currency arrives here too and is tested in its stored units, so 0.0001 counts as true.
    default: return m_int != 0;
    }
}

QByteArray TVariant::AsString() const
{
    switch (BaseType()) {
    case varEmpty:
    // Empty and null both give empty text; the type code tells them apart when read back.
    case varNull: return {};
    case varSingle:
    case varDouble:
    case varCurrency: return XMLFloatToText(AsDouble());
    case varDate: return XMLDateTimeToText(m_float);
    case varOleStr: return m_oleStr.toLatin1();
    case varBoolean: return m_int ? "True" : "False";
    case varStrArg:
    case varString: return m_string;
    case varDispatch:
    case varUnknown: return m_object ? m_object->ToXML() : QByteArray();
    default: return QByteArray::number(m_int);
    }
}

QString TVariant::AsOleStr() const
{
    return BaseType() == varOleStr ? m_oleStr : QString::fromLatin1(AsString());
}

// Type codes must match before values are looked at, so a varByte 1 differs from a varInteger 1.
// Arrays compare bounds and then elements, which comes back here for each pair.
bool TVariant::operator==(const TVariant& o) const
{
    if (m_type != o.m_type)
        return false;
    if (IsArray())
        return m_bounds == o.m_bounds && m_elements == o.m_elements;
    switch (BaseType()) {
    case varEmpty:
    case varNull: return true;
    case varSingle:
    case varDouble:
    // Two NaN values count as equal here, unlike with the plain operator; otherwise a variant
    // could differ from its own copy.
    case varDate: return m_float == o.m_float || (std::isnan(m_float) && std::isnan(o.m_float));
    case varOleStr: return m_oleStr == o.m_oleStr;
    case varStrArg:
    case varString: return m_string == o.m_string;
    case varDispatch:
    // Identity of the object is compared, not its content.
    case varUnknown: return m_object == o.m_object;
    default: return m_int == o.m_int;
    }
}

// ---- Text form ---------------------------------------------------------------------

QByteArray VariantToXML(const TVariant& value)
{
    return "<VariantType>" + QByteArray::number(value.VType()) + "</VariantType>" + VariantDataToXML(value);
}

QByteArray VariantDataToXML(const TVariant& value)
{
    // The by-reference flag has no influence on the form of the data.
    const quint16 t = value.VType() & ~quint16(TVariant::varByRef);
    QByteArray text;
    if (t & TVariant::varArray)
        text = TVarArrayEncoder(value).ToXML();
    else if (t == TVariant::varEmpty)
        text = QByteArray();
    else if (t == TVariant::varNull)
        text = "null";
    else if (IsScalarTextType(t))
        text = XMLEscape(value.AsString());
    else if (IsObjectType(t))
        text = value.AsObject() ? value.AsObject()->ToXML() : QByteArray();
    else
        text = "Unsupported Variant Type";
    return "<VariantData>" + text + "</VariantData>";
}

// Expects text that is already unescaped. Object, variant and array codes have no text form and
// raise, as does text that does not fit a numeric type.
TVariant TextToVariantOfType(const QByteArray& text, quint16 type)
{
    qint64 low, high;
    if (IntRange(type, low, high))
        return TVariant::FromInt(type, IntInRange(text, low, high));
    switch (type) {
    case TVariant::varEmpty: return TVariant();
    case TVariant::varNull: return TVariant::Null();
    case TVariant::varSingle:
    case TVariant::varDouble: return TVariant::FromFloat(type, XMLTextToFloat(text));
    case TVariant::varCurrency: return TVariant::FromCurrency(XMLTextToFloat(text));
    case TVariant::varDate: return TVariant::FromFloat(type, XMLTextToDateTime(text));
    case TVariant::varOleStr: return TVariant::FromOleStr(QString::fromLatin1(text));
    case TVariant::varBoolean: return TVariant::FromBool(TextToBool(text));
    case TVariant::varStrArg:
    case TVariant::varString: return TVariant::FromString(text, type);
    default: throw EConvertError("Invalid variant type conversion");
    }
}

void XMLToVariant(const QByteArray& text, TVariant& value)
{
    // Variants inside variant arrays nest; a damaged or hostile text must
    // not recurse without bound.
    static thread_local int depth = 0;
    if (depth >= 32)
        throw EConvertError("Variant arrays nested too deeply");
    // Counts down in its destructor, so the depth is also restored when a conversion below raises.
    // It is built after the limit check, so a refused call changes nothing.
    struct DepthGuard {
        DepthGuard() { ++depth; }
        ~DepthGuard() { --depth; }
    } guard;
    const QByteArray typeText = Between(text, "<VariantType>", "</VariantType>");
    const qint32 code = XMLTextToInt(typeText);
    // The range is tested before the cast to 16 bits, which would otherwise turn 65539 into 3.
    if (code < 0 || code > 0xFFFF)
        return;
    const quint16 type = quint16(code);
    if (type & TVariant::varByRef)
        return;
    if (type & TVariant::varArray) {
        // The decoder gets the whole text and a copy of the present value, whose object elements
        // it may reuse.
        TVarArrayDecoder(text, value).Decode(value);
        return;
    }
    const QByteArray data = Between(text, "<VariantData>", "</VariantData>");
    if (type == TVariant::varNull) {
        value = TVariant::Null();
    } else if (IsObjectType(type)) {
        // An object already in place is loaded and the variant itself stays as it is. With none
        // there, the result is a null reference of the stored type; a value of another kind
        // raises.
        if (IsObjectType(value.BaseType()) && !value.IsArray() && value.AsObject())
            value.AsObject()->FromXML(data);
        else if (value.IsEmpty() || IsObjectType(value.BaseType()))
            value = TVariant::FromObject(type, nullptr);
        else
            throw EConvertError("Invalid variant type conversion");
    } else if (type == TVariant::varEmpty || IsScalarTextType(type)) {
        value = TextToVariantOfType(XMLUnescape(data), type);
    }
    // Any other code leaves the value as it was.
}

// ---- Arrays -----------------------------------------------------------------------

QByteArray TVarArrayEncoder::TypeToXML() const
{
    return "<VariantType>" + QByteArray::number(m_value.VType()) + "</VariantType>";
}

QByteArray TVarArrayEncoder::DimCountToXML() const
{
    return "<DimCount>" + QByteArray::number(m_value.DimCount()) + "</DimCount>";
}

// Dimensions count from 1 in the text and from 0 in the list. Bounds 1 to 3 of the first dimension
// become the text "1:3" in element DimBound1.
QByteArray TVarArrayEncoder::DimBoundToXML(int dimension) const
{
    const auto& b = m_value.Bounds().at(size_t(dimension - 1));
    const QByteArray name = "DimBound" + QByteArray::number(dimension);
    return "<" + name + ">" + QByteArray::number(b.first) + ":" + QByteArray::number(b.second) + "</" + name + ">";
}

// Numbers the elements from 0 in storage order across all dimensions; Decode looks them up by the
// same names.
QByteArray TVarArrayEncoder::ElementsToXML() const
{
    QByteArray out;
    const quint16 type = m_value.BaseType();
    for (int k = 0; k < m_value.ElementCount(); ++k) {
        const QByteArray name = ArrayElementName(k);
        out += "<" + name + ">" + ElementToXML(m_value.Element(k), type) + "</" + name + ">";
    }
    return out;
}

QByteArray TVarArrayEncoder::ToXML() const
{
    // Type, dimension count and bounds must come before the elements. Decode takes the first match
    // of each, and nested arrays repeat the same names inside the elements.
    QByteArray out = TypeToXML() + DimCountToXML();
    for (int i = 1; i <= m_value.DimCount(); ++i)
        out += DimBoundToXML(i);
    return out + "<VariantArrayElements>" + ElementsToXML() + "</VariantArrayElements>";
}

void TVarArrayDecoder::Decode(TVariant& value)
{
    const qint32 dimCount = XMLTextToInt(Between(m_text, "<DimCount>", "</DimCount>"));
    const qint32 typeCode = XMLTextToInt(Between(m_text, "<VariantType>", "</VariantType>"));
    if (dimCount < 1 || dimCount > 64)
        throw EConvertError("Invalid variant array dimension count " + QByteArray::number(dimCount));
    std::vector<std::pair<int, int>> bounds;
    for (int i = 1; i <= dimCount; ++i) {
        const QByteArray b = Element(m_text, "DimBound" + QByteArray::number(i));
        const qsizetype first = b.indexOf(':');
        // For "1:3" both searches find the same colon. With several, what lies between the first
        // and the last is ignored.
        const qsizetype last = b.lastIndexOf(':');
        if (first < 0)
            throw EConvertError("'" + b + "' is not a valid variant array bound");
        bounds.push_back({XMLTextToInt(b.left(first)), XMLTextToInt(b.mid(last + 1))});
    }
    const qint64 count = ElementCountOf(bounds);
    // Every element is written as an element of its own, so a count beyond
    // the size of the text can only come from a damaged text.
    if (count < 0 || count > m_text.size())
        throw EConvertError("Variant array bounds do not match its elements");
    TVariant result;
    // An array of the same type and bounds is reused, so that objects in its elements can be
    // loaded. A new array has only null references.
    if (m_value.IsArray() && m_value.DimCount() == dimCount && m_value.VType() == quint16(typeCode)
        && m_value.Bounds() == bounds)
        result = m_value;
    else
        result = TVariant::CreateArray(quint16(typeCode - TVariant::varArray), bounds);
    const quint16 elementType = result.BaseType();
    // A missing element reads as empty text: it raises for a number and gives an empty varOleStr.
    for (int k = 0; k < result.ElementCount(); ++k)
        ElementFromXML(Element(m_text, ArrayElementName(k)), elementType, result.Element(k));
    // Assigned last, so a raise above leaves the caller's variant as it was. Objects shared with a
    // reused array may have been loaded by then.
    value = result;
}
