#pragma once
// A unit's SIP operations, whatever its family: what the SIP settings
// window, the SIP dialler, the SIP call list and the algorithm preference
// dialog ask of a unit. A unit whose cards speak SIP answers them through
// TAbstractQelUnit::SipOperations(); other units answer null there.
//
// "Card" is the card that carries the SIP calls (a Kova rack: the IP
// transport slot 7 or 8, found for an audio card with GetSipTransportSlot);
// "line" is the audio line the call carries (a Kova rack: the audio card's
// slot 1-6; preference lists run 1-7). Operations that refuse raise
// ESipError, whose what() is the text to show the operator; nothing has
// been sent to the unit when a refusal comes before the first send.
//
//   ISipUnitOperations* sip = unit->SipOperations();
//   if (!sip) return;                          // no SIP on this unit
//   const int card = sip->GetSipTransportSlot(audio);
//   try {
//       sip->SipDial(card, audio, entryIndex); // pumps events ~1.5 s
//   } catch (const ESipError& e) {
//       ShowError(e.what());
//   }
//   TSipCallStatus status;
//   sip->GetSipCallStatus(card, audio, status);  // after OnReceiveSipStats
//
// The Set* operations store edits in the unit's model and mark them; only
// ApplySipSettings(card) sends them. The route settings are per unit.
#include "sip/Sip_Collections.h"

#include <QByteArray>
#include <QList>
#include <array>
#include <stdexcept>

// A SIP operation refused or failed; what() is the operator's text.
class ESipError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The texts a rack's factory settings put in SIP fields nobody has set; a
// field that holds one counts as not configured.
namespace SipPlaceholder {
inline constexpr char ServerAddress[] = "sip:default_sip_server@unconfigured.invalid";
inline constexpr char AddressBookAddress[] = "sip:default_sip_user@unconfigured.invalid";
inline constexpr char LocalUserAddress[] = "sip:default_local_sip_user@unconfigured.invalid";
} // namespace SipPlaceholder

// One address-book entry (its index is its position in the book).
struct TSipAddressBookEntry {
    QByteArray Address;   // at most 63 characters are kept
    bool Edited = false;  // changed here and not yet sent
    bool Received = false; // the unit's copy has arrived
    bool operator==(const TSipAddressBookEntry&) const = default;
};

// One local SIP user (user n belongs to audio line n + 1).
struct TSipLocalUser {
    QByteArray Address;   // at most 63 characters
    QByteArray Password;  // at most 23 characters; never written to any log
    bool operator==(const TSipLocalUser&) const = default;
};

// RTP from, RTP to, aux data from, aux data to, FEC from, FEC to.
using TRtpPortRanges = std::array<int, 6>;

// The three stream state values of the line's SIP stream (all 0 without one).
struct TSipCallStatus {
    int State = 0;   // 0 disconnected, 1 ringing, 2 trying, 3 connected, 4 busy
    int Error = 0;   // 0 none, 1-19 the SIP error texts
    int Attempt = 0; // redial count
    bool operator==(const TSipCallStatus&) const = default;
};

class ISipUnitOperations {
public:
    virtual ~ISipUnitOperations() = default;

    // ---- Settings held in the unit's model ----
    virtual int GetSipAddressBookSize() = 0;
    virtual void GetSipAddressBook(int card, QList<TSipAddressBookEntry>& book) = 0;
    // Stores the entries whose address differs and marks them edited.
    virtual void SetSipAddressBook(int card, const QList<TSipAddressBookEntry>& book) = 0;
    virtual int GetLocalSipUserCount(int card) = 0; // 1: one SIP agent for the unit
    virtual void GetSipLocalUsers(int card, QList<TSipLocalUser>& users) = 0;
    // Stores the users whose address or password differs and marks them.
    virtual void SetSipLocalUsers(int card, const QList<TSipLocalUser>& users) = 0;
    // The third value is the server password, or, on a codec unit, which
    // keeps none, the server's second address.
    virtual void GetSipServerSettings(int card, QByteArray& address, bool& peerToPeer, QByteArray& password) = 0;
    // Stores address and flag and marks them when either differs.
    virtual void SetSipServerSettings(int card, const QByteArray& address, bool peerToPeer) = 0;
    virtual void GetRtpPortRanges(int card, TRtpPortRanges& ranges) = 0;
    virtual void SetRtpPortRanges(int card, const TRtpPortRanges& ranges) = 0;
    // Per unit: TTL, latency (ms), QoS, packet size, IP port (0: automatic).
    virtual void GetSipRouteSettings(int& ttl, int& latency, int& qos, int& packetSize, int& ipPort) = 0;
    virtual void SetSipRouteSettings(int ttl, int latency, int qos, int packetSize, int ipPort) = 0;
    virtual void GetAlgorithmOptions(TAlgoPrefCollection& options) = 0;
    virtual void GetAlgorithmPreferences(int card, int line, TAlgoPrefSelectedAlgorithmCollection& list) = 0;
    // At most 8 items; a value that does not fit raises std::out_of_range.
    virtual void SetAlgorithmPreferences(int card, int line, const TAlgoPrefSelectedAlgorithmCollection& list) = 0;

    // ---- Configuration checks of the SIP windows ----
    virtual bool IsSipServerConfigured(int card) = 0;
    virtual bool IsSipAddressBookConfigured(int card) = 0;
    virtual bool IsAlgorithmPreferenceConfigured(int card, int line) = 0;
    virtual bool IsLocalSipUserConfigured(int card, int user) = 0;
    virtual bool IsSipRouteConfigured(int card) = 0;

    // ---- Sending the settings ----
    // Sends every marked SIP setting of the card. Raises ESipError while
    // SIP calls are up on the card (nothing sent) and when a send fails
    // part-way (the text names what failed; SIP streams switched off for
    // the update are switched on again first). True when all was sent.
    virtual bool ApplySipSettings(int card) = 0;

    // ---- Calls ----
    virtual int GetSipTransportSlot(int audio) = 0; // -1: none
    virtual int GetSipStreamId(int card, int line) = 0; // address-book index in use, 0 without one
    // Adds a typed address in one of the book's spare places and answers
    // its index (sent to the unit at once).
    virtual int AddSipAddressBookEntry(int card, const QByteArray& address) = 0;
    virtual void SipDial(int card, int line, int entryIndex) = 0;
    virtual void SipListen(int card, int line) = 0;
    virtual void SipHangUp(int card, int line) = 0;
    virtual void GetSipCallStatus(int card, int line, TSipCallStatus& status) = 0;
    virtual bool IsSipCallActive(int card, int line) = 0;
    // Appends the unit's SIP calls and listeners; never clears the list.
    virtual void GetActiveSipCalls(TSipActiveCallCollection& calls) = 0;
    // Asks the unit for its SIP statistics and stream states (the replies
    // arrive later; OnReceiveSipStats of the unit tells of each).
    virtual void RequestSipStatus() = 0;
};
