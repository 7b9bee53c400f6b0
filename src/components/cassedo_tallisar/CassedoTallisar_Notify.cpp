// The codec unit's notifications to its viewers (the unit window showing it
// and its Connection Wizard) and the preset fetch queues the fast poll
// serves (TCassedoTallisar_Notify).
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"

#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <cstring>

// ---- Notification fan-out -----------------------------------------------------------

namespace {

// Calls the window half, then the wizard half, when someone shows the unit.
// The window half reaches only the window showing this unit. The wizard is
// looked up after the window's receiver ran (it may have closed it).
template <class WindowCall, class WizardCall>
void FanOut(TCassedoTallisar& unit, WindowCall&& toWindow, WizardCall&& toWizard)
{
    // This test comes before both halves, so with no viewer nothing inside the receivers' lambdas
    // runs either, including side effects such as the tile redraw in NotifyCardStatus.
    if (!unit.HasListeners())
        return;
    // A null view does not end the fan-out. The unit can have listeners without a window on this
    // unit, and the wizard half below still runs.
    if (ICassedoTallisar_View* view = unit.FamilyView())
        toWindow(*view);
    if (ICassedoTallisar_Wizard_View* wizard = unit.ConnectionWizard)
        toWizard(*wizard);
}

// For changes the wizard does not display. It passes an empty wizard half to FanOut instead of
// calling the view itself, so the listener test and the window lookup stay in one place.
template <class WindowCall>
void WindowOnly(TCassedoTallisar& unit, WindowCall&& toWindow)
{
    FanOut(unit, std::forward<WindowCall>(toWindow), [](ICassedoTallisar_Wizard_View&) { });
}

} // namespace

void TCassedoTallisar_Notify::NotifyLedTick()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.FlashIsdnLeds(); },
        [](ICassedoTallisar_Wizard_View& w) { w.AnimateLeds(); });
}

// The five bytes are read into locals before the fan-out, so the window and the wizard work from
// one snapshot even if the card table changes while the window's receiver runs.
void TCassedoTallisar_Notify::NotifyCardStatus()
{
    // Slot 1's card table: relay and opto bytes at 7 and 8, the frame-sync
    // flags in byte 4, the two audio level bytes at 10 and 11.
    const quint8 relays = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 7);
    const quint8 optos = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 8);
    const quint8 sync = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 4);
    const quint8 levelA = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 10);
    const quint8 levelB = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 11);
    FanOut(
        m_unit,
        [&](ICassedoTallisar_View& v) {
            // The redraw belongs to the window half, so it is skipped when no window shows this
            // unit. The tile pointer may be null even when a view exists, hence the separate test.
            if (m_unit.Tile)
                m_unit.Tile->Redraw();
            v.ShowRelayOptoStates(relays, optos);
        },
        [&](ICassedoTallisar_Wizard_View& w) {
            w.ShowAudioLevels(levelA, levelB);
            // The flags go out in the order bit 0, bit 5, bit 4, not in ascending order. A sync
            // byte of 0x21 arrives as true, true, false, and 0x30 as false, true, true. Keep this
            // order in step with the parameters of ShowFrameSyncLost.
            w.ShowFrameSyncLost((sync & 0x01) != 0, (sync & 0x20) != 0, (sync & 0x10) != 0);
        });
}

void TCassedoTallisar_Notify::NotifyIPAudioProfilesCleared()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.ClearIPAudioProfileLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearIPAudioProfiles(); });
}

void TCassedoTallisar_Notify::NotifyIPAudioProfileAdded(const QByteArray& text)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.AddIPAudioProfile(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddIPAudioProfile(text); });
}

// The X.21 list exists on the window side only, so this and NotifyX21AudioProfileAdded bypass the
// wizard, unlike the IP and ISDN lists.
void TCassedoTallisar_Notify::NotifyX21AudioProfilesCleared()
{
    WindowOnly(m_unit, [](ICassedoTallisar_View& v) { v.ClearX21AudioProfileLists(); });
}

void TCassedoTallisar_Notify::NotifyX21AudioProfileAdded(const QByteArray& text)
{
    WindowOnly(m_unit, [&](ICassedoTallisar_View& v) { v.AddX21AudioProfile(text); });
}

// The wizard's receivers say dial where the window's say ISDN. Both names stand for the same list
// here, and entries added by NotifyIsdnAudioProfileAdded follow the same mapping.
void TCassedoTallisar_Notify::NotifyIsdnAudioProfilesCleared()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.ClearIsdnAudioProfileLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearDialAudioProfiles(); });
}

void TCassedoTallisar_Notify::NotifyIsdnAudioProfileAdded(const QByteArray& text)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.AddIsdnAudioProfile(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddDialAudioProfile(text); });
}

void TCassedoTallisar_Notify::NotifyIPProfilesCleared()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.ClearIPProfileLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearIPProfiles(); });
}

void TCassedoTallisar_Notify::NotifyIPProfileAdded(const QByteArray& text)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.AddIPProfileEntry(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddIPProfile(text); });
}

void TCassedoTallisar_Notify::NotifySpeedDialsCleared()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.ClearSpeedDialLists(); },
        [](ICassedoTallisar_Wizard_View& w) { w.ClearSpeedDials(); });
}

void TCassedoTallisar_Notify::NotifySpeedDialAdded(const QByteArray& text)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.AddSpeedDialEntry(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.AddSpeedDial(text); });
}

void TCassedoTallisar_Notify::NotifyIPStatus(const TIPProfile& profile, int enabledRoutes, bool ipPrimaryMode,
    bool streamActive)
{
    // Receivers get their own copy (the caller's record may be the unit's).
    const TIPProfile copy = profile;
    // Capturing the copy by reference is enough because FanOut finishes both calls before it
    // returns. A receiver that needs the record later has to keep its own.
    FanOut(
        m_unit,
        [&](ICassedoTallisar_View& v) { v.ShowIPConnectSettings(copy, enabledRoutes, ipPrimaryMode, streamActive); },
        [&](ICassedoTallisar_Wizard_View& w) { w.UpdateIPStatus(copy, enabledRoutes, ipPrimaryMode, streamActive); });
}

void TCassedoTallisar_Notify::NotifyIPProfileText(const QByteArray& text)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPConnectProfileText(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPProfileText(text); });
}

void TCassedoTallisar_Notify::NotifyIPStreamPanels(bool receive, bool transmit)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPStreamPanels(receive, transmit); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPStreamPanels(receive, transmit); });
}

// Goes to the window alone. The audio record is copied first, as in NotifyIPStatus, so a reply
// that overwrites the caller's preset while the receiver runs does not change what is shown.
void TCassedoTallisar_Notify::NotifyIPProfileShown(const QByteArray& text, const TAudioProfile& audioProfile)
{
    const TAudioProfile copy = audioProfile;
    WindowOnly(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPProfile(text, copy); });
}

void TCassedoTallisar_Notify::NotifyIPBufferLevel(int received, int transmitted, int halfBufferSize, int level)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPBufferLevel(received, transmitted, halfBufferSize, level); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPBufferLevel(received, transmitted, halfBufferSize, level); });
}

// Carries no state with it: the window's receiver takes no arguments, and the wizard is given its
// explicit no-op style receiver so that both halves are still spelled out.
void TCassedoTallisar_Notify::NotifyIsdnDialState()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.UpdateIsdnDialButtons(); },
        [](ICassedoTallisar_Wizard_View& w) { w.IgnoreNotification(); });
}

void TCassedoTallisar_Notify::NotifyDualDestinationStatus()
{
    FanOut(m_unit, [](ICassedoTallisar_View& v) { v.ShowDualDestinationStatus(); },
        [](ICassedoTallisar_Wizard_View& w) { w.UpdateDualDestStatus(); });
}

void TCassedoTallisar_Notify::NotifyIPStreamLeds(int a, int b, int c, int d)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPStreamLeds(a, b, c, d); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPStreamLeds(a, b, c, d); });
}

void TCassedoTallisar_Notify::NotifyIsdnChannelStates(quint8 line1, quint8 line2)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIsdnChannelStates(line1, line2); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIsdnChannelStates(line1, line2); });
}

void TCassedoTallisar_Notify::NotifyIsdnStatusText(const QByteArray& text)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIsdnStatusText(text); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIsdnStatusText(text); });
}

// The settings come by value, so the lambdas may refer to the parameter itself and need no extra
// copy like the one the audio profile notifications make.
void TCassedoTallisar_Notify::NotifyIPCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPConnectCodecSettings(text, settings); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPCodecSettings(text, settings); });
}

void TCassedoTallisar_Notify::NotifyDualDestinationMode(bool on)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowDualDestination(on); },
        [&](ICassedoTallisar_Wizard_View& w) { w.SetDualDestinationMode(on); });
}

// The flag travels beside the record unchanged; whether the settings differ from the stored
// profile is decided by the caller, not here. NotifyDialAudioProfile does the same for the dial
// side.
void TCassedoTallisar_Notify::NotifyIPAudioProfile(const TAudioProfile& profile, bool differsFromProfile)
{
    const TAudioProfile copy = profile;
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIPConnectAudioProfile(copy, differsFromProfile); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowIPAudioProfileRecord(copy, differsFromProfile); });
}

void TCassedoTallisar_Notify::NotifyDialAudioProfile(const TAudioProfile& profile, bool differsFromProfile)
{
    const TAudioProfile copy = profile;
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIsdnConnectAudioProfile(copy, differsFromProfile); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowDialAudioProfileRecord(copy, differsFromProfile); });
}

void TCassedoTallisar_Notify::NotifyDialCodecSettings(const QByteArray& text, TCassedoTallisar_Codec_Settings settings)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIsdnConnectCodecSettings(text, settings); },
        [&](ICassedoTallisar_Wizard_View& w) { w.ShowDialCodecSettings(text, settings); });
}

void TCassedoTallisar_Notify::NotifyIsdnCallState(int callState)
{
    FanOut(m_unit, [&](ICassedoTallisar_View& v) { v.ShowIsdnCallState(callState); },
        [&](ICassedoTallisar_Wizard_View& w) { w.UpdateISDNStatus(callState); });
}

// ---- Preset fetch queues ----------------------------------------------------------------

namespace {

// Positions 1..Count of the queue starting at place First.
void QueueAt(std::array<qint32, TCassedoTallisar_Notify::FetchQueuePlaces>& places, int first, int count, int number)
{
    // Remembers the first free place, but the scan goes on to the end because the number may
    // already wait further up. With places 0, 8, 0 and number 7, the second place holds 7 + 1, so
    // nothing is added; number 3 would be stored as 4 in the first place. Stopping at the first
    // gap would queue duplicates. The caller must pass a range that lies inside the array.
    qint32* free = nullptr;
    for (int i = 0; i < count; ++i) {
        qint32& place = places[size_t(first + i)];
        if (place == number + 1)
            return;
        if (place == 0 && !free)
            free = &place;
    }
    if (free)
        *free = number + 1;
}

// A number the table no longer holds (the unit announced smaller tables
// since it was queued) is dropped, not served.
int TakeAt(std::array<qint32, TCassedoTallisar_Notify::FetchQueuePlaces>& places, int first, int count,
    const std::function<bool(int)>& valid)
{
    // Every fast poll asks; nearly always nothing is queued.
    static const std::array<qint32, TCassedoTallisar_Notify::FetchQueuePlaces> none {};
    // The range is tested first because the comparison reads count places starting at first. A
    // range outside the array and a range of zeros both answer -1 without entering the loop.
    if (first < 0 || count <= 0 || first + count > int(places.size())
        || std::memcmp(places.data() + first, none.data(), size_t(count) * sizeof(qint32)) == 0)
        return -1;
    // Scans upward, so requests are served by position and not by age: a number put into a freed
    // low place overtakes older ones above it.
    for (int i = 0; i < count; ++i) {
        qint32& place = places[size_t(first + i)];
        if (place != 0) {
            const int number = place - 1;
            // The place is freed before the number is judged, so a stale entry disappears and the
            // scan moves on to the next. With room for 100 presets and places holding 151 and 6,
            // number 150 is dropped and 5 is returned in the same call.
            place = 0;
            if (valid(number))
                return number;
        }
    }
    // Reached when every waiting number turned out to be stale; the queue is empty by now.
    return -1;
}

} // namespace

void TCassedoTallisar_Notify::QueueAudioProfileFetch(int number)
{
    // AllAudioProfiles lies outside the table's range and so needs its own test. It is stored as
    // 256 in an ordinary place and does not remove single numbers already waiting, which are still
    // fetched one by one.
    if ((number >= 0 && number < TCassedoTallisar::AudioProfileCount) || number == AllAudioProfiles)
        QueueAt(FetchQueues, AudioFetchFirst, TCassedoTallisar::AudioProfileCount, number);
}

void TCassedoTallisar_Notify::QueueSpeedDialFetch(int number)
{
    // The limit is the unit's current table size, which may shrink later; TakeSpeedDialFetch
    // therefore checks the number again when it is served.
    if (number >= 0 && number < m_unit.MaxSpeedDials())
        QueueAt(FetchQueues, SpeedDialFetchFirst, m_unit.MaxSpeedDials(), number);
}

void TCassedoTallisar_Notify::QueueIPProfileFetch(int number)
{
    if (number >= 0 && number < m_unit.MaxIPProfiles())
        QueueAt(FetchQueues, IPProfileFetchFirst, m_unit.MaxIPProfiles(), number);
}

int TCassedoTallisar_Notify::TakeAudioProfileFetch()
{
    // The audio table has a fixed size, so a queued number cannot go stale and everything is
    // accepted. The caller must expect AllAudioProfiles as a result as well as a single number.
    return TakeAt(FetchQueues, AudioFetchFirst, TCassedoTallisar::AudioProfileCount, [](int) { return true; });
}

int TCassedoTallisar_Notify::TakeSpeedDialFetch()
{
    // Scans the full PresetTableSize and not the current maximum. If the maximum fell from 200 to
    // 100 while a request sat at position 150, a shorter scan would never reach that place, and
    // the request would resurface once the table grew again.
    return TakeAt(FetchQueues, SpeedDialFetchFirst, TCassedoTallisar::PresetTableSize,
        [this](int number) { return number < m_unit.MaxSpeedDials(); });
}

int TCassedoTallisar_Notify::TakeIPProfileFetch()
{
    // Same full scan as for the speed dials, judged against the IP profile limit at the moment of
    // serving.
    return TakeAt(FetchQueues, IPProfileFetchFirst, TCassedoTallisar::PresetTableSize,
        [this](int number) { return number < m_unit.MaxIPProfiles(); });
}
