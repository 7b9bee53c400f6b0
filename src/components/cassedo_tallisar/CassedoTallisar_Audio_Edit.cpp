// The audio, alarm and aux pages' rules and the unit's side of their edits:
// one edit of a held record at a time, and the audio profile editor's
// selection and change notes.
#include "cassedo_tallisar/CassedoTallisar_Audio_Edit.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "util/Console.h"

#include <algorithm>

namespace CassedoTallisarAudio {

// Works in whole half decibels, so no floating point rounding reaches the texts. With impedance 0
// the first item is 48 halves, "24 dB", and the last is 48 - 48 = 0, "0 dB".
QList<QByteArray> ClipLevelItems(int impedance)
{
    QList<QByteArray> items;
    if (impedance != 0 && impedance != 1)
        return items;
    // Half decibels from the top of the list down.
    const int top = impedance == 0 ? 48 : 36;
    for (int i = 0; i < ClipLevelCount; ++i) {
        const int half = top - i;
        // Integer division truncates towards zero, so half = -1 gives 0 and would lose its sign.
        // The "-0" puts it back: item 37 for impedance 1 is 36 - 37 = -1 and reads "-0.5 dB". From
        // -2 down the quotient carries the sign itself.
        QByteArray text = QByteArray::number(half / 2);
        if (half < 0 && half / 2 == 0)
            text = "-0";
        if (half % 2 != 0)
            text += ".5";
        items.append(text + " dB");
    }
    return items;
}

// Both answers name the same level of 36 halves: 48 - 12 for impedance 0 and 36 - 0 for impedance
// 1. They must change together with the tops in ClipLevelItems.
int DefaultClipLevelIndex(int impedance)
{
    return impedance == 0 ? 12 : impedance == 1 ? 0 : -1;
}

// The two lists run in parallel, each dBu item being its dBFs item plus 18 (-24 and -6 at position
// 2). A stored threshold therefore keeps its position when the scale changes, and both lists need
// the same length and order.
QList<QByteArray> AudioActivityItems(bool dBFs)
{
    if (dBFs)
        return { "-18", "-20", "-24", "-26", "-30", "-32", "-36", "-38", "-42" };
    return { "0", "-2", "-6", "-8", "-12", "-14", "-18", "-20", "-24" };
}

bool IsIsdnIncompatibleAlgorithm(int algorithm)
{
    switch (algorithm) {
    case 6: case 8: case 9: case 14: case 15: case 16: case 17: case 19: case 20: case 21: return true;
    default: return false;
    }
}

// Codes 1 and 2 swap places against the list, and anything else, -1 for no selection included,
// becomes 0. AuxDataIndexOfMode is the same swap, so the two undo each other for 0 to 2.
int AuxDataModeOfIndex(int index)
{
    return index == 1 ? 2 : index == 2 ? 1 : 0;
}

int AuxDataIndexOfMode(int mode)
{
    return mode == 1 ? 2 : mode == 2 ? 1 : 0;
}

int RelayModeOfIndex(int index)
{
    return index == 1 || index == 2 ? index : 0;
}

int RelayIndexOfMode(int mode)
{
    return mode == 1 || mode == 2 ? mode : 0;
}

const char* const BaudRateItems[10] = { "115200", "57600", "38400", "28800", "19200", "14400", "9600", "4800",
    "2400", "1200" };

// Codes run opposite to the list: code 9 is item 0, "115200", and code 3 is item 6, "9600". A
// negative code also gets -1.
int BaudIndexOfCode(int code)
{
    return code >= 0 && code <= 9 ? 9 - code : -1;
}

TAuxChoices AuxChoices(const TCassedoTallisar_Aux_Configuration& aux, int algorithm, int primaryMode,
    bool linearInIP, bool supportsSevenOptos)
{
    TAuxChoices c;
    const int mode = aux.AuxDataMode;
    c.IPAuxData = primaryMode == 2;
    c.EmbeddedAuxData = !OneOf(algorithm, { 7, 10, 11 }) && !linearInIP;
    c.BaudRates = mode != 0;
    c.FastBaudRates = c.BaudRates && mode == 1;
    c.Re66x = mode == 2 && algorithm == 3;
    c.IPRelays = c.IPAuxData;
    // Algorithms 1 and 2 carry embedded relays whatever the aux data does. The other six need the
    // seven-opto option, embedded aux data (mode 2) and a baud code of 1 to 3, which is 2400, 4800
    // or 9600. Linear audio over IP rules out both cases.
    c.EmbeddedRelays = !linearInIP
        && (OneOf(algorithm, { 1, 2 })
            || (supportsSevenOptos && OneOf(algorithm, { 3, 5, 8, 12, 13, 18 }) && mode == 2 && aux.BaudRate >= 1
                && aux.BaudRate <= 3));
    return c;
}

bool OptoCountChoiceEnabled(int relayMode, int algorithm)
{
    if (relayMode == 2)
        return true;
    if (relayMode == 1)
        return OneOf(algorithm, { 1, 2, 3, 5, 8, 12, 13, 18 });
    return false;
}

bool RelayOptosEnabled(bool supportsSevenOptos, int sevenOptos)
{
    return !supportsSevenOptos || sevenOptos == 1;
}

// A running loop-back takes away only the opposite choice, so its own stays available. In mode 2
// with audioLoopback 1, local is true and remote false; a mode above 4 never offers local.
void LoopbackChoices(int primaryMode, int audioLoopback, bool& local, bool& remote)
{
    local = primaryMode >= 1 && primaryMode <= 4;
    remote = primaryMode > 0;
    if (audioLoopback == 1)
        remote = false;
    else if (audioLoopback == 2)
        local = false;
}

// The plain range test comes first, so 3 and 4 are remapped only when the group is too short to
// hold them. With three items, 2 gives 2, 3 gives 0, 4 gives 1 and 7 gives 2. A negative value
// also lands on the last item.
int LoopbackItemIndex(int value, int itemCount)
{
    if (value >= 0 && value < itemCount)
        return value;
    if (value == 3)
        return 0;
    if (value == 4)
        return std::min(1, itemCount - 1);
    return itemCount - 1;
}

} // namespace CassedoTallisarAudio

// ---- One edit of a held record -----------------------------------------------------------------

// Refusals of a window edit: the window's own fills come under the loading
// flag and are not edits; read-only users and views and remote lock-outs
// are told on the console.
bool TCassedoTallisar_Audio_Editor::RefusedEdit(const char* operation) const
{
    if (m_unit.Configuration_Loading())
        return true;
    return RefuseProfileEdit(operation);
}

// Does not look at the loading flag, which only RefusedEdit tests, so the profile handlers that
// call this directly are not silenced during a window fill.
bool TCassedoTallisar_Audio_Editor::RefuseProfileEdit(const char* operation) const
{
    if (!m_unit.ReadOnlyView() && !m_unit.ReadOnlyAccess())
        return false;
    Console().AddWarning(QByteArray(operation) + " to " + m_unit.IPAddress() + " refused: "
        + (m_unit.LockStands() ? QByteArray("the unit is locked by another copy") : QByteArray("the unit is shown read-only")));
    return true;
}

// The refusal test stands last because it writes to the console: without a window or a record the
// edit fails silently. The change works on a local copy, so the held record is touched only by the
// setter. EditAuxRecord follows the same order.
bool TCassedoTallisar_Audio_Editor::EditCodecRecord(const char* operation,
    const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& change)
{
    TCassedoTallisar_CODEC_Configuration rec;
    if (!m_unit.Viewing() || !m_unit.GetCodecConfiguration(rec) || RefusedEdit(operation))
        return false;
    change(rec);
    m_unit.SetCodecConfiguration(rec);
    return true;
}

bool TCassedoTallisar_Audio_Editor::EditAuxRecord(const char* operation,
    const std::function<void(TCassedoTallisar_Aux_Configuration&)>& change)
{
    TCassedoTallisar_Aux_Configuration rec;
    if (!m_unit.Viewing() || !m_unit.GetAuxConfiguration(rec) || RefusedEdit(operation))
        return false;
    change(rec);
    m_unit.SetAuxConfiguration(rec);
    return true;
}

// Unlike the codec and aux edits, this one does not require a window showing the unit.
bool TCassedoTallisar_Audio_Editor::EditMcuRecord(const char* operation,
    const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change)
{
    TCassedoTallisar_MCU_Configuration rec;
    if (!m_unit.GetMcuConfiguration(rec) || RefusedEdit(operation))
        return false;
    change(rec);
    m_unit.SetMcuConfiguration(rec);
    return true;
}

// ---- The audio profile editor ------------------------------------------------------------------

void TCassedoTallisar_Audio_Editor::ShowAudioProfileNumber(int number)
{
    m_unit.SelectAudioProfileForEdit(number);
    LastAudioProfileNumber = number;
}

// A real unit is asked for the profile, while an emulated view shows the held one at once. The
// number is stored before the range test, so -1 is remembered as the selection but fetches
// nothing. Choosing the same number again does no work.
void TCassedoTallisar::SelectAudioProfileForEdit(int number)
{
    if (number == ShownAudioProfile)
        return;
    ShownAudioProfile = number;
    if (Calls().ShowingIPProfile)
        return;
    if (EmulatedView)
        ShowEditedAudioProfile(number);
    else if (number >= 0 && number < AudioProfileCount)
        Notify().QueueAudioProfileFetch(number);
}

void TCassedoTallisar::ShowEditedAudioProfile(int number)
{
    const TAudioProfile* profile = GetAudioProfile(number);
    if (!profile || !IsShownInWindow())
        return;
    // The copy keeps the following view calls on one set of values, even if the held profile is
    // replaced meanwhile.
    const TAudioProfile shown = *profile;
    ICassedoTallisar_View* view = FamilyView();
    view->ShowAudioProfile(shown);
    if (IsCassedo() || IsPellaro()) {
        view->UpdateMpegModeChoices(shown.Algorithm, shown.Rate);
        view->UpdateImuxChoices(shown.Algorithm, shown.Rate);
    }
}

// Only the number of the edited profile is noted, not its values, and there is room for one:
// marking another profile replaces the earlier number.
void TCassedoTallisar_Audio_Editor::MarkAudioProfileEdited()
{
    m_unit.PendingAudioProfileEdit = m_unit.ShownAudioProfile;
    m_unit.SetModified(true);
}

// Shows the held profile's MPEG, IMUX and sync settings together with the new algorithm. Without a
// held profile those fields keep the defaults of the settings type.
void TCassedoTallisar_Audio_Editor::AudioProfileAlgorithmChanged(int algorithm, bool isdnApplicable)
{
    if (m_unit.Calls().ShowingIPProfile || RefuseProfileEdit("Audio profile edit"))
        return;
    if (m_unit.IsShownInWindow()) {
        TCassedoTallisar_Codec_Settings settings;
        if (const TAudioProfile* held = m_unit.GetAudioProfile(m_unit.ShownAudioProfile)) {
            settings.MpegMode = held->MpegMode;
            settings.MpegRate = held->MpegRate;
            settings.Imux = held->Imux;
            settings.AutoSync = held->AutoSync;
        }
        settings.Algorithm = quint8(algorithm);
        // A rate position has meaning only together with its algorithm, so the held rate is not
        // carried over and position 0 of the new algorithm is taken.
        settings.Rate = quint8(BitRateFromVisualControl(0, algorithm));
        ICassedoTallisar_View* view = m_unit.FamilyView();
        view->ShowProfileAlgorithm(settings);
        if (m_unit.IsCassedo() || m_unit.IsPellaro()) {
            view->UpdateMpegModeChoices(algorithm, settings.Rate);
            view->UpdateImuxChoices(algorithm, settings.Rate);
        }
        view->ShowIsdnLinesRequired(isdnApplicable ? IsdnChannelCount(settings.Rate) : 0);
    }
    MarkAudioProfileEdited();
}

void TCassedoTallisar_Audio_Editor::AudioProfileRateChanged(int algorithm, int rateIndex, bool isdnApplicable)
{
    if (m_unit.Calls().ShowingIPProfile || RefuseProfileEdit("Audio profile edit"))
        return;
    const int rate = BitRateFromVisualControl(rateIndex, algorithm);
    if (m_unit.IsShownInWindow()) {
        ICassedoTallisar_View* view = m_unit.FamilyView();
        view->UpdateMpegModeChoices(algorithm, rate);
        view->UpdateImuxChoices(algorithm, rate);
        view->ShowIsdnLinesRequired(isdnApplicable ? IsdnChannelCount(rate) : 0);
    }
    MarkAudioProfileEdited();
}

void TCassedoTallisar_Audio_Editor::AudioProfileImuxChanged(int algorithm, int rateIndex, int imuxIndex, int model)
{
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    if (!m_unit.Calls().ShowingIPProfile && imuxIndex >= 0) {
        const QList<QByteArray> rates = LoadBitRates(algorithm, imuxIndex, model);
        // Keeps the chosen position where the new list allows it and otherwise takes the last
        // entry: position 7 in a list of five becomes 4. No selection stays -1, and an empty list
        // also yields -1.
        const int select = rateIndex >= 0 ? std::min(rateIndex, int(rates.size()) - 1) : -1;
        view->SetCodecRateList(rates, select);
    }
    view->UpdateDualDestinationNote();
}

// The line count comes from the rate of the held profile, as this handler is given no rate. It is
// 0 when ISDN does not apply or no profile is held.
void TCassedoTallisar_Audio_Editor::AudioProfileIsdnApplicableChanged(bool isdnApplicable)
{
    if (m_unit.Calls().ShowingIPProfile || RefuseProfileEdit("Audio profile edit"))
        return;
    if (m_unit.IsShownInWindow()) {
        const TAudioProfile* held = m_unit.GetAudioProfile(m_unit.ShownAudioProfile);
        m_unit.FamilyView()->ShowIsdnLinesRequired(isdnApplicable && held ? IsdnChannelCount(held->Rate) : 0);
    }
    MarkAudioProfileEdited();
}

void TCassedoTallisar_Audio_Editor::AudioProfileEdited()
{
    if (m_unit.Calls().ShowingIPProfile || RefuseProfileEdit("Audio profile edit"))
        return;
    MarkAudioProfileEdited();
}
