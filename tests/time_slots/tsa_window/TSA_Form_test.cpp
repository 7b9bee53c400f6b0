// The time-slot editor window on an emulated rack (IP card in slot 7, E1
// card in slot 8): opening it for an E1/T1 slot and refusing any other
// slot, the caption, the connection watch, the line selector with its
// questions and the backup refusal, revert, and the unit's view closing it.
#include "Kova_Test_Support.h"
#include "Scoped_Time_Slot_16.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Transport_Holder.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// Each test runs against one unit fed with the emulated rack, and opens the editor through Open
// once any card settings it needs are in place. No real message box appears: the texts collect in
// boxes and the reply is whatever answer holds, so a test sets answer before the step that asks
// and reads boxes after it. closeButton follows the registered editor hook, closedCalls the
// callback given at opening.
class TSAFormTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        factory.SetUserAccessLevel(utAdmin);
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("127.0.0.9");
        unit->SetShortDescription("Studio Rack");
        FeedEmulatedRack(*unit);
        unit->SetActive(true);
        // E1() dereferences the slot 8 configuration unchecked, so its presence is asserted here;
        // slot 7 must have none because a test uses it as a refused slot.
        ASSERT_TRUE(unit->Model().GetE1T1Configuration(8));
        ASSERT_FALSE(unit->Model().GetE1T1Configuration(7));
        // The box registered here also serves when no form exists, as when an opening is refused.
        // The hook only keeps whether it was handed an editor or null.
        RegisterTSAWindow({nullptr, [this](QWidget* editor) { closeButton = editor != nullptr; }, Box()});
    }
    void TearDown() override
    {
        // The registered hooks capture this, so they are dropped while the fixture still exists,
        // and queued events then get their turn.
        UnregisterTSAWindow();
        ProcessEvents();
    }
    TMessageBoxFunction Box()
    {
        return [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answer;
        };
    }
    // Returns null when the slot is refused. Only editors opened here count in closedCalls; a
    // direct OpenTSAForm call passes no callback.
    TTSA_Form* Open(int slot = 8)
    {
        TTSA_Form* form = OpenTSAForm(*unit, slot, false, [this] { ++closedCalls; });
        if (form)
            form->ShowBox = Box();
        return form;
    }
    // Refers straight into the unit's model, so a change made before Open is what the editor is
    // built from.
    TKova_E1T1_Configuration& E1() { return *unit->Model().GetE1T1Configuration(8); }
    // The operator picks a line in the selector.
    static void Choose(TTSA_Form& form, int index)
    {
        form.TSA_View_ComboBox->setCurrentIndex(index);
        emit form.TSA_View_ComboBox->activated(index);
    }
    static void ProcessEvents()
    {
        // More than one turn, since handling one event can post another.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    TempProgramFolders folders;
    // The E1 line reserves time slot 16 (the program-wide flag a main
    // window's settings set: an earlier test's stays).
    ScopedTimeSlot16 timeSlot16;
    // Members are destroyed in reverse order, so the factory goes while the time slot 16 setting
    // and the temporary folders are still in place.
    TUnit_Factory factory;
    TKova* unit = nullptr;
    QStringList boxes;
    // Questions are agreed to unless a test sets No first.
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    bool closeButton = false;
    int closedCalls = 0;
};

TEST_F(TSAFormTest, OpensForTheE1SlotWithItsCaptionAndOneEditorAtATime)
{
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr) << boxes.join('|').toStdString();
    EXPECT_EQ(TSA_Form(), form);
    EXPECT_EQ(form->windowTitle(), "TSA Configuration for Studio Rack (127.0.0.9) ");
    EXPECT_EQ(form->TSA_View_ComboBox->currentText(), "Line 1 (Primary)");
    EXPECT_TRUE(form->KeepAlive_Timer.isActive());
    EXPECT_EQ(form->KeepAlive_Timer.interval(), 125);
    EXPECT_EQ(form->Message_Timer.interval(), 12500);
    EXPECT_TRUE(form->Upload_Button->isEnabled());
    EXPECT_TRUE(closeButton);
    // The E1 line: 31 slots, the reservations of slot 0 and 16 in both rows.
    EXPECT_EQ(form->Master().MaxE1T1Slots(), 31);
    const TTSA_Transport_Model& view = form->Master().Transport();
    for (TTSA_Row row : {mTransmit, mReceive})
        for (int p : {0, 16})
            ASSERT_TRUE(view.FindTimeSlot(p, row) && view.FindTimeSlot(p, row)->Reserved) << p;
    // The drawn view is asked through its own Model(), so the slot count is checked there as well
    // as in the master.
    EXPECT_EQ(form->TransportHolder()->GetTransportView()->Model().MaxE1T1Slots(), 31);

    // A second opening replaces the first (unchanged: no question).
    TTSA_Form* second = OpenTSAForm(*unit, 8, true);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(TSA_Form(), second);
    EXPECT_EQ(second->Master().GpiMode, gmAlternate);
    ProcessEvents();
    // The second editor was opened without the counting callback, so this 1 is the first editor
    // going.
    EXPECT_EQ(closedCalls, 1);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(closeButton) << "the first editor going leaves the second's button";
}

TEST_F(TSAFormTest, ASlotWithoutAnE1T1CardOpensNoEditor)
{
    for (int slot : {7, 3, 0}) {
        // Emptied on each pass so that exactly one box is expected per refused slot.
        boxes.clear();
        EXPECT_EQ(OpenTSAForm(*unit, slot, false), nullptr) << slot;
        EXPECT_EQ(TSA_Form(), nullptr);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes.front().contains("E1/T1")) << boxes.front().toStdString();
        EXPECT_TRUE(boxes.front().contains(QString::number(slot))) << boxes.front().toStdString();
    }
    EXPECT_FALSE(closeButton);
}

TEST_F(TSAFormTest, ALostLinkDisablesBothButtonsAndShowsTheWarningUntilItReturns)
{
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    // The tick is called directly rather than waited for; this first one confirms the enabled
    // state before the link drops.
    form->KeepAlive_TimerTimer();
    EXPECT_TRUE(form->Revert_Button->isEnabled());
    unit->SetActive(false);
    // The next tick of the 125 ms watch.
    ASSERT_TRUE(form->KeepAlive_Timer.isActive());
    form->KeepAlive_TimerTimer();
    EXPECT_FALSE(form->Revert_Button->isEnabled());
    EXPECT_FALSE(form->Upload_Button->isEnabled());
    EXPECT_FALSE(form->Information_Label->isHidden());
    EXPECT_EQ(form->Information_Label->text(),
        ".:[ WARNING : Kova connection lost, you cannot commit any changes until connection is restored ]:.");
    unit->SetActive(true);
    form->KeepAlive_TimerTimer();
    EXPECT_TRUE(form->Revert_Button->isEnabled());
    EXPECT_TRUE(form->Upload_Button->isEnabled());
    EXPECT_TRUE(form->Information_Label->isHidden());
    // The opener's hook went with the lost link.
    CloseTSAForm(false);
    ProcessEvents();
    // Stays 0 although the link came back before the close; an editor whose link never dropped
    // counts 1 when its unit's view closes.
    EXPECT_EQ(closedCalls, 0);
    EXPECT_FALSE(closeButton);
}

TEST_F(TSAFormTest, TheBackupRefusalKeepsLine1AndTheSelectorShowsIt)
{
    e1t1::SetLineBackup(E1(), true);
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    Choose(*form, 1);
    EXPECT_EQ(boxes, QStringList{"Line 2 cannot be selected because it is disabled due to the backup being enabled."});
    EXPECT_EQ(form->Master().Line(), 1);
    EXPECT_EQ(form->TSA_View_ComboBox->currentText(), "Line 1 (Primary)");
    boxes.clear();
    Choose(*form, 0);
    EXPECT_TRUE(boxes.isEmpty()) << "line 1 is never refused";
}

TEST_F(TSAFormTest, TheLineSwitchAsksWhenChangedAndTakesTheNewLinesSlotCount)
{
    E1().CardType = 8; // T1
    e1t1::SetAmiLineCode(E1(), 2, true);
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->Master().MaxE1T1Slots(), 24);

    // Set by hand in place of an edit; this flag is what makes the switch ask.
    form->Master().Changed = true;
    answer = QMessageBox::No;
    Choose(*form, 1);
    EXPECT_EQ(boxes, QStringList{
        "The TSA has been changed, do you wish to change to another view without uploading the changes?"});
    EXPECT_EQ(form->Master().Line(), 1);
    EXPECT_EQ(form->TSA_View_ComboBox->currentIndex(), 0);

    answer = QMessageBox::Yes;
    Choose(*form, 1);
    EXPECT_EQ(form->Master().Line(), 2);
    EXPECT_EQ(form->Master().MaxE1T1Slots(), 21);
    // The new count must reach the master, its transport model and the drawn view's model alike.
    EXPECT_EQ(form->Master().Transport().MaxE1T1Slots(), 21);
    EXPECT_EQ(form->TransportHolder()->GetTransportView()->Model().MaxE1T1Slots(), 21);
    EXPECT_FALSE(form->Master().Changed);
}

TEST_F(TSAFormTest, RevertRestoresTheBuiltStateAndCloseAsksWhenChanged)
{
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    // Copies position and reserved flag by value, transmit row first, so states can be compared
    // without relying on the chips themselves surviving a revert.
    auto places = [form] {
        std::vector<std::pair<int, bool>> out;
        for (TTSA_Row row : {mTransmit, mReceive})
            for (const TTSA_Chip* chip : form->Master().Transport().Chips(row))
                out.emplace_back(chip->Position, chip->Reserved);
        return out;
    };
    const auto built = places();
    TTSA_Chip* extra = form->Master().Transport().AddTimeSlot(mTransmit);
    ASSERT_NE(extra, nullptr);
    form->Master().Changed = true;
    EXPECT_NE(places(), built);

    answer = QMessageBox::No;
    form->Revert_ButtonClick();
    // takeLast also removes the text, leaving the next check to see only its own question.
    EXPECT_EQ(boxes.takeLast(), "Are you sure you wish to lose any changes?");
    EXPECT_NE(places(), built) << "No keeps the changes";
    EXPECT_FALSE(form->ConfirmClose());
    EXPECT_EQ(boxes.takeLast(), "The TSA has been changed, are you sure you wish to close this window?");
    // With No still the answer, the close reports false and the same editor stays open.
    EXPECT_FALSE(CloseTSAForm(true));
    EXPECT_EQ(TSA_Form(), form);

    answer = QMessageBox::Yes;
    form->Revert_ButtonClick();
    EXPECT_EQ(places(), built);
    EXPECT_FALSE(form->Master().Changed);
    EXPECT_TRUE(form->ConfirmClose());
}

TEST_F(TSAFormTest, ClosingTheUnitsViewClosesItsEditor)
{
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    unit->CloseView();
    ProcessEvents();
    EXPECT_EQ(TSA_Form(), nullptr);
    EXPECT_EQ(closedCalls, 1);
    EXPECT_FALSE(closeButton);
}

TEST_F(TSAFormTest, AChangedEditorOfAnEmulatedUnitRevertsAsItGoes)
{
    // Read before the mode is altered, as the value the closing editor has to bring back.
    const uint8_t saved = e1t1::AuxMode(E1());
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    ASSERT_TRUE(form->Master().IsUnitEmulated());
    // Written to the unit's configuration after Open, so the editor was built on the old value.
    // The cast wraps 255 to 0, so the value passed differs from saved in every case.
    e1t1::SetAuxMode(E1(), uint8_t(saved + 1));
    form->Master().Changed = true;
    CloseTSAForm(false);
    ProcessEvents();
    EXPECT_EQ(TSA_Form(), nullptr);
    EXPECT_EQ(e1t1::AuxMode(E1()), saved);
}

} // namespace
