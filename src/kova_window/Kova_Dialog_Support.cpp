/*
 * Supplies a callable that shows message boxes over a window, and a button row whose Cancel is
 * already wired while OK is left to the caller.
 */
#include "kova_window/Kova_Dialog_Support.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>

namespace KovaDialogSupport {

TMessageBoxFunction ModalBox(QWidget* owner, std::function<QString()> caption)
{
    // Captures the bare owner pointer, so the owner must outlive the returned function.
    return [owner, caption = std::move(caption)](QMessageBox::Icon icon, const QString& text,
               QMessageBox::StandardButtons buttons) {
        // Calling caption() at each showing picks up a title that has changed since.
        return ShowMessageBox(owner, icon, caption(), text, buttons);
    };
}

QHBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    // The row has no parent yet; the caller must place it in a layout.
    auto* row = new QHBoxLayout;
    row->addStretch();
    ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setObjectName(QStringLiteral("btnOK"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    row->addWidget(ok);
    row->addWidget(cancel);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

} // namespace KovaDialogSupport
