#pragma once
// A Kova rack for tests that need more than the built-in emulator answers:
// the emulator's replies for status, configuration, features and presets,
// IP transport cards in slots 7 and 8 (TFake_Kova_IP_Card) that keep what
// the unit uploads and answer the statistics, call, alarm, SAP, ping and
// port-range requests, and the cards' reprogramming results the test sets.
// Serve() puts it behind a fake unit's socket.
#include "Fake_Kova_IP_Card.h"
#include "kova/Kova_Emulator.h"

#include <QByteArray>
#include <array>
#include <functional>
#include <map>
#include <memory>

class TFakeUnit;

class TFakeKovaRack {
public:
    explicit TFakeKovaRack(uint32_t seed = 1) : Emulator(seed) { }

    // The reply to one request frame (header included); empty: none.
    QByteArray Answer(const QByteArray& frame);
    // The IP card of slot 7 or 8, made at its first use: the first slot
    // that holds an IP card starts with a few streams of its own.
    TFake_Kova_IP_Card& IPCard(int slot);
    // Answers every request the fake unit receives except the identity
    // request, which the fake unit answers itself.
    void Serve(TFakeUnit& unit);
    // The rack reboots: it stops answering the identity and status requests
    // behind Unit; Silent false serves it again as Serve does.
    void SetSilent(TFakeUnit& unit, bool silent);
    // Whether a request of that type reached the rack behind Unit.
    static bool Received(const TFakeUnit& unit, quint8 type);

    TKova_Emulator Emulator;
    QByteArray SipPassword = "dromedary_quince";
    // The configuration replies (message 3) of the E1/T1 cards in slots 7
    // and 8 by slot: the block of the last message 5 the unit sent for the
    // slot, or one the test put in; a slot without one is the emulator's.
    std::map<int, QByteArray> E1T1Replies;
    // Changes the emulator's configuration reply (message 3) of a slot
    // before it goes out (the slot's wire block starts at byte 9).
    std::function<void(int slot, QByteArray& reply)> EditConfigurationReply;
    // What a card being reprogrammed answers the unit's result request
    // (message 13), by slot: status, attempt and per cent, as often as it
    // is asked; a slot without one is not answered.
    std::map<int, std::array<quint8, 3>> CardResults;

private:
    std::array<std::unique_ptr<TFake_Kova_IP_Card>, 2> m_cards;
};
