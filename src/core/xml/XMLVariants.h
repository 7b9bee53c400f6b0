#pragma once
// Variant values and their XML form for the object serializer.
//
// TVariant is a tagged value numbered like the OLE VARTYPE codes, optionally
// an array of such values with bounds per dimension (first dimension varying
// fastest in storage). VariantToXML writes
// "<VariantType>code</VariantType><VariantData>...</VariantData>" and
// XMLToVariant reads it back.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <utility>
#include <vector>

class IXMLPersistent;

class TVariant {
public:
    enum : quint16 {
        varEmpty = 0,
        varNull = 1,
        varSmallint = 2,
        varInteger = 3,
        varSingle = 4,
        varDouble = 5,
        varCurrency = 6,
        varDate = 7,
        varOleStr = 8,
        varDispatch = 9,
        varError = 10,
        varBoolean = 11,
        varVariant = 12,
        varUnknown = 13,
        varShortInt = 16,
        varByte = 17,
        varWord = 18,
        varLongWord = 19,
        varInt64 = 20,
        varStrArg = 72,
        varString = 256,
        varTypeMask = 0x0FFF,
        varArray = 0x2000,
        varByRef = 0x4000,
    };

    TVariant() = default;
    static TVariant Null();
    static TVariant FromInt(quint16 type, qint64 value);    // integer types, varError
    static TVariant FromFloat(quint16 type, double value);  // varSingle, varDouble, varDate
    static TVariant FromCurrency(double value);             // kept to 4 decimals
    static TVariant FromBool(bool value);
    static TVariant FromString(const QByteArray& value, quint16 type = varString); // varString, varStrArg
    static TVariant FromOleStr(const QString& value);       // varOleStr
    static TVariant FromObject(quint16 type, IXMLPersistent* object); // varDispatch, varUnknown
    // An array of elementType with bounds (low, high) per dimension, each
    // element the default value of elementType. The elements of a varVariant
    // array are themselves any variant (initially empty). An element count
    // that does not fit in 32 bits gives no elements.
    static TVariant CreateArray(quint16 elementType, const std::vector<std::pair<int, int>>& bounds);

    quint16 VType() const { return m_type; }
    quint16 BaseType() const { return m_type & varTypeMask; }
    bool IsArray() const { return (m_type & varArray) != 0; }
    bool IsEmpty() const { return m_type == varEmpty; }
    bool IsNull() const { return m_type == varNull; }

    qint64 AsInt64() const;          // integers, Boolean (0 / -1), error, currency (rounded)
    double AsDouble() const;         // floats, dates, currency, integers
    bool AsBool() const;
    QByteArray AsString() const;     // 8-bit text of the value
    QString AsOleStr() const;
    IXMLPersistent* AsObject() const { return m_object; }
    qint64 CurrencyUnits() const { return m_int; } // varCurrency: value * 10000

    // Arrays.
    int DimCount() const { return int(m_bounds.size()); }
    const std::vector<std::pair<int, int>>& Bounds() const { return m_bounds; }
    int ElementCount() const { return int(m_elements.size()); }
    const TVariant& Element(int storageIndex) const { return m_elements.at(size_t(storageIndex)); }
    TVariant& Element(int storageIndex) { return m_elements.at(size_t(storageIndex)); }

    bool operator==(const TVariant& other) const;
    bool operator!=(const TVariant& other) const { return !(*this == other); }

private:
    quint16 m_type = varEmpty;
    qint64 m_int = 0;
    double m_float = 0;
    QByteArray m_string;
    QString m_oleStr;
    IXMLPersistent* m_object = nullptr;
    std::vector<std::pair<int, int>> m_bounds;
    std::vector<TVariant> m_elements;
};

QByteArray VariantToXML(const TVariant& value);
QByteArray VariantDataToXML(const TVariant& value);
// Raises EConvertError when the data does not convert to the stored type.
void XMLToVariant(const QByteArray& text, TVariant& value);
// The text as a value of type (a scalar type code); raises EConvertError.
TVariant TextToVariantOfType(const QByteArray& text, quint16 type);

class TVarArrayEncoder {
public:
    explicit TVarArrayEncoder(const TVariant& value) : m_value(value) {}
    virtual ~TVarArrayEncoder() = default;
    QByteArray ToXML() const;

protected:
    virtual QByteArray ElementsToXML() const;
    virtual QByteArray DimBoundToXML(int dimension) const;
    virtual QByteArray DimCountToXML() const;
    virtual QByteArray TypeToXML() const;

private:
    TVariant m_value;
};

class TVarArrayDecoder {
public:
    TVarArrayDecoder(const QByteArray& text, const TVariant& value) : m_text(text), m_value(value) {}
    virtual ~TVarArrayDecoder() = default;
    void Decode(TVariant& value);

private:
    QByteArray m_text;
    TVariant m_value;
};
