#pragma once
// What the operator does with the time-slot chips of the editor's view:
// dragging one chip or, with Shift, its whole block along its row, and
// locking blocks against dragging ("Toggle Lock"). Headless: the view
// widget passes the pointer's positions in its own coordinates.
//
// A drag snaps the chip to the cell grid (offset 3 at pitch 29, else 11,
// halves rounded to the even neighbour); a drop on a cell held by another
// chip marks the chip with an X and sends it back on release. A J.41 aux
// time slot may take the place of the "J.41" reservation at time slot 16,
// and the reservation comes back when it leaves.
#include "kova/tsa/TSA_Transport_Model.h"

namespace tsa {

// The whole number nearest to Value, a half going to the even neighbour.
int RoundHalfEven(double value);

class TTSA_Chip_Drag {
public:
    // Pointer travel before a chip's first drag starts.
    static constexpr int StartThreshold = 16;

    explicit TTSA_Chip_Drag(TTSA_Transport_Model& view) : m_view(&view) { }
    // Another view: a running drag is cancelled first.
    void SetView(TTSA_Transport_Model& view)
    {
        Cancel();
        m_view = &view;
    }

    // Left button pressed on Chip at (X, Y) of the view. A selectable chip
    // toggles Selected (previews too). Answers whether a drag started: not
    // in a preview, for a double click, while a drag runs, or for a locked
    // or reserved chip.
    bool Press(TTSA_Chip& chip, int x, int y, bool shift, bool doubleClick = false);
    // The pointer moved to (X, Y) with the button held.
    void Move(int x, int y);
    // The button was released: the chip (or block) drops or goes back.
    void Release();
    // The drag ends without a drop (the view goes away, the chip is removed).
    void Cancel();

    bool Active() const { return m_chip != nullptr; }
    const TTSA_Chip* Chip() const { return m_chip; }
    bool BlockDrag() const { return m_block; }
    int Origin() const { return m_origin; }
    int Target() const { return m_target; }

private:
    int SnapOffset() const { return m_view->SlotWidth() == 29 ? 3 : 11; }
    // The tracked left clamped and snapped to the grid; marks the master
    // changed when the chip leaves its place.
    int Snap(int x);
    void MoveSingle(int snapped);
    void MoveBlock(int snapped);
    void ReleaseSingle();
    void ReleaseBlock();
    std::vector<TTSA_Chip*> Block() const;

    TTSA_Transport_Model* m_view;
    TTSA_Chip* m_chip = nullptr;
    TTSA_Row m_row = mTransmit;
    bool m_block = false;
    bool m_waiting = false; // the first drag's threshold not yet passed
    int m_pressX = 0, m_pressY = 0;
    int m_grabOffset = 0;   // pointer x - Left at the press
    int m_trackedLeft = 0;
    int m_origin = 0, m_target = 0;
};

// "Toggle Lock": every chip of the block holding Chip flips Locked.
void ToggleLock(TTSA_Transport_Model& view, TTSA_Chip& chip);

} // namespace tsa
