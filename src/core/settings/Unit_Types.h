#pragma once

// The unit models the program knows. The order is fixed: the ordinal is
// stored in the profile, in the hierarchy tables of the database and in the
// record files, and the unit class table (Unit_Class_Table) follows it.
enum TQelUnitType : int {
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

// Values kept for models registered while the program runs
// (RegisterExtraUnitClass in Unit_Class_Table.h): from QelExtraUnitTypeFirst
// below QelUnitTypeLimit. The program registers none; a table indexed by
// model holds QelUnitTypeLimit entries.
inline constexpr int QelExtraUnitTypeFirst = 64;
inline constexpr int QelUnitTypeLimit = 72;

// The model the windows assume with no unit to ask, and the New Unit
// window's first choice.
inline constexpr TQelUnitType DefaultUnitType = utKova;
