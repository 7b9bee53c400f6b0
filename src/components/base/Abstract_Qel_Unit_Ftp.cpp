// The unit's FTP uses: the upload queue and the import of the unit's logs.
#include "base/Abstract_Qel_Unit.h"

#include "ftp/Ftp_Client.h"
#include "ftp/Unit_Log_Files.h"
#include "settings/KCS_Global.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h"
#include "util/Console.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <exception>

struct TUnitFtpState {
    std::unique_ptr<TFtpClient> Client;
    QList<QPair<QString, QByteArray>> Queue;
    TAbstractQelUnit::TFtpDone OnDone;
    TAbstractQelUnit::TFtpProgress OnProgress;
    // While a log import moves its lines into the logs and deletes what it
    // imported on the unit, an abort is held for the import to act on at a
    // point where nothing is lost or repeated.
    bool HoldAbort = false;
    bool AbortHeld = false;
};

namespace {

// One log import at a time in the whole program: the work files share the
// data folder.
const char g_logImportKey = 0;

// The lines of a text file; a last line without a line end counts, the
// empty rest after the last line end does not. KeepAlive runs every few
// hundred lines.
bool ReadLines(const QString& path, QList<QByteArray>& lines, const std::function<void()>& keepAlive)
{
    lines.clear();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray all = f.readAll();
    qsizetype start = 0;
    while (start < all.size()) {
        qsizetype end = all.indexOf('\n', start);
        const qsizetype next = end < 0 ? all.size() : end + 1;
        if (end < 0)
            end = all.size();
        if (end > start && all.at(end - 1) == '\r')
            --end;
        lines.append(all.mid(start, end - start));
        start = next;
        if ((lines.size() & 511) == 0 && keepAlive)
            keepAlive();
    }
    return true;
}

// Deletes the local work files of a log import and the downloaded copies;
// false when one stays. With an address, failures are reported as the end
// of an import's clean-up.
bool CleanLocalLogFiles(const QString& folder, const QByteArray& address)
{
    bool ok = true;
    for (const QString& name : { QStringLiteral("Log.txt"), QStringLiteral("log.txt"), QStringLiteral("Log_Old.txt") })
        if (QFile::exists(folder + name) && !QFile::remove(folder + name))
            ok = false;
    // Downloaded copies and what a broken download left (".part").
    for (const QString& name : QDir(folder).entryList({ QStringLiteral("log_*.txt*"), QStringLiteral("Log.txt.part") }, QDir::Files))
        if ((IsNumberedLogFileName(name.toLatin1()) || (name.endsWith(QLatin1String(".part"))
                && IsAcceptedLogFileName(name.chopped(5).toLatin1())))
            && !QFile::remove(folder + name)) {
            if (!address.isEmpty())
                Console().AddWarning("TAbstractQelUnit.UpdateLog: Unable to delete" + name.toLatin1());
            ok = false;
        }
    if (!ok && !address.isEmpty())
        Console().AddWarning("TAbstractQelUnit.UpdateLog - Unit " + address + " unable to delete local log file)");
    return ok;
}

// A serial number that can name an ini section.
bool IsSectionName(const QByteArray& serial)
{
    for (char c : serial)
        if (quint8(c) < ' ' || c == '[' || c == ']' || c == '=' || c == ';')
            return false;
    return !serial.trimmed().isEmpty();
}

} // namespace

// ---- Upload queue -----------------------------------------------------------

void TAbstractQelUnit::QueueFtpTransfer(const QString& localFile, const QByteArray& remoteFile)
{
    if (!m_ftp)
        m_ftp = std::make_shared<TUnitFtpState>();
    m_ftp->Queue.append({ localFile, remoteFile });
}

bool TAbstractQelUnit::IsFtpTransferActive() const
{
    return m_ftp && (m_ftp->Client || !m_ftp->Queue.isEmpty());
}

void TAbstractQelUnit::AbortFtpTransfer()
{
    if (!m_ftp)
        return;
    m_ftp->Queue.clear();
    m_ftp->OnProgress = nullptr;
    if (m_ftp->HoldAbort) {
        m_ftp->AbortHeld = true;
        return;
    }
    // The client goes when the operation that runs it has returned.
    if (m_ftp->Client)
        m_ftp->Client->Abort();
}

bool TAbstractQelUnit::RunFtpQueue(TFtpDone onDone, TFtpProgress onProgress, QByteArray* error)
{
    if (!m_ftp || m_ftp->Queue.isEmpty())
        return true;
    if (m_ftp->Client) {
        const QByteArray message = "another FTP transfer of this unit is running";
        Console().AddError("Unit " + IPAddress() + " : " + message);
        if (error)
            *error = message;
        return false;
    }
    std::shared_ptr<TUnitFtpState> state = m_ftp;
    platform::TOwnerHold hold(this);
    state->OnDone = std::move(onDone);
    state->OnProgress = std::move(onProgress);
    state->Client = std::make_unique<TFtpClient>(UnitFtpOptions(IPAddress()));
    TFtpClient& client = *state->Client;
    client.OnProgress = [this, state](qint64 bytes) {
        ResetAliveDeadline();
        if (state->OnProgress)
            state->OnProgress(this, bytes);
    };
    ResetAliveDeadline();
    bool ok = client.Connect();
    while (ok && !state->Queue.isEmpty() && !client.Aborted()) {
        const auto pair = state->Queue.takeFirst();
        ok = client.Upload(pair.first, pair.second);
    }
    if (ok && client.Aborted())
        ok = false;
    QByteArray message;
    if (!ok) {
        message = client.LastError().isEmpty() ? QByteArray("FTP transfer cancelled") : client.LastError();
        Console().AddError("Unit " + IPAddress() + " : " + message);
    }
    state->Queue.clear();
    TFtpDone done = std::move(state->OnDone);
    state->OnDone = nullptr;
    state->OnProgress = nullptr;
    state->Client.reset();
    if (done && !m_destroying)
        done(this);
    if (error)
        *error = message;
    return ok;
}

// ---- Log lines ----------------------------------------------------------------

bool TAbstractQelUnit::ImportUnitLogLine(const QByteArray& line, bool recordAlarms, TLog* eventLog)
{
    TUnitLogLine parsed;
    if (!ParseUnitLogLine(line, parsed))
        return false;
    const double when = parsed.HasDate ? parsed.DateTime : DayNumberNow();
    const int code = parsed.LogCode;

    TLog_Record r;
    r.AlarmType = quint8(code & 0xFF);
    r.IPAddress = IPAddress();
    r.UnitName = ShortDescription();
    r.Source = ShortDescription();
    r.DateTime = when;
    r.CardID = parsed.Slot;
    r.LogCode = code;
    r.Cleared = parsed.Cleared;
    // A code the model does not know makes the line unreadable.
    QByteArray name, details;
    try {
        r.LogCategory = GetLogCodeSeverity(code);
        GetLogCodeName(code, name);
        GetLogCodeDescription(code, details);
    } catch (const std::exception&) {
        return false;
    }
    r.Description = name.left(120);
    r.Details = details.left(255);
    if (UnitTypeHas(m_unitType, ucMappedLogParameters)) {
        r.Param1 = MapLogParameter(parsed.Param1, code, m_unitType);
        r.Param2 = parsed.Param2;
    }
    if (parsed.Severity >= 0)
        r.Severity = quint8(parsed.Severity);
    if (eventLog)
        eventLog->Add(r);

    if (recordAlarms && r.LogCategory == lcAlarm) {
        if (TAlarm* alarms = AlarmHistory()) {
            TAlarm_Record a;
            a.Date = when;
            a.Category = TAlarm_Category(r.Severity);
            a.Source_Description = ShortDescription().left(100);
            a.SlotID = parsed.Slot;
            a.LogCode = code < 0 ? NegativeAlarmLogCode : quint32(code);
            if (HasOffsetLogCodes(m_unitType))
                a.LogCode |= 0x4000u;
            a.AlarmCleared = parsed.Cleared;
            alarms->Add(a);
        }
    }
    return true;
}

// ---- Log import ---------------------------------------------------------------

namespace {

// One run of UpdateLog. The merged lines stay in memory, each knowing the
// file it came from, so a file is deleted on the unit only when every one of
// its lines was imported.
class TLogImportRun {
public:
    TLogImportRun(TAbstractQelUnit& unit, IUnitLogProgress* progress, TLogUpdateReport& report, TUnitFtpState& state)
        : m_unit(unit), m_progress(progress), m_report(report), m_state(state), m_folder(GetDataFolder()),
          m_iniFile(LastLogFileName()), m_limit(GetMaxUnitLogBytes()), m_budget(m_limit)
    {
    }

    void Run(TFtpClient& client);

private:
    // The lines one file gave to the merged list: from merged index Begin,
    // Lines of them, the first being line Start + 1 of the file.
    struct TSegment {
        QByteArray File;
        qsizetype Begin = 0;
        int Start = 0;
        int Lines = 0;
        int Failed = 0;
    };
    using TBookmark = TLogBookmark;

    // The bookmark just after the first Imported merged lines; empty when
    // none was imported.
    TBookmark BookmarkAfter(qsizetype imported) const;
    bool SaveBookmark(const TBookmark& bookmark);
    // Deletes on the unit the files of the first Count segments whose every
    // line was imported.
    bool DeleteImported(TFtpClient& client, qsizetype count);

    QString Local(const QByteArray& name) const { return m_folder + QString::fromLatin1(name); }
    bool Listed(const QByteArray& name) const { return m_listed.contains(name); }
    bool Download(TFtpClient& client, const QByteArray& name);
    void Append(const QByteArray& file, const QList<QByteArray>& lines, qsizetype from);
    // Ends a run the operator cancelled (or whose unit is going) after
    // Imported merged lines and Segments whole files, keeping what went in.
    void Stop(TFtpClient& client, bool numbered, qsizetype imported, qsizetype segments, bool unitGoing);
    bool Fail(const QByteArray& error);
    void Warn(const QByteArray& text) { Console().AddWarning("TAbstractQelUnit.UpdateLog - " + text); }
    bool Cancelled() const { return (m_progress && m_progress->Cancelled()) || m_state.AbortHeld; }
    // Lets the event loop run when it last ran a while ago; false once the
    // unit is going.
    bool KeepLoopAlive()
    {
        if (platform::GetTickCount64() - m_lastPump < 15)
            return !m_unit.Destroying();
        const bool alive = m_unit.Pump();
        m_lastPump = platform::GetTickCount64();
        return alive;
    }
    bool Read(const QByteArray& name, QList<QByteArray>& lines)
    {
        return ReadLines(Local(name), lines, [this] { KeepLoopAlive(); });
    }
    void Show(const QByteArray& text)
    {
        if (m_progress)
            m_progress->SetOperationText(text);
    }

    TAbstractQelUnit& m_unit;
    IUnitLogProgress* m_progress;
    TLogUpdateReport& m_report;
    TUnitFtpState& m_state;
    QString m_folder;
    QString m_iniFile;
    qint64 m_limit;                  // bytes one import may download
    qint64 m_budget;                 // bytes the downloads may still take
    bool m_currentLogListed = false; // "Log.txt" listed on a unit with numbered files
    QSet<QByteArray> m_listed;       // accepted names of the listing
    QList<QByteArray> m_downloaded;
    QList<QByteArray> m_merged;
    QList<TSegment> m_segments;
    qint64 m_bytes = 0;
    quint64 m_lastPump = 0;
};

bool TLogImportRun::Fail(const QByteArray& error)
{
    m_report.Result = TLogUpdateResult::Failed;
    m_report.Error = error;
    Console().AddError("Unit " + m_unit.ShortDescription() + " (" + m_unit.IPAddress() + ") log download : " + error);
    return false;
}

bool TLogImportRun::Download(TFtpClient& client, const QByteArray& name)
{
    if (!client.Download(QByteArray(UnitLogFolder) + "/" + name, Local(name), qMax<qint64>(m_budget, 0))) {
        if (client.LastFailureWasTooLarge())
            return Fail("the unit's log files are larger than the download limit of "
                + QByteArray::number(m_limit) + " bytes (setting MaxUnitLogBytes); " + PeerText(name)
                + " was not downloaded");
        return Fail(client.LastError());
    }
    m_budget -= QFileInfo(Local(name)).size();
    m_downloaded.append(name);
    return true;
}

void TLogImportRun::Append(const QByteArray& file, const QList<QByteArray>& lines, qsizetype from)
{
    TSegment segment;
    segment.File = file;
    segment.Begin = m_merged.size();
    segment.Start = int(qBound<qsizetype>(0, from, lines.size()));
    for (qsizetype i = qMax<qsizetype>(from, 0); i < lines.size(); ++i) {
        m_merged.append(lines.at(i));
        if ((++segment.Lines & 511) == 0)
            KeepLoopAlive();
    }
    m_segments.append(segment);
}

void TLogImportRun::Run(TFtpClient& client)
{
    const bool numbered = m_unit.LogFeatureFlag();
    if (!CleanLocalLogFiles(m_folder, QByteArray())) {
        Warn("Failed to delete existing copy of log file! Aborting update.");
        Fail("the local work files could not be deleted");
        return;
    }

    // Listing.
    client.OnProgress = [this](qint64 bytes) {
        m_bytes += bytes;
        m_unit.ResetAliveDeadline();
        Show("Downloading " + m_unit.ShortDescription() + " Log ("
             + QByteArray::number(double(m_bytes) / 1024.0, 'f', 2) + "KB)");
    };
    QList<QByteArray> names;
    if (!client.List(UnitLogFolder, names)) {
        Fail(client.LastError());
        return;
    }
    for (const QByteArray& name : names) {
        if (name == EmptyDirectoryEntry)
            continue;
        if (!IsAcceptedLogFileName(name)) {
            m_report.RefusedNames.append(name);
            Warn("Unit " + m_unit.IPAddress() + " listed \"" + PeerText(name)
                 + "\", which is no unit log file name; it was left alone");
            continue;
        }
        if (numbered && name == UnitCurrentLogName) {
            // Never imported from these units; deleted once the import is done.
            m_currentLogListed = true;
            continue;
        }
        m_listed.insert(name);
    }
    QList<QByteArray> listing(m_listed.cbegin(), m_listed.cend());
    std::sort(listing.begin(), listing.end());

    // Downloads.
    const TBookmark stored = ReadLogBookmark(m_iniFile, m_unit.SerialNumber());
    const QByteArray& lastFile = stored.File;
    const QByteArray& lastEntry = stored.LastLine;
    const int lastCount = stored.Count;
    const bool bookmarkListed = !lastFile.isEmpty() && Listed(lastFile) && IsNumberedLogFileName(lastFile);
    if (!bookmarkListed) {
        for (const QByteArray& name : listing)
            if (!Download(client, name))
                return;
    } else {
        QByteArray name = lastFile;
        for (qsizetype n = 0; n < listing.size() && Listed(name); ++n, name = NextLogFileName(name))
            if (!Download(client, name))
                return;
        if (!numbered && Listed(UnitCurrentLogName) && !Download(client, UnitCurrentLogName))
            return;
    }
    if (Cancelled()) {
        m_report.Result = TLogUpdateResult::Cancelled;
        return;
    }

    // Merge: from the bookmark, or from the oldest numbered file.
    QByteArray current;
    QList<QByteArray> lines;
    bool resumed = false;
    if (bookmarkListed && Read(lastFile, lines)) {
        const qsizetype reached = qMin<qsizetype>(lastCount, lines.size());
        // A bookmark of an empty file (no line yet) resumes at its start.
        const bool matches = reached > 0 ? !lastEntry.isEmpty() && lines.at(reached - 1) == lastEntry
                                         : lastCount == 0 && lastEntry.isEmpty();
        if (matches) {
            Append(lastFile, lines, reached);
            current = lastFile;
            resumed = true;
        }
    }
    if (!resumed) {
        current = FindFirstLogFile(listing);
        if (!current.isEmpty()) {
            if (!QFile::exists(Local(current))) {
                QByteArray name = current;
                for (qsizetype n = 0; n < listing.size() && Listed(name) && !QFile::exists(Local(name));
                     ++n, name = NextLogFileName(name))
                    if (!Download(client, name))
                        return;
            }
            if (!Read(current, lines)) {
                Fail("the downloaded copy of " + current + " could not be read");
                return;
            }
            Append(current, lines, 0);
        }
    }
    TBookmark bookmark { current, lines.isEmpty() ? QByteArray() : lines.last(), int(lines.size()) };
    if (!current.isEmpty()) {
        QByteArray name = NextLogFileName(current);
        for (qsizetype n = 0; n < listing.size() && name != current && Listed(name) && QFile::exists(Local(name));
             ++n, name = NextLogFileName(name)) {
            if (!Read(name, lines)) {
                Fail("the downloaded copy of " + name + " could not be read");
                return;
            }
            Append(name, lines, 0);
            bookmark = { name, lines.isEmpty() ? QByteArray() : lines.last(), int(lines.size()) };
        }
    }
    if (!numbered && m_downloaded.contains(UnitCurrentLogName)) {
        if (!Read(UnitCurrentLogName, lines)) {
            Warn("Failed to open local copy of logs.txt");
            Fail("the downloaded copy of Log.txt could not be read");
            return;
        }
        Append(UnitCurrentLogName, lines, 0);
    }

    // Import, letting the loop run every few milliseconds. A cancel stops
    // at once where a bookmark keeps the place (numbered files), else at the
    // end of the file being imported, which can then go from the unit.
    if (Cancelled() || client.Aborted()) {
        m_report.Result = TLogUpdateResult::Cancelled;
        return;
    }
    // From here on a cancel stops the run where what was imported is kept.
    m_state.HoldAbort = true;
    TLog* eventLog = EventLog();
    const qsizetype total = m_merged.size();
    qsizetype index = 0;
    bool stopAfterFile = false;
    for (qsizetype s = 0; s < m_segments.size(); ++s) {
        TSegment& segment = m_segments[s];
        for (int i = 0; i < segment.Lines; ++i, ++index) {
            if (platform::GetTickCount64() - m_lastPump >= 15) {
                Show("Converting log to GUI format : " + QByteArray::number(100.0 * double(index) / double(total), 'f', 2)
                     + "%");
                if (!KeepLoopAlive()) {
                    Stop(client, numbered, index, s, true);
                    return;
                }
                if (Cancelled()) {
                    if (numbered) {
                        Stop(client, numbered, index, s, false);
                        return;
                    }
                    stopAfterFile = true;
                }
            }
            if (m_unit.ImportUnitLogLine(m_merged.at(index), true, eventLog))
                ++m_report.ImportedLines;
            else
                ++segment.Failed;
        }
        m_report.SkippedLines += segment.Failed;
        if (stopAfterFile || (!numbered && Cancelled())) {
            Stop(client, numbered, index, s + 1, false);
            return;
        }
    }
    Show("Converting log to GUI format : 100.00%");
    if (m_report.SkippedLines > 0)
        Warn("Unit " + m_unit.IPAddress() + " : " + QByteArray::number(m_report.SkippedLines)
             + " log line(s) could not be read and were skipped");

    // The bookmark moves only once its lines are in the logs.
    if (numbered && !bookmark.File.isEmpty() && !SaveBookmark(bookmark))
        return;

    if (numbered) {
        // These units keep numbered files only: a current file goes.
        if (m_currentLogListed && !client.Delete(UnitLogFolder, UnitCurrentLogName)) {
            Fail(client.LastError());
            return;
        }
    } else if (!DeleteImported(client, m_segments.size())) {
        return;
    }
    m_report.Result = TLogUpdateResult::Imported;
}

TLogImportRun::TBookmark TLogImportRun::BookmarkAfter(qsizetype imported) const
{
    for (qsizetype s = m_segments.size() - 1; s >= 0 && imported > 0; --s) {
        const TSegment& segment = m_segments.at(s);
        if (segment.Begin < imported)
            return { segment.File, m_merged.at(imported - 1), segment.Start + int(imported - segment.Begin) };
    }
    return {};
}

bool TLogImportRun::SaveBookmark(const TBookmark& bookmark)
{
    if (WriteLogBookmark(m_iniFile, m_unit.SerialNumber(), bookmark))
        return true;
    return Fail("LastLog.ini could not be written");
}

bool TLogImportRun::DeleteImported(TFtpClient& client, qsizetype count)
{
    for (qsizetype s = 0; s < count && s < m_segments.size(); ++s) {
        const TSegment& segment = m_segments.at(s);
        if (segment.Failed > 0) {
            Warn("Unit " + m_unit.IPAddress() + " : " + segment.File + " kept on the unit (lines skipped)");
            continue;
        }
        if (!client.Delete(UnitLogFolder, segment.File))
            return Fail(client.LastError());
    }
    return true;
}

void TLogImportRun::Stop(TFtpClient& client, bool numbered, qsizetype imported, qsizetype segments, bool unitGoing)
{
    m_report.Result = TLogUpdateResult::Cancelled;
    if (numbered) {
        const TBookmark reached = BookmarkAfter(imported);
        if (!reached.File.isEmpty())
            SaveBookmark(reached);
    } else if (!unitGoing) {
        DeleteImported(client, segments);
    }
}

} // namespace

TLogUpdateReport TAbstractQelUnit::UpdateLog(IUnitLogProgress* progress)
{
    TLogUpdateReport report;
    if (!m_active || IsEmulated() || m_serialNumber.isEmpty() || !UnitTypeHas(m_unitType, ucUnitLogDownload)
        || !UnitLogEnabled() || !LogDownloadAllowed || m_destroying)
        return report;
    if (!IsSectionName(m_serialNumber)) {
        report.Result = TLogUpdateResult::Failed;
        report.Error = "the unit's serial number cannot name a log bookmark";
        Console().AddError("Unit " + IPAddress() + " log download : " + report.Error);
        return report;
    }
    platform::TOperationGuard guard(&g_logImportKey, "UpdateLog");
    if (!guard.Acquired() || IsFtpTransferActive()) {
        report.Result = TLogUpdateResult::Failed;
        report.Error = "another log download or FTP transfer is running";
        Console().AddError("Unit " + IPAddress() + " log download : " + report.Error);
        return report;
    }
    platform::TOwnerHold hold(this);
    if (!m_ftp)
        m_ftp = std::make_shared<TUnitFtpState>();
    std::shared_ptr<TUnitFtpState> state = m_ftp;
    state->Client = std::make_unique<TFtpClient>(UnitFtpOptions(IPAddress()));
    ResetAliveDeadline();
    state->HoldAbort = false;
    state->AbortHeld = false;
    {
        TLogImportRun run(*this, progress, report, *state);
        run.Run(*state->Client);
        state->HoldAbort = false;
        // Left early: the operator cancelled or the unit is going.
        if (report.Result == TLogUpdateResult::Skipped
            || (report.Result == TLogUpdateResult::Failed
                && (state->Client->Aborted() || (progress && progress->Cancelled()))))
            report.Result = TLogUpdateResult::Cancelled;
    }
    state->Client.reset();
    // Local clean-up, whatever happened.
    CleanLocalLogFiles(GetDataFolder(), IPAddress());
    return report;
}
