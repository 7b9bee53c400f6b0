#pragma once
// Small pieces the Kova window's modal dialogs share: the OK and Cancel
// row at their foot and the box they show the operator (which tests
// replace through the dialog's own seam).
#include "ui/widgets/Modal_Loop.h"

#include <functional>

class QHBoxLayout;
class QDialog;
class QPushButton;
class QWidget;

namespace KovaDialogSupport {

// A modal box over Owner with this caption.
TMessageBoxFunction ModalBox(QWidget* owner, std::function<QString()> caption);

// "OK" (the default button) and "Cancel" (rejects the dialog) at the
// right of a new row; the caller connects OK.
QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);

} // namespace KovaDialogSupport
