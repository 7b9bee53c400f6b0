/*
 * Shows the contribution kinds a holder can still take as a tree and returns the one picked.
 * ChooseFor drives it: it copies the holder's state into Selection, has FillTree mirror the
 * selection's nodes as tree items, and runs the dialog until BitBtn1Click gets a choice accepted
 * or the operator cancels. m_items runs parallel to Selection.Nodes(), so one index serves both;
 * the lookups in either direction rest on that and need a filled tree.
 */
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"

#include "kova/tsa/TSA_Holder.h"
#include "kova/tsa/TSA_Master.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace tsa;

TTSA_Contribution_Object_Selection_Form::TTSA_Contribution_Object_Selection_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTSA_Contribution_Object_Selection_Form"));
    setWindowTitle(QStringLiteral("Contribution Selection Window..."));
    setWindowFlags(Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(420, 360);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Contribution_TreeView = new QTreeWidget(this);
    Contribution_TreeView->setObjectName(QStringLiteral("Contribution_TreeView"));
    Contribution_TreeView->setHeaderHidden(true);
    Contribution_TreeView->setIndentation(35);
    Contribution_TreeView->setIconSize(QSize(PictureSize, PictureSize));
    layout->addWidget(Contribution_TreeView, 1);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(Panel1);
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("&Add"), Panel1);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), Panel1);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addWidget(Panel1);
    connect(BitBtn1, &QPushButton::clicked, this, &TTSA_Contribution_Object_Selection_Form::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // A double click takes the same path as the button; the item it reports is dropped, because
    // BitBtn1Click reads the tree's current item.
    connect(Contribution_TreeView, &QTreeWidget::itemDoubleClicked, this,
        &TTSA_Contribution_Object_Selection_Form::BitBtn1Click);
    // The default box belongs to this dialog; ChooseFor replaces it when its caller passes one.
    ShowBox = MessageBoxFunction(this);
}

QPixmap TTSA_Contribution_Object_Selection_Form::Picture(int index)
{
    // The tree's pictures: a tile in the colour of the contribution with its short name.
    struct TLook {
        QColor Fill;
        const char* Text;
    };
    // The position in the table is the picture index, so entries must keep their places: index 11
    // is "XC", 18 is "VOICE". The blank grey entries hold the places between.
    static const TLook looks[PictureCount] = {
        {QColor(0, 128, 128), "ANA"}, {QColor(0, 0, 160), "DIG"}, {QColor(64, 64, 64), "CODEC"},
        {QColor(96, 96, 96), "TSA"}, {QColor(96, 96, 96), ""}, {QColor(96, 96, 96), ""},
        {QColor(96, 96, 96), ""}, {QColor(96, 96, 96), ""}, {QColor(96, 96, 96), ""},
        {QColor(96, 96, 96), ""}, {QColor(96, 96, 96), ""}, {QColor(128, 0, 128), "XC"},
        {QColor(160, 0, 160), "X"}, {QColor(96, 96, 96), ""}, {QColor(128, 128, 0), "D/I"},
        {QColor(0, 0, 255), "X.21"}, {QColor(128, 128, 128), "AUX10"}, {QColor(128, 128, 128), "AUX5"},
        {QColor(0, 128, 0), "VOICE"},
    };
    // An index out of range takes the nearest end: -1 draws "ANA" and 25 draws "VOICE".
    const TLook& look = looks[std::clamp(index, 0, PictureCount - 1)];
    QPixmap pixmap(PictureSize, PictureSize);
    // A new pixmap has undefined contents; clearing it also leaves the area outside the rounded
    // corners transparent.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(32, 32, 32));
    p.setBrush(look.Fill);
    // The half-pixel inset puts the one-pixel outline on pixel centres, from 1.5 to 30.5, so
    // antialiasing does not blur its straight edges.
    p.drawRoundedRect(QRectF(1.5, 1.5, PictureSize - 3, PictureSize - 3), 4, 4);
    QFont font = p.font();
    font.setPixelSize(8);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 0, PictureSize, PictureSize), Qt::AlignCenter, QLatin1String(look.Text));
    return pixmap;
}

bool TTSA_Contribution_Object_Selection_Form::FillTree()
{
    Contribution_TreeView->clear();
    // Clearing the tree deleted the items, so the pointers kept here have to go with them.
    m_items.clear();
    const bool offered = Selection.FillTree();
    for (const TTSA_Selection_Node& node : Selection.Nodes()) {
        // Parent is the index of another node and negative for a top-level one. A parent has to
        // come before its children in Nodes(), because its item is looked up in the part of
        // m_items already built.
        QTreeWidgetItem* item = node.Parent < 0
            ? new QTreeWidgetItem(Contribution_TreeView)
            : new QTreeWidgetItem(m_items[size_t(node.Parent)]);
        item->setText(0, QString::fromLatin1(node.Text));
        item->setIcon(0, QIcon(Picture(node.Picture)));
        m_items.push_back(item);
    }
    Contribution_TreeView->expandAll();
    if (!offered) {
        ShowBox(QMessageBox::Information, QString::fromLatin1(TTSA_Contribution_Selection::NothingLeftText),
            QMessageBox::Ok);
        return false;
    }
    return true;
}

// The node index is used directly on m_items, so the answer holds only while the tree matches the
// last fill of Selection.
QTreeWidgetItem* TTSA_Contribution_Object_Selection_Form::ItemOfKind(uint8_t kind) const
{
    const int node = Selection.NodeOfKind(kind);
    return node >= 0 ? m_items[size_t(node)] : nullptr;
}

void TTSA_Contribution_Object_Selection_Form::BitBtn1Click()
{
    const QTreeWidgetItem* current = Contribution_TreeView->currentItem();
    // Stays -1 when no item is current, and Choose then decides on that index like on any other.
    int index = -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i] == current)
            index = int(i);
    // A refused choice returns without closing, so the operator can pick another node.
    if (!Selection.Choose(index)) {
        ShowBox(QMessageBox::Critical, QString::fromLatin1(TTSA_Contribution_Selection::NoCardChosenText),
            QMessageBox::Ok);
        return;
    }
    accept();
}

int TTSA_Contribution_Object_Selection_Form::ChooseFor(TTSA_Contribution_Holder& holder, QWidget* parent,
    const TMessageBoxFunction& box)
{
    // No parent: the dialog lives on this stack frame whatever happens to the editor meanwhile.
    TTSA_Contribution_Object_Selection_Form dialog;
    // Centres the dialog on the caller's window although it has no parent. With that centre at
    // (800, 500) and a dialog of 420 x 360, whose own centre is (209, 179), it moves to (591,
    // 321).
    if (parent)
        dialog.move(parent->window()->geometry().center() - dialog.rect().center());
    if (box)
        dialog.ShowBox = box;
    // These fields describe the row and must be set before FillTree, which works out the nodes
    // from Selection.
    dialog.Selection.Unit = holder.Unit();
    dialog.Selection.Holder = &holder;
    dialog.Selection.HolderMode = holder.Contribution_Holder_Mode();
    dialog.Selection.GpiMode = holder.GpiMode;
    // FillTree has already told the operator that nothing is left, so the dialog is not run.
    if (!dialog.FillTree())
        return -1;
    const int result = RunDialog ? RunDialog(dialog) : ExecModal(dialog);
    // An accepted dialog whose kind is still 0 counts as no choice. The kind is an unsigned byte
    // widened to int, so it cannot be mistaken for -1.
    return result == QDialog::Accepted && dialog.SelectedKind() != 0 ? dialog.SelectedKind() : -1;
}
