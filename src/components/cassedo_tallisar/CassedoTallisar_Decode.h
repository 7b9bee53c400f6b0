#pragma once
// The record decoders of a codec unit: the reply handlers hand over the
// record that follows the slot, index or sub-type byte, and the decoder
// stores what it holds in the unit. Each decoder checks the record's length
// first and answers false (nothing changed, one console line) when it is
// short or the number is out of range; true when the record was taken. None
// of them sends anything. Every TCassedoTallisar owns one; the reply
// handlers and tests reach it through unit->Decoder():
//
//   unit->Decoder().ProcessMcuRecord(TCassedoTallisar::McuSlot, record);
#include "cassedo_tallisar/CassedoTallisar.h"

#include <QByteArrayView>

#include <bitset>

class TCassedoTallisar_Decoder {
public:
    explicit TCassedoTallisar_Decoder(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Decoder(const TCassedoTallisar_Decoder&) = delete;
    TCassedoTallisar_Decoder& operator=(const TCassedoTallisar_Decoder&) = delete;

    // (The card records' sizes are those of the unit's uploads.)
    static constexpr int AudioProfileNamesBytes = 525;
    static constexpr int PresetNamesBytes = 5376;
    static constexpr int NamesPerPage = 50;
    // Card records: Slot is the card slot the reply named (the codec record
    // always lands in slot 1, whatever slot it came from).
    bool ProcessMcuRecord(int slot, QByteArrayView record);
    bool ProcessCodecRecord(int slot, QByteArrayView record);
    bool ProcessIPCardRecord(int slot, QByteArrayView record);
    // Presets: Number is the preset the reply named.
    bool ProcessAudioProfile(int number, QByteArrayView record);
    bool ProcessSpeedDial(int number, QByteArrayView record);
    bool ProcessIPProfile(int number, QByteArrayView record);
    // Name pages: audio profiles 0-24 in one page; IP profiles and speed
    // dials in pages 1-6 of 50 names each (page p holds 50 (p - 1) onward).
    bool ProcessAudioProfileNames(QByteArrayView record);
    bool ProcessIPProfileNames(int page, QByteArrayView record);
    bool ProcessSpeedDialNames(int page, QByteArrayView record);
    bool ProcessPortRanges(QByteArrayView record);
    bool ProcessAlgorithmPreferences(QByteArrayView record);
    // Line is the byte the reply carries before the record; all eight lines
    // come in every record.
    bool ProcessSipLineStates(int line, QByteArrayView record);
    // The name page of a sub-type (1-13) and the slot record of a card type
    // go to their decoders; false for what has none.
    bool DecodeNamePage(int subType, QByteArrayView page);
    bool DecodeSlotRecord(int slot, quint8 cardType, QByteArrayView record);

private:
    // True (with one console line) when Record is shorter than Needed.
    bool RefuseRecord(const char* what, QByteArrayView record, int needed) const;
    template <class Preset>
    bool DecodeNamePage(const char* what, int page, QByteArrayView record, Preset& presets);
    // All 256 alarm codes back to "no category".
    void ResetAlarmCodeSeverity();

    TCassedoTallisar& m_unit;
    // Speed dials the unit has sent at least once.
    std::bitset<TCassedoTallisar::PresetTableSize> m_speedDialsReceived;
};
