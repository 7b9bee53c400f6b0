#pragma once
// The embedded browser the Ombrell web windows show a unit's web interface
// in. Only this folder's one implementation file sees the browser engine
// (Qt WebEngine when the build found it); the windows use this interface.
#include <QByteArray>
#include <QString>
#include <QUrl>
#include <functional>
#include <memory>

class QWidget;

// A certificate the browser would not trust for a page.
struct TCertificateProblem {
    QUrl Url;
    QString Description;
    // SHA-256 of the unit's own certificate, as colon-separated hex pairs.
    QByteArray Fingerprint;
};

class IBrowser {
public:
    virtual ~IBrowser() = default;
    // Parents the browser to the window, fills its client area and hooks the
    // load events.
    virtual void Attach(QWidget* parent) = 0;
    // Remembers the address and loads it.
    virtual void Navigate(const QUrl& url) = 0;
    // The logout in steps (the window waits between them): runs the page's
    // "window.exposedLogout();" ...
    virtual void StartLogout() = 0;
    // ... answers whether the script has returned (or cannot run) ...
    virtual bool LogoutScriptDone() const = 0;
    // ... then loads the exit page; Loading stays set until it has loaded
    // or failed.
    virtual void LoadExitPage(const QUrl& url) = 0;
    // Set from a load's start to its end or failure.
    virtual bool Loading() const = 0;
    virtual QUrl LastUrl() const = 0;

    // A page's certificate is not trusted: answer true to accept it for this load.
    std::function<bool(const TCertificateProblem&)> OnCertificateError;
    // A load ended (Ok false: it failed).
    std::function<void(const QUrl& url, bool ok)> OnLoadFinished;
};

// Whether this build has an embedded browser.
bool EmbeddedBrowserAvailable();
// A new browser whose view the window Owner owns; null without one.
std::unique_ptr<IBrowser> CreateEmbeddedBrowser(QWidget* owner);
