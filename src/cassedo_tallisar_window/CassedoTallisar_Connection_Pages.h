#pragma once
// The connection setup pages of the codec unit's window: Mode / Status,
// X21, IP Connect, SIP Connect, ISDN Connect and ISDN Call 2. Their controls
// are members of TCassedoTallisar_Form (its "Connection setup pages" block);
// this header holds what the pages' handlers share.
#include <QString>

namespace CassedoTallisarConnection {

// The preset number of a list text ("12. Studio" gives 12; 0 without a
// "." or a number before it).
int ListNumber(const QString& text);
// The text begins with a digit (a list entry that names a preset).
bool StartsWithDigit(const QString& text);

} // namespace CassedoTallisarConnection
