#pragma once
// What the connection pages of the codec unit window show of the unit's
// connection: the lamp colours and the small rules the displays share.
#include <QColor>
#include <QtGlobal>

class QProgressBar;

// A Windows colour value (blue in the high byte: lime 00FF00, red 0000FF,
// yellow 00FFFF, grey 808080) as a QColor.
QColor WindowsColour(quint32 bgr);

// The receive buffer bar of the IP connect pages and of the Connection
// Wizard, drawn alike from one report: HalfBufferSize is the unit's figure
// (half the buffer's size), so the bar's maximum is the whole buffer,
// 2 x HalfBufferSize, and its position the level held to that maximum. A
// size of 0 gives an empty bar (a progress bar whose maximum is 0 would
// show a busy animation).
void ShowIPBufferBar(QProgressBar& bar, int halfBufferSize, int level);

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
