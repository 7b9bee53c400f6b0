/*
 * Turns menu captions into commands, decides by user level who may run them, and carries out the
 * parts that need no window. Backup and restore run an external program: its path, arguments and
 * time limit are worked out first, its output is gathered while events keep running, and the
 * outcome is sorted into not started, stopped, failed or succeeded. A separate UDP probe tells
 * whether a unit answers an identity request. Problems with the tool go both to the console and
 * into the result handed back.
 */
#include "base/Unit_Menu.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Factory.h"
#include "platform/Process_Runner.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"
#include "wire/Unit_Messages.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHostAddress>
#include <QUdpSocket>

const char* const SignInRequiredText
    = "This unit requires authentication. You must sign into this unit before attempting this operation.";
const char* const ReadOnlyRefusedText = "A read-only user cannot change units.";
const char* const RenameRefusedText = "Only administrators can rename units.";
const char* const NoConfigurationManagementText = "This unit does not support configuration management. Please check "
                                                  "with customer support for updated firmware.";

namespace {

// Captions must match the menu text exactly, dots included: "Rename" without them finds no
// command. Several captions may share one command, as the two reboot entries do.
const struct {
    const char* Caption;
    TUnitCommand Command;
} kCommands[] = {
    { "Sign In...", TUnitCommand::SignIn },
    { "Sign Out", TUnitCommand::SignOut },
    { "Rename...", TUnitCommand::Rename },
    { "Backup Configuration...", TUnitCommand::Backup },
    { "Restore Configuration...", TUnitCommand::Restore },
    { "Reboot...", TUnitCommand::Reboot },
    { "Reboot MCU...", TUnitCommand::Reboot }, // a Kova rack reboots through its control card
    { "Delete...", TUnitCommand::Delete },
    { "Simulate Unit Alarm", TUnitCommand::SimulateAlarm },
    { "Identify Unit...", TUnitCommand::Identify },
};

const char* const FailureMarker = "*** Operation failed: ";

} // namespace

TUnitCommand UnitCommandOf(const QByteArray& caption)
{
    for (const auto& c : kCommands)
        if (caption == c.Caption)
            return c.Command;
    return TUnitCommand::None;
}

bool UnitCommandAllowed(TUnitCommand command, TUser_Type level, bool monitorMode)
{
    // A level that is none of the three named here counts as unknown and is refused, apart from
    // the read-only delete in monitor mode.
    const bool admin = level == utAdmin || level == utInstallationAdmin;
    const bool known = level == utNormal || admin;
    // There is no default label, so a compiler can warn when a new command is not handled; a value
    // outside the enum falls through to the refusal at the end.
    switch (command) {
    case TUnitCommand::Rename:
        return admin;
    case TUnitCommand::Delete:
        return known || (level == utReadOnly && monitorMode);
    case TUnitCommand::None:
    case TUnitCommand::SignIn:
    case TUnitCommand::SignOut:
    case TUnitCommand::Backup:
    case TUnitCommand::Restore:
    case TUnitCommand::Reboot:
    case TUnitCommand::SimulateAlarm:
    case TUnitCommand::Identify:
        return known;
    }
    return false;
}

TUnitMenuUi& UnitMenuUi()
{
    // Built on first use and shared by all callers; the reference lets the window layer fill in
    // its popup.
    static TUnitMenuUi ui;
    return ui;
}

void DeleteUnitAndSelectNext(TUnit_Factory& factory, TAbstractQelUnit* unit)
{
    // Chosen before the deletion, while the table is intact: with A, B, C and A deleted, this is
    // B.
    TAbstractQelUnit* next = nullptr;
    for (int i = 0; i < factory.Kova_Unit_Count() && !next; ++i)
        if (factory.GetUnit(i) != unit)
            next = factory.GetUnit(i);
    factory.DeleteUnit(unit);
    // In-band children went with it: the noted unit may be one of them.
    for (int i = 0; i < factory.Kova_Unit_Count(); ++i)
        if (factory.GetUnit(i) == next) {
            // The pointer is used only after it has been found in the table again, since it could
            // point to a freed unit.
            next->SetCurrentView(true);
            break;
        }
}

// ---- Configuration tool ----------------------------------------------------------

QString ConfigurationToolPath()
{
    const QString value = ReadConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("ConfigManagerPath")).trimmed();
    if (!value.isEmpty() && !IsNotFound(value))
        return value;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/ConfigManager");
}

QStringList ConfigurationToolArguments(TConfigurationMode mode, const QByteArray& address, const QString& fileName,
    bool passiveFtp, int bandwidthLimit)
{
    // Each value is its own list element, so a file name with spaces stays one argument and needs
    // no quoting.
    QStringList arguments { QString::fromLatin1(address),
        mode == TConfigurationMode::Backup ? QStringLiteral("/backup") : QStringLiteral("/restore"), fileName };
    if (mode == TConfigurationMode::Backup) {
        if (!passiveFtp)
            arguments << QStringLiteral("/FTP") << QStringLiteral("active");
        if (bandwidthLimit > 0)
            arguments << QStringLiteral("/bps") << QString::number(bandwidthLimit);
    }
    return arguments;
}

QByteArray ConfigurationFailureText(const QByteArray& output)
{
    // The first marker counts, and everything after it is kept, later lines included: "***
    // Operation failed: disk full" gives "disk full".
    const int at = output.indexOf(FailureMarker);
    return at < 0 ? QByteArray() : output.mid(at + int(qstrlen(FailureMarker)));
}

int ConfigurationToolTimeoutMs()
{
    // Text that is no number leaves ok false and gives the default: "60" yields 60000 ms, while
    // "abc", "0" and "7200" all yield 300000 ms.
    bool ok = false;
    const int seconds = ReadConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("ConfigManagerTimeoutSeconds"))
                            .trimmed()
                            .toInt(&ok);
    return (ok && seconds >= 1 && seconds <= 3600 ? seconds : 300) * 1000;
}

TConfigurationToolResult RunConfigurationTool(TConfigurationMode mode, const QByteArray& address,
    const QString& fileName, const std::function<void(const QByteArray&)>& onOutput, const void* owner)
{
    TConfigurationToolResult result;
    const QString tool = ConfigurationToolPath();
    const QFileInfo info(tool);
    // Checked before the start so that a wrong path yields a message naming the setting to
    // correct; Started stays false.
    if (!info.isFile() || !info.isExecutable()) {
        result.ErrorText = "The configuration tool " + tool.toLocal8Bit()
            + " was not found or cannot be run. Please check the ConfigManagerPath setting.";
        Console().AddError(result.ErrorText);
        return result;
    }
    const QStringList arguments = ConfigurationToolArguments(mode, address, fileName, PassiveFTP, FTPBandwidthThrottle);
    const int timeoutMs = ConfigurationToolTimeoutMs();
    // The pieces are joined in result.Output because the failure marker may be split between two
    // of them; it is searched for only after the run has ended.
    const platform::ProcessResult run = platform::RunProcessWithEvents(tool, arguments,
        [&](const QByteArray& piece) {
            result.Output += piece;
            if (onOutput)
                onOutput(piece);
        },
        timeoutMs, owner);
    result.Started = run.started;
    result.ExitCode = run.exitCode;
    result.Cancelled = run.cancelled;
    result.TimedOut = run.timedOut;
    if (!result.Started) {
        result.ErrorText = "The configuration tool " + tool.toLocal8Bit() + " could not be started: "
            + run.errorText.toLocal8Bit();
        // Cancellation and time-out are tested before the exit code, so a tool that was stopped is
        // reported as stopped and not as having failed by itself.
        Console().AddError(result.ErrorText);
    } else if (run.cancelled || run.timedOut) {
        result.ErrorText = run.cancelled ? QByteArray("The configuration tool was stopped: cancelled.")
                                         : "The configuration tool did not finish within "
                + QByteArray::number(timeoutMs / 1000) + " s and was stopped.";
        Console().AddWarning(result.ErrorText + " (" + address + ")");
        result.ExitCode = -1;
    } else if (run.exitCode != 0 || !run.errorText.isEmpty()) {
        result.ErrorText = ConfigurationFailureText(result.Output);
        Console().AddWarning("The configuration tool ended with exit code " + QByteArray::number(run.exitCode)
            + " for " + address);
        // Succeeded() looks at the exit code, so a 0 that comes with a run error must not be kept.
        if (result.ExitCode == 0) // killed or crashed: never a success
            result.ExitCode = -1;
    }
    return result;
}

bool ProbeConfigurationManagement(const QByteArray& address, quint16 port, quint64 timeoutMs)
{
    // Only a literal address is accepted; no host name is looked up.
    const QHostAddress host(QString::fromLatin1(address.trimmed()));
    if (host.isNull()) {
        Console().AddWarning("Configuration test: " + address + " is not an address");
        return false;
    }
    QUdpSocket client;
    // Port 0 lets the system pick a free port, so the probe does not compete for a fixed one.
    if (!client.bind(QHostAddress(QHostAddress::AnyIPv4), 0))
        return false;
    const QByteArray frame = EncodeMessage(UnitMessages::RequestIdentity);
    if (client.writeDatagram(frame, host, port) != frame.size())
        return false;
    bool replied = false;
    bool failed = false;
    platform::TWaitOptions options;
    options.TimeoutMs = timeoutMs;
    platform::TWaitHelper::Until(
        [&] {
            // Drains all waiting datagrams. One longer than the buffer is cut off but still counts
            // as a reply, and so does an empty one, since only a negative result means failure.
            while (client.hasPendingDatagrams()) {
                char buffer[2000];
                if (client.readDatagram(buffer, sizeof buffer) >= 0)
                    replied = true;
                else
                    failed = true;
            }
            // UnknownSocketError is what a Qt socket reports before any error has happened, so it
            // means no error here. Temporary errors let the wait go on; others end it before the
            // time-out.
            if (client.error() != QAbstractSocket::UnknownSocketError && client.error() != QAbstractSocket::TemporaryError)
                failed = true;
            return replied || failed;
        },
        options);
    // A reply that was read before an error still counts.
    return replied;
}
