/*
 * Pins how a variant is written as XML, a VariantType element with the numeric code followed by
 * VariantData, and how that text is read back. Values are compared with their exact text, sent
 * through a round trip, or both. XMLToVariant works on an existing variant, and what that variant
 * holds matters: it is kept when the text is ignored or refused, and an object inside it receives
 * the text itself. Arrays carry their bounds and elements in the same form and may be nested.
 * Damaged input must end in EConvertError.
 */
#include "Std_Text.h"
#include "xml/XMLVariants.h"
#include "xml/XMLWorks2.h"

#include <QDate>
#include <gtest/gtest.h>

namespace {

TVariant RoundTrip(const TVariant& v)
{
    // Starts from an empty variant, so both type and value of the result can come only from the
    // text.
    TVariant back;
    XMLToVariant(VariantToXML(v), back);
    return back;
}

// An object that keeps its text, for the dispatch and unknown codes.
class TNote : public IXMLPersistent {
public:
    QByteArray Text;
    // Text goes in without escaping, so a note used in a test must not contain markup.
    QByteArray ToXML() const override { return "<Note>" + Text + "</Note>"; }
    void FromXML(const QByteArray& xml) override
    {
        int cursor = 1;
        Text = ExtractElement(xml, "Note", cursor);
    }
};

} // namespace

TEST(XMLVariants, ScalarForms)
{
    struct Case { TVariant v; const char* xml; };
    // The date row counts days from 30 December 1899, whose Julian day is 2415019. For 1 March
    // 2024 that is 2460371 - 2415019 = 45352, and the added 0.5 is noon. The text puts the day
    // before the month.
    const Case cases[] = {
        {TVariant::FromString("a<b"), "<VariantType>256</VariantType><VariantData>a&#x3C;b</VariantData>"},
        {TVariant::Null(), "<VariantType>1</VariantType><VariantData>null</VariantData>"},
        {TVariant(), "<VariantType>0</VariantType><VariantData></VariantData>"},
        {TVariant::FromInt(TVariant::varInteger, -7), "<VariantType>3</VariantType><VariantData>-7</VariantData>"},
        {TVariant::FromInt(TVariant::varLongWord, 4294967295LL),
         "<VariantType>19</VariantType><VariantData>4294967295</VariantData>"},
        {TVariant::FromInt(TVariant::varInt64, -9000000000LL),
         "<VariantType>20</VariantType><VariantData>-9000000000</VariantData>"},
        {TVariant::FromFloat(TVariant::varDouble, 2.5), "<VariantType>5</VariantType><VariantData>2.5</VariantData>"},
        {TVariant::FromCurrency(12.3456), "<VariantType>6</VariantType><VariantData>12.3456</VariantData>"},
        {TVariant::FromBool(true), "<VariantType>11</VariantType><VariantData>True</VariantData>"},
        {TVariant::FromInt(TVariant::varError, 5), "<VariantType>10</VariantType><VariantData>5</VariantData>"},
        {TVariant::FromOleStr(QStringLiteral("x y")), "<VariantType>8</VariantType><VariantData>x y</VariantData>"},
        {TVariant::FromFloat(TVariant::varDate, double(QDate(2024, 3, 1).toJulianDay() - 2415019) + 0.5),
         "<VariantType>7</VariantType><VariantData>01/03/2024 12:00:00</VariantData>"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(VariantToXML(c.v)), c.xml);
        EXPECT_EQ(RoundTrip(c.v), c.v) << c.xml;
    }
}

TEST(XMLVariants, ReadingRules)
{
    // A known value to start from, so that a read which is ignored can be told from one that
    // stores something.
    TVariant v = TVariant::FromInt(TVariant::varInteger, 1);
    XMLToVariant("<VariantType>16384</VariantType><VariantData>3</VariantData>", v); // by reference: ignored
    EXPECT_EQ(v, TVariant::FromInt(TVariant::varInteger, 1));
    XMLToVariant("<VariantType>14</VariantType><VariantData>3</VariantData>", v);    // unknown code: ignored
    EXPECT_EQ(v, TVariant::FromInt(TVariant::varInteger, 1));
    // Booleans are written as "True", yet lower case is accepted when reading.
    XMLToVariant("<VariantType>11</VariantType><VariantData>false</VariantData>", v);
    EXPECT_EQ(v, TVariant::FromBool(false));
    // Blanks around a number are tolerated, and 255 is the largest value this one-byte type takes.
    XMLToVariant("<VariantType>17</VariantType><VariantData> 255 </VariantData>", v);
    EXPECT_EQ(v, TVariant::FromInt(TVariant::varByte, 255));

    // The first two are numbers just too large for their type: 256 for one byte and 40000 for a
    // signed 16-bit value, which ends at 32767. The date has the right form but names a day that
    // does not exist.
    for (const char* bad : {"<VariantType>17</VariantType><VariantData>256</VariantData>",
                            "<VariantType>2</VariantType><VariantData>40000</VariantData>",
                            "<VariantType>5</VariantType><VariantData>x</VariantData>",
                            "<VariantType>7</VariantType><VariantData>31/02/2024</VariantData>",
                            "<VariantType>x</VariantType>", "no tags"})
        EXPECT_THROW(XMLToVariant(bad, v), EConvertError) << bad;
    EXPECT_EQ(v, TVariant::FromInt(TVariant::varByte, 255)); // a failed read changes nothing
}

TEST(XMLVariants, ObjectsUseTheirOwnText)
{
    TNote note;
    note.Text = "hello";
    const TVariant v = TVariant::FromObject(TVariant::varUnknown, &note);
    const QByteArray xml = VariantToXML(v);
    EXPECT_EQ(S(xml), "<VariantType>13</VariantType><VariantData><Note>hello</Note></VariantData>");
    TNote target;
    // The variant refers to target and does not copy it, since the text read below shows up in
    // target itself. Both notes live on the stack, so they must outlive their variants and must
    // not be deleted by them.
    TVariant into = TVariant::FromObject(TVariant::varUnknown, &target);
    XMLToVariant(xml, into);
    EXPECT_EQ(S(target.Text), "hello");
    // A null object is legal to write and gives an empty data element.
    EXPECT_EQ(S(VariantDataToXML(TVariant::FromObject(TVariant::varDispatch, nullptr))), "<VariantData></VariantData>");
}

TEST(XMLVariants, IntegerArray)
{
    // Bounds are inclusive, so 1 to 3 means three elements. Element(k) counts from 0 whatever the
    // low bound is, and so do the ArrayElement names in the text.
    TVariant a = TVariant::CreateArray(TVariant::varInteger, {{1, 3}});
    for (int k = 0; k < 3; ++k)
        a.Element(k) = TVariant::FromInt(TVariant::varInteger, (k + 1) * 10);
    const QByteArray xml = VariantToXML(a);
    // 8195 is the array flag 8192 plus 3, the code of varInteger. The type is written twice, once
    // outside and once inside the data.
    EXPECT_EQ(S(xml),
              "<VariantType>8195</VariantType><VariantData><VariantType>8195</VariantType><DimCount>1</DimCount>"
              "<DimBound1>1:3</DimBound1><VariantArrayElements><ArrayElement0>10</ArrayElement0>"
              "<ArrayElement1>20</ArrayElement1><ArrayElement2>30</ArrayElement2></VariantArrayElements>"
              "</VariantData>");
    TVariant fresh;
    XMLToVariant(xml, fresh);
    EXPECT_EQ(fresh, a);

    TVariant same = TVariant::CreateArray(TVariant::varInteger, {{1, 3}});
    XMLToVariant(xml, same); // filled in place
    EXPECT_EQ(same, a);
    TVariant other = TVariant::CreateArray(TVariant::varInteger, {{0, 1}});
    XMLToVariant(xml, other); // different bounds: a new array
    EXPECT_EQ(other, a);
}

TEST(XMLVariants, ArraysOfEveryElementType)
{
    // The fraction stands for 13:45:30, that is 49530 of the 86400 seconds of a day.
    const double when = double(QDate(2024, 3, 1).toJulianDay() - 2415019) + (13 * 3600 + 45 * 60 + 30) / 86400.0;
    // Two dimensions of two elements each, the second starting at 5, so the round trip has to keep
    // both the number of dimensions and their low bounds.
    TVariant dates = TVariant::CreateArray(TVariant::varDate, {{0, 1}, {5, 6}});
    for (int k = 0; k < 4; ++k)
        dates.Element(k) = TVariant::FromFloat(TVariant::varDate, when + k);
    const TVariant back = RoundTrip(dates);
    ASSERT_EQ(back.ElementCount(), 4);
    EXPECT_EQ(back.Bounds(), dates.Bounds());
    // Compared with a tolerance because the fraction of a day is not exact in binary; 1e-8 of a
    // day is just under a millisecond.
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(back.Element(k).AsDouble(), when + k, 1e-8); // the time of day survives

    TVariant bools = TVariant::CreateArray(TVariant::varBoolean, {{0, 1}});
    bools.Element(0) = TVariant::FromBool(true);
    // Inside an array a true value is written as the number 65535, all 16 bits set, and not as
    // "True" as for a single value. Reading has to accept this form too.
    EXPECT_TRUE(VariantToXML(bools).contains("<ArrayElement0>65535</ArrayElement0><ArrayElement1>0</ArrayElement1>"));
    EXPECT_EQ(RoundTrip(bools), bools);

    // Elements of this array carry their own types, and the last is an array again, so writing and
    // reading must call themselves for each element.
    TVariant mixed = TVariant::CreateArray(TVariant::varVariant, {{0, 2}});
    mixed.Element(0) = TVariant::FromString("a<b");
    mixed.Element(1) = TVariant::FromInt(TVariant::varInt64, -5);
    mixed.Element(2) = TVariant::CreateArray(TVariant::varByte, {{0, 0}});
    mixed.Element(2).Element(0) = TVariant::FromInt(TVariant::varByte, 7);
    EXPECT_EQ(RoundTrip(mixed), mixed);

    TVariant words = TVariant::CreateArray(TVariant::varOleStr, {{0, 0}});
    words.Element(0) = TVariant::FromOleStr(QStringLiteral("caf\u00e9"));
    EXPECT_EQ(RoundTrip(words), words);

    TVariant singles = TVariant::CreateArray(TVariant::varSingle, {{0, 0}});
    // 0.1 has no exact binary form, so equality here needs enough digits in the text to give the
    // same value back.
    singles.Element(0) = TVariant::FromFloat(TVariant::varSingle, 0.1);
    EXPECT_EQ(RoundTrip(singles), singles);

    // A single varError value is written with its number, but as an array element it is left
    // empty.
    TVariant unsupported = TVariant::CreateArray(TVariant::varError, {{0, 0}});
    EXPECT_TRUE(VariantToXML(unsupported).contains("<ArrayElement0></ArrayElement0>"));
}

TEST(XMLVariants, DamagedArraysAreRefused)
{
    // The first case announces 2000000001 elements and supplies none. The shorter cases leave out
    // the VariantData wrapper, so each reaches the array rules with one thing wrong: no dimension,
    // an unreadable bound, or a bad element.
    const char* cases[] = {
        // bounds far beyond the elements present
        "<VariantType>8195</VariantType><VariantData><VariantType>8195</VariantType><DimCount>1</DimCount>"
        "<DimBound1>0:2000000000</DimBound1><VariantArrayElements></VariantArrayElements></VariantData>",
        // high below low
        "<VariantType>8195</VariantType><VariantData><VariantType>8195</VariantType><DimCount>1</DimCount>"
        "<DimBound1>5:1</DimBound1></VariantData>",
        "<VariantType>8195</VariantType><DimCount>0</DimCount>",
        "<VariantType>8195</VariantType><DimCount>1</DimCount><DimBound1>x</DimBound1>",
        // an element that is not a number
        "<VariantType>8195</VariantType><DimCount>1</DimCount><DimBound1>0:0</DimBound1>"
        "<ArrayElement0>z</ArrayElement0>",
    };
    for (const char* text : cases) {
        TVariant v;
        EXPECT_THROW(XMLToVariant(text, v), EConvertError) << text;
    }
    // Deep nesting is refused instead of exhausting the stack.
    QByteArray deep = "<VariantType>1</VariantType><VariantData>null</VariantData>";
    // Each pass wraps the text so far as the only element of a new variant array, 8192 + 12 =
    // 8204, which gives 40 levels around one harmless null.
    for (int i = 0; i < 40; ++i)
        deep = "<VariantType>8204</VariantType><VariantData><VariantType>8204</VariantType><DimCount>1</DimCount>"
               "<DimBound1>0:0</DimBound1><VariantArrayElements><ArrayElement0>" + deep
               + "</ArrayElement0></VariantArrayElements></VariantData>";
    TVariant v;
    EXPECT_THROW(XMLToVariant(deep, v), EConvertError);

    // More than 2^31 elements gives an element count of 0.
    EXPECT_EQ(TVariant::CreateArray(TVariant::varByte, {{0, 65535}, {0, 65535}}).ElementCount(), 0);
}
