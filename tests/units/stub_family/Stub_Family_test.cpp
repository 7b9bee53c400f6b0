// A fifth family that lives in this folder alone (Stub_Family.h) plugs into
// the running program through its two registration rows: the operator adds
// one of its units through the New Unit window, the program polls it through the emulator on the
// loopback of the test's namespace, its window opens on the unit window
// frame in the main window's work area and shows what the unit reports,
// and the batch firmware update window lists it with the status its
// firmware planner gives.
#include "Stub_Family.h"

#include "Program_Settings_Fixture.h"
#include "Test_Main_Form.h"

#include "base/Unit_Factory.h"
#include "firmware_window/Firmware_Windows.h"
#include "operator_tools/New_Unit.h"
#include "ui/pictures/Program_Pictures.h"

#include <QAction>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <algorithm>
#include <memory>

namespace {

// The stub family is registered before the main window starts and taken
// out after it has gone.
struct TStubRegistration {
    TStubRegistration() : Registered(RegisterStubFamily()) { }
    ~TStubRegistration() { UnregisterStubFamily(); }
    bool Registered;
};

class StubFamily : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        ASSERT_TRUE(registration.Registered);
        StartWithSettings({});
        form = std::make_unique<TTestMain_Form>();
        form->Login_TimerTimer();
        ASSERT_EQ(form->Stage(), TMain_Form::TStage::Running);
    }
    void TearDown() override
    {
        if (form)
            form->close();
        form.reset();
        TProgramSettingsTest::TearDown();
    }

    TStubRegistration registration;
    std::unique_ptr<TTestMain_Form> form;
};

TEST_F(StubFamily, IsAddedPolledOpenedAndListedByTheBatchFirmwareWindow)
{
    // The program knows the model by its row: profile name, serials, picture.
    const TUnitClass* row = FindUnitClass(StubUnitType);
    ASSERT_NE(row, nullptr);
    EXPECT_STREQ(row->ModelName, "Stub");
    EXPECT_EQ(UnitClassOfProfileIdentifier("utStub"), row);
    EXPECT_EQ(UnitTypeOfSerialNumber("Z0001234"), StubUnitType);
    const std::vector<TProgramPicture>& pictures = ProgramPictures();
    EXPECT_TRUE(std::any_of(pictures.begin(), pictures.end(),
        [](const TProgramPicture& p) { return p.FileName == QLatin1String(StubPictureName); }));

    // Added as the operator adds a unit: "Add Unit.." offers the model by
    // its row's New Unit text after the program's models; the operator
    // picks it, types the address and presses Add. Then the program polls it.
    QStringList offered;
    form->Drive = [&offered](QDialog& dialog) {
        auto* types = dialog.findChild<QGroupBox*>(QStringLiteral("rgpUnitTypes"));
        auto* address = dialog.findChild<QLineEdit*>(QStringLiteral("IP_Address_EditBox"));
        auto* add = dialog.findChild<QPushButton*>(QStringLiteral("Add_Button"));
        if (!types || !address || !add)
            return int(QDialog::Rejected);
        for (QRadioButton* button : types->findChildren<QRadioButton*>()) {
            offered << button->text();
            if (button->text() == QLatin1String("Stub"))
                button->click();
        }
        address->setText(QStringLiteral("127.0.0.71"));
        add->click();
        return dialog.result();
    };
    form->actAddUnit->trigger();
    EXPECT_EQ(form->Dialogs, QStringList({ "Add New Unit.." })) << "no card dialog for a model without cards";
    ASSERT_EQ(offered.size(), NewUnitTypeItemCount());
    EXPECT_EQ(offered.first(), "Autodetect");
    EXPECT_EQ(offered[1], "Kova");
    EXPECT_EQ(offered.last(), "Stub");
    EXPECT_EQ(NewUnitItemOfModel(StubUnitType), offered.size() - 1);
    ASSERT_EQ(form->UnitFactory()->Kova_Unit_Count(), 1);
    TAbstractQelUnit* unit = form->UnitFactory()->GetUnit(0);
    EXPECT_EQ(unit->IPAddress(), "127.0.0.71");
    auto* stub = qobject_cast<TStubUnit*>(unit);
    ASSERT_NE(stub, nullptr);
    ASSERT_TRUE(ProcessUntil([stub] { return stub->CanOpenView() && stub->StatusReplies > 0; }, 5000));
    EXPECT_GT(stub->Emulator().StatusRequests, 0);
    EXPECT_EQ(stub->ReportedName, "Stub Studio");
    EXPECT_EQ(stub->Status(), "Connected");

    // Its view opens the family's window in the work area, and the window
    // follows the unit's replies.
    form->UnitFactory()->SelectUnit(unit);
    unit->OpenView();
    auto* window = dynamic_cast<TStub_Window*>(TUnit_Window_Frame::OpenFor(*unit));
    ASSERT_NE(window, nullptr);
    EXPECT_NE(qobject_cast<QMdiSubWindow*>(window->parentWidget()), nullptr);
    EXPECT_TRUE(form->MdiArea->subWindowList().contains(qobject_cast<QMdiSubWindow*>(window->parentWidget())));
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(form->windowTitle().contains(QLatin1String("Viewing Stub : 127.0.0.71")))
        << form->windowTitle().toStdString();
    ASSERT_NE(window->NameLabel, nullptr);
    EXPECT_EQ(window->NameLabel->text(), "Stub Studio");
    stub->Emulator().Name = "Stub Renamed";
    EXPECT_TRUE(ProcessUntil([window] { return window->NameLabel->text() == "Stub Renamed"; }, 5000));

    // The batch firmware window lists it; its planner says the unit is not
    // in stand-by until the unit reports it is.
    form->tbtFirmwareUpgrade->trigger();
    TBatch_Firmware_Update_Form* batch = BatchFirmwareUpdateForm();
    ASSERT_NE(batch, nullptr);
    ASSERT_EQ(batch->Units().Count(), 1);
    EXPECT_EQ(batch->Units().GetItem(0)->Unit, unit);
    ASSERT_EQ(batch->lvUnits->topLevelItemCount(), 1);
    QTreeWidgetItem* listed = batch->lvUnits->topLevelItem(0);
    EXPECT_EQ(listed->text(0), QString::fromLatin1(unit->ShortDescription()));
    EXPECT_TRUE(ProcessUntil([listed] { return listed->text(1) == "Unit Not In Standby"; }, 5000))
        << listed->text(1).toStdString();
    stub->Emulator().Standby = true;
    EXPECT_TRUE(ProcessUntil([listed] { return listed->text(1) == "Connected"; }, 5000))
        << listed->text(1).toStdString();
    EXPECT_TRUE(form->Messages.isEmpty()) << form->Messages.join('|').toStdString();
}

// A model registered while the program runs takes a kept value no row holds.
TEST(StubFamilyRows, AnExtraRowTakesOnlyAFreeKeptTypeValue)
{
    TStubRegistration registration;
    ASSERT_TRUE(registration.Registered);
    TUnitClass row = *FindUnitClass(StubUnitType);
    row.ProfileIdentifier = "utOther";
    struct TCase {
        const char* What;
        int Type;
        bool Taken;
    };
    const TCase cases[] = {
        { "a model of the program", utKova, false },
        { "below the kept values", QelExtraUnitTypeFirst - 1, false },
        { "held by the stub", StubUnitType, false },
        { "past the kept values", QelUnitTypeLimit, false },
        { "a free kept value", QelExtraUnitTypeFirst + 1, true },
    };
    for (const TCase& c : cases) {
        row.Type = TQelUnitType(c.Type);
        EXPECT_EQ(RegisterExtraUnitClass(row), c.Taken) << c.What;
        if (c.Taken) {
            EXPECT_EQ(UnitClassOfProfileIdentifier("utOther"), FindUnitClass(c.Type)) << c.What;
            UnregisterExtraUnitClass(c.Type);
        }
        EXPECT_EQ(UnitClassOfProfileIdentifier("utOther"), nullptr) << c.What;
    }
    EXPECT_STREQ(FindUnitClass(utKova)->ProfileIdentifier, "utKova");
    EXPECT_STREQ(FindUnitClass(StubUnitType)->ProfileIdentifier, "utStub");

    // The New Unit window offers an extra model by its row's New Unit text,
    // after the program's models; a row without one is not offered.
    const int items = NewUnitTypeItemCount();
    EXPECT_EQ(items, QelUnitTypeCount + 2);
    TQelUnitType model = DefaultUnitType;
    ASSERT_TRUE(NewUnitItemModel(items - 1, model));
    EXPECT_EQ(model, StubUnitType);
    EXPECT_STREQ(NewUnitTypeText(items - 1), "Stub");
    EXPECT_FALSE(NewUnitItemModel(items, model));
    row.Type = TQelUnitType(QelExtraUnitTypeFirst + 1);
    row.NewUnitText = "";
    ASSERT_TRUE(RegisterExtraUnitClass(row));
    EXPECT_EQ(NewUnitTypeItemCount(), items);
    EXPECT_EQ(NewUnitItemOfModel(row.Type), 0);
    UnregisterExtraUnitClass(row.Type);
}

// Without the stub family the New Unit window offers the program's models only.
TEST(StubFamilyRows, TheNewUnitChoicesFollowTheRegistration)
{
    {
        TStubRegistration registration;
        ASSERT_TRUE(registration.Registered);
        EXPECT_EQ(NewUnitItemOfModel(StubUnitType), QelUnitTypeCount + 1);
    }
    EXPECT_EQ(NewUnitTypeItemCount(), QelUnitTypeCount + 1);
    EXPECT_EQ(NewUnitItemOfModel(StubUnitType), 0);
    EXPECT_STREQ(NewUnitTypeText(QelUnitTypeCount + 1), "");
    EXPECT_EQ(NewUnitItemOfModel(utBraidcaster), QelUnitTypeCount);
}

} // namespace
