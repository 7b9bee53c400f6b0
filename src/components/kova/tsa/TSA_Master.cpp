#include "kova/tsa/TSA_Master.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_E1T1.h"
#include "settings/KCS_Global.h"
#include "kova/tsa/TSA_Aux_Card.h"
#include "util/Console.h"

namespace tsa {

namespace {
// The width of a row's scroll box: whole card positions of the strip less
// its buttons.
constexpr int RowVisibleWidth = ((TTSA_Master::StripWidth - 65) / TTSA_Contribution_Holder::Pitch)
    * TTSA_Contribution_Holder::Pitch;
} // namespace

TTSA_Master::TTSA_Master()
    : m_transmit(std::make_unique<TTSA_Contribution_Holder>(cmTransmit))
    , m_receive(std::make_unique<TTSA_Contribution_Holder>(cmReceive))
{
    for (TTSA_Contribution_Holder* holder : {m_transmit.get(), m_receive.get()})
        holder->VisibleWidth = RowVisibleWidth;
    // What the strip asks about the edited line, also with no window open
    // (the editor window sets these hooks again, with the rest).
    m_transport.Hooks.Line = [this] { return m_line; };
    m_transport.Hooks.TS16Use = [this](int line) {
        const TKova_E1T1_Configuration* e1 = E1T1Configuration();
        return e1 ? int(e1t1::TS16Use(*e1, line)) : -1;
    };
}

TTSA_Master::~TTSA_Master()
{
    // The rows go first, their cards leaving their chips on the strip.
    m_transmit.reset();
    m_receive.reset();
}

int TTSA_Master::MaxE1T1SlotsFor(uint8_t cardType, bool amiLineCode)
{
    if (!e1t1::IsT1Card(cardType))
        return 31;
    return amiLineCode ? 21 : 24;
}

void TTSA_Master::SetMaxE1T1Slots(int value)
{
    if (value == m_maxSlots)
        return;
    m_maxSlots = value;
    m_transport.SetMaxE1T1Slots(value);
    if (OnTransportChanged)
        OnTransportChanged();
}

TKova_E1T1_Configuration* TTSA_Master::E1T1Configuration() const
{
    if (!m_unit || m_transportCardSlotID < 1 || m_transportCardSlotID > 9)
        return nullptr;
    return m_unit->Model().GetE1T1Configuration(m_transportCardSlotID);
}

bool TTSA_Master::Feature20() const
{
    if (!m_unit || m_transportCardSlotID < 1 || m_transportCardSlotID > 9)
        return false;
    return m_unit->HasFeature(m_transportCardSlotID, 20);
}

bool TTSA_Master::IsUnitEmulated() const { return m_unit && m_unit->IsEmulated(); }

TTSA_Reservations TTSA_Master::Reservations() const
{
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    TTSA_Reservations r;
    r.ReserveSlot0 = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
    r.ReserveSlot16 = ::ReserveTimeSlot16;
    r.InbandTimeSlotsPresent = ReadRegistryBool(QStringLiteral("E1T1"), QStringLiteral("InbandTimeSlotsPresent"), false);
    r.CardPresent = e1 != nullptr;
    r.TS16Use = e1 ? e1t1::TS16Use(*e1, m_line) : 0;
    return r;
}

void TTSA_Master::ResetTransport()
{
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    // Every chip goes; what the view set on the model (its hooks, its
    // modes) stays.
    for (TTSA_Row row : {mTransmit, mReceive})
        for (int i = 0; i < TTSA_Transport_Model::Places; ++i)
            if (const TTSA_Chip* chip = m_transport.GetTimeSlotByIndex(i, row))
                m_transport.RemoveTimeSlot(chip, row);
    m_transport.TransportCardSlotID = m_transportCardSlotID;
    m_transport.CardType = e1 ? e1->CardType : 0;
    m_transport.OnTDMBusA = !e1 || e1t1::Bus(*e1) != 1;
    m_transport.SetMaxE1T1Slots(m_maxSlots);
    m_transport.AttachToMaster(Reservations());
    if (OnTransportChanged)
        OnTransportChanged();
}

TTSA_Slot_Map TTSA_Master::StoredMap(TTSA_Row row) const
{
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    if (!e1)
        return TTSA_Slot_Map{};
    return e1->SlotMaps[size_t(MapIndex(m_line, row == mReceive, GpiMode == gmAlternate))];
}

bool TTSA_Master::Build(TKova* unit, int transportCardSlotID)
{
    m_unit = unit;
    m_transportCardSlotID = transportCardSlotID;
    m_line = 1;
    Information.clear();
    for (TTSA_Contribution_Holder* holder : {m_transmit.get(), m_receive.get()}) {
        holder->FreeCards();
        holder->Initialise(unit, this, transportCardSlotID);
        holder->GpiMode = GpiMode;
    }
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    if (!e1) {
        Information << "Slot " + QByteArray::number(transportCardSlotID)
                + " holds no E1/T1 card, so there are no time slots to edit.";
        return false;
    }
    m_maxSlots = MaxE1T1SlotsFor(e1->CardType, e1t1::AmiLineCode(*e1, 1));
    m_savedAuxMode = e1t1::AuxMode(*e1);
    ResetTransport();
    RebuildCards(StoredMap(mTransmit), StoredMap(mReceive));
    Changed = false;
    if (OnRebuilt)
        OnRebuilt();
    return true;
}

void TTSA_Master::Revert()
{
    for (TTSA_Contribution_Holder* holder : {m_transmit.get(), m_receive.get()}) {
        holder->RevertCards();
        holder->FreeCards();
    }
    Information.clear();
    if (TKova_E1T1_Configuration* e1 = E1T1Configuration())
        e1t1::SetAuxMode(*e1, m_savedAuxMode);
    ResetTransport();
    RebuildCards(StoredMap(mTransmit), StoredMap(mReceive));
    Changed = false;
    if (OnRebuilt)
        OnRebuilt();
}

void TTSA_Master::SetLine(int line)
{
    if (line != 1 && line != 2) {
        Console().AddError("The time-slot editor has no line " + QByteArray::number(line) + ".");
        return;
    }
    m_line = line;
    // The new line's slot count and reservations come before the rebuild.
    if (const TKova_E1T1_Configuration* e1 = E1T1Configuration())
        SetMaxE1T1Slots(MaxE1T1SlotsFor(e1->CardType, e1t1::AmiLineCode(*e1, line)));
    m_transport.RefreshReservedSlots(Reservations());
    Revert();
}

void TTSA_Master::UpdateLinkLines()
{
    if (!m_transmit || !m_receive) // the rows are going
        return;
    for (auto [holder, table] : {std::pair{m_transmit.get(), &TransmitLinks}, std::pair{m_receive.get(), &ReceiveLinks}}) {
        table->fill(TTSA_Link_Entry{});
        for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
            if (const TTSA_Contribution_Card* card = holder->CardAt(p))
                if (card->SlotID >= 0 && card->SlotID < int(table->size()))
                    (*table)[size_t(card->SlotID)] = TTSA_Link_Entry{card->SlotID, card->Left + holder->ScrollOffset};
    }
    if (OnLinkLines)
        OnLinkLines();
}

void TTSA_Master::Note(const QByteArray& text)
{
    Information << text;
    if (OnNote)
        OnNote(text);
}

void TTSA_Master::UpdateModeChangeFlags()
{
    if (m_transmit && m_receive)
        m_receive->UpdateModeChangeFlags(*m_transmit);
}

void TTSA_Master::AddBuiltCard(TTSA_Contribution_Holder& holder, uint8_t kind, int group)
{
    // A kind without a card class keeps its entries in the maps as they are.
    if (!TTSA_Card_Factory::Knows(kind))
        return;
    if (holder.AddCard(kind, group))
        return;
    if (!holder.LastError().isEmpty())
        Information << "The " + ContributionName(kind) + " of the stored map could not be placed. " + holder.LastError();
}

void TTSA_Master::RebuildCards(const TTSA_Slot_Map& transmit, const TTSA_Slot_Map& receive)
{
    // No event loop turn while the rows are half built.
    m_transmit->Animate = m_receive->Animate = false;
    struct TAnimateAgain {
        TTSA_Master& M;
        ~TAnimateAgain() { M.m_transmit->Animate = M.m_receive->Animate = true; }
    } animateAgain{*this};
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    if (!e1 || !m_unit)
        return;
    const bool feature20 = Feature20();
    const uint8_t bus = e1t1::Bus(*e1);
    const bool tenChannelAux = e1->TenChannelAux;
    const auto kindOf = [feature20](const TTSA_Slot_Entry& e) { return GetTimeSlotKind(e, feature20); };
    // A scan stops at the first match within the line's slots; a full scan
    // looks at all 32.
    const auto scan = [this](const TTSA_Slot_Map& map, const auto& match, bool full) {
        const int last = full ? 31 : std::min(m_maxSlots, 31);
        for (int i = 0; i <= last; ++i)
            if (match(map[size_t(i)]))
                return true;
        return false;
    };
    const auto channelIn = [&](const TTSA_Owner_Range& range) {
        return [&, range](const TTSA_Slot_Entry& e) {
            return kindOf(e) == ekChannel && e.Owner < LineOneOwnerBase && range.Holds(e.Owner & 0x7F);
        };
    };
    auto& model = m_unit->Model();

    // 1. Audio cards on this card's bus, by their owner ranges.
    std::array<TTSA_Codec_Slot, 7> codecs{};
    for (int s = 1; s <= 6; ++s)
        if (const TKova_Codec_Configuration* c = model.GetCodecConfiguration(s))
            codecs[size_t(s)] = TTSA_Codec_Slot{true, c->Bus.Bus, c->Algorithm, c->BandwidthMode, c->CardType};
    const auto ranges = CodecOwnerRanges(codecs, bus);
    for (int s = 1; s <= 6; ++s) {
        if (!ranges[size_t(s)].Contributes)
            continue;
        if (scan(transmit, channelIn(ranges[size_t(s)]), false))
            AddBuiltCard(*m_transmit, uint8_t(s), -1);
        if (scan(receive, channelIn(ranges[size_t(s)]), false))
            AddBuiltCard(*m_receive, uint8_t(s), -1);
    }
    // 2. Voice cards, plain ranges.
    for (int s = 1; s <= 6; ++s) {
        if (!model.GetVoiceConfiguration(s))
            continue;
        if (scan(transmit, channelIn(PlainOwnerRange(s)), false))
            AddBuiltCard(*m_transmit, uint8_t(80 + s), -1);
        if (scan(receive, channelIn(PlainOwnerRange(s)), false))
            AddBuiltCard(*m_receive, uint8_t(80 + s), -1);
    }
    // 3. Drop-and-insert groups.
    for (int g = 0; g <= 15; ++g)
        if (scan(transmit, [&](const TTSA_Slot_Entry& e) { return kindOf(e) == ekDropAndInsert && EntryGroup(e) == g; }, true))
            AddBuiltCard(*m_transmit, ckDropAndInsert, g);
    // 4. Receive cross connections.
    const auto lineOwnedIn = [](int g) {
        return [g](const TTSA_Slot_Entry& e) { return e.Owner >= LineOneOwnerBase && EntryGroup(e) == g; };
    };
    for (int g = 0; g <= 15; ++g)
        if (scan(receive, lineOwnedIn(g), true))
            AddBuiltCard(*m_receive, ckCrossConnectRx, g);
    // 5. Transmit cross connections, or bridge channels beside an IP transport card.
    const uint8_t transmitLineKind = m_transmit->HasIPCard() ? ckIPBridge : ckCrossConnectTx;
    for (int g = 0; g <= 15; ++g)
        if (scan(transmit, lineOwnedIn(g), true))
            AddBuiltCard(*m_transmit, transmitLineKind, g);
    // 6. X.21.
    const auto x21 = [&](const TTSA_Slot_Entry& e) { return kindOf(e) == ekX21OverIP; };
    if (scan(transmit, x21, false))
        AddBuiltCard(*m_transmit, ckX21OverIP, -1);
    if (scan(receive, x21, false))
        AddBuiltCard(*m_receive, ckX21OverIP, -1);
    // 7. Aux data, when the rack holds an aux card (on either bus: the card
    // then carries no slot number) or an IP card, whose bridge's combined
    // aux channel is an aux card of the editor too: without it an upload
    // would drop the bridge's aux time slots from the maps. Stored aux
    // entries that no card carries are noted.
    const auto aux = [&](const TTSA_Slot_Entry& e) { return kindOf(e) == ekAuxData; };
    const bool auxTransmit = scan(transmit, aux, false), auxReceive = scan(receive, aux, false);
    bool auxCarrier = m_transmit->HasIPCard();
    for (int s = 1; s <= 6 && !auxCarrier; ++s)
        auxCarrier = model.GetAuxConfiguration(s) != nullptr;
    if (auxCarrier) {
        const uint8_t auxKind = tenChannelAux ? ckAux10Channel : ckAux5Channel;
        if (auxTransmit)
            AddBuiltCard(*m_transmit, auxKind, -1);
        if (auxReceive)
            AddBuiltCard(*m_receive, auxKind, -1);
    } else if (auxTransmit || auxReceive) {
        Note(TTSA_Contribution_Aux_Card::NoAuxCardText);
    }
    m_transport.UpdateSlotGroups();
}

} // namespace tsa
