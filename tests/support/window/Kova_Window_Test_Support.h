#pragma once
// Helpers of the Kova window tests: an emulated rack with chosen cards, and
// its window opened with every box recorded and answered by the test.
#include "Kova_Test_Support.h"

#include "base/Computer.h"
#include "kova_window/Kova_Window.h"

#include <QStringList>
#include <array>
#include <memory>

// The boxes a window showed, and the button each is answered with.
struct TBoxRecorder {
    QStringList Boxes;
    QMessageBox::StandardButton Answer = QMessageBox::Yes;
};

// Gives slots 1-8 the card types and feeds the emulator's status and
// configuration replies to the unit.
inline void FeedEmulatedCards(TKova& unit, const std::array<int, 8>& cards)
{
    for (int slot = 1; slot <= 8; ++slot)
        unit.SetEmulatedCardType(slot, cards[size_t(slot - 1)]);
    FeedEmulatedRack(unit);
}

// Opens the unit's window; the caller deletes it.
inline TKova_Form* OpenKovaWindow(TKova& unit, const TKova_Window_Host& host, TBoxRecorder& boxes)
{
    auto* form = new TKova_Form(unit, host);
    form->ShowBox = [&boxes](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        boxes.Boxes.append(text);
        return boxes.Answer;
    };
    form->show();
    form->Open();
    return form;
}

// Moves the unit onto a fake rack at RackAddress, the far end of a veth pair
// of the test's private network (HostAddress the near end). The computer's
// emulator closes, so its socket leaves the rack's port free; the rack
// sends no status (its empty status would take the cards away). Null, with
// Error, when the pair or the rack's socket could not be made.
inline std::unique_ptr<TFakeUnit> MoveToFakeRack(TKova& unit, TComputer& computer, const QByteArray& hostAddress,
    const QByteArray& rackAddress, QByteArray& error)
{
    if (!AddPrivateVethPair(hostAddress, rackAddress, &error))
        return nullptr;
    computer.StopEmulator();
    auto rack = std::make_unique<TFakeUnit>(rackAddress);
    if (!rack->Bound()) {
        error = "the fake rack could not bind " + rackAddress;
        return nullptr;
    }
    rack->AnswerStatus = false;
    unit.AttachToComputer(&computer, true);
    unit.SetIPAddress(rackAddress);
    unit.SetActive(true);
    return rack;
}
