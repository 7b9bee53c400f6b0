/*
 * Runs FTP operations through one libcurl easy handle that a multi handle drives from the Qt event
 * loop, while the calling method waits and returns only when the operation has ended. The public
 * calls fill a TTransfer and pass it to Run, which sets the handle up, starts it and waits for
 * completion, cancellation or too long a silence. Socket notifiers, a timer and the steps of the
 * wait all lead to Drive, and CheckDone records the result there. Run then turns the outcome into
 * m_error, m_refused and m_tooLarge. One transfer runs at a time, and the multi handle keeps the
 * server connection for the next one.
 */
#include "ftp/Ftp_Client.h"

#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <curl/curl.h>

#include <algorithm>
#include <climits>

namespace {

// libcurl is set up once for the whole program.
void InitCurlOnce()
{
    // The static local runs the initialisation on the first call only, also when several threads
    // arrive together.
    static const bool done = [] {
        curl_global_init(CURL_GLOBAL_DEFAULT);
        return true;
    }();
    (void)done;
}

} // namespace

// The libcurl side of the client. The multi handle lives as long as the client and holds the open
// connection; the easy handle is reset and set up again for each transfer.
struct TFtpClient::TCurl {
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    // libcurl writes its message here during a transfer. Run empties it first, so an empty text
    // afterwards means that curl_easy_strerror has to supply the words.
    char errorText[CURL_ERROR_SIZE] = {};
    struct TWatch {
        QSocketNotifier* read = nullptr;
        QSocketNotifier* write = nullptr;
    };
    // By socket descriptor: OnSocket adds an entry when libcurl names a socket, DropWatch removes
    // it.
    QHash<int, TWatch> watches;
    // Single-shot; carries the delay libcurl last asked for through OnTimer.
    QTimer timer;
    // libcurl keeps only the pointer to this list, so it must outlive the transfer. It is freed at
    // the start of the next Run or in the destructor.
    curl_slist* commands = nullptr;

    // Ends the watching of one socket; a descriptor without an entry is ignored.
    void DropWatch(int fd)
    {
        auto it = watches.find(fd);
        if (it == watches.end())
            return;
        // The notifier may be the one whose signal runs now: it goes later.
        for (QSocketNotifier* n : { it->read, it->write })
            if (n) {
                // Disabled at once, because the socket may be closed before the deferred deletion
                // runs.
                n->setEnabled(false);
                n->deleteLater();
            }
        watches.erase(it);
    }
};

// One operation's request and what its callbacks report back. It sits on the stack of the method
// that calls Run; m_transfer and the callbacks' user pointers refer to it only for that time.
struct TFtpClient::TTransfer {
    // KindText switches on these values as plain numbers, so a new or moved entry must be matched
    // there.
    enum TKind { Connect, List, Download, Upload, Delete, MakeDir, ChangeDir, RemoveDir };
    TKind Kind = Connect;
    QByteArray Path;
    QByteArray Name;    // of a delete or folder command
    QByteArray Listing;
    // Null for a listing: the write callback then collects the bytes in Listing.
    QIODevice* Out = nullptr;
    QIODevice* In = nullptr;
    qint64 Limit = -1; // the most bytes Out takes; -1: no limit
    // Set when Out takes fewer bytes than offered, or when a listing passes its maximum length;
    // Run tells the two apart by whether Out is set.
    bool WriteFailed = false;
    bool TooLarge = false; // the download went, or was announced, past Limit
};

namespace {

size_t WriteToTransfer(char* data, size_t size, size_t count, void* user);
size_t ReadFromTransfer(char* data, size_t size, size_t count, void* user);

// Turns a TTransfer::TKind into the words for an error text: 3 is Upload and gives "upload", while
// 7, RemoveDir, takes the default.
const char* KindText(int kind)
{
    switch (kind) {
    case 0: return "login";
    case 1: return "listing";
    case 2: return "download";
    case 3: return "upload";
    case 4: return "delete";
    case 5: return "folder creation";
    case 6: return "change to folder";
    default: return "folder removal";
    }
}

} // namespace

TFtpClient::TFtpClient(TFtpOptions options, QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_curl(std::make_unique<TCurl>())
{
    InitCurlOnce();
    m_curl->multi = curl_multi_init();
    m_curl->easy = curl_easy_init();
    m_curl->timer.setSingleShot(true);
    connect(&m_curl->timer, &QTimer::timeout, this, &TFtpClient::TimerFired);

    // The option call is variadic, so the lambda must arrive as a plain function pointer; the
    // leading plus converts it. The client itself comes back through the user pointer.
    curl_multi_setopt(m_curl->multi, CURLMOPT_SOCKETFUNCTION,
        +[](CURL*, curl_socket_t fd, int what, void* user, void*) -> int {
            return static_cast<TFtpClient*>(user)->OnSocket(fd, what);
        });
    curl_multi_setopt(m_curl->multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(m_curl->multi, CURLMOPT_TIMERFUNCTION,
        +[](CURLM*, long timeoutMs, void* user) -> int { return static_cast<TFtpClient*>(user)->OnTimer(timeoutMs); });
    curl_multi_setopt(m_curl->multi, CURLMOPT_TIMERDATA, this);
}

TFtpClient::~TFtpClient()
{
    // An easy handle must leave the multi handle before it is cleaned up.
    if (m_running)
        curl_multi_remove_handle(m_curl->multi, m_curl->easy);
    curl_easy_cleanup(m_curl->easy);
    curl_multi_cleanup(m_curl->multi);
    if (m_curl->commands)
        curl_slist_free_all(m_curl->commands);
    // Comes after the multi cleanup, which closes the kept connections and may still call OnSocket
    // for their sockets.
    for (auto it = m_curl->watches.begin(); it != m_curl->watches.end(); ++it) {
        delete it->read;
        delete it->write;
    }
}

// Builds the address of a path. For example "a b\c/d" becomes "a%20b%5Cc/d" after the port and
// slash; a path ending in "/" makes libcurl treat it as a folder.
QByteArray TFtpClient::Url(const QByteArray& path) const
{
    // Every byte but the plain ones and "/" goes percent-encoded, so that
    // the server receives names (backslashes, spaces) exactly as given.
    return "ftp://" + m_options.Host + ":" + QByteArray::number(m_options.Port) + "/"
        + path.toPercentEncoding("/");
}

// Logs in without moving any data, so a wrong host or password shows up before the first real
// operation.
bool TFtpClient::Connect()
{
    TTransfer t;
    t.Kind = TTransfer::Connect;
    return Run(t);
}

bool TFtpClient::List(const QByteArray& folder, QList<QByteArray>& names)
{
    // Cleared first, so a failed listing leaves no names of an earlier one.
    names.clear();
    TTransfer t;
    t.Kind = TTransfer::List;
    t.Path = folder + "/";
    if (!Run(t))
        return false;
    // Trimming takes off the carriage return: "a.txt\r\nb.txt\r\n" gives "a.txt", "b.txt" and an
    // empty last piece, which is skipped.
    for (QByteArray line : t.Listing.split('\n')) {
        line = line.trimmed();
        if (!line.isEmpty())
            names.append(line);
    }
    return true;
}

// Packs the arguments into a TTransfer and runs it. The devices stay the caller's and must be open
// until this returns.
bool TFtpClient::Transfer(int kind, const QByteArray& path, const QByteArray& name, QIODevice* in, QIODevice* out,
    qint64 limit)
{
    TTransfer t;
    t.Kind = TTransfer::TKind(kind);
    t.Path = path;
    t.Name = name;
    t.In = in;
    t.Out = out;
    t.Limit = limit;
    return Run(t);
}

bool TFtpClient::Download(const QByteArray& remotePath, const QString& localFile, qint64 limit)
{
    // A temporary beside the file, renamed over it once complete. Downloads
    // are working copies: no sync to disk, which would hold the event loop.
    const QString partial = localFile + QStringLiteral(".part");
    QFile out(partial);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        m_error = "Unable to write " + partial.toLocal8Bit() + ": " + out.errorString().toLocal8Bit();
        return false;
    }
    const bool ok = Transfer(TTransfer::Download, remotePath, {}, nullptr, &out, limit);
    // QFile buffers its writes, so a full disk may show only at this flush; its result counts as
    // much as the transfer's.
    const bool written = out.flush();
    out.close();
    // The old file is removed only after a complete download, and it has to go first because
    // QFile::rename does not overwrite.
    if (ok && written && (!QFile::exists(localFile) || QFile::remove(localFile)) && QFile::rename(partial, localFile))
        return true;
    // When the transfer itself failed, the error text Run has set is kept.
    if (ok)
        m_error = "Unable to write " + localFile.toLocal8Bit();
    QFile::remove(partial);
    return false;
}

bool TFtpClient::Upload(const QString& localFile, const QByteArray& remotePath)
{
    QFile in(localFile);
    if (!in.open(QIODevice::ReadOnly)) {
        m_error = "Unable to read " + localFile.toLocal8Bit() + ": " + in.errorString().toLocal8Bit();
        return false;
    }
    return Transfer(TTransfer::Upload, remotePath, {}, &in, nullptr);
}

namespace {

// A file or folder name that goes into a command of its own: no
// separators, no line breaks.
bool PlainName(const QByteArray& name)
{
    // A line break would end the FTP command early, and a zero byte would cut it short because the
    // list of commands takes C strings.
    return !name.isEmpty() && name != "." && name != ".."
        && std::none_of(name.begin(), name.end(),
            [](char c) { return c == '/' || c == '\\' || c == '\r' || c == '\n' || c == 0; });
}

} // namespace

// Answers true when the name is refused, so callers give up on true.
bool TFtpClient::RefuseName(const char* what, const QByteArray& name)
{
    if (PlainName(name))
        return false;
    m_error = QByteArray("FTP ") + what + " name \"" + PeerText(name) + "\" refused";
    // This flag means a refusal by the server, and here nothing was sent.
    m_refused = false;
    return true;
}

bool TFtpClient::Delete(const QByteArray& folder, const QByteArray& name)
{
    if (RefuseName("file", name))
        return false;
    // The folder goes into the URL and the name into the command, so the server deletes the name
    // relative to that folder.
    return Transfer(TTransfer::Delete, folder + "/", name, nullptr, nullptr);
}

bool TFtpClient::MakeDirectory(const QByteArray& name)
{
    // MakeDir sends the name as it gets it, so the check comes before it.
    return !RefuseName("folder", name) && MakeDir({}, name);
}

bool TFtpClient::RemoveDirectory(const QByteArray& name)
{
    return !RefuseName("folder", name) && Transfer(TTransfer::RemoveDir, {}, name, nullptr, nullptr);
}

bool TFtpClient::DownloadBytes(const QByteArray& remotePath, QByteArray& data, qint64 limit)
{
    data.clear();
    QBuffer out(&data);
    out.open(QIODevice::WriteOnly);
    const bool ok = Transfer(TTransfer::Download, remotePath, {}, nullptr, &out, limit);
    out.close();
    // Drops the part received before a failure, so callers never see half a file.
    if (!ok)
        data.clear();
    return ok;
}

bool TFtpClient::UploadBytes(const QByteArray& data, const QByteArray& remotePath)
{
    // QBuffer wants a non-const array; the copy shares the bytes with the original as long as
    // neither is changed.
    QByteArray copy = data;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    return Transfer(TTransfer::Upload, remotePath, {}, &in, nullptr);
}

bool TFtpClient::MakeDir(const QByteArray& folder, const QByteArray& name)
{
    // An empty folder stays an empty path without a slash, so the command runs in the folder the
    // login leads to.
    return Transfer(TTransfer::MakeDir, folder.isEmpty() ? QByteArray() : folder + "/", name, nullptr, nullptr);
}

bool TFtpClient::ChangeDir(const QByteArray& folder)
{
    return Transfer(TTransfer::ChangeDir, folder.isEmpty() ? QByteArray() : folder + "/", {}, nullptr, nullptr);
}

// Only sets a flag: the progress callback and the wait in Run notice it and end the transfer.
// While it is set, Run also refuses to start another.
void TFtpClient::Abort()
{
    m_abort = true;
}

// Carries out one operation from setup to error text. True means it completed; on false m_error
// says why, and m_refused or m_tooLarge may narrow it down.
bool TFtpClient::Run(TTransfer& t)
{
    m_error.clear();
    m_refused = false;
    m_tooLarge = false;
    if (m_abort) {
        m_error = "FTP transfer cancelled";
        return false;
    }
    // The wait below lets events run, so a handler can call in again while the first transfer is
    // still on the stack. Going on would reset the handle that transfer is using.
    if (m_running) {
        m_error = "Another FTP transfer of this connection is running";
        return false;
    }
    CURL* e = m_curl->easy;
    // Resets the options but not the open connection, so all options a transfer needs are set
    // again below.
    curl_easy_reset(e);
    if (m_curl->commands) {
        curl_slist_free_all(m_curl->commands);
        m_curl->commands = nullptr;
    }
    m_curl->errorText[0] = 0;
    const QByteArray url = Url(t.Path);
    curl_easy_setopt(e, CURLOPT_URL, url.constData());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, m_curl->errorText);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(e, CURLOPT_USERNAME, m_options.User.constData());
    curl_easy_setopt(e, CURLOPT_PASSWORD, m_options.Password.constData());
    // At least 1, because a zero connect time-out would select libcurl's default instead.
    const long timeout = qMax(1, m_options.TimeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeout);
    curl_easy_setopt(e, CURLOPT_ACCEPTTIMEOUT_MS, timeout);
    // This option counts whole seconds, so the value is rounded up: 1500 ms gives 2, and 1 ms
    // gives 1 rather than 0.
    curl_easy_setopt(e, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((timeout + 999) / 1000));
    // Active mode: the server connects back to the address of the control
    // connection.
    curl_easy_setopt(e, CURLOPT_FTPPORT, m_options.Passive ? nullptr : "-");
    // Binary mode, so file bytes go through unchanged.
    curl_easy_setopt(e, CURLOPT_TRANSFERTEXT, 0L);
    if (m_options.BytesPerSecond > 0) {
        curl_easy_setopt(e, CURLOPT_MAX_RECV_SPEED_LARGE, curl_off_t(m_options.BytesPerSecond));
        curl_easy_setopt(e, CURLOPT_MAX_SEND_SPEED_LARGE, curl_off_t(m_options.BytesPerSecond));
        // Small chunks, so the limit holds for small files too: a chunk
        // goes out whole before the pause that keeps to the limit.
        curl_easy_setopt(e, CURLOPT_UPLOAD_BUFFERSIZE, 16384L);
        curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 16384L);
    }
    // A download announced larger than the limit is refused before it
    // starts; one that was not announced stops where it passes the limit
    // (the write callback).
    if (t.Kind == TTransfer::Download && t.Limit >= 0)
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(t.Limit));
    // Progress calls are off by default, and cancelling, the size limit and the silence watch
    // depend on them.
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, this);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION,
        +[](void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) -> int {
            auto* client = static_cast<TFtpClient*>(user);
            TTransfer* t = client->m_transfer;
            // An unknown size is announced as 0, so then only the bytes received count. With a
            // limit of 1000, an announced 1500 stops the transfer here.
            if (t && t->Limit >= 0 && (qint64(dltotal) > t->Limit || qint64(dlnow) > t->Limit)) {
                t->TooLarge = true;
                return 1;
            }
            return client->OnTransferProgress(qint64(dlnow + ulnow)) ? 0 : 1;
        });
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, WriteToTransfer);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    switch (t.Kind) {
    case TTransfer::Connect:
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
    case TTransfer::List:
        // Asks for bare names, one to a line, which is the form List splits.
        curl_easy_setopt(e, CURLOPT_DIRLISTONLY, 1L);
        break;
    case TTransfer::Download:
        break;
    case TTransfer::Upload:
        curl_easy_setopt(e, CURLOPT_UPLOAD, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, ReadFromTransfer);
        curl_easy_setopt(e, CURLOPT_READDATA, &t);
        curl_easy_setopt(e, CURLOPT_INFILESIZE_LARGE, curl_off_t(t.In->size()));
        break;
    case TTransfer::Delete:
    case TTransfer::MakeDir:
    case TTransfer::RemoveDir:
        // After the change into the folder, no transfer.
        m_curl->commands = curl_slist_append(nullptr,
            QByteArray((t.Kind == TTransfer::Delete ? "DELE " : t.Kind == TTransfer::MakeDir ? "MKD " : "RMD ")
                + t.Name)
                .constData());
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        // These commands are sent after libcurl has changed into the folder of the URL.
        curl_easy_setopt(e, CURLOPT_POSTQUOTE, m_curl->commands);
        break;
    case TTransfer::ChangeDir:
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        break;
    }

    // Set before the handle is added: the callbacks need m_transfer, and SocketEvent and
    // TimerFired do nothing unless m_running is set.
    m_transfer = &t;
    m_done = false;
    m_running = true;
    m_lastBytes = 0;
    m_lastActivity = platform::GetTickCount64();
    CURLcode result = CURLE_OK;
    curl_multi_add_handle(m_curl->multi, e);
    Drive();

    bool timedOut = false;
    QPointer<TFtpClient> self(this);
    platform::TWaitOptions options;
    options.TimeoutMs = 0; // the silence watch below bounds the wait
    options.StepMs = 5;
    options.MaxSteps = INT_MAX;
    options.Owner = this;
    options.Operation = "FTP transfer";
    const platform::TWaitResult waited = platform::TWaitHelper::Until(
        [this, &timedOut] {
            // Every step drives the transfer too; the socket notifiers only
            // wake the loop early.
            if (!m_done)
                Drive();
            if (m_done || m_abort)
                return true;
            // Bounds the silence, not the whole duration: a long transfer goes on as long as data
            // moves, because the progress callback and readable sockets renew m_lastActivity.
            if (platform::GetTickCount64() - m_lastActivity > quint64(m_options.TimeoutMs)) {
                timedOut = true;
                return true;
            }
            return false;
        },
        options);
    m_transfer = nullptr;
    m_running = false;
    if (!m_done) {
        // Removing the handle ends the transfer and closes its connection.
        curl_multi_remove_handle(m_curl->multi, e);
        // Loops over a copy of the keys, since DropWatch erases from the hash.
        for (int fd : m_curl->watches.keys())
            m_curl->DropWatch(fd);
        m_curl->timer.stop();
    } else {
        // CheckDone has already taken the handle out of the multi handle in this case.
        result = CURLcode(m_doneResult);
    }

    // Names may come from a unit's listing: quoted as peer text.
    const QByteArray what = QByteArray(KindText(t.Kind)) + " of \"" + PeerText(t.Path + t.Name) + "\" on " + m_options.Host;
    if (!m_done) {
        if (timedOut)
            m_error = "FTP " + what + " timed out: no answer for " + QByteArray::number(m_options.TimeoutMs) + " ms";
        else if (waited == platform::TWaitResult::Busy)
            m_error = "FTP " + what + " refused: another transfer of this connection is running";
        else
            m_error = "FTP " + what + " cancelled";
        return false;
    }
    // Tested before the general result: a callback that stops the transfer also makes libcurl
    // report an abort or write error, and that text would hide the real reason.
    if (t.TooLarge || (result == CURLE_FILESIZE_EXCEEDED && t.Limit >= 0)) {
        m_error = "FTP " + what + " refused: the file is larger than the limit of " + QByteArray::number(t.Limit)
            + " bytes";
        m_tooLarge = true;
        return false;
    }
    if (t.WriteFailed) {
        m_error = "FTP " + what + " failed: "
            + (t.Out ? QByteArray("the local file could not be written") : QByteArray("the listing is too long"));
        return false;
    }
    if (result != CURLE_OK) {
        // The error text may quote the server's reply.
        QByteArray text = PeerText(m_curl->errorText[0] ? QByteArray(m_curl->errorText)
                                                        : QByteArray(curl_easy_strerror(result)));
        long code = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &code);
        if (result == CURLE_ABORTED_BY_CALLBACK)
            text = "cancelled";
        // The server answered this one command with a refusal.
        m_refused = result == CURLE_REMOTE_FILE_NOT_FOUND || result == CURLE_REMOTE_ACCESS_DENIED
            || result == CURLE_QUOTE_ERROR || result == CURLE_UPLOAD_FAILED;
        m_error = "FTP " + what + " failed: " + text;
        // The reply code is added only if the text does not contain it yet, so a message quoting
        // 550 does not show it twice.
        if (code > 0 && !text.contains(QByteArray::number(code)))
            m_error += " (server reply " + QByteArray::number(code) + ")";
        return false;
    }
    return true;
}

// libcurl calls this whenever its interest in a socket changes. A notifier is created when first
// needed, then switched on and off until the socket is removed.
int TFtpClient::OnSocket(long long fd, int what)
{
    const int s = int(fd);
    if (what == CURL_POLL_REMOVE) {
        m_curl->DropWatch(s);
        return 0;
    }
    TCurl::TWatch& w = m_curl->watches[s];
    const bool wantRead = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
    const bool wantWrite = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
    if (wantRead && !w.read) {
        w.read = new QSocketNotifier(qintptr(s), QSocketNotifier::Read, this);
        connect(w.read, &QSocketNotifier::activated, this, [this, s] { SocketEvent(s, CURL_CSELECT_IN); });
    }
    if (wantWrite && !w.write) {
        w.write = new QSocketNotifier(qintptr(s), QSocketNotifier::Write, this);
        connect(w.write, &QSocketNotifier::activated, this, [this, s] { SocketEvent(s, CURL_CSELECT_OUT); });
    }
    if (w.read)
        w.read->setEnabled(wantRead);
    // A connected socket is writable nearly all the time, so a write notifier left on without need
    // would fire continually.
    if (w.write)
        w.write->setEnabled(wantWrite);
    return 0;
}

// A negative delay means no timer is wanted. A delay of 0 also goes through the event loop,
// because libcurl must not be driven from inside its own callback.
int TFtpClient::OnTimer(long timeoutMs)
{
    if (timeoutMs < 0)
        m_curl->timer.stop();
    else
        m_curl->timer.start(int(qMin<long>(timeoutMs, INT_MAX)));
    return 0;
}

void TFtpClient::SocketEvent(int fd, int events)
{
    if (!m_running)
        return;
    (void)fd;
    // Only incoming data is a sign of life from the server; being able to write says nothing about
    // it.
    if (events & CURL_CSELECT_IN)
        m_lastActivity = platform::GetTickCount64();
    Drive();
}

void TFtpClient::TimerFired()
{
    // After a finished transfer the timer may still be pending, and is then ignored.
    if (m_running)
        Drive();
}

// Lets libcurl do whatever work is ready without blocking, which runs the callbacks, and then
// looks for a completed transfer.
void TFtpClient::Drive()
{
    int running = 0;
    curl_multi_perform(m_curl->multi, &running);
    CheckDone();
}

void TFtpClient::CheckDone()
{
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(m_curl->multi, &left)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        // The result is read before the handle is removed, because the removal makes the message
        // invalid.
        m_doneResult = int(msg->data.result);
        curl_multi_remove_handle(m_curl->multi, msg->easy_handle);
        m_done = true;
    }
}

// Takes the running total of bytes in both directions and passes on the increase: totals of 4096
// and then 10000 report 4096 and 5904. False makes libcurl abort the transfer.
bool TFtpClient::OnTransferProgress(qint64 now)
{
    if (m_abort)
        return false;
    // libcurl also calls in while nothing moves, so only a changed total renews the activity time.
    if (now != m_lastBytes) {
        const qint64 moved = now - m_lastBytes;
        m_lastBytes = now;
        m_lastActivity = platform::GetTickCount64();
        if (OnProgress && moved > 0)
            OnProgress(moved);
    }
    return true;
}

namespace {

// Stores received bytes in Out or the listing. Returning fewer than it was given makes libcurl end
// the transfer with a write error; the flag set beforehand tells Run why.
size_t WriteToTransfer(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<TFtpClient::TTransfer*>(user);
    const size_t n = size * count;
    if (t->Out) {
        // With a limit of 1000 and 900 bytes written, a chunk of 100 still fits; one of 101 is
        // refused whole.
        if (t->Limit >= 0 && t->Out->pos() + qint64(n) > t->Limit) {
            t->TooLarge = true;
            return 0;
        }
        if (t->Out->write(data, qint64(n)) != qint64(n)) {
            t->WriteFailed = true;
            return 0;
        }
    } else {
        // A listing longer than any unit keeps is refused.
        if (t->Listing.size() + qsizetype(n) > TFtpClient::MaxListingBytes) {
            t->WriteFailed = true;
            return 0;
        }
        t->Listing.append(data, qsizetype(n));
    }
    return n;
}

size_t ReadFromTransfer(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<TFtpClient::TTransfer*>(user);
    const qint64 n = t->In->read(data, qint64(size * count));
    // Zero bytes tell libcurl that the input has ended; a read error aborts the upload.
    return n < 0 ? CURL_READFUNC_ABORT : size_t(n);
}

} // namespace
