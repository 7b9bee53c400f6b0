#pragma once
// Tests that start the program's windows on settings of their own: fresh
// program folders, the settings files the test writes, then the start-up
// settings read as the program reads them, the folders in memory. Afterwards
// the signed-in user and the cached settings are reset for the next test.
#include "Test_Environment.h"
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <QString>
#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

class TProgramSettingsTest : public ::testing::Test {
protected:
    // Writes the files (name, contents) into the data folder and reads the
    // start-up settings.
    void StartWithSettings(std::initializer_list<std::pair<QString, QByteArray>> files)
    {
        for (const auto& [name, contents] : files)
            folders.WriteDataFile(name, contents);
        ResetAppNameCache();
        ResetDataFolderCache();
        ReadStartupSettings();
    }
    void TearDown() override
    {
        CurrentUserName.clear();
        CurrentUserLevel = utReadOnly;
        ResetAppNameCache();
        ResetDataFolderCache();
    }
    TempProgramFolders folders { TTempPlace::Memory };
};
