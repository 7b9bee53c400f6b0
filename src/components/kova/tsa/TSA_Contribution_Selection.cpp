/*
 * Works out which contributions one row of the time-slot editor can still take and turns the
 * operator's pick into a contribution kind. FillTree reads the unit's card model and the cards
 * already in the holder, and rebuilds a flat node list in which a node names its parent by index.
 * The other queries read that list, so the tree must be filled first, and node indices hold only
 * until the next fill. Choose copies a node's kind into SelectedKind, which FillTree resets to 0.
 */
#include "kova/tsa/TSA_Contribution_Selection.h"

#include "kova/Kova_Object.h"
#include "kova/tsa/TSA_Holder.h"

namespace tsa {

// The text starts with the bracket that closes FillTree's card prefix: slot 3 with type 4 reads
// "[Card 3] : Analogue Encoder".
QByteArray TTSA_Contribution_Selection::CodecSuffix(uint8_t cardType)
{
    switch (cardType) {
    case 1: return "] : Digitial Encoder";
    case 2: return "] : Digitial Decoder";
    case 3: return "] : Digitial Duplex";
    case 4: return "] : Analogue Encoder";
    case 5: return "] : Analogue Decoder";
    case 6: return "] : Analogue Duplex";
    case 21: return "] : Digitial Duplex PCM Linear ";
    case 22: return "] : Voice Communications Card ";
    default: return {};
    }
}

// FillTree also skips a voice card when this is empty, so a card type is offered only once it has
// a text here.
QByteArray TTSA_Contribution_Selection::VoiceSuffix(uint8_t cardType)
{
    switch (cardType) {
    case 23: return "] : 4 Wire Voice";
    case 24: return "] : 2 Wire Voice FXS";
    case 25: return "] : 2 Wire Voice FXO";
    default: return {};
    }
}

int TTSA_Contribution_Selection::Add(const QByteArray& text, int picture, std::optional<uint8_t> kind, int parent)
{
    m_nodes.push_back({text, picture, kind, parent});
    return int(m_nodes.size()) - 1;
}

int TTSA_Contribution_Selection::AddKind(const QByteArray& text, int picture, uint8_t kind, int parent)
{
    return TTSA_Card_Factory::Knows(kind) ? Add(text, picture, kind, parent) : -1;
}

bool TTSA_Contribution_Selection::FillTree()
{
    m_nodes.clear();
    SelectedKind = 0;
    const int root = Add(RootText, 3, std::nullopt, -1);
    int audio = Add(AudioGroupText, 2, std::nullopt, root);
    const bool transmit = HolderMode == cmTransmit;
    const int transportSlot = Holder ? Holder->GetTransportCardSlotID() : 0;
    // Codec and aux cards must match this bus; without a holder it is 0, as for bus A.
    const uint8_t busFlag = Holder && !Holder->IsTransportOnBusA(transportSlot) ? 1 : 0;
    const auto used = [this](int slotID) { return Holder && Holder->HasCardWithSlotID(slotID); };
    const auto hasKind = [this](uint8_t kind) { return Holder && Holder->HasCardOfKind(kind); };
    const auto card = [](int s, const QByteArray& suffix) { return "[Card " + QByteArray::number(s) + suffix; };
    TKova_Card_Model* model = Unit ? &Unit->Model() : nullptr;

    // Codec cards on the E1/T1 card's bus: encoders on transmit, decoders on receive.
    if (model)
        for (int s = 1; s <= 6; ++s) {
            const TKova_Codec_Configuration* codec = used(s) ? nullptr : model->GetCodecConfiguration(s);
            if (!codec || codec->Bus.Bus != busFlag)
                continue;
            const uint8_t type = codec->CardType;
            const bool offered = ((type == 1 || type == 4) && transmit) || ((type == 2 || type == 5) && !transmit)
                || type == 3 || type == 6 || type == 21 || type == 22;
            // The kind is the card slot itself: an analogue encoder (type 4) in slot 2 becomes
            // kind 2 on the transmit row and is left out on the receive row.
            if (offered)
                AddKind(card(s, CodecSuffix(type)), type >= 4 ? 0 : 1, uint8_t(s), audio);
        }
    if (transmit)
        AddKind("Drop & Insert", 14, ckDropAndInsert, root);
    // Voice cards, whatever their bus and direction.
    if (model)
        for (int s = 1; s <= 6; ++s)
            if (const TKova_Voice_Configuration* voice = used(s) ? nullptr : model->GetVoiceConfiguration(s))
                if (!VoiceSuffix(voice->CardType).isEmpty())
                    AddKind(card(s, VoiceSuffix(voice->CardType)), 18, uint8_t(80 + s), audio);
    bool audioChildren = false;
    for (const TTSA_Selection_Node& node : m_nodes)
        audioChildren = audioChildren || node.Parent == audio;
    // An empty group would count as an offer in the final size test. Erasing shifts the later
    // nodes down by one, which keeps the parents right only because those nodes hang from the root
    // at index 0; the cross connection group, whose own index becomes a parent, has to be added
    // after this.
    if (!audioChildren) {
        m_nodes.erase(m_nodes.begin() + audio);
        audio = -1;
    }
    if (Holder && Holder->BothTransportsAreE1T1() && transmit && TTSA_Card_Factory::Knows(ckCrossConnectTx)) {
        const int cross = Add("Cross Connection", 11, std::nullopt, root);
        Add("Cross Connection Retreive", 12, ckCrossConnectTx, cross);
    }
    if (Holder && Holder->HasIPCard() && TTSA_Card_Factory::Knows(ckIPBridge)) {
        if (transmit) {
            AddKind("IP->E1/T1 Bridge - Transmit from bridge to E1/T1 line.", 12, ckIPBridge, root);
            if (!hasKind(ckAux5Channel))
                AddKind("IP->E1/T1 Bridge - Aux 5 Channel (Combined) Transmit", 17, ckAux5Channel, root);
        } else if (!hasKind(ckAux5Channel)) {
            AddKind("E1/T1->IP Bridge - Aux 5 Channel (Combined) Receive", 17, ckAux5Channel, root);
        }
    }
    if (!hasKind(ckX21OverIP))
        AddKind("X.21 Interface", 15, ckX21OverIP, root);
    // Aux data only in the primary set, for an aux card on the E1/T1 card's bus.
    if (GpiMode == gmPrimary && model)
        for (int s = 1; s <= 6; ++s) {
            const TKova_Aux_Configuration* aux = used(s) ? nullptr : model->GetAuxConfiguration(s);
            if (!aux || !aux->Bus.OnBus || aux->Bus.Bus != busFlag)
                continue;
            if (aux->CardType == 11) {
                // Passing over a kind already held lets a later slot make its offer: with type 11
                // in slot 2 and type 19 in slot 4, the loop stops at slot 2 until the holder has
                // the 10 channel card, then reaches slot 4.
                if (hasKind(ckAux10Channel))
                    continue;
                AddKind("Aux 10 Channel", 16, ckAux10Channel, root);
                break;
            }
            if (aux->CardType == 19 || aux->CardType == 20) {
                if (hasKind(ckAux5Channel))
                    continue;
                AddKind("Aux 5 Channel", 17, ckAux5Channel, root);
                break;
            }
        }
    // The root is always there and a group stays only with a child, so a second node means there
    // is a kind to choose.
    return m_nodes.size() > 1;
}

int TTSA_Contribution_Selection::NodeOfKind(uint8_t kind) const
{
    // The empty Kind of a group node equals no value; if two nodes carry the kind, the first is
    // returned.
    for (size_t i = 0; i < m_nodes.size(); ++i)
        if (m_nodes[i].Kind == kind)
            return int(i);
    return -1;
}

QByteArrayList TTSA_Contribution_Selection::OfferedTexts() const
{
    QByteArrayList texts;
    for (const TTSA_Selection_Node& node : m_nodes)
        if (node.Kind)
            texts << node.Text;
    return texts;
}

bool TTSA_Contribution_Selection::Choose(int index)
{
    // A refused choice leaves SelectedKind as it was.
    if (index < 0 || index >= int(m_nodes.size()) || !m_nodes[size_t(index)].Kind)
        return false;
    SelectedKind = *m_nodes[size_t(index)].Kind;
    return true;
}

} // namespace tsa
