/*
 * Lets the user pick a bitmap name prefix for a branch object and shows which of its four pictures
 * are available. Setup() fills the dialog before it is shown, and SelectedPrefix() gives the
 * choice once it is accepted. A change in the combo box leads to RefreshAvailable(), which asks
 * TBranchObj and sets the check boxes.
 */
#include "ui/hierarchy/Branch_Bitmap_Select_Form.h"

#include "hierarchy/Branch_Object.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QLabel>
#include <QVBoxLayout>

TBranch_Bitmap_Select_Form::TBranch_Bitmap_Select_Form(QWidget* owner)
    : QDialog(owner)
{
    setWindowTitle("Select a Bitmap name prefix...");
    auto* layout = new QVBoxLayout(this);
    lblBitmap = new QLabel(this);
    cbxBitmapName = new QComboBox(this);
    layout->addWidget(lblBitmap);
    layout->addWidget(cbxBitmapName);
    auto* group = new QGroupBox("Available bitmaps :", this);
    auto* groupLayout = new QHBoxLayout(group);
    ckxStandard = new QCheckBox("Standard", group);
    ckxMinor = new QCheckBox("Minor", group);
    ckxMajor = new QCheckBox("Major", group);
    ckxCritical = new QCheckBox("Critical", group);
    for (QCheckBox* box : {ckxStandard, ckxMinor, ckxMajor, ckxCritical}) {
        // These boxes are display, not input: clicks are ignored, but setChecked() still works.
        box->setEnabled(false);
        groupLayout->addWidget(box);
    }
    layout->addWidget(group);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(cbxBitmapName, &QComboBox::currentIndexChanged, this, [this] { RefreshAvailable(); });
}

void TBranch_Bitmap_Select_Form::Setup(const QByteArray& branchName, const QStringList& prefixes,
    const QString& current)
{
    lblBitmap->setText("Bitmap for this object (" + QString::fromLatin1(branchName) + "):");
    cbxBitmapName->clear();
    cbxBitmapName->addItems(prefixes);
    const int at = int(prefixes.indexOf(current));
    // A current prefix missing from the list gives -1, and the first item stays selected, as Qt
    // chose it when the empty box was filled.
    if (at >= 0)
        cbxBitmapName->setCurrentIndex(at);
    // Called outright, since no index signal comes when an empty box is given an empty list.
    RefreshAvailable();
}

QString TBranch_Bitmap_Select_Form::SelectedPrefix() const { return cbxBitmapName->currentText(); }

void TBranch_Bitmap_Select_Form::RefreshAvailable()
{
    // The order must match PicturesAvailable(): 0 standard, 1 minor, 2 major, 3 critical.
    const std::array<bool, 4> available = TBranchObj::PicturesAvailable(SelectedPrefix());
    ckxStandard->setChecked(available[0]);
    ckxMinor->setChecked(available[1]);
    ckxMajor->setChecked(available[2]);
    ckxCritical->setChecked(available[3]);
}
