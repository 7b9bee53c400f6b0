// Joining two units of the tree into one duplex IP link, and ending it.
#include "CassedoTallisar.h"
