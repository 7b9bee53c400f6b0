/*
 * Saves, recalls and deletes a rack's presets over FTP, exchanges them with a local folder, and
 * sends the packets that drive presets on remote units. A save, recall or delete first passes
 * SignInMissing, then works through one TRackFtp session, which gathers the errors and refuses
 * further commands once the connection is lost. Storing to a preset and both kinds of recall call
 * VerifyPresetSystem beforehand, so that the preset folders are there to enter. These operations
 * clear m_succeeded at the start, so after an early return it reads false.
 */
#include "kova/Kova_Presets.h"

#include "base/Unit_Identity.h"
#include "ftp/Ftp_Client.h"
#include "ftp/Unit_Log_Files.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Object.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace KovaPresets {

const char* const PresetFailedText = "Warning - the preset operation has failed. Please try again, if this continues "
                                     "to fail you may wish to \"re-initialise\" the preset system";
const char* const StoreFaultText
    = "Error - A fault has occured whilst tryin to store the current configuration. Please retry, if this fails "
      "please reboot your MCU or \"re-initialise\" your preset system.";
const char* const InBandRecallText = "This unit is configured to receive inband presets. In order to apply a "
                                     "preset, inband preset receipt should first be disabled.";
const char* const ReadOnlyPresetText = "This unit is read-only at present: the preset operation was not run.";
const char* const OnlyInstallationAdminText
    = "Only the Installation Administrator may change the user group presets (1 - 10).";

QByteArray CardFileName(int slot)
{
    return "Card0" + QByteArray::number(slot) + ".cfg";
}

const QList<QByteArray>& IPCardFiles()
{
    static const QList<QByteArray> files { "iproutes.cfg", "DynPortRanges.cfg", "SipAlgoPreferences.cfg",
        "siplocalusersbook.cfg", "sipserveraddr.cfg", "SipStaticAddrBook.cfg" };
    return files;
}

QByteArray FolderName(int preset)
{
    return "Presets" + QByteArray::number(preset);
}

bool IsPresetFileName(const QByteArray& name)
{
    for (int n = 1; n <= 9; ++n)
        if (name == CardFileName(n))
            return true;
    return IPCardFiles().contains(name);
}

QByteArray RemotePresetMessage(int preset)
{
    // The length is given because the fifth byte is a zero, which a plain string constructor would
    // take as the end. The message is nine bytes: the four letters, 0, 54, 1, 0 and the preset
    // number, so preset 12 ends in a byte of 12. Senders must use size(), not a string length.
    QByteArray out("KOVA\0", 5);
    out.append(char(54)).append(char(1)).append(char(0)).append(char(quint8(preset)));
    return out;
}

bool MayChangePreset(TUser_Type level, int preset)
{
    return preset >= FirstDeletedPreset(level) && preset <= Count;
}

int FirstDeletedPreset(TUser_Type level)
{
    return level == utInstallationAdmin ? 1 : FirstLocal;
}

} // namespace KovaPresets

using namespace KovaPresets;

bool TKova_Preset_Choice::Selected(int preset) const
{
    // The user group presets are chosen as one block; the later ones have a flag each, indexed by
    // the preset number itself, and those flags count only while Local is set. Count needs its
    // namespace here because the class has a method of that name.
    if (preset >= 1 && preset < FirstLocal)
        return UserGroup;
    return preset >= FirstLocal && preset <= KovaPresets::Count && Local && LocalPreset[size_t(preset)];
}

int TKova_Preset_Choice::Count() const
{
    // User group on and three local presets chosen gives 10 + 3 = 13. Flags left set while Local
    // is off add nothing. The progress ranges are scaled by this number.
    int count = UserGroup ? 10 : 0;
    if (Local)
        for (int i = FirstLocal; i <= KovaPresets::Count; ++i)
            count += LocalPreset[size_t(i)] ? 1 : 0;
    return count;
}

// ---- Offline folder ------------------------------------------------------------------

namespace KovaOfflinePresets {

QStringList ExistingEntries(const QString& folder)
{
    // The order matters to RemoveExisting: a preset's files come before its folder, so the folder
    // can be empty by the time its turn comes. Only names the preset system uses are listed; other
    // files in the folder are not.
    QStringList entries;
    const QDir dir(folder);
    if (QFileInfo(dir.filePath(QString::fromLatin1(NamesFile))).isFile())
        entries << dir.filePath(QString::fromLatin1(NamesFile));
    for (int i = 1; i <= Count; ++i) {
        const QString sub = dir.filePath(QString::fromLatin1(FolderName(i)));
        if (!QFileInfo(sub).isDir())
            continue;
        const QDir subDir(sub);
        for (int n = 1; n <= 9; ++n)
            if (QFileInfo(subDir.filePath(QString::fromLatin1(CardFileName(n)))).isFile())
                entries << subDir.filePath(QString::fromLatin1(CardFileName(n)));
        for (const QByteArray& f : IPCardFiles())
            if (QFileInfo(subDir.filePath(QString::fromLatin1(f))).isFile())
                entries << subDir.filePath(QString::fromLatin1(f));
        entries << sub;
    }
    return entries;
}

bool RemoveExisting(const QString& folder, QByteArray& error)
{
    // A failed entry does not stop the loop: each one gets its own console warning, and the caller
    // gets one general text. When there is nothing to remove the answer is true and error is left
    // untouched.
    bool ok = true;
    for (const QString& entry : ExistingEntries(folder)) {
        const QFileInfo info(entry);
        // A folder goes only once empty: whatever else the operator keeps
        // there stays.
        const bool removed = info.isDir() ? QDir(info.absolutePath()).rmdir(info.fileName()) : QFile::remove(entry);
        if (!removed) {
            ok = false;
            Console().AddWarning("Offline presets: unable to remove " + entry.toLocal8Bit());
        }
    }
    if (!ok)
        error = "Unable to remove the existing offline presets. Please check permissions the directory and try "
                "again.";
    return ok;
}

// Looking at the first folder is enough for what SavePresetsOffline writes, because that creates
// the folders of all presets, chosen or not, before it fetches any file.
bool HoldsPresets(const QString& folder)
{
    return QFileInfo(QDir(folder).filePath(QStringLiteral("Presets1"))).isDir();
}

} // namespace KovaOfflinePresets

// ---- The rack's file system ----------------------------------------------------------------

namespace {

// One FTP session with the rack. The current folder is kept here; every
// command names its path from the login folder, each folder entered in
// turn, and names holding a backslash go to the rack as they stand. Once
// the connection fails every later command fails at once: an operation
// never carries on over a dead connection.
class TRackFtp {
public:
    // Preset files are small and the operator waits: no bandwidth limit.
    explicit TRackFtp(TKova& unit) : m_client(UnlimitedUnitFtpOptions(unit.IPAddress())), m_address(unit.IPAddress())
    {
    }

    bool Connect()
    {
        if (m_client.Connect())
            return true;
        return Failed(true);
    }
    // "\" returns to the login folder; a name enters that folder.
    bool Cd(const QByteArray& name)
    {
        // Returning to the login folder sends no command; it only empties the kept path. After
        // that, Cd("Presets") and Cd("Presets3") make the path Presets/Presets3. A refused change
        // leaves the path where it was and is recorded as an error.
        if (name == "\\") {
            m_folder.clear();
            return !m_lost;
        }
        const QByteArray next = Path(name);
        if (m_lost)
            return false;
        if (!m_client.ChangeDir(next))
            return Failed(true);
        m_folder = next;
        return true;
    }
    // The commands share one pattern: nothing is sent once the connection is lost, and Failed only
    // runs when the command did not succeed, records the reason and yields false. Pass
    // refusalIsError as false for a file that may rightly be absent; Del does so itself, since
    // there may be nothing to delete.
    bool Get(const QByteArray& name, QByteArray& data, bool refusalIsError)
    {
        return !m_lost && (m_client.DownloadBytes(Path(name), data, 1 << 20) || Failed(refusalIsError));
    }
    bool Put(const QByteArray& name, const QByteArray& data)
    {
        return !m_lost && (m_client.UploadBytes(data, Path(name)) || Failed(true));
    }
    bool Del(const QByteArray& name) { return !m_lost && (m_client.Delete(m_folder, name) || Failed(false)); }
    bool Mkd(const QByteArray& name, bool refusalIsError)
    {
        return !m_lost && (m_client.MakeDir(m_folder, name) || Failed(refusalIsError));
    }
    bool List(QList<QByteArray>& names)
    {
        return !m_lost && (m_client.List(m_folder, names) || Failed(true));
    }
    bool Lost() const { return m_lost; }
    // Every failure that counts, in order.
    const QList<QByteArray>& Errors() const { return m_errors; }
    bool Clean() const { return !m_lost && m_errors.isEmpty(); }
    QByteArray Report() const
    {
        // Keeps a message box short: with eight errors, five are listed and the last line says 3
        // more are on the console, where AddError has put every one of them. Without errors the
        // text is empty, so callers can append it unconditionally.
        QByteArray out;
        for (const QByteArray& e : m_errors.mid(0, 5))
            out += "\n" + e;
        if (m_errors.size() > 5)
            out += "\n(" + QByteArray::number(m_errors.size() - 5) + " more on the console)";
        return out;
    }
    void AddError(const QByteArray& text)
    {
        m_errors.append(text);
        Console().AddError("Presets of " + m_address + ": " + text);
    }

private:
    QByteArray Path(const QByteArray& name) const { return m_folder.isEmpty() ? name : m_folder + "/" + name; }
    // A refusal of one command leaves the connection usable; it counts as
    // an error only where the work needs that command.
    bool Failed(bool refusalIsError)
    {
        // Tells two kinds of failure apart. Anything but a refusal marks the session as lost and
        // is recorded even if the caller passed false; a refusal is recorded only on request. The
        // result is false in both cases, so callers can return it directly.
        const QByteArray text = m_client.LastError();
        if (!m_client.LastFailureWasRefusal()) {
            m_lost = true;
            AddError(text);
        } else if (refusalIsError) {
            AddError(text);
        }
        return false;
    }

    TFtpClient m_client;
    QByteArray m_address;
    QByteArray m_folder;
    QList<QByteArray> m_errors;
    // Nothing sets this back to false, so going on after a lost connection takes a new TRackFtp.
    bool m_lost = false;
};

QByteArray Number(int n)
{
    return QByteArray::number(n);
}

bool ReadLocal(const QString& path, QByteArray& data)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    data = f.readAll();
    return true;
}

bool WriteLocal(const QString& path, const QByteArray& data)
{
    // The old file is replaced only by commit, after every byte was accepted; a short write gives
    // false and leaves an existing file as it was.
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

} // namespace

// ---- Operations ------------------------------------------------------------------------------

TKova_Presets::TKova_Presets(TKova& unit, IKova_Preset_Host& host) : m_unit(unit), m_host(host) { }

void TKova_Presets::BeginProgress(const QByteArray& text, int maximum)
{
    m_host.Progress().Begin(maximum);
    m_host.Progress().SetOperationText(text);
}

// True means stop: the user has already been told why, so callers return without a message of
// their own.
bool TKova_Presets::SignInMissing()
{
    if (m_unit.RequiresAuthentication() && !m_unit.Authenticated()) {
        m_host.Message(IKova_Preset_Host::Error, SignInRequiredText);
        return true;
    }
    // A rack viewed read-only (a read-only user, or another user configures
    // it) is not changed from here either.
    if (m_unit.RefuseReadOnlyAccess("Preset operation")) {
        m_host.Message(IKova_Preset_Host::Error, ReadOnlyPresetText);
        return true;
    }
    return false;
}

void TKova_Presets::Step(const QByteArray& text)
{
    m_host.Progress().SetOperationText(text);
    m_host.Progress().Advance(1);
    platform::TWaitHelper::ProcessMessages(&m_unit);
}

void TKova_Presets::Hold(int ms)
{
    // Cuts the wait into slices of 10: 1000 gives 100 of them, 50 gives 5. The lower bound of 1
    // keeps a value below 10 from giving none.
    platform::TWaitHelper::Pause(10, qMax(1, ms / 10), &m_unit);
}

// Gives two answers: the return value says whether a marker was read, m_succeeded whether the rack
// could be asked. False alone is therefore not enough, and callers must look at m_succeeded too. A
// missing marker file is no error, and an empty one counts as missing.
bool TKova_Presets::IsPresetSystemPresent()
{
    m_succeeded = false;
    TRackFtp ftp(m_unit);
    QByteArray marker;
    if (ftp.Connect() && ftp.Cd("\\"))
        ftp.Get(MarkerPath, marker, false);
    if (ftp.Lost()) {
        m_host.Message(IKova_Preset_Host::Error,
            "Unable to reach the preset system of " + m_unit.IPAddress() + "." + ftp.Report());
        return false;
    }
    m_succeeded = true;
    return !marker.isEmpty();
}

bool TKova_Presets::VerifyPresetSystem()
{
    BeginProgress("Verifying preset system...", 31);
    TRackFtp ftp(m_unit);
    bool result = ftp.Connect() && ftp.Cd("\\");
    QByteArray marker;
    if (result)
        ftp.Get(MarkerPath, marker, false);
    // With the marker there, only Presets0 and the folders from 20 up are asked for again. The
    // rack may refuse one that exists already, so a refusal is not counted; a lost connection
    // still fails the check.
    if (result && !ftp.Lost() && !marker.isEmpty()) {
        ftp.Cd("\\");
        ftp.Mkd("Presets\\Presets0", false);
        for (int i = 20; i <= Count; ++i)
            ftp.Mkd("Presets\\" + FolderName(i), false);
    } else if (result && !ftp.Lost()) {
        m_host.Progress().SetOperationText("Preset system not present, creating...");
        result = ftp.Mkd("Presets", true);
        for (int i = 0; i <= Count; ++i) {
            m_host.Progress().SetOperationText(
                "Preset system not present, creating (Preset " + Number(i) + "\\" + Number(Count) + ")");
            m_host.Progress().SetPosition(i);
            ftp.Mkd("Presets\\" + FolderName(i), false);
            platform::TWaitHelper::ProcessMessages(&m_unit);
        }
        m_host.Progress().SetOperationText("Completing operation");
        m_host.Progress().SetPosition(31);
        // Active.txt goes in after the folders, so a run cut off earlier leaves it out. The path
        // is entered folder by folder, and a refusal at any point makes the whole check fail.
        if (!(ftp.Cd("\\") && ftp.Cd("Presets") && ftp.Put("Active.txt", MarkerText)))
            result = false;
    }
    if (ftp.Lost() || !ftp.Errors().isEmpty())
        result = false;
    m_host.Progress().End();
    // The session ends with this method, so its error text is kept for callers to add to their own
    // message.
    m_lastReport = ftp.Report();
    return result;
}

void TKova_Presets::SavePresetToUnit(int k)
{
    m_succeeded = false;
    if (SignInMissing())
        return;
    if (!MayChangePreset(CurrentUserLevel, k)) {
        m_host.Message(IKova_Preset_Host::Error, OnlyInstallationAdminText);
        return;
    }
    if (!m_host.Question(IKova_Preset_Host::Warning, "Are you sure you wish to save these settings to the preset? "
                                                     "All existing preset information will be overwritten!"))
        return;
    if (!VerifyPresetSystem()) {
        m_host.Message(IKova_Preset_Host::Error, PresetFailedText + m_lastReport);
        return;
    }
    // 45 is 9 + 6 steps for erasing, 9 x 2 for the cards (read, then write or failed) and 6 x 2
    // for the IP card files. A step added to one of these loops has to be added here too.
    BeginProgress({}, 45);
    TRackFtp ftp(m_unit);
    const QByteArray folder = FolderName(k);
    auto enterPreset = [&] { return ftp.Cd("\\") && ftp.Cd("Presets") && ftp.Cd(folder); };
    auto enterControl = [&] { return ftp.Cd("\\") && ftp.Cd("Control"); };
    if (ftp.Connect() && enterPreset()) {
        // The old files go first: a card that is no longer in the rack has no file in Control to
        // overwrite its old one, which would otherwise stay part of the new preset.
        for (int n = 1; n <= 9 && !ftp.Lost(); ++n) {
            Step("Erase previous presets (Card " + Number(n) + "\\9)");
            ftp.Del(CardFileName(n));
        }
        for (const QByteArray& f : IPCardFiles()) {
            if (ftp.Lost())
                break;
            Step("Erase previous presets (" + f + ")");
            ftp.Del(f);
        }
        for (int n = 1; n <= 9 && !ftp.Lost(); ++n) {
            // The session has a single current folder, so each copy enters Control to read and the
            // preset folder to write, with the data held in memory between. A refused read just
            // means no such card; a refused write is recorded and makes Clean false.
            if (!enterControl())
                break;
            Step("Reading card " + Number(n));
            QByteArray data;
            if (!ftp.Get(CardFileName(n), data, false)) {
                if (!ftp.Lost())
                    Step("Failed - card " + Number(n) + " may not be present.");
                continue;
            }
            Step("Writing card " + Number(n) + " to preset");
            if (enterPreset())
                ftp.Put(CardFileName(n), data);
        }
        for (const QByteArray& f : IPCardFiles()) {
            if (ftp.Lost())
                break;
            Step("Reading IP card configuration");
            QByteArray data;
            if (!enterControl())
                break;
            if (!ftp.Get(f, data, false)) {
                if (!ftp.Lost()) {
                    m_host.Progress().SetOperationText("Failed - IP card may not be present.");
                    m_host.Progress().Advance(1);
                }
                continue;
            }
            m_host.Progress().SetOperationText("Writing IP card configuration to preset");
            m_host.Progress().Advance(1);
            if (enterPreset())
                ftp.Put(f, data);
        }
    }
    m_succeeded = ftp.Clean();
    if (m_succeeded) {
        m_host.Progress().SetOperationText("Preset storage complete...");
    } else {
        m_host.Message(IKova_Preset_Host::Error, StoreFaultText + ftp.Report());
        m_host.Progress().SetOperationText("Failed...");
    }
    m_host.Progress().Advance(1);
    Hold(1000);
    m_host.Progress().End();
}

void TKova_Presets::RecallUnitPreset(int k)
{
    m_succeeded = false;
    if (SignInMissing())
        return;
    TKova_MCU_Configuration mcu;
    // Bit 0 clear means the unit takes inband presets, which stops the recall: a value of 2 is
    // refused, 3 goes on. If no MCU configuration can be had, the test is passed over.
    if (m_unit.Model().GetMCUConfiguration(mcu) && (mcu.RemotePresetConfig & 1) == 0) {
        m_host.Message(IKova_Preset_Host::Error, InBandRecallText);
        return;
    }
    if (!m_host.Question(IKova_Preset_Host::Warning,
            "Are you sure you wish to recall the preset? All existing information will be lost and any audio "
            "transport will be interrupted..."))
        return;
    if (!VerifyPresetSystem()) {
        m_host.Message(IKova_Preset_Host::Error, PresetFailedText + m_lastReport);
        return;
    }
    BeginProgress("Restoring preset '" + m_unit.GetPresetName(k) + "'...", 100);
    m_unit.RecallPreset(k);
    for (int i = 0; i < 100; ++i) {
        m_host.Progress().Advance(1);
        platform::TWaitHelper::Pause(50, 1, &m_unit);
    }
    m_host.Progress().End();
    // Tells that the request was sent and the wait ran to its end; no answer from the rack is
    // looked at here.
    m_succeeded = true;
}

void TKova_Presets::ApplyPresetToRemoteUnits(int k)
{
    m_succeeded = false;
    // The range is checked here because RemotePresetMessage puts the number in a single byte
    // without a check of its own.
    if (SignInMissing() || k < 1 || k > Count)
        return;
    const QByteArray message = RemotePresetMessage(k);
    m_unit.SendPacket(message.constData(), int(message.size()));
    m_succeeded = true;
}

void TKova_Presets::SuspendRemotePresetTx()
{
    m_succeeded = false;
    if (SignInMissing())
        return;
    const QByteArray message = RemotePresetMessage(SuspendRemotePreset);
    m_unit.SendPacket(message.constData(), int(message.size()));
    m_succeeded = true;
}

void TKova_Presets::DeletePresets()
{
    m_succeeded = false;
    if (SignInMissing())
        return;
    const int first = FirstDeletedPreset(CurrentUserLevel);
    if (!m_host.Question(IKova_Preset_Host::Information, "Are you sure you want to remove the presets?"))
        return;
    // 18 is two advances for each of nine cards, and 31 - first the number of presets from first
    // to 30: starting at 1 gives 18 x 30 = 540. Presets skipped for want of a folder leave the bar
    // short.
    BeginProgress({}, 18 * (31 - first));
    TRackFtp ftp(m_unit);
    if (ftp.Connect()) {
        for (int i = first; i <= Count && !ftp.Lost(); ++i) {
            // A preset whose folder is missing has nothing to remove.
            if (!(ftp.Cd("\\") && ftp.Cd("Presets") && ftp.Cd(FolderName(i)))) {
                // The refused Cd has still recorded an error, which is why success is judged below
                // by Lost alone and not by Clean.
                continue;
            }
            for (int n = 1; n <= 9 && !ftp.Lost(); ++n) {
                m_host.Progress().SetOperationText("Removing preset " + Number(i) + " (Card " + Number(n) + "\\9)");
                m_host.Progress().Advance(1);
                Hold(50);
                ftp.Del(CardFileName(n));
                m_host.Progress().Advance(1);
            }
            for (const QByteArray& f : IPCardFiles())
                ftp.Del(f);
        }
    }
    // Folders of presets that do not exist are no fault.
    m_succeeded = !ftp.Lost();
    if (m_succeeded) {
        m_host.Progress().SetOperationText("Operation Complete...");
    } else {
        m_host.Message(IKova_Preset_Host::Error, "The presets could not be removed." + ftp.Report());
        m_host.Progress().SetOperationText("Failed...");
    }
    m_host.Progress().Advance(1);
    Hold(1500);
    m_host.Progress().End();
    if (m_succeeded)
        ResetPresetNames(first == FirstLocal);
}

bool TKova_Presets::OfflineFolderUsable(const QString& folder)
{
    if (!folder.isEmpty() && QFileInfo(folder).isDir())
        return true;
    m_host.Message(IKova_Preset_Host::Error, "The preset folder \"" + folder.toLocal8Bit() + "\" does not exist.");
    return false;
}

void TKova_Presets::SavePresetsOffline()
{
    m_succeeded = false;
    if (SignInMissing())
        return;
    // IsPresetSystemPresent sets m_succeeded for its own answer, so it is read right after the
    // call and then cleared again; otherwise a cancelled dialog would look like a finished save.
    const bool present = IsPresetSystemPresent();
    if (!m_succeeded)
        return; // unreachable: already reported
    m_succeeded = false;
    if (!present) {
        m_host.Message(IKova_Preset_Host::Information, "There are no presets on this device");
        return;
    }
    TKova_Preset_Choice choice;
    if (!m_host.StorageDialog(m_unit, 0, choice) || !OfflineFolderUsable(choice.Folder))
        return;
    const QDir dir(choice.Folder);
    BeginProgress({}, 16 * choice.Count());
    for (int i = 1; i <= Count; ++i) {
        m_host.Progress().SetOperationText(
            "Generating local file system (" + Number(i) + "\\" + Number(Count) + ") ...");
        m_host.Progress().Advance(1);
        // Creating a folder that exists already fails, so the chosen folder must hold no PresetsN
        // folders. One failure ends the operation before anything is fetched, which keeps two
        // saves from mixing.
        if (!dir.mkdir(QString::fromLatin1(FolderName(i)))) {
            m_host.Message(IKova_Preset_Host::Error,
                "Failed to create the directory structure required for the presets. Please select a different "
                "directory or manually delete the created folders.");
            m_host.Progress().End();
            return;
        }
    }
    TRackFtp ftp(m_unit);
    QList<QByteArray> listing;
    if (ftp.Connect() && ftp.Cd("\\") && ftp.Cd("Control") && ftp.List(listing) && listing.contains(NamesFile)) {
        QByteArray names;
        if (ftp.Get(NamesFile, names, true)) {
            // The block is padded or cut to its full size first, so that each 33-byte field
            // exists: preset 3 starts at 33 x 2 = 66. Presets not chosen get their default name,
            // such as the 9 characters of "Preset 12" and 24 zeros. Replacing 33 bytes by 33
            // leaves the other fields in place.
            names = names.leftJustified(NamesFileSize, '\0', true);
            for (int i = 1; i <= Count; ++i)
                if (!choice.Selected(i)) {
                    const QByteArray def = ("Preset " + Number(i)).leftJustified(33, '\0');
                    names.replace(33 * (i - 1), 33, def);
                }
            if (!WriteLocal(dir.filePath(QString::fromLatin1(NamesFile)), names))
                ftp.AddError("Unable to write " + dir.filePath(QString::fromLatin1(NamesFile)).toLocal8Bit());
        }
    }
    // Reads from the session's current folder, so it may only be called after preset i's folder
    // was entered. The listing has already named the file, so here a refusal is a real error.
    auto save = [&](int i, const QByteArray& name) {
        QByteArray data;
        if (!ftp.Get(name, data, true))
            return;
        const QString path = dir.filePath(QString::fromLatin1(FolderName(i) + "/" + name));
        if (!WriteLocal(path, data))
            ftp.AddError("Unable to write " + path.toLocal8Bit());
    };
    for (int i = 1; i <= Count && !ftp.Lost(); ++i) {
        if (!choice.Selected(i))
            continue;
        m_host.Progress().SetOperationText("Saving preset " + Number(i) + "\\" + Number(Count) + " ...");
        QList<QByteArray> files;
        if (!(ftp.Cd("\\") && ftp.Cd("Presets") && ftp.Cd(FolderName(i)) && ftp.List(files))) {
            m_host.Progress().Advance(10);
            continue;
        }
        for (int n = 1; n <= 9 && !ftp.Lost(); ++n) {
            m_host.Progress().SetOperationText(
                "Saving preset " + Number(i) + "\\" + Number(Count) + " card " + Number(n) + "\\9 ...");
            m_host.Progress().Advance(1);
            if (files.contains(CardFileName(n)))
                save(i, CardFileName(n));
        }
        for (const QByteArray& f : IPCardFiles()) {
            m_host.Progress().Advance(1);
            if (files.contains(f)) {
                m_host.Progress().SetOperationText("Saving preset IP Card configuration...");
                save(i, f);
            }
        }
    }
    m_succeeded = ftp.Clean();
    if (m_succeeded) {
        m_host.Progress().SetOperationText("Operation Complete...");
    } else {
        m_host.Message(IKova_Preset_Host::Error, "The presets were not stored completely." + ftp.Report());
        m_host.Progress().SetOperationText("Failed...");
    }
    m_host.Progress().Advance(1);
    Hold(500);
    m_host.Progress().End();
}

void TKova_Presets::RecallPresetsOffline()
{
    m_succeeded = false;
    if (SignInMissing())
        return;
    TKova_Preset_Choice choice;
    if (!m_host.StorageDialog(m_unit, 1, choice)) {
        ReloadPresetNames();
        return;
    }
    if (choice.UserGroup && CurrentUserLevel != utInstallationAdmin) {
        m_host.Message(IKova_Preset_Host::Error, OnlyInstallationAdminText);
        ReloadPresetNames();
        return;
    }
    if (!OfflineFolderUsable(choice.Folder)) {
        ReloadPresetNames();
        return;
    }
    const QDir dir(choice.Folder);
    if (!VerifyPresetSystem()) {
        m_host.Message(IKova_Preset_Host::Warning, PresetFailedText + m_lastReport);
        return;
    }
    // 30 for each chosen preset: 9 cards and 6 IP card files to erase, and the same 15 to restore.
    BeginProgress({}, 30 * choice.Count());
    TRackFtp ftp(m_unit);
    const QByteArray of = "/" + Number(Count);
    auto localPath = [&](int i, const QByteArray& name) {
        return dir.filePath(QString::fromLatin1(FolderName(i) + "/" + name));
    };
    auto enterPreset = [&](int i) { return ftp.Cd("\\") && ftp.Cd("Presets") && ftp.Cd(FolderName(i)); };
    if (ftp.Connect()) {
        // All chosen presets are erased before the first is written. With the old files gone, a
        // card the local folder does not hold ends up absent from the rack's preset as well.
        for (int i = 1; i <= Count && !ftp.Lost(); ++i) {
            if (!choice.Selected(i) || !enterPreset(i))
                continue;
            for (int n = 1; n <= 9; ++n) {
                Step("Erasing existing preset " + Number(i) + of + " card " + Number(n) + "/9...");
                ftp.Del(CardFileName(n));
            }
            for (const QByteArray& f : IPCardFiles()) {
                Step("Erasing existing preset " + Number(i) + of + " IP card configuration (" + f + ")...");
                ftp.Del(f);
            }
        }
        for (int i = 1; i <= Count && !ftp.Lost(); ++i) {
            if (!choice.Selected(i))
                continue;
            m_host.Progress().SetOperationText("Restoring preset " + Number(i) + of + " card...");
            if (!enterPreset(i))
                continue;
            // A file missing locally is passed over, as not every preset has every card. One that
            // is there but cannot be read is recorded as an error, and the remaining files still
            // go on.
            auto restore = [&](const QByteArray& name) {
                QByteArray data;
                if (!QFileInfo(localPath(i, name)).isFile())
                    return;
                if (!ReadLocal(localPath(i, name), data))
                    ftp.AddError("Unable to read " + localPath(i, name).toLocal8Bit());
                else
                    ftp.Put(name, data);
            };
            for (int n = 1; n <= 9 && !ftp.Lost(); ++n) {
                Step("Restoring preset " + Number(i) + of + " card " + Number(n) + "/9...");
                restore(CardFileName(n));
            }
            for (const QByteArray& f : IPCardFiles()) {
                Step("Restoring preset " + Number(i) + of + " IP card configuration (" + f + ")...");
                restore(f);
            }
        }
        // Names: the folder's names for the recalled presets, the rack's
        // (or the defaults) for the others.
        std::array<QByteArray, 30> rackNames;
        // Defaults first, so every entry has a name even when the rack has no names file. The
        // listing is checked before the read because a refused Get would count as an error here.
        for (int i = 1; i <= Count; ++i)
            rackNames[size_t(i - 1)] = "Preset " + Number(i);
        QList<QByteArray> listing;
        if (ftp.Cd("\\") && ftp.Cd("Control") && ftp.List(listing) && listing.contains(NamesFile)) {
            QByteArray names;
            if (ftp.Get(NamesFile, names, true))
                rackNames = DecodePresetNames(names.leftJustified(NamesFileSize, '\0', true));
        }
        QByteArray local;
        // Names change only if the local folder has a readable names file; without one the rack
        // keeps its own. The full set is put in the unit before the upload, since the upload is
        // given no names of its own.
        if (!ftp.Lost() && ReadLocal(dir.filePath(QString::fromLatin1(NamesFile)), local)) {
            const std::array<QByteArray, 30> folderNames
                = DecodePresetNames(local.leftJustified(NamesFileSize, '\0', true));
            for (int i = 1; i <= Count; ++i)
                m_unit.SetPresetName(i, choice.Selected(i) ? folderNames[size_t(i - 1)] : rackNames[size_t(i - 1)]);
            m_unit.Model().SetPresetNamesRetrieved(true);
            m_unit.PresetNamesRetrievedChanged();
            m_unit.UploadPresetNames();
            Hold(50);
        }
        if (choice.Verify && !ftp.Lost()) {
            // Every file restored is read back and compared byte for byte.
            int mismatches = 0;
            for (int i = 1; i <= Count && !ftp.Lost(); ++i) {
                if (!choice.Selected(i))
                    continue;
                const bool entered = enterPreset(i);
                auto verify = [&](const QByteArray& name) {
                    QByteArray want, got;
                    if (!QFileInfo(localPath(i, name)).isFile())
                        return;
                    // A folder that could not be entered, a failed read on either side and
                    // differing bytes each count as one mismatch for that file. The refusal is not
                    // recorded as a session error as well, so it shows up in the count alone.
                    if (!entered || !ReadLocal(localPath(i, name), want) || !ftp.Get(name, got, false) || got != want)
                        ++mismatches;
                };
                for (int n = 1; n <= 9; ++n) {
                    Step("Verifying preset " + Number(i) + of + " card " + Number(n) + "/9 ...");
                    verify(CardFileName(n));
                }
                Step("Verifying preset " + Number(i) + of + " IP card stream configuration ...");
                for (const QByteArray& f : IPCardFiles())
                    verify(f);
            }
            if (!ftp.Lost()) {
                // Success is claimed only when no earlier step recorded an error. With errors but
                // no mismatch neither message appears, and the closing report below speaks
                // instead.
                if (mismatches == 0 && ftp.Errors().isEmpty())
                    m_host.Message(IKova_Preset_Host::Information, "Verification successful!");
                else if (mismatches > 0)
                    m_host.Message(IKova_Preset_Host::Error,
                        "The verification process found " + Number(mismatches)
                            + " mismatches. Please perform the operation again, failure will result in incorrect "
                              "restores!");
            }
        }
    }
    m_succeeded = ftp.Clean();
    if (!m_succeeded)
        m_host.Message(IKova_Preset_Host::Error, "The presets were not recalled completely." + ftp.Report());
    m_host.Progress().End();
    ReloadPresetNames();
}

void TKova_Presets::SendPresetNames()
{
    m_unit.UploadPresetNames();
}

void TKova_Presets::ReloadPresetNames()
{
    m_unit.RequestPresetNames();
}

void TKova_Presets::ResetPresetNames(bool fromEleven)
{
    // The model is changed first, so the names collected below already include the defaults and
    // the rack is sent the same set the unit shows. Preset i goes to index i - 1.
    m_unit.Model().SetDefaultPresetNames(fromEleven);
    m_unit.PresetNamesRetrievedChanged();
    std::array<QByteArray, 30> names;
    for (int i = 1; i <= Count; ++i)
        names[size_t(i - 1)] = m_unit.GetPresetName(i);
    const QByteArray message = BuildPresetNamesUpload(names, true);
    m_unit.SendPacket(message.constData(), int(message.size()));
}

void TKova_Presets::AddToBackupGroup()
{
    int group = m_unit.AutoBackupGroup();
    if (!m_host.ChooseBackupGroup(m_unit, m_unit.IPAddress() + " (" + m_unit.SerialNumber() + ")", group))
        return;
    // The dialog starts from the present group and hands back the new one. Any negative choice is
    // stored as -1, the value RemoveFromBackupGroup uses for no group; 0 is a group like the
    // others.
    m_unit.SetAutoBackupGroup(group < 0 ? -1 : group);
    UnitIdentityChanged();
    m_unit.RefreshNode();
    ScheduleProfileSave();
}

void TKova_Presets::RemoveFromBackupGroup()
{
    if (!m_host.Question(IKova_Preset_Host::Plain, "Remove Unit From Auto-backup Group?"))
        return;
    m_unit.SetAutoBackupGroup(-1);
    UnitIdentityChanged();
    m_unit.RefreshNode();
    ScheduleProfileSave();
}

void TKova_Presets::ManageBackupGroups()
{
    m_host.ManageBackupGroups(m_unit);
}
