/*
 * Builds the parts a slot-pick dialog needs (grey panel, one-row preview, narrow layout, button
 * row, placement) and assembles the drop-and-insert dialog from them. The operator's selection
 * lives in the preview's chips until the add button is pressed. Add_BitBtnClick then copies the
 * selected places into the result fields and accepts, and PickFor reads those fields once the
 * modal run has ended.
 */
#include "kova_window/tsa/TSA_DropAndInsert_Form.h"

#include "kova_window/tsa/TSA_Transport_View.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

using namespace tsa;

namespace {
constexpr int PreviewWidth = 1006;
constexpr int PreviewHeight = 128;
const QColor PanelGrey(96, 96, 96);
// Two edges of 4 and the 1006-pixel preview make 1014, which leaves 10 pixels for a page frame on
// a 1024-pixel screen.
constexpr int PickDialogEdge = 4;
} // namespace

QLabel* MakePreviewPanel(const QString& name, QWidget* parent)
{
    auto* panel = new QLabel(QStringLiteral("Processing TSA information.. Please wait"), parent);
    panel->setObjectName(name);
    panel->setAlignment(Qt::AlignCenter);
    panel->setFixedSize(PreviewWidth, PreviewHeight);
    // A plain label paints its Window colour only with auto-fill on; without it the grey would not
    // show behind the white caption.
    panel->setAutoFillBackground(true);
    QPalette palette = panel->palette();
    palette.setColor(QPalette::Window, PanelGrey);
    palette.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(palette);
    return panel;
}

TTSA_Transport_E1T1* MakeSlotPickPreview(QWidget* panel, bool dropAndInsert)
{
    TTSA_Transport_Model model;
    model.PreviewMode = true;
    model.PreviewModeLineNumber = 1;
    model.CrossConnectionVisualisationMode = true;
    model.DropAndInsertVisualisationMode = dropAndInsert;
    model.SetMaxE1T1Slots(31);
    if (TTSA_Chip* reserved = model.AddTimeSlotAt(0, mReceive)) {
        reserved->SlotColor = Colors::Chip; // 0x606060
        reserved->SlotID = 0;
        reserved->GroupNumber = -1;
        reserved->PreviewMode = true;
        reserved->Reserved = true;
    }
    // Place, SlotID and GroupNumber are all p, so place 5 is time slot 5. PickedPreviewSlots
    // relies on this when it returns places as slot numbers.
    for (int p = 1; p <= 31; ++p)
        if (TTSA_Chip* chip = model.AddTimeSlotAt(p, mReceive)) {
            chip->SlotColor = Colors::Red;
            chip->SlotID = p;
            chip->GroupNumber = p;
            chip->PreviewMode = true;
            chip->OwnerKind = 40;
            chip->Selectable = true;
        }
    auto* preview = new TTSA_Transport_E1T1(panel);
    preview->setObjectName(QStringLiteral("Preview"));
    preview->setGeometry(0, 0, PreviewWidth, PreviewHeight);
    preview->SetModel(model);
    // A click toggles a chip's selection: the preview shows it at once.
    preview->Model().Hooks.Repaint = [preview] { preview->update(); };
    return preview;
}

// Scans the places upwards, which gives the ascending order. A place without a receive chip is
// skipped, and no selection gives an empty vector.
std::vector<int> PickedPreviewSlots(const TTSA_Transport_E1T1& preview)
{
    std::vector<int> picked;
    for (int p = 0; p < TTSA_Transport_Model::Places; ++p)
        if (const TTSA_Chip* chip = preview.Model().FindTimeSlot(p, mReceive); chip && chip->Selected)
            picked.push_back(p);
    return picked;
}

QVBoxLayout* MakePickDialogLayout(QDialog* dialog)
{
    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(PickDialogEdge, PickDialogEdge, PickDialogEdge, PickDialogEdge);
    return layout;
}

void PlacePickDialog(QDialog& dialog, QWidget* parent)
{
    // Centred by the size it opens at: before it is shown the dialog's own
    // rectangle is a default one, not its size.
    dialog.adjustSize();
    QRect placed(dialog.pos(), dialog.size());
    if (parent)
        placed.moveCenter(parent->window()->geometry().center());
    if (const QScreen* screen = parent ? parent->screen() : dialog.screen()) {
        const QRect room = screen->availableGeometry();
        // QRect::right() is left + width - 1, hence the + 1. With room from 0 to 1023 and a dialog
        // 1014 wide, a left edge of 200 is pulled back to 10. The outer qMax wins when the dialog
        // is wider than the room, so its left edge stays on the screen.
        placed.moveLeft(qMax(room.left(), qMin(placed.left(), room.right() + 1 - placed.width())));
        placed.moveTop(qMax(room.top(), qMin(placed.top(), room.bottom() + 1 - placed.height())));
    }
    dialog.move(placed.topLeft());
}

void AddPickButtons(QDialog* dialog, QBoxLayout* layout, QWidget* left, const QString& addCaption, QPushButton*& add,
    QPushButton*& abort)
{
    auto* buttons = new QHBoxLayout;
    if (left)
        buttons->addWidget(left);
    buttons->addStretch(1);
    add = new QPushButton(addCaption, dialog);
    add->setObjectName(QStringLiteral("Add_BitBtn"));
    add->setDefault(true);
    abort = new QPushButton(QStringLiteral("&Abort Operation"), dialog);
    abort->setObjectName(QStringLiteral("BitBtn2"));
    buttons->addWidget(add);
    buttons->addWidget(abort);
    layout->addLayout(buttons);
}

TTSA_DropAndInsert_Form::TTSA_DropAndInsert_Form(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TTSA_DropAndInsert_Form"));
    setWindowTitle(QStringLiteral("Drop and Insert Configuration..."));
    auto* layout = MakePickDialogLayout(this);
    Label1 = new QLabel(QStringLiteral("Please select which timeslots you wish to take from the opposite receive line.."),
        this);
    Label1->setObjectName(QStringLiteral("Label1"));
    layout->addWidget(Label1);
    E1T1_DnI_PreviewPanel = MakePreviewPanel(QStringLiteral("E1T1_DnI_PreviewPanel"), this);
    layout->addWidget(E1T1_DnI_PreviewPanel);
    Preview = MakeSlotPickPreview(E1T1_DnI_PreviewPanel, true);
    // Fills Add_BitBtn and BitBtn2 through its reference parameters, so the connections below must
    // come after it.
    AddPickButtons(this, layout, nullptr, QStringLiteral("&Add Drop and Insert"), Add_BitBtn, BitBtn2);
    connect(Add_BitBtn, &QPushButton::clicked, this, &TTSA_DropAndInsert_Form::Add_BitBtnClick);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TTSA_DropAndInsert_Form::Add_BitBtnClick()
{
    const std::vector<int> picked = PickedPreviewSlots(*Preview);
    // Clears the entries of an earlier pick: with slots 3 and 7 selected, PickedCount is 2 and
    // PickedSlots reads 3, 7, then zeros.
    PickedSlots.fill(0);
    PickedCount = int(picked.size());
    std::copy(picked.begin(), picked.end(), PickedSlots.begin());
    accept();
}

TTSA_Slot_Pick TTSA_DropAndInsert_Form::PickFor(QWidget* parent)
{
    // No parent: the dialog lives on this stack frame whatever happens to the editor meanwhile.
    TTSA_DropAndInsert_Form dialog;
    TTSA_Slot_Pick pick;
    // The parent serves only to place the dialog. Any result but Accepted leaves the pick as it
    // was constructed.
    if (RunPickDialog(dialog, parent) == QDialog::Accepted) {
        pick.Count = dialog.PickedCount;
        pick.Slots = dialog.PickedSlots;
    }
    return pick;
}
