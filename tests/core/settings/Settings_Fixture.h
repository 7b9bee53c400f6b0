#pragma once
#include "util/Console.h"
#include "settings/KCS_Global.h"
#include "platform/Registry.h"
#include "Test_Environment.h"

#include <gtest/gtest.h>
#include <memory>

// Fresh data and registry folders for every test; the cached data folder and
// application name are forgotten so each test reads its own files.
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        folders = std::make_unique<TempProgramFolders>();
        ResetDataFolderCache();
        ResetAppNameCache();
        Console().SetMirrorToStderr(false);
    }
    void TearDown() override
    {
        Console().SetMirrorToStderr(true);
        folders.reset();
        ResetDataFolderCache();
        ResetAppNameCache();
    }
    void WriteConfig(const QByteArray& text) const { folders->WriteDataFile("ConfigOptions.ini", text); }
    void WriteRegistry(const QByteArray& text) const
    {
        QFile f(platform::TRegistryKey::FileName());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    int ConsoleLineCount() const { return int(Console().Lines().size()); }

    std::unique_ptr<TempProgramFolders> folders;
};
