#include "operator/Operator_Dialog.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>

QMessageBox::StandardButton TOperator_Dialog::Box(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    return ShowMessageBox(this, icon, windowTitle(), text, buttons);
}

void TOperator_Dialog::Beep()
{
    QApplication::beep();
}
