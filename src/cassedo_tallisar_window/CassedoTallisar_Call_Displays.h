#pragma once
// What the connection pages of the codec unit window show of the unit's
// connection: the lamp colours and the small rules the displays share.
#include <QColor>
#include <QtGlobal>

// A Windows colour value (blue in the high byte: lime 00FF00, red 0000FF,
// yellow 00FFFF, grey 808080) as a QColor.
QColor WindowsColour(quint32 bgr);

namespace CassedoTallisarCallDisplays {
inline constexpr quint32 Lime = 0x00FF00;
inline constexpr quint32 Red = 0x0000FF;
inline constexpr quint32 Yellow = 0x00FFFF;
inline constexpr quint32 Grey = 0x808080;
// The interface names of the active-connection labels: in use (index 1-5)
// and as a failed or configured mode (index 0-5).
extern const char* const InUseNames[6];
extern const char* const ModeNames[6];
extern const char* const BackupNames[6];
// A "Phone" line of the dual-destination debug memo is cut here.
constexpr int DebugLineLength = 28;
} // namespace CassedoTallisarCallDisplays
