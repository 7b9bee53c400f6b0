// The embedded browser on Qt WebEngine.
#include "web_browser/Embedded_Browser.h"

#include <QCryptographicHash>
#include <QPointer>
#include <QSslCertificate>
#include <QVBoxLayout>
#include <QWebEngineCertificateError>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWidget>

namespace {

// Wraps a web view behind IBrowser and tracks its loads and its logout script for a window that
// polls. Attach comes before any load, since the handlers it connects clear the loading flag and
// report load ends and certificate problems. A logout runs StartLogout, LogoutScriptDone until
// true, LoadExitPage, then Loading until false. The view belongs to its parent widget and may be
// destroyed first, so it is held weakly.
QByteArray Fingerprint(const QSslCertificate& certificate)
{
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QByteArray text;
    for (int i = 0; i < hex.size(); i += 2) {
        if (!text.isEmpty())
            text += ':';
        text += hex.mid(i, 2);
    }
    return text;
}

class TWebEngineBrowser : public IBrowser {
public:
    explicit TWebEngineBrowser(QWidget* owner) : m_view(new QWebEngineView(owner))
    {
        m_view->setObjectName(QStringLiteral("Browser"));
    }

    void Attach(QWidget* parent) override
    {
        if (!m_view)
            return;
        m_view->setParent(parent);
        auto* layout = qobject_cast<QVBoxLayout*>(parent->layout());
        if (!layout) {
            layout = new QVBoxLayout(parent);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(m_view, 1);
        QWebEnginePage* page = m_view->page();
        QObject::connect(page, &QWebEnginePage::loadStarted, m_view, [this] { m_loading = true; });
        QObject::connect(page, &QWebEnginePage::loadFinished, m_view, [this](bool ok) {
            // Cleared before the callback, so a handler that asks Loading() gets false.
            m_loading = false;
            if (OnLoadFinished)
                OnLoadFinished(m_view ? m_view->url() : QUrl(), ok);
        });
        QObject::connect(page, &QWebEnginePage::certificateError, m_view,
            [this](const QWebEngineCertificateError& error) {
                QWebEngineCertificateError e = error;
                TCertificateProblem problem;
                problem.Url = e.url();
                problem.Description = e.description();
                const QList<QSslCertificate> chain = e.certificateChain();
                // The chain starts with the site's own certificate; an empty chain leaves the
                // fingerprint empty, which rules out acceptance below.
                if (!chain.isEmpty())
                    problem.Fingerprint = Fingerprint(chain.first());
                // Refused unless the window accepts it (an administrator's
                // choice kept for the unit).
                if (!problem.Fingerprint.isEmpty() && e.isOverridable() && OnCertificateError
                    && OnCertificateError(problem))
                    e.acceptCertificate();
                else {
                    // The window is still told of a problem without a fingerprint, but its answer
                    // is ignored.
                    if (OnCertificateError && problem.Fingerprint.isEmpty())
                        OnCertificateError(problem);
                    e.rejectCertificate();
                }
            });
    }

    void Navigate(const QUrl& url) override
    {
        m_lastUrl = url;
        if (m_view)
            m_view->load(url);
    }

    void StartLogout() override
    {
        m_scriptDone = false;
        if (!m_view) {
            m_scriptDone = true;
            return;
        }
        // The callback shares ownership of the flag, so a reply arriving after this object is gone
        // writes to live memory, and one from an earlier logout cannot mark a new one done.
        auto done = std::make_shared<bool>(false);
        m_scriptFlag = done;
        m_view->page()->runJavaScript(QStringLiteral("window.exposedLogout();"), [done](const QVariant&) {
            *done = true;
        });
    }

    bool LogoutScriptDone() const override { return m_scriptDone || (m_scriptFlag && *m_scriptFlag); }

    void LoadExitPage(const QUrl& url) override
    {
        // Set here rather than left to loadStarted, so a caller polling right after this call does
        // not take the exit page as loaded.
        m_loading = true;
        if (m_view)
            m_view->load(url);
        else
            m_loading = false;
    }

    // Without the view no loadFinished can arrive, so a wait on a load must end here.
    bool Loading() const override { return m_loading && m_view; }
    QUrl LastUrl() const override { return m_lastUrl; }

private:
    QPointer<QWebEngineView> m_view;
    bool m_loading = false;
    bool m_scriptDone = true;
    std::shared_ptr<bool> m_scriptFlag;
    QUrl m_lastUrl;
};

} // namespace

bool EmbeddedBrowserAvailable() { return true; }

std::unique_ptr<IBrowser> CreateEmbeddedBrowser(QWidget* owner) { return std::make_unique<TWebEngineBrowser>(owner); }
