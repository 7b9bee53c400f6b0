// The recent-dials file: its line format with golden bytes, reading lines
// back (quotes, blanks, short lines), the newest-first list of at most 20
// with case-only duplicates moved to the top, and the file's load and save
// with their errors.
#include "cassedo_tallisar/CassedoTallisar_Recent_Dials.h"

#include "Test_Environment.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TLookUpEntry Entry(const QByteArray& name, const QByteArray& location)
{
    TLookUpEntry e;
    ClearLookUpEntry(e);
    e.Valid = 1;
    e.NAME = name;
    e.LOCATION = location;
    return e;
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

QByteArray Line(int n)
{
    return TRecentDialsLoader::FormatLine(Entry("Name " + QByteArray::number(n), "Loc"));
}

TEST(RecentDials, LinesHaveFourteenFieldsWithTheProfileBare)
{
    TLookUpEntry e = Entry("Studio \"A\", London", "Bush House");
    e.IP_ADDR = "10.0.0.1";
    e.SetDial(1, "0207 946 0000");
    e.SetDial(8, "8");
    e.AUDIO_PROFILE = 12;
    e.CONTACT_NAME = "Jo";
    e.CONTACT_PHONE = "+44 1";
    EXPECT_EQ(TRecentDialsLoader::FormatLine(e),
        "\"Studio \"\"A\"\", London\",\"Bush House\",\"10.0.0.1\",\"0207 946 0000\",\"\",\"\",\"\",\"\",\"\",\"\","
        "\"8\",12,\"Jo\",\"+44 1\"");
    ClearLookUpEntry(e);
    EXPECT_EQ(TRecentDialsLoader::FormatLine(e), "\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",-1,\"\",\"\"");
}

// Every text, with quotes, commas, blanks, backslashes and Latin-1 letters,
// reads back as written.
TEST(RecentDials, AnEntryReadsBackUnchanged)
{
    TLookUpEntry e = Entry("O'Brien \"Bob\", \\Desk\\ ", " caf\xe9 ");
    e.ID = 77;
    e.IP_ADDR = "192.168.1.2";
    for (int channel = 1; channel <= 8; ++channel)
        e.SetDial(channel, "01 " + QByteArray::number(channel) + "\"\"");
    e.AUDIO_PROFILE = 24;
    e.CONTACT_NAME = "\"";
    e.CONTACT_PHONE = ",";
    TLookUpEntry back;
    ClearLookUpEntry(back);
    TRecentDialsLoader::ParseLine(TRecentDialsLoader::FormatLine(e), back);
    EXPECT_EQ(back.Valid, 1);
    EXPECT_EQ(back.ID, -1);
    EXPECT_EQ(back.NAME, e.NAME);
    EXPECT_EQ(back.LOCATION, e.LOCATION);
    EXPECT_EQ(back.IP_ADDR, e.IP_ADDR);
    EXPECT_EQ(back.DIAL, e.DIAL);
    EXPECT_EQ(back.AUDIO_PROFILE, 24);
    EXPECT_EQ(back.CONTACT_NAME, e.CONTACT_NAME);
    EXPECT_EQ(back.CONTACT_PHONE, e.CONTACT_PHONE);
}

TEST(RecentDials, ShortAndUnquotedLines)
{
    const QByteArray eleven = "\"A\",\"B\",\"1.1.1.1\",\"1\",\"2\",\"3\",\"4\",\"5\",\"6\",\"7\",\"8\"";
    TLookUpObj fresh;
    TRecentDialsLoader::ParseLine(eleven, fresh.Entry);
    EXPECT_EQ(fresh.Entry.AUDIO_PROFILE, 0);
    EXPECT_EQ(fresh.Entry.Dial(8), "8");
    TLookUpEntry cleared;
    ClearLookUpEntry(cleared);
    TRecentDialsLoader::ParseLine(eleven, cleared);
    EXPECT_EQ(cleared.AUDIO_PROFILE, -1);

    const struct {
        QByteArray Line;
        QByteArray Name, Location, Ip, Dial1;
        int Profile;
    } cases[] = {
        { "\"A\",B C,\"x\"", "A", "B", "C", "x", -1 },           // a blank ends an unquoted value
        { "  \"A\" , \"B\" ,\"c\",,", "A", "B", "c", "", -1 },   // blanks around commas; a final comma
        { "\"A\",\"B\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",x7,\"\",\"\"", "A", "B", "", "", -1 },
        { "\"A\",\"B\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",\"\",7,\"\",\"\"", "A", "B", "", "", 7 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Line.constData());
        TLookUpEntry e;
        ClearLookUpEntry(e);
        TRecentDialsLoader::ParseLine(c.Line, e);
        EXPECT_EQ(e.NAME, c.Name);
        EXPECT_EQ(e.LOCATION, c.Location);
        EXPECT_EQ(e.IP_ADDR, c.Ip);
        EXPECT_EQ(e.Dial(1), c.Dial1);
        EXPECT_EQ(e.AUDIO_PROFILE, c.Profile);
    }

    // Texts longer than 255 characters are cut where they are stored.
    TLookUpEntry e;
    TRecentDialsLoader::ParseLine("\"" + QByteArray(300, 'n') + "\"", e);
    EXPECT_EQ(e.NAME, QByteArray(255, 'n'));
}

TEST(RecentDials, TheListKeepsTwentyNewestFirst)
{
    QList<QByteArray> old25;
    for (int n = 1; n <= 25; ++n)
        old25.append(Line(n));

    // A hand-made file of 25 lines: 20 after the next addition, the new
    // line first and the first 19 old lines after it.
    TRecentDialsLoader loader;
    loader.Lines = old25;
    loader.AddEntry(Entry("New", "Place"), TRecentDialsLoader::MaxEntries);
    EXPECT_EQ(loader.Lines, QList<QByteArray> { TRecentDialsLoader::FormatLine(Entry("New", "Place")) } + old25.mid(0, 19));

    // A name and location differing only in letter case replace their line,
    // which moves to the top; the list keeps its length.
    TLookUpEntry again = Entry("NAME 7", "loc");
    again.IP_ADDR = "10.7.7.7";
    QList<QByteArray> twenty = old25.mid(0, 20);
    loader.Lines = twenty;
    loader.AddEntry(again, TRecentDialsLoader::MaxEntries);
    QList<QByteArray> expected = twenty;
    expected.removeAt(6);
    expected.prepend(TRecentDialsLoader::FormatLine(again));
    EXPECT_EQ(loader.Lines, expected);

    // Names are compared as stored: a blank makes another entry, and a new
    // pair on a full list drops the oldest.
    loader.Lines = twenty;
    loader.AddEntry(Entry("Name 7 ", "Loc"), TRecentDialsLoader::MaxEntries);
    EXPECT_EQ(loader.Lines.mid(1), twenty.mid(0, 19));
}

class RecentDialsFile : public ::testing::Test {
protected:
    void SetUp() override { ResetDataFolderCache(); }
    void TearDown() override { ResetDataFolderCache(); }
    TempProgramFolders folders;
};

TEST_F(RecentDialsFile, AddingCreatesTheFileInTheDataFolderWithCrLfAndLatin1)
{
    const QString path = TRecentDialsLoader::DefaultFilePath();
    EXPECT_EQ(path, folders.DataFolder() + "JournalistRecent.txt");
    TLookUpEntry first = Entry("Caf\xe9", "A");
    TLookUpEntry second = Entry("Say \"hi\"", "B");
    QString error;
    ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, first, &error)) << error.toStdString();
    ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, second, &error)) << error.toStdString();
    EXPECT_EQ(ReadAll(path),
        TRecentDialsLoader::FormatLine(second) + "\r\n" + TRecentDialsLoader::FormatLine(first) + "\r\n");
    EXPECT_TRUE(ReadAll(path).contains("\"Caf\xe9\""));

    TLookUpList list;
    list.push_back(std::make_unique<TLookUpObj>());
    ASSERT_TRUE(TRecentDialsLoader::LoadEntryList(path, list, &error));
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]->Entry.NAME, "Say \"hi\"");
    EXPECT_EQ(list[1]->Entry.NAME, "Caf\xe9");
    EXPECT_EQ(list[1]->Entry.ID, -1);
    // Nothing is left behind but the file itself.
    EXPECT_EQ(QDir(folders.DataFolder()).entryList(QDir::Files), QStringList { "JournalistRecent.txt" });
}

// A name or location holding a line break is written quoted and read back
// as the one entry it was.
TEST_F(RecentDialsFile, ALineBreakInsideAQuotedTextStaysInItsEntry)
{
    const QString path = TRecentDialsLoader::DefaultFilePath();
    TLookUpEntry broken = Entry("Studio\r\nTwo", "North\nWing");
    broken.CONTACT_NAME = "Say \"hi\"\r";
    QString error;
    ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, Entry("Plain", "A"), &error)) << error.toStdString();
    ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, broken, &error)) << error.toStdString();
    ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, Entry("Last", "B"), &error)) << error.toStdString();
    TLookUpList list;
    ASSERT_TRUE(TRecentDialsLoader::LoadEntryList(path, list, &error));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->Entry.NAME, "Last");
    EXPECT_EQ(list[1]->Entry.NAME, "Studio\r\nTwo");
    EXPECT_EQ(list[1]->Entry.LOCATION, "North\nWing");
    EXPECT_EQ(list[1]->Entry.CONTACT_NAME, "Say \"hi\"\r");
    EXPECT_EQ(list[2]->Entry.NAME, "Plain");
}

// A line whose quote is never closed is one entry up to its own line end;
// the load tells such lines on the console once, with their number and the
// first of them. The entries after them survive, and the next save writes
// them as they were.
TEST_F(RecentDialsFile, AStrayQuoteKeepsToItsOwnLine)
{
    const QString path = TRecentDialsLoader::DefaultFilePath();
    const QByteArray stray = Line(2).replace("\"Name 2\"", "\"Name \"2\"");
    const QByteArray broken = TRecentDialsLoader::FormatLine(Entry("Two\r\nLines", "Loc"));
    const struct {
        const char* Case;
        QList<QByteArray> Lines; // as written, joined with CR LF
        QList<QByteArray> Names; // as read
        QByteArray Told;         // the one console line
    } rows[] = {
        { "one stray", { Line(1), stray, Line(3), Line(4) }, { "Name 1", "Name ", "Name 3", "Name 4" },
            ": 1 line has a quote that is not closed, the first line 2;" },
        { "two strays", { stray, Line(3), stray, Line(5) }, { "Name ", "Name 3", "Name ", "Name 5" },
            ": 2 lines have a quote that is not closed, the first line 1;" },
        { "a stray and a line break in quotes", { stray, broken, Line(5) }, { "Name ", "Two\r\nLines", "Name 5" },
            ": 1 line has a quote that is not closed, the first line 1;" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Case);
        folders.WriteDataFile(TRecentDialsLoader::FileName, row.Lines.join("\r\n") + "\r\n");
        const int consoleBefore = int(Console().Lines().size());
        TLookUpList list;
        QString error;
        ASSERT_TRUE(TRecentDialsLoader::LoadEntryList(path, list, &error)) << error.toStdString();
        QList<QByteArray> names;
        for (const auto& obj : list)
            names.append(obj->Entry.NAME);
        EXPECT_EQ(names, row.Names);
        const QList<QByteArray> told = Console().Lines().mid(consoleBefore);
        ASSERT_EQ(told.size(), 1) << told.join('|').constData();
        EXPECT_TRUE(told[0].contains(row.Told)) << told[0].constData();

        ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, Entry("New", "X"), &error)) << error.toStdString();
        EXPECT_EQ(ReadAll(path),
            TRecentDialsLoader::FormatLine(Entry("New", "X")) + "\r\n" + row.Lines.join("\r\n") + "\r\n");
    }
}

// A large damaged file (every line but the first with a quote that is not
// closed) is told once per load, not once per line: the list's load and the
// add's load write one console line each.
TEST_F(RecentDialsFile, ALargeDamagedFileIsToldOncePerLoad)
{
    constexpr int Lines = 200000;
    const QByteArray stray = Line(2).replace("\"Name 2\"", "\"Name \"2\"");
    QByteArray data = Line(1) + "\r\n";
    data.reserve(qsizetype(stray.size() + 2) * Lines);
    for (int n = 1; n < Lines; ++n)
        data += stray + "\r\n";
    folders.WriteDataFile(TRecentDialsLoader::FileName, data);
    const QString path = TRecentDialsLoader::DefaultFilePath();
    const QByteArray told = ": " + QByteArray::number(Lines - 1)
        + " lines have a quote that is not closed, the first line 2; each is read up to its line end";

    qsizetype consoleBefore = Console().Lines().size();
    TLookUpList list;
    QString error;
    ASSERT_TRUE(TRecentDialsLoader::LoadEntryList(path, list, &error)) << error.toStdString();
    EXPECT_EQ(list.size(), size_t(Lines));
    QList<QByteArray> lines = Console().Lines().mid(consoleBefore);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(told)) << lines[0].constData();

    consoleBefore = Console().Lines().size();
    ASSERT_TRUE(TRecentDialsLoader::AddToFile(path, Entry("New", "X"), &error)) << error.toStdString();
    lines = Console().Lines().mid(consoleBefore);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(told)) << lines[0].constData();
}

TEST_F(RecentDialsFile, AMissingFileIsAnEmptyListAndErrorsAreReported)
{
    TRecentDialsLoader loader;
    loader.Lines = { "old" };
    EXPECT_TRUE(loader.LoadFromFile(folders.DataFolder() + "none.txt"));
    EXPECT_TRUE(loader.Lines.isEmpty());

    // A folder where the file should be cannot be read; a file where the
    // folder should be cannot be written. Both come back as a message and a
    // console line, and the file already there is kept.
    QDir(folders.DataFolder()).mkdir("JournalistRecent.txt");
    QString error;
    TLookUpList list;
    EXPECT_FALSE(TRecentDialsLoader::LoadEntryList(folders.DataFolder() + "JournalistRecent.txt", list, &error));
    EXPECT_TRUE(error.contains("cannot be read"));
    EXPECT_TRUE(list.empty());

    folders.WriteDataFile("plain", "x");
    error.clear();
    loader.Lines = { Line(1) };
    EXPECT_FALSE(loader.SaveToFile(folders.DataFolder() + "plain/JournalistRecent.txt", &error));
    EXPECT_TRUE(error.contains("cannot be written"));
    EXPECT_EQ(ReadAll(folders.DataFolder() + "plain"), "x");
    EXPECT_TRUE(Console().Lines().last().contains("cannot be written"));
}

// A queued start time up to 0.001 day (86.4 s) in the past is still taken.
TEST(QueuedStartTime, UpToADayThousandthInThePastIsAccepted)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(0, 0, 30));
    const struct {
        qint64 MsBefore;
        bool Accepted;
    } cases[] = { { -3600000, true }, { 0, true }, { 60000, true }, { 86400, true }, { 86401, false }, { 90000, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.MsBefore);
        EXPECT_EQ(IsQueuedTimeAccepted(now.addMSecs(-c.MsBefore), now), c.Accepted);
    }
    EXPECT_FALSE(IsQueuedTimeAccepted(QDateTime(), now));
}

} // namespace
