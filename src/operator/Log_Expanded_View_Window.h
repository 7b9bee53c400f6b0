#pragma once
// "Log Entry Detail...": one event-log entry in full, with Prev and Next over
// the rows selected in the log viewer.
#include "stores/Log_View_Query.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class TLog_View_Model;

class TLog_Expanded_View_Form : public QDialog {
    Q_OBJECT
public:
    // selected: the viewer's selected rows; the window opens on the first.
    TLog_Expanded_View_Form(const TLog_View_Model& model, QList<int> selected, QWidget* parent = nullptr);

    int CurrentRow() const { return m_current; }
    void Prev_ButtonClick();
    void Next_ButtonClick();

    QLabel* Date_Label = nullptr;
    QLabel* Source_Unit_Label = nullptr;
    QLabel* Destination_Unit_Label = nullptr;
    QLabel* Type_Label = nullptr;
    QLabel* Sub_Type_Label = nullptr;
    QLabel* HW_ErrCode_Label = nullptr;
    QPlainTextEdit* Short_Description_Memo = nullptr;
    QPlainTextEdit* Description_Memo = nullptr;
    QPushButton* Prev_Button = nullptr;
    QPushButton* Next_Button = nullptr;
    QPushButton* Close_Button = nullptr;
    QPushButton* Help_Button = nullptr;

private:
    void Show(int row);

    const TLog_View_Model& m_model;
    QList<int> m_selected;
    int m_current = -1;
};
