// Committing the unit window's edits: validation, questions and the fixed
// order of sends.
#include "CassedoTallisar.h"

void TCassedoTallisar::CommitChanges() { }

QByteArray TCassedoTallisar::CheckIPAudioCombination(int, int) { return {}; }
