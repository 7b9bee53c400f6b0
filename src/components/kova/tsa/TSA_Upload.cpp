/*
 * Turns the edited chips into the unit's slot maps and sends them. UploadMaps first runs its
 * refusals, which change nothing on the unit, and only then opens the progress display. The codec
 * cards then configure themselves, both rows are encoded into the E1/T1 block, and that block is
 * committed; if the commit fails, the old maps go back into it. The unit can disappear during a
 * wait, a codec configuration or the commit, so its survival is tested after each of these before
 * it is used again. TTSA_Master::Upload wraps the run and updates the editor's state only on
 * success.
 */
#include "kova/tsa/TSA_Upload.h"

#include "kova/Kova_E1T1_Fields.h"
#include "kova/Kova_Object.h"
#include "platform/Wait_Helper.h"
#include "kova/tsa/TSA_Master.h"
#include "util/Console.h"

#include <QPointer>
#include <algorithm>

namespace tsa {

// The upload step and ProgressTexts both build the text here, so the width measured for the window
// matches what is shown.
QByteArray UploadText::CodecRemoved(int slot)
{
    return "Codec Config Failure - Codec " + QByteArray::number(slot) + " has been REMOVED!! (Ignoring)";
}

QByteArrayList UploadText::ProgressTexts()
{
    // A default-constructed progress supplies the starting text, the same one TProgress shows on
    // creation.
    QByteArrayList texts {TTSA_Upload_Progress().Operation, Configuring, CodecFailure, Uploaded};
    // Every card of a row is numbered (its slot, or a number of its kind's
    // range: one byte); the codec and transport cards sit in slots 1 to 9.
    for (int card = 0; card <= 255; ++card)
        texts << ConfiguringCodec + QByteArray::number(card);
    // Two texts per slot: with the 4 fixed ones and 256 codec numbers the list holds 4 + 256 + 18
    // = 278 entries.
    for (int slot = 1; slot <= 9; ++slot)
        texts << CodecRemoved(slot) << Transmitting + QByteArray::number(slot);
    return texts;
}

namespace {

// Key of the guard UploadMaps takes on the master; while it is held, a second upload of that
// master is refused.
constexpr const char* UploadOperation = "UploadMaps";

// {3, 17} becomes "3, 17"; an empty vector gives an empty text, so callers test for that first
// where it matters.
QByteArray SlotList(const std::vector<int>& numbers)
{
    QByteArrayList texts;
    for (int s : numbers)
        texts << QByteArray::number(s);
    return texts.join(", ");
}

// A J.57 codec card keeps time slot 16 for itself.
bool RowHoldsJ57Card(const TTSA_Master& master, TTSA_Row row)
{
    TKova* unit = master.GetUnit();
    if (!unit)
        return false;
    // Any row other than mTransmit is read as the receive row.
    const TTSA_Contribution_Holder& holder = row == mTransmit ? master.TransmitHolder() : master.ReceiveHolder();
    for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p) {
        const TTSA_Contribution_Card* card = holder.CardAt(p);
        if (!card || !IsAudioKind(card->CardKind))
            continue;
        // A codec card whose configuration the unit does not have counts as not J.57, so slot 16
        // stays reserved for the row.
        const TKova_Codec_Configuration* codec = unit->Model().GetCodecConfiguration(card->CardKind);
        if (codec && codec->Algorithm == 4)
            return true;
    }
    return false;
}

// Sums what the cards ask for, not the chips they got. A card that needs 4 slots but found room
// for 2 still counts 4, so the shortage shows up as overbooking.
int Demand(const TTSA_Contribution_Holder& holder)
{
    int sum = 0;
    for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
        if (const TTSA_Contribution_Card* card = holder.CardAt(p))
            sum += card->RequiredSlots();
    return sum;
}

// With last = 24, positions {25} reads "at position 25" and {25, 26} reads "at positions 25, 26".
QByteArray BeyondText(const char* rowName, const std::vector<int>& positions, int last)
{
    return QByteArray("The ") + rowName + " configuration has time slots beyond the last time slot of this line ("
        + QByteArray::number(last) + ") at position" + (positions.size() > 1 ? "s " : " ") + SlotList(positions)
        + ". Please move or remove them and try again.";
}

// The cards listed here keep their new settings: the upload does not undo them when a later codec
// fails, so the text has to name them.
QByteArray CodecFailureText(int slot, const std::vector<int>& configured)
{
    QByteArray text = QByteArray(UploadText::CodecFailure) + " The codec card in slot " + QByteArray::number(slot)
        + " could not be configured, so the time-slot maps were not uploaded.";
    if (configured.empty())
        return text + " No codec card was configured before it.";
    return text + " Codec cards configured before it: slot" + (configured.size() > 1 ? "s " : " ")
        + SlotList(configured) + ".";
}

// The upload's view of its progress window.
class TProgress {
public:
    // Both the callback and the window it returns may be null; Show then does nothing, so the
    // upload never has to test for a display.
    explicit TProgress(const TTSA_Upload_Host& host)
        : m_display(host.OpenDisplay ? host.OpenDisplay() : nullptr)
    {
        Show();
    }
    void Step(const QByteArray& operation)
    {
        // Capped because the number of steps depends on how many positions are occupied; at 31
        // further steps change only the text.
        m_state.Position = std::min(m_state.Position + 1, TTSA_Upload_Progress::Maximum);
        m_state.Operation = operation;
        Show();
    }
    // Replaces the text without moving the bar, for a notice that belongs to the step already
    // counted.
    void Say(const QByteArray& operation)
    {
        m_state.Operation = operation;
        Show();
    }
    void Done()
    {
        // Jumps to the end whatever number of steps was counted, and is the one place that sets
        // Succeeded.
        m_state.Position = TTSA_Upload_Progress::Maximum;
        m_state.Operation = UploadText::Uploaded;
        m_state.Uploading = false;
        m_state.Succeeded = true;
        Show();
    }
    // Used before an error is reported, so the progress window is gone when the error box opens. A
    // later Show would find no display and do nothing.
    void Close() { m_display.reset(); }

private:
    void Show()
    {
        if (m_display)
            m_display->Show(m_state);
    }
    // Owned here, so every return from UploadMaps closes the window even without a call to Close.
    std::unique_ptr<TTSA_Upload_Display> m_display;
    TTSA_Upload_Progress m_state;
};

} // namespace

int FreeTimeSlots(const TTSA_Master& master, TTSA_Row row)
{
    const TTSA_Reservations reservations = master.Reservations();
    // MaxE1T1Slots is the number of the last slot, so one is added to count slot 0. With a last
    // slot of 31, slots 0 and 16 reserved, no J.57 card and one in-band cell: 32 - 1 - 1 - 1 = 29.
    // The in-band deduction is at least 1 even if the card type lists no cells.
    int free = master.MaxE1T1Slots() + 1;
    if (reservations.ReserveSlot0)
        --free;
    if (reservations.ReserveSlot16 && !RowHoldsJ57Card(master, row))
        --free;
    // The in-band management link takes a cell of each row; a master or
    // slave card keeps two, and its rows show both reserved.
    if (reservations.InbandTimeSlotsPresent)
        free -= std::max(1, int(InBandReservedCells(master.Transport().CardType).size()));
    return free;
}

std::vector<int> ChipsBeyondSlotCount(const TTSA_Transport_Model& view, TTSA_Row row)
{
    std::vector<int> positions;
    for (const TTSA_Chip* chip : view.Chips(row))
        if (!chip->Reserved && chip->Position > view.MaxE1T1Slots())
            positions.push_back(chip->Position);
    // std::unique drops only neighbouring duplicates, so the sort must come first; two chips on 30
    // are then reported once.
    std::sort(positions.begin(), positions.end());
    positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
    return positions;
}

TTSA_Slot_Map EncodeRow(const TTSA_Transport_Model& view, TTSA_Row row, const TTSA_Encode_Context& context)
{
    TTSA_Slot_Map map{};
    std::array<bool, TTSA_Transport_Model::Places> seen{};
    // The first chip in place order decides a position, as FindTimeSlot sees it.
    for (const TTSA_Chip* chip : view.Chips(row)) {
        // The range test comes before the array access, so a chip outside the places is skipped
        // and never used as an index.
        if (chip->Position < 0 || chip->Position >= TTSA_Transport_Model::Places || seen[size_t(chip->Position)])
            continue;
        // Marked before the Reserved test: a reservation that comes first claims its position,
        // which stays zero even if an ordinary chip stands there too.
        seen[size_t(chip->Position)] = true;
        if (!chip->Reserved)
            EncodeMapEntry(*chip, context, map[size_t(chip->Position)]);
    }
    return map;
}

namespace {

// The positions of the stored receive entries of the cross connections
// whose receive card stands in the row (the entries such a card is rebuilt
// from), and which of them a chip has taken since.
struct TCrossConnectReceive {
    std::vector<int> Kept, Taken;
};
TCrossConnectReceive CrossConnectReceive(const TTSA_Slot_Map& stored, const TTSA_Master& master)
{
    // Indexed by GroupID; a card whose group lies outside 0 to 15 is ignored.
    std::array<bool, 16> connected{};
    for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p)
        if (const TTSA_Contribution_Card* card = master.ReceiveHolder().CardAt(p))
            if (card->CardKind == ckCrossConnectRx && card->GroupID >= 0 && card->GroupID < int(connected.size()))
                connected[size_t(card->GroupID)] = true;
    TCrossConnectReceive result;
    // Splits the matching entries by whether an ordinary chip now stands there; a reservation does
    // not count as taking the place. With entries on 5 and 6 and a chip on 6, Kept is {5} and
    // Taken is {6}.
    for (int p = 0; p < int(stored.size()); ++p) {
        const TTSA_Slot_Entry& e = stored[size_t(p)];
        if (e.Owner < LineOneOwnerBase || !connected[size_t(EntryGroup(e))])
            continue;
        const TTSA_Chip* chip = master.Transport().FindTimeSlot(p, mReceive);
        (chip && !chip->Reserved ? result.Taken : result.Kept).push_back(p);
    }
    return result;
}

} // namespace

QByteArray CrossConnectReceiveClashText(const std::vector<int>& positions)
{
    return "The receive configuration uses time slot" + QByteArray(positions.size() > 1 ? "s " : " ")
        + SlotList(positions) + ", which the receive cross connections carry. Please move those time slots and "
        + "try again.";
}

std::vector<int> CrossConnectReceiveClashes(const TTSA_Master& master)
{
    const TKova_E1T1_Configuration* e1 = master.E1T1Configuration();
    if (!e1)
        return {};
    // Must select the same map as rxIndex in UploadMaps, or the clashes would be checked against a
    // map that is not the one written.
    const size_t rx = size_t(MapIndex(master.Line(), true, master.GpiMode == gmAlternate));
    return CrossConnectReceive(e1->SlotMaps[rx], master).Taken;
}

// Call this after EncodeRow has filled the map, as EncodeRow starts from zero. Taken positions are
// left alone and keep the chip's entry.
void KeepCrossConnectReceiveEntries(TTSA_Slot_Map& written, const TTSA_Slot_Map& stored, const TTSA_Master& master)
{
    for (int p : CrossConnectReceive(stored, master).Kept)
        written[size_t(p)] = stored[size_t(p)];
}

TTSA_Encode_Context UploadEncodeContext(const TTSA_Master& master)
{
    TTSA_Encode_Context context;
    // Without an E1/T1 block the context keeps its default card type; UploadMaps refuses that case
    // before it encodes.
    if (const TKova_E1T1_Configuration* e1 = master.E1T1Configuration())
        context.CardType = e1->CardType;
    context.Feature20 = master.Feature20();
    // A 4-wire voice card in voice mode 1 carries no voice channel marker.
    if (TKova* unit = master.GetUnit())
        for (int s = 1; s <= 6; ++s)
            if (const TKova_Voice_Configuration* voice = unit->Model().GetVoiceConfiguration(s))
                context.VoiceMarkerSuppressed[size_t(s)] = voice->CardType == 23 && voice->VoiceMode == 1;
    return context;
}

TTSA_Upload_Result UploadMaps(TTSA_Master& master, const TTSA_Upload_Host& host)
{
    TTSA_Upload_Result result;
    // Records the text, shows it in the host's box or else on the console, and returns a copy of
    // the result, so a refusal is a single return statement.
    const auto report = [&](const QByteArray& text) {
        result.Error = text;
        if (host.ShowError)
            host.ShowError(text);
        else
            Console().AddError(text);
        return result;
    };
    platform::TOperationGuard guard(&master, UploadOperation);
    if (!guard.Acquired()) {
        // Bypasses report, so this refusal reaches the console but not the host's error box.
        result.Error = "An upload of the time slots is already running.";
        Console().AddError(result.Error);
        return result;
    }
    TKova* unit = master.GetUnit();
    if (!unit)
        return report("There is no Kova to upload the time slots to.");
    // Nothing is touched for a unit that could never take the maps.
    if (unit->IsEmulated())
        return report(UploadText::Emulated);
    // Demand may equal the free slots: with 29 free, 29 passes and 30 is refused.
    if (Demand(master.TransmitHolder()) > FreeTimeSlots(master, mTransmit))
        return report(UploadText::TransmitOverBooked);
    if (Demand(master.ReceiveHolder()) > FreeTimeSlots(master, mReceive))
        return report(UploadText::ReceiveOverBooked);
    if (!master.E1T1Configuration())
        return report(UploadText::NoE1T1);
    // A chip beyond a reduced slot count would not reach the card.
    QByteArrayList beyond;
    // Both rows are examined before reporting, so one message can name the transmit and the
    // receive positions together.
    for (TTSA_Row row : {mTransmit, mReceive}) {
        const std::vector<int> positions = ChipsBeyondSlotCount(master.Transport(), row);
        if (!positions.empty())
            beyond << BeyondText(row == mTransmit ? "transmit" : "receive", positions, master.MaxE1T1Slots());
    }
    if (!beyond.isEmpty())
        return report(beyond.join(' '));
    // A chip on a time slot of a receive cross connection would cut it.
    if (const std::vector<int> clashes = CrossConnectReceiveClashes(master); !clashes.empty())
        return report(CrossConnectReceiveClashText(clashes));

    const int slot = master.TransportCardSlotID();
    // QPointer becomes null when the unit is destroyed, while the raw pointer would dangle. After
    // each pause, ConfigureCard or commit, test alive before using unit.
    QPointer<TKova> alive(unit);
    TProgress progress(host);
    // Returns whether the unit survived the wait; on false the caller must leave through unitGone.
    const auto pause = [&](int steps) {
        platform::TWaitHelper::Pause(UploadStepMs, steps, &master);
        return !alive.isNull();
    };
    // Touches neither the unit nor its maps, since both may be gone, and reports to the console
    // only.
    const auto unitGone = [&] {
        progress.Close();
        result.Error = "The Kova went away during the upload of the time slots.";
        Console().AddError(result.Error);
        return result;
    };

    // The codec cards send their own settings first, the receive row's first.
    for (TTSA_Contribution_Holder* holder : {&master.ReceiveHolder(), &master.TransmitHolder()}) {
        for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p) {
            // An empty position takes one step and an occupied one two, the second naming the
            // card's slot whatever its kind.
            progress.Step(UploadText::Configuring);
            TTSA_Contribution_Card* card = holder->CardAt(p);
            if (!card)
                continue;
            const int cardSlot = card->SlotID;
            progress.Step(UploadText::ConfiguringCodec + QByteArray::number(cardSlot));
            if (!IsAudioKind(card->CardKind))
                continue;
            // A removed codec is no failure: it is announced and skipped, and its chips are still
            // encoded below because EncodeRow reads the row and not the cards.
            if (!unit->HasCard(card->CardKind)) {
                progress.Say(UploadText::CodecRemoved(cardSlot));
                if (!pause(ShortUploadPause))
                    return unitGone();
                continue;
            }
            const bool configured = card->ConfigureCard();
            if (!alive)
                return unitGone();
            if (!configured) {
                progress.Say(UploadText::CodecFailure);
                if (!pause(LongUploadPause))
                    return unitGone();
                progress.Close();
                // The step text was the operator's notice; the console keeps
                // which cards were configured before it.
                result.Error = CodecFailureText(cardSlot, result.ConfiguredCodecs);
                Console().AddError(result.Error);
                return result;
            }
            // A codec that stands in both rows is configured twice but listed once, at its first
            // success.
            if (std::find(result.ConfiguredCodecs.begin(), result.ConfiguredCodecs.end(), cardSlot)
                == result.ConfiguredCodecs.end())
                result.ConfiguredCodecs.push_back(cardSlot);
        }
    }

    // The block may have been replaced while the codec cards committed.
    TKova_E1T1_Configuration* e1 = master.E1T1Configuration();
    if (!e1) {
        progress.Close();
        return report(UploadText::NoE1T1);
    }
    const bool alternate = master.GpiMode == gmAlternate;
    const size_t txIndex = size_t(MapIndex(master.Line(), false, alternate));
    const size_t rxIndex = size_t(MapIndex(master.Line(), true, alternate));
    // Copies, not references: the block is overwritten just below, and these values serve both the
    // rollback and the cross-connection entries.
    const TTSA_Slot_Map oldTx = e1->SlotMaps[txIndex], oldRx = e1->SlotMaps[rxIndex];
    const bool oldTenChannelAux = e1->TenChannelAux;
    const TTSA_Encode_Context context = UploadEncodeContext(master);
    e1->SlotMaps[txIndex] = EncodeRow(master.Transport(), mTransmit, context);
    e1->SlotMaps[rxIndex] = EncodeRow(master.Transport(), mReceive, context);
    // Needs oldRx because the block's own receive map has just been replaced by the encoded one.
    KeepCrossConnectReceiveEntries(e1->SlotMaps[rxIndex], oldRx, master);
    // Recomputed from scratch, so the flag also drops when no aux card of type 11 is left.
    e1->TenChannelAux = false;
    for (int s = 1; s <= 6; ++s)
        if (const TKova_Aux_Configuration* aux = unit->Model().GetAuxConfiguration(s); aux && aux->CardType == 11)
            e1->TenChannelAux = true;

    progress.Step(UploadText::Transmitting + QByteArray::number(slot));
    // Sends the block as changed above, so the maps and the flag must be in place before this
    // call.
    const TKova_Commit_Outcome outcome = unit->CommitConfiguration(slot, false);
    if (!alive)
        return unitGone();
    if (outcome.FailedCheck != 0 || !outcome.Sent) {
        // The unit object keeps the maps the rack has.
        if (TKova_E1T1_Configuration* now = master.E1T1Configuration()) {
            // Restored through a freshly fetched pointer, since the commit may have replaced the
            // block e1 pointed to.
            now->SlotMaps[txIndex] = oldTx;
            now->SlotMaps[rxIndex] = oldRx;
            now->TenChannelAux = oldTenChannelAux;
        }
        progress.Close();
        QByteArray text = "The time-slot maps were not sent to the E1T1 card in slot " + QByteArray::number(slot)
            + ".";
        if (!outcome.Error.isEmpty())
            text += " " + outcome.Error;
        if (!result.ConfiguredCodecs.empty())
            text += " Codec cards configured: slot" + QByteArray(result.ConfiguredCodecs.size() > 1 ? "s " : " ")
                + SlotList(result.ConfiguredCodecs) + ".";
        return report(text);
    }

    progress.Done();
    platform::TWaitHelper::ProcessMessages(&master);
    // The result is ignored because the unit is not used again; the maps are out even if it
    // vanishes during this wait.
    pause(ShortUploadPause);
    progress.Close();
    result.Uploaded = true;
    return result;
}

TTSA_Upload_Result TTSA_Master::Upload(const TTSA_Upload_Host& host)
{
    const TKova_E1T1_Configuration* e1 = E1T1Configuration();
    // Read before UploadMaps runs, so the block may change or disappear during the upload without
    // affecting the value remembered.
    const uint8_t auxMode = e1 ? e1t1::AuxMode(*e1) : m_savedAuxMode;
    TTSA_Upload_Result result = UploadMaps(*this, host);
    // A refused or failed upload leaves the editor changed, and a revert
    // still gives the unit back the aux mode of the last upload.
    if (result.Uploaded) {
        m_savedAuxMode = auxMode;
        Changed = false;
    }
    return result;
}

} // namespace tsa
