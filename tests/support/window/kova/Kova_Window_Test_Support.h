#pragma once
// Helpers of the Kova window tests: an emulated rack with chosen cards, and
// its window opened with every box recorded and answered by the test.
#include "Kova_Test_Support.h"
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"

#include <QStringList>
#include <array>
#include <memory>

#include <gtest/gtest.h>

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
inline TKova_Form* OpenKovaWindow(TKova& unit, const TUnit_Window_Host& host, TBoxRecorder& boxes)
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

// A rack of the session with an IP card, its window open with every box
// recorded, and the window's IP card panel. CardFeatures sets the features
// the test needs; it runs again after a move to a fake rack, as the unit's
// activation starts it afresh.
class KovaIPWindowTest : public ::testing::Test {
protected:
    // Run under ASSERT_NO_FATAL_FAILURE.
    void OpenIPWindow(const QByteArray& address, const std::array<int, 8>& cards)
    {
        unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        unit->SetIPAddress(address);
        m_cards = cards;
        FeedEmulatedCards(*unit, cards);
        CardFeatures();
        form = OpenKovaWindow(*unit, host, recorder);
        panel = KovaIPPanel(*form);
        ASSERT_NE(panel, nullptr);
    }
    // Moves the unit onto a fake rack (see MoveToFakeRack) and gives it
    // its cards and features again. Run under ASSERT_NO_FATAL_FAILURE.
    void MoveToRack(const QByteArray& hostAddress, const QByteArray& rackAddress)
    {
        ASSERT_TRUE(session.ComputerMessage.isEmpty()) << session.ComputerMessage.constData();
        QByteArray error;
        rack = MoveToFakeRack(*unit, *session.ComputerFactory()->GetComputer(), hostAddress, rackAddress, error);
        ASSERT_TRUE(rack) << error.constData();
        FeedEmulatedCards(*unit, m_cards);
        CardFeatures();
    }
    virtual void CardFeatures() {}
    void TearDown() override
    {
        if (rack)
            unit->SetActive(false);
        delete form;
    }

    TempProgramFolders folders;
    TestSession session{utNormal};
    TUnit_Window_Host host;
    TKova* unit = nullptr;
    TKova_Form* form = nullptr;
    TKovaIPPanel* panel = nullptr;
    TBoxRecorder recorder;
    QStringList& boxes = recorder.Boxes;
    QMessageBox::StandardButton& answer = recorder.Answer;
    std::unique_ptr<TFakeUnit> rack;

private:
    std::array<int, 8> m_cards{};
};
