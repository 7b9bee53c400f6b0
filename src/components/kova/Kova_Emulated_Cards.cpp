/*
 * Holds the fixed card choices for an emulated rack, each a text paired with its numeric code, and
 * checks a selection for more than one aux card.
 */
#include "kova/Kova_Emulated_Cards.h"

const TEmulatedCardEntry EmulatedAudioCards[16] = {
    { "DEFAULT", 0 },
    { "Audio Codec Digital Encoder", 1 },
    { "Audio Codec Digital Decoder", 2 },
    { "Audio Codec Digital Duplex", 3 },
    { "Audio Codec Analogue Encoder", 4 },
    { "Audio Codec Analogue Decoder", 5 },
    { "Audio Codec Analogue Duplex", 6 },
    { "Audio Codec Voice Comms Card", 22 },
    { "Audio Codec Voice 4 Wire", 23 },
    { "Audio Codec Voice 2 Wire FXS", 24 },
    { "Audio Codec Voice 2 Wire FXO", 25 },
    { "Video Codec JPEG2000 Encoder", 26 },
    { "Video Codec JPEG2000 Decoder", 27 },
    { "Aux Data", 11 },
    { "Aux Data 5 Chan E1", 19 },
    { "Aux Data 5 Chan IP", 20 },
};

const TEmulatedCardEntry EmulatedTransportCards[8] = {
    { "DEFAULT", 0 },
    { "E1 Transport", 7 },
    { "T1 Transport", 8 },
    { "IP Transport", 9 },
    { "T1 Quad Master", 13 },
    { "T1 Quad Slave", 14 },
    { "E1 Quad Master", 15 },
    { "E1 Quad Slave", 16 },
};

const char* const TooManyAuxCardsMessage = "An Kova unit can only support one Aux card!";

// Goes by the text and not by the code, so each aux entry of the audio list must keep its "Aux "
// beginning. "Audio Codec" texts do not match. "Aux Data" in two slots already gives true.
bool TooManyAuxCards(const QList<QByteArray>& audioSlotTexts)
{
    int aux = 0;
    for (const QByteArray& text : audioSlotTexts)
        if (text.startsWith("Aux "))
            ++aux;
    return aux >= 2;
}
