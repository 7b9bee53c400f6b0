#pragma once
// The card model of one Kova rack: the card status records of slots 0-9,
// the configuration record of each fitted card (slots 1-9), the tables of
// the IP transport cards in slots 7 and 8, the thirty preset names and the
// emulated card types. The Kova unit object owns one model and forwards
// its accessors to it; windows read and write the model only through them.
//
// The model holds no window: what it needs of the unit (front panel,
// selected tile, modified mark) it asks through TKova_Card_Model_Host.
// Writers guarded by Configuration_Loading do nothing while the window
// fills its controls from the model.
#include "kova/Kova_Card_Status.h"
#include "kova/Kova_Records.h"
#include "util/Lazy_Record.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// ---- IP card tables -------------------------------------------------------------

// One stream entry, its 211 bytes kept in wire order (multi-byte numbers
// high byte first), with the memory-only received and edited flags.
struct TKova_IP_Route {
    static constexpr int Size = 211;
    std::array<uint8_t, Size> Data{};
    bool Received = false;
    bool Edited = false;

    uint32_t U32(int offset) const;
    uint16_t U16(int offset) const;
    void SetU32(int offset, uint32_t value);
    void SetU16(int offset, uint16_t value);
    bool operator==(const TKova_IP_Route&) const = default;
};

// 68 bytes as on the wire, then the edited byte and the received byte.
struct TKova_SIP_Address_Book_Entry {
    static constexpr int Size = 70;
    static constexpr int EditedByte = 68;
    static constexpr int ReceivedByte = 69;
    std::array<uint8_t, Size> Data{};
    bool operator==(const TKova_SIP_Address_Book_Entry&) const = default;
};

struct TKova_Local_SIP_User {
    static constexpr int Size = 92;
    std::array<uint8_t, Size> Data{};
    bool operator==(const TKova_Local_SIP_User&) const = default;
};

struct TKova_Stream_Status {
    uint32_t CallState = 0;   // non-zero: connected or in a call
    uint32_t ErrorCode = 0;
    uint32_t RedialCount = 0;
    bool operator==(const TKova_Stream_Status&) const = default;
};

struct TKOVA_Sap_Info_Struct {
    bool Present = false;
    uint16_t Identifier = 0;
    QByteArray SessionName;
    QByteArray OriginAddress;
    uint32_t MediaType = 0;
    QByteArray EncodingName;
    bool operator==(const TKOVA_Sap_Info_Struct&) const = default;
};

struct TKova_Sap_Session_Info {
    std::array<TKOVA_Sap_Info_Struct, 10> Sessions{};
    bool operator==(const TKova_Sap_Session_Info&) const = default;
};

struct TKOVA_SIP_Server_Address_Configuration {
    bool PeerToPeer = false;
    QByteArray ServerAddress;
    bool operator==(const TKOVA_SIP_Server_Address_Configuration&) const = default;
};

using TKova_Port_Ranges = std::array<uint32_t, 6>; // RTP, aux, FEC: from and to

struct TKova_IP_Tables {
    std::array<TKova_IP_Route, 32> Streams{};
    int32_t StreamsReceived = 0;
    bool StreamTableIncomplete = false;
    std::array<TKova_SIP_Address_Book_Entry, 253> AddressBook{};
    int32_t AddressBookReceived = 0;
    bool AddressBookIncomplete = false;
    std::array<TKova_Local_SIP_User, 6> LocalSipUsers{};
    std::array<TKova_Stream_Status, 32> StreamStates{};
    TKova_Sap_Session_Info SapSessions;
    TKova_Port_Ranges PortRanges{};
    std::array<std::array<std::array<uint8_t, 6>, 8>, 7> AlgorithmPreferences{};
    TKOVA_SIP_Server_Address_Configuration SipServer;
    bool IPConfigurationEdited = false;
    bool SipAddressBookEdited = false;
    bool LocalSipUsersEdited = false;
    bool operator==(const TKova_IP_Tables&) const = default;
};

// ---- What the model asks of its unit -------------------------------------------------

class TKova_Card_Model_Host {
public:
    virtual ~TKova_Card_Model_Host() = default;
    // The front panel exists (the unit's window is open).
    virtual bool HasFrontPanel() const = 0;
    // The slot of the front panel's selected tile.
    virtual int SelectedSlot() const = 0;
    virtual void RedrawTile(int slot) = 0;
    // The unit's modified mark (the commit sends what is marked).
    virtual void SetModified() = 0;
    // The front panel's phase-lock grouping of slots 1-3.
    virtual void SetPhaseLockEnabled(bool on) = 0;
    // The preset name line of the control card panel.
    virtual void PresetNamesRetrievedChanged() {}
    // The unit's view is marked read-only.
    virtual bool ReadOnlyShown() const { return false; }
};

// ---- Restore defaults -----------------------------------------------------------------

struct TKova_Restore_Action {
    enum Kind { SendConfiguration, ClearPerformanceCounters, SendUnitTime, SendPresetNames };
    Kind What = SendConfiguration;
    int Slot = 0;
    QByteArray Message; // SendConfiguration: the whole message 5
    bool operator==(const TKova_Restore_Action&) const = default;
};

struct TKova_Restore_Plan {
    std::vector<TKova_Restore_Action> Actions; // in sending order, 25 ms apart
    QByteArrayList Notes;                      // cards left as they were, and why
};

// ---- The model ------------------------------------------------------------------------

class TKova_Card_Model {
public:
    static constexpr int StatusSlots = 10;  // 0-9
    static constexpr int FirstSlot = 1;
    static constexpr int LastSlot = 9;
    static constexpr int McuSlot = 9;
    static constexpr int PresetCount = 30;
    static constexpr int PresetNameLength = 32;
    static constexpr int EmulatedSlots = 8; // 1-8

    explicit TKova_Card_Model(bool emulateE1T1as24Slots = false);

    void SetHost(TKova_Card_Model_Host* host) { m_host = host; }
    // Reads and writes the status records held elsewhere (the unit base
    // class) instead of the model's own.
    void BindCardStatus(TKova_Card_Status_Records& records) { m_status = &records; }

    // Set while a window fills its controls; guarded writers then do nothing.
    bool Configuration_Loading = false;
    // While the rack is shown read-only (a read-only user, or locked by
    // another copy of the program) the operator's writers do nothing and
    // the unit refuses to send settings.
    bool EditsRefused() const { return Configuration_Loading || (m_host && m_host->ReadOnlyShown()); }

    // ---- Card types (need no model) ----
    static bool IsCodecCardType(uint8_t code);
    static bool IsE1T1CardType(uint8_t code);
    static bool IsIPCardType(uint8_t code);
    static bool IsAuxCardType(uint8_t code);
    static bool IsVoiceCardType(uint8_t code);
    // Sets Text to the display name; leaves it as it was for a code without one.
    static void GetCardTypeName(uint8_t code, QByteArray& text);

    // ---- Card status, slots 0-9 (range error outside) ----
    TKova_Card_Status& CardStatus(int slot);
    const TKova_Card_Status& CardStatus(int slot) const;
    bool IsCardPresent(int slot) const;
    uint8_t GetCardType(int slot) const;
    bool IsCardReady(int slot) const;
    bool IsCardOnBus(int slot, int bus) const;
    bool CardSpecificAlarmsEnabled() const;

    // ---- Configuration records, slots 1-9 (range error outside) ----
    const TKova_Configuration& Configuration(int slot) const;
    bool HasConfiguration(int slot) const;
    // Decodes a configuration reply for the slot's card type into a new
    // record; an IP card's statistics survive. The old record stays when
    // the block is refused.
    TKova_Block_Result StoreConfigurationBlock(int slot, QByteArrayView block, const TKova_Decode_Context& ctx);
    void StoreConfiguration(int slot, TKova_Configuration config);
    void ReleaseConfiguration(int slot);
    // An IP card's record (slot 7 or 8) as last stored from the rack,
    // unsent edits aside: what the card runs with. nullptr before one.
    const TKova_IP_Configuration* ReceivedIPConfiguration(int slot) const;
    // Message 5 of the slot's record.
    TKova_Block_Result BuildConfigurationMessage(int slot, const TKova_Encode_Context& ctx, QByteArray& message);

    // The one edit of a card's record: copies the selected slot's record of
    // kind R (the control card's record whichever tile is selected), runs
    // Edit on the copy and stores it back through the writer of its kind,
    // so the loading flag, the read-only view, the modified mark and the
    // tile's redraw rule it as they rule that writer. False, with nothing
    // stored and Edit not run, while edits are refused, without a front
    // panel (the control card's record needs none) or when the slot holds
    // another kind of record. MarkModified false stores without marking the
    // unit or redrawing the tile (the aux card's relay states, sent at once).
    // R: the control card, codec, aux, voice, JPEG2000, E1/T1 or IP record.
    template <class R> bool EditSelected(const std::function<void(R&)>& edit, bool markModified = true);
    // A copy of that record (false: none of kind R).
    template <class R> bool Selected(R& out) const;

    bool GetMCUConfiguration(TKova_MCU_Configuration& out) const;
    void SetMCUConfiguration(const TKova_MCU_Configuration& rec);
    TKova_E1T1_Configuration* GetE1T1Configuration(int slot);
    bool GetSelectedE1T1Configuration(TKova_E1T1_Configuration& out) const;
    void SetSelectedE1T1Configuration(const TKova_E1T1_Configuration& rec);
    TKova_IP_Configuration* GetIPConfiguration(int slot);
    bool GetSelectedIPConfiguration(TKova_IP_Configuration& out) const;
    void SetSelectedIPConfiguration(const TKova_IP_Configuration& rec);
    bool GetSelectedDynamicPortRanges(TKova_Port_Ranges& out) const;
    void SetSelectedDynamicPortRanges(const TKova_Port_Ranges& ranges);
    bool GetIPCardLoad(int slot, std::array<uint8_t, 7>& out) const;
    TKova_Codec_Configuration* GetCodecConfiguration(int slot);
    bool GetSelectedCodecConfiguration(TKova_Codec_Configuration& out) const;
    void SetSelectedCodecConfiguration(const TKova_Codec_Configuration& rec);
    void SetCodecConfigurationOf(int slot, const TKova_Codec_Configuration& rec);
    TKova_Aux_Configuration* GetAuxConfiguration(int slot);
    bool GetSelectedAuxConfiguration(TKova_Aux_Configuration& out) const;
    void SetSelectedAuxConfiguration(const TKova_Aux_Configuration& rec, bool markModified);
    TKova_Voice_Configuration* GetVoiceConfiguration(int slot);
    bool GetSelectedVoiceConfiguration(TKova_Voice_Configuration& out) const;
    void SetSelectedVoiceConfiguration(const TKova_Voice_Configuration& rec);
    bool GetSelectedJPEG2000Configuration(TKova_JPEG2000_Configuration& out) const;
    void SetSelectedJPEG2000Configuration(const TKova_JPEG2000_Configuration& rec);
    bool GetSelectedSipServerAddress(TKOVA_SIP_Server_Address_Configuration& out) const;
    void SetSelectedSipServerAddress(const TKOVA_SIP_Server_Address_Configuration& rec);
    void SetNewUnitPassword(int which, const QByteArray& text);

    bool McuConfigurationEdited = false;
    bool NewPasswordPending = false;
    QByteArray NewUnitPassword;
    QByteArray NewUnitPasswordConfirmation;

    // ---- IP card tables, slot 7 or 8 (range error otherwise) ----
    // A slot's tables are made by the first call of the non-const
    // IPTables; until then the const one reads them as all zeros.
    TKova_IP_Tables& IPTables(int slot);
    const TKova_IP_Tables& IPTables(int slot) const;
    bool IPTablesMade(int slot) const;
    // A Slot other than 7 reads slot 8's table.
    TKova_IP_Route GetStream(int slot, int index) const;
    void SetStream(int slot, int index, const TKova_IP_Route& entry);
    static bool IsStreamEmpty(const TKova_IP_Route& entry);
    static TKova_IP_Route GetDefaultStreamEntry();
    bool IsStreamConnected(int slot, int stream) const;
    std::array<TKova_Stream_Status, 32> GetStreamStatusTable(int slot) const;
    bool IsStreamTableRetrieved() const;
    bool IsSipAddressBookRetrieved() const;
    TKova_SIP_Address_Book_Entry GetSipAddressBookEntry(int slot, int index) const;
    TKova_SIP_Address_Book_Entry GetSelectedSipAddressBookEntry(int index) const;
    void SetSipAddressBookEntry(int slot, int index, const TKova_SIP_Address_Book_Entry& entry);
    TKova_Local_SIP_User GetLocalSipUser(int slot, int index) const;
    void SetLocalSipUser(int slot, int index, const TKova_Local_SIP_User& user);
    TKova_Sap_Session_Info GetSapSessions(int slot) const;

    // ---- Presets 1-30 (range error outside) ----
    QByteArray GetPresetName(int n) const;
    // Keeps at most 32 characters, up to the first NUL.
    void SetPresetName(int n, const QByteArray& text);
    void PresetNamesChanged();
    void SetPresetNamesRetrieved(bool value);
    void SetDefaultPresetNames(bool fromEleven);
    bool PresetNamesEdited = false;
    bool PresetNamesRetrieved = false;
    int PresetNameRequests = 0;

    // ---- Emulated card types, slots 1-8 ----
    uint8_t EmulatedCardType(int slot) const;
    uint8_t DefaultEmulatedCardType(int slot) const;
    void SetEmulatedCardType(int slot, int type);
    QByteArray GetEmulatedCardsText() const;
    void SetEmulatedCardsText(const QByteArray& text);

    // ---- Restore defaults ----
    // Writes factory values into the records of the cards that hold the
    // matching kind (audio codecs in slots 1-6, E1/T1 cards in 7-8, the
    // control card) and the default preset names, and answers what the
    // unit sends, in order. Nothing is marked modified.
    using TEncode_Context_Of = std::function<TKova_Encode_Context(int slot)>;
    TKova_Restore_Plan RestoreDefaults(const TEncode_Context_Of& contextOf);

private:
    template <class R> R* RecordOf(int slot);
    template <class R> const R* RecordOf(int slot) const;
    // The selected slot when a front panel exists; 0 without one.
    int SelectedSlotOrNone() const;
    template <class R> bool CopySelected(R& out) const;
    template <class R> bool WriteSelected(const R& rec, int& slot);
    // Stores a record of kind R through its writer.
    template <class R> void StoreSelected(const R& rec, bool markModified);
    void MarkModified(int slot);

    TKova_Card_Model_Host* m_host = nullptr;
    TKova_Card_Status_Records m_ownStatus{};
    TKova_Card_Status_Records* m_status = &m_ownStatus;
    std::array<TKova_Configuration, LastSlot + 1> m_config{}; // index 0 unused
    std::array<TLazy_Record<TKova_IP_Tables>, 2> m_ipTables;
    std::array<std::optional<TKova_IP_Configuration>, 2> m_receivedIP{};
    std::array<QByteArray, PresetCount> m_presetNames{};
    std::array<uint8_t, EmulatedSlots> m_emulatedDefaults{};
    std::array<uint8_t, EmulatedSlots> m_emulated{};
};
