#pragma once
// The SIP operations of a Dunmore Lite unit (ISipUnitOperations): what the
// SIP settings window, the SIP dialler, the SIP call list and the algorithm
// preference dialog ask of it. The unit has one audio card (slot 1) and one
// SIP line on its IP card (slot 8); the card and line arguments are taken
// and, unless said, not used.
//
// Every TDLite owns one; windows reach it through unit->SipOperations():
//
//   ISipUnitOperations* sip = unit->SipOperations();
//   sip->SetSipServerSettings(8, "sip:registrar.example.net", false);
//   sip->ApplySipSettings(8);   // sends everything, the unit goes to SIP
//   sip->SipDial(8, 1, 3);      // address-book entry 3
//
// The setters store in the unit's records and set no edit flag. Refusals
// raise ESipError with the operator's text before anything is sent: a
// read-only user or view, another copy of the program configuring the unit,
// a SIP call in progress (the settings update), an address too long for
// its entry. The SIP route settings live in the registry section
// "DLite SIP Route Settings", shared by every Dunmore Lite unit of the user.
#include "sip/Sip_Unit_Operations.h"

#include <QByteArray>

class TDLite;

class TDLite_Sip : public ISipUnitOperations {
public:
    static constexpr const char* RouteSection = "DLite SIP Route Settings";
    static constexpr int DefaultTtl = 63;
    static constexpr int DefaultLatency = 50;
    static constexpr int DefaultQos = 0;
    static constexpr int DefaultPacketSize = 0;
    static constexpr int DefaultIPPort = 0;
    // The address-book entry a typed destination of the dialler takes.
    static constexpr int TypedAddressEntry = 14;
    // Entry 0 as the unit leaves the factory (the broadcast address).
    static constexpr const char* FactoryFirstEntryAddress = "sip:default_sip_user@255.255.255.255";
    static constexpr const char* SipCallInProgressText = "Configuration changes cannot be applied: SIP call in "
                                                         "progress. Please disconnect the SIP call before proceeding.";
    static constexpr const char* ReadOnlyText
        = "The configuration of this unit is shown read-only: no SIP settings or calls can be sent to it.";
    static constexpr const char* AddressTooLongText = "The SIP address is longer than 63 characters.";
    static constexpr const char* ActiveRoutesQuestion = "There are active routes enabled. Continuing will disable "
                                                        "these routes. Are you sure you want to continue?";

    explicit TDLite_Sip(TDLite& unit) : m_unit(unit) { }

    // ---- ISipUnitOperations ----
    int GetSipAddressBookSize() override { return 1; }
    void GetSipAddressBook(int card, QList<TSipAddressBookEntry>& book) override;
    void SetSipAddressBook(int card, const QList<TSipAddressBookEntry>& book) override;
    int GetLocalSipUserCount(int) override { return 1; }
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
    // Every item is checked before any entry changes: a ninth item, a bit
    // rate above 65535 or a sampling value above 255 raises
    // std::out_of_range with the preferences as they were.
    void SetAlgorithmPreferences(int card, int line, const TAlgoPrefSelectedAlgorithmCollection& list) override;
    bool IsSipServerConfigured(int card) override;
    bool IsSipAddressBookConfigured(int card) override;
    bool IsAlgorithmPreferenceConfigured(int card, int line) override;
    bool IsLocalSipUserConfigured(int card, int user) override;
    bool IsSipRouteConfigured(int card) override;
    // Sends the SIP server, the local user, every changed address-book
    // entry 0-15, the port ranges, the algorithm preferences, then the IP
    // record turned into a SIP route (receive off, then on), and asks for
    // the IP record again. No edit flag changes.
    bool ApplySipSettings(int card) override;
    int GetSipTransportSlot(int) override { return 8; }
    int GetSipStreamId(int card, int line) override;
    // Writes the address into entry 14 and sends that entry at once.
    int AddSipAddressBookEntry(int card, const QByteArray& address) override;
    void SipDial(int card, int line, int entryIndex) override;
    void SipListen(int card, int line) override;
    void SipHangUp(int card, int line) override;
    void GetSipCallStatus(int card, int line, TSipCallStatus& status) override;
    bool IsSipCallActive(int card, int line) override;
    // One item while the pending IP record receives in SIP mode.
    void GetActiveSipCalls(TSipActiveCallCollection& calls) override;
    void RequestSipStatus() override;

    // The algorithm in use, from the pending audio record: "<name> - <mode>"
    // or the name alone; "Unknown" without a known algorithm.
    QByteArray GetAlgorithmText() const;
    // ESipError (with a console line naming Operation) for a read-only
    // user or view or a remote lock-out.
    void RefuseReadOnly(const char* operation) const;

private:
    // The pending IP record turned into a SIP route (receive as given).
    bool SendSipRoute(bool receive, int waitSteps);
    TDLite& m_unit;
};
