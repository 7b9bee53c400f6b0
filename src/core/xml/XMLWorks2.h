#pragma once
// The XML object serializer: turns objects into XML text and back through
// their property tables, with no per-class code.
//
// The dialect is our own and small: elements without attributes, one element
// per property, element names taken from class and property names, and our
// own escaping ("&#xHH;" for every byte outside a short safe set). The reader
// accepts what the writer produces, plus a leading XML declaration, a DOCTYPE
// block and CDATA sections. Text is 8-bit (Latin-1) throughout.
//
// A persisted class derives from TXMLObject (document root or nested
// object), TXMLCollectionItem (one entry of a list) or TXMLCollection (a
// typed list), names itself with XML_CLASS and publishes its properties:
//
//   class TAlarm_Collection_Item : public TXMLCollectionItem {
//       XML_CLASS(TAlarm_Collection_Item)
//   public:
//       QByteArray Description;
//       qint32 LogCode = 0;
//       TAlarm_Category Category = cNone;
//       const TXMLPropertyTable& Properties() const override
//       {
//           static const TXMLPropertyTable table = TXMLPropertyTableBuilder<TAlarm_Collection_Item>()
//               .String("Description", &TAlarm_Collection_Item::Description)
//               .Integer("LogCode", &TAlarm_Collection_Item::LogCode)
//               .Enumeration("Category", "TAlarm_Category", &TAlarm_Collection_Item::Category,
//                            {"cNone", "cMinor", "cMajor", "cCritical"});
//           return table;
//       }
//   };
//
// For reading a legacy file of items without declaring classes, see
// ReadXMLItems at the end of this header.
#include "xml/XMLVariants.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <vector>

class QIODevice;
class TXMLPersistent;
class TXMLObject;
class TXMLCollection;
class TXMLCollectionItem;

// ---- Errors ----------------------------------------------------------------

// Errors of the serializer. Message() is the 8-bit message text.
class EXMLException : public std::runtime_error {
public:
    explicit EXMLException(const QByteArray& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QByteArray& Message() const { return m_message; }

private:
    QByteArray m_message;
};

class EXMLIOException : public EXMLException {
public:
    using EXMLException::EXMLException;
};

// A text that does not convert to the wanted type (number, date, range).
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QByteArray& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QByteArray& Message() const { return m_message; }

private:
    QByteArray m_message;
};

// ---- Formats ---------------------------------------------------------------

// The date, time and number formats used for floating-point properties.
// Date format letters: d dd m mm yy yyyy, "/" stands for DateSeparator; time
// format letters: h hh n nn s ss z zzz, ":" stands for TimeSeparator, "ampm"
// gives AM/PM (12-hour clock). Other characters are copied.
struct TXMLFormatSettings {
    QByteArray ShortDateFormat = "dd/mm/yyyy";
    QByteArray LongTimeFormat = "hh:nn:ss";
    char DateSeparator = '/';
    char TimeSeparator = ':';
    char DecimalSeparator = '.';
};
// The program-wide settings (read and changed in place; start-up sets them).
TXMLFormatSettings& XMLFormatSettings();

// Conversions in those formats; the readers raise EConvertError.
// A TDateTime is a day count since 30 December 1899, fraction = time of day.
QByteArray XMLDateToText(double value);
QByteArray XMLTimeToText(double value);
QByteArray XMLDateTimeToText(double value); // time left out at midnight
double XMLTextToDate(const QByteArray& text);
double XMLTextToTime(const QByteArray& text);
double XMLTextToDateTime(const QByteArray& text);
// Shortest general form, up to 15 significant digits ("1.5", "1E20").
QByteArray XMLFloatToText(double value);
double XMLTextToFloat(const QByteArray& text);
// Decimal, or hexadecimal after "$" or "0x"; range of a signed 32-bit
// number (hexadecimal up to FFFFFFFF, taken as its bits).
qint32 XMLTextToInt(const QByteArray& text);
qint64 XMLTextToInt64(const QByteArray& text);

// ---- Persistence interface ---------------------------------------------------

// An object-valued or interface-valued property whose value implements this
// writes and reads its own XML text.
class IXMLPersistent {
public:
    virtual ~IXMLPersistent() = default;
    virtual QByteArray ToXML() const = 0;
    virtual void FromXML(const QByteArray& xml) = 0;
};

// ---- Property tables ---------------------------------------------------------

enum class TXMLPropKind { Integer, Int64, Char, Enumeration, Set, Float, String, Object, Interface, Variant };

// The value of an object-typed (or interface-typed) property.
struct TXMLObjectRef {
    IXMLPersistent* Persistent = nullptr;
    TXMLPersistent* Object = nullptr; // a TXMLObject, TXMLCollection or TXMLCollectionItem
    QList<QByteArray>* StringList = nullptr;
    bool Assigned() const { return Persistent || Object || StringList; }
};

// One published property. The accessors matching Kind are set; a property
// whose setter is empty is read-only.
struct TXMLPropInfo {
    QByteArray Name;
    TXMLPropKind Kind = TXMLPropKind::Integer;
    QByteArray TypeName;
    QList<QByteArray> EnumNames; // enumerations: identifiers by ordinal

    // Integer, Int64, Char, Enumeration and Set: the value as a number.
    std::function<qint64(const TXMLPersistent&)> GetOrd;
    std::function<void(TXMLPersistent&, qint64)> SetOrd;
    std::function<double(const TXMLPersistent&)> GetFloat;
    std::function<void(TXMLPersistent&, double)> SetFloat;
    std::function<QByteArray(const TXMLPersistent&)> GetStr;
    std::function<void(TXMLPersistent&, const QByteArray&)> SetStr;
    // Object and Interface.
    std::function<TXMLObjectRef(TXMLPersistent&)> GetObj;
    std::function<TVariant(const TXMLPersistent&)> GetVar;
    std::function<void(TXMLPersistent&, const TVariant&)> SetVar;

    bool ReadOnly() const;
};

// The property list of a class in declaration order, with the serializer's
// sorted order kept alongside.
class TXMLPropertyTable {
public:
    TXMLPropertyTable() = default;
    explicit TXMLPropertyTable(QList<TXMLPropInfo> props);
    const QList<TXMLPropInfo>& Declared() const { return m_props; }
    const QList<const TXMLPropInfo*>& Sorted() const { return m_sorted; }
    // Case-insensitive look-up; nullptr when there is no such property.
    const TXMLPropInfo* Find(const QByteArray& name) const;

    TXMLPropertyTable(const TXMLPropertyTable& other) { *this = other; }
    TXMLPropertyTable& operator=(const TXMLPropertyTable& other);

private:
    void Sort();
    QList<TXMLPropInfo> m_props;
    QList<const TXMLPropInfo*> m_sorted;
};

// Name order of the serializer: characters compared with bit 5 cleared
// (so "_" sorts after "Z" and digits before letters), a prefix first.
bool XMLPropNameLess(const QByteArray& a, const QByteArray& b);

inline TXMLObjectRef XMLObjectRef(std::nullptr_t) { return {}; }
TXMLObjectRef XMLObjectRef(TXMLPersistent* object);
inline TXMLObjectRef XMLObjectRef(TXMLPersistent& object) { return XMLObjectRef(&object); }
inline TXMLObjectRef XMLObjectRef(QList<QByteArray>* list) { TXMLObjectRef r; r.StringList = list; return r; }
inline TXMLObjectRef XMLObjectRef(QList<QByteArray>& list) { return XMLObjectRef(&list); }
inline TXMLObjectRef XMLObjectRef(IXMLPersistent* p) { TXMLObjectRef r; r.Persistent = p; return r; }
template <class T>
TXMLObjectRef XMLObjectRef(const std::unique_ptr<T>& p) { return XMLObjectRef(p.get()); }

// Builds the property table of class C from its fields or from getter and
// setter functions. Declaration order is the order of the calls.
template <class C>
class TXMLPropertyTableBuilder {
public:
    // Starts from the table of a base class.
    TXMLPropertyTableBuilder() = default;
    explicit TXMLPropertyTableBuilder(const TXMLPropertyTable& base) : m_props(base.Declared()) {}

    TXMLPropertyTableBuilder& Add(TXMLPropInfo info) { m_props.append(std::move(info)); return *this; }

    // 8-, 16- or 32-bit integer field, signed or unsigned. Type name
    // "XMLRGBTColor" selects the colour form.
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    TXMLPropertyTableBuilder& Integer(const char* name, T C::*field, const char* typeName = "Integer")
    {
        static_assert(sizeof(T) <= 4, "use Int64 for 64-bit fields");
        return Ordinal(TXMLPropKind::Integer, name, typeName, field, true);
    }
    template <class T, std::enable_if_t<std::is_integral_v<T>, int> = 0>
    TXMLPropertyTableBuilder& ReadOnlyInteger(const char* name, T C::*field, const char* typeName = "Integer")
    {
        return Ordinal(TXMLPropKind::Integer, name, typeName, field, false);
    }
    TXMLPropertyTableBuilder& Integer(const char* name, std::function<qint64(const C&)> get,
                                      std::function<void(C&, qint64)> set, const char* typeName = "Integer")
    {
        return OrdinalFn(TXMLPropKind::Integer, name, typeName, std::move(get), std::move(set));
    }
    TXMLPropertyTableBuilder& Int64(const char* name, qint64 C::*field, const char* typeName = "Int64")
    {
        return Ordinal(TXMLPropKind::Int64, name, typeName, field, true);
    }
    TXMLPropertyTableBuilder& Char(const char* name, char C::*field, const char* typeName = "Char")
    {
        return Ordinal(TXMLPropKind::Char, name, typeName, field, true);
    }
    // A set held as its bit mask.
    template <class T>
    TXMLPropertyTableBuilder& Set(const char* name, const char* typeName, T C::*field)
    {
        return Ordinal(TXMLPropKind::Set, name, typeName, field, true);
    }
    template <class E>
    TXMLPropertyTableBuilder& Enumeration(const char* name, const char* typeName, E C::*field,
                                          QList<QByteArray> identifiers)
    {
        Ordinal(TXMLPropKind::Enumeration, name, typeName, field, true);
        m_props.last().EnumNames = std::move(identifiers);
        return *this;
    }
    TXMLPropertyTableBuilder& Enumeration(const char* name, const char* typeName, QList<QByteArray> identifiers,
                                          std::function<qint64(const C&)> get, std::function<void(C&, qint64)> set)
    {
        OrdinalFn(TXMLPropKind::Enumeration, name, typeName, std::move(get), std::move(set));
        m_props.last().EnumNames = std::move(identifiers);
        return *this;
    }
    TXMLPropertyTableBuilder& Boolean(const char* name, bool C::*field)
    {
        return Enumeration(name, "Boolean", field, {"False", "True"});
    }
    // Floating point; type names "TDateTime", "TDate", "TTime" select the
    // date forms.
    TXMLPropertyTableBuilder& Float(const char* name, double C::*field, const char* typeName = "Double")
    {
        TXMLPropInfo p = Base(TXMLPropKind::Float, name, typeName);
        p.GetFloat = [field](const TXMLPersistent& o) { return Self(o).*field; };
        p.SetFloat = [field](TXMLPersistent& o, double v) { Self(o).*field = v; };
        return Add(std::move(p));
    }
    TXMLPropertyTableBuilder& DateTime(const char* name, double C::*field) { return Float(name, field, "TDateTime"); }
    // 8-bit string; type names "XMLString" (raw) and "XMLMIMEString" (Base64)
    // select the special forms.
    TXMLPropertyTableBuilder& String(const char* name, QByteArray C::*field, const char* typeName = "string")
    {
        TXMLPropInfo p = Base(TXMLPropKind::String, name, typeName);
        p.GetStr = [field](const TXMLPersistent& o) { return Self(o).*field; };
        p.SetStr = [field](TXMLPersistent& o, const QByteArray& v) { Self(o).*field = v; };
        return Add(std::move(p));
    }
    TXMLPropertyTableBuilder& String(const char* name, std::function<QByteArray(const C&)> get,
                                     std::function<void(C&, const QByteArray&)> set, const char* typeName = "string")
    {
        TXMLPropInfo p = Base(TXMLPropKind::String, name, typeName);
        p.GetStr = [get](const TXMLPersistent& o) { return get(Self(o)); };
        if (set)
            p.SetStr = [set](TXMLPersistent& o, const QByteArray& v) { set(Self(o), v); };
        return Add(std::move(p));
    }
    // An object-valued property (collection, nested object, string list or
    // IXMLPersistent): read-only, filled in place when read.
    template <class M>
    TXMLPropertyTableBuilder& Object(const char* name, const char* typeName, M C::*field)
    {
        TXMLPropInfo p = Base(TXMLPropKind::Object, name, typeName);
        p.GetObj = [field](TXMLPersistent& o) { return XMLObjectRef(Self(o).*field); };
        return Add(std::move(p));
    }
    TXMLPropertyTableBuilder& Object(const char* name, const char* typeName, std::function<TXMLObjectRef(C&)> get)
    {
        TXMLPropInfo p = Base(TXMLPropKind::Object, name, typeName);
        p.GetObj = [get](TXMLPersistent& o) { return get(Self(o)); };
        return Add(std::move(p));
    }
    TXMLPropertyTableBuilder& Interface(const char* name, const char* typeName, IXMLPersistent* C::*field)
    {
        TXMLPropInfo p = Base(TXMLPropKind::Interface, name, typeName);
        p.GetObj = [field](TXMLPersistent& o) { return XMLObjectRef(Self(o).*field); };
        return Add(std::move(p));
    }
    TXMLPropertyTableBuilder& Variant(const char* name, TVariant C::*field)
    {
        TXMLPropInfo p = Base(TXMLPropKind::Variant, name, "Variant");
        p.GetVar = [field](const TXMLPersistent& o) { return Self(o).*field; };
        p.SetVar = [field](TXMLPersistent& o, const TVariant& v) { Self(o).*field = v; };
        return Add(std::move(p));
    }

    operator TXMLPropertyTable() const { return TXMLPropertyTable(m_props); }
    TXMLPropertyTable Build() const { return TXMLPropertyTable(m_props); }

private:
    static C& Self(TXMLPersistent& o) { return static_cast<C&>(o); }
    static const C& Self(const TXMLPersistent& o) { return static_cast<const C&>(o); }
    static TXMLPropInfo Base(TXMLPropKind kind, const char* name, const char* typeName)
    {
        TXMLPropInfo p;
        p.Kind = kind;
        p.Name = name;
        p.TypeName = typeName;
        return p;
    }
    template <class T>
    TXMLPropertyTableBuilder& Ordinal(TXMLPropKind kind, const char* name, const char* typeName, T C::*field,
                                      bool writable)
    {
        TXMLPropInfo p = Base(kind, name, typeName);
        p.GetOrd = [field](const TXMLPersistent& o) { return static_cast<qint64>(Self(o).*field); };
        if (writable)
            p.SetOrd = [field](TXMLPersistent& o, qint64 v) { Self(o).*field = static_cast<T>(v); };
        return Add(std::move(p));
    }
    TXMLPropertyTableBuilder& OrdinalFn(TXMLPropKind kind, const char* name, const char* typeName,
                                        std::function<qint64(const C&)> get, std::function<void(C&, qint64)> set)
    {
        TXMLPropInfo p = Base(kind, name, typeName);
        p.GetOrd = [get](const TXMLPersistent& o) { return get(Self(o)); };
        if (set)
            p.SetOrd = [set](TXMLPersistent& o, qint64 v) { set(Self(o), v); };
        return Add(std::move(p));
    }

    QList<TXMLPropInfo> m_props;
};

// ---- Base classes --------------------------------------------------------------

// Names a persisted class: its class name decides its element name.
#define XML_CLASS(Name)                                                  \
public:                                                                  \
    static QByteArray StaticClassName() { return QByteArrayLiteral(#Name); } \
    QByteArray ClassName() const override { return StaticClassName(); }  \
                                                                         \
private:

class TXMLPersistent {
public:
    virtual ~TXMLPersistent() = default;
    virtual QByteArray ClassName() const = 0;
    // The published properties; none by default.
    virtual const TXMLPropertyTable& Properties() const;
};

// A document root or a nested object. A class that loads XML text when it is
// constructed creates its owned collections first and then calls FromXML.
class TXMLObject : public TXMLPersistent {
public:
    TXMLObject() = default;
    // The class name without its first character.
    static QByteArray ElementNameOf(const QByteArray& className);
    QByteArray ElementName() const { return ElementNameOf(ClassName()); }

    virtual QByteArray PropertiesToXML() const;
    virtual void PropertiesFromXML(const QByteArray& content);

    // "<" ElementName ">" properties "</" ElementName ">".
    QByteArray ToXML() const;
    // Reads the properties from the element named ElementName in text; when
    // there is none, nothing is set.
    void FromXML(const QByteArray& text);
    void SaveToFile(const QString& fileName) const;
    // A missing file leaves every value as it is.
    void LoadFromFile(const QString& fileName);
};

// One entry of a TXMLCollection.
class TXMLCollectionItem : public TXMLPersistent {
public:
    TXMLCollectionItem() = default;
    // The class name from its second character up to "Collection"; empty
    // when the name holds no "Collection".
    static QByteArray ElementNameOf(const QByteArray& className);
    QByteArray ElementName() const { return ElementNameOf(ClassName()); }

    virtual QByteArray ToXML() const;
    virtual void FromXML(const QByteArray& content);

    TXMLCollection* Collection() const { return m_collection; }
    int Index() const;

private:
    friend class TXMLCollection;
    TXMLCollection* m_collection = nullptr;
};

// The class of the items of a collection: its name and a way to create one.
struct TXMLItemClass {
    QByteArray ClassName;
    std::function<std::unique_ptr<TXMLCollectionItem>()> Create;
};
template <class T>
TXMLItemClass XMLItemClass()
{
    return {T::StaticClassName(), [] { return std::unique_ptr<TXMLCollectionItem>(new T()); }};
}

// An owning list of items of one item class.
class TXMLCollection : public TXMLPersistent {
public:
    explicit TXMLCollection(TXMLItemClass itemClass);
    ~TXMLCollection() override;
    TXMLCollection(const TXMLCollection&) = delete;
    TXMLCollection& operator=(const TXMLCollection&) = delete;

    QByteArray ClassName() const override { return QByteArrayLiteral("TXMLCollection"); }

    virtual QByteArray ToXML() const;
    virtual void FromXML(const QByteArray& content);
    virtual QByteArray ItemElementName() const;
    virtual QByteArray ListElementName() const;

    const TXMLItemClass& ItemClass() const { return m_itemClass; }
    // A new item of the item class, appended.
    TXMLCollectionItem* Add();
    template <class T>
    T* AddAs() { return static_cast<T*>(Add()); }
    TXMLCollectionItem* Items(int n) const; // range-checked (std::out_of_range)
    template <class T>
    T* ItemAs(int n) const { return static_cast<T*>(Items(n)); }
    int Count() const { return int(m_items.size()); }
    void Clear();

private:
    TXMLItemClass m_itemClass;
    std::vector<std::unique_ptr<TXMLCollectionItem>> m_items;
};

// ---- Text helpers ----------------------------------------------------------------

QByteArray XMLEscape(const QByteArray& text);
// CDATA content as it is; otherwise the references decoded and blanks and
// control characters trimmed from both ends.
QByteArray XMLUnescape(const QByteArray& text);
// Only the references decoded, nothing trimmed.
QByteArray XMLUnescapeRefs(const QByteArray& text);

QByteArray PropertyToXMLText(const TXMLPersistent& object, const TXMLPropInfo& prop);
void XMLTextToProperty(TXMLPersistent& object, const TXMLPropInfo* prop, const QByteArray& content);
QByteArray ObjectPropertiesToXML(const TXMLPersistent& object);
void XMLToObjectProperties(TXMLPersistent& object, const QByteArray& content);
const QList<const TXMLPropInfo*>& GetSortedPropList(const TXMLPersistent& object);

// Positions are 1-based; 0 means "not found" / "stop".
int FindText(const QByteArray& source, const QByteArray& find, int from);
QByteArray GetTextBetween(const QByteArray& source, const QByteArray& startMark, const QByteArray& endMark,
                          int& cursor);
QByteArray ExtractElement(const QByteArray& source, const QByteArray& tag, int& cursor);
QByteArray GetElementContent(const QByteArray& document, const QByteArray& name);
bool IsXMLDeclaration(const QByteArray& tag);
// Where the markup that carries no element ends: Position (0-based) is at a
// comment, a processing instruction or a declaration ("<!...>"); answers the
// position just past it, or -1 when it is not closed. Other text: Position.
int SkipNonElementMarkup(const QByteArray& document, int position);
// The content of the document's one top-level element, which must be named
// Name (in any case). Before and after it only blanks, a byte-order mark, comments,
// processing instructions and declarations may stand. False with Problem
// set when the element is missing, not closed, or other text is there.
bool GetRootElementContent(const QByteArray& document, const QByteArray& name, QByteArray& content,
                           QByteArray& problem);

void SaveXMLTextToFile(const QByteArray& text, const QString& fileName);
QByteArray LoadXMLTextFromFile(const QString& fileName);
void SaveXMLTextToStream(const QByteArray& text, QIODevice* stream);
QByteArray LoadXMLTextFromStream(QIODevice* stream);

// ---- Reading items without classes ---------------------------------------------

// The elements of one item in file order, as name and raw content.
class TXMLFields {
public:
    QList<QPair<QByteArray, QByteArray>> Elements;

    bool Has(const QByteArray& name) const;             // case-insensitive
    QByteArray Raw(const QByteArray& name) const;       // raw content, "" when absent
    QByteArray Text(const QByteArray& name) const;      // unescaped content
    // The typed readers give def when the element is absent or empty and
    // raise EConvertError when its text does not convert.
    qint32 Integer(const QByteArray& name, qint32 def = 0) const;
    qint64 Int64(const QByteArray& name, qint64 def = 0) const;
    double Float(const QByteArray& name, double def = 0) const;
    double DateTime(const QByteArray& name, double def = 0) const;
    bool Boolean(const QByteArray& name, bool def = false) const; // "True"/"False", any case
    // Ordinal of the identifier (case-insensitive); def when not one of them.
    int Enumeration(const QByteArray& name, const QList<QByteArray>& identifiers, int def = 0) const;
};

// Reads <root><list><item>...</item>...</list>...</root> from document: one
// entry per item element, in order. Names of root and list are matched as
// the serializer does (root case-insensitively, items case-sensitively).
QList<TXMLFields> ReadXMLItems(const QByteArray& document, const QByteArray& rootElement,
                               const QByteArray& listElement, const QByteArray& itemElement);
// The same from a file; a missing file gives no items.
QList<TXMLFields> LoadXMLItems(const QString& fileName, const QByteArray& rootElement,
                               const QByteArray& listElement, const QByteArray& itemElement);
