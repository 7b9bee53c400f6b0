#pragma once
// The SIP operations of a Kova rack (ISipUnitOperations): the SIP settings
// of its IP transport cards (slots 7 and 8) in the card model, calls placed,
// listened for and ended by setting up a SIP stream in the IP card's stream
// table and sending call commands, the algorithms the rack offers, the SIP
// settings update, and the rack's event log records (message 14).
//
// Every TKova owns one; windows reach it through unit->SipOperations():
//
//   ISipUnitOperations* sip = kova->SipOperations();
//   sip->SipDial(8, 2, 14);   // IP slot 8, audio slot 2, address-book entry 14
//   sip->SipHangUp(8, 2);
//
// A slot other than 7 or 8, or an index outside its table, raises
// std::out_of_range (ERangeError). Dial, listen, hang-up, adding an address
// and the settings update refuse with ESipError (the texts below) before
// anything is sent; so does the unit's read-only rule (ReadOnlyReason: a
// read-only user, or another copy's lock while the rack's window is open).
#include "sip/Sip_Unit_Operations.h"
#include "kova/Kova_Card_Model.h"

#include <QByteArray>
#include <array>

class TKova;
class TDatagramStream;
struct TKova_Codec_Configuration;

class TKova_Sip : public ISipUnitOperations {
public:
    static constexpr const char* PhaseLockedDialText = "Cannot start SIP call using phase locked audio card";
    static constexpr const char* PhaseLockedListenText = "Cannot start SIP listener to a phase locked audio card";
    static constexpr const char* CardInUseText
        = "Cannot start SIP listener. Audio card already in use by another stream.";
    static constexpr const char* NoFreeStreamText
        = "Unable to create listening SIP stream. There are no free streams available.";
    static constexpr const char* NoStreamToStopText
        = "Cannot stop SIP call, unable to find corresponding SIP stream.";
    static constexpr const char* NoFreeAddressText = "No free entries in the SIP address book for this new user";
    static constexpr const char* ActiveCallsText = "Cannot update the SIP settings while there are active SIP calls. "
                                                   "Please disconnect these SIP calls before proceeding.";
    static constexpr const char* ReadOnlyText = "Read-only users cannot change SIP calls or SIP settings.";
    static constexpr const char* BusyText
        = "Another transfer to this unit is still running. Please try again when it has finished.";
    static constexpr const char* NegativeIndexText = "The SIP address book entry to dial must not be negative.";

    // Registry section of the per-user SIP route settings.
    static constexpr const char* RouteSection = "Kova SIP Route Settings";

    explicit TKova_Sip(TKova& unit);

    // ---- ISipUnitOperations ----
    int GetSipAddressBookSize() override { return 6; }
    void GetSipAddressBook(int card, QList<TSipAddressBookEntry>& book) override;
    void SetSipAddressBook(int card, const QList<TSipAddressBookEntry>& book) override;
    int GetLocalSipUserCount(int) override { return 2; }
    void GetSipLocalUsers(int card, QList<TSipLocalUser>& users) override;
    void SetSipLocalUsers(int card, const QList<TSipLocalUser>& users) override;
    void GetSipServerSettings(int card, QByteArray& address, bool& peerToPeer, QByteArray& password) override;
    void SetSipServerSettings(int card, const QByteArray& address, bool peerToPeer) override;
    void GetRtpPortRanges(int card, TRtpPortRanges& ranges) override;
    void SetRtpPortRanges(int card, const TRtpPortRanges& ranges) override;
    void GetSipRouteSettings(int& ttl, int& latency, int& qos, int& packetSize, int& ipPort) override;
    void SetSipRouteSettings(int ttl, int latency, int qos, int packetSize, int ipPort) override;
    void GetAlgorithmOptions(TAlgoPrefCollection& options) override;
    void GetAlgorithmPreferences(int card, int line, TAlgoPrefSelectedAlgorithmCollection& list) override;
    void SetAlgorithmPreferences(int card, int line, const TAlgoPrefSelectedAlgorithmCollection& list) override;
    bool IsSipServerConfigured(int card) override;
    bool IsSipAddressBookConfigured(int card) override;
    bool IsAlgorithmPreferenceConfigured(int card, int line) override;
    bool IsLocalSipUserConfigured(int card, int user) override;
    bool IsSipRouteConfigured(int card) override;
    bool ApplySipSettings(int card) override;
    int GetSipTransportSlot(int audio) override;
    int GetSipStreamId(int card, int line) override;
    int AddSipAddressBookEntry(int card, const QByteArray& address) override;
    void SipDial(int card, int line, int entryIndex) override;
    void SipListen(int card, int line) override;
    void SipHangUp(int card, int line) override;
    void GetSipCallStatus(int card, int line, TSipCallStatus& status) override;
    bool IsSipCallActive(int card, int line) override;
    void GetActiveSipCalls(TSipActiveCallCollection& calls) override;
    void RequestSipStatus() override;

    // ---- Change marks the settings update sends (per IP slot) ----
    bool SipServerSettingsChanged(int slot) const;
    bool LocalSipUserChanged(int slot, int user) const;

    // ---- The rack's event log records (message 14) ----
    // Length is the header's length word. More than 1500 beeps and is
    // ignored; otherwise each whole 30-byte record of the payload goes into
    // the rack's unit log (the in-band log), alarm recording off.
    void HandleReply14(quint16 length, TDatagramStream& stream);
    static constexpr int UnitLogRecordSize = 30;
    static constexpr int UnitLogMaxLength = 1500;

    // The name of the codec card's current algorithm, "Unknown" when the
    // record's codes name none.
    static QByteArray GetCodecAlgorithmName(const TKova_Codec_Configuration& codec);

private:
    struct TCallPlan;
    void CheckIPSlot(int slot) const;
    void CheckAudioSlot(int audio) const;
    void RefuseReadOnly(const char* operation) const;
    // The SIP stream setup shared by dial (Dial true) and listen.
    void SetUpCall(int slot, int audio, int entryIndex, bool dial);
    bool IsPhaseLocked(int audio) const;
    TKova_IP_Tables& Tables(int slot) const;
    bool Wait(int steps);

    TKova& m_unit;
    std::array<bool, 2> m_serverChanged {};
    std::array<std::array<bool, 6>, 2> m_userChanged {};
};
