#pragma once
// The base of the operator tool windows: their message boxes and beeps go
// through two virtual operations that tests replace, so a test answers a
// question without a modal box blocking it.
#include <QDialog>
#include <QMessageBox>

class TOperator_Dialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

protected:
    virtual QMessageBox::StandardButton Box(QMessageBox::Icon icon, const QString& text,
        QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    virtual void Beep();
};
