/*
 * Shows how far an operation has got and keeps the rest of the program locked meanwhile. Showing
 * the dialog disables the other visible windows and remembers them; hiding or destroying it
 * enables those again. A click on Cancel runs the operation's callback and then marks the result
 * cancelled. Nothing here stops the work itself: the operation has to keep processing events, or
 * the click is not delivered, and has to look at the result.
 */
#include "ui/widgets/Progress_Form.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

TProgress_Form* Progress_Form = nullptr;

TProgress_Form::TProgress_Form(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle(QStringLiteral("Operation progress..."));
    setFixedSize(488, 106);
    setModal(false);

    Operation_Label = new QLabel(QStringLiteral("Operation : "), this);
    Operation_Label->setObjectName(QStringLiteral("Operation_Label"));
    Operation_Label->setGeometry(12, 8, 465, 16);

    ProgressBar = new QProgressBar(this);
    ProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    ProgressBar->setGeometry(10, 28, 467, 17);
    ProgressBar->setValue(0);
    ProgressBar->setTextVisible(false);

    sub_operation = new QLabel(QStringLiteral("Operation : "), this);
    sub_operation->setObjectName(QStringLiteral("sub_operation"));
    sub_operation->setAlignment(Qt::AlignCenter);
    sub_operation->setGeometry(10, 48, 467, 16);
    sub_operation->hide();

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Cancel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setGeometry((488 - 81) / 2, 68, 81, 33);
    BitBtn1->setEnabled(false);
    // Otherwise the Return key could press Cancel while the focus is elsewhere in the dialog.
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &TProgress_Form::BitBtn1Click);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
}

TProgress_Form::~TProgress_Form()
{
    // Needed for a dialog destroyed while still visible: once the base destructor runs, this
    // class's hideEvent is no longer reached.
    EnableDisabledWindows();
    if (Progress_Form == this)
        Progress_Form = nullptr;
}

void TProgress_Form::SetOnCancel(TCancelCallback callback)
{
    m_onCancel = std::move(callback);
}

void TProgress_Form::BeginOperation(const QString& operation, int maximum, TCancelCallback onCancel)
{
    Operation_Label->setText(operation);
    ProgressBar->setMaximum(maximum);
    ProgressBar->setValue(0);
    SetOnCancel(std::move(onCancel));
    BitBtn1->setEnabled(true);
    show();
    raise();
}

void TProgress_Form::EndOperation()
{
    BitBtn1->setEnabled(false);
    hide();
}

void TProgress_Form::BitBtn1Click()
{
    if (m_onCancel)
        m_onCancel(this);
    // Set after the callback, so Cancelled() does not yet reflect this click inside it, and a
    // result the callback sets is overwritten.
    m_modalResult = mrCancel;
}

void TProgress_Form::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Nothing else of the program takes input while an operation runs. A
    // window that owns this dialog stays enabled, or the dialog would be
    // disabled with it; the program creates the dialog without an owner.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // Windows that are already disabled are not recorded, so hiding the dialog does not enable
        // a window that something else had disabled.
        if (window == this || window->isAncestorOf(this) || !window->isWindow() || !window->isEnabled() || !window->isVisible())
            continue;
        window->setEnabled(false);
        m_disabledWindows << window;
    }
    // Clears a cancel left over from the previous operation.
    m_modalResult = mrOk;
}

void TProgress_Form::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    EnableDisabledWindows();
}

// Entries turn null when their window is deleted, hence the check. Emptying the list makes a
// second call harmless, as when the dialog is hidden and then destroyed.
void TProgress_Form::EnableDisabledWindows()
{
    for (const QPointer<QWidget>& window : std::as_const(m_disabledWindows))
        if (window)
            window->setEnabled(true);
    m_disabledWindows.clear();
}
