#pragma once
// The commands of a unit's popup menu that every model shares: their
// captions, who may run them, the operator side they need (message boxes,
// input boxes, the configuration dialog) and the configuration tool that
// backs a unit's configuration up and restores it.
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class TAbstractQelUnit;
class TUnit_Factory;

enum class TUnitCommand { None, SignIn, SignOut, Rename, Backup, Restore, Reboot, Delete, SimulateAlarm, Identify };

// One line of the popup menu; a separator has the caption "-". Items a
// model adds carry TUnitCommand::None and go to the model.
struct TUnitMenuItem {
    QByteArray Caption;
    TUnitCommand Command = TUnitCommand::None;
    bool Enabled = true;
    // What the model runs for the item (empty: the caption); an item with
    // children is a submenu and runs nothing itself.
    QByteArray Id;
    QList<TUnitMenuItem> Children;
};

// The command of a caption (None for separators and model items).
TUnitCommand UnitCommandOf(const QByteArray& caption);

// Whether a user of the level may run the command. The menu is not shown to a
// read-only user, and each command checks this again where it runs; a
// read-only user in monitor mode may still delete, as with the main window's
// delete action. Renaming needs an administrator.
bool UnitCommandAllowed(TUnitCommand command, TUser_Type level, bool monitorMode);

// Texts of the commands.
extern const char* const SignInRequiredText;
extern const char* const ReadOnlyRefusedText;
extern const char* const RenameRefusedText;
extern const char* const NoConfigurationManagementText;

// The modes of the configuration dialog.
enum class TConfigurationMode { Backup = 0, Restore = 1 };

// What the unit commands need of the operator; the window layer fills it in,
// tests replace it.
class IUnitMenuHost {
public:
    enum TBox { Error, Warning, Information };
    virtual ~IUnitMenuHost() = default;
    // A message box with an OK button.
    virtual void Message(TBox box, const QByteArray& text) = 0;
    // A Yes/No question; true for Yes.
    virtual bool Question(TBox box, const QByteArray& text) = 0;
    // An OK/Cancel confirmation; true for OK. Hosts without one of their
    // own ask it as a question.
    virtual bool Confirm(TBox box, const QByteArray& text) { return Question(box, text); }
    // An input box; false when cancelled. Value holds the starting text and
    // receives the answer.
    virtual bool InputQuery(const QByteArray& caption, const QByteArray& prompt, QByteArray& value) = 0;
    // The configuration dialog of the unit, modal.
    virtual void ConfigurationDialog(TAbstractQelUnit& unit, TConfigurationMode mode) = 0;
};

// The window layer's popup of a unit's menu at a click point (engine
// coordinates); unset, no menu shows.
struct TUnitMenuUi {
    std::function<void(TAbstractQelUnit* unit, int x, int y)> PopupMenu;
};
TUnitMenuUi& UnitMenuUi();

// Deletes a unit (with its in-band children) and makes the first other unit
// of the factory's table, when one is left, the current one.
void DeleteUnitAndSelectNext(TUnit_Factory& factory, TAbstractQelUnit* unit);

// ---- Configuration tool ----------------------------------------------------------

// The configuration tool: [ConfigOptions] ConfigManagerPath, default the
// program "ConfigManager" in the program's folder.
QString ConfigurationToolPath();
// The tool's arguments: the unit's address, "/backup" or "/restore" and the
// file name; a backup adds "/FTP active" when passive FTP is off and
// "/bps <n>" when the FTP bandwidth limit is above 0.
QStringList ConfigurationToolArguments(TConfigurationMode mode, const QByteArray& address, const QString& fileName,
    bool passiveFtp, int bandwidthLimit);
// The text after "*** Operation failed: " (empty without the marker).
QByteArray ConfigurationFailureText(const QByteArray& output);

struct TConfigurationToolResult {
    bool Started = false;   // false: the tool is missing or could not start
    int ExitCode = -1;
    QByteArray Output;
    // The message for the operator when the run did not succeed (empty on
    // success).
    QByteArray ErrorText;
    bool Cancelled = false; // stopped by TWaitHelper::Cancel(owner)
    bool TimedOut = false;  // stopped at the time-out
    bool Succeeded() const { return Started && ExitCode == 0 && !Cancelled && !TimedOut; }
};
// How long the tool may run: [ConfigOptions] ConfigManagerTimeoutSeconds,
// 1 to 3600, 300 when not set.
int ConfigurationToolTimeoutMs();
// Runs the tool as a program of its own with an argument list (never a
// shell), with the event loop going: each piece of output goes to OnOutput
// as it comes; the tool is stopped at the time-out or when the waits of
// Owner are cancelled (platform::TWaitHelper::Cancel(owner)).
TConfigurationToolResult RunConfigurationTool(TConfigurationMode mode, const QByteArray& address,
    const QString& fileName, const std::function<void(const QByteArray&)>& onOutput = {},
    const void* owner = nullptr);

// The configuration-management test: an identity request from a client of
// its own to the unit's reply port, answered within TimeoutMs by any reply.
// A network error counts as no reply.
bool ProbeConfigurationManagement(const QByteArray& address, quint16 port = 7778, quint64 timeoutMs = 1000);
