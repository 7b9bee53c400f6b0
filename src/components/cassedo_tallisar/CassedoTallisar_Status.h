#pragma once
// The status side of a codec unit: the alarms and connection state the
// fast poll evaluates from the last status reply, the front-panel link
// state, and the page fills of the unit window from the held records.
// Every TCassedoTallisar owns one; the fast poll, the record decoding, the
// window and the tests reach it through unit->Status():
//
//   unit->Status().UpdateConnectionStatus();   // the tick after a status reply
//   unit->Status().ShowSystemSettings();       // the system page from the MCU record
#include "cassedo_tallisar/CassedoTallisar.h"

#include <array>
#include <cstddef>

class TCassedoTallisar_Status {
public:
    explicit TCassedoTallisar_Status(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Status(const TCassedoTallisar_Status&) = delete;
    TCassedoTallisar_Status& operator=(const TCassedoTallisar_Status&) = delete;

    // The three evaluations of the last status reply (the card table),
    // run by the fast poll on the tick after the reply. They raise and
    // clear the unit's alarms in the Current Alarms list, set the tile's
    // lamps and the window's status displays while the window shows this
    // unit.
    void UpdateMcuAlarms();
    void UpdateConnectionStatus();
    void UpdateAudioAlarms();
    // Page fills from the held records, only while the window shows this
    // unit; Configuration_Loading is set meanwhile and cleared again even
    // when a receiver fails.
    void ShowSystemSettings();
    void ShowInterfaceSettings();
    void ShowAudioSettings();
    void ShowAuxSettings();
    // The audio activity units of the window follow the codec record's
    // input selection (dBFs for a digital input).
    void ShowInputSelect();
    // The eight SIP line indicators and the SIP Dial/Drop buttons.
    void ShowSipLineStates();
    // The road of the decoded records to the window showing this unit, by
    // the page its tile shows: the MCU record marks its page for the next
    // fast-poll tick, the codec record fills the audio or aux page, the IP
    // card record the interface or system page and the IP and SIP connect
    // displays, the SIP server and address-book entries the interface page.
    int ShownTileSlot() const;
    void McuRecordArrived();
    void CodecRecordArrived();
    void IPCardRecordArrived();
    void SipSettingsArrived();
    // The six port-range edits of the SIP settings page.
    void ShowPortRanges();
    // The presets that arrived since the last fast-poll tick: a speed dial,
    // an IP profile, the speed-dial and IP-profile name pages.
    void ShowArrivedPresets();
    // The card status of a status reply in the window: the reduced-bandwidth
    // warning, and the page of a card that went absent is left.
    void ShowCardStatus();
    // The front-panel state of the last status reply: 0 free (2 and 3
    // count as free), else the unit is being set up at its front panel.
    int GetLinkState() const;
    void SetLinkState(quint8 state);
    quint8 LinkState = 0;
    // Some ISDN B channel is connecting or active.
    bool IsdnCallUp = false;
    void SetIsdnCallUp(bool up);
    // The connection mode last shown (slot 9 byte 5); -1 shows it again.
    int32_t ConnectionMode = 0;
    bool PrimaryInUse = false;
    bool BackupInUse = false;
    // The ISDN switch types and countries the ISDN settings offer, with
    // the codes the codec record keeps.
    struct TIsdnChoice {
        const char* Name;
        int Code;
    };
    static const std::array<TIsdnChoice, 5>& IsdnSwitchTypes();
    static const std::array<TIsdnChoice, 24>& IsdnCountries();
    // Position of Code in a list (-1 when absent).
    template <std::size_t N>
    static int IsdnChoiceIndex(const std::array<TIsdnChoice, N>& list, int code)
    {
        for (std::size_t i = 0; i < N; ++i)
            if (list[i].Code == code)
                return static_cast<int>(i);
        return -1;
    }

private:
    TCassedoTallisar& m_unit;
};
