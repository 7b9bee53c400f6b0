#pragma once
// The unit's side of the audio, aux and profile edits, and the rules of the
// codec unit window's audio, alarm and aux pages. The rules are plain
// functions of the unit's codes: the clip level lists, the audio activity
// thresholds and their lists, the algorithms ISDN cannot carry, the aux data
// and relay mode codes (which use opposite codes for "IP" and "Embedded"),
// the baud rate items, which aux choices the unit's state allows and which
// loop-back choices the primary mode allows. The window fills and reads its
// controls with them; nothing here holds a widget.
//
// The edits are the unit's TCassedoTallisar_Audio_Editor, reached through
// unit->AudioEdit():
//
//   unit->AudioEdit().EditCodecRecord("Time-out edit", [](auto& c) { c.InputSilenceTimeout = 10; });
#include "cassedo_tallisar/CassedoTallisar_Records.h"

#include <QByteArray>
#include <QList>

#include <functional>

class TCassedoTallisar;

namespace CassedoTallisarAudio {

// The clip level list of a governing impedance: 0 gives the 49 entries
// "24 dB" down to "0 dB", 1 the 49 entries "18 dB" down to "-6 dB", in
// steps of 0.5 dB; any other impedance an empty list.
inline constexpr int ClipLevelCount = 49;
QList<QByteArray> ClipLevelItems(int impedance);
// The entry chosen when the level shown before is not in the new list:
// "18 dB" of either list (12 for impedance 0, 0 for 1), else -1.
int DefaultClipLevelIndex(int impedance);

// Audio activity thresholds are stored as 8 minus the list position.
inline constexpr int ThresholdFromIndex(int index) { return 8 - index; }
inline constexpr int IndexFromThreshold(int threshold) { return 8 - threshold; }
// The nine threshold items in dBFs ("-18" .. "-42") or dBu ("0" .. "-24").
QList<QByteArray> AudioActivityItems(bool dBFs);
// The time-outs of silence and output activity, in seconds.
inline constexpr int MinimumActivityTimeout = 4;
inline constexpr int MaximumActivityTimeout = 250;
inline constexpr int MinimumSwitchoverSeconds = 5;
inline constexpr int MaximumSwitchoverSeconds = 30;

// Algorithms an ISDN line cannot carry: 6, 8, 9, 14-17 and 19-21.
bool IsIsdnIncompatibleAlgorithm(int algorithm);
// The Pellaro carries at most this many ISDN channels.
inline constexpr int PellaroIsdnChannels = 4;

// "Aux Data": "Off" 0, "Embedded Aux Data" 2, "IP Aux Data" 1.
int AuxDataModeOfIndex(int index);
int AuxDataIndexOfMode(int mode);
// "Relay Mode": "Off" 0, "Embedded" 1, "IP" 2.
int RelayModeOfIndex(int index);
int RelayIndexOfMode(int mode);
// "Aux Data Baud Rate": item 0 "115200" (code 9) .. item 9 "1200" (code 0).
extern const char* const BaudRateItems[10];
inline constexpr int BaudCodeOfIndex(int index) { return 9 - index; }
// The item of a baud code; -1 (no item) for a code above 9.
int BaudIndexOfCode(int code);
// Relay check boxes carry Tags 0-6; any other Tag names no relay.
inline constexpr int RelayCount = 7;

// Which aux choices the unit's state allows. Algorithm is the codec's
// current algorithm, PrimaryMode the MCU record's, LinearInIP whether the
// unit runs linear audio over IP.
struct TAuxChoices {
    bool IPAuxData = false;         // "IP Aux Data"
    bool EmbeddedAuxData = false;   // "Embedded Aux Data"
    bool BaudRates = false;         // the baud rate group
    bool FastBaudRates = false;     // its six fastest items, 115200 .. 14400
    bool Re66x = false;
    bool IPRelays = false;          // the "IP" relay mode
    bool EmbeddedRelays = false;    // the "Embedded" relay mode
};
TAuxChoices AuxChoices(const TCassedoTallisar_Aux_Configuration& aux, int algorithm, int primaryMode,
    bool linearInIP, bool supportsSevenOptos);
// "4 Optos" / "7 Optos" can be chosen: IP relays, or embedded relays with an
// algorithm that carries them.
bool OptoCountChoiceEnabled(int relayMode, int algorithm);
// Relays and optos 2 to 4 take part: always without the seven-opto option,
// else only with seven optos chosen.
bool RelayOptosEnabled(bool supportsSevenOptos, int sevenOptos);

// The loop-back choices the primary mode allows: local for modes 1-4,
// remote for any mode but stand-by; neither while the other loop-back runs.
void LoopbackChoices(int primaryMode, int audioLoopback, bool& local, bool& remote);
// The item of the three-item loop-back group for a stored value: the value
// below the count, item 0 for 3, item 1 for 4, the last for anything larger.
int LoopbackItemIndex(int value, int itemCount);

} // namespace CassedoTallisarAudio

// The edits of the window showing a codec unit: its records one edit at a
// time and the audio profile editor's selection and change notes.
class TCassedoTallisar_Audio_Editor {
public:
    explicit TCassedoTallisar_Audio_Editor(TCassedoTallisar& unit) : m_unit(unit) { }
    TCassedoTallisar_Audio_Editor(const TCassedoTallisar_Audio_Editor&) = delete;
    TCassedoTallisar_Audio_Editor& operator=(const TCassedoTallisar_Audio_Editor&) = delete;

    // One edit of a held record from the window showing this unit: a fresh
    // copy, Change, and the copy stored back through the record's setter
    // (section flag, modified state). False, with Change not run and nothing
    // stored, without the record, without a window showing the unit (codec
    // and aux), while a received configuration is being stored (a window
    // fill), or for a read-only user or view or a remote lock-out (a console
    // line names Operation).
    bool EditCodecRecord(const char* operation,
        const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& change);
    bool EditAuxRecord(const char* operation, const std::function<void(TCassedoTallisar_Aux_Configuration&)>& change);
    bool EditMcuRecord(const char* operation, const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change);
    // True, with a console line, when the window's audio profile editor may
    // not change the unit: a read-only user or view or a remote lock-out.
    bool RefuseProfileEdit(const char* operation) const;

    // The audio profile editor of the window (the Audio Profiles page).
    // Selects profile Number (0-24) for the page (the unit's
    // SelectAudioProfileForEdit) and remembers it.
    void ShowAudioProfileNumber(int number);
    int LastAudioProfileNumber = -1;
    // The editor's changes. Each does nothing while the unit is
    // ShowingIPProfile or when refused (RefuseProfileEdit); the first four
    // show what follows from the change, and all but the IMUX change mark
    // the shown profile as edited (PendingAudioProfileEdit) and enter the
    // modified state.
    void AudioProfileAlgorithmChanged(int algorithm, bool isdnApplicable);
    void AudioProfileRateChanged(int algorithm, int rateIndex, bool isdnApplicable);
    void AudioProfileImuxChanged(int algorithm, int rateIndex, int imuxIndex, int model);
    void AudioProfileIsdnApplicableChanged(bool isdnApplicable);
    void AudioProfileEdited();

private:
    // The shown profile marked edited and the modified state entered.
    void MarkAudioProfileEdited();
    // A window fill or a refusal (RefuseProfileEdit).
    bool RefusedEdit(const char* operation) const;

    TCassedoTallisar& m_unit;
};
