/*
 * Mirrors the shared console in a list window and follows its newest line. The constructor copies
 * the lines already held and then connects to the console's signals, so later lines reach
 * appendLine. The Add methods write to the console, not to the list, and the text comes back by
 * the same signal. Scrolling goes through selectLastLine, which appendLine posts once and not
 * again until it has run. One global window is made on demand by Console_Form and freed by
 * FreeConsoleForm.
 */
#include "operator/Console_Window.h"

#include "util/Console.h"

#include <QButtonGroup>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPointer>
#include <QScreen>
#include <QToolButton>
#include <QVBoxLayout>

TConsole_Form::TConsole_Form(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint)
{
    setObjectName(QStringLiteral("Console_Form"));
    setWindowTitle(QStringLiteral("Console"));

    auto* panel = new QWidget(this);
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    auto makeButton = [panel, panelLayout](const QString& name, const QString& caption) {
        auto* b = new QToolButton(panel);
        b->setObjectName(name);
        b->setText(caption);
        b->setCheckable(true);
        b->setAutoRaise(true);
        panelLayout->addWidget(b);
        return b;
    };
    btnRun = makeButton(QStringLiteral("btnRun"), QStringLiteral("Run"));
    btnStop = makeButton(QStringLiteral("btnStop"), QStringLiteral("Stop"));
    panelLayout->addStretch();
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(btnRun);
    group->addButton(btnStop);
    btnRun->setChecked(true);

    lbLog = new QListWidget(this);
    lbLog->setObjectName(QStringLiteral("lbLog"));
    lbLog->setUniformItemSizes(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(panel);
    layout->addWidget(lbLog, 1);

    resize(600, 300);
    // On a 1920 x 1040 available area at the origin the centre is (959, 519); less the window's
    // own centre (299, 149), that places it at (660, 370).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());

    TConsole& console = TConsole::Instance();
    for (const QByteArray& line : console.Lines())
        lbLog->addItem(QString::fromLatin1(line));
    selectLastLine();
    connect(&console, &TConsole::lineAdded, this, &TConsole_Form::appendLine);
    connect(&console, &TConsole::cleared, lbLog, &QListWidget::clear);
}

void TConsole_Form::AddLine(const QByteArray& text)
{
    TConsole::Instance().AddLine(text);
}

void TConsole_Form::AddWarning(const QByteArray& text)
{
    TConsole::Instance().AddWarning(text);
}

void TConsole_Form::AddError(const QByteArray& text)
{
    TConsole::Instance().AddError(text);
}

void TConsole_Form::appendLine(const QByteArray& text)
{
    lbLog->addItem(QString::fromLatin1(text));
    // Trimming in steps spares a removal per line. With a limit of 1000 and a step of 100, the
    // 1101st line removes the oldest 100 and leaves 1001.
    if (lbLog->count() > TConsole::MaxLines + TConsole::TrimStep)
        lbLog->model()->removeRows(0, TConsole::TrimStep);
    if (btnRun->isChecked() && !m_followPending) {
        m_followPending = true;
        QMetaObject::invokeMethod(this, &TConsole_Form::selectLastLine, Qt::QueuedConnection);
    }
}

void TConsole_Form::selectLastLine()
{
    // Cleared before the early return; if it stayed set while Stop is down, appendLine would never
    // post another follow after Run is pressed.
    m_followPending = false;
    if (lbLog->count() == 0 || !btnRun->isChecked())
        return;
    lbLog->setCurrentRow(lbLog->count() - 1);
    // Hidden, the list is scrolled when it shows again (showEvent): the
    // scroll lays out every line.
    if (isVisible())
        lbLog->scrollToItem(lbLog->currentItem());
}

void TConsole_Form::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Lines that arrived while the window was hidden: follow them now.
    if (btnRun->isChecked())
        selectLastLine();
}

namespace {

// The QPointer turns null when the window is deleted by whatever means, so Console_Form then makes
// a new one and FreeConsoleForm deletes null, which does nothing.
QPointer<TConsole_Form>& GlobalForm()
{
    static QPointer<TConsole_Form> form;
    return form;
}

} // namespace

TConsole_Form* Console_Form()
{
    QPointer<TConsole_Form>& form = GlobalForm();
    if (!form)
        form = new TConsole_Form();
    return form;
}

void FreeConsoleForm()
{
    delete GlobalForm().data();
}
