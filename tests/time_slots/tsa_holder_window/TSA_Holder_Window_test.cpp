// The card tiles and the contribution rows of the time-slot editor as
// widgets: the tile frame, the row's controls and their places, tiles that
// follow the row's cards and a row that scrolls a new card into view.
#include "Unit_Test_Support.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Master.h"
#include "kova_window/tsa/TSA_Card_Tile.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QApplication>
#include <QMouseEvent>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// Checks the tile and row widgets against real card and holder objects. The fixture writes an
// E1/T1 card straight into slot 8 of the unit's model, a master is built from that slot, and a row
// widget is then laid over one of its two holders. Tests change the cards or click the row's
// controls, then compare the widgets with the holder. Mouse presses go through sendEvent, which
// returns after delivery, so results can be checked on the next line.
void Press(QWidget* widget, QPoint at)
{
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
}

// Ignores the kind it is asked for, so every kind registered with it yields the same base card.
std::unique_ptr<TTSA_Contribution_Card> PlainCard(uint8_t) { return std::make_unique<TTSA_Contribution_Card>(); }

class TsaHolderWindow : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    TKova unit{nullptr};
    TTSA_Card_Registration cards{1, 86, PlainCard};
    std::vector<QByteArray> errors;

    void SetUp() override
    {
        TKova_E1T1_Configuration e1;
        // The same type goes into the card status and the stored configuration, so the two agree
        // about slot 8.
        e1.CardType = 7;
        unit.Model().CardStatus(8).Present = 255;
        unit.Model().CardStatus(8).CardType = 7;
        unit.Model().StoreConfiguration(8, e1);
    }
};

} // namespace

TEST_F(TsaHolderWindow, TheTileFrameShowsTheSelection)
{
    TTSA_Contribution_Card card;
    card.CardKind = 3;
    card.SlotID = 3;
    TTSA_Card_Tile tile(card);
    EXPECT_EQ(tile.geometry(), QRect(0, 2, 176, 91));
    QImage face = tile.grab().toImage();
    EXPECT_EQ(face.pixelColor(0, 0), QColor(Qt::white));
    // A 176 by 91 tile has pixels 0 to 175 and 0 to 90, so this is its bottom right corner.
    EXPECT_EQ(face.pixelColor(175, 90), QColor(Qt::black));
    card.SetSelected(true);
    // The earlier image is a snapshot, so the tile must be grabbed again to show the new frame.
    face = tile.grab().toImage();
    EXPECT_EQ(face.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(face.pixelColor(175, 90), QColor(Qt::red));
    // Selected always repaints; the mode-change flag only when it changes.
    const int before = tile.RepaintRequests();
    card.SetSelected(true);
    EXPECT_EQ(tile.RepaintRequests(), before + 1);
    // No repaint is counted here because the flag is already false on a new card; setting it to
    // true below is the first real change.
    card.SetAllowModeChange(false);
    EXPECT_EQ(tile.RepaintRequests(), before + 1);
    card.SetAllowModeChange(true);
    EXPECT_EQ(tile.RepaintRequests(), before + 2);
}

TEST_F(TsaHolderWindow, RowControlsSitInTheirPlaces)
{
    struct Row {
        TTsaGpiMode Mode;
        bool Transmit;
        int Top;
        QString Watermark;
        bool AddRemove;
    };
    const Row rows[] = {
        {gmPrimary, true, 50, "T R A N S M I T", true},
        {gmPrimary, false, 550, "R E C E I V E", true},
        {gmAlternate, true, 50, "T R A N S M I T", true},
        {gmAlternate, false, 550, "R E C E I V E", false},
    };
    for (const Row& r : rows) {
        TTSA_Master master;
        master.GpiMode = r.Mode;
        ASSERT_TRUE(master.Build(&unit, 8));
        QWidget editor;
        // The row is a child of the editor but lives on the stack. Declared after it, the row is
        // destroyed first and leaves its parent; in the opposite order the editor would delete a
        // stack object.
        TTSA_Holder_Widget row(r.Transmit ? master.TransmitHolder() : master.ReceiveHolder(), &editor);
        EXPECT_EQ(row.geometry(), QRect(5, r.Top, 1006, 99));
        EXPECT_EQ(row.ScrollBox()->geometry(), QRect(53, 2, 905, 95));
        // 2896 is 16 places of 181 pixels, a 176 pixel tile plus a 5 pixel gap. The scroll box
        // shows five of them, 5 * 181 = 905.
        EXPECT_EQ(row.CardPanel()->width(), 2896);
        EXPECT_EQ(row.Watermark()->text(), r.Watermark);
        EXPECT_EQ(row.ScrollLeftButton()->geometry(), QRect(35, 2, 17, 95));
        // The right button stands just past the five card places it scrolls,
        // not over the last one.
        EXPECT_EQ(row.ScrollRightButton()->geometry(), QRect(958, 2, 17, 95));
        EXPECT_FALSE(row.ScrollLeftButton()->isEnabled());
        EXPECT_FALSE(row.ScrollRightButton()->isEnabled());
        EXPECT_EQ(row.AddButton() != nullptr, r.AddRemove);
        EXPECT_EQ(row.RemoveButton() != nullptr, r.AddRemove);
        if (r.AddRemove) {
            EXPECT_EQ(row.AddButton()->geometry(), QRect(10, 25, 18, 18));
            EXPECT_EQ(row.RemoveButton()->geometry(), QRect(10, 58, 18, 18));
            EXPECT_EQ(row.AddButton()->toolTip(), "Add a contribution card (ie. Audio, Aux Data, X.21, etc.)");
        }
    }
}

TEST_F(TsaHolderWindow, TilesFollowTheCardsAndANewCardScrollsIntoView)
{
    TTSA_Master master;
    ASSERT_TRUE(master.Build(&unit, 8));
    QWidget editor;
    editor.resize(1016, 700);
    TTSA_Holder_Widget row(master.TransmitHolder(), &editor);
    editor.show();
    TTSA_Contribution_Holder& holder = master.TransmitHolder();
    holder.ShowError = [this](const QByteArray& text) { errors.push_back(text); };
    // Position -1 leaves the place to the holder, which fills 0 to 5 in order, as the next loop
    // checks.
    for (int slot = 1; slot <= 6; ++slot)
        ASSERT_TRUE(holder.AddCard(uint8_t(slot), -1));
    for (int p = 0; p < 6; ++p) {
        ASSERT_TRUE(row.TileAt(p)) << p;
        EXPECT_EQ(row.TileAt(p)->geometry(), QRect(p * 181, 2, 176, 91)) << p;
        EXPECT_EQ(&row.TileAt(p)->Card(), holder.CardAt(p));
    }
    // The sixth place ends at 6 * 181 = 1086, and 1086 - 905 visible pixels gives a scroll of 181.
    EXPECT_EQ(row.ScrollBox()->horizontalScrollBar()->value(), 181);
    EXPECT_EQ(row.Watermark()->x(), 181); // the watermark stays in view
    EXPECT_TRUE(row.ScrollLeftButton()->isEnabled());
    // Scrolling right ends at the last card, although the panel goes on with empty places.
    EXPECT_FALSE(row.ScrollRightButton()->isEnabled());

    // A press on a tile selects its card; remove takes it and its tile.
    Press(row.TileAt(2), QPoint(40, 40));
    EXPECT_TRUE(holder.CardAt(2)->Selected());
    EXPECT_FALSE(holder.CardAt(5)->Selected());
    row.RemoveButton()->click();
    // The place stays empty and later cards do not move up.
    EXPECT_EQ(holder.CardAt(2), nullptr);
    EXPECT_EQ(row.TileAt(2), nullptr);
    row.RemoveButton()->click();
    // Exactly one text is expected, so the first removal must have reported nothing.
    EXPECT_EQ(errors, std::vector<QByteArray>{TTSA_Contribution_Holder::NothingSelectedText});

    // A revert rebuilds the (empty) stored map: no cards, no tiles.
    master.Revert();
    for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
        EXPECT_EQ(row.TileAt(p), nullptr) << p;
}
