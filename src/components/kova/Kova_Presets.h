#pragma once
// The presets of a Kova rack. The rack keeps up to 30 presets of its whole
// configuration in its own file system, one folder of copies of its live
// card files per preset; presets 1-10 are the user group presets (only the
// Installation Administrator saves into or deletes them), 11-30 the local
// presets. The operations below create and check that file system over FTP,
// save the live configuration into a preset, have the rack recall or apply
// one (UDP), delete presets, copy presets between the rack and a local
// folder, keep the 30 names in step with the rack, and carry the unit's
// automatic backup group commands that share the rack's preset menu.
//
// Every FTP failure is reported to the operator and the console: an
// operation that met one never ends with its success text. Refusals of
// single commands that the work expects (a file to delete that is not there,
// a folder that already exists) are not failures.
#include "base/Unit_Menu.h"
#include "base/Unit_Upload_Progress.h"
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <memory>

class TKova;

namespace KovaPresets {
constexpr int Count = 30;
constexpr int FirstLocal = 11;
constexpr int NamesFileSize = 990;
constexpr const char* NamesFile = "presetname.cfg";
constexpr const char* MarkerPath = "Presets\\Active.txt";
constexpr const char* MarkerText = "Do not delete this file - required for preset system to appear ACTIVE!";
// The rack's card file of a slot (1-9): "Card01.cfg" .. "Card09.cfg".
QByteArray CardFileName(int slot);
// The six IP card files, in the order they are always handled.
const QList<QByteArray>& IPCardFiles();
// The folder of a preset: "Presets" and the number.
QByteArray FolderName(int preset);
// A file name the preset operations copy (card files and IP card files);
// local paths are built only from these.
bool IsPresetFileName(const QByteArray& name);
// Message 54: bytes 6-7 01 00, byte 8 the preset (99 suspends).
QByteArray RemotePresetMessage(int preset);
constexpr int SuspendRemotePreset = 99;
// Who may save into or delete a preset.
bool MayChangePreset(TUser_Type level, int preset);
// The first preset a user deletes (1 or 11).
int FirstDeletedPreset(TUser_Type level);

extern const char* const PresetFailedText;
extern const char* const StoreFaultText;
extern const char* const InBandRecallText;
extern const char* const OnlyInstallationAdminText;
extern const char* const ReadOnlyPresetText;
} // namespace KovaPresets

// The choice of the offline preset dialog.
struct TKova_Preset_Choice {
    QString Folder;
    bool UserGroup = true;   // presets 1-10
    bool Local = true;       // presets 11-30, each with its own box
    std::array<bool, 31> LocalPreset {};   // [11..30]
    bool Verify = false;
    TKova_Preset_Choice() { LocalPreset.fill(true); }
    bool Selected(int preset) const;
    // The number the progress is sized by: 10 for the user group box and
    // one per ticked local preset.
    int Count() const;
};

// The offline folder's own entries: the name file and the preset folders.
namespace KovaOfflinePresets {
// What a store into Folder would delete first: the name file and, in each
// folder "Presets1".."Presets30", the preset files and the folder itself.
// Only the names listed here are removed.
QStringList ExistingEntries(const QString& folder);
// Removes the entries ExistingEntries lists. False, with the operator's
// text, when one of them stays (a folder holding other files stays).
bool RemoveExisting(const QString& folder, QByteArray& error);
bool HoldsPresets(const QString& folder);
} // namespace KovaOfflinePresets

// What the preset operations need of the operator.
class IKova_Preset_Host {
public:
    // Plain: a box without an icon.
    enum TBox { Error, Warning, Information, Plain };
    virtual ~IKova_Preset_Host() = default;
    virtual void Message(TBox box, const QByteArray& text) = 0;
    virtual bool Question(TBox box, const QByteArray& text) = 0;
    // The program's progress dialog (it has no cancel: a started operation
    // runs to its end); none shows unless the host gives one.
    virtual IUnitUploadProgress& Progress() { return m_noProgress; }
    // The offline preset dialog, modal (mode 0 store, 1 recall); false
    // unless it ended with OK.
    virtual bool StorageDialog(TKova& /*unit*/, int /*mode*/, TKova_Preset_Choice& /*choice*/) { return false; }
    // The group assignment dialog: false when cancelled; Group -1 for none.
    virtual bool ChooseBackupGroup(TKova& /*unit*/, const QByteArray& /*text*/, int& /*group*/) { return false; }
    // The automatic backup group window, modal; false when it does not exist.
    virtual bool ManageBackupGroups(TKova& /*unit*/) { return false; }
    virtual bool CanManageBackupGroups() const { return false; }

private:
    TNoUploadProgress m_noProgress;
};

// The preset operations of one rack, run on the main thread; FTP work runs
// on the event loop and its waits go through the shared wait helper.
class TKova_Presets {
public:
    TKova_Presets(TKova& unit, IKova_Preset_Host& host);

    bool IsPresetSystemPresent();
    bool VerifyPresetSystem();
    void SavePresetToUnit(int preset);
    void RecallUnitPreset(int preset);
    void ApplyPresetToRemoteUnits(int preset);
    void SuspendRemotePresetTx();
    void DeletePresets();
    void SavePresetsOffline();
    void RecallPresetsOffline();
    void SendPresetNames();
    void ReloadPresetNames();
    // Names 1 (11 with the flag) to 30 back to their defaults, shown again
    // and all 30 sent to the rack.
    void ResetPresetNames(bool fromEleven);
    void AddToBackupGroup();
    void RemoveFromBackupGroup();
    void ManageBackupGroups();

    // The last operation's outcome: true when it ran to its end without a
    // failure (declined questions and refusals count as not done).
    bool Succeeded() const { return m_succeeded; }

private:
    // The sign-in guard, and the refusal of a read-only view.
    bool SignInMissing();
    // The progress dialog shown at 0 of Maximum with Text.
    void BeginProgress(const QByteArray& text, int maximum);
    bool OfflineFolderUsable(const QString& folder);
    void Step(const QByteArray& text);
    void Hold(int ms);

    TKova& m_unit;
    IKova_Preset_Host& m_host;
    bool m_succeeded = false;
    QByteArray m_lastReport; // the FTP failures of the last preset-system check
};

// The window layer's side of the preset operations, set at start-up; unset
// (tests, a program without windows) the menu host's message boxes serve
// and there is no progress, storage dialog or group dialog.
struct TKova_Preset_Ui {
    std::function<std::unique_ptr<IKova_Preset_Host>(IUnitMenuHost& menuHost)> MakeHost;
    // The automatic backup group window exists.
    bool BackupGroupWindow = false;
};
TKova_Preset_Ui& KovaPresetUi();
// The unit menu's box of a preset box (it has no plain box: an information
// box stands for it).
IUnitMenuHost::TBox MenuBoxOf(IKova_Preset_Host::TBox box);
