#pragma once
// What the Dunmore Lite firmware page tests share: the window test's
// settings and session, with the window host's firmware update caught, the
// questions answered as the test says, and a unit FTP server (pyftpdlib)
// on the far end of a veth pair.
#include "DLite_Window_Fixture.h"
#include "dunmore_lite_window/DunmoreLite_Form.h"

#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <array>

namespace {

constexpr const char* HostAddress = "10.79.53.1";
constexpr const char* UnitAddress = "10.79.53.2";

struct TFileRowNames {
    const char* Check;
    const char* Size;
};
// In the order of TDunmoreLite_Form::TFirmwareFile.
constexpr std::array<TFileRowNames, 4> FileRows { { { "ckxBootLoader", "labBootLoaderSize" },
    { "ckxMcuImage", "labMcuImageSize" }, { "ckxXilinxImage", "labXilinxImageSize" },
    { "ckxDSPImage", "labDSPImageSize" } } };

inline bool WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

class DLiteFirmwarePage : public DLiteWindowTest {
protected:
    void Start(const QByteArray& configOptions = QByteArray())
    {
        DLiteWindowTest::Start(configOptions);
        TUnit_Window_Host host;
        host.Area = &area;
        host.SetCaption = [this](const QString& caption) { Caption = caption; };
        host.ShowHierarchyNavigation = [this](bool show) { NavigationShown = show; };
        host.OpenFirmwareUpdate = [this](TAbstractQelUnit& unit, const QString& file) {
            OpenedFor = &unit;
            OpenedReleases.append(file);
        };
        RegisterDunmoreLiteWindows(host);
        ASSERT_TRUE(root.isValid() && QDir(root.path()).mkpath("Control"));
    }
    void TearDown() override
    {
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(3000);
        }
        DLiteWindowTest::TearDown();
    }
    // Passive transfers that give up after 3 s of silence, the unit end of
    // the veth pair made, and More.
    QByteArray FtpSettings(const QByteArray& more = "[ConfigOptions]\n")
    {
        QByteArray error;
        EXPECT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
        return more + "PassiveFTP=1\nFTPTimeout=3000\n";
    }
    void StartServer(const QStringList& more = {})
    {
        ASSERT_TRUE(StartRackFtpServer(server, UnitAddress, root.path(),
            QStringList { "--results", local.filePath("ftp.log") } + more));
    }
    void PutRemote(const char* path) { ASSERT_TRUE(WriteFile(root.filePath(path), "stored settings")); }
    QStringList FtpResults() const
    {
        QFile f(local.filePath("ftp.log"));
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromLatin1(f.readAll()).split('\n');
        lines.removeAll(QString());
        return lines;
    }
    QByteArray ConsoleText() const { return Console().Lines().join('\n'); }
    // A window on a unit at Address, its boxes caught and its questions
    // answered with Answer.
    TDunmoreLite_Form* OpenAt(const QByteArray& address)
    {
        TDLite* unit = AddUnit(address);
        if (!unit)
            return nullptr;
        TDunmoreLite_Form* form = Open(unit);
        if (form)
            form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons buttons) {
                Boxes.append(text);
                return buttons.testFlag(QMessageBox::Yes) ? Answer : QMessageBox::Ok;
            };
        return form;
    }
    static QString Label(TDunmoreLite_Form* form, const char* name) { return form->Control<QLabel>(name)->text(); }
    static QCheckBox* Box(TDunmoreLite_Form* form, const char* name) { return form->Control<QCheckBox>(name); }

    QMessageBox::StandardButton Answer = QMessageBox::Yes;
    QStringList OpenedReleases;
    TAbstractQelUnit* OpenedFor = nullptr;
    QTemporaryDir root;  // the unit's FTP folder
    QTemporaryDir local; // the test's own files
    QProcess server;
};

} // namespace
