/*
 * Sounds the application beep unless a derived dialog overrides the operation.
 */
#include "operator/Operator_Dialog.h"

#include <QApplication>

void TOperator_Dialog::Beep()
{
    QApplication::beep();
}
