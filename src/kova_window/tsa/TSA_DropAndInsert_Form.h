#pragma once
// TTSA_DropAndInsert_Form, "Drop and Insert Configuration...": the operator
// picks the time slots 1-31 a new drop-and-insert takes from the opposite
// receive line, by clicking them in a one-row preview of the line. The
// dialog sets no limit of its own; the card's free-slot test decides.
//
// The preview of picked time slots is shared with the cross-connection
// dialog (MakeSlotPickPreview, PickedPreviewSlots).
#include "kova/tsa/TSA_Holder.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <array>
#include <functional>
#include <vector>

class QBoxLayout;
class QLabel;
class QPushButton;
class QVBoxLayout;
class TTSA_Transport_E1T1;

// A one-row preview of a line on Panel (0, 0, 1006 x 128): time slot 0
// reserved, time slots 1-31 red chips a click selects and deselects.
TTSA_Transport_E1T1* MakeSlotPickPreview(QWidget* panel, bool dropAndInsert);
// The selected time slots of such a preview, ascending.
std::vector<int> PickedPreviewSlots(const TTSA_Transport_E1T1& preview);
// The grey panel a preview sits on, with its caption while it is empty.
QLabel* MakePreviewPanel(const QString& name, QWidget* parent);
// The column layout of a pick dialog, with edges narrow enough that the
// 1006-pixel preview, in its page frame too, opens whole on a 1024-pixel
// screen.
QVBoxLayout* MakePickDialogLayout(QDialog* dialog);
// The button row of a pick dialog under Layout: Left (may be null), then
// the default add button with its caption and "&Abort Operation".
void AddPickButtons(QDialog* dialog, QBoxLayout* layout, QWidget* left, const QString& addCaption,
    QPushButton*& add, QPushButton*& abort);
// Places a pick dialog at the size it opens: centred on Parent's window
// (none: where the dialog is), then moved onto the screen where it sticks
// out of it.
void PlacePickDialog(QDialog& dialog, QWidget* parent);
// Runs a pick dialog modally, placed by PlacePickDialog (through the
// form's RunDialog when a test set one); answers the dialog's result.
template <class Form> int RunPickDialog(Form& dialog, QWidget* parent)
{
    PlacePickDialog(dialog, parent);
    return Form::RunDialog ? Form::RunDialog(dialog) : ExecModal(dialog);
}

class TTSA_DropAndInsert_Form : public QDialog {
    Q_OBJECT
public:
    explicit TTSA_DropAndInsert_Form(QWidget* parent = nullptr);

    QLabel* Label1 = nullptr;
    QLabel* E1T1_DnI_PreviewPanel = nullptr;
    TTSA_Transport_E1T1* Preview = nullptr;
    QPushButton* Add_BitBtn = nullptr; // "&Add Drop and Insert"
    QPushButton* BitBtn2 = nullptr;    // "&Abort Operation"

    // The result: the picked time slots in ascending order.
    int PickedCount = 0;
    std::array<int, 32> PickedSlots{};

    // Takes the selected time slots and closes the dialog.
    void Add_BitBtnClick();

    // What a new drop-and-insert card runs: shows the dialog modally and
    // answers the pick (Count 0 when aborted). RunDialog replaces the modal
    // loop (tests answer the dialog through it).
    static tsa::TTSA_Slot_Pick PickFor(QWidget* parent);
    static inline std::function<int(TTSA_DropAndInsert_Form&)> RunDialog;
};
