#pragma once

// The unit models the program knows. The order is fixed: the ordinal is
// stored in the profile, in the hierarchy tables of the database and in the
// record files, and the unit class table (Unit_Class_Table) follows it.
enum TQelUnitType {
    utKova,
    utZenthar,
    utTallisar,
    utCassedo,
    utPellaro,
    utMivane,
    utZentharNG,
    utFerrowick,
    utPewtraStreamIn,
    utPewtraStreamOut,
    utKovaAoIP,
    utBraidcaster
};

inline constexpr int QelUnitTypeCount = utBraidcaster + 1;

// The model the windows assume with no unit to ask, and the New Unit
// window's first choice.
inline constexpr TQelUnitType DefaultUnitType = utKova;
