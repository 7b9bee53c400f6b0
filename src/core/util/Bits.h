#pragma once
// Flag bits of the status words units report.
#include <cstdint>

// Whether bit Bit (0 = least significant) of Value is set.
inline bool IsBitSet(std::uint32_t value, int bit) { return ((value >> bit) & 1u) != 0; }
