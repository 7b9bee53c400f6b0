#include "platform/Ini_File.h"
#include "platform/Registry.h"
#include "Test_Environment.h"

#include <QFile>
#include <gtest/gtest.h>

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
