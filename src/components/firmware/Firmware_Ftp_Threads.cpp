#include "firmware/Firmware_Ftp_Threads.h"

#include "ftp/Unit_Log_Files.h"
#include "platform/Tick_Source.h"
#include "util/Console.h"

#include <QDeadlineTimer>
#include <QSet>
#include <QUrl>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <functional>

namespace {

QSet<TFirmwareFtpThread*>& LiveWorkers()
{
    static QSet<TFirmwareFtpThread*> live;
    return live;
}

// One FTP session of a worker thread: a libcurl easy handle whose
// connection stays open between its operations. libcurl is told never to
// change folders itself (the paths it is given are plain names in the
// folder the commands have entered).
class TWorkerFtp {
public:
    TWorkerFtp(const TFtpOptions& options, const std::atomic<bool>& terminate)
        : m_options(options), m_terminate(terminate), m_easy(curl_easy_init())
    {
    }
    ~TWorkerFtp()
    {
        // Closing the handle sends QUIT; its failure does not matter.
        if (m_easy)
            curl_easy_cleanup(m_easy);
        if (m_commands)
            curl_slist_free_all(m_commands);
    }
    TWorkerFtp(const TWorkerFtp&) = delete;
    TWorkerFtp& operator=(const TWorkerFtp&) = delete;

    bool Connect() { return Perform({}, {}, nullptr); }
    // Sends the commands in order; one starting with "*" may fail.
    bool Commands(const QList<QByteArray>& commands) { return Perform(commands, {}, nullptr); }
    // The same, sent also after the job was told to terminate (to undo a
    // step that must not be left half done).
    bool CommandsEvenIfTerminated(const QList<QByteArray>& commands)
    {
        m_finishing = true;
        const bool ok = Perform(commands, {}, nullptr);
        m_finishing = false;
        return ok;
    }
    // Stores Data as Name in the current folder; Progress gets the bytes
    // sent so far.
    bool Store(const QByteArray& name, const QByteArray& data, const std::function<void(qint64)>& progress)
    {
        m_store = &data;
        m_storePos = 0;
        const bool ok = Perform({}, name, &progress);
        m_store = nullptr;
        return ok;
    }
    const QByteArray& Error() const { return m_error; }
    // The reply code of the server to the failed step; 0 when none came.
    long ErrorCode() const { return m_errorCode; }
    // The last command sent in the failed step (the one refused).
    const QByteArray& FailedCommand() const { return m_lastCommand; }

private:
    bool Perform(const QList<QByteArray>& commands, const QByteArray& storeName,
        const std::function<void(qint64)>* progress);

    static int Debug(CURL*, curl_infotype type, char* data, size_t size, void* user)
    {
        // The server's last reply, and the last command sent, which names
        // the step that failed (the password is never kept).
        if (type != CURLINFO_HEADER_IN && type != CURLINFO_HEADER_OUT)
            return 0;
        auto* self = static_cast<TWorkerFtp*>(user);
        QByteArray line(data, qsizetype(qMin<size_t>(size, 512)));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.isEmpty())
            return 0;
        if (type == CURLINFO_HEADER_IN)
            self->m_lastReply = line;
        else
            self->m_lastCommand = line.startsWith("PASS") ? QByteArray("PASS") : line;
        return 0;
    }
    static size_t Read(char* buffer, size_t size, size_t count, void* user)
    {
        auto* self = static_cast<TWorkerFtp*>(user);
        if (!self->m_store)
            return 0;
        const qint64 n = qMin<qint64>(qint64(size * count), self->m_store->size() - self->m_storePos);
        if (n <= 0)
            return 0;
        memcpy(buffer, self->m_store->constData() + self->m_storePos, size_t(n));
        self->m_storePos += n;
        return size_t(n);
    }

    TFtpOptions m_options;
    const std::atomic<bool>& m_terminate;
    bool m_finishing = false;
    CURL* m_easy = nullptr;
    curl_slist* m_commands = nullptr;
    char m_errorText[CURL_ERROR_SIZE] = {};
    QByteArray m_lastReply;
    QByteArray m_lastCommand;
    QByteArray m_error;
    long m_errorCode = 0;
    const QByteArray* m_store = nullptr;
    qint64 m_storePos = 0;
    const std::function<void(qint64)>* m_progress = nullptr;
};

bool TWorkerFtp::Perform(const QList<QByteArray>& commands, const QByteArray& storeName,
    const std::function<void(qint64)>* progress)
{
    m_error.clear();
    m_errorCode = 0;
    if (!m_easy) {
        m_error = "the FTP library could not be started";
        return false;
    }
    if (m_terminate && !m_finishing) {
        m_error = "cancelled";
        return false;
    }
    CURL* e = m_easy;
    curl_easy_reset(e); // options only: the connection stays open
    if (m_commands) {
        curl_slist_free_all(m_commands);
        m_commands = nullptr;
    }
    m_errorText[0] = 0;
    m_lastReply.clear();
    m_lastCommand.clear();
    m_progress = progress;
    const QByteArray url = "ftp://" + m_options.Host + ":" + QByteArray::number(m_options.Port) + "/"
        + QUrl::toPercentEncoding(QString::fromLatin1(storeName));
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_errorText);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_USERNAME, m_options.User.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_options.Password.constData());
    curl_easy_setopt(e, CURLOPT_FTP_FILEMETHOD, long(CURLFTPMETHOD_NOCWD));
    // The transfer time-out bounds every wait for the unit once connected;
    // the connection itself is left to the system's own limit.
    const long timeoutMs = qMax(1, m_options.TimeoutMs);
    const long timeoutS = (timeoutMs + 999) / 1000;
    curl_easy_setopt(e, CURLOPT_ACCEPTTIMEOUT_MS, timeoutMs);
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeoutS);
    // A transfer that moves nothing for the time-out has stalled.
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, timeoutS);
    // Active mode: the unit connects back to the address of the control
    // connection.
    curl_easy_setopt(e, CURLOPT_FTPPORT, m_options.Passive ? nullptr : "-");
    curl_easy_setopt(e, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(e, CURLOPT_DEBUGFUNCTION, Debug);
    curl_easy_setopt(e, CURLOPT_DEBUGDATA, this);
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) -> int {
            auto* self = static_cast<TWorkerFtp*>(user);
            // Told to terminate: the transfer ends here.
            if (self->m_terminate && !self->m_finishing)
                return 1;
            if (self->m_progress && *self->m_progress)
                (*self->m_progress)(qint64(ulnow));
            return 0;
        });
    for (const QByteArray& command : commands)
        m_commands = curl_slist_append(m_commands, command.constData());
    if (m_commands)
        curl_easy_setopt(e, CURLOPT_QUOTE, m_commands);
    if (m_store) {
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, Read);
        curl_easy_setopt(e, CURLOPT_READDATA, this);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(m_store->size()));
        if (m_options.BytesPerSecond > 0) {
            // The limit holds for the data connection only.
            curl_easy_setopt(e, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(m_options.BytesPerSecond));
            curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 16384L);
        }
    } else {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    }
    const CURLcode result = curl_easy_perform(e);
    m_progress = nullptr;
    if (result == CURLE_OK)
        return true;
    if (result == CURLE_ABORTED_BY_CALLBACK) {
        m_error = "cancelled";
        return false;
    }
    long code = 0;
    curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
    m_errorCode = code;
    // A command the server refused: its reply is the message.
    const bool refused = result == CURLE_QUOTE_ERROR || result == CURLE_LOGIN_DENIED
        || result == CURLE_REMOTE_ACCESS_DENIED || result == CURLE_UPLOAD_FAILED
        || result == CURLE_REMOTE_FILE_NOT_FOUND || result == CURLE_FTP_COULDNT_SET_TYPE;
    if (refused && code >= 400 && m_lastReply.size() > 4 && m_lastReply.startsWith(QByteArray::number(code))) {
        m_error = PeerText(m_lastReply.mid(4).trimmed());
        return false;
    }
    // The reason of this step. The library's error buffer may hold a note
    // of an earlier step of the same session; it is read only for a
    // connection that could not be made, where it names the address.
    QByteArray reason;
    switch (result) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_ACCEPT_TIMEOUT:
        reason = "time-out: the unit did not answer for " + QByteArray::number(timeoutS) + " s";
        break;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_UPLOAD_FAILED:
    case CURLE_FTP_ACCEPT_FAILED:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        reason = "the connection to the unit was lost";
        break;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
        reason = m_errorText[0] ? QByteArray(m_errorText) : QByteArray(curl_easy_strerror(result));
        break;
    default:
        reason = curl_easy_strerror(result);
        break;
    }
    m_error = PeerText(m_lastCommand.isEmpty() || m_lastCommand == "PASS" || m_lastCommand.startsWith("USER")
            ? reason
            : m_lastCommand + ": " + reason);
    return false;
}

// The parts of a "\"-separated path on the unit; blank parts (as from a
// leading "\") are left out. False when a part may not go into a command.
bool UnitPathParts(const QByteArray& path, QList<QByteArray>& parts)
{
    parts.clear();
    for (const QByteArray& part : path.split('\\')) {
        if (part.trimmed().isEmpty())
            continue;
        if (!TFirmwarePackage::IsPlainImageName(part))
            return false;
        parts.append(part);
    }
    return !parts.isEmpty();
}

QByteArray RefusedPath(const QByteArray& what, const QByteArray& path)
{
    return "the " + what + " \"" + PeerText(path) + "\" is not a plain path on the unit";
}

// The name a rename's destination takes while the source is renamed into
// its place: beside it, the same stem with the extension "old" (or "bak",
// "prv" when that is the source's or the destination's own name), short
// enough for the units' short file names.
QByteArray AsideName(const QByteArray& source, const QByteArray& destination)
{
    const qsizetype folderEnd = destination.lastIndexOf('\\') + 1;
    const qsizetype dot = destination.indexOf('.', folderEnd);
    const QByteArray stem = dot < 0 ? destination : destination.left(dot);
    for (const char* extension : { ".old", ".bak", ".prv" }) {
        const QByteArray aside = stem + extension;
        if (aside.compare(source, Qt::CaseInsensitive) != 0 && aside.compare(destination, Qt::CaseInsensitive) != 0)
            return aside;
    }
    return {}; // not reached: two names rule out at most two of three
}

void InitCurlOnce()
{
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

} // namespace

// ---- The worker ------------------------------------------------------------

TFirmwareFtpThread::TFirmwareFtpThread(const QByteArray& host) : m_host(host), m_options(UnitFtpOptions(host))
{
    // The workers keep their own transfer time-out, whatever the setting
    // for the other transfers says.
    m_options.TimeoutMs = TransferTimeoutMs;
    InitCurlOnce();
    // A worker needs little stack; many run at once.
    setStackSize(1 << 20);
    LiveWorkers().insert(this);
    connect(this, &QThread::finished, this, &TFirmwareFtpThread::JobEnded, Qt::QueuedConnection);
}

TFirmwareFtpThread::~TFirmwareFtpThread()
{
    LiveWorkers().remove(this);
    Terminate();
    wait();
}

void TFirmwareFtpThread::Start()
{
    if (m_started)
        return;
    m_started = true;
    start();
}

void TFirmwareFtpThread::Detach()
{
    disconnect(this, &TFirmwareFtpThread::Done, nullptr, nullptr);
    if (auto* upload = qobject_cast<TFirmwareUploadThread*>(this))
        disconnect(upload, &TFirmwareUploadThread::Progress, nullptr, nullptr);
    Terminate();
}

int TFirmwareFtpThread::LiveCount()
{
    return int(LiveWorkers().size());
}

bool TFirmwareFtpThread::StopAll(int timeoutMs)
{
    const QList<TFirmwareFtpThread*> live = LiveWorkers().values();
    for (TFirmwareFtpThread* worker : live)
        worker->Terminate();
    QDeadlineTimer deadline(timeoutMs);
    bool all = true;
    for (TFirmwareFtpThread* worker : live)
        all = worker->wait(deadline) && all;
    return all;
}

void TFirmwareFtpThread::run()
{
    Execute();
}

void TFirmwareFtpThread::Fail(const QByteArray& error)
{
    m_succeeded = false;
    m_errorText = error;
}

void TFirmwareFtpThread::EndWithoutRunning(const QByteArray& error)
{
    Fail(error);
    QMetaObject::invokeMethod(this, &TFirmwareFtpThread::JobEnded, Qt::QueuedConnection);
}

void TFirmwareFtpThread::JobEnded()
{
    wait(); // the thread has emitted finished: it ends at once
    emit Done(this);
    deleteLater();
}

// ---- Upload ----------------------------------------------------------------

namespace {

QList<TFirmwareUploadThread*>& DelayedUploads()
{
    static QList<TFirmwareUploadThread*> waiting;
    return waiting;
}

QTimer& DelayTimer()
{
    static QTimer* timer = [] {
        auto* t = new QTimer;
        t->setInterval(50);
        return t;
    }();
    return *timer;
}

} // namespace

TFirmwareUploadThread::TFirmwareUploadThread(const QList<const TFirmwarePackage*>& packages, const QByteArray& host)
    : TFirmwareFtpThread(host)
{
    for (const TFirmwarePackage* package : packages) {
        if (!package)
            continue;
        TFirmwarePackage* copy = m_files.Add(TFirmwarePackage::CreateCopy(*package));
        for (const auto& image : copy->Images)
            if (IsImageForHost(*image, host))
                m_totalBytes += image->Data.size();
    }
}

TFirmwareUploadThread::~TFirmwareUploadThread()
{
    DelayedUploads().removeAll(this);
    Terminate();
    wait();
}

bool TFirmwareUploadThread::IsImageForHost(const TFirmwareImageItem& image, const QByteArray& host)
{
    return !image.SkipHosts.contains(host);
}

int TFirmwareUploadThread::ProgressPercent(qint64 done, qint64 total)
{
    if (total <= 0)
        return 100; // nothing to send is all sent
    done = qBound<qint64>(0, done, total);
    const qint64 scaled = done * 100;
    qint64 percent = scaled / total;
    const qint64 twice = 2 * (scaled % total);
    if (twice > total || (twice == total && percent % 2 != 0))
        ++percent;
    return int(percent);
}

void TFirmwareUploadThread::Start()
{
    if (m_started)
        return;
    if (Delay < 0) {
        TFirmwareFtpThread::Start();
        return;
    }
    // Whole seconds, Delay + 1 of them, on the tick source.
    m_connectAt = platform::GetTickCount64() + quint64(Delay + 1) * 1000;
    m_started = true;
    DelayedUploads().append(this);
    QTimer& timer = DelayTimer();
    if (!timer.isActive()) {
        static const bool connected =
            QObject::connect(&timer, &QTimer::timeout, &timer, &TFirmwareUploadThread::DelayTick);
        (void)connected;
        timer.start();
    }
}

void TFirmwareUploadThread::DelayTick()
{
    // Every upload whose wait is over connects now.
    const quint64 now = platform::GetTickCount64();
    const QList<TFirmwareUploadThread*> waiting = DelayedUploads();
    for (TFirmwareUploadThread* upload : waiting) {
        if (upload->TerminateRequested()) {
            DelayedUploads().removeAll(upload);
            upload->EndWithoutRunning("cancelled before connecting");
        } else if (now >= upload->m_connectAt) {
            DelayedUploads().removeAll(upload);
            upload->start();
        }
    }
    if (DelayedUploads().isEmpty())
        DelayTimer().stop();
}

void TFirmwareUploadThread::Report(qint64 bytesOfTransfer)
{
    const int percent = ProgressPercent(m_doneBytes + bytesOfTransfer, m_totalBytes);
    if (percent != m_percent.exchange(percent) && !m_terminate)
        emit Progress(this, percent);
}

void TFirmwareUploadThread::Execute()
{
    m_doneBytes = 0;
    m_succeeded = true;
    m_errorText.clear();
    TWorkerFtp ftp(m_options, m_terminate);
    if (!ftp.Connect())
        return Fail(ftp.Error());
    const std::function<void(qint64)> progress = [this](qint64 bytes) { Report(bytes); };
    for (const auto& package : m_files) {
        for (const auto& image : package->Images) {
            if (!IsImageForHost(*image, m_host))
                continue;
            QList<QByteArray> parts;
            if (!UnitPathParts(image->UploadName, parts))
                return Fail(RefusedPath("upload name", image->UploadName));
            const QByteArray name = parts.takeLast();
            // From the root folder, which some units name "\" and others "/".
            if (!ftp.Commands({ "CWD \\" }) && (m_terminate || !ftp.Commands({ "CWD /" })))
                return Fail(ftp.Error());
            QList<QByteArray> commands;
            for (const QByteArray& folder : parts)
                commands << "*MKD " + folder << "CWD " + folder; // an existing folder is no error
            if (!commands.isEmpty() && !ftp.Commands(commands))
                return Fail(ftp.Error());
            if (!ftp.Store(name, image->Data, progress))
                return Fail(ftp.Error());
            m_doneBytes += image->Data.size();
            Report(0);
        }
    }
}

// ---- Rename ----------------------------------------------------------------

TFirmwareRenameThread::TFirmwareRenameThread(const QByteArray& host) : TFirmwareFtpThread(host) {}

TFirmwareRenameThread::~TFirmwareRenameThread()
{
    Terminate();
    wait();
}

void TFirmwareRenameThread::Execute()
{
    m_succeeded = true;
    m_errorText.clear();
    if (Renames.isEmpty())
        return;
    TWorkerFtp ftp(m_options, m_terminate);
    if (!ftp.Connect())
        return Fail(ftp.Error());
    QList<QByteArray> parts;
    bool askSize = true;
    // The server refused the last step's command starting with Verb (the
    // connection itself still works).
    auto refused = [&ftp](const char* verb) {
        return ftp.ErrorCode() >= 400 && ftp.FailedCommand().startsWith(verb);
    };
    for (const QByteArray& line : Renames) {
        const qsizetype eq = line.indexOf('=');
        const QByteArray source = eq < 0 ? line : line.left(eq);
        const QByteArray destination = eq < 0 ? QByteArray() : line.mid(eq + 1);
        if (!UnitPathParts(source, parts))
            return Fail(RefusedPath("rename source", source));
        if (!UnitPathParts(destination, parts))
            return Fail(RefusedPath("rename destination", destination));
        // Nothing is touched before the source is known to be there where
        // the server tells its size. A server that does not know the size
        // command (500 to 504) is not asked again; there a missing source
        // shows at its RNFR, and the destination goes back.
        if (askSize && !ftp.Commands({ "TYPE I", "SIZE " + source })) {
            if (m_terminate || ftp.ErrorCode() < 500 || ftp.ErrorCode() > 504)
                return Fail(ftp.Error());
            askSize = false;
        }
        // The destination (the running image) is never deleted before the
        // source has taken its name: it is renamed aside first (RNFR
        // answers 350 only for a file that is there; a refused RNFR leaves
        // nothing to put aside), the source is renamed into its place, and
        // the aside copy is deleted last; when the source cannot take the
        // name, the aside copy gets it back. An aside copy left in the way
        // by an earlier job is deleted only while the destination is
        // there. Once begun, a line runs to its end even when the job is
        // told to terminate, so it never stops half done.
        if (m_terminate)
            return Fail("cancelled");
        const QByteArray aside = AsideName(source, destination);
        const QList<QByteArray> putAside { "RNFR " + destination, "RNTO " + aside };
        bool isAside = ftp.CommandsEvenIfTerminated(putAside);
        if (!isAside) {
            if (!refused("RNFR ") && !refused("RNTO "))
                return Fail(ftp.Error());
            if (refused("RNTO ")) {
                if (!ftp.CommandsEvenIfTerminated(QList<QByteArray> { "*DELE " + aside } + putAside))
                    return Fail(ftp.Error());
                isAside = true;
            }
        }
        if (ftp.CommandsEvenIfTerminated({ "RNFR " + source, "RNTO " + destination })) {
            // A copy that cannot be deleted stays; the image is in place.
            if (isAside)
                ftp.CommandsEvenIfTerminated({ "*DELE " + aside });
            continue;
        }
        const QByteArray error = ftp.Error();
        if (isAside && !ftp.CommandsEvenIfTerminated({ "RNFR " + aside, "RNTO " + destination }))
            return Fail(error + "; the unit's " + PeerText(destination) + " is kept as " + PeerText(aside)
                + " (renaming it back failed: " + ftp.Error() + ")");
        return Fail(error);
    }
}
