/*
 * Lists the SAP sessions of an IP card in a fixed table and lets the operator choose one in a
 * modal dialog. Row i of the table stands for entry i of the session array throughout, so the
 * dialog turns a selected row back into a session id by its index alone. The dialog fills the
 * table from its own copy of the sessions and looks ids up in that same copy. An id of 0 means
 * that nothing is chosen, and OK refuses it.
 */
#include "kova_window/SAP_Session_Frame.h"

#include "kova_window/Kova_Dialog_Support.h"
#include "kova_window/Kova_IP_Panel_Support.h"
#include "ui/widgets/Laid_Out_Size.h"
#include "ui/widgets/ListViewEx.h"

#include <array>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace {

using KovaIPPanelSupport::Text;

// The order of the texts must match the header labels. An empty slot yields five null strings,
// which compare equal to empty cells, so a row that is already blank is not written again.
std::array<QString, TSAP_Session_Frame::Columns> CellTexts(const TKOVA_Sap_Info_Struct& s)
{
    if (!s.Present)
        return {};
    return {QString::number(s.Identifier), Text(s.SessionName), Text(s.OriginAddress), QString::number(s.MediaType),
        Text(s.EncodingName)};
}

} // namespace

// ---- The frame -------------------------------------------------------------------------------

TSAP_Session_Frame::TSAP_Session_Frame(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TSAP_Session_Frame"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    lvSapSessions = new TListViewEx(this);
    lvSapSessions->setObjectName(QStringLiteral("lvSapSessions"));
    lvSapSessions->setRootIsDecorated(false);
    lvSapSessions->setItemsExpandable(false);
    lvSapSessions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSapSessions->setSelectionMode(QAbstractItemView::SingleSelection);
    lvSapSessions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvSapSessions->setHeaderLabels({QStringLiteral("SAP ID"), QStringLiteral("Session Name"),
        QStringLiteral("Original Address"), QStringLiteral("Media Type"), QStringLiteral("Encoding Name")});
    const int widths[Columns] = {0, 200, 200, 100, 200};
    // The loop starts at 1: the 0 in the table is never applied, and the first column keeps the
    // width the view gave it.
    for (int c = 1; c < Columns; ++c)
        lvSapSessions->setColumnWidth(c, widths[c]);
    lvSapSessions->clear();
    // The rows are created once and only rewritten later. ShowSessions uses topLevelItem(i)
    // without a null check, so rows must not be removed, and sorting them would break the link
    // between row and session.
    for (int i = 0; i < Rows; ++i) {
        auto* item = new QTreeWidgetItem(lvSapSessions, QStringList(Columns, QString()));
        item->setFlags(Qt::NoItemFlags);
    }
    layout->addWidget(lvSapSessions);
}

void TSAP_Session_Frame::ShowSessions(const TKova_Sap_Session_Info& sessions)
{
    for (int i = 0; i < Rows; ++i) {
        QTreeWidgetItem* item = lvSapSessions->topLevelItem(i);
        const TKOVA_Sap_Info_Struct& s = sessions.Sessions[size_t(i)];
        const auto texts = CellTexts(s);
        for (int c = 0; c < Columns; ++c)
            if (item->text(c) != texts[size_t(c)])
                item->setText(c, texts[size_t(c)]);
        // An empty session slot takes no clicks: it is neither selected nor
        // does a click on it clear the selection.
        const Qt::ItemFlags flags = s.Present ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
        if (item->flags() != flags) {
            // An emptied slot is deselected while its item may still be selected, before the flags
            // that allow it are taken away.
            if (!s.Present)
                item->setSelected(false);
            item->setFlags(flags);
        }
    }
}

// ---- The selection dialog ---------------------------------------------------------------------

std::unique_ptr<TSAP_Session_Selection_Form> TSAP_Session_Selection_Form::CreateWithSessions(
    QWidget* owner, const TKova_Sap_Session_Info& sessions)
{
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    return std::unique_ptr<TSAP_Session_Selection_Form>(new TSAP_Session_Selection_Form(owner, sessions));
}

TSAP_Session_Selection_Form::TSAP_Session_Selection_Form(QWidget* owner, const TKova_Sap_Session_Info& sessions)
    : QDialog(owner), m_sessions(sessions)
{
    setObjectName(QStringLiteral("SAP_Session_Selection_Form"));
    setWindowTitle(QStringLiteral("SAP Sessions"));
    auto* layout = new QVBoxLayout(this);
    SAP_Session_Frame1 = new TSAP_Session_Frame(this);
    SAP_Session_Frame1->setObjectName(QStringLiteral("SAP_Session_Frame1"));
    SAP_Session_Frame1->setFixedSize(770, 261);
    layout->addWidget(SAP_Session_Frame1);
    // This call supplies the two button pointers, so it has to come before btnOK is connected.
    layout->addLayout(KovaDialogSupport::OkCancelRow(this, btnOK, btnCancel));
    ShowBox = KovaDialogSupport::ModalBox(this, [this] { return windowTitle(); });
    connect(btnOK, &QPushButton::clicked, this, &TSAP_Session_Selection_Form::btnOKClick);
    TListViewEx* list = SAP_Session_Frame1->lvSapSessions;
    connect(list, &QTreeWidget::itemSelectionChanged, this, &TSAP_Session_Selection_Form::SelectionChanged);
    // A double click takes the same path as OK, including the check that something is chosen.
    connect(list, &QTreeWidget::itemDoubleClicked, this, [this] { btnOKClick(); });
    SAP_Session_Frame1->ShowSessions(m_sessions);
    // 791 x 311 at least: the frame and the dialog's margins need a pixel
    // more.
    HoldLaidOutSize(*this, QSize(791, 311));
}

void TSAP_Session_Selection_Form::SelectSession(uint32_t id)
{
    if (id == m_selectedSapId)
        return;
    m_selectedSapId = id;
    // Selecting a row makes the list emit its selection signal at once. Without this flag
    // SelectionChanged would recompute the chosen id from the list in the middle of the loop.
    m_selecting = true;
    TListViewEx* list = SAP_Session_Frame1->lvSapSessions;
    for (int i = 0; i < TSAP_Session_Frame::Rows; ++i) {
        const TKOVA_Sap_Info_Struct& s = m_sessions.Sessions[size_t(i)];
        // The loop does not stop at the first match. If two slots carry the same id, the later row
        // ends up as the current one, and the id is the same either way.
        if (s.Present && s.Identifier == id) {
            list->topLevelItem(i)->setSelected(true);
            list->setCurrentItem(list->topLevelItem(i));
        }
    }
    m_selecting = false;
}

void TSAP_Session_Selection_Form::SelectionChanged()
{
    if (m_selecting)
        return;
    // Starting from 0 means that a cleared selection also clears the choice, so OK then asks for a
    // session again.
    m_selectedSapId = 0;
    TListViewEx* list = SAP_Session_Frame1->lvSapSessions;
    for (QTreeWidgetItem* item : list->selectedItems()) {
        const int row = list->indexOfTopLevelItem(item);
        // indexOfTopLevelItem answers -1 for an item it does not find; the check keeps the row
        // within the session array.
        if (row < 0 || row >= TSAP_Session_Frame::Rows)
            continue;
        const TKOVA_Sap_Info_Struct& s = m_sessions.Sessions[size_t(row)];
        if (s.Present) {
            m_selectedSapId = s.Identifier;
            break;
        }
    }
}

void TSAP_Session_Selection_Form::btnOKClick()
{
    if (m_selectedSapId == 0) {
        ShowBox(QMessageBox::Critical, QLatin1String(NothingSelectedText), QMessageBox::Ok);
        return;
    }
    accept();
}
