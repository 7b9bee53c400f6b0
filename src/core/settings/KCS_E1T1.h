#pragma once
// The program-wide time-slot-16 flag of the E1/T1 lines.

// Time slot 16 of the E1/T1 lines is kept out of the time-slot views, the
// editor's free count and the bridge time slots. Start-up
// (ReadStartupSettings) and the Kova window's E1/T1 panel set it from
// "ReserveSlot16" (section "E1T1", default true); the panel's slot-map
// preview clears it when a shown map uses time slot 16. The time-slot
// editor and the bridge page only read it.
extern bool ReserveTimeSlot16;
