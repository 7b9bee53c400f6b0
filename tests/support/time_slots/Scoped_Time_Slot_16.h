#pragma once
// Sets the program-wide time-slot-16 flag (settings/KCS_E1T1.h) while it
// lives and gives back the value it found.
#include "settings/KCS_E1T1.h"

class ScopedTimeSlot16 {
    bool m_old;

public:
    explicit ScopedTimeSlot16(bool value = true) : m_old(ReserveTimeSlot16) { ReserveTimeSlot16 = value; }
    ~ScopedTimeSlot16() { ReserveTimeSlot16 = m_old; }
    ScopedTimeSlot16(const ScopedTimeSlot16&) = delete;
    ScopedTimeSlot16& operator=(const ScopedTimeSlot16&) = delete;
};
