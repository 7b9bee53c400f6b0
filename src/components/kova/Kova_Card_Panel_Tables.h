#pragma once
// Tables and decisions of the aux data, voice and JPEG2000 card panels,
// shared by the panels and their tests.
#include "kova/Kova_Card_Model.h"

#include <QString>
#include <QStringList>
#include <array>
#include <cstdint>
#include <vector>

namespace KovaAux {

// The sixteen baud rates, positions 0-15; a channel offers positions 0-10.
const std::array<const char*, 16>& BaudTexts();
constexpr int OfferedRates = 11;
// The stored code of a list position (its four bits inverted), and back.
inline uint8_t BaudCode(int position) { return uint8_t(15 - position); }
inline int BaudPosition(uint8_t code) { return 15 - (code & 0x0F); }

// What a channel's list shows for a stored code: the offered rates, plus
// the stored rate as a twelfth item when it is above "19200" (with
// "14400" selected then).
struct TBaudList {
    QStringList Items;
    int Selected = 0;
};
TBaudList BaudListFor(uint8_t code);

// The operator's choice of a list position: the code to store (a position
// above 10 falls back to "19200") and whether the enhanced-aux warning
// comes first.
struct TBaudChoice {
    uint8_t Code = 0;
    bool Warn = false;
};
TBaudChoice ChooseBaud(int position);
constexpr const char* EnhancedAuxWarning
    = "Please note: the selected baud rate is only supported by E1/T1 transport cards which support enhanced aux mode";

// The buses (bit 0 A, bit 1 B) used by the aux cards on a bus in slots 1-6
// other than Slot: one aux card per bus.
uint8_t BusesTakenByOtherAuxCards(const TKova_Card_Model& model, int slot);

// The relay rows of a 5-channel card's RelayFlags, eight flags each.
enum TRelayRow { RelayActive, RelayToggleMode, TriggerLocalRelay, OverrideOptoInput, IgnoreRemoteTrigger };
inline bool RelayFlag(const TKova_Aux_Configuration& rec, TRelayRow row, int relay)
{
    return rec.RelayFlags[size_t(row * 8 + relay - 1)];
}
inline void SetRelayFlag(TKova_Aux_Configuration& rec, TRelayRow row, int relay, bool on)
{
    rec.RelayFlags[size_t(row * 8 + relay - 1)] = on;
}
// The relay states as message 59 carries them (bit n-1: relay n).
uint8_t RelayStateBits(const TKova_Aux_Configuration& rec);

// "Card Type : AUX Data %d Ch".
QString CardTypeText(uint8_t cardType);

} // namespace KovaAux

namespace KovaVoice {

// The attenuation list of a card type: 23 and 24 "-20 dB" to "+6 dB", 25
// "-15 dB" to "+12 dB".
QStringList AttenuationTexts(uint8_t cardType);
const QStringList& Countries();
// "On Hook", "Off Hook", "Ringing"; empty for another state.
QString HookText(int state);
// The hook states of channels A-D from the status record.
std::array<int, 4> HookStates(const TKova_Card_Status& status);
QString CardTypeText(uint8_t cardType);
// The 4-wire algorithm list offered by features 29, 31 and 30, in order,
// with the code each item stores.
struct TAlgorithmItem {
    QString Text;
    uint8_t Code;
};
std::vector<TAlgorithmItem> FourWireAlgorithms(bool rura, bool alaw, bool ulaw);

} // namespace KovaVoice

namespace KovaJPEG2000 {

constexpr const char* EightChannelsText
    = "Only eight audio channels can be selected. Please deselect one before continuing.";
const QStringList& BitRateTexts();
QString InputRateText(uint8_t byte6);
QString VideoStandardText(uint8_t byte6);
// Levels 1-16 of the eight bars from status bytes 9-12.
std::array<int, 8> Levels(const QByteArray& statusBytes);
// The channel numbers (1-16) of the first eight enabled channels.
std::vector<int> HeaderChannels(const std::array<bool, 16>& enabled);
inline int CheckedCount(const std::array<bool, 16>& enabled)
{
    int n = 0;
    for (bool on : enabled)
        n += on ? 1 : 0;
    return n;
}
// The stored record keeps at most eight channels: the first eight stay
// (the others are what the panel refuses).
std::array<bool, 16> FirstEightChannels(const std::array<bool, 16>& enabled);

} // namespace KovaJPEG2000
