// The voice, aux data and X.21 tiles and the contribution selection dialog
// of the time-slot editor window, and the editor end to end on an emulated
// rack: every kind added through the rows' add buttons and the dialog.
#include "TSA_Window_Fixture.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova_window/tsa/TSA_Contribution_Tiles.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <numeric>

using namespace tsa;

namespace {

class TSACardsWindow : public TSAWindowFixture {
protected:
    // The E1 card in slot 8, on a rack that is never activated.
    void FitE1()
    {
        unit->SetIPAddress("10.0.0.9"); // never activated: nothing is sent
        TSAWindowFixture::FitE1(8);
    }
    TTSA_Card_Tile* AddThroughDialog(TTSA_Form& form, uint8_t kind, TTSA_Contribution_Mode mode = cmTransmit)
    {
        TTSA_Holder_Widget* row = mode == cmTransmit ? form.TransmitHolderWidget() : form.ReceiveHolderWidget();
        const int before = row->Holder().CardCount();
        TTSA_Card_Tile* tile = AddThroughSelection(form, kind, mode);
        EXPECT_EQ(row->Holder().CardCount(), before + 1) << int(kind) << boxes.join('|').toStdString();
        return tile;
    }
    std::vector<int> ChipPositions(TTSA_Form& form, TTSA_Row row, int slotID)
    {
        std::vector<int> out;
        for (const TTSA_Chip* chip : form.Master().Transport().Chips(row))
            if (chip->SlotID == slotID && !chip->Reserved)
                out.push_back(chip->Position);
        std::sort(out.begin(), out.end());
        return out;
    }

};

TEST_F(TSACardsWindow, TheDialogKeepsAGroupChoiceOpenAndAnswersACardsKind)
{
    FitE1();
    TKova_Codec_Configuration codec;
    codec.CardType = 1;
    codec.Bus = {true, 0};
    Fit(3, codec, 1);
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    TTSA_Contribution_Object_Selection_Form dialog;
    QStringList errors;
    dialog.ShowBox = [&errors](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        errors << text;
        return QMessageBox::Ok;
    };
    dialog.Selection.Unit = unit;
    dialog.Selection.Holder = &form->Master().TransmitHolder();
    ASSERT_TRUE(dialog.FillTree());
    EXPECT_EQ(dialog.windowTitle(), "Contribution Selection Window...");
    EXPECT_EQ(dialog.BitBtn1->text(), "&Add");
    QTreeWidgetItem* root = dialog.Contribution_TreeView->topLevelItem(0);
    ASSERT_TRUE(root);
    EXPECT_EQ(root->text(0), "Available contribution objects");
    ASSERT_GE(root->childCount(), 2);
    EXPECT_EQ(root->child(0)->text(0), "Audio Codec cards");
    EXPECT_EQ(root->child(0)->child(0)->text(0), "[Card 3] : Digitial Encoder");
    EXPECT_TRUE(root->isExpanded());

    dialog.Contribution_TreeView->setCurrentItem(root->child(0));
    dialog.BitBtn1->click();
    EXPECT_EQ(errors, QStringList{"You must select atleast one contribution card before any can be added to the "
                                  "contribution holder!"});
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    dialog.Contribution_TreeView->setCurrentItem(root->child(0)->child(0));
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.SelectedKind(), 3);
}

TEST_F(TSACardsWindow, AFullRowOrNothingLeftAddsNothing)
{
    FitE1();
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    TTSA_Holder_Widget* rx = form->ReceiveHolderWidget();
    // Only X.21 is left for the receive row; once it is there, nothing is.
    TTSA_Card_Tile* tile = AddThroughDialog(*form, ckX21OverIP, cmReceive);
    ASSERT_TRUE(tile);
    EXPECT_EQ(offered, QByteArrayList{"X.21 Interface"});
    AnswerSelectionWith(ckX21OverIP);
    offered.clear();
    rx->AddButton()->click();
    EXPECT_EQ(rx->Holder().CardCount(), 1);
    EXPECT_TRUE(offered.isEmpty()) << "the dialog is not shown";
    EXPECT_EQ(boxes, QStringList{"Cannot add - No more sources/destination elements available."});
    // Cancelling the dialog adds nothing either.
    AnswerSelectionWith(0);
    boxes.clear();
    form->TransmitHolderWidget()->AddButton()->click();
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 0);
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(TSACardsWindow, TilesShowTheirCardsAndHandChoicesToThem)
{
    FitE1();
    TKova_Voice_Configuration voice;
    voice.CardType = 24;
    voice.Bus = {true, 1};
    Fit(5, voice, 24);
    TKova_Aux_Configuration aux;
    aux.CardType = 11;
    aux.Bus = {true, 0};
    Fit(2, aux, 11);
    unit->SetFeature(8, 43);
    e1t1::SetX21RateIndex(*unit->Model().GetE1T1Configuration(8), 1);
    TTSA_Form* form = OpenTSAForm(*unit, 8, true); // the alternate set: GPI lists on transmit
    ASSERT_TRUE(form);

    auto* voiceTile = qobject_cast<TTSA_Voice_Card_Tile*>(AddThroughDialog(*form, 85));
    ASSERT_TRUE(voiceTile);
    EXPECT_EQ(voiceTile->CountLabel->text(), "[4 TSA's]");
    EXPECT_TRUE(voiceTile->GpiList->isVisibleTo(voiceTile));
    EXPECT_EQ(voiceTile->GpiList->geometry().topLeft(), QPoint(23, 51));
    EXPECT_EQ(voiceTile->ChannelPictures[1]->x(), 89);
    EXPECT_EQ(voiceTile->ChannelPictures[1]->toolTip(), "Click to disable channel B.");
    Press(voiceTile->ChannelPictures[1]);
    EXPECT_EQ(voiceTile->CountLabel->text(), "[3 TSA's]");
    EXPECT_EQ(voiceTile->ChannelPictures[1]->toolTip(), "Click to enable channel B.");
    Choose(voiceTile->GpiList, "GPI: 5");
    for (const TTSA_Chip* chip : form->Master().Transport().Chips(mTransmit))
        EXPECT_TRUE(chip->SlotID != 5 || chip->GPI == 4) << chip->Position;
    EXPECT_TRUE(form->Master().Changed);

    // In the alternate set aux data is not offered; X.21 is.
    EXPECT_EQ(offered.indexOf("Aux 10 Channel"), -1);
    auto* x21Tile = qobject_cast<TTSA_X21_Card_Tile*>(AddThroughDialog(*form, ckX21OverIP));
    ASSERT_TRUE(x21Tile);
    EXPECT_EQ(x21Tile->UsageLabel->text(), "[ Using 2 TS's]");
    EXPECT_EQ(x21Tile->RateList->currentText(), "128 Kbps");
    EXPECT_EQ(x21Tile->RateList->count(), 32);
    EXPECT_FALSE(form->ReceiveHolderWidget()->AddButton()) << "the alternate receive row takes no additions";

    // The primary set offers the aux card; its tile shows the caption and,
    // in Enhanced mode, one button per group.
    CloseTSAForm(false);
    form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    auto* auxTile = qobject_cast<TTSA_Aux_Card_Tile*>(AddThroughDialog(*form, ckAux10Channel));
    ASSERT_TRUE(auxTile);
    auto& auxCard = dynamic_cast<TTSA_Contribution_Aux_Card&>(auxTile->Card());
    EXPECT_EQ(auxCard.Caption(), "Using 2 Timeslots   Slot: 2");
    EXPECT_FALSE(auxTile->ChannelButtons[0]->isVisibleTo(auxTile));
    Choose(auxTile->ModeList, "Enhanced");
    EXPECT_EQ(auxCard.Caption(), "Using 5 Timeslots   Slot: 2");
    for (int k = 0; k < 5; ++k) {
        EXPECT_TRUE(auxTile->ChannelButtons[size_t(k)]->isVisibleTo(auxTile)) << k;
        EXPECT_EQ(auxTile->ChannelButtons[size_t(k)]->x(), 35 + 20 * k);
    }
    EXPECT_EQ(auxTile->ChannelButtons[2]->toolTip(), "Click to disable channel 5/6");
    Press(auxTile->ChannelButtons[2]);
    EXPECT_EQ(auxCard.Caption(), "Using 4 Timeslots   Slot: 2");
    EXPECT_EQ(auxTile->ChannelButtons[2]->toolTip(), "Click to enable channel 5/6");
    EXPECT_EQ(e1t1::AuxMode(*unit->Model().GetE1T1Configuration(8)), 2);
}

// A T1 line has the time slots 0 to 24 (0 to 21 with AMI line coding): an
// X.21 card set to more time slots than the row has free gets the free
// ones, and no chip stands past the line's last time slot.
TEST_F(TSACardsWindow, AFullT1RowHandsOutNoChipPastItsLastTimeSlot)
{
    struct Case {
        const char* What;
        bool Ami;
        int Last;
    } const cases[] = {{"B8ZS", false, 24}, {"AMI", true, 21}};
    unit->SetIPAddress("10.0.0.9"); // never activated: nothing is sent
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        TKova_E1T1_Configuration t1;
        t1.CardType = 8;
        t1.Bus = {true, 0};
        e1t1::SetAmiLineCode(t1, 1, c.Ami);
        Fit(8, t1, 8);
        TTSA_Form* form = OpenTSAForm(*unit, 8, false);
        ASSERT_TRUE(form);
        auto* x21Tile = qobject_cast<TTSA_X21_Card_Tile*>(AddThroughDialog(*form, ckX21OverIP));
        ASSERT_TRUE(x21Tile);
        Choose(x21Tile->RateList, "2048 Kbps");
        const TTSA_Transport_Model& view = form->Master().Transport();
        EXPECT_EQ(view.MaxE1T1Slots(), c.Last);
        EXPECT_EQ(view.CountFreeTimeSlots(mTransmit), 0);
        std::vector<int> positions;
        for (const TTSA_Chip* chip : view.Chips(mTransmit))
            positions.push_back(chip->Position);
        std::sort(positions.begin(), positions.end());
        std::vector<int> cells(size_t(c.Last + 1));
        std::iota(cells.begin(), cells.end(), 0);
        EXPECT_EQ(positions, cells) << "one chip in every time slot of the line, none beyond";
        CloseTSAForm(false);
    }
}

// An emulated rack from the New Unit window's cards: a voice card, a codec
// card and an aux card on bus A, E1 cards in slots 7 and 8. Every kind is
// added through the dialog on both rows where it belongs, the chips and
// captions are checked, and revert takes them all back.
TEST_F(TSACardsWindow, AnEmulatedRackTakesEveryKindThroughTheDialog)
{
    unit->SetIPAddress("127.0.0.9");
    const std::pair<int, int> cards[] = {{1, 23}, {2, 3}, {4, 19}, {7, 7}, {8, 7}};
    for (auto [slot, type] : cards)
        unit->SetEmulatedCardType(slot, type);
    FeedEmulatedRack(*unit);
    TKova_E1T1_Configuration* e1 = unit->Model().GetE1T1Configuration(8);
    ASSERT_TRUE(e1);
    ASSERT_TRUE(unit->Model().GetVoiceConfiguration(1));
    ASSERT_TRUE(unit->Model().GetAuxConfiguration(4));
    EXPECT_EQ(unit->Model().GetAuxConfiguration(4)->Bus.Bus, 0) << "the aux card is on bus A";
    // The operator puts the E1 card of slot 8 on bus A too (the Kova window's E1 page).
    e1->Bus = {true, 0};
    const uint8_t savedAuxMode = e1t1::AuxMode(*e1);
    const uint32_t rate = e1t1::X21RateIndex(*e1);
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 0);

    ASSERT_TRUE(AddThroughDialog(*form, 2));
    // The rack's own default card in slot 6 is a voice comms codec on bus A.
    EXPECT_EQ(offered.join('|'), "[Card 2] : Digitial Duplex|[Card 6] : Voice Communications Card |"
                                 "Drop & Insert|[Card 1] : 4 Wire Voice|Cross Connection Retreive|X.21 Interface|Aux 5 Channel");
    auto* voiceTile = qobject_cast<TTSA_Voice_Card_Tile*>(AddThroughDialog(*form, 81));
    ASSERT_TRUE(voiceTile);
    EXPECT_EQ(voiceTile->CountLabel->text(), "[4 TSA's]");
    auto* auxTile = qobject_cast<TTSA_Aux_Card_Tile*>(AddThroughDialog(*form, ckAux5Channel));
    ASSERT_TRUE(auxTile);
    EXPECT_EQ(dynamic_cast<TTSA_Contribution_Aux_Card&>(auxTile->Card()).Caption(), "Using 1 Timeslots   Slot: 4");
    auto* x21Tile = qobject_cast<TTSA_X21_Card_Tile*>(AddThroughDialog(*form, ckX21OverIP));
    ASSERT_TRUE(x21Tile);
    EXPECT_EQ(x21Tile->UsageLabel->text(), QStringLiteral("[ Using %1 TS's]").arg(rate + 1));
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 4);

    // The transmit row: codec chips from slot 1 on, then voice, aux and X.21 behind them.
    const TKova_Codec_Configuration* codec = unit->Model().GetCodecConfiguration(2);
    ASSERT_TRUE(codec);
    const int codecSlots = int(ChipPositions(*form, mTransmit, 2).size());
    EXPECT_GT(codecSlots, 0);
    EXPECT_EQ(ChipPositions(*form, mTransmit, 1).size(), 4u);
    EXPECT_EQ(ChipPositions(*form, mTransmit, 4).size(), 1u);
    EXPECT_EQ(ChipPositions(*form, mTransmit, 60).size(), size_t(rate + 1));
    std::vector<int> all;
    for (int id : {2, 1, 4, 60})
        for (int p : ChipPositions(*form, mTransmit, id))
            all.push_back(p);
    std::sort(all.begin(), all.end());
    EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "no two cards share a time slot";

    // The receive row takes the twins; the X.21 twin follows the rate on the manual clock.
    ASSERT_TRUE(AddThroughDialog(*form, ckX21OverIP, cmReceive));
    auto& rxX21 = dynamic_cast<TTSA_Contribution_X21_Over_IP&>(*form->Master().ReceiveHolder().CardAt(0));
    EXPECT_FALSE(rxX21.AllowModeChange());
    Choose(x21Tile->RateList, "384 Kbps");
    clock.Advance(150);
    EXPECT_TRUE(rxX21.FollowTimer().Check());
    EXPECT_EQ(ChipPositions(*form, mReceive, 60).size(), 6u);
    ASSERT_TRUE(AddThroughDialog(*form, ckAux5Channel, cmReceive));
    EXPECT_EQ(ChipPositions(*form, mReceive, 4).size(), 1u);

    // Revert: the stored (empty) maps come back, and the rate and aux mode with the unit's block untouched by cards.
    boxes.clear();
    form->Revert_ButtonClick();
    EXPECT_EQ(boxes, QStringList{"Are you sure you wish to lose any changes?"});
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 0);
    EXPECT_EQ(form->Master().ReceiveHolder().CardCount(), 0);
    EXPECT_FALSE(form->Master().Changed);
    for (TTSA_Row row : {mTransmit, mReceive})
        for (const TTSA_Chip* chip : form->Master().Transport().Chips(row)) {
            EXPECT_TRUE(chip->Reserved) << chip->Position;
        }
    EXPECT_EQ(e1t1::AuxMode(*unit->Model().GetE1T1Configuration(8)), savedAuxMode);
    EXPECT_EQ(form->TransmitHolderWidget()->TileAt(0), nullptr);
}

} // namespace
