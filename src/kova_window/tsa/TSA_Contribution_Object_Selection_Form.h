#pragma once
// TTSA_Contribution_Object_Selection_Form: the "Contribution Selection
// Window..." a row's add button opens. It shows, as a tree, what the row
// can still take (kova/tsa/TSA_Contribution_Selection.h) and answers the kind of
// the chosen node; "&Add" on a group node keeps it open with a message.
#include "kova/tsa/TSA_Contribution_Selection.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <functional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

class TTSA_Contribution_Object_Selection_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr int PictureSize = 32;
    static constexpr int PictureCount = 19;

    explicit TTSA_Contribution_Object_Selection_Form(QWidget* parent = nullptr);

    // Set before FillTree (also through the selection's fields).
    tsa::TTSA_Contribution_Selection Selection;
    // Builds the tree; false (after the information box) when nothing can be added.
    bool FillTree();
    // The kind of the chosen node, 0 before a choice.
    uint8_t SelectedKind() const { return Selection.SelectedKind; }
    // The tree item of a kind (nullptr when it is not offered).
    QTreeWidgetItem* ItemOfKind(uint8_t kind) const;

    QTreeWidget* Contribution_TreeView = nullptr;
    QWidget* Panel1 = nullptr;
    QPushButton* BitBtn1 = nullptr; // "&Add"
    QPushButton* BitBtn2 = nullptr; // "Cancel"
    // Boxes to the operator (tests answer them).
    TMessageBoxFunction ShowBox;
    // The picture of an image-list index (drawn by the program).
    static QPixmap Picture(int index);

    // "&Add": closes with the node's kind, or keeps the dialog open with
    // the message when the chosen node is a group.
    void BitBtn1Click();

    // What a row's add button runs: fills the dialog for the holder, shows
    // it modally and answers the chosen kind, -1 for none. RunDialog
    // replaces the modal loop (tests answer the dialog through it).
    static int ChooseFor(tsa::TTSA_Contribution_Holder& holder, QWidget* parent, const TMessageBoxFunction& box);
    static inline std::function<int(TTSA_Contribution_Object_Selection_Form&)> RunDialog;

private:
    std::vector<QTreeWidgetItem*> m_items; // by node index
};
