/*
 * Runs a backup or a restore of one unit's configuration, the mode being fixed at construction.
 * The Execute button goes through btnExecuteClick, which locks the buttons around Execute; Execute
 * checks its conditions, runs the tool and reports the result. Events are handled during the run,
 * so m_running decides whether a cancel stops the tool or closes the dialog, and whether another
 * start is ignored. The unit is held by a guarded pointer and tested again after a question has
 * been on screen.
 */
#include "ui/hierarchy/Configuration_Manager_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Abstract_Qel_Unit.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>

TConfiguration_Manager_Form::TConfiguration_Manager_Form(QWidget* owner, TConfigurationMode mode,
    TAbstractQelUnit* unit)
    : QDialog(owner)
    , m_mode(mode)
    , m_unit(unit)
{
    const bool backup = mode == TConfigurationMode::Backup;
    setWindowTitle(backup ? QStringLiteral("Backup Configuration") : QStringLiteral("Restore Configuration"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Backup File:"), this), 0, 0);
    edtFileName = new QLineEdit(this);
    grid->addWidget(edtFileName, 0, 1);
    btnBrowse = new QPushButton(QStringLiteral("..."), this);
    grid->addWidget(btnBrowse, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Progress:"), this), 1, 0, 1, 3);
    edtOutput = new QPlainTextEdit(this);
    edtOutput->setReadOnly(true);
    edtOutput->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    grid->addWidget(edtOutput, 2, 0, 1, 3);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnExecute = new QPushButton(backup ? QStringLiteral("Backup") : QStringLiteral("Restore"), this);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    buttons->addWidget(btnExecute);
    buttons->addWidget(btnCancel);
    grid->addLayout(buttons, 3, 0, 1, 3);
    resize(480, 320);

    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        // An empty name means the choice was cancelled; the name already in the field then stays.
        const QString file = ChooseFile();
        if (!file.isEmpty())
            edtFileName->setText(file);
    });
    connect(btnExecute, &QPushButton::clicked, this, &TConfiguration_Manager_Form::btnExecuteClick);
    connect(btnCancel, &QPushButton::clicked, this, &TConfiguration_Manager_Form::reject);
}

void TConfiguration_Manager_Form::reject()
{
    // While the tool runs, Cancel (and Escape, the close box) stop it; the
    // dialog stays to show how it ended.
    if (m_running) {
        // The dialog itself identifies the wait: Execute passes the same pointer to
        // RunConfigurationTool as its last argument. Control comes back through Execute, which
        // clears m_running, and only then can reject close the dialog.
        platform::TWaitHelper::Cancel(this);
        return;
    }
    QDialog::reject();
}

QMessageBox::StandardButton TConfiguration_Manager_Form::ShowMessageBox(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    // The leading :: reaches the free function; without it this member would hide that name.
    return ::ShowMessageBox(this, icon, QApplication::applicationName(), text, buttons);
}

QString TConfiguration_Manager_Form::ChooseFile()
{
    QFileDialog dialog(this);
    dialog.setNameFilters({ QStringLiteral("Configuration Files (*.cfg)"), QStringLiteral("All files (*)") });
    dialog.setDefaultSuffix(QStringLiteral("cfg"));
    // A backup may name a file that doesn't exist yet, while a restore has to pick an existing
    // one.
    if (m_mode == TConfigurationMode::Backup) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (ExecModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}

void TConfiguration_Manager_Form::btnExecuteClick()
{
    // Execute can be called for again from the event handling of a run in progress; a second run
    // would share the output and m_running with the first.
    if (m_running)
        return;
    edtOutput->clear();
    btnExecute->setEnabled(false);
    btnCancel->setEnabled(false);
    // Execute leaves by many early returns, so the buttons are restored here, once for all of
    // them.
    Execute();
    btnExecute->setEnabled(true);
    btnCancel->setEnabled(true);
}

void TConfiguration_Manager_Form::AppendOutput(const QByteArray& piece)
{
    // The run's wait lets the events in: the text paints as it comes.
    edtOutput->moveCursor(QTextCursor::End);
    // A piece may end in the middle of a line, so it is inserted as it is; appendPlainText would
    // start a new paragraph for each piece. Latin-1 maps every byte to one character, so a cut
    // between any two bytes does no harm.
    edtOutput->insertPlainText(QString::fromLatin1(piece));
    edtOutput->verticalScrollBar()->setValue(edtOutput->verticalScrollBar()->maximum());
}

void TConfiguration_Manager_Form::Execute()
{
    const bool backup = m_mode == TConfigurationMode::Backup;
    if (!m_unit) {
        ShowMessageBox(QMessageBox::Critical, QStringLiteral("The unit is no longer there."));
        return;
    }
    // Outer blanks are dropped, so a name made only of spaces counts as empty.
    const QString fileName = edtFileName->text().trimmed();
    if (fileName.isEmpty()) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Please choose a configuration file first."));
        return;
    }
    // Checked here as well: the menu is not the only way to this dialog.
    const TUnitCommand command = backup ? TUnitCommand::Backup : TUnitCommand::Restore;
    if (!UnitCommandAllowed(command, CurrentUserLevel, MonitorMode)) {
        ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(ReadOnlyRefusedText));
        return;
    }
    // Only a restore asks, because it replaces what the unit holds. Any answer but Yes, closing
    // the box included, ends here with nothing changed.
    if (!backup
        && ShowMessageBox(QMessageBox::Warning,
               QStringLiteral("This will overwrite the units current configuration? Are you sure you want to proceed?"),
               QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes)
        return;
    // The unit may have been deleted while the question was open.
    if (!m_unit)
        return;
    // Taken before the run starts, so that nothing below needs the unit, even if it goes away
    // while the tool works.
    const QByteArray address = m_unit->IPAddress();
    TWait_Cursor busy;
    // Cancel stays usable while the tool runs.
    m_running = true;
    // btnExecuteClick disabled Cancel. It is enabled only after m_running is set, so a click
    // reaches the branch of reject that stops the tool.
    btnCancel->setEnabled(true);
    const TConfigurationToolResult result = RunConfigurationTool(
        m_mode, address, fileName, [this](const QByteArray& piece) { AppendOutput(piece); }, this);
    m_running = false;
    btnCancel->setEnabled(false);
    // The wait cursor ends before the result box opens, not when the function returns.
    busy.Set(false);
    if (result.Succeeded()) {
        ShowMessageBox(QMessageBox::Information, backup ? QStringLiteral("Backup complete.") : QStringLiteral("Restore complete."));
        // Only success closes the dialog. After a failure or a cancelled run it stays open with
        // the output and file name, ready for another try.
        accept();
        return;
    }
    ShowMessageBox(QMessageBox::Critical, QString::fromLatin1(result.ErrorText));
}
