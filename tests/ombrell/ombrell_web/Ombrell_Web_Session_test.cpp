// A unit's web interface end to end: an HTTPS server in the test's own
// network (Python's http.server with ssl, its certificate made by openssl
// here) serves a page defining window.exposedLogout. The certificate is
// refused until an administrator accepts its fingerprint for the unit; the
// close runs the logout and ends once the exit page has loaded, and within
// 5 s when the server is gone.
#include "Ombrell_Window_Support.h"
#include "ombrell_window/Ombrell_Window.h"

#include "ombrell/Ombrell_Certificates.h"

#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSslCertificate>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr const char* ServerAddress = "127.0.0.46";

const char* const ServerScript = R"(
import http.server, ssl, sys
page = b"""<html><head><title>Unit</title><script>
window.exposedLogout = function() {
  var x = new XMLHttpRequest(); x.open('GET', '/logout', false); x.send();
};
</script></head><body>Unit web interface</body></html>"""
class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        print("GET " + self.path, flush=True)
        self.send_response(200)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(page)))
        self.end_headers()
        self.wfile.write(page)
    def log_message(self, *args):
        pass
server = http.server.HTTPServer((sys.argv[1], 443), Handler)
context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
context.load_cert_chain(sys.argv[2], sys.argv[3])
server.socket = context.wrap_socket(server.socket, server_side=True)
print("ready", flush=True)
server.serve_forever()
)";

class OmbrellWebSession : public OmbrellWindowTest {
protected:
    // A certificate of the test's own (an EC key: quick to make): the
    // browser engine keeps a certificate accepted for a host for the whole
    // process, so one shared by the tests would come accepted to a later one.
    void SetUp() override
    {
        if (const char* why = EmbeddedBrowserSkipReason())
            GTEST_SKIP() << why;
        ASSERT_TRUE(folder.isValid());
        const QString cert = folder.filePath("unit.pem");
        const QString key = folder.filePath("unit.key");
        QProcess openssl;
        openssl.start("openssl",
            { "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "2",
                "-subj", "/CN=unit", "-keyout", key, "-out", cert });
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0)
            qWarning("openssl: %s", openssl.readAllStandardError().constData());
        QFile pem(cert);
        ASSERT_TRUE(pem.open(QIODevice::ReadOnly)) << "no certificate was made";
        const QByteArray hex = QSslCertificate(pem.readAll()).digest(QCryptographicHash::Sha256).toHex().toUpper();
        for (int i = 0; i < hex.size(); i += 2)
            fingerprint += (fingerprint.isEmpty() ? "" : ":") + hex.mid(i, 2);
        QFile script(folder.filePath("server.py"));
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(ServerScript);
        script.close();
        server.setProcessChannelMode(QProcess::SeparateChannels);
        ASSERT_TRUE(StartReadyServer(server, script.fileName(), { ServerAddress, cert, key }));
        unit.SetIPAddress(ServerAddress);
        unit.SetShortDescription("Studio 3");
        EmbeddedBrowser = true;
    }
    void TearDown() override
    {
        // Signed out while the server still answers.
        CloseAllOmbrellWebWindows();
        if (server.state() != QProcess::NotRunning) {
            server.kill();
            server.waitForFinished(3000);
        }
        CurrentUserLevel = utReadOnly;
    }
    // The requests the server has taken so far.
    QByteArray Requests()
    {
        log += server.readAllStandardOutput();
        return log;
    }
    bool PageLoaded(TOmbrellWindowForm* window)
    {
        return ProcessUntil(
            [&] { return Requests().contains("GET /\n"); },
                   15000)
            && ProcessUntil([&] { return !window->Browser()->Loading(); }, 15000);
    }
    QTemporaryDir folder;
    QProcess server;
    QByteArray fingerprint;
    QByteArray log;
};

TEST_F(OmbrellWebSession, AnUntrustedCertificateIsRefusedUntilAnAdministratorAcceptsIt)
{
    CurrentUserLevel = utNormal;
    unit.OpenWebWindow(false);
    ASSERT_EQ(TOmbrellWindowForm::OpenWindows().size(), 1);
    TOmbrellWindowForm* window = TOmbrellWindowForm::OpenWindows().first();
    ASSERT_TRUE(ProcessUntil([&] { return window->CertificateNotice()->isVisibleTo(window); }, 15000));
    EXPECT_TRUE(window->CertificateNotice()->text().contains(QString::fromLatin1(fingerprint)));
    EXPECT_FALSE(window->AcceptCertificateButton()->isVisibleTo(window)); // not an administrator
    EXPECT_FALSE(Requests().contains("GET"));
    EXPECT_FALSE(OmbrellCertificates::IsAccepted("H123456789", fingerprint));

    // An administrator sees the way to accept it when the page is asked for again.
    CurrentUserLevel = utAdmin;
    window->Navigate(QUrl(QString::fromLatin1(unit.WebAddress())));
    ASSERT_TRUE(ProcessUntil([&] { return window->AcceptCertificateButton()->isVisibleTo(window); }, 15000));
    window->AcceptCertificateButton()->click();
    EXPECT_TRUE(OmbrellCertificates::IsAccepted("H123456789", fingerprint));
    EXPECT_TRUE(PageLoaded(window)) << log.constData();
    EXPECT_FALSE(window->CertificateNotice()->isVisibleTo(window));
}

TEST_F(OmbrellWebSession, TheCloseLogsOutAndEndsOnceTheExitPageHasLoaded)
{
    ASSERT_TRUE(OmbrellCertificates::Accept("H123456789", fingerprint));
    unit.OpenWebWindow(false);
    TOmbrellWindowForm* window = TOmbrellWindowForm::OpenWindows().first();
    ASSERT_TRUE(PageLoaded(window)) << log.constData();
    QElapsedTimer timer;
    timer.start();
    window->CloseWindow();
    const qint64 elapsed = timer.elapsed();
    EXPECT_TRUE(ProcessUntil([&] { return Requests().contains("GET /logout"); }, 2000)) << log.constData();
    EXPECT_LT(elapsed, 3000);
    EXPECT_TRUE(unit.WebWindows.isEmpty());

    // With the server gone the close still ends within the 5 s.
    unit.OpenWebWindow(false);
    window = TOmbrellWindowForm::OpenWindows().first();
    ASSERT_TRUE(PageLoaded(window)) << log.constData();
    server.kill();
    server.waitForFinished(3000);
    timer.restart();
    unit.CloseView();
    EXPECT_LE(timer.elapsed(), 5500);
    EXPECT_TRUE(unit.WebWindows.isEmpty());
}

} // namespace
