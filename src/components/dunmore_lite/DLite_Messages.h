#pragma once
// The messages a Dunmore Lite unit object sends, each with its datagram
// length and its length word exactly as the unit sees it: big-endian, the
// bytes 01 00, or two zero bytes (the receiving side never reads the word).
#include "wire/Unit_Messages.h"

namespace DLiteMessages {
extern const TMessageLayout SendMcuRecord;             // 5, 217 bytes, BE 217
extern const TMessageLayout SendIPRecord;              // 5, 125 bytes, BE 126
extern const TMessageLayout SendAudioRecord;           // 5, 65 bytes, BE 66
extern const TMessageLayout SendAuxRecord;             // 5, 25 bytes, BE 26
extern const TMessageLayout RequestIPStatistics;       // 8
extern const TMessageLayout ResetStatistics;           // 19
extern const TMessageLayout RequestAddressBookEntry;   // 40
extern const TMessageLayout SendAddressBookEntry;      // 41
extern const TMessageLayout RequestLocalSipUser;       // 45
extern const TMessageLayout SendLocalSipUser;          // 46
extern const TMessageLayout SendSipServer;             // 47
extern const TMessageLayout RequestSipServer;          // 48
extern const TMessageLayout SendSipCallCommand;        // 49
extern const TMessageLayout SendPortRanges;            // 73
extern const TMessageLayout RequestPortRanges;         // 74
extern const TMessageLayout SendAlgorithmPreferences;  // 75
extern const TMessageLayout RequestAlgorithmPreferences; // 77

// Every layout above, for tests and debug views.
const TMessageLayout* const* All(int& count);

// The IP card's slot, which every SIP message names.
constexpr int SipSlot = 8;
// The SIP call commands of message 49.
constexpr int HangUpCommand = 0;
constexpr int DialCommand = 1;
} // namespace DLiteMessages
