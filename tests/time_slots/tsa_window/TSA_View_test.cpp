// The editor's transport view as the operator uses it: chips dragged with
// the mouse (mouse events on the offscreen platform), the J.41 swap at time
// slot 16, and what the view paints for in-band reservations.
#include "kova/tsa/TSA_Transport_Model.h"
#include "kova_window/tsa/TSA_Linkage_Render.h"
#include "kova_window/tsa/TSA_Transport_Holder.h"
#include "kova_window/tsa/TSA_Transport_View.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <gtest/gtest.h>

using namespace tsa;

namespace {

// Mouse events as the platform delivers them to the view.
void Mouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    // Qt names the button that caused an event and, separately, the buttons still down after it. A
    // move has no causing button but the left one held; a release names the left button and holds
    // none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, modifiers);
    QApplication::sendEvent(widget, &event);
}
void PressView(QWidget* w, const QPoint& at, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonPress, at, m);
}
void MoveTo(QWidget* w, const QPoint& at, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseMove, at, m);
}
void Release(QWidget* w, const QPoint& at, Qt::KeyboardModifiers m = Qt::NoModifier)
{
    Mouse(w, QEvent::MouseButtonRelease, at, m);
}

// Wires a model, a holder and its view together without a form. The model asks its questions
// through hooks that read the fixture's fields, so a test steers it by setting those fields.
class TSAViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model.CardType = 7;
        model.Hooks.Line = [] { return 1; };
        // Reads the field at each call, so a later change of it is seen without setting the hook
        // again.
        model.Hooks.TS16Use = [this](int) { return use; };
        model.Hooks.Changed = [this] { changed = true; };
        canvas.resize(1016, 656);
        // The canvas is the Qt parent and deletes the holder; the tests must not.
        holder = new TTSA_Transport_Holder(&canvas);
        holder->setGeometry(5, 300, 1006, 100);
    }
    void Attach(TTSA_Reservations r)
    {
        // Set before the model attaches, so that the hook and the reservations agree if the model
        // asks meanwhile.
        use = r.TS16Use;
        model.AttachToMaster(r);
        holder->Initialise(model, &canvas, true);
        canvas.show();
    }
    static TTSA_Reservations Plain()
    {
        TTSA_Reservations r;
        r.ReserveSlot0 = false;
        r.ReserveSlot16 = false;
        return r;
    }
    // The position must be free, because the new chip is used without a null check. The groups are
    // updated last, once the chip has the slot number they may depend on.
    TTSA_Chip& Chip(int position, int slotId)
    {
        TTSA_Chip* chip = model.AddTimeSlotAt(position, mTransmit);
        chip->SlotID = slotId;
        chip->OwnerKind = slotId;
        model.UpdateSlotGroups();
        return *chip;
    }
    TTSA_Transport_E1T1* View() const { return holder->GetTransportView(); }
    // Presses on a chip, moves the pointer by the steps (x offsets from the
    // press point) and releases it there.
    void Drag(const TTSA_Chip& chip, std::initializer_list<int> steps)
    {
        const QPoint at = View()->ChipCentre(chip);
        PressView(View(), at);
        QPoint last = at;
        for (int dx : steps) {
            // Each step counts from the press point, not from the step before: {20, 87} ends 87
            // pixels to the right, not 107.
            last = at + QPoint(dx, 0);
            MoveTo(View(), last);
        }
        Release(View(), last);
    }

    QWidget canvas;
    TTSA_Transport_Holder* holder = nullptr;
    TTSA_Transport_Model model;
    int use = 0;
    bool changed = false;
};

TEST_F(TSAViewTest, AChipFollowsTheMouseOnlyAfterSixteenPixels)
{
    Attach(Plain());
    TTSA_Chip& chip = Chip(5, 3);
    const QPoint at = View()->ChipCentre(chip);
    PressView(View(), at);
    // 15 pixels is already more than half of a 29 pixel cell, so it is the drag threshold that
    // holds the chip here, not the snapping.
    MoveTo(View(), at + QPoint(15, 0));
    EXPECT_EQ(chip.Left, model.CellLeft(5)) << "15 pixels: the chip waits";
    EXPECT_FALSE(changed);
    MoveTo(View(), at + QPoint(16, 0));
    EXPECT_EQ(chip.Left, model.CellLeft(6)) << "16 pixels: it follows and snaps";
    EXPECT_TRUE(changed);
    MoveTo(View(), at + QPoint(2 * 29, 0));
    Release(View(), at + QPoint(2 * 29, 0));
    EXPECT_EQ(chip.Position, 7);
    EXPECT_EQ(model.FindTimeSlot(7, mTransmit), &chip);

    // Dropped on a held cell it goes back, marked with the X until then.
    Chip(9, 4);
    // The centre is read again because the chip now stands at 7; two cells further is 9, where the
    // other chip is.
    const QPoint again = View()->ChipCentre(chip);
    PressView(View(), again);
    MoveTo(View(), again + QPoint(2 * 29, 0));
    // Checked before the release, which clears the mark.
    EXPECT_TRUE(chip.InvalidDrop);
    Release(View(), again + QPoint(2 * 29, 0));
    EXPECT_EQ(chip.Position, 7);
    EXPECT_FALSE(chip.InvalidDrop);
}

TEST_F(TSAViewTest, AJ41AuxChipTakesTimeSlot16AndGivesTheReservationBack)
{
    TTSA_Reservations r = Plain();
    // Plain() leaves the ordinary reservation of 16 off, so the one found below comes from this
    // use value.
    r.TS16Use = 1;
    Attach(r);
    const TTSA_Chip* reservation = model.FindTimeSlot(16, mTransmit);
    ASSERT_TRUE(reservation && reservation->J41Reserved);
    TTSA_Chip& aux = Chip(13, 61);
    aux.J41AuxTimeSlot = true;

    // Three cells of 29 pixels take the chip from 13 to 16. The pointer to the old reservation is
    // not used after this.
    Drag(aux, {20, 3 * 29});
    EXPECT_EQ(aux.Position, 16);
    EXPECT_EQ(model.FindTimeSlot(16, mTransmit), &aux) << "the reservation went";

    Drag(aux, {20, 4 * 29});
    EXPECT_EQ(aux.Position, 20);
    const TTSA_Chip* back = model.FindTimeSlot(16, mTransmit);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->Reserved && back->J41Reserved);

    // An ordinary chip is refused at the reservation.
    TTSA_Chip& other = Chip(14, 3);
    Drag(other, {20, 2 * 29});
    EXPECT_EQ(other.Position, 14);
}

TEST_F(TSAViewTest, ShiftDragsTheBlockAndToggleLockStopsIt)
{
    Attach(Plain());
    TTSA_Chip& a = Chip(3, 2);
    TTSA_Chip& b = Chip(4, 2);
    const QPoint at = View()->ChipCentre(a);
    PressView(View(), at, Qt::ShiftModifier);
    // A purely vertical move first: the column offset stays zero until the next move brings it to
    // three cells, 3 to 6 and 4 to 7.
    MoveTo(View(), at + QPoint(0, 20), Qt::ShiftModifier);
    MoveTo(View(), at + QPoint(3 * 29, 0), Qt::ShiftModifier);
    Release(View(), at + QPoint(3 * 29, 0), Qt::ShiftModifier);
    EXPECT_EQ(a.Position, 6);
    EXPECT_EQ(b.Position, 7);

    // Locking through one chip must lock its whole block, so the drag below uses the other chip.
    ToggleLock(model, b);
    EXPECT_TRUE(a.Locked && b.Locked);
    Drag(a, {20, 3 * 29});
    EXPECT_EQ(a.Position, 6) << "a locked block stays";
}

TEST_F(TSAViewTest, AT1MasterCardWithInBandSlotsShowsIBAt23And24)
{
    // Type and size are set before Attach, so the model has them when it takes the reservations
    // and the view is initialised.
    model.CardType = 13;
    model.SetMaxE1T1Slots(24);
    TTSA_Reservations r = Plain();
    r.InbandTimeSlotsPresent = true;
    Attach(r);
    const QImage image = View()->grab().toImage();
    auto redIn = [&](int position, TTSA_Row row) {
        const QRect face(model.CellLeft(position), model.ChipTop(row), 27, 27);
        int red = 0;
        // The bounds are inclusive because QRect's right() and bottom() are the last pixels
        // inside, which gives 27 by 27.
        for (int y = face.top(); y <= face.bottom(); ++y)
            for (int x = face.left(); x <= face.right(); ++x) {
                const QColor c = image.pixelColor(x, y);
                red += c.red() > 200 && c.green() < 60 && c.blue() < 60;
            }
        return red;
    };
    for (TTSA_Row row : {mTransmit, mReceive}) {
        for (int p : {23, 24}) {
            const TTSA_Chip* chip = model.FindTimeSlot(p, row);
            ASSERT_NE(chip, nullptr);
            EXPECT_TRUE(chip->InBandReserved);
            // A one pixel frame around a 27 pixel face has 104 pixels, so 20 leaves room for text
            // or blended edges.
            EXPECT_GT(redIn(p, row), 20) << "the red reservation frame at " << p;
        }
        // The neighbouring cell is the control: red there would mean the count picks up something
        // other than the reservations.
        EXPECT_EQ(redIn(22, row), 0);
    }
    // The strips carry the bus of the card.
    EXPECT_TRUE(holder->UpperLinkage()->TDMBusA());
}

TEST_F(TSAViewTest, LinkLinesRunFromTheCardToTheBlockCentre)
{
    Attach(Plain());
    TTSA_Chip& a = Chip(2, 5);
    Chip(3, 5);
    TTSA_Card_Positions transmit = NoCardPositions();
    // Indexed by card slot, so this places the card of both chips; the two share a single line.
    transmit[5] = 362;
    model.UpdateLinkLines(transmit, NoCardPositions());
    ASSERT_EQ(holder->UpperLinkage()->Lines().size(), 1u);
    const QLine line = holder->UpperLinkage()->Lines().front();
    // Two chips span 29 + 27 = 56 pixels from the first one's left edge, so the block's centre
    // lies 28 to the right of it.
    EXPECT_EQ(line, QLine(502, 0, a.Left + (29 + 27) / 2, 151));
    EXPECT_TRUE(holder->LowerLinkage()->Lines().empty());
}

} // namespace
