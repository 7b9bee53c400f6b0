#pragma once
// The SIP operations of a codec unit (ISipUnitOperations): what the SIP
// settings window, the SIP dialler, the SIP call list and the algorithm
// preference dialog ask of a Tallisar, Cassedo, Pellaro or Mivane. The unit
// has one IP card (slot 8) with one SIP line, so the card and line
// arguments are not used; every call goes to slot 8.
//
// Every TCassedoTallisar owns one; SIP windows reach it through
// unit->SipOperations(), the codec's own windows through unit->Sip():
//
//   ISipUnitOperations* sip = codec->SipOperations();
//   sip->SetSipServerSettings(8, "sip:registrar.example.net", false);
//   sip->ApplySipSettings(8);   // sends everything, the unit goes to SIP
//   sip->SipDial(8, 1, 3);      // address-book entry 3
//
// The setters store in the unit's model and send nothing. Refusals raise
// ESipError with the operator's text before anything is sent: a read-only
// user or another copy of the program configuring the unit, a SIP call in
// progress (the settings update), an address that is no SIP address (a
// typed destination). A value that does not fit its field raises
// std::out_of_range. Records the unit is sent with a change (the MCU and IP
// card records) are built from the records the unit last sent, never from
// the operator's unsent edits.
#include "sip/Sip_Unit_Operations.h"

#include "cassedo_tallisar/CassedoTallisar_Messages.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"

#include <QByteArray>

#include <functional>

class TCassedoTallisar;

class TCassedoTallisar_Sip : public ISipUnitOperations {
public:
    static constexpr const char* SipCallInProgressText = "Configuration changes cannot be applied: SIP call in "
                                                         "progress. Please disconnect the SIP call before proceeding.";
    static constexpr const char* InvalidAddressText = "Please enter a valid destination SIP address.";
    static constexpr const char* AddressTooLongText = "The SIP address is longer than 63 characters.";
    // The address-book place of an address typed in the dialler.
    static constexpr int TypedAddressEntry = 250;
    static constexpr int SipTtl = 63;

    explicit TCassedoTallisar_Sip(TCassedoTallisar& unit) : m_unit(unit) { }

    // ---- ISipUnitOperations ----
    int GetSipAddressBookSize() override { return 1; }
    void GetSipAddressBook(int card, QList<TSipAddressBookEntry>& book) override;
    void SetSipAddressBook(int card, const QList<TSipAddressBookEntry>& book) override;
    int GetLocalSipUserCount(int) override { return 1; }
    void GetSipLocalUsers(int card, QList<TSipLocalUser>& users) override;
    void SetSipLocalUsers(int card, const QList<TSipLocalUser>& users) override;
    void GetSipServerSettings(int card, QByteArray& address, bool& peerToPeer, QByteArray& second) override;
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
    bool IsSipRouteConfigured(int) override { return true; }
    // Sends the SIP server, the local user, every marked address-book entry
    // (0-252), the port ranges, the algorithm preferences, the MCU record
    // switched to SIP and the IP card record with the SIP route settings,
    // then asks for the IP card record again. True when every send was
    // made; ESipError naming the first that was not (the later ones are not
    // tried, and entries not sent stay marked).
    bool ApplySipSettings(int card) override;
    int GetSipTransportSlot(int) override { return 8; }
    int GetSipStreamId(int card, int line) override;
    // Writes the address into entry 250 and sends that entry at once.
    int AddSipAddressBookEntry(int card, const QByteArray& address) override;
    void SipDial(int card, int line, int entryIndex) override;
    void SipListen(int card, int line) override;
    void SipHangUp(int card, int line) override;
    void GetSipCallStatus(int card, int line, TSipCallStatus& status) override;
    bool IsSipCallActive(int card, int line) override;
    // One item in SIP primary mode (also with no call up), none otherwise.
    void GetActiveSipCalls(TSipActiveCallCollection& calls) override;
    void RequestSipStatus() override;

    // Raises ESipError (with a console line naming Operation) for a
    // read-only user, a read-only view or a remote lock-out.
    void RefuseReadOnly(const char* operation) const;

    // ---- The unit's SIP services ----
    // Sends the IP card record the unit last sent with one change made to
    // it, as the unit's SendMcuChange does the MCU record: once sent, the
    // held record takes the same change; the operator's other edits in it
    // and the section flags stay as they were. RangeError (a console line)
    // while the unit has not sent its record.
    TCassedoTallisar_Send SendIPCardChange(
        const std::function<void(TCassedoTallisar_IP_Card_Configuration&)>& change);
    // What the alarm category update tells the operator without a received
    // MCU record.
    static constexpr const char* UnitGoneText = "Could not set alarms, the selected unit is no longer available.";
    // The audio profile (0-24) of an ISDN call, sent at once; nothing unless
    // the unit runs ISDN. False only when the unit's record as last written
    // did not come and the operator has been told (TellNoCurrentRecord): a
    // dial that follows stops there rather than tell it again.
    bool ApplyDialAudioProfile(int number);
    // The window's algorithm preference list: the unit's preferences as
    // items, rebuilt from the unit's entries by every operation below and
    // shown through the window's ShowAlgorithmPreferences. The changes store
    // the list (slot 185) and enter the modified state; each raises
    // ESipError for a read-only user or a lock-out.
    static constexpr const char* MaxPreferencesText = "There is a maximum of 8 algorithm preferences. Please "
                                                      "remove an existing preference before adding a new one.";
    TAlgoPrefSelectedAlgorithmCollection AlgorithmPreferenceList;
    void RefreshAlgorithmPreferenceList();
    // Asks the window for a choice (ChooseAlgorithmPreference) and appends
    // it; ESipError with MaxPreferencesText when 8 are held.
    void AddAlgorithmPreference();
    // Deletes the selected lines (none: nothing deleted); answers the line
    // the window then selects (-1 when none is left).
    int DeleteAlgorithmPreferences(int index, const QList<int>& selectedLines);
    void DemoteAlgorithmPreference(int index);
    void PromoteAlgorithmPreference(int index);
    // The card record of slot 1-9 is held (only 1, 6, 8 and 9 have one).
    bool HasSlotRecord(int slot) const;
    // The audio profile of an X21 call, stored as an edit of the MCU record.
    void SetX21ProfileForCall(int profile);
    // The named speed dials in their own place that use audio profile 0-24.
    int CountSpeedDialsUsingAudioProfile(int profile) const;

private:
    // Stores the preference list through the SIP operations and enters the
    // modified state.
    void StoreAlgorithmPreferenceList();

    TCassedoTallisar& m_unit;
};
