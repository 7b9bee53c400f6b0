#pragma once
// The base of the operator tool windows: their message boxes go through the
// window's box function and their beeps through a virtual operation, both of
// which tests replace, so a test answers a question without a modal box
// blocking it.
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QMessageBox>

class TOperator_Dialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

    // The box the window shows, under the window's caption.
    TMessageBoxFunction Box = [this](QMessageBox::Icon icon, const QString& text,
                                  QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, windowTitle(), text, buttons);
    };

protected:
    virtual void Beep();
};
