#pragma once
// TFtpClient: one FTP connection to a unit, on libcurl's multi interface
// driven from the Qt event loop (socket notifiers and a timer), so a
// transfer never freezes the windows. Each operation waits through the
// shared wait helper until it ends; the connection stays open between
// operations of one client.
//
// A transfer ends with an error when the server sends or takes nothing for
// TimeoutMs (connect, login, a stalled data channel), when the operator
// cancels (Abort) or when the server answers with an error. The password is
// never part of a URL or a message.
#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>

struct TFtpOptions {
    QByteArray Host;
    quint16 Port = 21;
    QByteArray User;
    QByteArray Password;
    bool Passive = false;
    int TimeoutMs = 30000;        // connect time-out and the longest silence of a transfer
    qint64 BytesPerSecond = 0;    // bandwidth limit of every transfer; 0: none
};

class TFtpClient : public QObject {
    Q_OBJECT
public:
    // The longest name listing taken from a server.
    static constexpr qsizetype MaxListingBytes = 1 << 20;

    explicit TFtpClient(TFtpOptions options, QObject* parent = nullptr);
    ~TFtpClient() override;

    const TFtpOptions& Options() const { return m_options; }

    // Logs in (opens the connection).
    bool Connect();
    // The names in Folder (a name listing, one per line).
    bool List(const QByteArray& folder, QList<QByteArray>& names);
    // RemotePath into LocalFile; the file is replaced only when the
    // transfer completed. A file larger than Limit bytes (-1: no limit) is
    // refused: before it starts when the server announces its size, else
    // once the bytes received pass the limit.
    bool Download(const QByteArray& remotePath, const QString& localFile, qint64 limit = -1);
    bool Upload(const QString& localFile, const QByteArray& remotePath);
    // Deletes Name in Folder (a name with a separator or a line break is
    // refused).
    bool Delete(const QByteArray& folder, const QByteArray& name);
    // Creates or removes the folder Name of the login folder; a name with
    // a separator or a line break is refused.
    bool MakeDirectory(const QByteArray& name);
    bool RemoveDirectory(const QByteArray& name);
    // RemotePath into memory; more than Limit bytes fail the download, as
    // for Download.
    bool DownloadBytes(const QByteArray& remotePath, QByteArray& data, qint64 limit = 16 << 20);
    // Data stored as RemotePath.
    bool UploadBytes(const QByteArray& data, const QByteArray& remotePath);
    // Makes the folder Name inside Folder ("" is the login folder).
    bool MakeDir(const QByteArray& folder, const QByteArray& name);
    // Enters Folder and back: true when it exists and may be entered.
    bool ChangeDir(const QByteArray& folder);
    // Names and paths travel as given: a backslash is sent as a backslash,
    // for servers that take it as their folder separator; "/" separates the
    // folders that are entered one by one.

    // The last failure was the server's refusal of one command (no such
    // file or folder, no permission); the connection itself still works.
    bool LastFailureWasRefusal() const { return m_refused; }
    // The last failure was a download refused for its size (see Download).
    bool LastFailureWasTooLarge() const { return m_tooLarge; }

    // Ends the running operation (it fails with "cancelled") and refuses
    // the ones that follow.
    void Abort();
    bool Aborted() const { return m_abort; }
    bool Busy() const { return m_running; }
    // What went wrong in the last failed operation.
    QByteArray LastError() const { return m_error; }

    // Bytes moved since the last call, during a transfer.
    std::function<void(qint64 bytes)> OnProgress;

    // One operation in flight (the transfer callbacks fill it).
    struct TTransfer;

private:
    struct TCurl;
    bool Run(TTransfer& transfer);
    // True (with the error set) when Name may not go into a command.
    bool RefuseName(const char* what, const QByteArray& name);
    bool Transfer(int kind, const QByteArray& path, const QByteArray& name, QIODevice* in, QIODevice* out,
        qint64 limit = -1);
    QByteArray Url(const QByteArray& path) const;
    void SocketEvent(int fd, int events);
    void TimerFired();
    void CheckDone();
    void Drive();
    int OnSocket(long long fd, int what);
    int OnTimer(long timeoutMs);
    bool OnTransferProgress(qint64 now);

    TFtpOptions m_options;
    std::unique_ptr<TCurl> m_curl;
    TTransfer* m_transfer = nullptr;
    bool m_running = false;
    bool m_done = false;
    int m_doneResult = 0;
    bool m_abort = false;
    quint64 m_lastActivity = 0;
    qint64 m_lastBytes = 0;
    QByteArray m_error;
    bool m_refused = false;
    bool m_tooLarge = false;
};
