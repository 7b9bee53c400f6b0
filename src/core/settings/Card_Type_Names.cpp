/*
 * Turns the kind byte of a card into its display name through a table indexed by that byte, and
 * leaves the caller's text alone when there is no name.
 */
#include "settings/Card_Type_Names.h"

void GetCardTypeName(quint8 kind, QByteArray& text)
{
    static const char* const names[28] = {
        "System Control",   "Digital Encoder",  "Digital Decoder",       "Digital Duplex",
        "Analogue Encoder", "Analogue Decoder", "Analog Duplex",         "E1 Transport",
        "T1 Transport",     "IP Transport",     "ISDN Transport",        "10 Channel Aux",
        nullptr,            "T1 Transport",     "T1 Transport",          "E1 Transport",
        "E1 Transport",     nullptr,            nullptr,                 "5 Channel Aux",
        "5 Channel Aux",    "Digital Duplex Linear", "Voice Comms",      "4 Wire Voice",
        "2 Wire FXS",       "2 Wire FXO",       "JPEG2000 Encoder",      "JPEG2000 Decoder"};
    // Kinds 12, 17 and 18 are gaps; kind 28 stops at the range test.
    if (kind < 28 && names[kind])
        text = names[kind];
}
