/*
 * Builds the lists, buttons and button rows of the backup windows and reads or writes single list
 * rows. ListWithButtons and OkCancelRow both make their buttons through AddButton and return a
 * layout that the caller still has to add to its own.
 */
#include "kova_window/backup/Backup_Window_Support.h"

#include <QBoxLayout>
#include <QDialog>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

namespace BackupWindows {

QTreeWidget* MakeReportList(QWidget* parent, const char* name, const QStringList& columns)
{
    auto* list = new QTreeWidget(parent);
    list->setObjectName(QLatin1String(name));
    list->setColumnCount(int(columns.size()));
    list->setHeaderLabels(columns);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setAllColumnsShowFocus(true);
    return list;
}

QPushButton* AddButton(QBoxLayout* layout, QWidget* parent, const char* caption, const char* name)
{
    auto* button = new QPushButton(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    // In a dialog a push button is auto-default unless told otherwise, and Enter could then press
    // it instead of OK.
    button->setAutoDefault(false);
    layout->addWidget(button);
    return button;
}

QBoxLayout* ListWithButtons(QWidget* parent, QTreeWidget* list, std::initializer_list<TListButton> buttons)
{
    auto* row = new QHBoxLayout;
    row->addWidget(list, 1);
    auto* column = new QVBoxLayout;
    // The pointers are written during this call, so the caller can connect the buttons as soon as
    // it returns.
    for (const TListButton& button : buttons)
        *button.Button = AddButton(column, parent, button.Caption, button.Name);
    column->addStretch(1);
    row->addLayout(column);
    return row;
}

QBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    ok = AddButton(row, dialog, "OK", "btnOK");
    // Only Cancel is connected here; the dialog connects OK itself, as it may have to save first.
    ok->setDefault(true);
    cancel = AddButton(row, dialog, "Cancel", "btnCancel");
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return row;
}

int SelectedRow(const QTreeWidget* list)
{
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->indexOfTopLevelItem(selected.first());
}

void SetCellText(QTreeWidget* list, int row, int column, const QString& text)
{
    // A row out of range gives a null item and is ignored.
    QTreeWidgetItem* item = list->topLevelItem(row);
    if (item && item->text(column) != text)
        item->setText(column, text);
}

} // namespace BackupWindows
