#pragma once
// The picture-prefix chooser of a branch ("Bitmap Name" in the branch menu).
#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class TBranchObj;

class TBranch_Bitmap_Select_Form : public QDialog {
    Q_OBJECT
public:
    explicit TBranch_Bitmap_Select_Form(QWidget* owner = nullptr);

    // Fills the label, the list (the current prefix selected when listed)
    // and the check boxes.
    void Setup(const QByteArray& branchName, const QStringList& prefixes, const QString& current);
    QString SelectedPrefix() const;
    void RefreshAvailable();

    QComboBox* cbxBitmapName = nullptr;
    QLabel* lblBitmap = nullptr;
    QCheckBox* ckxStandard = nullptr;
    QCheckBox* ckxMinor = nullptr;
    QCheckBox* ckxMajor = nullptr;
    QCheckBox* ckxCritical = nullptr;
};
