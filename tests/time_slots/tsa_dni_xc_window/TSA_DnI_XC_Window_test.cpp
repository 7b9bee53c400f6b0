// The drop-and-insert and cross-connection dialogs and tiles of the
// time-slot editor window, reached the way the operator does: the row's add
// button, the selection dialog, then the pick dialog, with clicks on the
// preview's time slots; the cross-connection dialog's 100 ms timer runs on
// the manual clock.
#include "TSA_Window_Fixture.h"

#include "kova_window/tsa/TSA_CrossConnection_Form.h"
#include "kova_window/tsa/TSA_DropAndInsert_Form.h"
#include "kova/tsa/TSA_CrossConnect_Card.h"
#include "kova/tsa/TSA_DropAndInsert_Card.h"
#include "kova_window/tsa/TSA_Group_Card_Tiles.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// Fits the two E1 cards a cross connection needs and holds the helpers that stand in for mouse and
// timer. The tests answer each dialog through its RunDialog hook.
class TSAGroupCardsWindow : public TSAWindowFixture {
protected:
    void SetUp() override
    {
        BoxAnswer = QMessageBox::Ok;
        TSAWindowFixture::SetUp();
        unit->SetIPAddress("10.0.0.9"); // never activated: nothing is sent
        FitE1(7);
        FitE1(8);
    }
    void TearDown() override
    {
        // The hooks are static and the lambdas capture locals or the fixture by reference or
        // pointer. Left in place they would dangle into the next test, so they are cleared before
        // the base class tears down.
        TTSA_DropAndInsert_Form::RunDialog = nullptr;
        TTSA_CrossConnection_Form::RunDialog = nullptr;
        TSAWindowFixture::TearDown();
    }
    // A click on time slot Position of a pick preview.
    static void ClickSlot(TTSA_Transport_E1T1& preview, int position)
    {
        // The previews show receive slots, so the chip is looked up on the receive side even
        // though the new card transmits.
        TTSA_Chip* chip = preview.Model().FindTimeSlot(position, mReceive);
        ASSERT_TRUE(chip) << position;
        const QPointF at = preview.ChipCentre(*chip);
        // sendEvent delivers synchronously, so the selection has already changed when the helper
        // returns. The release event reports no pressed buttons, as Qt does once the button is up.
        QMouseEvent press(QEvent::MouseButtonPress, at, preview.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&preview, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, preview.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
            Qt::NoModifier);
        QCoreApplication::sendEvent(&preview, &release);
    }
    // Leaves out group and GPI, because the tests using it compare only placement and far-end
    // slot.
    struct ChipView {
        int Position, Number, Line;
        bool operator==(const ChipView&) const = default;
    };
    // Picks chips by the SlotID of the card kind: 50 for drop-and-insert and 20 for cross
    // connections. Sorting by position keeps the expectations independent of the order in the
    // transport's list.
    std::vector<ChipView> GroupChips(TTSA_Form& form, int slotID)
    {
        std::vector<ChipView> out;
        for (const TTSA_Chip* chip : form.Master().Transport().Chips(mTransmit))
            if (chip->SlotID == slotID && !chip->Reserved)
                out.push_back({chip->Position, chip->SlotIdentificationNumber, chip->LineNumber});
        std::sort(out.begin(), out.end(), [](const ChipView& a, const ChipView& b) { return a.Position < b.Position; });
        return out;
    }
    // One 100 ms step of the cross-connection dialog's timer.
    void Tick(TTSA_CrossConnection_Form& d, quint64 ms = 100)
    {
        // The clock moves first and the timer is then checked by hand, so no event loop or real
        // waiting is involved.
        clock.Advance(ms);
        d.Timer1().Check();
    }

};

TEST_F(TSAGroupCardsWindow, DropAndInsertTakesTheClickedSlotsOfTheOppositeLine)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    bool shown = false;
    // Runs in place of the modal dialog. It has to finish with one of the buttons, and its return
    // value tells the caller whether the picks are to be used.
    TTSA_DropAndInsert_Form::RunDialog = [&shown](TTSA_DropAndInsert_Form& d) {
        shown = true;
        EXPECT_EQ(d.windowTitle(), "Drop and Insert Configuration...");
        EXPECT_EQ(d.Label1->text(), "Please select which timeslots you wish to take from the opposite receive line..");
        EXPECT_EQ(d.E1T1_DnI_PreviewPanel->text(), "Processing TSA information.. Please wait");
        EXPECT_EQ(d.Add_BitBtn->text(), "&Add Drop and Insert");
        EXPECT_TRUE(d.Add_BitBtn->isDefault());
        EXPECT_EQ(d.BitBtn2->text(), "&Abort Operation");
        EXPECT_EQ(d.Preview->parentWidget(), d.E1T1_DnI_PreviewPanel);
        const TTSA_Transport_Model& m = d.Preview->Model();
        EXPECT_TRUE(m.DropAndInsertVisualisationMode && m.CrossConnectionVisualisationMode && m.PreviewMode);
        EXPECT_TRUE(m.FindTimeSlot(0, mReceive)->Reserved);
        EXPECT_EQ(m.FindTimeSlot(31, mReceive)->SlotColor, Colors::Red);
        // Slot 0 is reserved; 5 is clicked twice (picked, then dropped again).
        for (int p : {9, 0, 3, 5, 4, 5})
            ClickSlot(*d.Preview, p);
        EXPECT_FALSE(d.Preview->Model().FindTimeSlot(0, mReceive)->Selected);
        d.grab(); // paints the one-row preview with its selected chips
        d.Add_BitBtn->click();
        EXPECT_EQ(d.PickedCount, 3);
        return d.result();
    };
    auto* tile = qobject_cast<TTSA_Group_Card_Tile*>(AddThroughSelection(*form, ckDropAndInsert));
    ASSERT_TRUE(tile);
    // Without this check the expectations inside the hook could be skipped unnoticed if the dialog
    // never opened.
    EXPECT_TRUE(shown);
    EXPECT_EQ(GroupChips(*form, 50), (std::vector<ChipView>{{1, 3, 0}, {2, 4, 0}, {3, 9, 0}}));
    // isVisibleTo judges the list relative to its tile, so the answer does not depend on the form
    // being on screen.
    EXPECT_FALSE(tile->GpiList->isVisibleTo(tile)) << "the primary set has no GPI list";
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    tile->grab();
}

TEST_F(TSAGroupCardsWindow, AbortingEitherDialogAddsNothing)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    TTSA_DropAndInsert_Form::RunDialog = [](TTSA_DropAndInsert_Form& d) {
        // A slot is selected before the abort, so the test shows that a selection is dropped and
        // not merely that an empty one adds nothing.
        ClickSlot(*d.Preview, 3);
        d.BitBtn2->click();
        return d.result();
    };
    TTSA_CrossConnection_Form::RunDialog = [](TTSA_CrossConnection_Form& d) {
        ClickSlot(*d.Line1Preview, 3);
        d.BitBtn2->click();
        EXPECT_EQ(d.PickedCount, 0);
        return d.result();
    };
    EXPECT_EQ(AddThroughSelection(*form, ckDropAndInsert), nullptr);
    EXPECT_EQ(AddThroughSelection(*form, ckCrossConnectTx), nullptr);
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 0);
    EXPECT_FALSE(form->Master().Changed);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
}

TEST_F(TSAGroupCardsWindow, CrossConnectionTakesTheSlotsOfThePageInView)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    TTSA_CrossConnection_Form::RunDialog = [this](TTSA_CrossConnection_Form& d) {
        EXPECT_EQ(d.windowTitle(), "TSA Cross Connection Configuration...");
        EXPECT_TRUE(d.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(d.PageControl->tabText(0), "Line 1 (Primary) ...");
        EXPECT_EQ(d.PageControl->tabText(1), "Line 2 (Secondary) ...");
        EXPECT_EQ(d.Add_BitBtn->text(), "&Add Cross Connection");
        EXPECT_EQ(d.BitBtn2->text(), "&Abort Operation");
        EXPECT_FALSE(d.Label2->isVisibleTo(&d));
        EXPECT_FALSE(d.Line1Preview->Model().DropAndInsertVisualisationMode);
        // Leaves a selection on the page that will not be in view when Add is clicked. If both
        // pages were read, slot 12 would turn up among the chips below.
        ClickSlot(*d.Line1Preview, 12); // line 1's selection is not taken from page 2
        d.PageControl->setCurrentWidget(d.Line2_TabSheet);
        for (int p : {7, 5, 6})
            ClickSlot(*d.Line2Preview, p);
        // The label is updated by the timer and not by the clicks, so one interval has to pass
        // before its text can be checked.
        Tick(d);
        EXPECT_TRUE(d.Label2->isVisibleTo(&d));
        EXPECT_EQ(d.Label2->text(), "Selected 3 Timeslot(s)");
        d.Add_BitBtn->click();
        EXPECT_EQ(d.PickedLine, 2);
        return d.result();
    };
    auto* tile = qobject_cast<TTSA_Group_Card_Tile*>(AddThroughSelection(*form, ckCrossConnectTx));
    ASSERT_TRUE(tile);
    EXPECT_EQ(GroupChips(*form, 20), (std::vector<ChipView>{{1, 5, 2}, {2, 6, 2}, {3, 7, 2}}));
    TTSA_Encode_Context context;
    context.CardType = 15;
    std::vector<int> owners;
    for (const TTSA_Chip* chip : form->Master().Transport().Chips(mTransmit))
        if (chip->SlotID == 20) {
            TTSA_Slot_Entry e;
            EncodeMapEntry(*chip, context, e);
            owners.push_back(e.Owner);
        }
    std::sort(owners.begin(), owners.end());
    EXPECT_EQ(owners, (std::vector<int>{229, 230, 231}));
    tile->grab();
}

TEST_F(TSAGroupCardsWindow, MoreThanNinePicksWarnAndDisableAddUntilReduced)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    TTSA_CrossConnection_Form::RunDialog = [this](TTSA_CrossConnection_Form& d) {
        for (int p = 1; p <= 10; ++p)
            ClickSlot(*d.Line1Preview, p);
        // 99 ms falls just short of the interval and the next 1 ms completes it, which pins the
        // timer at 100 ms.
        Tick(d, 99);
        EXPECT_FALSE(d.Label2->isVisibleTo(&d)) << "not yet counted";
        Tick(d, 1);
        EXPECT_EQ(d.Label2->text(), "Warning, you have selected over 9 timeslots. Operation is limited to 9 timeslots.");
        EXPECT_FALSE(d.Add_BitBtn->isEnabled());
        // A second click drops slot 4 again, bringing the count from ten to the permitted nine.
        ClickSlot(*d.Line1Preview, 4);
        Tick(d);
        EXPECT_EQ(d.Label2->text(), "Selected 9 Timeslot(s)");
        EXPECT_TRUE(d.Add_BitBtn->isEnabled());
        // The other page counts its own selection.
        d.PageControl->setCurrentWidget(d.Line2_TabSheet);
        Tick(d);
        EXPECT_EQ(d.Label2->text(), "Selected 0 Timeslot(s)");
        d.PageControl->setCurrentWidget(d.Line1_TabSheet);
        ClickSlot(*d.Line1Preview, 4);
        Tick(d);
        EXPECT_FALSE(d.Add_BitBtn->isEnabled());
        ClickSlot(*d.Line1Preview, 10);
        Tick(d);
        d.Add_BitBtn->click();
        EXPECT_EQ(d.PickedCount, 9);
        EXPECT_EQ(d.PickedLine, 1);
        return d.result();
    };
    ASSERT_TRUE(AddThroughSelection(*form, ckCrossConnectTx));
    EXPECT_EQ(GroupChips(*form, 20).size(), 9u);
    EXPECT_EQ(GroupChips(*form, 20).back(), (ChipView{9, 9, 1}));
}

TEST_F(TSAGroupCardsWindow, TheTenthGroupedCardIsRefusedWithABox)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, true); // alternate set: GPI lists on the tiles
    ASSERT_TRUE(form);
    int next = 1;
    TTSA_DropAndInsert_Form::RunDialog = [&next](TTSA_DropAndInsert_Form& d) {
        // Every dialog picks the next slot, so each card has one chip and a far-end slot of its
        // own.
        ClickSlot(*d.Preview, next++);
        d.Add_BitBtn->click();
        return d.result();
    };
    for (int i = 0; i < 9; ++i)
        ASSERT_TRUE(AddThroughSelection(*form, ckDropAndInsert)) << i;
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    EXPECT_EQ(AddThroughSelection(*form, ckDropAndInsert), nullptr);
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 9);
    EXPECT_EQ(boxes, QStringList{QString::fromLatin1(TTSA_Contribution_Drop_And_Insert_Card::NoFreeGroupText)});

    // The GPI list of a tile sets its own chips only.
    auto* tile = qobject_cast<TTSA_Group_Card_Tile*>(form->TransmitHolderWidget()->TileAt(2));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->GpiList->isVisibleTo(tile));
    const int index = tile->GpiList->findText(QStringLiteral("GPI: 3"));
    tile->GpiList->setCurrentIndex(index);
    // In Qt, setCurrentIndex does not emit activated, which is reserved for a choice by the user.
    // The signal is therefore sent by hand to reach the tile's handler.
    emit tile->GpiList->activated(index);
    for (const TTSA_Chip* chip : form->Master().Transport().Chips(mTransmit)) {
        if (chip->OwnerKind == ckDropAndInsert) {
            // The chosen "GPI: 3" is stored as 2. Chips of the other eight groups must still have
            // 0.
            EXPECT_EQ(chip->GPI, chip->GroupNumber == 2 ? 2 : 0) << chip->Position;
        }
    }
    EXPECT_TRUE(form->Master().Changed);
}

} // namespace
