#pragma once
// The IP transport card's panel rules, as pure functions over the unit's
// records: the names of the IP record's fields as the panel edits them, the
// port speed codes, the Ethernet link words, the status lamps and the
// synchronisation texts, the VCXO plot, the reference-stream lists, the
// bridge rows that enabled streams hold, the ping request and its result
// text, the keep-alive edits, the feature visibility table, the SAP session
// of a stream, the statistics rows and the delayed refill. The window copies
// what these answer onto its controls and decides nothing itself.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_MCU_Status.h"
#include "kova/Kova_Messages.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace KovaIP {

// ---- Fields of the IP record by their meaning ----------------------------------------
// W 131 carries the two port speed codes (port 0 in the low nibble), W 132
// the clock source (bits 0-1) and the clock control (bit 2), W 133-136 the
// reference stream, the backup stream and the VCXO fail and restore times,
// W 137 automatic re-lock, W 138 its delay and W 139 the resequencer.
inline uint8_t& PortSpeed(TKova_IP_Configuration& c, int port) { return port == 0 ? c.Code131Low : c.Code131High; }
inline uint8_t PortSpeed(const TKova_IP_Configuration& c, int port) { return port == 0 ? c.Code131Low : c.Code131High; }
inline uint8_t& ClockSource(TKova_IP_Configuration& c) { return c.Code132; }
inline bool& ClockControlPLL(TKova_IP_Configuration& c) { return c.Flag132; }
inline uint8_t& SyncStream(TKova_IP_Configuration& c) { return c.Codes133[0]; }
inline uint8_t& BackupSyncStream(TKova_IP_Configuration& c) { return c.Codes133[1]; }
inline uint8_t& VcxoFailTime(TKova_IP_Configuration& c) { return c.Codes133[2]; }
inline uint8_t& VcxoRestoreTime(TKova_IP_Configuration& c) { return c.Codes133[3]; }
inline bool& AutoRelockClock(TKova_IP_Configuration& c) { return c.Flag137; }
inline uint8_t& AutoRelockClockDelay(TKova_IP_Configuration& c) { return c.Code138; }
inline bool& ResequencerEnabled(TKova_IP_Configuration& c) { return c.Flag139; }
inline uint8_t ClockSource(const TKova_IP_Configuration& c) { return c.Code132; }
inline uint8_t SyncStream(const TKova_IP_Configuration& c) { return c.Codes133[0]; }
inline uint8_t BackupSyncStream(const TKova_IP_Configuration& c) { return c.Codes133[1]; }
inline uint8_t VcxoFailTime(const TKova_IP_Configuration& c) { return c.Codes133[2]; }
inline uint8_t VcxoRestoreTime(const TKova_IP_Configuration& c) { return c.Codes133[3]; }
inline bool ResequencerEnabled(const TKova_IP_Configuration& c) { return c.Flag139; }
inline bool ClockControlPLL(const TKova_IP_Configuration& c) { return c.Flag132; }
inline bool AutoRelockClock(const TKova_IP_Configuration& c) { return c.Flag137; }
inline uint8_t AutoRelockClockDelay(const TKova_IP_Configuration& c) { return c.Code138; }
inline const QByteArray& FirmwareVersion(const TKova_IP_Configuration& c) { return c.VersionText1; }
inline const QByteArray& XilinxDate(const TKova_IP_Configuration& c) { return c.VersionText2; }

// The seven quick-statistics bytes: the CPU load, then the VCXO high mark,
// low mark and value (low byte first as the unit keeps them).
struct TQuick_Statistics {
    uint8_t CpuLoad = 0;
    uint16_t VcxoHighMark = 0;
    uint16_t VcxoLowMark = 0;
    uint16_t VcxoValue = 0;
};
TQuick_Statistics QuickStatistics(const std::array<uint8_t, 7>& bytes);

// ---- Port speeds -----------------------------------------------------------------------
// The list items in list order; the stored code of each differs from its
// index for the last three ("1000 Mb Full" is 6).
const QByteArrayList& PortSpeedItems();
uint8_t PortSpeedCode(int listIndex);      // 0 for an index outside the list
int PortSpeedIndex(uint8_t code);          // -1 for a code outside 0..6

// ---- Ethernet link words -------------------------------------------------------------------
enum class TLink_State { NotInitialised, Up, Down, NoChange };
TLink_State LinkState(uint16_t statusWord, int port);
// The speed and duplex text of a port that is up ("100 Mbps Full Duplex").
QByteArray LinkText(uint16_t statusWord, int port);
// A port's lamp and label after a status word. The grey and red states are
// written only on a change; state 11 leaves both as they were.
struct TPort_Display {
    TKova_Lamp Lamp = TKova_Lamp::Gray;
    QByteArray Text = "Link Not Initialized";
    bool operator==(const TPort_Display&) const = default;
};
TPort_Display ShowPortLink(uint16_t statusWord, int port, const TPort_Display& shown);

// ---- The Status page -----------------------------------------------------------------------
struct TStatus_Display {
    TKova_Lamp JitterExceeding = TKova_Lamp::Green;   // Alarm_IP_JET
    TKova_Lamp LargeSequenceError = TKova_Lamp::Green;// Alarm_LSE
    TKova_Lamp AudioMisconfiguration = TKova_Lamp::Green;
    TKova_Lamp TransmitInactive = TKova_Lamp::Green;
    TKova_Lamp ReceiveInactive = TKova_Lamp::Green;
    TKova_Lamp PacketDrop = TKova_Lamp::Green;
    TKova_Lamp PrimaryBackup = TKova_Lamp::Gray;
    TKova_Lamp SecondaryBackup = TKova_Lamp::Gray;
    TKova_Lamp LossOfRoutedConnection = TKova_Lamp::Green;
    TKova_Lamp LossOfPhysicalConnection = TKova_Lamp::Green;
    TKova_Lamp PllLock = TKova_Lamp::Gray;
    TKova_Lamp FallBack = TKova_Lamp::Gray;
    TKova_Lamp ReferenceSync = TKova_Lamp::Gray;
    TKova_Lamp BackupSync = TKova_Lamp::Gray;
    bool RelockEnabled = false;
    // The synchronisation summary; unset: the label keeps its text.
    std::optional<QByteArray> SyncSummary;
};
TStatus_Display StatusDisplay(const TKova_Card_Status& status, const TKova_IP_Configuration& config);
// The resequencer lamp from the first 24 stream alarm bytes (bit 5: off).
TKova_Lamp ResequencerLamp(bool resequencerEnabled, const std::array<uint8_t, 32>& streamAlarms);

// ---- VCXO and CPU plots ----------------------------------------------------------------------
// The VCXO line's position: the low mark at 25, the high mark at 75.
int VcxoPlotPosition(uint16_t highMark, uint16_t lowMark, uint16_t value);
constexpr int VcxoLowLine = 25, VcxoHighLine = 75;

// ---- Clock and synchronisation ----------------------------------------------------------------
QByteArrayList ClockSourceItems(bool aes, bool gps);
// The reference-stream list, and the backup list that ends with "None".
QByteArrayList SyncStreamItems(bool virtualCards);
QByteArrayList BackupSyncStreamItems(bool virtualCards);
// The value a list choice stores (reference: 255 any slot, 1..6 slot,
// 7..13 virtual card; backup also 0 for "None").
uint32_t SyncStreamValue(int index);
uint32_t BackupSyncStreamValue(int index, bool virtualCards);
// The list index a stored value selects (-1: the selection stays).
int SyncStreamIndex(uint32_t value);
int BackupSyncStreamIndex(uint32_t value, bool virtualCards);
// Some enabled receive or bidirectional audio stream feeds audio slot N
// (or, Virtual, bridge channel N).
bool IsSyncStreamAvailable(const std::array<TKova_IP_Route, 32>& streams, int n, bool isVirtual);
// The PM (General) labels; unset: the label keeps its text.
std::optional<QByteArray> ReferenceStreamText(uint32_t syncStream);
std::optional<QByteArray> BackupStreamText(uint32_t backupSyncStream);
constexpr const char* ReferenceWarning
    = "There is currently no enabled, active stream assigned to this slot. The VCXO will operate using the sync "
      "backup option until an enabled and active stream is assigned to this slot.";
constexpr const char* BackupWarning
    = "There is currently no enabled, active stream assigned to this slot. In backup mode, the VCXO will continue "
      "operating at his current mark until an enabled and active stream is assigned to this slot.";

// ---- Streams ---------------------------------------------------------------------------------
bool IsStreamEnabled(const TKova_IP_Route& stream);
// The bridge channel value of a stream (176..182 for channels 1..7, 0 none).
uint8_t StreamBridgeChannel(const TKova_IP_Route& stream);
// 6..12 for a stream on bridge channel 1..7, -1 otherwise.
int StreamCardIndex(const TKova_IP_Route& stream);
// Bridge rows 1..7 (index 0..6) that an enabled stream uses.
std::array<bool, 7> LockedBridgeRows(const std::array<TKova_IP_Route, 32>& streams);
// Port 1 carries something: the dual-port back-up is on, or an enabled
// stream goes out on port 1 or is duplicated onto the other port.
bool IsPort1InUse(const TKova_IP_Configuration& config, const std::array<TKova_IP_Route, 32>& streams);
// Port 1's addresses are checked at commit unless port 1 is unused and all
// three of its address texts are empty or 0.0.0.0.
bool CheckPort1Addresses(const TKova_IP_Configuration& config, const std::array<TKova_IP_Route, 32>& streams);
// Any of the first 24 streams uses SIP addressing.
bool AnySipStream(const std::array<TKova_IP_Route, 32>& streams);

// ---- SAP -----------------------------------------------------------------------------------
// The session a SAP receive stream has joined (-1: none, or not a SAP
// receive stream). Both identifiers are 16 bits wide; 0 means none.
int SapSessionOf(const TKova_Sap_Session_Info& sessions, const TKova_IP_Route& stream);
QByteArray SapAddressText(const TKOVA_Sap_Info_Struct& session);

// ---- Ping ------------------------------------------------------------------------------------
// The packet size text as a whole number 0..65535; false with the
// operator's message otherwise.
bool ParsePingPacketSize(const QByteArray& text, uint16_t& size, QByteArray& error);
// The result memo's lines for a ping sent to Address with SizeText bytes.
QByteArrayList PingResultLines(const TKova_Ping_Result& result, const QByteArray& address,
                               const QByteArray& sizeText);
// A number of milliseconds: "<1" for 0.
QByteArray MillisecondText(uint32_t ms);

// ---- Multicast back-up edits ------------------------------------------------------------------
constexpr const char* PortValueWarning
    = "Warning, illegal value for port must be between zero and 65530 (Must be positive whole integer value)";
constexpr const char* DropLimitWarning
    = "Warning, illegal value for drop limit (Must be positive whole integer value)";
constexpr const char* DisableBackupQuestion
    = "Backup is currently active and disabling may cause audio disruption. Are you sure?";
// A port text: a whole number 0 or more, above 65530 taken as 65530.
std::optional<uint16_t> KeepAlivePort(const QByteArray& text);
// A drop limit text: a whole number 0 or more (the card keeps one byte,
// so values above 255 are taken as 255).
std::optional<uint8_t> KeepAliveDropLimit(const QByteArray& text);
const QByteArrayList& KeepAlivePacketSizes();

// ---- Feature visibility ----------------------------------------------------------------------
struct TVisibility {
    QByteArray Control;
    bool Visible = false;
};
// The controls whose visibility follows the card's features, in table order.
std::vector<TVisibility> FeatureVisibility(const std::function<bool(int)>& hasFeature);
// The Firmware Update tab is hidden only outside engineer mode when the card
// has feature 28 and the control card feature 15.
bool FirmwareTabShown(bool engineerMode, bool cardFeature28, bool controlCardFeature15);

// ---- Statistics rows ---------------------------------------------------------------------------
// Keeps the statistics rows in step with the stream list: rows for streams
// that have none are added at the end in stream-list order, rows whose
// stream has gone are removed.
void SyncStatisticsRows(const QList<int>& streamRows, QList<int>& statisticsRows);

// ---- The panel fill -----------------------------------------------------------------------------
struct TFill_Step {
    const char* Name;
    std::function<void()> Run;
};
// Runs every step in order. A step that fails is named on the console with
// its reason and the next step still runs. Answers the number of failures.
int RunFillSteps(const std::vector<TFill_Step>& steps, const QByteArray& context);

// The refill after a burst of stream entries: every entry moves the due
// time to 500 ms after it; the refill is due once.
class TDelayed_Refill {
public:
    static constexpr quint64 DelayMs = 500;
    void Touch(quint64 now)
    {
        m_due = now + DelayMs;
        m_pending = true;
    }
    bool Pending() const { return m_pending; }
    // True once, when the due time has come.
    bool TakeDue(quint64 now);
    quint64 Remaining(quint64 now) const { return m_pending && m_due > now ? m_due - now : 0; }
    void Cancel() { m_pending = false; }

private:
    quint64 m_due = 0;
    bool m_pending = false;
};

} // namespace KovaIP
