// The start-up clean-up: the temporaries that saves cut short left beside
// the data files go; the files themselves stay.
#include "Test_Environment.h"
#include "stores/Save_Leftovers.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

TEST(StartupCleanUp, TheTemporariesOfEveryFileTheProgramReplacesGo)
{
    TempProgramFolders folders;
    const QStringList replaced { "log.dat", "Alarm.dat", "config.xml", "ConfigOptions.ini", "ViewLevels.ini",
        "sizes.ini", "acl.dat", "LastLog.ini", "OmbrellCertificates.txt", "JournalistRecent.txt",
        "BatchFirmwareUpdate.txt" };
    for (const QString& name : replaced) {
        folders.WriteDataFile(name, "whole");
        // The suffix has the form of a temporary file that a replacing save writes before renaming
        // it over the target.
        folders.WriteDataFile(name + ".Ab12Cd", "cut short");
    }
    folders.WriteDataFile("user.new", "work copy");
    // The suffix is the same, but the base name is not one of the program's files, so the clean-up
    // must leave it alone.
    folders.WriteDataFile("notes.txt.Ab12Cd", "not the program's");

    const QStringList removed = RemoveOwnSaveLeftovers();
    for (const QString& name : replaced) {
        EXPECT_TRUE(QFile::exists(folders.DataFolder() + name)) << name.toStdString();
        EXPECT_FALSE(QFile::exists(folders.DataFolder() + name + ".Ab12Cd")) << name.toStdString();
    }
    EXPECT_FALSE(QFile::exists(folders.DataFolder() + "user.new"));
    EXPECT_TRUE(QFile::exists(folders.DataFolder() + "notes.txt.Ab12Cd"));
    // One leftover for each listed file, plus user.new, which goes although it has no random
    // suffix.
    EXPECT_EQ(removed.size(), replaced.size() + 1);
}

} // namespace
