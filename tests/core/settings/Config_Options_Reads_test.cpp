// ConfigOptions.ini is read once and again only when it changes: a start
// with 300 units opens it once (it was opened and parsed for every option
// read, 326 times), and a change by anyone is seen at the next read, also
// one of the same size within the same second.
#include "Settings_Fixture.h"
#include "File_Open_Counter.h"

#include "hierarchy/XML_Configuration_Object.h"
#include "session/Nms_Session.h"
#include "base/Unit_Factory.h"

#include <QDateTime>
#include <QFile>

namespace {

class ConfigOptionsReads : public SettingsTest {
protected:
    QString FileName() const { return folders->DataFolder() + "ConfigOptions.ini"; }
    // Writes the file in place (same inode), as an editor that keeps it.
    void Overwrite(const QByteArray& text) const
    {
        QFile f(FileName());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite | QIODevice::Truncate));
        ASSERT_EQ(f.write(text), text.size());
    }
    void WaitUntilStill() const { ASSERT_TRUE(WaitUntilFileIsStill(FileName())); }
};

TEST_F(ConfigOptionsReads, AStartWithThreeHundredUnitsOpensTheFileOnce)
{
    WriteConfig("[ConfigOptions]\r\nPollRate=7\r\nTickRate=120\r\n[EditOptions]\r\nConfirmation=1\r\n");
    ASSERT_NO_FATAL_FAILURE(WaitUntilStill());
    TFileOpenCounter opens(folders->DataFolder(), "ConfigOptions.ini");
    ASSERT_TRUE(opens.Watching());

    // The program's start: the start-up settings, the session, the units of
    // the profile (each asks the file for its edit confirmation).
    ReadStartupSettings();
    TNms_Session session;
    session.LoadStores();
    session.CreateHierarchy(utAdmin, std::make_unique<TXML_Configuration_Unattended>(daYes));
    for (int i = 0; i < 300; ++i)
        ASSERT_NE(session.UnitFactory()->CreateUnit(utKova), nullptr);
    EXPECT_EQ(PollRate, 7);
    EXPECT_EQ(TickRate, 120);
    EXPECT_EQ(ReadConfigOption("EditOptions", "Confirmation"), "1");
    EXPECT_EQ(opens.Count(), 1);
}

// Each change is seen at the next read, however it is made.
TEST_F(ConfigOptionsReads, AChangedFileIsSeenAtTheNextRead)
{
    const QByteArray before = "[ConfigOptions]\r\nPollRate=11\r\n";
    const QByteArray after = "[ConfigOptions]\r\nPollRate=12\r\n";
    struct Case {
        const char* Name;
        bool Still; // the first read finds the file still (and keeps it)
        std::function<void()> Change;
        const char* Seen;
    } cases[] = {
        { "rewritten in place, same size, right after a kept read", true,
            [&] { Overwrite(after); }, "12" },
        { "rewritten in place, same size, within the clock step of the write before", false,
            [&] { Overwrite(after); }, "12" },
        { "rewritten in place, same size, its modification time set back", true,
            [&] {
                const QDateTime modified = QFileInfo(FileName()).lastModified();
                Overwrite(after);
                QFile f(FileName());
                ASSERT_TRUE(f.open(QIODevice::ReadWrite));
                ASSERT_TRUE(f.setFileTime(modified, QFileDevice::FileModificationTime));
            },
            "12" },
        { "written by the program (a new file renamed over it)", true,
            [&] { ASSERT_TRUE(WriteConfigOption("ConfigOptions", "PollRate", "13")); }, "13" },
        { "removed", true, [&] { ASSERT_TRUE(QFile::remove(FileName())); },
            "not found [ConfigOptions],PollRate=" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteConfig(before);
        if (c.Still) {
            ASSERT_NO_FATAL_FAILURE(WaitUntilStill());
        }
        ASSERT_EQ(ReadConfigOption("ConfigOptions", "PollRate"), "11");
        ASSERT_EQ(ReadConfigOption("ConfigOptions", "PollRate"), "11");
        c.Change();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(ReadConfigOption("ConfigOptions", "PollRate"), c.Seen);
    }
}

} // namespace
