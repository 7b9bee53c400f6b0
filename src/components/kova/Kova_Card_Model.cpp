/*
 * Keeps one rack's card data in memory and turns it into messages. Stored blocks are decoded by
 * the card type in the status records and land in one variant per slot, which the typed getters,
 * the selected-slot writers and the message builder then share. Selected-slot writers find their
 * target through the host's front panel, and those that mark pass through MarkModified to redraw
 * the tile and flag the unit. Status must therefore hold a slot's type before its block is stored.
 * The two IP tables, preset names and emulated types sit beside the variants.
 */
#include "kova/Kova_Card_Model.h"

#include "settings/Card_Type_Names.h"

#include <stdexcept>
#include <string>
#include <type_traits>

namespace {

// Both ends are allowed values. It stands in front of array indexing because operator[] of
// std::array does not check its index. A call with 10, 1, 9 and "slot" throws with the text "slot
// 10 outside 1-9".
void CheckRange(int value, int low, int high, const char* what)
{
    if (value < low || value > high)
        throw std::out_of_range(std::string(what) + " " + std::to_string(value) + " outside " +
                                std::to_string(low) + "-" + std::to_string(high));
}

} // namespace

// ---- IP table entries ---------------------------------------------------------------------

uint32_t TKova_IP_Route::U32(int offset) const
{
    // The last valid offset is 207, so that the four bytes read end at 210, the last of the entry.
    CheckRange(offset, 0, Size - 4, "stream entry offset");
    // Each byte is widened to uint32_t before its shift; otherwise it would be promoted to a
    // signed int, and a first byte of 128 or more would reach the sign bit.
    return (uint32_t(Data[offset]) << 24) | (uint32_t(Data[offset + 1]) << 16) |
           (uint32_t(Data[offset + 2]) << 8) | Data[offset + 3];
}

uint16_t TKova_IP_Route::U16(int offset) const
{
    CheckRange(offset, 0, Size - 2, "stream entry offset");
    return uint16_t((Data[offset] << 8) | Data[offset + 1]);
}

// The shifts run 24, 16, 8, 0, so the high byte is written first and U32 reads the same value
// back. The Edited flag of the entry is not touched by either setter.
void TKova_IP_Route::SetU32(int offset, uint32_t value)
{
    CheckRange(offset, 0, Size - 4, "stream entry offset");
    for (int i = 0; i < 4; ++i)
        Data[offset + i] = uint8_t(value >> (24 - 8 * i));
}

void TKova_IP_Route::SetU16(int offset, uint16_t value)
{
    CheckRange(offset, 0, Size - 2, "stream entry offset");
    // 5004 is 0x138C, so it is stored as 0x13 followed by 0x8C.
    Data[offset] = uint8_t(value >> 8);
    Data[offset + 1] = uint8_t(value);
}

// ---- Construction -------------------------------------------------------------------------

TKova_Card_Model::TKova_Card_Model(bool emulateE1T1as24Slots)
    : m_emulatedDefaults{24, 26, 3, 4, 5, 22, 9, uint8_t(emulateE1T1as24Slots ? 8 : 7)}
{
    // Starting equal to the defaults makes GetEmulatedCardsText return an empty text until a slot
    // is given another type. The constructor flag changes slot 8 alone, to 8 instead of 7.
    m_emulated = m_emulatedDefaults;
    SetDefaultPresetNames(false);
}

// ---- Card types -----------------------------------------------------------------------------

bool TKova_Card_Model::IsCodecCardType(uint8_t code)
{
    // The five type tests share no code, so a card belongs to one family at most. Some codes
    // belong to none: 26, the default emulated type of slot 2, fails all five.
    return (code >= 1 && code <= 6) || code == 12 || code == 21 || code == 22;
}

bool TKova_Card_Model::IsE1T1CardType(uint8_t code)
{
    return code == 7 || code == 8 || (code >= 13 && code <= 16);
}

bool TKova_Card_Model::IsIPCardType(uint8_t code)
{
    return code == 9;
}

bool TKova_Card_Model::IsAuxCardType(uint8_t code)
{
    return code == 11 || code == 19 || code == 20;
}

bool TKova_Card_Model::IsVoiceCardType(uint8_t code)
{
    return code >= 23 && code <= 25;
}

void TKova_Card_Model::GetCardTypeName(uint8_t code, QByteArray& text)
{
    ::GetCardTypeName(code, text);
}

// ---- Card status ------------------------------------------------------------------------------

TKova_Card_Status& TKova_Card_Model::CardStatus(int slot)
{
    // Slot 0 is valid here, although configuration records start at slot 1. The record comes
    // through m_status, so after BindCardStatus a write changes the bound records and not the
    // model's own.
    CheckRange(slot, 0, StatusSlots - 1, "slot");
    return (*m_status)[slot];
}

const TKova_Card_Status& TKova_Card_Model::CardStatus(int slot) const
{
    CheckRange(slot, 0, StatusSlots - 1, "slot");
    return (*m_status)[slot];
}

bool TKova_Card_Model::IsCardPresent(int slot) const
{
    return CardStatus(slot).Present != 0;
}

uint8_t TKova_Card_Model::GetCardType(int slot) const
{
    return CardStatus(slot).CardType;
}

bool TKova_Card_Model::IsCardReady(int slot) const
{
    return CardStatus(slot).Ready != 0;
}

// Type and record must agree: the record shows which fields exist, the type which card is fitted
// now. Codec and voice cards answer false whatever their record says, and so do E1/T1 types 7 and
// 8, because the last branch takes 13 to 16.
bool TKova_Card_Model::IsCardOnBus(int slot, int bus) const
{
    if (!IsCardPresent(slot) || slot < FirstSlot)
        return false;
    const uint8_t type = GetCardType(slot);
    const TKova_Bus_Assignment* assignment = nullptr;
    if (const auto* ip = RecordOf<TKova_IP_Configuration>(slot); ip && IsIPCardType(type)) {
        // An IP card set to 2 matches whichever bus is asked for. The other kinds need an exact
        // match, which is why this branch returns at once instead of using the shared test below.
        return ip->Bus.OnBus && (ip->Bus.Bus == bus || ip->Bus.Bus == 2);
    } else if (const auto* aux = RecordOf<TKova_Aux_Configuration>(slot); aux && IsAuxCardType(type)) {
        assignment = &aux->Bus;
    } else if (const auto* e1 = RecordOf<TKova_E1T1_Configuration>(slot); e1 && type >= 13 && type <= 16) {
        assignment = &e1->Bus;
    }
    // The pointer is still null when no branch matched type and record, and that counts as not on
    // the bus.
    return assignment && assignment->OnBus && assignment->Bus == bus;
}

bool TKova_Card_Model::CardSpecificAlarmsEnabled() const
{
    const auto* mcu = RecordOf<TKova_MCU_Configuration>(McuSlot);
    return mcu && mcu->CardSpecificAlarms;
}

// ---- Records -----------------------------------------------------------------------------------

template <class R> R* TKova_Card_Model::RecordOf(int slot)
{
    // get_if returns null when the slot holds another kind or nothing, so callers use the result
    // as their test of kind. The pointer leads into the slot's variant and must not be kept across
    // a StoreConfiguration or ReleaseConfiguration of that slot.
    CheckRange(slot, 0, LastSlot, "slot");
    return std::get_if<R>(&m_config[slot]);
}

template <class R> const R* TKova_Card_Model::RecordOf(int slot) const
{
    CheckRange(slot, 0, LastSlot, "slot");
    return std::get_if<R>(&m_config[slot]);
}

const TKova_Configuration& TKova_Card_Model::Configuration(int slot) const
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    return m_config[slot];
}

bool TKova_Card_Model::HasConfiguration(int slot) const
{
    return !std::holds_alternative<std::monostate>(Configuration(slot));
}

TKova_Block_Result TKova_Card_Model::StoreConfigurationBlock(int slot, QByteArrayView block,
                                                             const TKova_Decode_Context& ctx)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    // Decoding goes into a local record, so a refused block returns before anything in the model
    // has changed.
    TKova_Configuration config;
    TKova_Block_Result result = DecodeConfigurationBlock(GetCardType(slot), block, ctx, config);
    if (!result) {
        result.Error = "Slot " + QByteArray::number(slot) + ": " + result.Error;
        return result;
    }
    // The ten-channel aux flag is not on the wire: a reply keeps what the
    // time-slot upload set.
    if (auto* e1 = std::get_if<TKova_E1T1_Configuration>(&config))
        if (const auto* old = std::get_if<TKova_E1T1_Configuration>(&m_config[slot]))
            e1->TenChannelAux = old->TenChannelAux;
    // Done last, once the flag has been carried over, because the move hands the record away.
    // StoreConfiguration then applies the rules common to every stored record.
    StoreConfiguration(slot, std::move(config));
    return result;
}

// Does not ask EditsRefused and marks nothing as modified, so a record can be stored while a
// window is loading or the rack is shown read-only.
void TKova_Card_Model::StoreConfiguration(int slot, TKova_Configuration config)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    auto* newIP = std::get_if<TKova_IP_Configuration>(&config);
    if (const auto* oldIP = std::get_if<TKova_IP_Configuration>(&m_config[slot]); oldIP && newIP) {
        // The old statistics replace whatever the new record carries. This has to happen before
        // the move below, which overwrites the old record and leaves newIP pointing into a
        // moved-from one.
        newIP->QuickStatistics = oldIP->QuickStatistics;
        newIP->Statistics = oldIP->Statistics;
    }
    m_config[slot] = std::move(config);
    if (slot == 7 || slot == 8) {
        const auto* ip = std::get_if<TKova_IP_Configuration>(&m_config[slot]);
        // The copy is taken after the statistics were carried over. Later edits go to m_config
        // alone, so this copy keeps the stored state. Storing a record of another kind in slot 7
        // or 8 clears it.
        m_receivedIP[size_t(slot - 7)] = ip ? std::optional<TKova_IP_Configuration>(*ip) : std::nullopt;
    }
    // A codec record in slot 1 sets the panel's phase-lock grouping. The host is tested first
    // because a record may be stored before a host is set or while no panel exists.
    if (const auto* codec = std::get_if<TKova_Codec_Configuration>(&m_config[slot]);
        codec && slot == 1 && m_host && m_host->HasFrontPanel())
        m_host->SetPhaseLockEnabled(codec->PhaseLock);
}

void TKova_Card_Model::ReleaseConfiguration(int slot)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    m_config[slot] = std::monostate{};
    if (slot == 7 || slot == 8)
        m_receivedIP[size_t(slot - 7)].reset();
}

// The pointer leads into the model's own copy, which the next store or release for that slot
// replaces or clears.
const TKova_IP_Configuration* TKova_Card_Model::ReceivedIPConfiguration(int slot) const
{
    if (slot != 7 && slot != 8)
        return nullptr;
    const auto& ip = m_receivedIP[size_t(slot - 7)];
    return ip ? &*ip : nullptr;
}

TKova_Block_Result TKova_Card_Model::BuildConfigurationMessage(int slot, const TKova_Encode_Context& ctx,
                                                               QByteArray& message)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    QByteArray block;
    TKova_Block_Result result = EncodeConfigurationBlock(m_config[slot], ctx, block);
    // The message is emptied on failure, so a caller that reuses its buffer cannot send the
    // previous slot's bytes. The free function of the same name adds the record kind and the slot
    // number to the encoded block.
    message = result ? ::BuildConfigurationMessage(KindOf(m_config[slot]), uint8_t(slot), block) : QByteArray();
    if (!result)
        result.Error = "Slot " + QByteArray::number(slot) + ": " + result.Error;
    return result;
}

// ---- Guarded access of the selected slot ------------------------------------------------------------

int TKova_Card_Model::SelectedSlotOrNone() const
{
    // 0 can stand for "none" because real slots start at 1. A panel that reports a slot outside
    // 1-9 raises a range error instead of being taken for no panel.
    if (!m_host || !m_host->HasFrontPanel())
        return 0;
    const int slot = m_host->SelectedSlot();
    CheckRange(slot, FirstSlot, LastSlot, "selected slot");
    return slot;
}

// Out is left as it was when false is returned, so callers have to check the result before using
// it.
template <class R> bool TKova_Card_Model::CopySelected(R& out) const
{
    const int slot = SelectedSlotOrNone();
    const R* rec = slot ? RecordOf<R>(slot) : nullptr;
    if (rec)
        out = *rec;
    return rec != nullptr;
}

// Steps 1-4 of every guarded writer: not while loading, not without a
// front panel, and only into a record of the same kind.
template <class R> bool TKova_Card_Model::WriteSelected(const R& rec, int& slot)
{
    // Slot is not assigned when edits are refused, so callers read it only after a true result.
    // True also proves that a host with a front panel exists, which SetSelectedCodecConfiguration
    // relies on when it calls the host without a test of its own.
    if (EditsRefused())
        return false;
    slot = SelectedSlotOrNone();
    R* target = slot ? RecordOf<R>(slot) : nullptr;
    if (!target)
        return false;
    *target = rec;
    return true;
}

template <class R> bool TKova_Card_Model::Selected(R& out) const
{
    // The control card is read from its fixed slot, so this works with any tile selected and
    // without a front panel.
    if constexpr (std::is_same_v<R, TKova_MCU_Configuration>)
        return GetMCUConfiguration(out);
    else
        return CopySelected(out);
}

template <class R> void TKova_Card_Model::StoreSelected(const R& rec, bool markModified)
{
    // The unmarked path writes the bare record and skips the side effects of the kind's writer: no
    // McuConfigurationEdited, no IPConfigurationEdited and no phase-lock update on the panel.
    if (!markModified) {
        int slot = 0;
        if constexpr (std::is_same_v<R, TKova_MCU_Configuration>) {
            if (auto* mcu = RecordOf<R>(McuSlot))
                *mcu = rec;
        } else {
            WriteSelected(rec, slot);
        }
    } else if constexpr (std::is_same_v<R, TKova_MCU_Configuration>) {
        SetMCUConfiguration(rec);
    } else if constexpr (std::is_same_v<R, TKova_Codec_Configuration>) {
        SetSelectedCodecConfiguration(rec);
    } else if constexpr (std::is_same_v<R, TKova_Aux_Configuration>) {
        SetSelectedAuxConfiguration(rec, true);
    } else if constexpr (std::is_same_v<R, TKova_Voice_Configuration>) {
        SetSelectedVoiceConfiguration(rec);
    } else if constexpr (std::is_same_v<R, TKova_JPEG2000_Configuration>) {
        SetSelectedJPEG2000Configuration(rec);
    } else if constexpr (std::is_same_v<R, TKova_E1T1_Configuration>) {
        SetSelectedE1T1Configuration(rec);
    } else {
        // A kind without a branch above stops the build here instead of ending up in the IP
        // writer.
        static_assert(std::is_same_v<R, TKova_IP_Configuration>, "a card record kind");
        SetSelectedIPConfiguration(rec);
    }
}

// Edit works on a copy, so if it throws, the stored record is unchanged. The selected slot is
// looked up once for reading and again for storing, so Edit must not change the selected tile.
template <class R> bool TKova_Card_Model::EditSelected(const std::function<void(R&)>& edit, bool markModified)
{
    R rec;
    if (EditsRefused() || !Selected(rec))
        return false;
    edit(rec);
    StoreSelected(rec, markModified);
    return true;
}

// The template bodies live in this source file, so other sources can link only to the kinds
// instantiated here. A new record kind needs a line below and a branch in StoreSelected.
#define KOVA_CARD_RECORD_EDIT(R)                                                                                      \
    template bool TKova_Card_Model::EditSelected<R>(const std::function<void(R&)>&, bool);                            \
    template bool TKova_Card_Model::Selected<R>(R&) const;
KOVA_CARD_RECORD_EDIT(TKova_MCU_Configuration)
KOVA_CARD_RECORD_EDIT(TKova_Codec_Configuration)
KOVA_CARD_RECORD_EDIT(TKova_Aux_Configuration)
KOVA_CARD_RECORD_EDIT(TKova_Voice_Configuration)
KOVA_CARD_RECORD_EDIT(TKova_JPEG2000_Configuration)
KOVA_CARD_RECORD_EDIT(TKova_E1T1_Configuration)
KOVA_CARD_RECORD_EDIT(TKova_IP_Configuration)
#undef KOVA_CARD_RECORD_EDIT

void TKova_Card_Model::MarkModified(int slot)
{
    // Without a host there is nothing to tell. Without a front panel the tile is left out, but the
    // unit is still marked.
    if (!m_host)
        return;
    if (m_host->HasFrontPanel())
        m_host->RedrawTile(slot);
    m_host->SetModified();
}

bool TKova_Card_Model::GetMCUConfiguration(TKova_MCU_Configuration& out) const
{
    const auto* mcu = RecordOf<TKova_MCU_Configuration>(McuSlot);
    if (mcu)
        out = *mcu;
    return mcu != nullptr;
}

// Needs no front panel, since the slot is fixed. Without a control card record nothing is stored,
// and neither the mark nor McuConfigurationEdited is set.
void TKova_Card_Model::SetMCUConfiguration(const TKova_MCU_Configuration& rec)
{
    if (EditsRefused())
        return;
    auto* mcu = RecordOf<TKova_MCU_Configuration>(McuSlot);
    if (!mcu)
        return;
    *mcu = rec;
    MarkModified(McuSlot);
    McuConfigurationEdited = true;
}

// Returns the live record, not a copy. Writing through it bypasses EditsRefused and MarkModified,
// so operator edits belong in the selected-slot writers. Null means that the card type or the
// stored record is of another kind.
TKova_E1T1_Configuration* TKova_Card_Model::GetE1T1Configuration(int slot)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    return IsE1T1CardType(GetCardType(slot)) ? RecordOf<TKova_E1T1_Configuration>(slot) : nullptr;
}

bool TKova_Card_Model::GetSelectedE1T1Configuration(TKova_E1T1_Configuration& out) const
{
    return CopySelected(out);
}

void TKova_Card_Model::SetSelectedE1T1Configuration(const TKova_E1T1_Configuration& rec)
{
    int slot = 0;
    if (WriteSelected(rec, slot))
        MarkModified(slot);
}

TKova_IP_Configuration* TKova_Card_Model::GetIPConfiguration(int slot)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    return IsIPCardType(GetCardType(slot)) ? RecordOf<TKova_IP_Configuration>(slot) : nullptr;
}

bool TKova_Card_Model::GetSelectedIPConfiguration(TKova_IP_Configuration& out) const
{
    return CopySelected(out);
}

void TKova_Card_Model::SetSelectedIPConfiguration(const TKova_IP_Configuration& rec)
{
    int slot = 0;
    if (!WriteSelected(rec, slot))
        return;
    // IPTables accepts slots 7 and 8 and throws for others, hence the test before the flag is set.
    // The non-const call also makes the slot's tables if they do not exist yet.
    if (slot == 7 || slot == 8)
        IPTables(slot).IPConfigurationEdited = true;
    MarkModified(slot);
}

bool TKova_Card_Model::GetSelectedDynamicPortRanges(TKova_Port_Ranges& out) const
{
    const int slot = SelectedSlotOrNone();
    if (!slot)
        return false;
    // Being const, this reads the tables without making them and gives zeros before they exist.
    // The port ranges belong to the tables and not to the IP record, so slot 7 or 8 must be the
    // selected one; another slot raises a range error.
    out = IPTables(slot).PortRanges;
    return true;
}

void TKova_Card_Model::SetSelectedDynamicPortRanges(const TKova_Port_Ranges& ranges)
{
    if (EditsRefused())
        return;
    const int slot = SelectedSlotOrNone();
    if (!slot)
        return;
    IPTables(slot).PortRanges = ranges;
    MarkModified(slot);
}

bool TKova_Card_Model::GetIPCardLoad(int slot, std::array<uint8_t, 7>& out) const
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    const auto* ip = RecordOf<TKova_IP_Configuration>(slot);
    // QuickStatistics survives the storing of a new IP record, so the load does not drop to zero
    // when a fresh configuration arrives.
    if (ip)
        out = ip->QuickStatistics;
    return ip != nullptr;
}

TKova_Codec_Configuration* TKova_Card_Model::GetCodecConfiguration(int slot)
{
    // Presence is asked here and for aux cards; the E1/T1, IP and voice getters go by type and
    // record alone.
    if (!IsCardPresent(slot) || !IsCodecCardType(GetCardType(slot)))
        return nullptr;
    return RecordOf<TKova_Codec_Configuration>(slot);
}

bool TKova_Card_Model::GetSelectedCodecConfiguration(TKova_Codec_Configuration& out) const
{
    return CopySelected(out);
}

void TKova_Card_Model::SetSelectedCodecConfiguration(const TKova_Codec_Configuration& rec)
{
    int slot = 0;
    if (!WriteSelected(rec, slot))
        return;
    // Slot 1 carries the phase-lock setting for the panel, as it does in StoreConfiguration, so an
    // edit and a stored reply show the same grouping.
    if (slot == 1)
        m_host->SetPhaseLockEnabled(rec.PhaseLock);
    MarkModified(slot);
}

// A plain write for a given slot: no edit guard, no modified mark and no phase-lock update. It
// does nothing when the slot holds another kind of record.
void TKova_Card_Model::SetCodecConfigurationOf(int slot, const TKova_Codec_Configuration& rec)
{
    CheckRange(slot, FirstSlot, LastSlot, "slot");
    if (auto* codec = RecordOf<TKova_Codec_Configuration>(slot))
        *codec = rec;
}

TKova_Aux_Configuration* TKova_Card_Model::GetAuxConfiguration(int slot)
{
    if (!IsCardPresent(slot) || !IsAuxCardType(GetCardType(slot)))
        return nullptr;
    return RecordOf<TKova_Aux_Configuration>(slot);
}

bool TKova_Card_Model::GetSelectedAuxConfiguration(TKova_Aux_Configuration& out) const
{
    return CopySelected(out);
}

void TKova_Card_Model::SetSelectedAuxConfiguration(const TKova_Aux_Configuration& rec, bool markModified)
{
    int slot = 0;
    if (WriteSelected(rec, slot) && markModified)
        MarkModified(slot);
}

TKova_Voice_Configuration* TKova_Card_Model::GetVoiceConfiguration(int slot)
{
    if (!IsVoiceCardType(GetCardType(slot)))
        return nullptr;
    return RecordOf<TKova_Voice_Configuration>(slot);
}

bool TKova_Card_Model::GetSelectedVoiceConfiguration(TKova_Voice_Configuration& out) const
{
    return CopySelected(out);
}

void TKova_Card_Model::SetSelectedVoiceConfiguration(const TKova_Voice_Configuration& rec)
{
    int slot = 0;
    if (WriteSelected(rec, slot))
        MarkModified(slot);
}

bool TKova_Card_Model::GetSelectedJPEG2000Configuration(TKova_JPEG2000_Configuration& out) const
{
    return CopySelected(out);
}

void TKova_Card_Model::SetSelectedJPEG2000Configuration(const TKova_JPEG2000_Configuration& rec)
{
    int slot = 0;
    if (WriteSelected(rec, slot))
        MarkModified(slot);
}

bool TKova_Card_Model::GetSelectedSipServerAddress(TKOVA_SIP_Server_Address_Configuration& out) const
{
    const int slot = SelectedSlotOrNone();
    if (!slot)
        return false;
    out = IPTables(slot).SipServer;
    return true;
}

void TKova_Card_Model::SetSelectedSipServerAddress(const TKOVA_SIP_Server_Address_Configuration& rec)
{
    if (EditsRefused())
        return;
    const int slot = SelectedSlotOrNone();
    if (!slot)
        return;
    IPTables(slot).SipServer = rec;
    MarkModified(slot);
}

void TKova_Card_Model::SetNewUnitPassword(int which, const QByteArray& text)
{
    // The text and its confirmation are kept apart and not compared here. Either call sets the
    // pending flag and marks the control card's tile.
    if (which == 1)
        NewUnitPassword = text;
    else if (which == 2)
        NewUnitPasswordConfirmation = text;
    NewPasswordPending = true;
    MarkModified(McuSlot);
}

// ---- IP card tables ---------------------------------------------------------------------------------

TKova_IP_Tables& TKova_Card_Model::IPTables(int slot)
{
    // Slot 7 is element 0 and slot 8 is element 1. Overload choice decides whether tables are
    // made: a call on a non-const model comes here even if the caller just wants to read.
    CheckRange(slot, 7, 8, "IP slot");
    return m_ipTables[size_t(slot - 7)].Write();
}

const TKova_IP_Tables& TKova_Card_Model::IPTables(int slot) const
{
    CheckRange(slot, 7, 8, "IP slot");
    return m_ipTables[size_t(slot - 7)].Read();
}

bool TKova_Card_Model::IPTablesMade(int slot) const
{
    CheckRange(slot, 7, 8, "IP slot");
    return m_ipTables[size_t(slot - 7)].Made();
}

TKova_IP_Route TKova_Card_Model::GetStream(int slot, int index) const
{
    CheckRange(index, 0, 31, "stream");
    return IPTables(slot == 7 ? 7 : 8).Streams[index];
}

void TKova_Card_Model::SetStream(int slot, int index, const TKova_IP_Route& entry)
{
    // The entry is stored whole, with its Received and Edited flags as the caller set them.
    // GetStream maps other slots to 8, but a write to a slot other than 7 or 8 ends in a range
    // error.
    CheckRange(index, 0, 31, "stream");
    IPTables(slot).Streams[index] = entry;
}

bool TKova_Card_Model::IsStreamEmpty(const TKova_IP_Route& entry)
{
    // Emptiness depends on three 32-bit fields and not on the whole entry. GetDefaultStreamEntry
    // writes none of them, so an entry fresh from it still counts as empty although other bytes
    // are set.
    return entry.U32(12) == 0 && entry.U32(16) == 0 && entry.U32(44) == 0;
}

TKova_IP_Route TKova_Card_Model::GetDefaultStreamEntry()
{
    // Data starts as zeros, so all bytes not written below stay 0. The numbers go through the
    // setters to get the high byte first: 200 at offset 24 puts 0xC8 in byte 27.
    TKova_IP_Route entry;
    entry.SetU32(24, 200);
    entry.SetU32(28, 6);
    entry.SetU32(32, 64);
    entry.SetU32(40, 2);
    entry.SetU16(76, 5004);
    entry.Data[92] = 255;
    return entry;
}

bool TKova_Card_Model::IsStreamConnected(int slot, int stream) const
{
    CheckRange(stream, 0, 31, "stream");
    return IPTables(slot).StreamStates[stream].CallState != 0;
}

std::array<TKova_Stream_Status, 32> TKova_Card_Model::GetStreamStatusTable(int slot) const
{
    return IPTables(slot).StreamStates;
}

bool TKova_Card_Model::IsStreamTableRetrieved() const
{
    const int slot = SelectedSlotOrNone();
    // The slot test comes first because IPTables throws for other slots. The count must equal 24
    // exactly, so code that advances StreamsReceived has to stay in step with this number.
    return (slot == 7 || slot == 8) && IPTables(slot).StreamsReceived == 24;
}

bool TKova_Card_Model::IsSipAddressBookRetrieved() const
{
    const int slot = SelectedSlotOrNone();
    return (slot == 7 || slot == 8) && IPTables(slot).AddressBookReceived == 22;
}

TKova_SIP_Address_Book_Entry TKova_Card_Model::GetSipAddressBookEntry(int slot, int index) const
{
    CheckRange(index, 0, 252, "address book entry");
    return IPTables(slot).AddressBook[index];
}

TKova_SIP_Address_Book_Entry TKova_Card_Model::GetSelectedSipAddressBookEntry(int index) const
{
    // The index is checked even without a front panel, where the answer is an entry of zeros.
    CheckRange(index, 0, 252, "address book entry");
    const int slot = SelectedSlotOrNone();
    return slot ? GetSipAddressBookEntry(slot, index) : TKova_SIP_Address_Book_Entry{};
}

void TKova_Card_Model::SetSipAddressBookEntry(int slot, int index, const TKova_SIP_Address_Book_Entry& entry)
{
    CheckRange(index, 0, 252, "address book entry");
    TKova_IP_Tables& tables = IPTables(slot);
    tables.AddressBook[index] = entry;
    // Set after the copy, so the entry counts as edited whatever the caller had in that byte.
    tables.AddressBook[index].Data[TKova_SIP_Address_Book_Entry::EditedByte] = 1;
    tables.SipAddressBookEdited = true;
    // Redraws the tile without calling SetModified; the edit is recorded in the entry's byte and
    // the table's flag.
    if (m_host && m_host->HasFrontPanel())
        m_host->RedrawTile(slot);
}

TKova_Local_SIP_User TKova_Card_Model::GetLocalSipUser(int slot, int index) const
{
    CheckRange(index, 0, 5, "local SIP user");
    return IPTables(slot).LocalSipUsers[index];
}

void TKova_Card_Model::SetLocalSipUser(int slot, int index, const TKova_Local_SIP_User& user)
{
    CheckRange(index, 0, 5, "local SIP user");
    TKova_IP_Tables& tables = IPTables(slot);
    tables.LocalSipUsers[index] = user;
    // A user entry has no edited byte of its own, so one flag covers the whole table of six.
    tables.LocalSipUsersEdited = true;
    if (m_host && m_host->HasFrontPanel())
        m_host->RedrawTile(slot);
}

TKova_Sap_Session_Info TKova_Card_Model::GetSapSessions(int slot) const
{
    return IPTables(slot).SapSessions;
}

// ---- Presets -----------------------------------------------------------------------------------------

QByteArray TKova_Card_Model::GetPresetName(int n) const
{
    CheckRange(n, 1, PresetCount, "preset");
    return m_presetNames[n - 1];
}

void TKova_Card_Model::SetPresetName(int n, const QByteArray& text)
{
    CheckRange(n, 1, PresetCount, "preset");
    // The limit counts bytes, not letters, so a multi-byte character can be cut at byte 32. A text
    // that starts with NUL gives an empty name.
    QByteArray name = text.left(PresetNameLength);
    const qsizetype nul = name.indexOf('\0');
    if (nul >= 0)
        name.truncate(nul);
    m_presetNames[n - 1] = name;
}

void TKova_Card_Model::PresetNamesChanged()
{
    if (EditsRefused())
        return;
    // SetPresetName does not set this flag. A window that changes names calls this method as well,
    // and the call has no effect while edits are refused.
    PresetNamesEdited = true;
    MarkModified(McuSlot);
}

void TKova_Card_Model::SetPresetNamesRetrieved(bool value)
{
    // The host is told on each call, even if the value stays the same.
    PresetNamesRetrieved = value;
    if (m_host)
        m_host->PresetNamesRetrievedChanged();
}

void TKova_Card_Model::SetDefaultPresetNames(bool fromEleven)
{
    // With fromEleven, presets 1 to 10 keep their names and 11 to 30 become "Preset 11" to "Preset
    // 30". PresetNamesEdited is not changed.
    for (int n = fromEleven ? 11 : 1; n <= PresetCount; ++n)
        m_presetNames[n - 1] = "Preset " + QByteArray::number(n);
}

// ---- Emulated card types ----------------------------------------------------------------------------

uint8_t TKova_Card_Model::EmulatedCardType(int slot) const
{
    CheckRange(slot, 1, EmulatedSlots, "slot");
    return m_emulated[slot - 1];
}

uint8_t TKova_Card_Model::DefaultEmulatedCardType(int slot) const
{
    CheckRange(slot, 1, EmulatedSlots, "slot");
    return m_emulatedDefaults[slot - 1];
}

void TKova_Card_Model::SetEmulatedCardType(int slot, int type)
{
    // Unlike the readers, this ignores a slot outside 1-8, so a text that names such a slot does
    // not stop SetEmulatedCardsText. The type is cut to its low byte: 263 is stored as 7.
    if (slot >= 1 && slot <= EmulatedSlots)
        m_emulated[slot - 1] = uint8_t(type);
}

// Lists just the slots that differ from their defaults. With slot 3 set to 12 and slot 8 to 9 the
// text is "3=12,8=9".
QByteArray TKova_Card_Model::GetEmulatedCardsText() const
{
    QByteArrayList pairs;
    for (int s = 1; s <= EmulatedSlots; ++s)
        if (m_emulated[s - 1] != m_emulatedDefaults[s - 1])
            pairs += QByteArray::number(s) + '=' + QByteArray::number(m_emulated[s - 1]);
    return pairs.join(',');
}

// Slots the text does not name keep their present type; they are not reset to the default first.
// An empty text therefore changes nothing.
void TKova_Card_Model::SetEmulatedCardsText(const QByteArray& text)
{
    if (text.isEmpty())
        return;
    for (const QByteArray& pair : text.split(',')) {
        const qsizetype eq = pair.indexOf('=');
        // A pair without "=" or with an unreadable slot ends the reading, while pairs before it
        // stay applied: "3=12,x,4=1" changes slot 3 alone. An unreadable value does not end it but
        // counts as 0.
        if (eq < 0)
            return;
        bool slotOk = false;
        const int slot = pair.left(eq).trimmed().toInt(&slotOk);
        if (!slotOk)
            return;
        bool valueOk = false;
        int value = pair.mid(eq + 1).trimmed().toInt(&valueOk);
        if (!valueOk)
            value = 0;
        SetEmulatedCardType(slot, value & 0xFF);
    }
}

// ---- Restore defaults -----------------------------------------------------------------------------------

TKova_Restore_Plan TKova_Card_Model::RestoreDefaults(const TEncode_Context_Of& contextOf)
{
    // Records are changed directly, so neither EditsRefused nor the writers' marks apply. With a
    // codec card in slot 1, an IP card in slot 7, a control card record and no encoding errors,
    // the actions are configuration 1, unit time, configuration 9 and preset names, with one note
    // for slot 7.
    TKova_Restore_Plan plan;
    auto context = [&contextOf](int slot) { return contextOf ? contextOf(slot) : TKova_Encode_Context{}; };
    auto send = [&](int slot, TKova_Encode_Context ctx) {
        QByteArray message;
        const TKova_Block_Result result = BuildConfigurationMessage(slot, ctx, message);
        // A record that cannot be encoded gives a note and no action, and the remaining cards are
        // still handled. Its new values stay in the model.
        if (!result) {
            plan.Notes += result.Error;
            return false;
        }
        plan.Actions.push_back({TKova_Restore_Action::SendConfiguration, slot, message});
        return true;
    };
    auto skip = [&plan, this](int slot, const char* expected) {
        // Filled in beforehand because GetCardTypeName leaves the text alone for a code without a
        // name; the note then reads "card type 17", for example.
        QByteArray name("card type " + QByteArray::number(GetCardType(slot)));
        GetCardTypeName(GetCardType(slot), name);
        plan.Notes += "Slot " + QByteArray::number(slot) + ": " + name + " kept, defaults are for " + expected;
    };

    // Audio codec cards of slots 1-6. Other cards there (voice, aux, video)
    // keep their settings: codec values would not fit their records.
    for (int slot = 1; slot <= 6; ++slot) {
        if (!IsCardPresent(slot))
            continue;
        // A codec card whose record has not been stored also gives null and is noted as kept,
        // since there is nothing to fill in. Empty slots are passed over above without a note.
        auto* codec = IsCodecCardType(GetCardType(slot)) ? RecordOf<TKova_Codec_Configuration>(slot) : nullptr;
        if (!codec) {
            skip(slot, "audio codec cards");
            continue;
        }
        codec->Bus.OnBus = true;
        codec->Algorithm = 1;
        codec->BandwidthMode = 11;
        codec->Code34 = 3;
        codec->AudioAlarm.fill(false);
        codec->InputAlarmAB = false;
        codec->InputAlarmCD = false;
        codec->AutoSync.fill(false);
        codec->Settings.fill(14);
        codec->SilenceTimeout = 10;
        send(slot, context(slot));
    }

    // E1/T1 cards of slots 7 and 8; an IP card there keeps its settings.
    for (int slot = 7; slot <= 8; ++slot) {
        if (!IsCardPresent(slot))
            continue;
        auto* e1 = IsE1T1CardType(GetCardType(slot)) ? RecordOf<TKova_E1T1_Configuration>(slot) : nullptr;
        if (!e1) {
            skip(slot, "E1/T1 cards");
            continue;
        }
        e1->Bus.OnBus = true;
        e1->Line1Loopback = 0;
        e1->CodeA = 0;
        // The counters are cleared only when the configuration was queued, and after it, because
        // actions are sent in list order.
        if (send(slot, context(slot)))
            plan.Actions.push_back({TKova_Restore_Action::ClearPerformanceCounters, slot, {}});
    }

    // The control card, with the rack's clock set first.
    plan.Actions.push_back({TKova_Restore_Action::SendUnitTime, McuSlot, {}});
    // Without a control card record this block is passed over without a note, while the unit time
    // and the preset names are still queued.
    if (auto* mcu = RecordOf<TKova_MCU_Configuration>(McuSlot)) {
        for (int relay = 0; relay < 6; ++relay)
            mcu->RelayAlarms[relay] = 0;
        mcu->AutoBackup = false;
        mcu->AutoBackupTime = 30;
        mcu->AutoBackupPrimaryPreset = 11;
        mcu->AutoBackupBackupPreset = 12;
        for (auto& list : mcu->AlarmCategories)
            list.fill(0);
        mcu->FanAlarmEnables = 15;
        mcu->HardwareAlarmsAutoClear = false;
        mcu->LogFileConstraint = 10000;
        send(McuSlot, context(McuSlot));
    }

    // The names change in the model before their action is queued. The action carries no message,
    // so the sender has to take the names from the model.
    SetDefaultPresetNames(false);
    plan.Actions.push_back({TKova_Restore_Action::SendPresetNames, McuSlot, {}});
    return plan;
}
