#pragma once
// The rules of the SIP windows (SIP settings, dialler, call list) that need
// no window: texts, checks in their order, button states, the command
// lock-out and the parsing of the stream settings. The windows and the tests
// share them.
#include "settings/Unit_Types.h"
#include "settings/KCS_Global.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

// ---- Status line -----------------------------------------------------------------

// "Status: " + state text, then " (Error, " + error text + ")" when the error
// code is not 0, then " (attempt " + n + ")" when the attempt is above 1.
QString SipCallStatusText(int callState, int errorCode, int attempt);
// The text of a SIP error code a unit reports: the program's table for 0-19,
// "Unknown SIP error N" for any other code (units send a whole byte).
QByteArray SipErrorDescription(int code);
// Call states 1 to 4 (ringing, trying, connected, busy) are a call.
bool SipCallStateInCall(int callState);

// ---- Access ------------------------------------------------------------------------

// Whether a user of the level may place, answer, end a call or change the SIP
// settings (read-only users only look).
bool SipUserMayOperate(TUser_Type level);
extern const char* const SipReadOnlyText;

// ---- SIP dialler -------------------------------------------------------------------

extern const char* const SipNoTransportCardText;          // the check of the chosen audio card
extern const char* const SipConfigureNoTransportCardText; // the configure button's refusal
extern const char* const SipNoDestinationText;
extern const char* const SipLocalAgentCaption;             // one SIP agent per card
extern const char* const SipAudioCardCaption;

// The five pre-checks of the dialler, in the order they run, with the
// question that offers to open the SIP settings window.
enum class TSipPreCheck { Server, AddressBook, LocalUser, Route, AlgorithmPreferences };
struct TSipPreCheckRow {
    TSipPreCheck Check;
    const char* Question;
};
extern const TSipPreCheckRow SipPreChecks[5];

// Runs the pre-checks in order. Passes answers whether a check holds (it is
// asked only when its turn comes, after any settings window before it);
// Configure asks the question of a failed check and answers true when the
// operator said Yes and the settings window closed with OK. False at the
// first failed check that was not configured: no further question is asked.
bool RunSipPreChecks(const std::function<bool(TSipPreCheck)>& passes,
    const std::function<bool(const QString& question)>& configure);

// The audio card the dialler starts on: the requested one when it has a
// transport card, else the first of 1 to 6 that has one; 0 when none has.
int SipDialerStartAudioCard(int requested, const std::function<int(int audioCard)>& transportSlot);

// The enabled state of the dialler's call controls after a status update.
// Free: no command is being sent and the lock-out is not running.
struct TSipDialerButtons {
    bool Dial = false;
    bool HangUp = false;
    bool Listen = false;
    bool Destinations = false;
    bool operator==(const TSipDialerButtons&) const = default;
};
TSipDialerButtons SipDialerButtonStates(int callState, bool lineActive, bool free, bool mayOperate);

// After a dial, listen or hang-up the call buttons stay disabled for five
// seconds, measured on the program's tick source.
class TSipButtonLockout {
public:
    static constexpr quint64 LengthMs = 5000;
    void Start();
    void Stop() { m_running = false; }
    // True until five seconds after Start; turns itself off once they passed.
    bool Running();

private:
    bool m_running = false;
    quint64 m_until = 0;
};

// One entry of the dialler's destination list.
struct TSipDestination {
    QByteArray Address;
    int EntryIndex = 0;
    bool operator==(const TSipDestination&) const = default;
};
// The address-book entries (text of entry i at position i) that are neither
// empty nor the placeholder, in entry order.
QList<TSipDestination> SipDestinations(const QList<QByteArray>& bookTexts, const QByteArray& placeholder);
// The position of the entry the line's stream uses, -1 when it is not listed.
int SipDestinationPosition(const QList<TSipDestination>& destinations, int streamEntry);

// ---- SIP settings window -----------------------------------------------------------

// The pages of the settings window, in the order of its page list.
enum class TSipSettingsPage { Sip, AddressBook, IP, Audio, None };
extern const char* const SipSettingsPageNames[4];

extern const char* const SipMaxPreferencesText;
constexpr int SipMaxPreferences = 8;

// The highest address-book index checked on Save: 13 for Kova and Zenthar
// units, 249 for the others.
int SipHighestCheckedBookIndex(TQelUnitType type);
// Tallisar, Cassedo, Pellaro and Mivane show one address-book entry at a time.
bool SipSingleEntryAddressBook(TQelUnitType type);

// What the Save checks look at.
struct TSipSettingsInput {
    bool PeerToPeer = false;
    QByteArray ServerAddress;
    QByteArray LocalUserAddress;        // the user of the window's line
    QList<QByteArray> AddressBookTexts; // entry i at position i
    int HighestBookIndex = 13;
    bool PreferencesEmpty = true;       // the preference list the check reads
    int RtpFrom = 0;
    int RtpTo = 0;
    QByteArray ServerPlaceholder;
    QByteArray BookPlaceholder;
    QByteArray LocalUserPlaceholder;
};
struct TSipSettingsRefusal {
    QString Text;                              // empty: the settings pass
    TSipSettingsPage Page = TSipSettingsPage::None; // the page to show, None: stay
    bool Refused() const { return !Text.isEmpty(); }
};
// The checks of Save, in their order; the first that fails is the answer.
TSipSettingsRefusal CheckSipSettings(const TSipSettingsInput& input);

// The stream settings used for SIP calls as the "IP" page edits them.
struct TSipRouteValues {
    int Ttl = 63;
    int Latency = 50;
    int Qos = 0;
    int PacketSize = 0;
    int IpPort = 0;
    bool operator==(const TSipRouteValues&) const = default;
};
struct TSipRouteTexts {
    QString Ttl, Latency, Qos, PacketSize, IpPort;
};
// The box texts of stored values: latency 0, packet size 0 and IP port 0 show
// "Auto".
TSipRouteTexts SipRouteTexts(const TSipRouteValues& values);
// The values of the box texts: TTL 63 when not a number, latency 0 for
// "Auto" and 50 when not a number, QoS 63 when not a number, packet size
// and IP port 0 when not a number ("Auto").
TSipRouteValues ParseSipRouteTexts(const TSipRouteTexts& texts);

// The lists of the "IP" page's boxes for a unit model.
struct TSipRouteLists {
    QStringList Ttl, Latency, Qos, PacketSize, IpPort;
};
TSipRouteLists SipRouteLists(TQelUnitType type);

// The six port-range spin boxes: RTP from and to, aux from and to, FEC from
// and to (the order of the port-range record).
struct TSipPortSpin {
    const char* Name;
    int Minimum;
    int Maximum;
    int Step;
    int Start;
};
extern const TSipPortSpin SipPortSpins[6];
