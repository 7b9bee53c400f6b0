/*
 * Pins down, byte for byte, the XML text that objects, collections and items turn into, and what
 * comes back when such text is read, cut short or damaged. Two filler functions set up objects
 * whose exact output is held in golden constants; writing tests compare against those, and reading
 * tests parse them or fresh ToXML output. The format tests call the number and date functions
 * directly and change program-wide settings, which a guard puts back. The last tests cover files,
 * streams and items read by name without a class.
 */
#include "Std_Text.h"
#include "Test_Classes.h"
#include "Test_Environment.h"

#include <QBuffer>
#include <QDate>
#include <QFile>
#include <QRandomGenerator>
#include <gtest/gtest.h>

#include <cmath>

using namespace xmltest;

namespace {

// Day numbers count from 30/12/1899, whose Julian day is 2415019, so that date gives 0 and 1 March
// 2024 gives 2460371 - 2415019 = 45352.
double DateOf(int y, int m, int d) { return double(QDate(y, m, d).toJulianDay() - 2415019); }
// A time is a fraction of a day: 13:45:30 is 49530 seconds, or about 0.57326. The divisor must
// stay a floating-point number, as integer division would give 0 for any time before midnight.
double TimeOf(int h, int n, int s) { return (h * 3600 + n * 60 + s) / 86400.0; }

// Restores the program-wide formats after a test changes them.
struct FormatGuard {
    // Holds a copy taken when the guard is declared, so declare it before the first change. The
    // destructor also runs when a test leaves early or by an exception, which keeps changed
    // separators out of later tests.
    TXMLFormatSettings saved = XMLFormatSettings();
    ~FormatGuard() { XMLFormatSettings() = saved; }
};

// Elements stand in sorted order, not in the order they are set. A closing tag is followed by CR
// LF, except that of the root, while an opening tag with children is followed directly by the
// first child. Empty collections still get their pair of tags.
const QByteArray kGolden =
    "<Test_XML_Object><Alarms><Alarm_><Category>cNone</Category>\r\n"
    "<Description>Auto Sync Alarm</Description>\r\n"
    "<LogCode>1</LogCode>\r\n"
    "</Alarm_>\r\n"
    "<Alarm_><Category>cMajor</Category>\r\n"
    "<Description>Alarm Cleared</Description>\r\n"
    "<LogCode>4</LogCode>\r\n"
    "</Alarm_>\r\n"
    "</Alarms>\r\n"
    "<Left>-5</Left>\r\n"
    "<OldAlarms></OldAlarms>\r\n"
    "<Things></Things>\r\n"
    "<Top>20</Top>\r\n"
    "<ViewModeAsRacks>True</ViewModeAsRacks>\r\n"
    "</Test_XML_Object>";

// Category of the first alarm is left unset on purpose of the comparison: kGolden expects the
// initial value to be written too, as cNone.
void FillGolden(TTest_XML_Object& doc)
{
    doc.Left = -5;
    doc.Top = 20;
    doc.ViewModeAsRacks = true;
    auto* a = doc.Alarms.AddAs<TAlarm_Collection_Item>();
    a->Description = "Auto Sync Alarm";
    a->LogCode = 1;
    auto* b = doc.Alarms.AddAs<TAlarm_Collection_Item>();
    b->Description = "Alarm Cleared";
    b->LogCode = 4;
    b->Category = cMajor;
}

// Values sit where a conversion could go wrong: sign bits, characters that need escaping, blanks
// at the ends, list items with separators. EveryKindRoundTrips repeats these numbers, and
// kAllKindsGolden holds their text, so a change here needs both of them changed.
void FillAllKinds(TAll_Kinds_Collection_Item& t)
{
    t.Count = -12;
    // With all 32 bits set this is written as the signed number -1 and must come back unsigned.
    // Mask does the same with 0x80000001, which becomes -2147483647.
    t.Serial = 4294967295u;
    t.Small = -3;
    t.Tiny = 200;
    t.Wide = -9000000000LL;
    t.Letter = '<';
    t.Shape = shRound;
    t.Flag = true;
    t.Mask = 0x80000001u;
    t.Ratio = 1.5;
    t.When = DateOf(2024, 3, 1) + TimeOf(13, 45, 30);
    t.Day = DateOf(2024, 3, 1);
    t.Clock = 0.5;
    // The lowest byte is red, and the text puts red first, so 0x00112233 is written as $332211.
    t.Colour = 0x00112233;
    t.Name = " a<b&c ";
    t.Raw = "<b>bold</b>";
    t.Mime = "Hi+/";
    // Items are joined by commas, so the one with a blank and the one with a comma have to be
    // quoted in the text, while "one" is not.
    t.Names = {"one", "two words", "x,y"};
    t.Point.X = 3;
    t.Point.Y = 4;
    t.Value = TVariant::FromString("a<b");
    // Differs from the 7 a fresh item holds, so that the round trip can show that this value is
    // written but not read back.
    t.Fixed = 8;
}

// An item writes just its properties, with no element of its own around them; the collection adds
// that. Raw goes out unescaped, unlike Name. Point nests its fields as lines of their own, while
// the two parts of Value follow each other without a line break.
const QByteArray kAllKindsGolden =
    "<Clock>12:00:00</Clock>\r\n"
    "<Colour>$332211</Colour>\r\n"
    "<Count>-12</Count>\r\n"
    "<Day>01/03/2024</Day>\r\n"
    "<Fixed>8</Fixed>\r\n"
    "<Flag>True</Flag>\r\n"
    "<Letter>&#x3C;</Letter>\r\n"
    "<Mask>-2147483647</Mask>\r\n"
    "<Mime>SGkrLw==</Mime>\r\n"
    "<Name> a&#x3C;b&#x26;c </Name>\r\n"
    "<Names>one,&#x22;two words&#x22;,&#x22;x,y&#x22;</Names>\r\n"
    "<Point><X>3</X>\r\n<Y>4</Y>\r\n</Point>\r\n"
    "<Ratio>1.5</Ratio>\r\n"
    "<Raw><b>bold</b></Raw>\r\n"
    "<Serial>-1</Serial>\r\n"
    "<Shape>shRound</Shape>\r\n"
    "<Small>-3</Small>\r\n"
    "<Tiny>200</Tiny>\r\n"
    "<Value><VariantType>256</VariantType><VariantData>a&#x3C;b</VariantData></Value>\r\n"
    "<When>01/03/2024 13:45:30</When>\r\n"
    "<Wide>-9000000000</Wide>\r\n";

} // namespace

// ---- Names and order ---------------------------------------------------------

TEST(XMLSerializer, ElementNamesFollowClassNames)
{
    // An object name loses only its leading "T". An item name loses "T" and the ending
    // "Collection_Item" but keeps the underscore before it, giving "QelUnit_".
    EXPECT_EQ(S(TXMLObject::ElementNameOf("TQelUnit_XML_Object")), "QelUnit_XML_Object");
    EXPECT_EQ(S(TXMLCollectionItem::ElementNameOf("TQelUnit_Collection_Item")), "QelUnit_");
    EXPECT_EQ(S(TXMLCollectionItem::ElementNameOf("TAutoBackup_Group_Rule_Criteria_Collection_Item")),
              "AutoBackup_Group_Rule_Criteria_");
    // Without the expected ending there is no element name at all, and the result is empty rather
    // than a guess.
    EXPECT_EQ(S(TXMLCollectionItem::ElementNameOf("TPlainItem")), "");
    TAlarm_Collection alarms;
    EXPECT_EQ(S(alarms.ItemElementName()), "Alarm_");
    EXPECT_EQ(S(alarms.ListElementName()), "Alarm_-list");
}

TEST(XMLSerializer, SortRuleClearsBitFive)
{
    // Clearing bit five folds "a" (0x61) onto "A" (0x41) and leaves "_" at 0x5F, after "Z" at
    // 0x5A. Folding to lower case instead would put "_" before "z" (0x7A) and change the element
    // order. Names that differ only in case are equal, so neither is less.
    struct Case { const char* a; const char* b; bool less; };
    const Case cases[] = {
        {"AZB", "A_B", true},   // "_" sorts after "Z"
        {"A_B", "AZB", false},
        {"A1", "AA", true},     // digits before letters
        {"left", "Level", true}, {"Level", "left", false},
        {"Name", "Names", true}, // a prefix first
        {"Names", "Name", false},
        {"ab", "AB", false}, {"AB", "ab", false},
        {"InBandHopCount", "IPAddress", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XMLPropNameLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

TEST(XMLSerializer, ProfileElementOrders)
{
    // The second list shows the case rule at work: InBandHopCount comes before IPAddress because
    // "n" counts as "N", which precedes "P". A plain byte comparison would put the capital "P"
    // first.
    struct Case { QList<QByteArray> declared; QList<QByteArray> sorted; };
    const Case cases[] = {
        {{"Left", "Top", "Width", "Height", "ViewModeAsRacks", "BranchUnits", "QelUnits", "ChildQelUnits",
          "Computer", "Alarms", "AutoBackupGroups"},
         {"Alarms", "AutoBackupGroups", "BranchUnits", "ChildQelUnits", "Computer", "Height", "Left", "QelUnits",
          "Top", "ViewModeAsRacks", "Width"}},
        {{"IPAddress", "ShortDescription", "Left", "Top", "InBandHopCount", "InBandSerialNumber",
          "ParentKovaSerialNumber", "AutoBackupGroup"},
         {"AutoBackupGroup", "InBandHopCount", "InBandSerialNumber", "IPAddress", "Left", "ParentKovaSerialNumber",
          "ShortDescription", "Top"}},
        {{"RuleID", "Description", "Priority", "Action", "ExtensionOfRule", "TriggerType", "Preset", "SelectedUnit",
          "RuleCriteriaCollection", "ExcludedRuleUnitCollection", "ExcludedActionUnitCollection",
          "AllowAutoRecovery"},
         {"Action", "AllowAutoRecovery", "Description", "ExcludedActionUnitCollection", "ExcludedRuleUnitCollection",
          "ExtensionOfRule", "Preset", "Priority", "RuleCriteriaCollection", "RuleID", "SelectedUnit",
          "TriggerType"}},
    };
    for (const Case& c : cases) {
        // Only the name is filled in, since the order is all that is examined here.
        QList<TXMLPropInfo> props;
        for (const QByteArray& n : c.declared) {
            TXMLPropInfo p;
            p.Name = n;
            props.append(p);
        }
        const TXMLPropertyTable table(props);
        QList<QByteArray> got;
        // Sorted hands out pointers, so the names are copied into a list that can be compared as a
        // whole.
        for (const TXMLPropInfo* p : table.Sorted())
            got.append(p->Name);
        EXPECT_EQ(got, c.sorted);
    }
}

// ---- Writing -----------------------------------------------------------------------

TEST(XMLSerializer, WritesGoldenDocument)
{
    TTest_XML_Object doc;
    FillGolden(doc);
    EXPECT_EQ(S(doc.ToXML()), S(kGolden));
}

TEST(XMLSerializer, WritesEveryKind)
{
    TAll_Kinds_Collection_Item item;
    FillAllKinds(item);
    EXPECT_EQ(S(item.ToXML()), S(kAllKindsGolden));
}

TEST(XMLSerializer, EmptyObjectAndCollection)
{
    // A class without properties still writes its root element, and an empty collection its own
    // pair of tags, so the shape of a document doesn't depend on the content.
    TEmpty_XML_Object empty;
    EXPECT_EQ(S(empty.ToXML()), "<Empty_XML_Object></Empty_XML_Object>");
    TTest_XML_Object doc;
    EXPECT_TRUE(doc.ToXML().contains("<Alarms></Alarms>\r\n"));
    TTest_XML_Object back(doc.ToXML());
    EXPECT_EQ(back.Alarms.Count(), 0);
    // An empty element sets nothing, not even a collection that has items.
    TTest_XML_Object filled(kGolden);
    // Reading into an object that already holds data merges: the two alarms survive because the
    // text read has an empty Alarms element.
    filled.FromXML(doc.ToXML());
    EXPECT_EQ(filled.Alarms.Count(), 2);
}

// ---- Reading -----------------------------------------------------------------------

TEST(XMLSerializer, ReadsGoldenDocument)
{
    TTest_XML_Object doc(kGolden);
    EXPECT_EQ(doc.Left, -5);
    EXPECT_EQ(doc.Top, 20);
    EXPECT_TRUE(doc.ViewModeAsRacks);
    // Stops the test when the count is wrong, before items 0 and 1 are asked for.
    ASSERT_EQ(doc.Alarms.Count(), 2);
    EXPECT_EQ(S(doc.Alarms.ItemAs<TAlarm_Collection_Item>(0)->Description), "Auto Sync Alarm");
    EXPECT_EQ(doc.Alarms.ItemAs<TAlarm_Collection_Item>(1)->LogCode, 4);
    EXPECT_EQ(doc.Alarms.ItemAs<TAlarm_Collection_Item>(1)->Category, cMajor);
    EXPECT_EQ(doc.Alarms.Items(1)->Index(), 1);
    EXPECT_EQ(doc.OldAlarms.Count(), 0);
}

TEST(XMLSerializer, EveryKindRoundTrips)
{
    TTest_XML_Object doc;
    // The item goes into a collection so that the document has a root and the values also pass
    // through the nested reading of items.
    FillAllKinds(*doc.Things.AddAs<TAll_Kinds_Collection_Item>());
    TTest_XML_Object back(doc.ToXML());
    ASSERT_EQ(back.Things.Count(), 1);
    const auto& t = *back.Things.ItemAs<TAll_Kinds_Collection_Item>(0);
    EXPECT_EQ(t.Count, -12);
    EXPECT_EQ(t.Serial, 4294967295u);
    EXPECT_EQ(t.Small, -3);
    EXPECT_EQ(t.Tiny, 200);
    EXPECT_EQ(t.Wide, -9000000000LL);
    EXPECT_EQ(t.Letter, '<');
    EXPECT_EQ(t.Shape, shRound);
    EXPECT_TRUE(t.Flag);
    EXPECT_EQ(t.Mask, 0x80000001u);
    EXPECT_DOUBLE_EQ(t.Ratio, 1.5);
    // The text holds whole seconds and the fraction of a day is not exact in binary, hence a
    // tolerance; 1e-8 of a day is less than a millisecond. Day and Clock (0.5) are exact and are
    // compared more strictly.
    EXPECT_NEAR(t.When, DateOf(2024, 3, 1) + TimeOf(13, 45, 30), 1e-8);
    EXPECT_DOUBLE_EQ(t.Day, DateOf(2024, 3, 1));
    EXPECT_DOUBLE_EQ(t.Clock, 0.5);
    EXPECT_EQ(t.Colour, 0x00112233);
    EXPECT_EQ(S(t.Name), "a<b&c"); // outer blanks are lost, inner ones kept
    EXPECT_EQ(S(t.Raw), "<b>bold</b>");
    EXPECT_EQ(S(t.Mime), "Hi+/");
    EXPECT_EQ(t.Names, (QList<QByteArray>{"one", "two words", "x,y"}));
    EXPECT_EQ(t.Point.X, 3);
    EXPECT_EQ(t.Point.Y, 4);
    EXPECT_EQ(t.Value, TVariant::FromString("a<b"));
    EXPECT_EQ(t.Fixed, 7); // read-only: not set from the file
}

TEST(XMLSerializer, EveryByteRoundTripsInAString)
{
    QByteArray all;
    for (int c = 1; c <= 255; ++c)
        all += char(c);
    // Reading trims blanks and control characters at the ends, even when they were written as
    // references. Without the brackets the bytes 1 to 32 at the start would be lost.
    const QByteArray value = "[" + all + "]";
    TTest_XML_Object doc;
    doc.Alarms.AddAs<TAlarm_Collection_Item>()->Description = value;
    const QByteArray xml = doc.ToXML();
    // The cast makes a failing high byte print as 128 to 255, also where char is signed. Such
    // bytes fail the range test either way, being negative or above 0x7E.
    for (char c : xml) // only printable ASCII reaches the file
        ASSERT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << int(quint8(c));
    TTest_XML_Object back(xml);
    ASSERT_EQ(back.Alarms.Count(), 1);
    EXPECT_EQ(back.Alarms.ItemAs<TAlarm_Collection_Item>(0)->Description, value);
}

TEST(XMLSerializer, EveryByteRoundTripsInACharacter)
{
    // A character is not trimmed as a string is: a lone blank or tab has to come back as itself. A
    // new pair of items for each value keeps an earlier result from hiding a failed read.
    for (int c = 1; c <= 255; ++c) {
        TAll_Kinds_Collection_Item item;
        item.Letter = char(c);
        TAll_Kinds_Collection_Item back;
        back.FromXML(item.ToXML());
        EXPECT_EQ(quint8(back.Letter), c);
    }
}

TEST(XMLSerializer, EscapeKeepsOnlyTheSafeSet)
{
    // Whatever is not in this list becomes a reference with two upper-case hex digits, padded with
    // a zero: a tab is "&#x09;". Quotes, "+", "&" and the angle brackets are among the characters
    // left out.
    const QByteArray safe = " !,-./0123456789:;=ABCDEFGHIJKLMNOPQRSTUVWXYZ[\\]_abcdefghijklmnopqrstuvwxyz";
    for (int c = 1; c <= 255; ++c) {
        const QByteArray one(1, char(c));
        const QByteArray expected = safe.contains(char(c))
                                        ? one
                                        : "&#x" + QByteArray::number(c, 16).toUpper().rightJustified(2, '0') + ";";
        EXPECT_EQ(S(XMLEscape(one)), S(expected)) << c;
    }
    EXPECT_EQ(S(XMLEscape("a<b&c+d\xE9")), "a&#x3C;b&#x26;c&#x2B;d&#xE9;");
    // The length is given because a QByteArray made from the literal alone would end at the zero
    // byte and be empty.
    EXPECT_EQ(S(XMLEscape(QByteArray("\0x", 2))), "&#x00;x");
}

TEST(XMLSerializer, UnescapeRules)
{
    // A reference takes six characters: "&#x", two digits and one closing character of any kind.
    // CDATA marks take nine and three, so the shortest complete section has twelve, and
    // "<![CDATA[ab" with eleven yields nothing.
    struct Case { QByteArray in; QByteArray out; };
    const Case cases[] = {
        {"a&#x3C;b&#x26;c", "a<b&c"},
        {"&#x41z", "A"},                 // any character after the digits is consumed
        {"x&#x41;", "xA"},
        {"&#x3c;", "<"},                 // lower-case digits
        {"&#x41", "&#x41"},              // five characters: only trimmed
        {"  in ner  ", "in ner"},
        {"\t\r\nx\x01", "x"},
        {"&#x20;x&#x20;", "x"},           // decoded blanks at the ends are trimmed too
        {"&#xZZ;", "&#xZZ;"},            // not a reference: kept
        {"&#x26;#x41;", "&#x41;"},       // a decoded "&" is not examined again
        {"<![CDATA[x y]]>", "x y"},
        {"<![cdata[ x ]]>", " x "},      // CDATA keeps its blanks
        {"<![CDATA[ab", ""},             // too short for the end mark
        {"\xE9\xFF", "\xE9\xFF"},         // high bytes are not trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(XMLUnescape(c.in)), S(c.out)) << S(c.in);
}

TEST(XMLSerializer, CDATAElementReadsUntrimmed)
{
    TAll_Kinds_Collection_Item item;
    // The same kind of content goes to two string properties: Name is decoded, so its marks
    // vanish, while Raw receives them as part of its value.
    item.FromXML("<Name><![CDATA[x y]]></Name>\r\n<Raw><![CDATA[raw]]></Raw>");
    EXPECT_EQ(S(item.Name), "x y");
    EXPECT_EQ(S(item.Raw), "<![CDATA[raw]]>"); // XMLString takes the content as it is
    // Tags and "&amp;" inside the section are plain text: they neither end the element nor get
    // decoded.
    item.FromXML("<Name><![CDATA[ <a>&amp; ]]></Name>");
    EXPECT_EQ(S(item.Name), " <a>&amp; ");
}

TEST(XMLSerializer, ValueRules)
{
    TAll_Kinds_Collection_Item item;
    // One item is carried through the whole test, and some checks rest on earlier blocks: the
    // shape set to shSquare below is what an unknown identifier must later leave in place.
    item.Count = 5;
    item.Name = "keep";
    item.FromXML("<Count></Count><Name></Name>"); // empty content leaves values alone
    EXPECT_EQ(item.Count, 5);
    EXPECT_EQ(S(item.Name), "keep");

    // Element names, enumeration identifiers and booleans match in any letter case, and "$" starts
    // a hexadecimal number, so $1F is 31.
    item.FromXML("<count>$1F</count><NAME>x</NAME><shape>SHSQUARE</shape><Flag>false</Flag>");
    EXPECT_EQ(item.Count, 31);
    EXPECT_EQ(S(item.Name), "x");
    EXPECT_EQ(item.Shape, shSquare);
    EXPECT_FALSE(item.Flag);

    // Both hex prefixes are accepted, and eight digits may use the sign bit. Tiny has one byte, so
    // 300 is reduced to 300 - 256 = 44 without an error.
    item.FromXML("<Count>0x10</Count><Serial>$FFFFFFFE</Serial><Tiny>300</Tiny>");
    EXPECT_EQ(item.Count, 16);
    EXPECT_EQ(item.Serial, 0xFFFFFFFEu);
    EXPECT_EQ(item.Tiny, 44); // the 32-bit value cut to the field's size

    // Neither an unknown identifier nor an element that matches no property raises an error; both
    // are passed over.
    item.FromXML("<Shape>shTriangle</Shape><Unknown>1</Unknown>");
    EXPECT_EQ(item.Shape, shSquare); // an unknown identifier changes nothing

    item.FromXML("<Colour>$FF0000</Colour>");
    EXPECT_EQ(item.Colour, 0x0000FF); // red
    // Only three bytes are written, red first, so 0xAA0000FF loses its 0xAA and gives the same
    // text as plain red.
    item.Colour = qint32(0xAA0000FF);
    EXPECT_TRUE(item.ToXML().contains("<Colour>$FF0000</Colour>")); // the top byte is not written

    // Blanks around a quoted item are dropped, a doubled quote inside quotes stands for one, and a
    // comma at the end adds an empty fourth item.
    item.FromXML("<Names>a, \"b c\" ,\"d\"\"e\",</Names>");
    EXPECT_EQ(item.Names, (QList<QByteArray>{"a", "b c", "d\"e", ""}));
    // A list with one empty string must differ from an empty list after a round trip. As empty
    // content sets nothing, the string needs a visible text of its own.
    item.Names = {""};
    TAll_Kinds_Collection_Item back;
    back.FromXML(item.ToXML());
    EXPECT_EQ(back.Names, QList<QByteArray>{""});

    // A value with no calendar date is written as a plain number instead of stopping the save.
    item.When = std::nan("");
    item.Day = 1e300;
    EXPECT_TRUE(item.ToXML().contains("<When>NAN</When>"));
    EXPECT_TRUE(item.ToXML().contains("<Day>1E300</Day>"));
}

TEST(XMLSerializer, CollectionsKeepTheirOwnItems)
{
    // Five elements here look like alarms, yet three count. Both collections use the same item
    // name, so items must be taken from the direct children of each collection, not searched for
    // in the whole text. Item names match by exact case, unlike property and root names.
    const QByteArray xml =
        "<Test_XML_Object><OldAlarms><Alarm_><LogCode>7</LogCode>"
        "<Extra><Alarm_><LogCode>99</LogCode></Alarm_></Extra></Alarm_>\r\n</OldAlarms>\r\n"
        "<Alarms><Alarm_><LogCode>1</LogCode></Alarm_><alarm_><LogCode>2</LogCode></alarm_>"
        "<Alarm_><LogCode>3</LogCode></Alarm_></Alarms></Test_XML_Object>";
    TTest_XML_Object doc(xml);
    ASSERT_EQ(doc.OldAlarms.Count(), 1); // the nested "Alarm_" is skipped whole
    EXPECT_EQ(doc.OldAlarms.ItemAs<TAlarm_Collection_Item>(0)->LogCode, 7);
    ASSERT_EQ(doc.Alarms.Count(), 2);    // "alarm_" is no item name
    EXPECT_EQ(doc.Alarms.ItemAs<TAlarm_Collection_Item>(1)->LogCode, 3);
}

TEST(XMLSerializer, DocumentPrologue)
{
    // The value -1 marks a document that was not accepted: such a text leaves the object as it was
    // and raises no error. The sibling case also shows that Left is taken from inside the right
    // root, 9 and not 1.
    struct Case { const char* name; QByteArray xml; int left; };
    const Case cases[] = {
        {"declaration", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<Test_XML_Object><Left>5</Left></Test_XML_Object>", 5},
        {"doctype", "<?xml version=\"1.0\"?>\r\n<!DOCTYPE Test_XML_Object [\r\n<!ELEMENT Left (#PCDATA)>\r\n]>\r\n"
                    "<Test_XML_Object><Left>6</Left></Test_XML_Object>", 6},
        {"any case", "<test_xml_object><Left>8</Left></test_xml_object>", 8},
        {"after a sibling", "<Other><Left>1</Left></Other><Test_XML_Object><Left>9</Left></Test_XML_Object>", 9},
        {"doctype without ]>", "<!DOCTYPE Test_XML_Object>\r\n<Test_XML_Object><Left>5</Left></Test_XML_Object>", -1},
        {"comment first", "<!-- saved -->\r\n<Test_XML_Object><Left>5</Left></Test_XML_Object>", -1},
        {"attributes", "<Test_XML_Object a=\"1\"><Left>5</Left></Test_XML_Object>", -1},
        {"empty", "", -1},
        {"no root", "<Left>5</Left>", -1},
    };
    for (const Case& c : cases) {
        // A new object for each case, so that a value from the case before can't pass for a
        // result.
        TTest_XML_Object doc;
        doc.Left = -1;
        doc.FromXML(c.xml);
        EXPECT_EQ(doc.Left, c.left) << c.name;
    }
}

TEST(XMLSerializer, ReadingStopsAtATruncatedElement)
{
    TTest_XML_Object doc;
    doc.Top = 1;
    // Takes the properties without a root element. What was read before the cut stays set, so a
    // truncated text leaves the object partly updated, with no exception to tell the caller.
    doc.PropertiesFromXML("<Left>5</Left>\r\n<Top>7");
    EXPECT_EQ(doc.Left, 5);
    EXPECT_EQ(doc.Top, 1);
}

// ---- Errors ------------------------------------------------------------------------

TEST(XMLSerializer, ConversionErrorsNameTheElement)
{
    // Each level wraps the message from below in parentheses and adds its own part: the bad
    // LogCode is first named by its element, then by the property Alarms that holds the item.
    // 4294967296 is 2 to the power of 32, the first number that no longer fits 32 bits.
    struct Case { QByteArray xml; const char* message; };
    const Case cases[] = {
        {"<Left>abc</Left>", "('abc' is not a valid integer value)Error Processing XML - Left"},
        {"<Left>4294967296</Left>", "('4294967296' is not a valid integer value)Error Processing XML - Left"},
        {"<Alarms><Alarm_><LogCode>x</LogCode></Alarm_></Alarms>",
         "(('x' is not a valid integer value)Error Processing XML - LogCode)Error with property - Alarms"},
        {"<Things><All_Kinds_><Ratio>1.5.2</Ratio></All_Kinds_></Things>",
         "(('1.5.2' is not a valid floating point value)Error Processing XML - Ratio)Error with property - Things"},
        {"<Things><All_Kinds_><When>31/02/2024</When></All_Kinds_></Things>",
         "(('31/02/2024' is not a valid date and time)Error Processing XML - When)Error with property - Things"},
        {"<Things><All_Kinds_><Mime>!!</Mime></All_Kinds_></Things>",
         "(('!!' is not valid Base64 text)Error Processing XML - Mime)Error with property - Things"},
    };
    for (const Case& c : cases) {
        TTest_XML_Object doc;
        try {
            doc.PropertiesFromXML(c.xml);
            // Reached only if the reading returned normally, which would mean that the bad value
            // was accepted.
            ADD_FAILURE() << "no error for " << S(c.xml);
        } catch (const EXMLException& e) {
            EXPECT_EQ(S(e.Message()), c.message);
        }
    }
}

TEST(XMLSerializer, DamagedDocumentsNeverCrash)
{
    TTest_XML_Object doc;
    FillGolden(doc);
    FillAllKinds(*doc.Things.AddAs<TAll_Kinds_Collection_Item>());
    const QByteArray good = doc.ToXML();
    int errors = 0;
    // Only EXMLException counts as a proper refusal. An exception of another type leaves the
    // lambda and makes the test fail, so conversion errors have to arrive wrapped.
    auto tryRead = [&](const QByteArray& text) {
        try {
            TTest_XML_Object back(text);
        } catch (const EXMLException&) {
            ++errors;
        }
    };
    // Five damaged texts per position: cut off there, one byte removed, and that byte replaced by
    // each of three markup characters. Removal works on a copy, as remove changes the array it is
    // called on.
    for (qsizetype i = 0; i < good.size(); ++i) {
        tryRead(good.left(i));
        tryRead(QByteArray(good).remove(i, 1));
        for (char c : {'<', '>', '/'}) {
            QByteArray bad = good;
            bad[i] = c;
            tryRead(bad);
        }
    }
    // The fixed seed repeats the same damage in every run, so a failure can be reproduced. Each
    // text gets up to eight changed bytes, zero bytes included.
    QRandomGenerator rng(1234);
    for (int n = 0; n < 300; ++n) {
        QByteArray bad = good;
        for (int k = 0; k < 8; ++k)
            bad[rng.bounded(int(bad.size()))] = char(rng.bounded(256));
        tryRead(bad);
    }
    EXPECT_GT(errors, 0); // some of them are reported, none crashes
}

// ---- Formats -----------------------------------------------------------------------

TEST(XMLFormats, FloatText)
{
    // Numbers keep 15 significant digits, so a third ends after fifteen threes. The exponent form
    // starts at 1E15 and is also used for 0.00001, while 0.0001 is still written out.
    struct Case { double v; const char* text; };
    const Case cases[] = {
        {0, "0"}, {1.5, "1.5"}, {-2.25, "-2.25"}, {1e20, "1E20"}, {1e15, "1E15"},
        {1e14, "100000000000000"}, {0.0001, "0.0001"}, {0.00001, "1E-5"}, {1.0 / 3, "0.333333333333333"},
        {123456789012345678.0, "1.23456789012346E17"}, {-1.5e-7, "-1.5E-7"}, {100, "100"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(S(XMLFloatToText(c.v)), c.text);
        // The tolerance grows with the value to allow for the digits cut off; for 0 it is 0, so
        // zero has to come back exactly.
        EXPECT_NEAR(XMLTextToFloat(c.text), c.v, std::fabs(c.v) * 1e-14);
    }
    EXPECT_TRUE(std::isnan(XMLTextToFloat(XMLFloatToText(std::nan("")))));
    for (const char* bad : {"", "1.2.3", "abc", "1e", "--1", "1,5"})
        EXPECT_THROW(XMLTextToFloat(bad), EConvertError) << bad;

    // Has to stand before the separator is changed. The text "1,5", refused just above, is valid
    // afterwards.
    FormatGuard guard;
    XMLFormatSettings().DecimalSeparator = ',';
    EXPECT_EQ(S(XMLFloatToText(1.5)), "1,5");
    EXPECT_DOUBLE_EQ(XMLTextToFloat("1,5"), 1.5);
}

TEST(XMLFormats, DateAndTimeText)
{
    const double day = DateOf(2024, 3, 1);
    EXPECT_EQ(S(XMLDateTimeToText(day)), "01/03/2024"); // midnight: no time
    EXPECT_EQ(S(XMLDateTimeToText(day + TimeOf(9, 5, 7))), "01/03/2024 09:05:07");
    // In a negative value the fraction still counts forward from midnight: -1 is 29/12/1899 and
    // 0.25 adds six hours. Plain arithmetic would land on 28/12/1899 at 18:00.
    EXPECT_EQ(S(XMLDateTimeToText(-1.25)), "29/12/1899 06:00:00");
    EXPECT_EQ(S(XMLDateToText(0)), "30/12/1899");
    EXPECT_EQ(S(XMLTimeToText(day + 0.75)), "18:00:00");

    // Reading is more lenient than writing: single digits, a two-digit year, missing seconds,
    // outer blanks and am/pm are accepted. 12:00 am is midnight, and a time alone gives just the
    // fraction.
    struct Case { const char* text; double v; };
    const Case cases[] = {
        {"01/03/2024", day},
        {"1/3/2024 9:05", day + TimeOf(9, 5, 0)},
        {" 01/03/24 23:59:59 ", day + TimeOf(23, 59, 59)},
        {"01/03/2024 1:00 PM", day + TimeOf(13, 0, 0)},
        {"01/03/2024 12:00 am", day},
        {"29/12/1899 06:00:00", -1.25},
        {"10:30", TimeOf(10, 30, 0)},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(XMLTextToDateTime(c.text), c.v, 1e-9) << c.text;
    for (const char* bad : {"", "31/02/2024", "01/13/2024", "01/03/2024 24:00", "01/03/2024 10:60", "x", "01/03/2024 x"})
        EXPECT_THROW(XMLTextToDateTime(bad), EConvertError) << bad;

    FormatGuard guard;
    // The pattern also rules the reading: 3/1/2024 is now 1 March, where the default order would
    // make it 3 January. Month is "m" and minute "n", so the two can't be confused.
    XMLFormatSettings().ShortDateFormat = "m/d/yyyy";
    XMLFormatSettings().LongTimeFormat = "h:nn:ss ampm";
    EXPECT_EQ(S(XMLDateTimeToText(day + TimeOf(13, 5, 0))), "3/1/2024 1:05:00 PM");
    EXPECT_NEAR(XMLTextToDateTime("3/1/2024 1:05:00 PM"), day + TimeOf(13, 5, 0), 1e-9);
    XMLFormatSettings().ShortDateFormat = "yyyy-mm-dd";
    XMLFormatSettings().DateSeparator = '-';
    EXPECT_EQ(S(XMLDateToText(day)), "2024-03-01");
    EXPECT_DOUBLE_EQ(XMLTextToDate("2024-03-01"), day);
}

TEST(XMLFormats, IntegerText)
{
    // Hex digits give the bit pattern, so $FFFFFFFF is -1, while the decimal 2147483648 is one
    // above the limit and is refused. Nine hex digits are too many, and a prefix needs at least
    // one digit.
    EXPECT_EQ(XMLTextToInt(" -2147483648 "), INT32_MIN);
    EXPECT_EQ(XMLTextToInt("$FFFFFFFF"), -1);
    EXPECT_EQ(XMLTextToInt64("9223372036854775807"), INT64_MAX);
    for (const char* bad : {"", "2147483648", "$100000000", "1 2", "0x", "12a"})
        EXPECT_THROW(XMLTextToInt(bad), EConvertError) << bad;
}

// ---- Files and streams ---------------------------------------------------------------

TEST(XMLFiles, SaveAndLoad)
{
    TempProgramFolders folders;
    const QString file = folders.DataFolder() + "doc.xml";
    TTest_XML_Object doc;
    FillGolden(doc);
    doc.SaveToFile(file);
    QFile f(file);
    // Reads the file with plain Qt calls, so an error shared by saving and loading can't cancel
    // itself out.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(S(f.readAll()), S(kGolden));
    f.close();

    TTest_XML_Object back;
    back.LoadFromFile(file);
    EXPECT_EQ(back.Alarms.Count(), 2);

    TTest_XML_Object missing;
    missing.Left = 42;
    // A missing file is no error and leaves the object unchanged.
    missing.LoadFromFile(folders.DataFolder() + "none.xml");
    EXPECT_EQ(missing.Left, 42);

    // Text ends at the first zero byte.
    QByteArray zero = "<Test_XML_Object><Left>3</Left></Test_XML_Object>";
    // Appended as a character: the string literal "\0" would add nothing, as it ends at once.
    zero += '\0';
    zero += "junk";
    folders.WriteDataFile("zero.xml", zero);
    EXPECT_EQ(S(LoadXMLTextFromFile(folders.DataFolder() + "zero.xml")),
              "<Test_XML_Object><Left>3</Left></Test_XML_Object>");

    // Unlike a missing file on loading, a path that can't be written is reported, so lost data
    // doesn't go unnoticed.
    EXPECT_THROW(doc.SaveToFile(folders.DataFolder() + "no/such/dir/doc.xml"), EXMLIOException);
}

TEST(XMLFiles, StreamsMustBeAssigned)
{
    try {
        SaveXMLTextToStream("x", nullptr);
        ADD_FAILURE();
    } catch (const EXMLIOException& e) {
        EXPECT_EQ(S(e.Message()), "Could not save to Stream: Stream is not assigned");
    }
    try {
        LoadXMLTextFromStream(nullptr);
        ADD_FAILURE();
    } catch (const EXMLIOException& e) {
        EXPECT_EQ(S(e.Message()), "Could not load from Stream: Stream is not assigned");
    }
    // After the first write the buffer stands at position 11. Saving goes back to 0 and replaces
    // three bytes without shortening the rest, and loading must return to 0 as well to see all
    // eleven.
    QBuffer buffer;
    buffer.open(QIODevice::ReadWrite);
    buffer.write("old old old");
    SaveXMLTextToStream("new", &buffer); // written from position 0
    EXPECT_EQ(S(LoadXMLTextFromStream(&buffer)), "new old old");
}

// ---- Items without classes -------------------------------------------------------------

TEST(XMLItems, ReadsLegacyItems)
{
    const QByteArray xml =
        "<Alarm_XML_Object><Alarm_Entries><Alarm_><AlarmCleared>True</AlarmCleared>\r\n"
        "<Category>cMajor</Category>\r\n<Date>01/03/2024 13:45:30</Date>\r\n<LogCode>-3</LogCode>\r\n"
        "<SlotID>4</SlotID>\r\n<Source_Description>Studio &#x26; Co</Source_Description>\r\n</Alarm_>\r\n"
        "<Alarm_><Category>cNone</Category>\r\n</Alarm_>\r\n<Other_><X>1</X></Other_>\r\n"
        "</Alarm_Entries>\r\n</Alarm_XML_Object>";
    // The three names are the path from root to list to item. Other_ lies in the same list but is
    // not returned.
    const QList<TXMLFields> items = ReadXMLItems(xml, "Alarm_XML_Object", "Alarm_Entries", "Alarm_");
    ASSERT_EQ(items.size(), 2);
    const TXMLFields& a = items[0];
    EXPECT_TRUE(a.Boolean("AlarmCleared"));
    // Field names match in any letter case here too.
    EXPECT_EQ(a.Enumeration("category", AlarmCategoryIdentifiers()), cMajor);
    EXPECT_NEAR(a.DateTime("Date"), DateOf(2024, 3, 1) + TimeOf(13, 45, 30), 1e-9);
    EXPECT_EQ(a.Integer("LogCode"), -3);
    EXPECT_EQ(a.Integer("SlotID"), 4);
    EXPECT_EQ(S(a.Text("Source_Description")), "Studio & Co");
    EXPECT_EQ(S(a.Raw("Source_Description")), "Studio &#x26; Co");
    EXPECT_FALSE(items[1].Has("SlotID"));
    // An absent field gives the default passed in, or false for a boolean, so callers need Has to
    // tell it from a stored value.
    EXPECT_EQ(items[1].Integer("SlotID", 9), 9);
    EXPECT_FALSE(items[1].Boolean("AlarmCleared"));

    EXPECT_TRUE(ReadXMLItems("<Alarm_XML_Object>", "Alarm_XML_Object", "Alarm_Entries", "Alarm_").isEmpty());
    EXPECT_TRUE(LoadXMLItems("/nonexistent/Alarm.xml", "A", "B", "C").isEmpty());
    // Reading keeps the text as it is; the conversion happens when a field is asked for. A bad
    // number therefore raises its error in Integer, not in ReadXMLItems.
    const QList<TXMLFields> bad = ReadXMLItems(
        "<R><L><I><N>zz</N></I></L></R>", "R", "L", "I");
    ASSERT_EQ(bad.size(), 1);
    EXPECT_THROW(bad[0].Integer("N"), EConvertError);
}
