// The status reply of a Kova rack: the ten card records decoded into the
// unit's status records, and the status panels that report the card alarms
// to the Current Alarms list on every sixth reply.
#include "kova/Kova_Object.h"
#include "kova/Kova_Codec_Tables.h"
#include "util/Bits.h"

#include "util/Console.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace {

// One alarm condition of a status panel: its text and code, and whether it
// is raised in the current flags.
struct TAlarmReport {
    // A reference, not a copy: the alarm batch keeps the address of this text, so it has to
    // outlive the rows array. The panels ensure that by declaring their texts as function-local
    // statics.
    const QByteArray& Text;
    quint8 Code;
    bool Raised;
};

// Card type display names as shared texts, so a report allocates nothing.
const QByteArray& CardTypeNameOf(quint8 type)
{
    // Built once, on the first call, with one entry for each value a quint8 can take, so the index
    // needs no range check. The returned reference stays valid for the batch to point at.
    static const std::array<QByteArray, 256> names = [] {
        std::array<QByteArray, 256> n;
        for (int i = 0; i < 256; ++i)
            TKova_Card_Model::GetCardTypeName(quint8(i), n[size_t(i)]);
        return n;
    }();
    return names[type];
}


#define ALARM_TEXT(name, text) static const QByteArray name = QByteArrayLiteral(text)

} // namespace

// ---- Parse ---------------------------------------------------------------------------------

bool TKova::ParseStatusPayload(QByteArrayView payload, TKova_Wire_Status& wire, QByteArray& error)
{
    // The length checks come before the first write, so a refused payload leaves the card records
    // as they were. 90 bytes, for example, split into ten records but fail the test by 4.
    const qsizetype r = payload.size();
    if (r == 0) {
        // Nothing to read: applying it would show every card as removed.
        error = "Empty status reply";
        return false;
    }
    if (r % 10 != 0) {
        error = "Card Struct Boundary Error";
        return false;
    }
    if (r % 4 != 0) {
        error = "Card Struct Not Divisible By 4";
        return false;
    }
    // Each record is brought to 20 bytes. A 240-byte reply has 24 per record, of which the first
    // 20 are kept; a 120-byte reply has 12, and the remaining 8 stay zero from this fill. The
    // copy's stride of 20 must agree with TKova_Card_Status::Size, used below.
    wire.fill(0);
    const qsizetype recordLength = r / 10;
    const qsizetype readLength = std::min<qsizetype>(20, recordLength);
    for (int slot = 0; slot < 10; ++slot)
        std::memcpy(wire.data() + slot * 20, payload.data() + slot * recordLength, size_t(readLength));

    TKova_Card_Status_Records& records = CardStatusRecords();
    for (int slot = 0; slot < 10; ++slot) {
        const QByteArrayView w(wire.data() + slot * TKova_Card_Status::Size, TKova_Card_Status::Size);
        TKova_Card_Status& s = records[size_t(slot)];
        if (IsJpeg2000StatusType(uint8_t(w[KovaCardStatusWire::CardType.Offset]))) {
            // A JPEG2000 card's record is kept as it came.
            TKova_Card_Status::FromBytes(w, s);
            continue;
        }
        // The spare bytes come only with a JPEG2000 card's record.
        const auto spare = s.Spare;
        s = TKova_Card_Status::FromWire(w);
        s.Spare = spare;
    }
    return true;
}

// Turns the payload into card records first, because the panels work from those records, then runs
// the panels with their alarms gathered in one batch, and last hands the aligned bytes to the
// view. A refused reply ends after the console line: no panel runs and the report countdown does
// not move.
void TKova::HandleStatusReply(TDatagramStream& stream)
{
    TKova_Wire_Status wire;
    QByteArray error;
    const bool ok = ParseStatusPayload(QByteArrayView(stream.Current(), stream.Remaining()), wire, error);
    stream.Skip(stream.Remaining());
    if (!ok) {
        Console().AddError("Kova status reply from " + IPAddress() + ": " + error);
        return;
    }
    TUnitModelBase::HandleStatusReply(stream);

    // A transport slot that has lost its card forgets its last words. A card fitted later with a
    // non-zero status word then counts as changed, and its panel is shown even if another slot is
    // selected.
    for (int slot : { 7, 8 }) {
        if (CardStatus(slot).Present == 0) {
            m_lastIPStatusWord[size_t(slot - 7)] = 0;
            m_lastGpiWord[size_t(slot - 7)] = 0;
        }
    }
    // A selected slot whose card is gone gives way to slot 9, the MCU's. This comes before the
    // panels because the transport panel asks the view which slot is selected.
    if (m_kovaView) {
        const int selected = m_kovaView->SelectedSlot();
        if (selected >= 1 && selected <= 9 && CardStatus(selected).Present == 0)
            m_kovaView->SelectSlot(9);
    }

    // The batch lives on this stack frame, so m_alarmBatch must be set back before the method
    // returns. Until then ReportSlotAlarm queues into it instead of reporting at once.
    TAlarmBatch batch;
    TAlarmBatch* const outer = std::exchange(m_alarmBatch, &batch);
    ShowMCUStatus();
    for (int slot : { 7, 8 }) {
        const quint8 type = CardStatus(slot).CardType;
        if (IsE1T1CardType(type))
            ShowE1T1Status(slot);
        else if (IsIPCardType(type))
            ShowIPTransportStatus(slot);
    }

    FlushAlarmBatch();

    for (int slot = 1; slot <= 6; ++slot) {
        const quint8 type = CardStatus(slot).CardType;
        if (IsCodecCardType(type) || type == 23)
            ShowCodecStatus(slot);
    }
    for (int slot = 1; slot <= 6; ++slot) {
        const TKova_Card_Status& s = CardStatus(slot);
        if (s.Present == 0)
            continue;
        switch (s.CardType) {
        case 11: ShowAux10ChIOCardStatus(slot); break;
        case 19:
        case 20: ShowAux5ChIOCardStatus(slot); break;
        case 24:
        case 25: ShowVoiceCardStatus(slot); break;
        case 26:
        case 27: ShowJPEG2000Status(slot); break;
        default: break;
        }
    }
    // Has to run while m_alarmBatch still points at the local batch; reports left in it after the
    // pointer is set back would be lost.
    FlushAlarmBatch();
    m_alarmBatch = outer;

    // Counts through 0 and then wraps, so a cycle takes AlarmReportPeriod + 1 replies: a period of
    // 5 gives 5, 4, 3, 2, 1, 0 and 5 again. The step comes after the panels, so the counter holds
    // still while they run.
    if (--m_alarmReportCountdown < 0)
        m_alarmReportCountdown = AlarmReportPeriod;

    if (m_kovaView)
        m_kovaView->StatusReceived(wire);
}

quint16 TKova::LastIPStatusWord(int slot) const
{
    return (slot == 7 || slot == 8) ? m_lastIPStatusWord[size_t(slot - 7)] : 0;
}

quint16 TKova::LastGpiWord(int slot) const
{
    return (slot == 7 || slot == 8) ? m_lastGpiWord[size_t(slot - 7)] : 0;
}

void TKova::SetLastGpiWord(int slot, quint16 word)
{
    if (slot == 7 || slot == 8)
        m_lastGpiWord[size_t(slot - 7)] = word;
}

// ---- Alarm reports --------------------------------------------------------------------------

// Inside a status reply the texts are the panels' shared ones, which outlive
// the batch.
void TKova::ReportSlotAlarm(int slot, const QByteArray& slotName, int code, const QByteArray& text, bool raised)
{
    if (!m_alarmBatch) {
        ReportUnitAlarm(slot, slotName, code, text, raised);
        return;
    }
    // A full batch is sent early and refilled, so no report is dropped however many the panels
    // add. Only the addresses of the two texts are stored. The code is narrowed to eight bits and
    // must stay below 256; the highest used here is 169.
    if (m_alarmBatch->Count == int(m_alarmBatch->Reports.size()))
        FlushAlarmBatch();
    m_alarmBatch->Reports[size_t(m_alarmBatch->Count++)] = { slot, quint8(code), raised, &slotName, &text };
}

void TKova::FlushAlarmBatch()
{
    if (!m_alarmBatch || m_alarmBatch->Count == 0)
        return;
    // The count is cleared before the reports go out, so a call that throws does not leave them
    // queued for a second sending.
    const int count = std::exchange(m_alarmBatch->Count, 0);
    ReportUnitAlarms(m_alarmBatch->Reports.data(), count);
}

// Passes on every row, raised or not, so a condition that has ended is reported with raised false.
// The rows may be a local array of the panel, since only the texts they refer to are kept.
template <size_t N>
static void ReportAll(TKova& unit, int slot, const QByteArray& slotName, const std::array<TAlarmReport, N>& rows,
    void (TKova::*report)(int, const QByteArray&, int, const QByteArray&, bool))
{
    for (const TAlarmReport& row : rows)
        (unit.*report)(slot, slotName, row.Code, row.Text, row.Raised);
}

// A panel that fails writes a console line and goes on: the next status
// reply tries again.
#define PANEL_GUARD_BEGIN try {
// The handler keeps one failing panel from skipping those after it, and from leaving
// HandleStatusReply while m_alarmBatch still points at the local batch. It catches what derives
// from std::exception; __func__ puts the panel method's name in the line.
#define PANEL_GUARD_END                                                                                                \
    }                                                                                                                  \
    catch (const std::exception& e)                                                                                    \
    {                                                                                                                  \
        Console().AddError("Status of " + IPAddress() + " not shown (" + __func__ + "): " + e.what());                \
    }

void TKova::ShowMCUStatus()
{
    PANEL_GUARD_BEGIN
    if (ReportingAlarms()) {
        ALARM_TEXT(fan, "Fan Alarm");
        ALARM_TEXT(psu1, "PSU Alarm 1");
        ALARM_TEXT(psu2, "PSU Alarm 2");
        ALARM_TEXT(backup, "Backup Active");
        // The MCU's record is slot 9, but its alarms are filed under the name of card type 0.
        // Flags of 0x48 have bits 3 and 6 set, so Fan Alarm and Backup Active are raised and both
        // PSU rows report false.
        const quint8 f = CardStatus(9).StatusFlags;
        const std::array<TAlarmReport, 4> rows { {
            { fan, 17, IsBitSet(f, 3) },
            { psu1, 21, IsBitSet(f, 4) },
            { psu2, 23, IsBitSet(f, 5) },
            { backup, 35, IsBitSet(f, 6) },
        } };
        ReportAll(*this, 9, CardTypeNameOf(0), rows, &TKova::ReportSlotAlarm);
    }
    if (m_kovaView)
        m_kovaView->ShowStatus(TKova_Status_Panel::MCU, 9);
    PANEL_GUARD_END
}

void TKova::ShowE1T1Status(int slot)
{
    PANEL_GUARD_BEGIN
    const TKova_Card_Status& s = CardStatus(slot);
    if (ReportingAlarms()) {
        ALARM_TEXT(los1, "LOS (Line 1)");
        ALARM_TEXT(lof1, "LOF (Line 1)");
        ALARM_TEXT(ais1, "AIS (Line 1)");
        ALARM_TEXT(rai1, "RAI (Line 1)");
        ALARM_TEXT(tber, "T+BER");
        ALARM_TEXT(tber1, "T+BER (Line 1)");
        ALARM_TEXT(los2, "LOS (Line 2)");
        ALARM_TEXT(lof2, "LOF (Line 2)");
        ALARM_TEXT(ais2, "AIS (Line 2)");
        ALARM_TEXT(rai2, "RAI (Line 2)");
        ALARM_TEXT(tber2, "T+BER (Line 2)");
        ALARM_TEXT(los3, "LOS (Line 3)");
        ALARM_TEXT(lof3, "LOF (Line 3)");
        ALARM_TEXT(ais3, "AIS (Line 3)");
        ALARM_TEXT(backup, "Backup Enabled");
        const quint8 a = s.StatusFlags, b = s.Indicator1, c = s.Indicator2;
        const QByteArray& name = CardTypeNameOf(s.CardType);
        if (s.CardType >= 13 && s.CardType <= 16) {
            const std::array<TAlarmReport, 14> rows { {
                { los1, 10, IsBitSet(a, 7) },
                { lof1, 8, IsBitSet(a, 5) },
                { ais1, 9, IsBitSet(a, 6) },
                { rai1, 7, IsBitSet(a, 4) },
                { tber1, 5, IsBitSet(a, 0) },
                { los2, 16, IsBitSet(c, 7) },
                { lof2, 6, IsBitSet(c, 5) },
                { ais2, 15, IsBitSet(c, 6) },
                { rai2, 25, IsBitSet(c, 4) },
                { tber2, 29, IsBitSet(c, 0) },
                { los3, 28, IsBitSet(a, 3) },
                { lof3, 26, IsBitSet(a, 1) },
                { ais3, 27, IsBitSet(a, 2) },
                { backup, 133, IsBitSet(b, 4) },
            } };
            ReportAll(*this, slot, name, rows, &TKova::ReportSlotAlarm);
        } else {
            const std::array<TAlarmReport, 8> rows { {
                { los1, 10, IsBitSet(a, 7) },
                { lof1, 8, IsBitSet(a, 5) },
                { ais1, 9, IsBitSet(a, 6) },
                { rai1, 7, IsBitSet(a, 4) },
                { tber, 5, IsBitSet(a, 0) },
                { los3, 28, IsBitSet(a, 3) },
                { lof3, 26, IsBitSet(a, 1) },
                { ais3, 27, IsBitSet(a, 2) },
            } };
            ReportAll(*this, slot, name, rows, &TKova::ReportSlotAlarm);
        }
    }
    if (m_kovaView)
        m_kovaView->ShowStatus(TKova_Status_Panel::E1T1, slot);
    PANEL_GUARD_END
}

void TKova::ShowIPTransportStatus(int slot)
{
    PANEL_GUARD_BEGIN
    const TKova_Card_Status& s = CardStatus(slot);
    if (ReportingAlarms()) {
        ALARM_TEXT(jitter, "Jitter Exceeding Tolerance");
        ALARM_TEXT(sequence, "Large Sequence Error");
        ALARM_TEXT(misconfig, "Audio Misconfiguration");
        ALARM_TEXT(vcxo, "VCXO Fallback Active");
        ALARM_TEXT(pll, "External Clock PLL Lock Lost");
        ALARM_TEXT(reference, "IP Loss of reference stream");
        ALARM_TEXT(backupReference, "IP Loss of backup reference stream");
        ALARM_TEXT(port0, "Loss of IP Physical Port 0");
        ALARM_TEXT(port1, "Loss of IP Physical Port 1");
        ALARM_TEXT(transmit, "IP Transmit Inactive");
        ALARM_TEXT(receive, "IP Receive Inactive");
        ALARM_TEXT(drop, "IP Packet Drop");
        const quint8 f1 = s.StatusFlags, f2 = s.ExtraStatus2, f3 = s.ExtraStatus1;
        const quint16 w = s.StatusWord;
        // Each port has a two-bit field in the status word, bits 14-15 for port 0 and 6-7 for port
        // 1, and only the value 2 raises its alarm: 0x8000 does for port 0, 0xC000 gives 3 and
        // does not. Two rows share code 35, so the text has to tell them apart.
        const std::array<TAlarmReport, 12> rows { {
            { jitter, 96, IsBitSet(f3, 2) },
            { sequence, 35, IsBitSet(f3, 5) },
            { misconfig, 35, IsBitSet(f3, 3) },
            { vcxo, 95, IsBitSet(f1, 7) },
            { pll, 94, IsBitSet(f1, 6) },
            { reference, 134, IsBitSet(f1, 3) },
            { backupReference, 135, IsBitSet(f2, 0) },
            { port0, 92, ((w >> 14) & 3) == 2 },
            { port1, 100, ((w >> 6) & 3) == 2 },
            { transmit, 141, IsBitSet(f3, 0) },
            { receive, 140, IsBitSet(f3, 1) },
            { drop, 101, IsBitSet(f3, 4) },
        } };
        ReportAll(*this, slot, CardTypeNameOf(s.CardType), rows, &TKova::ReportSlotAlarm);
    }
    // The old word is compared before it is overwritten. The selected slot's panel is refreshed on
    // each reply, another slot's only when its word changed. The index has no range check of its
    // own, so slot must be 7 or 8.
    const bool changed = m_lastIPStatusWord[size_t(slot - 7)] != s.StatusWord;
    m_lastIPStatusWord[size_t(slot - 7)] = s.StatusWord;
    if (m_kovaView && (changed || m_kovaView->SelectedSlot() == slot))
        m_kovaView->ShowStatus(TKova_Status_Panel::IPTransport, slot);
    PANEL_GUARD_END
}

void TKova::ShowCodecStatus(int slot)
{
    PANEL_GUARD_BEGIN
    if (AutoDetectMode())
        return;
    const TKova_Card_Status& s = CardStatus(slot);
    // In the front panel's phase-locked group of slots 1-3 the flags are
    // the group's (those of the slot, slot 2 and slot 3), for the reports
    // as for the panel's lamps; the reference clock bit stays the slot's own.
    const KovaCodec::TFlags flags = KovaCodec::StatusFlags(m_model, slot, m_kovaView && m_kovaView->PhaseLockOn());
    const quint8 f1 = flags.F1, f2 = flags.F2, f3 = flags.F3;
    const bool r = IsBitSet(s.StatusFlags, 2);
    if (ReportingAlarms()) {
        ALARM_TEXT(audioD, "Audio Alarm Ch D");
        ALARM_TEXT(audioC, "Audio Alarm Ch C");
        ALARM_TEXT(audioB, "Audio Alarm Ch B");
        ALARM_TEXT(audioA, "Audio Alarm Ch A");
        ALARM_TEXT(pll, "Codec Pll Unlock Alarm");
        ALARM_TEXT(inputAB, "Loss of Digital Input A & B");
        ALARM_TEXT(inputCD, "Loss of Digital Input C & D");
        ALARM_TEXT(reference, "Loss of Digital Reference");
        ALARM_TEXT(refClock, "Reference Clock Failed");
        ALARM_TEXT(input, "Loss of Digital Input");
        ALARM_TEXT(syncA, "Sync A Failure");
        ALARM_TEXT(syncB, "Sync B Failure");
        ALARM_TEXT(syncC, "Sync C Failure");
        ALARM_TEXT(syncD, "Sync D Failure");
        const QByteArray& name = CardTypeNameOf(s.CardType);
        // The kind of codec comes from the slot's configuration, not from the status record.
        // Without a codec configuration type is -1: the reference clock row is still reported, the
        // digital input and digital reference rows are not.
        const auto* codec = std::get_if<TKova_Codec_Configuration>(&m_model.Configuration(slot));
        const int type = codec ? codec->CardType : -1;
        const std::array<TAlarmReport, 5> first { {
            { audioD, 14, IsBitSet(f1, 7) },
            { audioC, 13, IsBitSet(f1, 6) },
            { audioB, 12, IsBitSet(f1, 5) },
            { audioA, 11, IsBitSet(f1, 4) },
            { pll, 169, IsBitSet(f2, 0) },
        } };
        ReportAll(*this, slot, name, first, &TKova::ReportSlotAlarm);
        // Bit 1 of the flags changes meaning with the type: loss of the digital reference for type
        // 2, of inputs C & D for type 1, and of the single input for type 3, which files it under
        // code 58 instead of 59.
        if (type == 2) {
            ReportSlotAlarm(slot, name, 58, inputAB, IsBitSet(f1, 2));
            ReportSlotAlarm(slot, name, 59, reference, IsBitSet(f1, 1));
        } else if (type == 1) {
            ReportSlotAlarm(slot, name, 58, inputAB, IsBitSet(f1, 2));
            ReportSlotAlarm(slot, name, 59, inputCD, IsBitSet(f1, 1));
        }
        if (type != 1)
            ReportSlotAlarm(slot, name, 35, refClock, r);
        if (type == 3)
            ReportSlotAlarm(slot, name, 58, input, IsBitSet(f1, 1));
        const std::array<TAlarmReport, 4> sync { {
            { syncA, 50, IsBitSet(f1, 0) },
            { syncB, 51, IsBitSet(f1, 3) },
            { syncC, 52, IsBitSet(f3, 0) },
            { syncD, 53, IsBitSet(f3, 1) },
        } };
        ReportAll(*this, slot, name, sync, &TKova::ReportSlotAlarm);
    }
    if (m_kovaView)
        m_kovaView->ShowStatus(TKova_Status_Panel::Codec, slot);
    PANEL_GUARD_END
}

// The aux and voice cards report their I/O board: missing, and for the aux
// cards also the wrong kind fitted.
void TKova::ShowIOCardStatus(TKova_Status_Panel panel, int slot, bool wrongCardAlarm)
{
    PANEL_GUARD_BEGIN
    if (ReportingAlarms()) {
        ALARM_TEXT(missing, "Missing I/O card");
        ALARM_TEXT(wrong, "Wrong I/O card");
        const TKova_Card_Status& s = CardStatus(slot);
        const QByteArray& name = CardTypeNameOf(s.CardType);
        // StatusFlags is taken as a number here, not bit by bit. Both rows share code 35 and
        // differ only in their text.
        ReportSlotAlarm(slot, name, 35, missing, s.StatusFlags != 0);
        if (wrongCardAlarm)
            ReportSlotAlarm(slot, name, 35, wrong, s.StatusFlags == 2);
    }
    if (m_kovaView)
        m_kovaView->ShowStatus(panel, slot);
    PANEL_GUARD_END
}

void TKova::ShowAux10ChIOCardStatus(int slot) { ShowIOCardStatus(TKova_Status_Panel::Aux10Ch, slot, true); }
void TKova::ShowAux5ChIOCardStatus(int slot) { ShowIOCardStatus(TKova_Status_Panel::Aux5Ch, slot, true); }
void TKova::ShowVoiceCardStatus(int slot) { ShowIOCardStatus(TKova_Status_Panel::Voice, slot, false); }

void TKova::ShowJPEG2000Status(int slot)
{
    PANEL_GUARD_BEGIN
    if (m_kovaView)
        m_kovaView->ShowStatus(TKova_Status_Panel::JPEG2000, slot);
    PANEL_GUARD_END
}
#undef ALARM_TEXT
#undef PANEL_GUARD_BEGIN
#undef PANEL_GUARD_END
