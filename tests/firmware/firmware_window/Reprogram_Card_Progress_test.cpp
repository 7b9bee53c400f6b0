// The card reprogramming dialog: opened by a Kova card panel's
// "Re-Program Card" button for the unit and slot selected, it follows the
// reprogramming replies of that card only, and closes itself 3 s (on the
// manual clock) after a successful end.
#include "Kova_Test_Support.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "firmware_window/Firmware_Windows.h"
#include "firmware_window/Reprogram_Card_Progress_Form.h"
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "platform/Tick_Source.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Holds the front panel's selection in place of the unit's window.
class TSlotView : public TKova_View {
public:
    // Open() overwrites this starting value before each click, so the button acts on the slot the
    // test names.
    int Slot = 4;
    int SelectedSlot() const override { return Slot; }
    void SelectSlot(int slot) override { Slot = slot; }
};

// Members are built in declaration order and destroyed in reverse, so the page, which is given the
// address of unit, is created after it and destroyed before it.
class ReprogramCardProgress : public ::testing::Test {
protected:
    // The windows must be registered before the form is fetched. If the form is null, the fatal
    // assertion keeps the test body from running and dereferencing it.
    void SetUp() override
    {
        factory.SetUserAccessLevel(utAdmin);
        for (auto* u : { &unit, &other }) {
            u->InitialiseUnit(&factory);
            u->AttachView(&view);
        }
        unit.Open("10.0.0.21");
        other.Open("10.0.0.22");
        RegisterFirmwareWindows();
        form = ReprogramCardProgressForm();
        ASSERT_NE(form, nullptr);
    }
    void TearDown() override
    {
        // The view is declared after both units and so is destroyed before them. Detaching it here
        // keeps the units from being left with a pointer to a dead view.
        UnregisterFirmwareWindows();
        for (auto* u : { &unit, &other })
            u->DetachView(&view);
    }
    // The card's reply to the result request (message 13).
    static void Report(TKova& from, int slot, int status, int attempt, int percent)
    {
        const char payload[] = { char(slot), char(status), char(attempt), char(percent) };
        // The length is given explicitly because the payload has no terminator and may hold zero
        // bytes: status 0, for example, would otherwise cut it short after the slot.
        Deliver(from, Frame(13, QByteArray(payload, 4)));
    }
    void Open(int slot)
    {
        // The slot is set first because click() runs the button's handlers before it returns.
        view.Slot = slot;
        page.ReprogramButton()->click();
    }
    QString Outcome() const { return form->labOutcome->text(); }
    bool Red() const { return form->labOutcome->palette().color(QPalette::WindowText) == QColor(Qt::red); }

    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock { 100000 };
    TUnit_Factory factory;
    TCapturingKova unit;
    TCapturingKova other;
    TSlotView view;
    TKovaCardFirmwarePage page { &unit };
    // Fetched in SetUp and not deleted by the fixture.
    TfrmReprogramCardProgress* form = nullptr;
};

TEST_F(ReprogramCardProgress, TheButtonShowsTheDialogForItsCardAndAsksTheCardToReprogram)
{
    EXPECT_EQ(form->windowTitle(), "Re-Programme Card Status");
    EXPECT_TRUE(form->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(form->isModal());
    EXPECT_FALSE(form->isVisible());
    Open(4);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->WatchedUnit(), &unit);
    EXPECT_EQ(form->WatchedSlot(), 4);
    EXPECT_EQ(Outcome(), "Starting to program ...");
    EXPECT_FALSE(Red());
    // isHidden() tells whether the label itself was hidden, whereas isVisible() would also depend
    // on its parents being shown.
    EXPECT_TRUE(form->labAttempt->isHidden());
    ASSERT_EQ(unit.Count(12), 1);
    EXPECT_EQ(unit.Sent.back().Bytes.at(8), char(4));
}

TEST_F(ReprogramCardProgress, ProgressThenSuccessClosesTheDialogThreeSecondsLater)
{
    Open(4);
    Report(unit, 4, 1, 1, 10);
    EXPECT_EQ(Outcome(), "Programming Card (10%)");
    EXPECT_EQ(form->ProgressBar1->value(), 10);
    Report(unit, 4, 1, 1, 55);
    EXPECT_EQ(Outcome(), "Programming Card (55%)");
    EXPECT_EQ(form->ProgressBar1->value(), 55);
    Report(unit, 4, 0, 1, 100);
    EXPECT_EQ(Outcome(), "Programming Completed OK");
    EXPECT_EQ(form->ProgressBar1->value(), 100);
    // Success arrives with the clock at 100000, so at 102999 the dialog must still be open, and
    // the last millisecond, to 103000, closes it. Check() is called by hand after each step to
    // make the timer look at the manual clock.
    clock.Advance(2999);
    form->tmrClose.Check();
    EXPECT_TRUE(form->isVisible());
    clock.Advance(1);
    form->tmrClose.Check();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(ReprogramCardProgress, ARetryShowsItsAttemptUntilAFirstAttemptIsReportedAgain)
{
    Open(4);
    Report(unit, 4, 1, 2, 20);
    EXPECT_FALSE(form->labAttempt->isHidden());
    EXPECT_EQ(form->labAttempt->text(), "Attempt 2");
    EXPECT_EQ(Outcome(), "Programming Card (20%)");
    // Attempt 1 hides the label again, so only attempts after the first are announced.
    Report(unit, 4, 1, 1, 30);
    EXPECT_TRUE(form->labAttempt->isHidden());
}

TEST_F(ReprogramCardProgress, ReportsOfAnotherUnitOrSlotChangeNothing)
{
    Open(4);
    Report(unit, 4, 1, 1, 10);
    struct Row {
        const char* Name;
        TKova* From;
        int Slot;
    };
    // Each row differs from the watched card in just one respect, so unit and slot are each shown
    // to matter on their own.
    const Row rows[] = { { "another unit, same slot", &other, 4 }, { "same unit, another slot", &unit, 5 } };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // Status 4, attempt 3 and 80% all differ from what is displayed, so a report wrongly
        // accepted would change the text, bar, attempt label and colour.
        Report(*row.From, row.Slot, 4, 3, 80);
        EXPECT_EQ(Outcome(), "Programming Card (10%)");
        EXPECT_EQ(form->ProgressBar1->value(), 10);
        EXPECT_TRUE(form->labAttempt->isHidden());
        EXPECT_FALSE(Red());
    }
    // A refused request of the other unit (message 12 answered without "D").
    Deliver(other, Frame(12, QByteArray("\x04\0\0\0X", 5)));
    EXPECT_EQ(Outcome(), "Programming Card (10%)");
}

TEST_F(ReprogramCardProgress, FailuresTurnTheLineRedUntilTheDialogIsShownAgain)
{
    const std::pair<int, const char*> rows[] = { { 2, "Image file missing" }, { 3, "Erase failed" },
        { 4, "Reprogram failed" } };
    for (const auto& [status, text] : rows) {
        SCOPED_TRACE(text);
        // Hiding first makes each row a fresh showing, which must clear the red left by the row
        // before.
        form->hide();
        Open(4);
        EXPECT_FALSE(Red());
        Report(unit, 4, status, 1, 40);
        EXPECT_EQ(Outcome(), text);
        EXPECT_TRUE(Red());
        // A later success keeps the red colour.
        Report(unit, 4, 0, 1, 100);
        EXPECT_EQ(Outcome(), "Programming Completed OK");
        EXPECT_TRUE(Red());
    }
    // A refused request reports status 4 for the slot asked for.
    form->hide();
    Open(6);
    // The first byte is the slot, 6, and the explicit length 5 keeps the zero bytes and the final
    // "X" that stands where "D" would mean acceptance.
    Deliver(unit, Frame(12, QByteArray("\x06\0\0\0X", 5)));
    EXPECT_EQ(Outcome(), "Reprogram failed");
}

TEST_F(ReprogramCardProgress, AReportWhileTheDialogIsHiddenUpdatesItWithoutShowingIt)
{
    Open(4);
    // Hiding does not stop the form from following its card: the next report still reaches the
    // text and the bar.
    form->hide();
    Report(unit, 4, 1, 1, 70);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Outcome(), "Programming Card (70%)");
    EXPECT_EQ(form->ProgressBar1->value(), 70);
}

TEST_F(ReprogramCardProgress, WithoutTheFirmwareWindowsTheButtonOnlyAsksTheCard)
{
    // TearDown unregisters again after this, so the call has to tolerate being repeated. The
    // single message 12 shows that the request does not depend on the dialog.
    UnregisterFirmwareWindows();
    Open(3);
    EXPECT_EQ(unit.Count(12), 1);
}

} // namespace
