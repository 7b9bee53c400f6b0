#pragma once
// Small builders the backup windows share.
#include "ui/widgets/Widget_Text.h"

#include <QStringList>
#include <initializer_list>

class QBoxLayout;
class QDialog;
class QPushButton;
class QTreeWidget;
class QWidget;

namespace BackupWindows {
// A Latin-1 text of the model as a widget's text.
using WidgetText::Latin1;
// A report-style list: whole rows, one selected at a time, not editable.
QTreeWidget* MakeReportList(QWidget* parent, const char* name, const QStringList& columns);
// A button named Name with Caption, added to Layout.
QPushButton* AddButton(QBoxLayout* layout, QWidget* parent, const char* caption, const char* name);
// List, with a column of buttons (caption, object name) on its right; the
// buttons are made in order and set through the pointers.
struct TListButton {
    const char* Caption;
    const char* Name;
    QPushButton** Button;
};
QBoxLayout* ListWithButtons(QWidget* parent, QTreeWidget* list, std::initializer_list<TListButton> buttons);
// The OK (default) and Cancel row of a dialog; Cancel rejects the dialog.
QBoxLayout* OkCancelRow(QDialog* dialog, QPushButton*& ok, QPushButton*& cancel);
// The index of the selected row of List, -1 for none.
int SelectedRow(const QTreeWidget* list);
// Sets the text of a cell only when it differs.
void SetCellText(QTreeWidget* list, int row, int column, const QString& text);
} // namespace BackupWindows
