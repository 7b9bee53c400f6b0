// The algorithm preference list of the SIP Settings page: the unit fills it
// (RefreshAlgorithmPreferenceList) and asks the operator for a new entry
// through the "Preferred Algorithm" dialog.
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"

#include "operator/Algorithm_Preference_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

// Builds the list with its four buttons and puts the group on the SIP sheet. The buttons get
// object names here but no click handlers, so the wiring has to be done elsewhere.
void TCassedoTallisar_Form::BuildAlgorithmPreferences()
{
    auto* group = new QGroupBox(QStringLiteral("Algorithm Preferences"), tbshtSIP);
    group->setObjectName(QStringLiteral("gbxAlgorithmPreferences"));
    auto* row = new QHBoxLayout(group);
    lbAlgorithmPreferences = new QListWidget(group);
    lbAlgorithmPreferences->setObjectName(QStringLiteral("lbAlgorithmPreferences"));
    lbAlgorithmPreferences->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lbAlgorithmPreferences->setMinimumHeight(90);
    row->addWidget(lbAlgorithmPreferences, 1);
    auto* buttons = new QVBoxLayout;
    auto* add = new QPushButton(QStringLiteral("Add"), group);
    add->setObjectName(QStringLiteral("btnAddAlgorithmPref"));
    auto* remove = new QPushButton(QStringLiteral("Delete"), group);
    remove->setObjectName(QStringLiteral("btnDeleteAlgorithmPref"));
    auto* up = new QToolButton(group);
    up->setObjectName(QStringLiteral("btnPromoteAlgorithm"));
    up->setArrowType(Qt::UpArrow);
    auto* down = new QToolButton(group);
    down->setObjectName(QStringLiteral("btnDemoteAlgorithm"));
    down->setArrowType(Qt::DownArrow);
    for (QWidget* w : std::initializer_list<QWidget*> {add, remove, up, down})
        buttons->addWidget(w);
    buttons->addStretch();
    row->addLayout(buttons);
    // Above the page's closing stretch, when it has one.
    if (auto* page = qobject_cast<QBoxLayout*>(tbshtSIP->layout())) {
        // An empty page gives last = -1; the test on it keeps itemAt from being asked for a
        // missing item, and the group is simply appended.
        const int last = page->count() - 1;
        if (last >= 0 && page->itemAt(last)->spacerItem())
            page->insertWidget(last, group);
        else
            page->addWidget(group);
    }
}

// Replaces the whole list but keeps the selected row by number, not by text. Row 2 stays selected
// when the new list has 5 lines; when it has 2, nothing is selected.
void TCassedoTallisar_Form::ShowAlgorithmPreferences(const QList<QByteArray>& lines)
{
    if (!lbAlgorithmPreferences)
        return;
    // Has to be read before clear(), which resets the current row.
    const int selected = lbAlgorithmPreferences->currentRow();
    lbAlgorithmPreferences->clear();
    for (const QByteArray& line : lines)
        lbAlgorithmPreferences->addItem(QString::fromLatin1(line));
    if (selected >= 0 && selected < lbAlgorithmPreferences->count())
        lbAlgorithmPreferences->setCurrentRow(selected);
}

// Selects one line; a number outside the list, such as -1, leaves nothing selected.
void TCassedoTallisar_Form::SelectAlgorithmPreference(int line)
{
    if (!lbAlgorithmPreferences)
        return;
    // The list allows several marked rows, so the old marks are removed before the new row is set.
    lbAlgorithmPreferences->clearSelection();
    if (line >= 0 && line < lbAlgorithmPreferences->count())
        lbAlgorithmPreferences->setCurrentRow(line);
    else
        lbAlgorithmPreferences->setCurrentRow(-1);
}

// Runs the dialog and copies its four results into choice. On a cancel it returns false with
// choice untouched, so the caller can keep what it had.
bool TCassedoTallisar_Form::ChooseAlgorithmPreference(const TAlgoPrefCollection& options,
    const TAlgoPrefSelectedAlgorithmCollection& current, TAlgoPrefSelectedAlgorithmItem& choice)
{
    // The form takes the current entries before the options, the reverse of this method's own
    // parameters.
    TAlgorithm_Preference_Form form(this, current, options);
    if (ExecModal(form) != QDialog::Accepted)
        return false;
    choice.Algorithm = form.ResultAlgorithm;
    choice.SamplingRate = form.ResultSamplingRate;
    choice.ChannelMode = form.ResultChannelMode;
    choice.BitRate = form.ResultBitRate;
    return true;
}
