/*
 * Gives the XML serializer objects to write and read: items with properties, collections tied to
 * one item class, and a root holding several collections. Each class that lists properties builds
 * its table on the first call of Properties() and returns the same one afterwards. The tables hold
 * names and pointers to members rather than values, so one table serves all objects of its class.
 * A new member takes part in the XML only once it is also entered in the table.
 */
#pragma once
// Small persisted classes shaped like the profile's, for the serializer tests.
#include "stores/Log_Object_Global.h"
#include "xml/XMLWorks2.h"

// A namespace of their own keeps these apart from the program's classes of
// the same names.
namespace xmltest {

class TAlarm_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAlarm_Collection_Item)
public:
    QByteArray Description;
    qint32 LogCode = 0;
    TAlarm_Category Category = cNone;
    const TXMLPropertyTable& Properties() const override
    {
        // A function-local static is initialised once, even when several threads make the first
        // call together, and the returned reference stays valid until the program ends.
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<TAlarm_Collection_Item>()
            .String("Description", &TAlarm_Collection_Item::Description)
            .Integer("LogCode", &TAlarm_Collection_Item::LogCode)
            .Enumeration("Category", "TAlarm_Category", &TAlarm_Collection_Item::Category,
                         AlarmCategoryIdentifiers());
        return table;
    }
};

class TAlarm_Collection : public TXMLCollection {
    XML_CLASS(TAlarm_Collection)
public:
    // Hands the item class to the base, which fixes at construction what kind of item this
    // collection holds.
    TAlarm_Collection() : TXMLCollection(XMLItemClass<TAlarm_Collection_Item>()) {}
};

// A nested object (written without an element of its own name).
class TPoint_Object : public TXMLObject {
    XML_CLASS(TPoint_Object)
public:
    qint32 X = 0;
    qint32 Y = 0;
    const TXMLPropertyTable& Properties() const override
    {
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<TPoint_Object>()
            .Integer("X", &TPoint_Object::X)
            .Integer("Y", &TPoint_Object::Y);
        return table;
    }
};

// The values count up from 0 in the same order as the identifiers given for the Shape property:
// shNone 0, shSquare 1, shRound 2. Keep both in step when adding a shape.
enum TShape { shNone, shSquare, shRound };

// Every kind of property once.
class TAll_Kinds_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TAll_Kinds_Collection_Item)
public:
    // The defaults matter: they are what a new item holds before anything is read into it.
    qint32 Count = 0;
    quint32 Serial = 0;
    qint8 Small = 0;
    quint8 Tiny = 0;
    qint64 Wide = 0;
    char Letter = 'a';
    TShape Shape = shNone;
    bool Flag = false;
    quint32 Mask = 0;
    double Ratio = 0;
    // When, Day and Clock are all plain doubles. Only their table entries tell them apart:
    // DateTime for the first, and Float with the type names TDate and TTime for the others.
    double When = 0;
    double Day = 0;
    double Clock = 0;
    qint32 Colour = 0;
    // Name, Raw and Mime share one C++ type as well; the type name in the table is what makes them
    // three different cases.
    QByteArray Name;
    QByteArray Raw;
    QByteArray Mime;
    QList<QByteArray> Names;
    TPoint_Object Point;
    TVariant Value;
    // Entered with ReadOnlyInteger, unlike the other numbers, and not 0, so its value can be told
    // from an unset one.
    qint32 Fixed = 7;

    const TXMLPropertyTable& Properties() const override
    {
        using C = TAll_Kinds_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .Integer("Count", &C::Count)
            .Integer("Serial", &C::Serial, "Cardinal")
            .Integer("Small", &C::Small, "ShortInt")
            .Integer("Tiny", &C::Tiny, "Byte")
            .Int64("Wide", &C::Wide)
            .Char("Letter", &C::Letter)
            .Enumeration("Shape", "TShape", &C::Shape, {"shNone", "shSquare", "shRound"})
            .Boolean("Flag", &C::Flag)
            .Set("Mask", "TMaskSet", &C::Mask)
            .Float("Ratio", &C::Ratio)
            .DateTime("When", &C::When)
            .Float("Day", &C::Day, "TDate")
            .Float("Clock", &C::Clock, "TTime")
            .Integer("Colour", &C::Colour, "XMLRGBTColor")
            .String("Name", &C::Name)
            .String("Raw", &C::Raw, "XMLString")
            .String("Mime", &C::Mime, "XMLMIMEString")
            .Object("Names", "TStringList", &C::Names)
            .Object("Point", "TPoint_Object", &C::Point)
            .Variant("Value", &C::Value)
            .ReadOnlyInteger("Fixed", &C::Fixed);
        return table;
    }
};

class TAll_Kinds_Collection : public TXMLCollection {
    XML_CLASS(TAll_Kinds_Collection)
public:
    TAll_Kinds_Collection() : TXMLCollection(XMLItemClass<TAll_Kinds_Collection_Item>()) {}
};

// Root with two collections whose items share one element name, plus
// geometry.
class TTest_XML_Object : public TXMLObject {
    XML_CLASS(TTest_XML_Object)
public:
    qint32 Left = 0;
    qint32 Top = 0;
    bool ViewModeAsRacks = false;
    // Both members have the same class, so the property name is the only thing in the table that
    // separates the two sets of items.
    TAlarm_Collection Alarms;
    TAlarm_Collection OldAlarms;
    TAll_Kinds_Collection Things;

    // Empty text skips the reading and leaves the defaults. Reading in the constructor body works
    // because the members, collections included, are complete by then. Virtual calls made from
    // here reach this class's Properties() and not an override in a derived class, so the
    // properties of such a class would not be read.
    explicit TTest_XML_Object(const QByteArray& xml = QByteArray())
    {
        if (!xml.isEmpty())
            FromXML(xml);
    }
    const TXMLPropertyTable& Properties() const override
    {
        using C = TTest_XML_Object;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Boolean("ViewModeAsRacks", &C::ViewModeAsRacks)
            .Object("Alarms", "TAlarm_Collection", &C::Alarms)
            .Object("OldAlarms", "TAlarm_Collection", &C::OldAlarms)
            .Object("Things", "TAll_Kinds_Collection", &C::Things);
        return table;
    }
};

// Adds no property and does not override Properties(), which covers the case of an object with
// nothing of its own to write.
class TEmpty_XML_Object : public TXMLObject {
    XML_CLASS(TEmpty_XML_Object)
};

} // namespace xmltest
