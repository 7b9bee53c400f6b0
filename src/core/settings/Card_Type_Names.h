#pragma once
// The display names of the card kinds a unit's card status record reports
// (the kind byte of a slot). The units' models and the firmware plans name
// the cards of a slot by them.
#include <QByteArray>

// Sets Text to the display name; leaves it as it was for a kind without one.
void GetCardTypeName(quint8 kind, QByteArray& text);
