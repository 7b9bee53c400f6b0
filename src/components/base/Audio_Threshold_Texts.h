#pragma once
// The audio alarm threshold levels the codec units offer, as their lists
// show them: index 0 to 14, "-4 dBFs" to "-48 dBFs" (the index is what the
// records carry).
#include <array>

inline const std::array<const char*, 15>& AudioThresholdTexts()
{
    static const std::array<const char*, 15> texts = {
        "-4 dBFs",  "-6 dBFs",  "-10 dBFs", "-12 dBFs", "-16 dBFs", "-18 dBFs", "-22 dBFs", "-24 dBFs",
        "-28 dBFs", "-32 dBFs", "-34 dBFs", "-38 dBFs", "-40 dBFs", "-44 dBFs", "-48 dBFs",
    };
    return texts;
}
