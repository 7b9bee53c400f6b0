// The log entry detail window.
#include "operator/Log_Expanded_View_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include "operator/Log_View_Window.h"
#include "ui/widgets/PrintQelUtil.h"
#include "ui/widgets/Title_Button.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

// Keeps a reference to the viewer's model, not a copy, so the model must outlive this window. The
// row numbers are those of the model at the time of opening.
TLog_Expanded_View_Form::TLog_Expanded_View_Form(const TLog_View_Model& model, QList<int> selected, QWidget* parent)
    : QDialog(parent), m_model(model), m_selected(std::move(selected))
{
    setWindowTitle(QStringLiteral("Log Entry Detail..."));
    resize(407, 417);
    auto* layout = new QVBoxLayout(this);
    auto label = [&](const QString& text) {
        auto* l = new QLabel(text, this);
        layout->addWidget(l);
        return l;
    };
    Date_Label = label(QStringLiteral("Date :"));
    Source_Unit_Label = label(QStringLiteral("Source Unit IP :"));
    Destination_Unit_Label = label(QStringLiteral("Destination Description :"));
    Type_Label = label(QStringLiteral("Type :"));
    Sub_Type_Label = label(QStringLiteral("Slot ID :"));
    HW_ErrCode_Label = label(QStringLiteral("HW Error Code :"));
    // Builds a caption with a read-only text box under it. The height is fixed and the scroll bar
    // permanent, so paging between short and long entries does not shift the layout.
    auto memo = [&](const QString& caption, int height) {
        label(caption);
        auto* m = new QPlainTextEdit(this);
        m->setReadOnly(true);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m->setFixedHeight(height);
        layout->addWidget(m);
        return m;
    };
    Short_Description_Memo = memo(QStringLiteral("Short Description "), 41);
    Description_Memo = memo(QStringLiteral("Description "), 153);
    auto* buttons = new QHBoxLayout;
    Prev_Button = new QPushButton(QStringLiteral("&Prev"), this);
    Next_Button = new QPushButton(QStringLiteral("&Next"), this);
    Help_Button = new QPushButton(QStringLiteral("&Help"), this);
    Close_Button = new QPushButton(QStringLiteral("&Close"), this);
    for (QPushButton* b : { Prev_Button, Next_Button, Help_Button, Close_Button })
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(Prev_Button, &QPushButton::clicked, this, &TLog_Expanded_View_Form::Prev_ButtonClick);
    connect(Next_Button, &QPushButton::clicked, this, &TLog_Expanded_View_Form::Next_ButtonClick);
    connect(Close_Button, &QPushButton::clicked, this, &QDialog::accept);
    connect(Help_Button, &QPushButton::clicked, this,
        [this] { ShowMessageBox(this, QMessageBox::Information, windowTitle(), QStringLiteral("Help is not currently available..")); });
    AddPrintButton(this, [](QWidget* w) { return PrintForm(w); });
    // The selection may come in any order; sorting it makes Prev and Next follow the order of the
    // list, and makes the first element the topmost selected row.
    std::sort(m_selected.begin(), m_selected.end());
    // With an empty selection nothing is shown: m_current stays -1 and the labels keep their bare
    // captions.
    if (!m_selected.isEmpty())
        Show(m_selected.first());
}

// The one place that changes the shown entry. A row outside the model is ignored and the previous
// entry stays, which can happen when the model has lost rows since the window opened.
void TLog_Expanded_View_Form::Show(int row)
{
    if (row < 0 || row >= m_model.rowCount())
        return;
    m_current = row;
    // A row whose store changed under it shows no texts.
    const TLog_Record* record = m_model.Record(row);
    const TLogDetailTexts t = record ? LogDetailTexts(*record) : TLogDetailTexts();
    Date_Label->setText(t.Date);
    Source_Unit_Label->setText(t.SourceUnit);
    Destination_Unit_Label->setText(t.Destination);
    Type_Label->setText(t.Category);
    Sub_Type_Label->setText(t.Slot);
    HW_ErrCode_Label->setText(t.ErrorCode);
    Short_Description_Memo->setPlainText(t.ShortDescription);
    Description_Memo->setPlainText(t.Description);
    // Each button is enabled by the same search its click performs, so at either end of the
    // selection the matching button is grey.
    Prev_Button->setEnabled(NextSelectedRow(m_selected, row, -1) >= 0);
    Next_Button->setEnabled(NextSelectedRow(m_selected, row, 1) >= 0);
}

// Steps through the selected rows, not through neighbouring rows of the list: with 2, 5 and 9
// selected, Prev on row 5 goes to 2.
void TLog_Expanded_View_Form::Prev_ButtonClick()
{
    const int row = NextSelectedRow(m_selected, m_current, -1);
    if (row >= 0)
        Show(row);
}

// The result is tested again although the button is disabled at the end, because this method is
// public and can be called without the button.
void TLog_Expanded_View_Form::Next_ButtonClick()
{
    const int row = NextSelectedRow(m_selected, m_current, 1);
    if (row >= 0)
        Show(row);
}
