// Call control: ISDN, IP, dual-destination and SIP calls, queued
// connections and the opening of the Connection Wizard.
#include "CassedoTallisar.h"

void TCassedoTallisar::DropIP() { }
