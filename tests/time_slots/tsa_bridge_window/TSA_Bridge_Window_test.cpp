// The IP-to-E1/T1 bridge in the time-slot editor window: the row's add
// button, the selection dialog's bridge node, the channel dialog with its
// labels, the card's tile with its GPI list, and the editor's boxes for a
// second card of the same channel and for an aux channel.
#include "TSA_Window_Fixture.h"

#include "kova_window/tsa/TSA_IP2E1Bridge_Card_Tile.h"
#include "kova_window/tsa/TSA_IP2E1Bridge_Config_Form.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// Fields other than these three keep the record's defaults. The codes decide a channel's depth:
// Audio(1, 11) is shown as 4 time slots and Audio(5, 3) as 12.
TKova_IP_Bridge Audio(uint8_t algorithm, uint8_t bandwidth)
{
    TKova_IP_Bridge b;
    b.Mode = 1;
    b.Code1 = algorithm;
    b.Code2 = bandwidth;
    return b;
}

class TSABridgeWindow : public TSAWindowFixture {
protected:
    // Fits the rack that the tests open, an E1 card in slot 8 and an IP card in slot 7. The
    // expected start slots below follow from the order and depth of the channels set here.
    void SetUp() override
    {
        TSAWindowFixture::SetUp();
        unit->SetIPAddress("10.0.0.9"); // never activated: nothing is sent
        FitE1(8);
        // Channels 1 (4 slots), 2 and 3 (aux), 4 (J.41: 12 slots).
        TKova_IP_Configuration ip;
        ip.Bridges[0] = Audio(1, 11);
        // Mode 2 alone makes a record an aux channel. Channels 2 and 3 share one time slot, so
        // channel 4 starts at 1 + 4 + 1 = 6.
        ip.Bridges[1].Mode = ip.Bridges[2].Mode = 2;
        ip.Bridges[3] = Audio(5, 3);
        Fit(7, ip, 9);
        // The row's add button picks the bridge node.
        AnswerSelectionWith(ckIPBridge);
    }
    void TearDown() override
    {
        // RunDialog is static and outlives the test, while the handler stored in it captures this
        // fixture. Left in place, it would be called on a destroyed fixture by the next dialog.
        TTSA_IP2E1Bridge_Config_Form::RunDialog = nullptr;
        TSAWindowFixture::TearDown();
    }
    // The channel dialog answers with the channel list item Text chosen and
    // "&Add ..." pressed (empty: "&Abort Operation"); what it showed is kept.
    void AnswerChannel(const QString& text)
    {
        // The handler runs later, when the dialog opens, so it takes the text by value. It stays
        // installed for further dialogs until it is replaced or TearDown clears it.
        TTSA_IP2E1Bridge_Config_Form::RunDialog = [this, text](TTSA_IP2E1Bridge_Config_Form& d) {
            caption = d.windowTitle();
            // Read before any choice is made, so this is what the dialog shows on opening.
            firstShown = {d.lbChannelConfig->text(), d.lbChannelDepth->text()};
            if (text.isEmpty()) {
                d.BitBtn2->click();
                return d.result();
            }
            const int index = d.cbxBridgeChannel->findText(text);
            // EXPECT and not ASSERT, because a lambda that returns a value cannot hold a fatal
            // assertion. An unknown text gives -1 here, which clears the list's choice.
            EXPECT_GE(index, 0) << text.toStdString();
            d.cbxBridgeChannel->setCurrentIndex(index);
            // Qt emits activated only when a user picks an item, not for setCurrentIndex, so the
            // signal is sent by hand as the operator's choice.
            emit d.cbxBridgeChannel->activated(index);
            shown = {d.lbChannelConfig->text(), d.lbChannelDepth->text()};
            d.Add_BitBtn->click();
            return d.result();
        };
    }
    // The channel answer has to be in place before the add button is pressed, since the channel
    // dialog opens inside that call. The result is null when no bridge tile was added, as after an
    // abort or a refusal.
    TTSA_IP2E1Bridge_Card_Tile* AddBridge(TTSA_Form& form, const QString& channel)
    {
        AnswerChannel(channel);
        return qobject_cast<TTSA_IP2E1Bridge_Card_Tile*>(AddThroughSelection(form, ckIPBridge));
    }
    // The cast to a reference throws on a card of another class instead of giving null. The tile
    // itself is dereferenced, so callers assert it first.
    static TTSA_Contribution_IP2E1Bridge_Card& Card(TTSA_Card_Tile* tile)
    {
        return dynamic_cast<TTSA_Contribution_IP2E1Bridge_Card&>(tile->Card());
    }

    QString caption;
    // These hold the values of the latest dialog. An aborted dialog renews firstShown but leaves
    // shown as it was.
    std::pair<QString, QString> firstShown, shown;
};

TEST_F(TSABridgeWindow, TheDialogStartsEmptyAndListsTheSevenChannels)
{
    TTSA_IP2E1Bridge_Config_Form dialog;
    EXPECT_EQ(dialog.windowTitle(), "IP 2 E1/T1 Bridge Contribution settings..");
    EXPECT_EQ(dialog.GroupBox1->title(), "Bridge Configuration...");
    EXPECT_EQ(dialog.Label1->text(), "Channel :");
    EXPECT_EQ(dialog.Label3->text(), "Channel Configuration :");
    EXPECT_EQ(dialog.Label2->text(), "Channel Depth :");
    EXPECT_EQ(dialog.lbChannelConfig->text(), "&Empty");
    EXPECT_EQ(dialog.lbChannelDepth->text(), "0 timeslot(s)");
    EXPECT_TRUE(dialog.Label4->text().isEmpty());
    EXPECT_EQ(dialog.Add_BitBtn->text(), "&Add IP -> E1/T1 Bridge");
    EXPECT_TRUE(dialog.Add_BitBtn->isDefault());
    EXPECT_EQ(dialog.BitBtn2->text(), "&Abort Operation");
    QStringList items;
    for (int i = 0; i < dialog.cbxBridgeChannel->count(); ++i)
        items << dialog.cbxBridgeChannel->itemText(i);
    // The list index is the channel number less one, so "Four" at index 3 stands for channel 4.
    EXPECT_EQ(items, (QStringList{"One", "Two", "Three", "Four", "Five", "Six", "Seven"}));
}

TEST_F(TSABridgeWindow, TheAddButtonPlacesAChannelThroughBothDialogs)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, false);
    ASSERT_TRUE(form);
    TTSA_IP2E1Bridge_Card_Tile* tile = AddBridge(*form, QStringLiteral("Four"));
    ASSERT_TRUE(tile) << boxes.join('|').toStdString();
    EXPECT_TRUE(offered.contains("IP->E1/T1 Bridge - Transmit from bridge to E1/T1 line."));
    EXPECT_EQ(caption, "IP 2 E1/T1 Bridge Contribution settings..");
    EXPECT_EQ(firstShown, std::make_pair(QStringLiteral("Audio Channel"), QStringLiteral("4 timeslot(s)")))
        << "the dialog opens on channel One";
    EXPECT_EQ(shown, std::make_pair(QStringLiteral("Audio Channel"), QStringLiteral("12 timeslot(s)")));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    TTSA_Contribution_IP2E1Bridge_Card& card = Card(tile);
    EXPECT_EQ(card.GroupID, 4);
    // Channel 1 takes bridge time slots 1 to 4 and the two aux channels share 5, which leaves 6
    // for channel 4.
    EXPECT_EQ(card.StartSlot, 6);
    EXPECT_EQ(card.OwnChipCount(), 12);
    // The last of twelve chips carries 6 + 11 = 17. The run passes through 16, as only a start at
    // 16 is moved on.
    EXPECT_EQ(card.OwnChip(11)->SlotIdentificationNumber, 17);
    EXPECT_FALSE(tile->GpiList->isVisibleTo(tile)) << "no GPI list on the primary map";
    EXPECT_TRUE(form->Master().Changed);

    // The same channel again: the box, and no second card.
    EXPECT_EQ(AddBridge(*form, QStringLiteral("Four")), nullptr);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The system has detected an existing IP<>E1 bridge object for bridge "
                                                "channel 4. You cannot add this twice. Operation aborted.")});
    EXPECT_EQ(icons, QList<QMessageBox::Icon>{QMessageBox::Critical});
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 1);

    // An aux channel asks first (the recorder answers Yes).
    boxes.clear();
    // Boxes and icons pile up over the test, so both are emptied before the next step is judged.
    icons.clear();
    TTSA_IP2E1Bridge_Card_Tile* aux = AddBridge(*form, QStringLiteral("Two"));
    ASSERT_TRUE(aux);
    EXPECT_EQ(shown, std::make_pair(QStringLiteral("Aux (*) "), QStringLiteral("1 timeslot(s)")));
    EXPECT_EQ(boxes, QStringList{QString::fromLatin1(TTSA_Contribution_IP2E1Bridge_Card::AuxQuestionText)});
    EXPECT_EQ(icons, QList<QMessageBox::Icon>{QMessageBox::Information});
    // Channel 1 fills 1 to 4, so the first aux channel starts at 5, although channel 4 was placed
    // on the row earlier.
    EXPECT_EQ(Card(aux).StartSlot, 5);

    // Aborting the dialog adds nothing and asks nothing.
    boxes.clear();
    EXPECT_EQ(AddBridge(*form, QString()), nullptr);
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_EQ(form->Master().TransmitHolder().CardCount(), 2);
}

TEST_F(TSABridgeWindow, TheAlternateMapsTileSetsTheChannelsGpi)
{
    TTSA_Form* form = OpenTSAForm(*unit, 8, true);
    ASSERT_TRUE(form);
    TTSA_IP2E1Bridge_Card_Tile* tile = AddBridge(*form, QStringLiteral("One"));
    ASSERT_TRUE(tile);
    ASSERT_TRUE(tile->GpiList->isVisibleTo(tile));
    EXPECT_EQ(tile->GpiList->currentText(), "GPI: -");
    EXPECT_EQ(tile->GpiList->geometry().top(), 51);
    // Adding the bridge already marks the master as changed. Clearing the flag lets the last check
    // prove that the GPI list sets it.
    form->Master().Changed = false;
    // The label is one above the stored value: "GPI: 3" sets GPI 2, and "GPI: -" stands for 0.
    const int index = tile->GpiList->findText(QStringLiteral("GPI: 3"));
    tile->GpiList->setCurrentIndex(index);
    emit tile->GpiList->activated(index);
    TTSA_Contribution_IP2E1Bridge_Card& card = Card(tile);
    // Asserted before the loop because OwnChip gives null for an index without a chip.
    ASSERT_EQ(card.OwnChipCount(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(card.OwnChip(i)->GPI, 2);
    EXPECT_TRUE(form->Master().Changed);
}

} // namespace
