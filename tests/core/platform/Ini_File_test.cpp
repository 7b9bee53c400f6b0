#include "platform/Ini_File.h"
#include "platform/Registry.h"
#include "Test_Environment.h"

#include <QFile>
#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#define INI_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INI_TEST_ASAN 1
#endif
#endif
#ifdef INI_TEST_ASAN
// The sanitizer's count of the heap in use (its allocator serves every
// allocation; not every compiler ships the header declaring it).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

using platform::TIniFile;

namespace {

const QByteArray kMixedCase =
    "; options\r\n"
    "[ConfigOptions]\r\n"
    "PollRate=20\r\n"
    "  TickRate =  0x20  \r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Empty=\r\n"
    "Bad=12abc\r\n"
    "Negative=-5\r\n"
    "Dollar=$ff\r\n"
    "[appearance]\r\n"
    "AppName=My NMS\r\n"
    "[ConfigOptions]\r\n"
    "PollRate=99\r\n";

} // namespace

TEST(IniFile, ReadsWithProfileStringRules)
{
    TempProgramFolders folders;
    folders.WriteDataFile("t.ini", kMixedCase);
    TIniFile ini(folders.DataFolder() + "t.ini");

    struct Case { const char* section; const char* key; const char* expected; };
    const Case cases[] = {
        {"configoptions", "pollrate", "20"},     // first section and key win, any case
        {"CONFIGOPTIONS", "TICKRATE", "0x20"},   // trimmed
        {"ConfigOptions", "Quoted", "  spaced  "}, // quotes removed, inner blanks kept
        {"ConfigOptions", "Empty", ""},
        {"Appearance", "appname", "My NMS"},
        {"Appearance", "Missing", "<def>"},
        {"NoSuchSection", "AppName", "<def>"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<def>").toStdString(), c.expected)
            << c.section << "/" << c.key;

    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "PollRate", 7), 20);
    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "TickRate", 7), 32);
    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "Bad", 7), 7);
    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "Empty", 7), 7);
    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "Negative", 7), -5);
    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "Dollar", 7), 255);
    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "Missing", 7), 7);
    EXPECT_TRUE(ini.ReadBool("ConfigOptions", "PollRate", false));
    EXPECT_FALSE(ini.ReadBool("ConfigOptions", "Missing", false));
    EXPECT_TRUE(ini.SectionExists("APPEARANCE"));
}

// The edges of the line rules: what is read, what is listed, and how names
// of Latin-1 text fold.
TEST(IniFile, LinesAndNamesReadAsTheProfileStringFunctionsReadThem)
{
    TempProgramFolders folders;
    folders.WriteDataFile("e.ini",
        "Before=1\n"
        "[Edges] trailing text\n"
        "Single='  quoted  '\n"
        "Lone=\"\n"
        "Mixed=\"a'\n"
        "Key=first\n"
        "KEY=second\n"
        " = no name\n"
        "no equals sign\n"
        "\t; Commented=1\n"
        "Eq=a=b\n"
        "[ \xc4rger ]\n"
        "\xb5=micro\n"
        "K=plain\n"
        "[Open\n"
        "O=1\n"
        "[edges]\n"
        "Later=1\n"
        "[]\n"
        "Unnamed=1");
    TIniFile ini(folders.DataFolder() + "e.ini");

    const struct {
        QString Section;
        QString Key;
        const char* Expected;
    } cases[] = {
        { "", "Before", "<def>" },                  // before any section: not read
        { "EDGES", "single", "  quoted  " },       // single quotes go as well
        { "edges", "Lone", "\"" },                  // one quote is no pair
        { "edges", "Mixed", "\"a'" },
        { "edges", "key", "first" },               // the first of a key wins
        { "edges", "", "no name" },
        { "edges", "no equals sign", "<def>" },
        { "edges", "Commented", "<def>" },
        { "edges", "Eq", "a=b" },
        { "edges", "Later", "<def>" },              // a later section of the name is not read
        { QString::fromUtf8("\u00e4rger"), QString::fromUtf8("\u039c"), "micro" }, // Latin-1 letters fold
        { QString::fromUtf8("\u00c4RGER"), QString::fromUtf8("\u212a"), "plain" }, // the Kelvin sign folds to k
        { "open", "o", "1" },                       // a header without its bracket
        { "", "unnamed", "1" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ini.ReadString(c.Section, c.Key, "<def>").toStdString(), c.Expected)
            << c.Section.toStdString() << "/" << c.Key.toStdString();

    EXPECT_EQ(ini.ReadSections(),
        QStringList({ "Edges", QString::fromLatin1("\xc4rger"), "Open", "edges", "" }));
    EXPECT_EQ(ini.ReadSection("EDGES"), QStringList({ "Single", "Lone", "Mixed", "Key", "KEY", "", "Eq" }));
    EXPECT_TRUE(ini.SectionExists(""));
    EXPECT_FALSE(ini.ValueExists("Edges", "Before"));
}

TEST(IniFile, MissingFileGivesDefaults)
{
    TIniFile ini("/nonexistent/dir/none.ini");
    EXPECT_EQ(ini.ReadString("A", "B", "not found [A],B="), "not found [A],B=");
    EXPECT_EQ(ini.ReadInteger("A", "B", 3), 3);
}

TEST(IniFile, ValuesAreCutAt2047Characters)
{
    TempProgramFolders folders;
    folders.WriteDataFile("long.ini", "[S]\r\nK=" + QByteArray(3000, 'x') + "\r\n");
    TIniFile ini(folders.DataFolder() + "long.ini");
    EXPECT_EQ(ini.ReadString("s", "k", "").size(), 2047);
}

TEST(IniFile, WritingKeepsOtherLinesAndReplacesInPlace)
{
    TempProgramFolders folders;
    folders.WriteDataFile("w.ini", kMixedCase);
    TIniFile ini(folders.DataFolder() + "w.ini");
    ASSERT_TRUE(ini.WriteString("CONFIGOPTIONS", "POLLRATE", "15"));
    ASSERT_TRUE(ini.WriteString("Appearance", "NewKey", "v"));
    ASSERT_TRUE(ini.WriteInteger("Fresh", "Number", 42));

    EXPECT_EQ(ini.ReadInteger("ConfigOptions", "PollRate", 0), 15);
    EXPECT_EQ(ini.ReadString("Appearance", "NewKey", ""), "v");
    EXPECT_EQ(ini.ReadString("Appearance", "AppName", ""), "My NMS");
    EXPECT_EQ(ini.ReadInteger("fresh", "number", 0), 42);

    QFile f(folders.DataFolder() + "w.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("; options\r\n[ConfigOptions]\r\nPOLLRATE=15\r\n"));
    EXPECT_TRUE(text.contains("AppName=My NMS\r\nNewKey=v\r\n"));
    EXPECT_TRUE(text.endsWith("[Fresh]\r\nNumber=42\r\n"));
}

// Several keys in one replace: new and existing keys of one section, the
// section made when missing, every other line kept.
TEST(IniFile, SeveralKeysGoInOneWrite)
{
    TempProgramFolders folders;
    folders.WriteDataFile("m.ini", kMixedCase);
    TIniFile ini(folders.DataFolder() + "m.ini");
    ASSERT_TRUE(ini.WriteStrings("configoptions", { { "pollrate", "1" }, { "Added", "2" }, { "EMPTY", "3" } }));
    ASSERT_TRUE(ini.WriteStrings("Unit7", { { "A", "x" }, { "B", "y" } }));
    QFile f(folders.DataFolder() + "m.ini");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(),
        "; options\r\n[ConfigOptions]\r\npollrate=1\r\n  TickRate =  0x20  \r\nQuoted=\"  spaced  \"\r\n"
        "EMPTY=3\r\nBad=12abc\r\nNegative=-5\r\nDollar=$ff\r\nAdded=2\r\n[appearance]\r\nAppName=My NMS\r\n"
        "[ConfigOptions]\r\nPollRate=99\r\n\r\n[Unit7]\r\nA=x\r\nB=y\r\n");
}

TEST(IniFile, LatinOneBytesSurviveARoundTrip)
{
    TempProgramFolders folders;
    TIniFile ini(folders.DataFolder() + "l1.ini");
    QString value;
    for (int c = 0x20; c <= 0xFF; ++c)
        if (c != 0x7F)
            value += QChar(c);
    value = value.trimmed();
    ASSERT_TRUE(ini.WriteString("S", "K", value));
    EXPECT_EQ(ini.ReadString("S", "K", ""), value);
}

TEST(Registry, SubkeysAreSectionsAndNamesIgnoreCase)
{
    TempProgramFolders folders;
    using platform::TRegistryKey;
    EXPECT_TRUE(TRegistryKey::FileName().startsWith(folders.ConfigFolder()));
    EXPECT_EQ(TRegistryKey::ReadInteger("GUI", "Log Update Time", 60), 60);
    EXPECT_FALSE(TRegistryKey::ValueExists("GUI", "Log Update Time"));

    ASSERT_TRUE(TRegistryKey::WriteInteger("GUI", "Log Update Time", 30));
    ASSERT_TRUE(TRegistryKey::WriteBool("AudibleAlarms", "CriticalLoop", true));
    ASSERT_TRUE(TRegistryKey::WriteString("Login", "LastUser", "Operator One"));
    EXPECT_EQ(TRegistryKey::ReadInteger("gui", "LOG UPDATE TIME", 60), 30);
    EXPECT_TRUE(TRegistryKey::ReadBool("audiblealarms", "criticalloop", false));
    EXPECT_EQ(TRegistryKey::ReadString("LOGIN", "lastuser", "Administrator"), "Operator One");
    EXPECT_EQ(TRegistryKey::ReadString("Login", "Other", "Administrator"), "Administrator");

    QFile f(TRegistryKey::FileName());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().contains("[AudibleAlarms]\r\nCriticalLoop=1\r\n"));
}

namespace {

// The heap in use, as the allocator counts it.
qint64 HeapInUse()
{
#ifdef INI_TEST_ASAN
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
#endif
}

} // namespace

// A file of many sections or keys, as a damaged or hostile file may be:
// its kept parse costs a few times its size and every look-up answers as
// before. One hash table per section made 5 MB of one-key sections cost
// about 1.1 GB (the program's start took seconds, and minutes at 50 MB).
TEST(IniFile, AFileOfManySectionsOrKeysCostsAFewTimesItsSize)
{
    TempProgramFolders folders;
    constexpr qsizetype Size = 5 * 1024 * 1024;
    const QByteArray options = "[ConfigOptions]\r\nPollRate=7\r\n";
    struct Lookup {
        QString Section;
        QString Key;
        QString Expected;
    };
    struct Case {
        const char* Name;
        QByteArray Text;
        QList<Lookup> Lookups;
        qsizetype Sections; // listed by ReadSections
        int Times = 5; // the heap the parse keeps, at most this many times the file
    };
    QList<Case> cases;
    {
        QByteArray text = options;
        int n = 0;
        while (text.size() < Size) {
            const QByteArray number = QByteArray::number(++n);
            text += '[' + number + "]\r\nk=" + number + "\r\n";
        }
        const QString last = QString::number(n);
        cases.append({ "one-key sections", text,
            { { "configoptions", "POLLRATE", "7" }, { "1", "K", "1" }, { "77777", "k", "77777" }, { last, "k", last },
                { QString::number(n + 1), "k", "<def>" }, { "1", "v", "<def>" } },
            n + 1 });
    }
    {
        QByteArray text = options + "[Keys]\r\n";
        int n = 0;
        while (text.size() < Size / 2) {
            const QByteArray number = QByteArray::number(++n);
            text += "Key" + number + '=' + number + "\r\n";
        }
        for (int i = 1; i <= n; ++i)
            text += "KEY" + QByteArray::number(i) + "=again\r\n";
        cases.append({ "one section of many keys, each twice", text,
            { { "ConfigOptions", "PollRate", "7" }, { "keys", "key1", "1" }, { "KEYS", "KEY" + QString::number(n), QString::number(n) },
                { "Keys", "key0", "<def>" } },
            2 });
    }
    {
        QByteArray text = options;
        int n = 0;
        while (text.size() < Size) {
            text += "[Same]\r\nK" + QByteArray::number(n % 3) + '=' + QByteArray::number(n + 1) + "\r\n";
            ++n;
        }
        cases.append({ "one section name many times", text,
            { { "same", "k0", "1" }, { "SAME", "K1", "<def>" }, { "ConfigOptions", "PollRate", "7" } }, n + 1 });
    }
    {
        // The entry that costs most for its size: 16 bytes of places for
        // its name and value and 8 in its section's key index, for a line
        // of two bytes.
        QByteArray text = options + "[Empty]\r\n";
        while (text.size() < Size)
            text += "=\n";
        text += "Last=1\n";
        cases.append({ "one section of two-byte lines", text,
            { { "empty", "", "" }, { "EMPTY", "last", "1" }, { "ConfigOptions", "PollRate", "7" }, { "Empty", "k", "<def>" } },
            2, 14 });
    }
    // Each file its own, all still before the first read.
    for (qsizetype i = 0; i < cases.size(); ++i)
        folders.WriteDataFile(QString("big%1.ini").arg(i), cases[i].Text);
    ASSERT_TRUE(WaitUntilFileIsStill(folders.DataFolder() + QString("big%1.ini").arg(cases.size() - 1)));
    for (qsizetype i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.Name);
        const TIniFile ini(folders.DataFolder() + QString("big%1.ini").arg(i));
        const qint64 before = HeapInUse();
        EXPECT_EQ(ini.ReadString(c.Lookups[0].Section, c.Lookups[0].Key, "<def>"), c.Lookups[0].Expected);
        const qint64 kept = HeapInUse() - before;
        EXPECT_LE(kept, c.Times * c.Text.size()) << kept << " bytes kept for a file of " << c.Text.size();
        for (const Lookup& l : c.Lookups)
            EXPECT_EQ(ini.ReadString(l.Section, l.Key, "<def>"), l.Expected)
                << l.Section.toStdString() << "/" << l.Key.toStdString();
        EXPECT_EQ(ini.ReadSections().size(), c.Sections);
    }
}
