#pragma once
// The windows that show an Ombrell unit's own web interface: the embedded
// window (maximised in the main window's work area) and the free window (a
// top-level window of 1024 x 768). Closing one logs the operator out of the
// unit's web session first: the page's logout script runs, then the exit
// page (a resource of the program) loads, waited for at most 5 s; windows
// closed together wait together (CloseWebWindowsTogether).
#include "ombrell/Ombrell_Object.h"
#include "web_browser/Embedded_Browser.h"

#include <QPointer>
#include <QWidget>
#include <memory>

class QFrame;
class QLabel;
#include <QMdiSubWindow>
class QPushButton;

// Holds one browser and forwards to it; freeing it frees the browser.
class TBrowserFacade {
public:
    explicit TBrowserFacade(std::unique_ptr<IBrowser> browser) : m_browser(std::move(browser)) { }
    IBrowser* Browser() const { return m_browser.get(); }
    void Attach(QWidget* parent)
    {
        if (m_browser)
            m_browser->Attach(parent);
    }
    void Navigate(const QUrl& url)
    {
        if (m_browser)
            m_browser->Navigate(url);
    }

private:
    std::unique_ptr<IBrowser> m_browser;
};

class TOmbrellWindowForm : public QWidget, public IOmbrellWebWindow {
    Q_OBJECT
public:
    // The address of the exit page, loaded after the logout script.
    static QUrl ExitPageUrl();
    // Longest wait of a logout (one window or several together).
    static constexpr int LogoutTimeoutMs = 5000;
    static constexpr int LogoutStepMs = 100;

    explicit TOmbrellWindowForm(QWidget* parent = nullptr);
    // Every web window not yet closed, oldest first.
    static QList<TOmbrellWindowForm*> OpenWindows();
    ~TOmbrellWindowForm() override;

    // The unit whose interface the window shows (none until set).
    TOmbrell* Unit() const { return m_unit; }
    void SetUnit(TOmbrell* unit) { m_unit = unit; }
    // The unit is being freed: the window no longer tells it anything.
    void ForgetUnit() { m_unit = nullptr; }
    // The MDI frame holding the window (null for a free window).
    void SetSubWindow(QMdiSubWindow* frame)
    {
        m_subWindow = frame;
        m_subWindowObject = frame;
    }
    QWidget* Frame() const;

    void Navigate(const QUrl& url);
    IBrowser* Browser() const { return m_facade ? m_facade->Browser() : nullptr; }

    // ---- IOmbrellWebWindow
    void SetCaption(const QByteArray& caption) override;
    bool Closing() const override { return m_closing; }

    // Closes the window: logout, the unit told, the window freed.
    void CloseWindow();

    // The steps of the close, for closing several at once.
    void BeginLogout();
    // Advances the logout; true once it has ended.
    bool LogoutEnded();
    void FinishClose();

    // The certificate notice (tests read it).
    QLabel* CertificateNotice() const { return m_certificateText; }
    QPushButton* AcceptCertificateButton() const { return m_acceptCertificate; }

protected:
    void FormCreate();
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool CertificateError(const TCertificateProblem& problem);
    void AcceptCertificate();

    std::unique_ptr<TBrowserFacade> m_facade;
    QPointer<TOmbrell> m_unit;
    QPointer<QMdiSubWindow> m_subWindow;
    // The same frame as a plain object, for the event filter.
    QPointer<QObject> m_subWindowObject;
    bool m_closing = false;
    bool m_closed = false;
    bool m_exitPageStarted = false;
    QFrame* m_certificateBar = nullptr;
    QLabel* m_certificateText = nullptr;
    QPushButton* m_acceptCertificate = nullptr;
    TCertificateProblem m_problem;
};

class TOmbrellFreeWindowForm : public TOmbrellWindowForm {
    Q_OBJECT
public:
    // Centred on Centre (the main window), 1024 x 768, with a task-bar
    // button of its own.
    explicit TOmbrellFreeWindowForm(QWidget* centreOn = nullptr);
};

// Closes the windows together: their logouts start at once and are waited
// for together, at most 5 s in all; then each tells its unit and goes.
void CloseWebWindowsTogether(const QList<TOmbrellWindowForm*>& windows);
