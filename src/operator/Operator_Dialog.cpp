#include "operator/Operator_Dialog.h"

#include <QApplication>

QMessageBox::StandardButton TOperator_Dialog::Box(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    QMessageBox box(icon, windowTitle(), text, buttons, this);
    return QMessageBox::StandardButton(box.exec());
}

void TOperator_Dialog::Beep()
{
    QApplication::beep();
}
