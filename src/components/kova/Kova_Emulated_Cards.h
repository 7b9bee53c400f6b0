#pragma once
// The cards an emulated Kova rack may be given when it is added ("Card
// Selection for an Emulated Kova..", kova_window/Kova_Emulation_Cards_Form.h):
// slots 1 to 6 the audio list, slots 7 and 8 the transport list.
#include <QByteArray>
#include <QList>

struct TEmulatedCardEntry {
    const char* Text;
    int Code;
};
extern const TEmulatedCardEntry EmulatedAudioCards[16];
extern const TEmulatedCardEntry EmulatedTransportCards[8];
extern const char* const TooManyAuxCardsMessage;
// True when two or more of the texts (slots 1 to 6) begin with "Aux ".
bool TooManyAuxCards(const QList<QByteArray>& audioSlotTexts);
