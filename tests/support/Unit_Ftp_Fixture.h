#pragma once
// Tests of a unit's FTP transfers against a real FTP server (the rack's FTP
// side, tests/support/rack_ftp_server.py) on the far end of a veth pair of
// the test's own network: the pair, the server's root with a "Control"
// folder, a local folder, the transfer settings, and what the server did.
#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "settings/KCS_Global.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <initializer_list>
#include <utility>

// The bytes of a file; "<missing>" when it cannot be read.
inline QByteArray ReadTestFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

inline bool WriteTestFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class TUnitFtpTest : public TProgramSettingsTest {
protected:
    TUnitFtpTest(QByteArray hostAddress, QByteArray unitAddress)
        : HostAddress(std::move(hostAddress))
        , UnitAddress(std::move(unitAddress))
    {
    }
    void SetUp() override
    {
        QByteArray error; // the pair is added once per program
        ASSERT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
        ASSERT_TRUE(root.isValid() && local.isValid());
        ASSERT_TRUE(QDir(root.path()).mkpath("Control"));
    }
    void TearDown() override
    {
        StopServer();
        TProgramSettingsTest::TearDown();
    }
    // Passive transfers that give up after 3 s of silence, and More.
    void Settings(std::initializer_list<std::pair<const char*, const char*>> more = {})
    {
        StartWithSettings({});
        ASSERT_TRUE(WriteConfigOption("ConfigOptions", "PassiveFTP", "1"));
        ASSERT_TRUE(WriteConfigOption("ConfigOptions", "FTPTimeout", "3000"));
        for (const auto& [key, value] : more)
            ASSERT_TRUE(WriteConfigOption("ConfigOptions", key, value));
        ReadStartupSettings();
    }
    void StartServer(const QStringList& more = {})
    {
        ASSERT_TRUE(StartRackFtpServer(server, UnitAddress, root.path(),
            QStringList { "--results", local.filePath("ftp.log") } + more));
    }
    void StopServer()
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(3000);
        }
    }
    // "STOR path ok|failed" and the like, in order.
    QByteArrayList Log() const
    {
        QFile f(local.filePath("ftp.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QByteArrayList lines = f.readAll().split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // A file on the server, by its path below the root.
    QByteArray Remote(const QString& path) const { return ReadTestFile(root.filePath(path)); }

    const QByteArray HostAddress;
    const QByteArray UnitAddress;
    QTemporaryDir root;
    QTemporaryDir local;
    QProcess server;
};
