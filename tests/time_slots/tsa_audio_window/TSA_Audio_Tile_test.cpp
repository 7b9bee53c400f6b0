// The audio codec card's tile in the time-slot editor window: the lists at
// their places and what choosing in them does, the channel switches, the
// GPI selectors of the alternate map, the red "Removed" tile and the
// card's notes in the window's information line.
#include "TSA_Window_Fixture.h"
#include "Kova_Test_Support.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Audio_Card.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Audio_Card_Tile.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"

#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// Only the three arguments differ between tests; the other fields are fixed. Type, algorithm and
// mode are raw stored values: Codec(3, 1, 13) is what the tile later shows as "16-Bit" and "22K".
TKova_Codec_Configuration Codec(uint8_t type, uint8_t algorithm, uint8_t mode)
{
    TKova_Codec_Configuration c;
    c.CardType = type;
    c.Algorithm = algorithm;
    c.BandwidthMode = mode;
    c.AlgorithmMask = 0x01EF;
    c.Bus = {true, 0};
    c.SilenceTimeout = 10;
    return c;
}

class TSAAudioTile : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body but still run TearDown.
    void SetUp() override
    {
        factory.SetUserAccessLevel(utAdmin);
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress("10.0.0.9"); // never activated: nothing is sent
        TKova_E1T1_Configuration e1;
        e1.CardType = 15;
        e1.Bus = {true, 0};
        // Slot 8 is the one Open asks the editor for, so this E1/T1 card has to be in the model
        // before any form is opened.
        Fit(8, e1, 15);
        // Each message box is answered with Yes at once, so none can block the run, and its text
        // is kept for Open to print on failure. The lambda holds the fixture's this pointer, which
        // is why TearDown unregisters it.
        RegisterTSAWindow({nullptr, {}, [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                               boxes.append(text);
                               return QMessageBox::Yes;
                           }});
    }
    void TearDown() override
    {
        UnregisterTSAWindow();
        // Queued events are delivered while the unit and the factory still exist; the members are
        // destroyed only after TearDown returns.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Puts a card into the model without any hardware. The type goes into the card status
    // separately from the CardType inside the configuration, so callers have to pass the same
    // value in both.
    template <class R> void Fit(int slot, R config, uint8_t type)
    {
        unit->Model().CardStatus(slot).Present = 255;
        unit->Model().CardStatus(slot).CardType = type;
        unit->Model().StoreConfiguration(slot, std::move(config));
    }
    // A failed open is reported but still returns null, because gtest's ASSERT macros cannot be
    // used in a function that returns a value. Callers therefore assert on the pointer themselves.
    TTSA_Form* Open(bool alternate = false)
    {
        TTSA_Form* form = OpenTSAForm(*unit, 8, alternate);
        EXPECT_NE(form, nullptr) << boxes.join('|').toStdString();
        return form;
    }
    // Adds a card to the transmit or receive holder, then looks its tile up by the position the
    // holder gave the card. The result can be null, so callers assert on it.
    TTSA_Audio_Card_Tile* AddTile(TTSA_Form& form, int slot, TTSA_Contribution_Mode mode = cmTransmit)
    {
        TTSA_Contribution_Holder& holder = form.Master().HolderFor(mode);
        TTSA_Contribution_Card* card = holder.AddCard(uint8_t(slot), -1);
        EXPECT_NE(card, nullptr);
        // With the timer stopped, periodic refreshes cannot change the tile in the middle of a
        // test; a test that needs one calls RefreshTimerTick itself.
        if (auto* audio = dynamic_cast<TTSA_Contribution_Audio_Card*>(card))
            audio->RefreshTimer().stop();
        TTSA_Holder_Widget* widget = mode == cmTransmit ? form.TransmitHolderWidget() : form.ReceiveHolderWidget();
        auto* tile = qobject_cast<TTSA_Audio_Card_Tile*>(widget->TileAt(holder.PositionOf(card)));
        EXPECT_NE(tile, nullptr);
        return tile;
    }
    static QStringList Items(const QComboBox* box)
    {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }

    // Members are destroyed in reverse order, so the factory goes before the program folders do.
    TempProgramFolders folders;
    TUnit_Factory factory;
    TKova* unit = nullptr;
    QStringList boxes;
};

TEST_F(TSAAudioTile, TheListsSitAtTheirPlacesAndChoosingLaysTheCardOut)
{
    Fit(1, Codec(3, 1, 13), 3);
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    TTSA_Audio_Card_Tile* tile = AddTile(*form, 1);
    ASSERT_NE(tile, nullptr);
    EXPECT_EQ(tile->size(), QSize(176, 91));
    EXPECT_EQ(tile->AlgorithmList->geometry().topLeft(), QPoint(23, 3));
    EXPECT_EQ(tile->AlgorithmList->width(), 72);
    EXPECT_EQ(tile->BandwidthList->geometry().topLeft(), QPoint(96, 3));
    EXPECT_EQ(tile->ModeList->geometry().topLeft(), QPoint(23, 27));
    // isVisibleTo asks whether the list would show if the tile did, so the check holds even when
    // the form is not on screen.
    EXPECT_FALSE(tile->BitRateList->isVisibleTo(tile));
    EXPECT_EQ(Items(tile->AlgorithmList).first(), "16-Bit");
    EXPECT_EQ(tile->AlgorithmList->currentText(), "16-Bit");
    EXPECT_EQ(tile->BandwidthList->currentText(), "22K");
    EXPECT_EQ(Items(tile->ModeList), (QStringList{"ST", "DM"}));
    EXPECT_EQ(tile->CountLabel->text(), "[6 TSA's]");
    EXPECT_FALSE(tile->GpiSelectors[0]->isVisibleTo(tile)) << "no GPI selectors in the primary map";

    // The choice reaches the unit's model at once, and the bandwidth list is refilled with the
    // names that belong to the new algorithm.
    Choose(tile->AlgorithmList, "Linear 16");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(1)->Algorithm, 3);
    EXPECT_EQ(Items(tile->BandwidthList), (QStringList{"15kHz", "22kHz"}));
    EXPECT_FALSE(tile->ModeList->isVisibleTo(tile)) << "hidden for the linear algorithms";
    EXPECT_EQ(tile->CountLabel->text(), "[16 TSA's]");
    // The bandwidth has to be picked again: after the algorithm change the count is 16, and only
    // this choice brings it to 24 with mode 13 stored.
    Choose(tile->BandwidthList, "22kHz");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(1)->BandwidthMode, 13);
    EXPECT_EQ(tile->CountLabel->text(), "[24 TSA's]");
    EXPECT_TRUE(form->Master().Changed);

    // The receive tile of the duplex card follows and has no lists.
    TTSA_Audio_Card_Tile* rx = AddTile(*form, 1, cmReceive);
    ASSERT_NE(rx, nullptr);
    EXPECT_FALSE(rx->AlgorithmList->isVisibleTo(rx));
    // AddTile stopped this card's timer, so one tick is run by hand before the count is read. It
    // matches the 24 set on the transmit tile.
    rx->AudioCard().RefreshTimerTick();
    EXPECT_EQ(rx->CountLabel->text(), "[24 TSA's]");
}

TEST_F(TSAAudioTile, ChannelSwitchesPairInStereoAndMpegNeedsItsFeature)
{
    Fit(1, Codec(3, 1, 13), 3);
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    TTSA_Audio_Card_Tile* tile = AddTile(*form, 1);
    ASSERT_NE(tile, nullptr);
    // Channels the card lacks have a null picture pointer, not a hidden widget.
    ASSERT_TRUE(tile->ChannelPictures[0] && tile->ChannelPictures[1]);
    EXPECT_FALSE(tile->ChannelPictures[2]) << "a duplex card has two channels";
    EXPECT_EQ(tile->ChannelPictures[0]->x(), 109);
    EXPECT_EQ(tile->ChannelPictures[0]->toolTip(), "Click to disable left channel muting (if applicable).");
    Press(tile->ChannelPictures[0]);
    // One press on the left picture switches both channels of the stereo pair off, and the count
    // falls from 6 to 0. Entries 2 and 3 stay true although this card has no pictures for them.
    EXPECT_EQ(tile->AudioCard().ChannelEnabled, (std::array<bool, 4>{false, false, true, true}));
    EXPECT_EQ(tile->CountLabel->text(), "[0 TSA's]");
    EXPECT_EQ(tile->ChannelPictures[1]->toolTip(), "Click to enable right channel muting (if applicable).");
    // Either picture works the pair: pressing the right one restores the 6.
    Press(tile->ChannelPictures[1]);
    EXPECT_EQ(tile->CountLabel->text(), "[6 TSA's]");

    QStringList errors;
    // The hook has to be in place before the choice below, which calls it while the selection is
    // being handled.
    tile->AudioCard().ShowError = [&](const QByteArray& text) { errors << QString::fromLatin1(text); };
    Choose(tile->AlgorithmList, "Mpeg 1 L2");
    EXPECT_EQ(errors, QStringList{"MPEG modes are not supported by the current MCU revison."});
    // A refused choice is undone on both sides: the list returns to its former entry and the model
    // keeps algorithm 1.
    EXPECT_EQ(tile->AlgorithmList->currentText(), "16-Bit");
    EXPECT_EQ(unit->Model().GetCodecConfiguration(1)->Algorithm, 1);
}

TEST_F(TSAAudioTile, AlternateMapSelectorsAndARemovedCard)
{
    Fit(1, Codec(1, 1, 1), 1);
    TTSA_Form* form = Open(true);
    ASSERT_NE(form, nullptr);
    TTSA_Audio_Card_Tile* tile = AddTile(*form, 1);
    ASSERT_NE(tile, nullptr);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(tile->GpiSelectors[size_t(i)]->isVisibleTo(tile)) << i;
        // Selectors stand 36 pixels apart, so the last one, i = 3, is at x = 23 + 108 = 131.
        EXPECT_EQ(tile->GpiSelectors[size_t(i)]->geometry().topLeft(), QPoint(23 + 36 * i, 51));
    }
    EXPECT_EQ(Items(tile->GpiSelectors[0]), (QStringList{"-", "2", "3", "4", "5", "6", "7", "8"}));
    Choose(tile->GpiSelectors[2], "6");
    const TTSA_Chip* third = form->Master().Transport().FindTimeSlot(3, mTransmit);
    ASSERT_NE(third, nullptr);
    // The stored GPI is one less than the number shown, so "6" is kept as 5. The selector at index
    // 2 sets the chip found at time slot 3.
    EXPECT_EQ(third->GPI, 5);
    // Stereo: two selectors.
    Choose(tile->ModeList, "ST");
    EXPECT_TRUE(tile->GpiSelectors[1]->isVisibleTo(tile));
    EXPECT_FALSE(tile->GpiSelectors[2]->isVisibleTo(tile));

    unit->Model().CardStatus(1).Present = 0;
    // The tile learns of the removal on a refresh, and with the timer stopped that has to be
    // triggered here.
    tile->AudioCard().RefreshTimerTick();
    EXPECT_EQ(tile->CountLabel->text(), "Removed");
    // grab renders the tile into an image, so the red background can be checked by pixel colour.
    const QImage image = tile->grab().toImage();
    EXPECT_EQ(image.pixelColor(150, 45), QColor(Qt::red));
}

TEST_F(TSAAudioTile, AStoredLayoutThatConflictsIsNotedInTheWindow)
{
    Fit(1, Codec(3, 1, 1), 3);
    // The clash is written straight into the stored slot map, and before Open, because the form
    // builds its cards from that map.
    unit->Model().GetE1T1Configuration(8)->SlotMaps[0][0] = {InUseBit, 0, 0};
    TTSA_Form* form = Open();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->Information_Label->isVisibleTo(form));
    EXPECT_EQ(form->Information_Label->text(), QString::fromLatin1(TTSA_Contribution_Audio_Card::ConflictText));
    EXPECT_TRUE(form->Message_Timer.isActive());
    // No AddTile here: the card comes from the stored configuration and is the first in the
    // transmit holder. It still gets its 2 slots counted despite the conflict note.
    auto* tile = qobject_cast<TTSA_Audio_Card_Tile*>(form->TransmitHolderWidget()->TileAt(0));
    ASSERT_NE(tile, nullptr) << "the build made the audio card from the stored map";
    EXPECT_EQ(tile->CountLabel->text(), "[2 TSA's]");
}

} // namespace
