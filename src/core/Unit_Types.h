#pragma once

// The unit models the program knows, in the order the profile stores them.
enum TQelUnitType { utKova, utZenthar, utTallisar, utCassedo, utPellaro, utMivane, utZentharNG, utFerrowick, utPewtraStreamIn, utPewtraStreamOut, utKovaAoIP, utBraidcaster };
