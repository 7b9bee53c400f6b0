/*
 * Tests the free helper functions of the settings code: model names, SIP address checks, time
 * text, running console programs, file sizes, folder deletion, version and memory queries. Most
 * tests just call a helper and compare its result, while the process and file tests work with real
 * child programs and temporary folders. Some state belongs to the whole process, namely the
 * console's lines and mirror switch and the application name, so the tests that touch it count
 * from a starting value or put the old one back.
 */
#include "Settings_Fixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <unistd.h>

TEST(UnitModels, NamesMapBackToTheirTypeAndUnknownGivesZenthar)
{
    ASSERT_EQ(QelUnitTypeCount, 12);
    EXPECT_STREQ(UnitModelNames[utKova], "Kova");
    EXPECT_STREQ(UnitModelNames[utZentharNG], "Zenthar NG");
    EXPECT_STREQ(UnitModelNames[utKovaAoIP], "Kova AoIP Card");
    EXPECT_STREQ(UnitModelNames[utBraidcaster], "Braidcaster");
    // The round trip also demands distinct names: if two types shared one, the lookup could return
    // only one of them and the other index would fail.
    for (int i = 0; i < QelUnitTypeCount; ++i)
        EXPECT_EQ(UnitTypeFromModelName(QString::fromLatin1(UnitModelNames[i])), TQelUnitType(i)) << i;
    // The match is exact, so a different case, an empty text or a trailing blank falls back to
    // utZenthar. A caller cannot tell that fallback from a real Zenthar.
    EXPECT_EQ(UnitTypeFromModelName("kova"), utZenthar);
    EXPECT_EQ(UnitTypeFromModelName(""), utZenthar);
    EXPECT_EQ(UnitTypeFromModelName("Kova "), utZenthar);
}

// One row of the table below: the text to check, whether peer-to-peer rules apply, and the
// expected verdict.
struct SipCase {
    QByteArray uri;
    bool peerToPeer;
    bool valid;
};

class SipUri : public ::testing::TestWithParam<SipCase> {};

TEST_P(SipUri, FollowsTheUserUriRules)
{
    const SipCase& c = GetParam();
    EXPECT_EQ(IsValidSipUri(c.uri, c.peerToPeer), c.valid) << c.uri.constData() << (c.peerToPeer ? " (p2p)" : "");
}

INSTANTIATE_TEST_SUITE_P(
    Settings, SipUri,
    ::testing::Values(SipCase{"sip:alice@studio.example", false, true},
                      SipCase{"SIP:ALICE@STUDIO.EXAMPLE", false, true},
                      SipCase{"Sip:alice@a.b.c.d", false, true},
                      SipCase{"sip:alice@studio", false, false},          // one label
                      SipCase{"sip:alice@studio-.example", false, false}, // label ends in '-'
                      SipCase{"sip:alice@studio.example-", false, false},
                      SipCase{"sip:alice@st--udio.example", false, true},
                      SipCase{"sip:alice@-studio.example", false, false},
                      SipCase{"sip:alice@studio..example", false, false},
                      SipCase{"sip:alice@studio.example.", false, false},
                      SipCase{"sip:alice@stu_dio.example", false, false},
                      SipCase{"sip:al ice@studio.example", false, false}, // blank in user part
                      SipCase{"sip:@studio.example", false, true},        // empty user part
                      SipCase{"sip:", false, false},
                      SipCase{"sip:alice", false, false},
                      SipCase{"sips:alice@studio.example", false, false},
                      SipCase{"alice@studio.example", false, false},
                      SipCase{"sip:a.b@studio.example", false, true},
                      SipCase{"sip:a..b@studio.example", false, false},
                      SipCase{"sip:a.@studio.example", false, false},
                      SipCase{"sip:a.\"b c\"@studio.example", false, false}, // quoted part never passes
                      SipCase{"sip:!#$%&'*+-=?^_`{|}~@studio.example", false, true},
                      SipCase{"sip:\xe9t\xe9@studio.example", false, true},   // 8-bit characters
                      SipCase{"sip:a\x7f@studio.example", false, false},
                      SipCase{"sip:a(b)@studio.example", false, false},
                      SipCase{"sip:a:b@studio.example", false, false},
                      SipCase{"sip:alice@10.1.2.3", false, true},  // numeric host: checked as an address
                      SipCase{"sip:alice@10.1.2.300", false, false},
                      SipCase{"sip:alice@127.0.0.1", false, false},
                      SipCase{"sip:alice@0.0.0.0", false, false},
                      SipCase{"sip:alice@studio.example", true, false}, // peer-to-peer needs an address
                      SipCase{"sip:alice@10.1.2.3", true, true},
                      SipCase{"sip:alice@10.1.2.256", true, false}));

// Looser than IsValidSipUri(): no user part, '@' or dotted host is needed, so "sip:x" passes. The
// prefix may be in any case and the whole address may stand in angle brackets.
TEST(SipServerAddress, NeedsSomethingAfterThePrefix)
{
    EXPECT_FALSE(IsValidSipServerAddress("SIP:"));
    EXPECT_FALSE(IsValidSipServerAddress(""));
    EXPECT_FALSE(IsValidSipServerAddress("proxy.example"));
    EXPECT_TRUE(IsValidSipServerAddress("sip:x"));
    EXPECT_TRUE(IsValidSipServerAddress("<sIp:proxy.example>"));
}

TEST(SecondsText, PadsToTwoDigitsAndKeepsLongerNumbers)
{
    // 3725 is 1 * 3600 + 2 * 60 + 5. Hours are not carried into days, so 360000 seconds give 100
    // hours.
    EXPECT_EQ(SecondsToText(3725), "01 hours, 02 minutes, 05 seconds");
    EXPECT_EQ(SecondsToText(360000), "100 hours, 00 minutes, 00 seconds");
    EXPECT_EQ(SecondsToText(0), "00 hours, 00 minutes, 00 seconds");
    EXPECT_EQ(SecondsToText(86399), "23 hours, 59 minutes, 59 seconds");
}

TEST(ConsoleProcess, ArgumentsReachTheProgramUnchanged)
{
    QByteArray output;
    int pieces = 0;
    // printf repeats its format for each remaining argument, so every argument comes back in its
    // own brackets. A shell in between would split "two words", expand $HOME and run ls; the last
    // "<>" shows that an empty argument is passed on too.
    const int code = RunConsoleProcess("printf", {"<%s>", "two words", "it's", "\"quoted\"", "$HOME;ls", ""},
                                       [&](const QByteArray& piece) {
                                           // Output may arrive in any number of pieces, so they
                                           // are joined before comparing, and only a minimum count
                                           // is checked.
                                           output += piece;
                                           ++pieces;
                                       });
    EXPECT_EQ(code, 0);
    EXPECT_GE(pieces, 1);
    EXPECT_EQ(output, "<two words><it's><\"quoted\"><$HOME;ls><>");
}

TEST(ConsoleProcess, ReturnsTheExitCodeAndTakesStandardError)
{
    QByteArray output;
    EXPECT_EQ(RunConsoleProcess("sh", {"-c", "echo out; echo err >&2; exit 3"},
                                [&](const QByteArray& piece) { output += piece; }),
              3);
    // Both streams reach the same callback. Only their presence is checked, not which of them
    // comes first.
    EXPECT_TRUE(output.contains("out\n"));
    EXPECT_TRUE(output.contains("err\n"));
    // No callback set: the program still runs.
    EXPECT_EQ(RunConsoleProcess("sh", {"-c", "echo ignored; exit 4"}), 4);
}

TEST(ConsoleProcess, OutputBecomesEightBitText)
{
    QByteArray output;
    // The program writes the two UTF-8 bytes C3 A9 for one character, and the callback receives
    // the single byte E9.
    RunConsoleProcess("printf", {"caf\xc3\xa9"}, [&](const QByteArray& piece) { output += piece; });
    EXPECT_EQ(output, "caf\xe9");
}

TEST(ConsoleProcess, MissingProgramGivesFileNotFoundAndNoOutput)
{
    bool called = false;
    // Shared by all the failing starts in this test, so the one check at the end covers each of
    // them.
    const auto callback = [&](const QByteArray&) { called = true; };
    EXPECT_EQ(RunConsoleProcess("/nonexistent/ConfigManager", {"-x"}, callback), ENOENT);
    EXPECT_EQ(RunConsoleProcess("no-such-program-for-settings-tests", {}, callback), ENOENT);
    EXPECT_EQ(RunConsoleProcess("", {}, callback), ENOENT);

    QTemporaryDir dir;
    const QString plain = dir.filePath("not-executable");
    QFile f(plain);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Without an execute bit the file is found but cannot be started, which must give EACCES
    // instead of ENOENT.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_EQ(RunConsoleProcess(plain, {}, callback), EACCES);
    EXPECT_FALSE(called);
}

TEST(ConsoleProcess, ATimeOutStopsAHangingProgram)
{
    // The warning expected below is still recorded in Lines(), but does not clutter the test
    // output.
    Console().SetMirrorToStderr(false);
    const int before = int(Console().Lines().size());
    // The last argument is the time limit. Left alone, sleep would end after ten seconds with 0,
    // so a non-zero result shows that it was cut short.
    EXPECT_NE(RunConsoleProcess("sleep", {"10"}, {}, 100), 0);
    ASSERT_EQ(int(Console().Lines().size()), before + 1);
    EXPECT_TRUE(Console().Lines().last().startsWith("Warning : Program sleep"));
    Console().SetMirrorToStderr(true);
}

TEST(FileSize, SixtyFourBitSizesOfSparseFiles)
{
    QTemporaryDir dir;
    const QString name = dir.filePath("big.dat");
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // Cut to 32 bits this size would read as 1073741841, that is 1 GiB + 17, so a lost upper half
    // cannot go unnoticed. Resizing leaves the file sparse, so it needs hardly any disk space.
    const qint64 size = 5LL * 1024 * 1024 * 1024 + 17; // over 4 GiB
    ASSERT_TRUE(f.resize(size));
    f.close();
    EXPECT_EQ(FileSizeOf(name), size);

    const QString twoGiB = dir.filePath("two.dat");
    QFile g(twoGiB);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    // 2147483648 is one more than a signed 32-bit number holds and would turn negative there, a
    // different mistake from the one the larger file catches.
    ASSERT_TRUE(g.resize(0x80000000LL)); // just past the signed 32-bit range
    g.close();
    EXPECT_EQ(FileSizeOf(twoGiB), 0x80000000LL);

    // A missing file and a folder both give 0, so a result of 0 does not prove that an empty file
    // exists.
    EXPECT_EQ(FileSizeOf(dir.filePath("missing.dat")), 0);
    EXPECT_EQ(FileSizeOf(dir.path()), 0);
}

TEST(FolderTree, DeletesEverythingButNeverFollowsLinks)
{
    // Lies outside the tree to be deleted and is reached only through links, so losing keep.txt
    // would mean that a link was followed.
    QTemporaryDir outside;
    const QString keep = outside.filePath("keep.txt");
    {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
    }
    QTemporaryDir base;
    const QString tree = base.filePath("Presets");
    ASSERT_TRUE(QDir().mkpath(tree + "/Presets1/deep"));
    // The dot file matters: a listing that leaves out hidden entries would miss it, and the folder
    // could then not be removed.
    for (const QString& name : {QString("/presetname.cfg"), QString("/.hidden"), QString("/Presets1/a.cfg"),
                                QString("/Presets1/deep/b.cfg")}) {
        QFile f(tree + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    }
    ASSERT_EQ(symlink(outside.path().toLocal8Bit().constData(), (tree + "/Presets1/link-to-dir").toLocal8Bit().constData()), 0);
    ASSERT_EQ(symlink(keep.toLocal8Bit().constData(), (tree + "/link-to-file").toLocal8Bit().constData()), 0);
    // The target does not exist, so an existence test that follows links would overlook this entry
    // and leave the folder non-empty.
    ASSERT_EQ(symlink("/nonexistent", (tree + "/dangling").toLocal8Bit().constData()), 0);

    EXPECT_TRUE(DeleteFolderTree(tree + "/"));
    EXPECT_FALSE(QFileInfo::exists(tree));
    EXPECT_TRUE(QFileInfo::exists(keep));

    // A link given as the folder itself goes, its target stays.
    const QString topLink = base.filePath("top-link");
    ASSERT_EQ(symlink(outside.path().toLocal8Bit().constData(), topLink.toLocal8Bit().constData()), 0);
    EXPECT_TRUE(DeleteFolderTree(topLink));
    // isSymLink() looks at the link itself, whereas QFileInfo::exists() would answer for its
    // target.
    EXPECT_FALSE(QFileInfo(topLink).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(keep));
}

TEST(FolderTree, RefusesEmptyRootAndMissingFolders)
{
    EXPECT_FALSE(DeleteFolderTree(""));
    EXPECT_FALSE(DeleteFolderTree("/"));
    EXPECT_FALSE(DeleteFolderTree("/nonexistent/settings-test-folder"));

    QTemporaryDir dir;
    const QString file = dir.filePath("plain.txt");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString fileLink = dir.filePath("file-link");
    ASSERT_EQ(symlink(file.toLocal8Bit().constData(), fileLink.toLocal8Bit().constData()), 0);
    EXPECT_FALSE(DeleteFolderTree(file)); // a file is no folder: it stays
    // Unlike the link to a folder in the test above, a link to a file is refused and stays in
    // place.
    EXPECT_FALSE(DeleteFolderTree(fileLink));
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_TRUE(QFileInfo(fileLink).isSymLink());
}

TEST(ExeVersion, ComesFromTheBuild)
{
    // The outputs start at 99 and true, so a value that GetExeVersion() does not fill in is likely
    // to show.
    quint16 major = 99, minor = 99, release = 99, build = 99;
    bool pre = true;
    ASSERT_TRUE(GetExeVersion(major, minor, release, build, pre));
    const QStringList parts = QString(QNMS_VERSION_TEXT).split('.');
    EXPECT_EQ(major, parts.value(0).toUInt());
    EXPECT_EQ(minor, parts.value(1).toUInt());
    EXPECT_EQ(release, parts.value(2).toUInt());
    // The fourth number is optional: a version text such as "2.5.1" has three parts and must give
    // build 0.
    EXPECT_EQ(build, parts.value(3, "0").toUInt());
    EXPECT_EQ(pre, QNMS_PRE_RELEASE != 0);
}

TEST(ManagementApplication, RecognisesTheTitles)
{
    EXPECT_TRUE(IsManagementApplicationTitle("QEL_GENERIC_CONTROL_SYSTEM"));
    EXPECT_TRUE(IsManagementApplicationTitle("qel_cms"));
    EXPECT_TRUE(IsManagementApplicationTitle("Network Management System"));
    // Letter case counts for this title, although "qel_cms" above passes in lower case. "QEL_CMS2"
    // shows that a title with something added is not accepted.
    EXPECT_FALSE(IsManagementApplicationTitle("Network management system"));
    EXPECT_FALSE(IsManagementApplicationTitle("QEL_CMS2"));
    EXPECT_FALSE(IsManagementApplicationTitle(""));

    // The name belongs to the whole process, and IsManagementApplication() depends on it, so it is
    // put back at the end for the tests that follow.
    const QString saved = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName("Studio Management System");
    EXPECT_TRUE(IsManagementApplication());
    QCoreApplication::setApplicationName("settings_tests");
    EXPECT_FALSE(IsManagementApplication());
    QCoreApplication::setApplicationName(saved);
}

TEST(Memory, AvailableWithinTotal)
{
    // The total is read once, but the available amount can change between two calls, so only its
    // bounds are checked and not an exact figure.
    const qint64 total = GetTotalPhysicalMemory();
    EXPECT_GT(total, 0);
    EXPECT_GE(GetAvailablePhysicalMemory(), 0);
    EXPECT_LE(GetAvailablePhysicalMemory(), total);
}
