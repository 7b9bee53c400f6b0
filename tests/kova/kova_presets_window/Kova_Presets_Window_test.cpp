// The control card's Presets and Factory Defaults pages, the offline preset
// dialog and the rack's preset menu, as the operator meets them.
#include "kova_window/Kova_IP_Firmware_Page.h"
#include "kova_window/Kova_Presets_Page.h"
#include "kova_window/Preset_Storage_Dialog_Form.h"
#include "ui/hierarchy/Unit_Popup_Menu.h"

#include "Kova_Test_Support.h"
#include "Layout_Check.h"
#include "Normal_User_Factory.h"
#include "Test_Environment.h"
#include "Unit_Menu_Test_Support.h"
#include "kova/Kova_Presets.h"
#include "settings/KCS_Global.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Counts the calls instead of restoring anything, so a test can see whether the page got as far as
// the command.
class DefaultsKova : public TCapturingKova {
public:
    int Restores = 0;
    void RestoreDefaults() override { ++Restores; }
};

// The front panel's selection.
class TView : public TKova_View {
public:
    // Starts at the slot where the fixture stores the control card; the IP card test changes it to
    // its own.
    int Slot = 9;
    int SelectedSlot() const override { return Slot; }
    void SelectSlot(int slot) override { Slot = slot; }
};

class KovaPresetPages : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit.InitialiseUnit(&NormalUserFactory());
        unit.Open("10.1.1.1");
        // The control card's record has to be in the model before a page is filled or Mcu() is
        // called, since both work on it.
        unit.Model().StoreConfiguration(9, TKova_MCU_Configuration {});
        // Cleared last, so that a modified flag seen later comes from the test's own edits and not
        // from this preparation.
        unit.SetModifiedFlag(false);
    }
    // A function that returns a value cannot use ASSERT, so a missing record is reported by EXPECT
    // and a default record is handed back.
    TKova_MCU_Configuration Mcu() const
    {
        TKova_MCU_Configuration mcu;
        EXPECT_TRUE(unit.Model().GetMCUConfiguration(mcu));
        return mcu;
    }
    ScopedUnitSinks sinks;
    DefaultsKova unit;
};

} // namespace

TEST_F(KovaPresetPages, OnlyTheInstallationAdministratorNamesPresetsOneToTen)
{
    // The order matters because both passes share the unit: the administrator goes first, while
    // preset 3 still has its default name. The second pass then renames it to "Morning".
    for (TUser_Type level : { utAdmin, utInstallationAdmin }) {
        ScopedUserLevel user(level);
        TKovaPresetsPage page(&unit);
        page.Fill();
        EXPECT_EQ(page.edtPresetName[1]->isEnabled(), level == utInstallationAdmin);
        // Presets 10 and 11 are the two sides of the border, so an error of one in the range would
        // show here.
        EXPECT_EQ(page.edtPresetName[10]->isEnabled(), level == utInstallationAdmin);
        EXPECT_TRUE(page.edtPresetName[11]->isEnabled());
        // The operation holds too, whatever the edit's state.
        page.edtPresetName[3]->setText("Morning");
        EXPECT_EQ(unit.GetPresetName(3), level == utInstallationAdmin ? "Morning" : "Preset 3");
    }
}

TEST_F(KovaPresetPages, EditingANameMarksTheControlCardButTheFillDoesNot)
{
    ScopedUserLevel user(utAdmin);
    TKovaPresetsPage page(&unit);
    // The name is set on the unit before the fill, so the edit and the list below can only have it
    // from Fill. The check on PresetNamesEdited then shows that writing into the edits did not
    // count as an edit by the user.
    unit.SetPresetName(12, "Evening");
    page.Fill();
    EXPECT_FALSE(unit.Model().PresetNamesEdited);
    EXPECT_EQ(page.edtPresetName[12]->text(), "Evening");
    // The item index equals the preset number, because item 0 stands for no preset.
    EXPECT_EQ(page.cbxExtPreset[2]->itemText(12), "Evening");
    // 40 characters are set and 32 arrive, the longest name the rack's 33-byte field holds with
    // its closing zero.
    page.edtPresetName[12]->setText(QString(40, 'x'));
    EXPECT_EQ(unit.GetPresetName(12), QByteArray(32, 'x')); // the 33rd character is refused
    EXPECT_TRUE(unit.Model().PresetNamesEdited);
    EXPECT_TRUE(unit.Modified());
}

TEST_F(KovaPresetPages, SwitchesAndOptionsStoreIntoTheControlCardRecord)
{
    TKovaPresetsPage page(&unit);
    page.Fill();
    page.cbxExtPreset[2]->setCurrentIndex(12);
    // Setting the index from code does not emit activated, which Qt sends only for a choice by the
    // user, so the test emits it by hand.
    emit page.cbxExtPreset[2]->activated(12);
    EXPECT_EQ(Mcu().ExternalPresets[2], 12u);
    page.cbxExtPreset[2]->setCurrentIndex(0);
    emit page.cbxExtPreset[2]->activated(0);
    EXPECT_EQ(Mcu().ExternalPresets[2], 0u);

    // The stored value is the reverse of the box: ticked stores 0 and cleared stores 1. Turning it
    // round would swap the meaning for the rack.
    page.cbxAllowRemotePresetConfiguration->setChecked(true);
    EXPECT_EQ(Mcu().RemotePresetConfig, 0);
    page.cbxAllowRemotePresetConfiguration->setChecked(false);
    EXPECT_EQ(Mcu().RemotePresetConfig, 1);
    page.cbxApplyExtPreset[3]->setChecked(true);
    page.cbxDisableExternalPresetSwitches->setChecked(true);
    EXPECT_TRUE(Mcu().ApplyExternalPreset[3]);
    EXPECT_TRUE(Mcu().ExternalPresetSwitchesDisabled);
    EXPECT_TRUE(unit.Modified());

    // A read-only view stores nothing.
    unit.SetReadOnlyView(true);
    page.cbxApplyExtPreset[3]->setChecked(false);
    // The record still holds true from the tick made before the view became read-only, which shows
    // that clearing the box was not stored.
    EXPECT_TRUE(Mcu().ApplyExternalPreset[3]);
}

TEST_F(KovaPresetPages, RestoreDefaultsNeedsTwoYesAnswers)
{
    struct Row { QList<QMessageBox::StandardButton> answers; int restores; };
    // The first No ends the matter, so that row has one answer and one question. Only two yes
    // answers reach the restore.
    for (const Row& row : { Row { { QMessageBox::Yes, QMessageBox::Yes }, 1 }, Row { { QMessageBox::No }, 0 },
             Row { { QMessageBox::Yes, QMessageBox::No }, 0 } }) {
        unit.Restores = 0;
        TKovaFactoryDefaultsPage page(&unit);
        // A copy, because the lambda takes answers out while the row's own list is needed
        // afterwards for its size.
        QList<QMessageBox::StandardButton> answers = row.answers;
        int asked = 0;
        // A question beyond the script is answered with No but still counted, so one question too
        // many makes the check on asked fail.
        page.Ask = [&](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) {
            ++asked;
            return answers.isEmpty() ? QMessageBox::No : answers.takeFirst();
        };
        page.Restore_Defaults_ButtonClick();
        EXPECT_EQ(unit.Restores, row.restores);
        EXPECT_EQ(asked, row.answers.size());
    }
}

TEST_F(KovaPresetPages, EraseButtonsShowOnlyInEngineerModeWithTheirFeatures)
{
    // EngineerMode is global, so its value is kept here and put back after the loop.
    const bool engineer = EngineerMode;
    struct Row { bool engineer; int feature; bool unitShown; bool mcuShown; };
    // The first row has feature 62 but no engineer mode and shows nothing. The other two show that
    // 62 brings only the unit's button and 78 only the control card's.
    for (const Row& row : { Row { false, 62, false, false }, Row { true, 62, true, false }, Row { true, 78, false, true } }) {
        EngineerMode = row.engineer;
        // The unit is shared by the rows, so the feature of the row before has to go first.
        unit.ClearFeatures(9);
        unit.SetFeature(9, row.feature);
        TKovaFactoryDefaultsPage page(&unit);
        page.Fill();
        // The page itself is never shown, so isVisible would be false for every button. isHidden
        // tells whether the button was hidden on its own account.
        EXPECT_EQ(!page.btnEraseUnit->isHidden(), row.unitShown);
        EXPECT_EQ(!page.lblEraseUnit->isHidden(), row.unitShown);
        EXPECT_EQ(!page.btnEraseMCU->isHidden(), row.mcuShown);
    }
    EngineerMode = engineer;
}

// ---- Offline preset dialog --------------------------------------------------------------------

TEST_F(KovaPresetPages, StorageDialogModes)
{
    ScopedUserLevel user(utAdmin);
    unit.SetPresetName(11, "Local eleven");
    // The second argument is the mode: 0 stores to offline storage and 1 recalls from it.
    TPreset_Storage_Dialog_Form store(nullptr, 0, &unit);
    EXPECT_EQ(store.windowTitle(), "Store Presets To Offline Storage");
    EXPECT_EQ(store.chkUserGroupPresets->text(), "Store User Group Presets (1 - 10)");
    // For an administrator the user group box starts ticked when storing, which only reads the
    // rack, but clear when recalling, which would write presets 1 to 10.
    EXPECT_TRUE(store.chkUserGroupPresets->isChecked());
    EXPECT_TRUE(store.chkVerifyPresetRecall->isHidden());
    EXPECT_EQ(store.chkPreset[11]->text(), "Local eleven");
    // Without feature 14 the rack has 20 presets.
    EXPECT_EQ(store.width(), 392);
    // Preset 21 is not selected although the local presets as a whole are, because this rack ends
    // at 20.
    EXPECT_FALSE(store.Choice().Selected(21));
    EXPECT_TRUE(store.Choice().Selected(20));
    // The box for all local presets governs the single ones: clearing it disables them.
    store.chkLocalPresets->setChecked(false);
    EXPECT_FALSE(store.chkPreset[15]->isEnabled());

    // Set before the second dialog is made, and that dialog then offers 30 presets and the wider
    // window.
    unit.SetFeature(9, 14);
    TPreset_Storage_Dialog_Form recall(nullptr, 1, &unit);
    EXPECT_EQ(recall.windowTitle(), "Recall Presets From Offline Storage");
    EXPECT_EQ(recall.chkLocalPresets->text(), "Recall Local Presets (11 - 30)");
    EXPECT_FALSE(recall.chkUserGroupPresets->isChecked());
    EXPECT_FALSE(recall.chkVerifyPresetRecall->isHidden());
    EXPECT_EQ(recall.width(), 706);
    EXPECT_TRUE(recall.Choice().Selected(30));
}

// Store and recall, on racks of 20 and of 30 presets, with names of the
// longest the rack holds: the dialog takes the size its rows need and
// never less than its own (706 x 346, 392 wide for 20 presets), fixed
// there; every preset's box is as high as its caption, none drawn over
// another. (At 346 high the 20 "Individual Presets" boxes were 1 to 2
// pixels high at a 7 to 8 pixel pitch.)
TEST_F(KovaPresetPages, EveryVariantOfTheStorageDialogShowsEveryPresetWhole)
{
    ScopedUserLevel user(utInstallationAdmin);
    // Long names make the captions as wide as they can get, the hardest case for the layout.
    GiveLongPresetNames(unit);
    const struct {
        int Mode;
        bool Thirty;
        QSize Least;
    } rows[] = {
        {0, false, {392, 346}},
        {1, false, {392, 346}},
        {0, true, {706, 346}},
        {1, true, {706, 346}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE((row.Mode ? "recall, " : "store, ") + std::to_string(row.Thirty ? 30 : 20) + " presets");
        if (row.Thirty)
            unit.SetFeature(9, 14);
        TPreset_Storage_Dialog_Form dialog(nullptr, row.Mode, &unit);
        // The sizes are settled only when the dialog is shown and its events are handled, so
        // nothing may be measured before this.
        dialog.show();
        QCoreApplication::processEvents();
        EXPECT_GE(dialog.width(), row.Least.width());
        EXPECT_GE(dialog.height(), row.Least.height());
        // Equal minimum and maximum sizes mean that the operator cannot resize the dialog.
        EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
        QStringList offenders = LayoutOffenders(&dialog) + SqueezedButtons(&dialog) + SqueezedLayouts(&dialog);
        int shown = 0;
        for (int i = KovaPresets::FirstLocal; i <= KovaPresets::Count; ++i) {
            const QCheckBox* box = dialog.chkPreset[size_t(i)];
            // On a rack of 20 presets the boxes above 20 exist but are not visible. This leaves 10
            // to check, 11 to 20, against 20 boxes on a rack of 30.
            if (!box->isVisible())
                continue;
            ++shown;
            if (box->height() < box->sizeHint().height())
                offenders << QStringLiteral("chkPreset%1 is %2 high, its hint %3")
                                 .arg(i)
                                 .arg(box->height())
                                 .arg(box->sizeHint().height());
        }
        EXPECT_EQ(shown, row.Thirty ? 20 : 10);
        // Collecting the offenders and checking once lists every faulty widget of a variant in a
        // single failure.
        EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
    }
}

TEST_F(KovaPresetPages, StoringOverOldPresetsAsksAndRemovesOnlyThem)
{
    QTemporaryDir dir;
    auto write = [&](const QString& name) {
        QDir().mkpath(QFileInfo(dir.filePath(name)).absolutePath());
        QFile f(dir.filePath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    write("presetname.cfg");
    write("Presets1/Card01.cfg");
    // Shares the beginning of its name with the preset folders but has no number, so it must be
    // neither counted as a preset nor removed.
    write("PresetsOld/mine.txt");
    // No comes first because it has to leave the files in place; the pass with Yes needs them to
    // have something to ask about and remove.
    for (QMessageBox::StandardButton answer : { QMessageBox::No, QMessageBox::Yes }) {
        TPreset_Storage_Dialog_Form dialog(nullptr, 0, &unit);
        dialog.edtPresetPath->setText(dir.path());
        QStringList questions;
        dialog.Ask = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            questions << text;
            return answer;
        };
        dialog.btnOKClick();
        ASSERT_EQ(questions.size(), 1);
        EXPECT_TRUE(questions[0].startsWith("This directory already contains presets, do you want to overwrite?"));
        EXPECT_TRUE(questions[0].contains("Presets1"));
        EXPECT_EQ(dialog.result(), answer == QMessageBox::Yes ? QDialog::Accepted : QDialog::Rejected);
        // The old presets go as soon as the question is answered with yes, within the click on OK.
        // After a No the dialog is rejected and the files remain.
        EXPECT_EQ(QFile::exists(dir.filePath("Presets1/Card01.cfg")), answer == QMessageBox::No);
    }
    EXPECT_FALSE(QFile::exists(dir.filePath("presetname.cfg")));
    EXPECT_TRUE(QFile::exists(dir.filePath("PresetsOld/mine.txt")));
}

// ---- The rack's popup menu ---------------------------------------------------------------------

TEST_F(KovaPresetPages, PresetMenuOffersThePresetsTheUserMaySaveAndSendsApply)
{
    for (TUser_Type level : { utAdmin, utInstallationAdmin }) {
        ScopedUserLevel user(level);
        QMenu menu;
        FillUnitMenu(menu, unit);
        QMenu* presets = nullptr;
        // The submenu is found by its title and not its position, so entries added before it do no
        // harm.
        for (QAction* a : menu.actions())
            if (a->text() == "Presets...")
                presets = a->menu();
        ASSERT_NE(presets, nullptr);
        QStringList titles;
        for (QAction* a : presets->actions())
            titles << a->text();
        // The empty title is the separator. The positions in this list are relied on below: 0 is
        // the save menu and 3 the apply menu.
        EXPECT_EQ(titles, (QStringList { "Save current settings to preset...", "Recall a preset (locally)...", "",
                              "Apply a preset to remote units...", "Suspend remote preset Tx..." }));
        QMenu* save = presets->actions()[0]->menu();
        ASSERT_NE(save, nullptr);
        // The save menu leaves out what the user may not change: an administrator gets 11 to 30,
        // which is 20 entries, and the installation administrator all 30.
        EXPECT_EQ(save->actions().size(), level == utInstallationAdmin ? 30 : 20);
        EXPECT_EQ(save->actions()[0]->text(), level == utInstallationAdmin ? "Preset 1" : "Preset 11");
        const QStringList offered { "Save presets to offline storage", "Recall presets from offline storage",
            "Delete presets...", "Add Unit To Auto-backup Group...", "Remove Unit From Auto-backup Group" };
        for (QAction* a : menu.actions()) {
            if (offered.contains(a->text())) {
                EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
            }
        }

        // The unit is shared by both passes, so the message of the first must not be counted in
        // the second.
        unit.Sent.clear();
        ScriptedHost host;
        QMenu* apply = presets->actions()[3]->menu();
        // Entry 6 is preset 7 for both levels, so the apply menu starts at preset 1 and is not cut
        // down as the save menu is.
        RunUnitMenuAction(unit, apply->actions()[6], host);
        ASSERT_EQ(unit.Sent.size(), 1u);
        EXPECT_EQ(unit.Sent[0].Bytes, KovaPresets::RemotePresetMessage(7));
    }
}

// ---- IP card firmware page ---------------------------------------------------------------------

TEST_F(KovaPresetPages, IPFirmwarePageChecksTheFolderAndRefusesACardOnTheBus)
{
    QTemporaryDir dir;
    {
        // The inner block closes the file, so all 1500 bytes are written before the page reads its
        // size.
        QFile f(dir.filePath("rom.bin"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1500, 'r'));
    }
    QLabel progress;
    TKovaIPFirmwarePage page(&unit, &progress);
    // A trailing separator finds the files as well.
    page.CheckIPFirmwareFolder(dir.path() + "\\");
    EXPECT_EQ(page.Boot_Loader_Size_Label_IP->text(), "1500 Bytes");
    EXPECT_EQ(page.Firmware_Image_Size_Label_IP->text(), "Unable to locate image.bin within directory");
    // Any image found offers the update (the upload refuses a folder
    // without the firmware and FPGA images); none leaves it disabled.
    EXPECT_TRUE(page.bbtIPFirmwareUpdate->isEnabled());
    // A folder that does not exist counts as one without images and has to take back the enabled
    // state left by the first check.
    page.CheckIPFirmwareFolder(dir.filePath("nothing"));
    EXPECT_FALSE(page.bbtIPFirmwareUpdate->isEnabled());

    TKova_IP_Configuration ip;
    // The upload is expected to go to the address of the first port.
    ip.Ports[0].Address = "10.9.9.9";
    struct Row { bool onBus; bool uploaded; const char* box; };
    for (const Row& row : { Row { true, false, "Could not perform upload, the card must be off-bus before uploading is possible!" },
             Row { false, true, nullptr } }) {
        ip.Bus.OnBus = row.onBus;
        unit.Model().StoreConfiguration(7, ip);
        TView view;
        // The page takes the slot to update from the attached view, so it must name the slot where
        // the IP card was stored.
        view.Slot = 7;
        unit.AttachView(&view);
        QStringList boxes;
        // Every question gets a yes, so only the page's own check of the bus can stop the upload.
        page.Ask = [&](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes << text;
            return QMessageBox::Yes;
        };
        QByteArray sentTo;
        // Takes the place of the real upload, so nothing is sent and the test sees just the slot
        // and address handed over.
        page.Upload = [&](TKova*, int slot, const QByteArray& address, const QString&) {
            EXPECT_EQ(slot, 7);
            sentTo = address;
        };
        page.Firmware_Path_EditBox_IP->setText(dir.path());
        page.bbtIPFirmwareUpdateClick();
        // sentTo stays empty when Upload is not called, which is the proof that the card on the
        // bus was left alone.
        EXPECT_EQ(sentTo, row.uploaded ? "10.9.9.9" : "");
        // Two boxes appear in either case; the refusal is a third and comes last.
        EXPECT_EQ(boxes.size(), row.box ? 3 : 2);
        if (row.box) {
            EXPECT_EQ(boxes.last(), row.box);
        }
        EXPECT_EQ(progress.text(), "");
        // The unit belongs to the fixture and outlives the view, so the view is detached before it
        // goes out of scope.
        unit.DetachView(&view);
    }
}
