#pragma once
// TConfiguration_Manager_Form: backs a unit's configuration up to a file or
// restores it from one through the configuration tool, showing the tool's
// output as it comes.
#include "base/Unit_Menu.h"

#include <QDialog>
#include <QMessageBox>
#include <QPointer>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TAbstractQelUnit;

class TConfiguration_Manager_Form : public QDialog {
    Q_OBJECT
public:
    TConfiguration_Manager_Form(QWidget* owner, TConfigurationMode mode, TAbstractQelUnit* unit);

    TConfigurationMode Mode() const { return m_mode; }

    QLineEdit* edtFileName = nullptr;
    QPushButton* btnBrowse = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnCancel = nullptr;
    QPlainTextEdit* edtOutput = nullptr;

    // Runs the mode's operation (the Backup/Restore button).
    void btnExecuteClick();
    bool Running() const { return m_running; }

    // Closes the dialog; while the tool runs, stops the tool instead.
    void reject() override;

protected:
    virtual QMessageBox::StandardButton ShowMessageBox(QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    // The browse dialog; empty when cancelled.
    virtual QString ChooseFile();

private:
    void Execute();
    void AppendOutput(const QByteArray& piece);

    TConfigurationMode m_mode;
    QPointer<TAbstractQelUnit> m_unit;
    bool m_running = false;
};
