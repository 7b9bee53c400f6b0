/*
 * Asks for a folder and a choice of presets, either to store a rack's presets offline or to recall
 * them. The constructor lays out one dialog for both modes and limits it to what the rack and the
 * user's level allow. OK runs btnOKClick, which checks or creates the folder, clears old presets
 * before a store, and accepts only if every question is answered with yes. The caller then reads
 * the result with Choice; the transfer itself is not done here.
 */
#include "kova_window/Preset_Storage_Dialog_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_Object.h"
#include "kova_window/Kova_Dialog_Support.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Laid_Out_Size.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// Any mode other than Recall is taken as Store. The unit may be null: the boxes then get plain
// numbered names and the dialog offers 20 presets.
TPreset_Storage_Dialog_Form::TPreset_Storage_Dialog_Form(QWidget* owner, int mode, TKova* unit)
    : QDialog(owner), m_mode(mode == Recall ? Recall : Store), m_unit(unit)
{
    const bool recall = m_mode == Recall;
    setObjectName(QStringLiteral("Preset_Storage_Dialog_Form"));
    setWindowTitle(recall ? QStringLiteral("Recall Presets From Offline Storage")
                          : QStringLiteral("Store Presets To Offline Storage"));
    auto* layout = new QVBoxLayout(this);

    auto* storage = new QGroupBox(QStringLiteral("Preset Storage"), this);
    auto* storageLayout = new QHBoxLayout(storage);
    storageLayout->addWidget(new QLabel(QStringLiteral("Preset Storage Path"), storage));
    edtPresetPath = new QLineEdit(storage);
    edtPresetPath->setObjectName(QStringLiteral("edtPresetPath"));
    storageLayout->addWidget(edtPresetPath, 1);
    btnBrowse = new QPushButton(QStringLiteral("..."), storage);
    storageLayout->addWidget(btnBrowse);
    connect(btnBrowse, &QPushButton::clicked, this, [this] {
        const QString folder = InModalLoop([&] { return QFileDialog::getExistingDirectory(this, QString(), edtPresetPath->text()); });
        // A cancelled folder dialog returns an empty string, which must not wipe the path already
        // typed.
        if (!folder.isEmpty())
            edtPresetPath->setText(folder);
    });
    layout->addWidget(storage);

    auto* options = new QGroupBox(QStringLiteral("Preset Options"), this);
    auto* optionsLayout = new QVBoxLayout(options);
    chkUserGroupPresets = new QCheckBox(recall ? QStringLiteral("Recall User Group Presets (1 - 10)")
                                               : QStringLiteral("Store User Group Presets (1 - 10)"), options);
    chkUserGroupPresets->setObjectName(QStringLiteral("chkUserGroupPresets"));
    chkLocalPresets = new QCheckBox(recall ? QStringLiteral("Recall Local Presets (11 - 30)")
                                           : QStringLiteral("Store Local Presets (11 - 30)"), options);
    chkLocalPresets->setObjectName(QStringLiteral("chkLocalPresets"));
    optionsLayout->addWidget(chkUserGroupPresets);
    optionsLayout->addWidget(chkLocalPresets);
    gbxIndividualPresets = new QGroupBox(QStringLiteral("Individual Presets"), options);
    auto* grid = new QGridLayout(gbxIndividualPresets);
    const bool thirty = unit && unit->HasFeature(9, 14);
    for (int i = KovaPresets::FirstLocal; i <= KovaPresets::Count; ++i) {
        auto* box = new QCheckBox(unit ? QString::fromLatin1(unit->GetPresetName(i)) : QStringLiteral("Preset %1").arg(i),
            gbxIndividualPresets);
        box->setObjectName(QStringLiteral("chkPreset%1").arg(i));
        box->setChecked(thirty || i <= 20);
        // A rack with 20 presets offers 11 to 20 only.
        box->setVisible(thirty || i <= 20);
        // The array is indexed by the preset's own number, not from zero, so entries below
        // FirstLocal stay unused.
        chkPreset[size_t(i)] = box;
        // Ten boxes go in each column: preset 11 has index 0 and sits at row 0, column 0, preset
        // 20 at row 9, column 0, and preset 21 starts column 1.
        const int index = i - KovaPresets::FirstLocal;
        grid->addWidget(box, index % 10, index / 10);
    }
    optionsLayout->addWidget(gbxIndividualPresets);
    chkVerifyPresetRecall = new QCheckBox(QStringLiteral("Verify Preset Recall"), options);
    chkVerifyPresetRecall->setObjectName(QStringLiteral("chkVerifyPresetRecall"));
    chkVerifyPresetRecall->setVisible(recall);
    optionsLayout->addWidget(chkVerifyPresetRecall);
    layout->addWidget(options);

    // A store includes the user group presets from the start; a recall does so only for the
    // Installation Administrator.
    chkUserGroupPresets->setChecked(!recall || CurrentUserLevel == utInstallationAdmin);
    // Only the Installation Administrator writes the user group presets.
    if (recall && CurrentUserLevel != utInstallationAdmin)
        chkUserGroupPresets->setEnabled(false);
    chkLocalPresets->setChecked(true);
    // Connected after the box is checked, so the handler does not run during construction. The
    // preset boxes start enabled, which already matches.
    connect(chkLocalPresets, &QCheckBox::toggled, this, &TPreset_Storage_Dialog_Form::chkLocalPresetsClick);

    // The row hands back the two button pointers, so btnOK can be connected only after this call.
    layout->addLayout(KovaDialogSupport::OkCancelRow(this, btnOK, btnCancel));
    connect(btnOK, &QPushButton::clicked, this, &TPreset_Storage_Dialog_Form::btnOKClick);
    // 706 x 346 (392 wide for 20 presets) at least, and as large as the
    // rows need: the preset names decide the width.
    HoldLaidOutSize(*this, QSize(thirty ? 706 : 392, 346));

    // All questions and errors of btnOKClick go through this member, so replacing it replaces
    // every message box there.
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, GetAppName(), text, buttons);
    };
}

// The boxes are only disabled and keep their check marks, so switching the local presets off and
// on again restores the selection.
void TPreset_Storage_Dialog_Form::chkLocalPresetsClick()
{
    for (int i = KovaPresets::FirstLocal; i <= KovaPresets::Count; ++i)
        chkPreset[size_t(i)]->setEnabled(chkLocalPresets->isChecked());
}

// The single entries can be true while Local is false, because disabled boxes keep their marks;
// read Local first.
TKova_Preset_Choice TPreset_Storage_Dialog_Form::Choice() const
{
    TKova_Preset_Choice c;
    c.Folder = edtPresetPath->text();
    c.UserGroup = chkUserGroupPresets->isChecked();
    c.Local = chkLocalPresets->isChecked();
    // Tests isHidden, not isVisible: once the dialog has closed no box is visible, while isHidden
    // still tells only the boxes hidden on purpose for a 20-preset rack.
    for (int i = KovaPresets::FirstLocal; i <= KovaPresets::Count; ++i)
        c.LocalPreset[size_t(i)] = chkPreset[size_t(i)]->isChecked() && !chkPreset[size_t(i)]->isHidden();
    c.Verify = m_mode == Recall && chkVerifyPresetRecall->isChecked();
    return c;
}

// The checks run in a fixed order, and each refusal returns with the dialog still open so that the
// user can correct the input.
void TPreset_Storage_Dialog_Form::btnOKClick()
{
    using B = QMessageBox;
    const QString folder = edtPresetPath->text().trimmed();
    if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
        if (Ask(B::Question, QStringLiteral("Selected directory does not exist. Would you like to create it?"),
                B::Yes | B::No) != B::Yes)
            return;
        // An empty path also gets the question above, but cannot be created and ends in the error
        // message. For other paths mkpath creates missing parent folders too, and fails if a file
        // has that name.
        if (folder.isEmpty() || !QDir().mkpath(folder)) {
            Ask(B::Critical, QStringLiteral("Unable to create preset directory. Please check the path and try again."),
                B::Ok);
            return;
        }
    }
    // Old presets are deleted here, before the dialog closes. In store mode no later question can
    // cancel, so a yes is followed directly by accept.
    if (m_mode == Store && KovaOfflinePresets::HoldsPresets(folder)) {
        // Name what goes: the name file and the preset folders with the
        // preset files in them; nothing else of the folder is touched.
        QStringList names;
        for (const QString& entry : KovaOfflinePresets::ExistingEntries(folder))
            if (QFileInfo(entry).isDir() || entry.endsWith(QLatin1String(KovaPresets::NamesFile)))
                names << QDir(folder).relativeFilePath(entry);
        const QString text = QStringLiteral("This directory already contains presets, do you want to overwrite?")
            + QStringLiteral("\n\nThese will be deleted with the preset files in them:\n") + names.join(QStringLiteral(", "));
        if (Ask(B::Question, text, B::Yes | B::No) != B::Yes)
            return;
        QByteArray error;
        if (!KovaOfflinePresets::RemoveExisting(folder, error)) {
            Ask(B::Critical, QString::fromLatin1(error), B::Ok);
            return;
        }
    }
    // Asked only if the box is checked, which on a recall only the Installation Administrator can
    // do.
    if (m_mode == Recall && chkUserGroupPresets->isChecked()
        && Ask(B::Question, QStringLiteral("Are you sure you want to restore user group presets?"), B::Yes | B::No)
            != B::Yes)
        return;
    // Writes the trimmed path back, since Choice reads the folder from this field.
    edtPresetPath->setText(folder);
    accept();
}
