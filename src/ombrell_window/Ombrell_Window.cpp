/*
 * Runs a unit's web window from construction to close, keeping a shared list of the living forms.
 * A certificate problem reported by the browser either matches a fingerprint accepted for the
 * unit's serial number or raises a notice bar, from which an administrator can accept it and load
 * the page again. A close from the window or its MDI frame leads to CloseWebWindowsTogether, which
 * runs BeginLogout, polls LogoutEnded, then calls FinishClose. Two flags steer this: m_closing
 * bars a second logout, and m_closed lets the final close events through.
 */
#include "ombrell_window/Ombrell_Window.h"

#include "ombrell/Ombrell_Certificates.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Modal_Loop.h"
#include "util/Console.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

// Q_INIT_RESOURCE declares a function at the point of use, so it has to sit in a function outside
// any namespace.
static void InitOmbrellResources()
{
    static bool done = false;
    if (!done) {
        Q_INIT_RESOURCE(Ombrell_Window);
        done = true;
    }
}

// The list is built on first use, so there is no dependence on static initialisation order. It has
// no lock, so windows must be created and destroyed on the GUI thread.
static QList<TOmbrellWindowForm*>& AllForms()
{
    static QList<TOmbrellWindowForm*> forms;
    return forms;
}

// Returns a separate list, so a caller may close or free windows while walking it. Windows still
// logging out are included, since m_closed is set only in FinishClose.
QList<TOmbrellWindowForm*> TOmbrellWindowForm::OpenWindows()
{
    QList<TOmbrellWindowForm*> open;
    for (TOmbrellWindowForm* form : AllForms())
        if (!form->m_closed)
            open.append(form);
    return open;
}

QUrl TOmbrellWindowForm::ExitPageUrl()
{
    InitOmbrellResources();
    return QUrl(QStringLiteral("qrc:/ombrell/ExitDoor.html"));
}

TOmbrellWindowForm::TOmbrellWindowForm(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("OmbrellWindowForm"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSize(8);
    setFont(tahoma);
    AllForms().append(this);
    FormCreate();
}

TOmbrellWindowForm::~TOmbrellWindowForm()
{
    // Leaves the list before the unit is told, so OpenWindows no longer returns a half-destroyed
    // form.
    AllForms().removeAll(this);
    // A window freed without its close (its parent went first) still lets
    // go of its unit.
    if (m_unit && !m_closed) {
        // Set before the call so that Closing() is already true if the unit asks.
        m_closing = true;
        m_unit->WebWindowClosed(this);
    }
}

void TOmbrellWindowForm::FormCreate()
{
    m_unit = nullptr;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The notice of a certificate the browser does not trust.
    m_certificateBar = new QFrame(this);
    m_certificateBar->setObjectName(QStringLiteral("pnlCertificate"));
    m_certificateBar->setStyleSheet(QStringLiteral("#pnlCertificate { background: #fff4ce; }"));
    auto* bar = new QHBoxLayout(m_certificateBar);
    m_certificateText = new QLabel(m_certificateBar);
    m_certificateText->setObjectName(QStringLiteral("labCertificate"));
    m_certificateText->setWordWrap(true);
    m_certificateText->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_acceptCertificate = new QPushButton(QStringLiteral("Accept this certificate for the unit"), m_certificateBar);
    m_acceptCertificate->setObjectName(QStringLiteral("btnAcceptCertificate"));
    bar->addWidget(m_certificateText, 1);
    bar->addWidget(m_acceptCertificate);
    m_certificateBar->hide();
    layout->addWidget(m_certificateBar);
    connect(m_acceptCertificate, &QPushButton::clicked, this, &TOmbrellWindowForm::AcceptCertificate);

    m_facade = std::make_unique<TBrowserFacade>(CreateEmbeddedBrowser(this));
    // The handler captures this without a guard; that holds because the facade, and the browser
    // with it, is a member of the window. It is set before Attach and before the first Navigate.
    if (IBrowser* browser = Browser())
        browser->OnCertificateError = [this](const TCertificateProblem& problem) { return CertificateError(problem); };
    m_facade->Attach(this);
}

QWidget* TOmbrellWindowForm::Frame() const
{
    return m_subWindow ? static_cast<QWidget*>(m_subWindow.data()) : const_cast<TOmbrellWindowForm*>(this);
}

void TOmbrellWindowForm::Navigate(const QUrl& url)
{
    if (m_facade)
        m_facade->Navigate(url);
}

void TOmbrellWindowForm::SetCaption(const QByteArray& caption)
{
    const QString text = QString::fromLatin1(caption);
    setWindowTitle(text);
    if (m_subWindow)
        m_subWindow->setWindowTitle(text);
}

// ---- Certificates ----------------------------------------------------------------------------

bool TOmbrellWindowForm::CertificateError(const TCertificateProblem& problem)
{
    // Acceptance is stored per serial number and fingerprint, so a certificate accepted for one
    // unit does not count for another. Without a unit the serial is empty.
    const QByteArray serial = m_unit ? m_unit->SerialNumber() : QByteArray();
    if (!problem.Fingerprint.isEmpty() && OmbrellCertificates::IsAccepted(serial, problem.Fingerprint))
        return true;
    // Kept for AcceptCertificate, which needs the fingerprint and the address. A later refusal
    // overwrites it.
    m_problem = problem;
    const bool admin = CurrentUserLevel == utAdmin || CurrentUserLevel == utInstallationAdmin;
    QString text = QStringLiteral("The unit's certificate for %1 is not trusted: %2\nSHA-256 fingerprint: %3")
                       .arg(problem.Url.toDisplayString(), problem.Description,
                           problem.Fingerprint.isEmpty() ? QStringLiteral("(none)")
                                                         : QString::fromLatin1(problem.Fingerprint));
    if (problem.Fingerprint.isEmpty() || serial.isEmpty())
        text += QStringLiteral("\nThis certificate cannot be accepted.");
    else if (!admin)
        text += QStringLiteral("\nAn administrator can accept this certificate for the unit.");
    m_certificateText->setText(text);
    m_acceptCertificate->setVisible(admin && !problem.Fingerprint.isEmpty() && !serial.isEmpty());
    m_certificateBar->show();
    Console().AddWarning("Ombrell " + (m_unit ? m_unit->IPAddress() : QByteArray()) + ": certificate refused ("
        + problem.Description.toLocal8Bit() + "), fingerprint " + problem.Fingerprint);
    return false;
}

void TOmbrellWindowForm::AcceptCertificate()
{
    // Checked again here: the button is only the way in.
    if (!(CurrentUserLevel == utAdmin || CurrentUserLevel == utInstallationAdmin) || !m_unit)
        return;
    QByteArray error;
    // On failure the bar stays up with the error in place of the notice, and nothing is reloaded.
    if (!OmbrellCertificates::Accept(m_unit->SerialNumber(), m_problem.Fingerprint, &error)) {
        m_certificateText->setText(QString::fromLocal8Bit(error));
        Console().AddError(error);
        return;
    }
    Console().AddLine("Ombrell " + m_unit->IPAddress() + ": certificate " + m_problem.Fingerprint
        + " accepted for " + m_unit->SerialNumber());
    m_certificateBar->hide();
    // Retries the address that was refused. If the same certificate is presented, CertificateError
    // now finds its fingerprint accepted.
    Navigate(m_problem.Url.isValid() ? m_problem.Url : QUrl(QString::fromLatin1(m_unit->WebAddress())));
}

// ---- Closing ---------------------------------------------------------------------------------

void TOmbrellWindowForm::BeginLogout()
{
    // Set before the logout starts, so a close event arriving during the wait does not begin
    // another one.
    m_closing = true;
    m_exitPageStarted = false;
    if (IBrowser* browser = Browser())
        browser->StartLogout();
}

bool TOmbrellWindowForm::LogoutEnded()
{
    IBrowser* browser = Browser();
    if (!browser)
        return true;
    // Called repeatedly by the wait. The first phase lasts until the script is done; the flag then
    // makes the exit page load once, and later calls only check whether it is still loading.
    if (!m_exitPageStarted) {
        if (!browser->LogoutScriptDone())
            return false;
        m_exitPageStarted = true;
        browser->LoadExitPage(ExitPageUrl());
    }
    return !browser->Loading();
}

void TOmbrellWindowForm::FinishClose()
{
    if (m_closed)
        return;
    // Both flags must be set before Frame()->close() below, or closeEvent and eventFilter would
    // take that close for the operator's and start a new logout.
    m_closed = true;
    m_closing = true;
    if (TOmbrell* unit = m_unit) {
        // Cleared before the call, so the destructor does not tell the unit a second time.
        m_unit = nullptr;
        unit->WebWindowClosed(this);
    }
    Frame()->close();
}

void TOmbrellWindowForm::CloseWindow() { CloseWebWindowsTogether({ this }); }

void TOmbrellWindowForm::closeEvent(QCloseEvent* event)
{
    // The operator closed it: log out first.
    if (!m_closed && !m_closing) {
        // Returns only after the logout has ended or timed out.
        CloseWindow();
        event->accept();
        return;
    }
    event->accept();
}

bool TOmbrellWindowForm::eventFilter(QObject* watched, QEvent* event)
{
    // Compared as plain objects: the filter also sees the frame's child
    // events while it is being destroyed, when it is no sub-window any more.
    if (event->type() == QEvent::Close && watched == m_subWindowObject.data() && !m_closed
        && !m_closing) {
        CloseWindow();
        // False lets the frame go on to handle its own close event.
        return false;
    }
    return QWidget::eventFilter(watched, event);
}

void CloseWebWindowsTogether(const QList<TOmbrellWindowForm*>& windows)
{
    // Guarded pointers, because a window may be freed during the wait or while another one is
    // finishing.
    QList<QPointer<TOmbrellWindowForm>> open;
    for (TOmbrellWindowForm* window : windows)
        if (window && !window->Closing()) {
            window->BeginLogout();
            open.append(window);
        }
    if (open.isEmpty())
        return;
    platform::TWaitOptions options;
    options.TimeoutMs = TOmbrellWindowForm::LogoutTimeoutMs;
    options.StepMs = TOmbrellWindowForm::LogoutStepMs;
    // 5000 / 100 gives 50 steps.
    options.MaxSteps = TOmbrellWindowForm::LogoutTimeoutMs / TOmbrellWindowForm::LogoutStepMs;
    platform::TWaitHelper::Until(
        [&open] {
            // No early exit from the loop: LogoutEnded also moves a window on to its exit page, so
            // stopping at the first unfinished one would hold up the rest. A freed window counts
            // as ended.
            bool all = true;
            for (const auto& window : open)
                if (window && !window->LogoutEnded())
                    all = false;
            return all;
        },
        options);
    // Reached after a timeout too, so a unit that does not answer cannot keep its window open.
    for (const auto& window : open)
        if (window)
            window->FinishClose();
}

// ---- The free window -------------------------------------------------------------------------

TOmbrellFreeWindowForm::TOmbrellFreeWindowForm(QWidget* centreOn)
    : TOmbrellWindowForm(nullptr)
{
    setObjectName(QStringLiteral("OmbrellFreeWindowForm"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    resize(1024, 768);
    // centreOn only sets the position and does not become the parent. Around a 1920 x 1080 area at
    // 0,0 the centre is (959, 539), so the window moves to (447, 155). With neither a widget nor a
    // screen the position is left alone.
    QRect around;
    if (centreOn)
        around = centreOn->window()->frameGeometry();
    else if (const QScreen* screen = QGuiApplication::primaryScreen())
        around = screen->availableGeometry();
    if (around.isValid())
        move(around.center() - QPoint(width() / 2, height() / 2));
}
