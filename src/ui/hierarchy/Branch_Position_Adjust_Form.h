#pragma once
// The position nudger of a branch ("Adjust Position" in the branch menu).
#include <QDialog>
#include <QPointer>

class QLineEdit;
class QPushButton;
class QSpinBox;
class TBranchObj;

class TBranch_Posiition_Adjust_Form : public QDialog {
    Q_OBJECT
public:
    static constexpr int MinimumPosition = -1000;
    static constexpr int MaximumPosition = 2000;

    explicit TBranch_Posiition_Adjust_Form(QWidget* owner = nullptr);

    // Detaches any branch, fits the ranges and values to this one and
    // attaches it: from then on every change of a value moves it. The branch
    // is held by a guarded pointer: one deleted while the dialog is open
    // (its modal loop) is simply no longer moved.
    void AttachBranch(TBranchObj* branch);
    void DetachBranch();
    TBranchObj* Branch() const;

    void Up();
    void Down();
    void Left();
    void Right();

    QLineEdit* edtObjectName = nullptr;
    QSpinBox* sedLeft = nullptr;
    QSpinBox* sedTop = nullptr;
    QSpinBox* sedIncrement = nullptr;
    QPushButton* btnUp = nullptr;
    QPushButton* btnDown = nullptr;
    QPushButton* btnLeft = nullptr;
    QPushButton* btnRight = nullptr;
    QPushButton* btnClose = nullptr;

private:
    void PositionChanged();
    QPointer<TBranchObj> m_branch;
};
