/*
 * Lets the user shift one branch while watching it move. The arrow buttons only change the two
 * spin boxes; a changed value then reaches PositionChanged, which hands both coordinates to the
 * attached branch. AttachBranch fills the boxes while no branch is held, so loading a position
 * moves nothing. Close lets go of the branch before the dialog ends.
 */
#include "ui/hierarchy/Branch_Position_Adjust_Form.h"

#include "hierarchy/Branch_Object.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

TBranch_Posiition_Adjust_Form::TBranch_Posiition_Adjust_Form(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle("Branch Object Position Adjustment...");
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtObjectName = new QLineEdit(this);
    edtObjectName->setReadOnly(true);
    sedLeft = new QSpinBox(this);
    sedTop = new QSpinBox(this);
    sedIncrement = new QSpinBox(this);
    for (QSpinBox* box : {sedLeft, sedTop}) {
        box->setRange(MinimumPosition, MaximumPosition);
        // The box's text field is an inner child widget. Making only that field read-only keeps
        // the box's own arrows working, which setReadOnly on the box itself would not.
        if (auto* edit = box->findChild<QLineEdit*>())
            edit->setReadOnly(true); // arrows only, no typing
    }
    sedIncrement->setRange(1, 10);
    sedIncrement->setValue(1);
    form->addRow("Object", edtObjectName);
    form->addRow("Left", sedLeft);
    form->addRow("Top", sedTop);
    form->addRow("Increment", sedIncrement);
    layout->addLayout(form);
    auto* arrows = new QGridLayout;
    btnUp = new QPushButton(QString::fromUtf8("\u2191"), this);
    btnDown = new QPushButton(QString::fromUtf8("\u2193"), this);
    btnLeft = new QPushButton(QString::fromUtf8("\u2190"), this);
    btnRight = new QPushButton(QString::fromUtf8("\u2192"), this);
    arrows->addWidget(btnUp, 0, 1);
    arrows->addWidget(btnLeft, 1, 0);
    arrows->addWidget(btnRight, 1, 2);
    arrows->addWidget(btnDown, 2, 1);
    layout->addLayout(arrows);
    btnClose = new QPushButton("Close", this);
    layout->addWidget(btnClose);

    connect(btnUp, &QPushButton::clicked, this, &TBranch_Posiition_Adjust_Form::Up);
    connect(btnDown, &QPushButton::clicked, this, &TBranch_Posiition_Adjust_Form::Down);
    connect(btnLeft, &QPushButton::clicked, this, &TBranch_Posiition_Adjust_Form::Left);
    connect(btnRight, &QPushButton::clicked, this, &TBranch_Posiition_Adjust_Form::Right);
    connect(btnClose, &QPushButton::clicked, this, [this] {
        DetachBranch();
        accept();
    });
    // The handler is connected after the initial value of 1 is set and so doesn't run for it; that
    // is harmless, as a spin box already steps by 1.
    connect(sedIncrement, &QSpinBox::valueChanged, this, [this](int step) {
        sedLeft->setSingleStep(step);
        sedTop->setSingleStep(step);
    });
    connect(sedLeft, &QSpinBox::valueChanged, this, &TBranch_Posiition_Adjust_Form::PositionChanged);
    connect(sedTop, &QSpinBox::valueChanged, this, &TBranch_Posiition_Adjust_Form::PositionChanged);
}

void TBranch_Posiition_Adjust_Form::DetachBranch()
{
    m_branch = nullptr;
}

TBranchObj* TBranch_Posiition_Adjust_Form::Branch() const
{
    return m_branch.data();
}

void TBranch_Posiition_Adjust_Form::AttachBranch(TBranchObj* branch)
{
    // Must come first: the range and value changes below fire PositionChanged, which would
    // otherwise push half-loaded coordinates into the branch held before.
    m_branch = nullptr;
    if (!branch)
        return;
    edtObjectName->setText(QString::fromLatin1(branch->ShortDescription()));
    // The range grows to take in a branch that lies outside it, as setValue would clamp the
    // position. A Left of 2500 raises the maximum from 2000 to 2500; the wider range stays for
    // branches attached later.
    sedLeft->setRange(std::min(sedLeft->minimum(), branch->Left()), std::max(sedLeft->maximum(), branch->Left()));
    sedTop->setRange(std::min(sedTop->minimum(), branch->Top()), std::max(sedTop->maximum(), branch->Top()));
    sedLeft->setValue(branch->Left());
    sedTop->setValue(branch->Top());
    m_branch = branch;
}

void TBranch_Posiition_Adjust_Form::PositionChanged()
{
    // Both values go out together, whichever box changed. A null pointer means loading, detached
    // or deleted.
    if (m_branch)
        m_branch->SetPosition(sedLeft->value(), sedTop->value());
}

// setValue clamps to the range.
void TBranch_Posiition_Adjust_Form::Up() { sedTop->setValue(sedTop->value() - sedIncrement->value()); }
// With the maximum at 2000, a Top of 1995 and an increment of 10 give 2005, which is set as 2000.
void TBranch_Posiition_Adjust_Form::Down() { sedTop->setValue(sedTop->value() + sedIncrement->value()); }
void TBranch_Posiition_Adjust_Form::Left() { sedLeft->setValue(sedLeft->value() - sedIncrement->value()); }
void TBranch_Posiition_Adjust_Form::Right() { sedLeft->setValue(sedLeft->value() + sedIncrement->value()); }
