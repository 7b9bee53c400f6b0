// Mode selection and profile editing, and the refresh of what the unit
// window and the Connection Wizard show about the running or next call.
//
// Mode and backup choices are edits of the held MCU record (they wait for
// the commit). The refreshes only read: they change what is shown and may
// ask the unit for presets, but never write to it.
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar/CassedoTallisar_Notify.h"
#include "cassedo_tallisar/CassedoTallisar_IP_Statistics.h"

#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

#include <QDateTime>
#include <cmath>

namespace {

using CassedoTallisarModes::ModeIP;
using CassedoTallisarModes::ModeIsdn;
using CassedoTallisarModes::ModeSip;
using CassedoTallisarModes::ModeStandby;
using CassedoTallisarModes::ModeX21;
// The highest value SetBackupMode accepts as a backup mode.
constexpr int BackupSdCard = 5;
// The last slot that LoadAudioProfileTemplates fills. Its templates take 1 to 24 and slot 0 is
// left blank.
constexpr int TemplateProfiles = 24;

// The selection a mode uses from the MCU record's per-mode choices.
int SelectionOfMode(const TCassedoTallisar_MCU_Configuration& mcu, int mode, int keep)
{
    // Standby has no preset, so its selection is 0. A mode without a case here, such as SIP, hands
    // back keep, which leaves the caller's selection as it was.
    switch (mode) {
    case ModeStandby: return 0;
    case ModeX21: return mcu.X21AudioProfile;
    case ModeIP: return mcu.IPProfileChoice;
    case ModeIsdn: return mcu.SpeedDialChoice;
    default: return keep;
    }
}

// The live IP card settings as an IP profile (number and name left empty).
TIPProfile LiveProfile(const TCassedoTallisar_IP_Card_Configuration& card, const TIPProfile& base)
{
    // Starting from base keeps the fields that the card settings do not overwrite, such as the
    // audio profile. RefreshIPConnectionDisplay passes the selected profile, or a blank one when
    // the unit holds none.
    TIPProfile live = base;
    live.ReceiveEnabled = card.ReceiveEnabled;
    live.MulticastReceive = card.MulticastReceive;
    live.MulticastTransmit = card.MulticastTransmit;
    live.MulticastReceiveAddress = card.MulticastReceiveAddress;
    live.RxLatency = card.RxLatency;
    live.PacketSize = card.PacketSize;
    live.UdpPort = card.UdpPort;
    live.Qos = card.Qos;
    live.TxRoutes = card.TxRoutes;
    return live;
}

// Compares the same nine fields that LiveProfile copies, so the two lists must change together.
// Name, number and audio profile do not count: a stream that differs from its profile in audio
// alone is still the same stream.
bool SameStream(const TCassedoTallisar_IP_Card_Configuration& card, const TIPProfile& profile)
{
    return card.ReceiveEnabled == profile.ReceiveEnabled && card.MulticastReceive == profile.MulticastReceive
        && card.MulticastTransmit == profile.MulticastTransmit
        && card.MulticastReceiveAddress == profile.MulticastReceiveAddress && card.RxLatency == profile.RxLatency
        && card.PacketSize == profile.PacketSize && card.UdpPort == profile.UdpPort && card.Qos == profile.Qos
        && card.TxRoutes == profile.TxRoutes;
}

// Counts the routes that are switched on. The status display takes this number next to the profile
// itself.
int EnabledRoutes(const TCassedoTallisar_TxRoutes& routes)
{
    int count = 0;
    for (const TCassedoTallisar_TxRoute& route : routes)
        count += route.Enabled ? 1 : 0;
    return count;
}

// Repacks an audio profile's coding fields in the settings type that the codec record also uses,
// so that the X21 page can show a profile as codec settings.
TCassedoTallisar_Codec_Settings SettingsOf(const TAudioProfile& profile)
{
    TCassedoTallisar_Codec_Settings s;
    s.Algorithm = profile.Algorithm;
    s.Rate = profile.Rate;
    s.MpegMode = profile.MpegMode;
    s.MpegRate = profile.MpegRate;
    s.Imux = profile.Imux;
    s.AutoSync = profile.AutoSync;
    return s;
}

} // namespace

// ---- Mode selection ----------------------------------------------------------------------------

bool TCassedoTallisar_Calls::RefuseModeChange(const char* operation) const
{
    // An empty text means that edits are allowed. The answer is true when the change is refused,
    // so callers can chain this test with their range checks and return on either.
    const QByteArray refusal = m_unit.ReadOnlyRefusal();
    if (refusal.isEmpty())
        return false;
    Console().AddWarning(QByteArray(operation) + " of " + m_unit.IPAddress() + " refused: " + refusal);
    return true;
}

// Works on a local record and hands it back whole. Mode and selection change together because the
// selection's meaning depends on the mode: with IPProfileChoice 7, a change to IP also sets
// PrimarySelection to 7, which would otherwise still be, say, a speed dial number.
void TCassedoTallisar_Calls::SetOperatingMode(int mode)
{
    TCassedoTallisar_MCU_Configuration mcu;
    // The range test comes first, so a mode out of range is dropped without a console line, while
    // a valid one in a read-only view leaves a warning.
    if (mode < ModeStandby || mode > ModeSip || RefuseModeChange("Primary mode change")
        || !m_unit.GetMcuConfiguration(mcu))
        return;
    mcu.PrimaryMode = uint8_t(mode);
    mcu.PrimarySelection = uint8_t(SelectionOfMode(mcu, mode, mcu.PrimarySelection));
    m_unit.SetMcuConfiguration(mcu);
}

// Takes the same path as SetOperatingMode for the backup pair of fields, but with its own range:
// modes up to BackupSdCard are accepted and SIP is turned down.
void TCassedoTallisar_Calls::SetBackupMode(int mode)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (mode < 0 || mode > BackupSdCard || mode == ModeSip || RefuseModeChange("Backup mode change")
        || !m_unit.GetMcuConfiguration(mcu))
        return;
    mcu.BackupMode = uint8_t(mode);
    mcu.BackupSelection = uint8_t(SelectionOfMode(mcu, mode, mcu.BackupSelection));
    m_unit.SetMcuConfiguration(mcu);
    // Must follow SetMcuConfiguration, because the number shown is read from the held record and
    // not from the local one.
    ShowBackupSelection(mode);
}

// False when there is no view or the unit is not the one in the window, so callers need no null
// test of their own.
bool TCassedoTallisar_Calls::ConnectionPageShown(int page) const
{
    ICassedoTallisar_View* view = m_unit.FamilyView();
    return view && m_unit.IsShownInWindow() && view->ActiveConnectionPage() == page;
}

// What the choice changes depends on the page it was made on. The X21 page sets the stored X21
// choice and, in X21 mode, the profile in use. The mode status page sets the backup selection.
// With neither page open the record goes back unchanged.
void TCassedoTallisar_Calls::SetX21AudioProfileChoice(const QByteArray& text)
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (RefuseModeChange("X21 audio profile choice") || !m_unit.GetMcuConfiguration(mcu))
        return;
    // The list lines begin with the profile's number, and that number is what the record stores,
    // not the line's position in the list.
    const int number = NumberPrefix(text);
    if (number < 0 || number >= TCassedoTallisar::AudioProfileCount) {
        Console().AddError("X21 audio profile " + QByteArray::number(number) + " of " + m_unit.IPAddress()
            + " not chosen: audio profiles are 0 to 24");
        return;
    }
    const bool x21Page = ConnectionPageShown(ICassedoTallisar_View::cpX21);
    // In X21 mode the choice concerns the running connection, so the profile in use and the
    // primary selection move with it. In another mode these two fields belong to that mode and
    // stay untouched.
    if (x21Page && m_unit.GetPrimaryMode() == ModeX21) {
        // The profile in use chosen again is applied again at the commit.
        if (number == mcu.AudioProfile)
            m_unit.PendingX21Edit = number;
        mcu.AudioProfile = uint8_t(number);
        mcu.PrimarySelection = uint8_t(number);
    }
    // Kept even when X21 is not the primary mode: SelectionOfMode takes this value when the user
    // later changes to X21.
    if (x21Page)
        mcu.X21AudioProfile = uint8_t(number);
    // Cannot hold together with x21Page, since the view has one active page at a time.
    if (ConnectionPageShown(ICassedoTallisar_View::cpModeStatus) && mcu.BackupMode == ModeX21) {
        mcu.X21AudioProfile = uint8_t(number);
        mcu.BackupSelection = uint8_t(number);
    }
    m_unit.SetMcuConfiguration(mcu);
    // Reads the held record again, so it has to come after the record is set.
    RefreshModeStatus();
}

// Stores the number both as the general speed dial choice and as the backup selection. The two
// stay equal, so choosing ISDN backup again through SetBackupMode, which copies SpeedDialChoice,
// gives the same number.
void TCassedoTallisar_Calls::SetIsdnBackupSpeedDial(const QByteArray& text)
{
    TCassedoTallisar_MCU_Configuration mcu;
    const int number = NumberPrefix(text);
    if (RefuseModeChange("ISDN backup speed dial") || number < 0 || number >= m_unit.MaxSpeedDials()
        || !m_unit.GetMcuConfiguration(mcu))
        return;
    mcu.SpeedDialChoice = uint8_t(number);
    mcu.BackupSelection = uint8_t(number);
    m_unit.SetMcuConfiguration(mcu);
}

// The IP counterpart of SetIsdnBackupSpeedDial. IPProfileChoice is shared with the primary mode,
// so the next SetOperatingMode to IP also starts from the number chosen here.
void TCassedoTallisar_Calls::SetIPBackupProfile(const QByteArray& text)
{
    TCassedoTallisar_MCU_Configuration mcu;
    const int number = NumberPrefix(text);
    if (RefuseModeChange("IP backup profile") || number < 0 || number >= m_unit.MaxIPProfiles()
        || !m_unit.GetMcuConfiguration(mcu))
        return;
    mcu.IPProfileChoice = uint8_t(number);
    mcu.BackupSelection = uint8_t(number);
    m_unit.SetMcuConfiguration(mcu);
}

// ---- Applying an audio profile -----------------------------------------------------------------

bool TCassedoTallisar_Calls::ApplyAudioProfile(int number, int algorithm)
{
    // The checks run from cheap to slow: read-only view, number, a waiting apply, the mode's
    // limits, and last the IP check that has to wait for the unit. True is returned just when the
    // apply message was handed to the send path.
    if (RefuseModeChange("Audio profile apply"))
        return false;
    if (number < 0 || number >= TCassedoTallisar::AudioProfileCount) {
        Console().AddError("Audio profile " + QByteArray::number(number) + " of " + m_unit.IPAddress()
            + " not applied: audio profiles are 0 to 24");
        return false;
    }
    // One apply of this unit at a time: a second one during the wait would
    // judge a profile the first one is still reading.
    if (platform::TWaitHelper::IsWaiting(&m_unit, "ApplyAudioProfile")) {
        Console().AddWarning("Audio profile apply to " + m_unit.IPAddress() + " refused: another apply is waiting");
        return false;
    }
    const int mode = m_unit.GetPrimaryMode();
    // Judged by the algorithm the caller passes in, whereas the ISDN check below reads the profile
    // held under the number.
    if ((mode == ModeX21 || mode == ModeIsdn) && IsLinearAlgorithm(algorithm)) {
        m_unit.Beep();
        m_unit.ShowMessage(LinearNotIsdnX21Text);
        return false;
    }
    // The same flag decides which profiles FillIsdnAudioProfileList offers.
    if (mode == ModeIsdn && !m_unit.m_audioProfiles[size_t(number)].IsdnApplicable) {
        m_unit.Beep();
        m_unit.ShowMessage(NotIsdnCompatibleText);
        return false;
    }
    if (mode == ModeIP && CallIPProfile >= 0 && CallIPProfile < m_unit.MaxIPProfiles()) {
        // A copy, because CallIPProfile may change while the wait below lets other work run. The
        // request, the wait and the check must all speak of the same profile.
        const int ipNumber = CallIPProfile;
        // Cleared before the request goes out. An index left from an earlier reply for the same
        // number would otherwise end the wait at once, before the new reply is in.
        m_unit.IPProfileWaitIndex = -1;
        m_unit.Messages().RequestIPProfile(ipNumber);
        WaitOnUnit("ApplyAudioProfile", ApplyWaitSteps, ApplyWaitStepMs,
            [&] { return m_unit.IPProfileWaitIndex == ipNumber; });
        // The unit may be shut down during the wait, so this test must stand before any further
        // use of its profiles.
        if (m_unit.Destroying())
            return false;
        // Read after the wait: a reply may have replaced the record; without
        // one the profile held is checked.
        const TIPProfile* ip = m_unit.GetIPProfile(ipNumber);
        const TAudioProfile& audio = m_unit.m_audioProfiles[size_t(number)];
        // A packet size of 0 leaves nothing to judge, and the profile is applied without the two
        // packet checks. The same holds when no IP profile is held.
        if (ip && ip->PacketSize != 0) {
            // A result of 0 or less means that this rate has no minimum. With a minimum of 160,
            // for example, a packet size of 120 is refused and 160 passes on to the latency check.
            const int minimum = MinimumPacketSize(audio.Rate);
            if (minimum > 0 && ip->PacketSize < minimum) {
                m_unit.Beep();
                m_unit.ShowMessage(PacketSizeTooSmallText);
                return false;
            }
            if (!IsPacketLatencyValid(audio.Rate, ip->RxLatency, ip->PacketSize, m_unit.SupportsExtendedIP())) {
                m_unit.Beep();
                m_unit.ShowMessage(PacketLatencyMismatchText);
                return false;
            }
        }
    }
    if (m_unit.Messages().SendApplyAudioProfile(number) != TCassedoTallisar_Send::Sent)
        return false;
    // Set after the send has succeeded, so a refused apply leaves no refresh running and no change
    // marked as pending.
    m_unit.CodecRefreshCountdown = 20;
    m_unit.AudioChangePending = true;
    // With the wizard open the configuration is committed here as part of the apply.
    if (m_unit.ConnectionWizard)
        m_unit.CommitConfiguration(true);
    return true;
}

// ---- Editor selections -------------------------------------------------------------------------

void TCassedoTallisar_Calls::ShowSpeedDialNumber(int number)
{
    // A number out of range becomes the last speed dial, with a beep. With 100 speed dials, both
    // -1 and 250 end up as 99.
    if (number < 0 || number >= m_unit.MaxSpeedDials()) {
        number = m_unit.MaxSpeedDials() - 1;
        m_unit.Beep();
    }
    SelectSpeedDialForEdit(number);
    ChosenSpeedDialNumber = number;
}

// Shows what is held at once and then asks the unit for its copy. Choosing the number already
// shown does nothing, which also saves a second request.
void TCassedoTallisar_Calls::SelectSpeedDialForEdit(int number)
{
    if (number < 0 || number >= m_unit.MaxSpeedDials() || number == ShownSpeedDial)
        return;
    // Set before the display calls, because ShowEditedSpeedDial returns when its number is not the
    // shown one.
    ShownSpeedDial = number;
    ShowEditedSpeedDial(number);
    RefreshIsdnAudioDisplay();
    // While the program itself is filling the profile controls, a selection that results from it
    // must not cause another request.
    if (!ShowingIPProfile)
        m_unit.Messages().RequestSpeedDial(number);
}

void TCassedoTallisar_Calls::ShowEditedSpeedDial(int number)
{
    if (number != ShownSpeedDial || !m_unit.IsShownInWindow())
        return;
    const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(number);
    // A missing speed dial also leaves profile null, so testing profile alone below is enough
    // before dial is read. The view then gets -1 and 0 channels.
    const TAudioProfile* profile = dial ? m_unit.GetAudioProfile(dial->AudioProfile) : nullptr;
    m_unit.FamilyView()->ShowSpeedDialAudioProfile(profile ? dial->AudioProfile : -1,
        profile ? IsdnChannelCount(profile->Rate) : 0);
}

void TCassedoTallisar_Calls::ShowIPProfileNumber(int number)
{
    if (number < 0 || number >= m_unit.MaxSpeedDials()) {
        m_unit.Beep();
        return;
    }
    SelectIPProfileForEdit(number);
    ChosenIPProfileNumber = number;
}

// Works like SelectSpeedDialForEdit: the number is stored first, since ShowReceivedIPProfile
// compares against it, then the held profile is shown and a fresh one is requested.
void TCassedoTallisar_Calls::SelectIPProfileForEdit(int number)
{
    if (number < 0 || number >= m_unit.MaxIPProfiles() || number == ShownIPProfile)
        return;
    ShownIPProfile = number;
    ShowReceivedIPProfile(number);
    if (!ShowingIPProfile)
        m_unit.Messages().RequestIPProfile(number);
}

// One profile can play two parts here, as the call's profile and as the one being edited, and each
// part is updated on its own. After that, the edited profile's packet size and latency are checked
// for the warning button.
void TCassedoTallisar_Calls::ShowReceivedIPProfile(int number)
{
    if (!ViewOpen() || number < 0 || number >= m_unit.MaxIPProfiles())
        return;
    TIPProfile& ip = m_unit.m_ipProfiles[size_t(number)];
    if (number == CallIPProfile) {
        // -1 means that no audio profile has been picked for the call yet. A number already set is
        // kept, so a new reply does not undo the user's pick.
        if (CallIPAudioProfile == -1)
            CallIPAudioProfile = ip.AudioProfile;
        RefreshIPConnectionDisplay();
    }
    if (number == ShownIPProfile) {
        // While the flag is set, the edit notifications return at once, so filling the controls is
        // not taken for a user's edit and does not make the profile pending. The former value is
        // put back rather than false, so that a nested call does not clear the flag for the outer
        // one.
        const bool was = std::exchange(ShowingIPProfile, true);
        // Changes the held profile itself, as ip is a reference. An audio profile number out of
        // range becomes 0, which keeps the index in the notification below valid.
        if (ip.AudioProfile < 0 || ip.AudioProfile >= TCassedoTallisar::AudioProfileCount)
            ip.AudioProfile = 0;
        m_unit.Notify().NotifyIPProfileShown(
            m_unit.IPProfileText(number), m_unit.m_audioProfiles[size_t(ip.AudioProfile)]);
        ShowingIPProfile = was;
    }
    if (!m_unit.IsShownInWindow())
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    const int rate = m_unit.m_audioProfiles[size_t(ip.AudioProfile)].Rate;
    // A profile is judged when it is the edited one on its own page and is complete. One without a
    // name, or with a zero rate, packet size or latency, counts as unfinished and the button is
    // hidden.
    const bool judged = view->ActiveConnectionPage() == ICassedoTallisar_View::cpIPProfiles
        && number == ShownIPProfile && !ip.Name.isEmpty() && rate != 0 && ip.PacketSize != 0 && ip.RxLatency != 0;
    if (!judged || IsPacketLatencyValid(rate, ip.RxLatency, ip.PacketSize, m_unit.SupportsExtendedIP())) {
        ProfileInvalidShown = false;
        view->HideProfileInvalidButton();
        return;
    }
    // Beeps on the change from valid to invalid, not at each refresh of a profile that is still
    // invalid.
    if (!ProfileInvalidShown)
        m_unit.Beep();
    ProfileInvalidShown = true;
    // The ratio gives two hints, a smaller packet or a longer latency. With packet size 480,
    // latency 20 and ratio 1.5 they are 320 and 31: 480 / 1.5, and 20 * 1.5 cut to a whole number
    // plus 1. A ratio of 0 gives packet hint 0 instead of a division by zero.
    const double factor = PacketLatencyRatio(rate, ip.RxLatency, ip.PacketSize, m_unit.SupportsExtendedIP());
    ProfileHintFactor = factor;
    ProfileHintPacketSize = factor > 0 ? int(std::trunc(ip.PacketSize / factor)) : 0;
    ProfileHintLatency = int(std::trunc(ip.RxLatency * factor)) + 1;
    view->ShowProfileInvalidButton();
}

// A model value that does not fit its wire field makes the builder answer false, and then nothing
// is sent.
void TCassedoTallisar_Calls::WriteSpeedDial(int number)
{
    QByteArray record;
    if (m_unit.Messages().BuildSpeedDialRecord(number, record))
        m_unit.Messages().SendSpeedDial(number, record);
}

// After a successful send the same profile is queued to be fetched from the unit. If the build or
// the send is refused, no fetch is queued.
void TCassedoTallisar_Calls::WriteIPProfile(int number)
{
    QByteArray record;
    if (m_unit.Messages().BuildIPProfileRecord(number, record)
        && m_unit.Messages().SendIPProfile(number, record) == TCassedoTallisar_Send::Sent)
        m_unit.Notify().QueueIPProfileFetch(number);
}

// A number without a held profile counts as not linear.
bool TCassedoTallisar_Calls::IsLinearAudioProfile(int number) const
{
    const TAudioProfile* profile = m_unit.GetAudioProfile(number);
    return profile && IsLinearAlgorithm(profile->Algorithm);
}

// Channels are numbered from 1 to 8 and index the array directly. Any other number gives 0. The
// state is the low four bits: a byte of 0x25 gives 5.
int TCassedoTallisar_Calls::GetChannelStatus(int channel) const
{
    return channel >= 1 && channel <= 8 ? m_unit.IsdnChannelStates[size_t(channel)] & 0x0F : 0;
}

// Overwrites the held audio profiles with a fixed set: 1 to 8 and 9 to 12 for the first two
// algorithms, 13 to 17 for MPEG, 18 to 24 as copies, and slot 0 blank. The copies need their
// sources, so the loops must keep this order.
void TCassedoTallisar_Calls::LoadAudioProfileTemplates()
{
    CallIPAudioProfile = 1;
    // Fills one slot from scratch and returns it, so that the MPEG loop can add its own fields. n
    // counts from 1 within a group, while the rate position and Imux count from 0. Imux starts
    // over after four, so n = 5 gives 0 again.
    auto set = [this](int number, const QByteArray& name, int algorithm, int n) {
        TAudioProfile& p = m_unit.m_audioProfiles[size_t(number)];
        p = TAudioProfile();
        p.Number = number;
        p.Name = name;
        p.Algorithm = uint8_t(algorithm);
        p.Rate = uint8_t(BitRateFromVisualControl(n - 1, algorithm));
        p.Imux = uint8_t((n - 1) % 4);
        p.IsdnApplicable = 1;
        return &p;
    };
    for (int n = 1; n <= 8; ++n)
        set(n, "E16 Template " + QByteArray::number(n), 1, n);
    for (int n = 1; n <= 4; ++n)
        set(8 + n, "E24 Template " + QByteArray::number(n), 2, n);
    for (int n = 1; n <= 5; ++n) {
        // For n = 1 to 5 the modes are 0, 1, 2, 1, 2 and the MPEG rates 2, 1, 2, 1, 2.
        TAudioProfile* p = set(12 + n, "Mpeg L2 Template " + QByteArray::number(n), 3, n);
        p->MpegMode = uint8_t(n <= 3 ? n - 1 : n == 4 ? 1 : 2);
        p->MpegRate = uint8_t(n % 2 + 1);
    }
    // Slots 18 to 24 repeat slots 6 to 12: 18 is a copy of "E16 Template 6" and 24 of "E24
    // Template 4", each with "(2)" added to the name.
    for (int number = 18; number <= TemplateProfiles; ++number) {
        TAudioProfile copy = m_unit.m_audioProfiles[size_t(number - 12)];
        copy.Number = number;
        copy.Name += "(2)";
        m_unit.m_audioProfiles[size_t(number)] = copy;
    }
    m_unit.m_audioProfiles[0] = TAudioProfile();
    // With -1 as the shown number, profile 1 cannot be taken for the one already shown when it is
    // selected next.
    m_unit.ShownAudioProfile = -1;
    m_unit.SelectAudioProfileForEdit(1);
}

// ---- Edit notifications ------------------------------------------------------------------------

namespace {

// Ends an edit notification: the preset becomes pending and the unit
// enters the modified state.
void MarkPending(TCassedoTallisar& unit, int& pending, int number)
{
    // pending refers to one of the unit's own fields, which holds a single number per kind of
    // preset: editing speed dial 4 after speed dial 3 leaves 4. It is set before SetModified, so
    // whatever that call starts already finds the number.
    pending = number;
    unit.SetModified(true);
}

} // namespace

// The flag is tested before the read-only refusal, so controls filled by the program cause neither
// a pending edit nor a console warning.
void TCassedoTallisar_Calls::SpeedDialEdited(int number)
{
    if (!ShowingIPProfile && !RefuseModeChange("Speed dial edit"))
        MarkPending(m_unit, m_unit.PendingSpeedDialEdit, number);
}

// The channel count is returned even when the edit is ignored or refused, so the caller can still
// show it: -1 for a negative number, 0 for a number without a held profile, otherwise the count
// for the profile's rate. The view itself gets 0 in place of -1.
int TCassedoTallisar_Calls::SpeedDialAudioProfileChanged(int audioProfile)
{
    const TAudioProfile* profile = m_unit.GetAudioProfile(audioProfile);
    const int channels = audioProfile < 0 ? -1 : profile ? IsdnChannelCount(profile->Rate) : 0;
    if (ShowingIPProfile || RefuseModeChange("Speed dial edit"))
        return channels;
    if (m_unit.IsShownInWindow())
        m_unit.FamilyView()->ShowSpeedDialAudioProfile(profile ? audioProfile : -1, channels < 0 ? 0 : channels);
    MarkPending(m_unit, m_unit.PendingSpeedDialEdit, ShownSpeedDial);
    return channels;
}

void TCassedoTallisar_Calls::IPProfileEdited()
{
    if (!ShowingIPProfile && !RefuseModeChange("IP profile edit"))
        MarkPending(m_unit, m_unit.PendingIPProfileEdit, ShownIPProfile);
}

// Shows the newly chosen audio profile next to the edited IP profile right away. If no profile is
// held under that number, the display stays and the edit is still marked.
void TCassedoTallisar_Calls::IPProfileAudioProfileChanged(int audioProfile)
{
    if (ShowingIPProfile || RefuseModeChange("IP profile edit"))
        return;
    if (const TAudioProfile* profile = m_unit.GetAudioProfile(audioProfile))
        m_unit.Notify().NotifyIPProfileShown(m_unit.IPProfileText(ShownIPProfile), *profile);
    MarkPending(m_unit, m_unit.PendingIPProfileEdit, ShownIPProfile);
}

void TCassedoTallisar_Calls::SipAddressBookEntryEdited(int entry)
{
    if (!ShowingIPProfile && !RefuseModeChange("SIP address book edit"))
        MarkPending(m_unit, m_unit.PendingSipEntryEdit, entry);
}

// ---- Display refresh ---------------------------------------------------------------------------

bool TCassedoTallisar_Calls::ViewOpen() const { return m_unit.IsShownInWindow() || m_unit.ConnectionWizard; }

// A choice outside the unit's speed dials falls back to 0. With 100 speed dials, 99 is kept and
// 255 becomes 0.
int TCassedoTallisar_Calls::DisplayedSpeedDial(int choice) const
{
    return choice >= 0 && choice < m_unit.MaxSpeedDials() ? choice : 0;
}

// First works out which audio profile applies to the call and which one the speed dial asks for,
// then updates the view, the wizard and the debug lines, and last announces one of the two
// profiles or the manual settings.
void TCassedoTallisar_Calls::RefreshIsdnAudioDisplay()
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (!ViewOpen() || !m_unit.GetMcuConfiguration(mcu))
        return;
    bool manual = false;
    bool differs = false;
    int alternative = -1;
    int profileShown = CallDialAudioProfile;
    int speedDial = CallSpeedDial;
    // Outside ISDN mode the call's own choice is left alone and a difference is merely noted.
    // alternative stays -1, so the profile announced at the end is the call's.
    if (mcu.PrimaryMode != ModeIsdn) {
        const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(CallSpeedDial);
        differs = dial && dial->AudioProfile != CallDialAudioProfile;
    } else {
        // The unit's choice becomes the call's and its speed dial is read;
        // only the dial sends a choice (a refresh writes nothing to the unit).
        speedDial = DisplayedSpeedDial(mcu.SpeedDialChoice);
        // Read just when the number has changed, so repeated refreshes do not ask for the same
        // speed dial again. The comparison needs the old value, hence the assignment comes after
        // it.
        if (speedDial != CallSpeedDial)
            ReadAwaitedSpeedDial(speedDial);
        CallSpeedDial = speedDial;
        if (mcu.ManualAudio != 0) {
            manual = true;
        } else {
            // With a call up, the profile in use counts. Without one, BackupClockMaster decides
            // between the dial's profile and the one in use, and without a codec record the dial's
            // is kept. Example: call up, profile 4 in use, speed dial naming 9 gives fallback 4,
            // differs true and alternative 9.
            int fallback = CallDialAudioProfile;
            if (m_unit.Status().IsdnCallUp)
                fallback = mcu.AudioProfile;
            else if (const TCassedoTallisar_CODEC_Configuration* codec = m_unit.CodecConfiguration())
                fallback = codec->BackupClockMaster != 0 ? CallDialAudioProfile : mcu.AudioProfile;
            CallDialAudioProfile = fallback;
            profileShown = fallback;
            const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(speedDial);
            if (dial && dial->AudioProfile != fallback) {
                differs = true;
                alternative = dial->AudioProfile;
            }
        }
    }
    const bool canDial = mcu.PrimaryMode == ModeIsdn;
    ICassedoTallisar_View* view = m_unit.IsShownInWindow() ? m_unit.FamilyView() : nullptr;
    const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(speedDial);
    if (view && dial) {
        const int page = view->ActiveConnectionPage();
        if (page == ICassedoTallisar_View::cpISDNConnect || page == ICassedoTallisar_View::cpISDNSettings
            || page == ICassedoTallisar_View::cpPanicDial) {
            view->ShowIsdnConnectSpeedDial(*dial, canDial);
            if (const TCassedoTallisar_CODEC_Configuration* codec = m_unit.CodecConfiguration()) {
                ICassedoTallisar_View::TControlSettings texts;
                texts.append({"cmbPanicDialNumber", "text",
                    QString::fromLatin1(NumberedText(codec->PanicDialNumber, m_unit.GetSpeedDial(codec->PanicDialNumber)
                            ? m_unit.GetSpeedDial(codec->PanicDialNumber)->Name
                            : QByteArray()))});
                // An entry whose speed dial is not held still shows its number, with an empty
                // name.
                for (int i = 0; i < 8; ++i) {
                    const int entry = codec->PanicDialEntry[size_t(i)];
                    const TISDN_SpeedDial* panic = m_unit.GetSpeedDial(entry);
                    texts.append({"cmbPanicDialISDN" + QByteArray::number(i + 1), "text",
                        QString::fromLatin1(NumberedText(entry, panic ? panic->Name : QByteArray()))});
                }
                view->ApplyControlSettings(texts);
            }
        }
    }
    if (m_unit.ConnectionWizard && dial)
        m_unit.ConnectionWizard->ShowSpeedDial(*dial, canDial);
    if (view) {
        view->ClearAudioDebugLines();
        view->AddAudioDebugLine("Audio Info ISDN (1):");
        view->AddAudioDebugLine(manual ? QByteArray("Manual Audio")
                                       : "Def Prof: " + QByteArray::number(profileShown)
                                           + "   Alt Prof: " + QByteArray::number(alternative));
    }
    // Manual audio belongs to no profile, so the codec record's settings are announced instead and
    // the profile comparison below is skipped.
    if (manual) {
        if (const TCassedoTallisar_CODEC_Configuration* codec = m_unit.CodecConfiguration())
            m_unit.Notify().NotifyDialCodecSettings(ManualSettingsText, codec->CodecSettings);
        return;
    }
    // True when the user's attention is on the speed dials: the list has the focus in ISDN mode
    // without a dual destination, or the wizard asks for the speed dial's profile.
    const bool listFocused = (view && mcu.PrimaryMode == ModeIsdn && !IsDualDestinationActive()
                                 && view->IsSpeedDialListFocused())
        || (m_unit.ConnectionWizard && m_unit.ConnectionWizard->PrefersSpeedDialAudioProfile());
    // Continuing the example of 4 and 9: with the list in focus, profile 9 is announced without
    // the difference mark, as it is the speed dial's own. Otherwise profile 4 is announced with
    // it.
    if (alternative >= 0 && listFocused) {
        if (const TAudioProfile* profile = m_unit.GetAudioProfile(alternative))
            m_unit.Notify().NotifyDialAudioProfile(*profile, false);
    } else if (const TAudioProfile* profile = m_unit.GetAudioProfile(profileShown)) {
        m_unit.Notify().NotifyDialAudioProfile(*profile, differs);
    }
}

// Two sources feed the same panels. While a stream runs, the card's settings are the truth.
// Otherwise the profile chosen for the next call is shown.
void TCassedoTallisar_Calls::RefreshIPConnectionDisplay()
{
    TCassedoTallisar_MCU_Configuration mcu;
    if (!ViewOpen() || !m_unit.GetMcuConfiguration(mcu))
        return;
    const bool inIP = mcu.PrimaryMode == ModeIP;
    const TCassedoTallisar_IP_Card_Configuration* card = m_unit.IPCardConfiguration();
    // A stream counts as running when the unit is in IP mode and either receives or sends on its
    // first route. Further routes alone do not count.
    const bool live = inIP && card && (card->ReceiveEnabled || card->TxRoutes[0].Enabled);
    QByteArray caption;
    if (live) {
        const int number = mcu.PrimarySelection;
        const TIPProfile* profile = m_unit.GetIPProfile(number);
        // The stream is custom when the selected profile is not held or the card has since been
        // set differently, for example to latency 40 where the profile says 20. The card's values
        // are then shown under the custom caption.
        const bool custom = !profile || !SameStream(*card, *profile);
        TIPProfile shown = custom ? LiveProfile(*card, profile ? *profile : TIPProfile()) : *profile;
        // Set again here because a blank base carries no number of its own.
        shown.Number = number;
        caption = custom ? QByteArray(CustomIPText) : m_unit.IPProfileText(number);
        m_unit.Notify().NotifyIPStreamPanels(card->ReceiveEnabled != 0, card->TxRoutes[0].Enabled != 0);
        m_unit.Notify().NotifyIPStatus(shown, EnabledRoutes(card->TxRoutes), inIP, true);
        if (mcu.ManualAudio == 0) {
            if (const TAudioProfile* audio = m_unit.GetAudioProfile(mcu.AudioProfile))
                m_unit.Notify().NotifyIPAudioProfile(
                    *audio, !custom && profile && mcu.AudioProfile != profile->AudioProfile);
        } else if (const TCassedoTallisar_CODEC_Configuration* codec = m_unit.CodecConfiguration()) {
            m_unit.Notify().NotifyIPCodecSettings(ManualSettingsText, codec->CodecSettings);
        }
    } else if (const TIPProfile* profile = m_unit.GetIPProfile(CallIPProfile)) {
        caption = m_unit.IPProfileText(CallIPProfile);
        // Takes the profile's own audio profile until one is picked for the call, so the
        // difference mark below starts out false.
        if (CallIPAudioProfile == -1)
            CallIPAudioProfile = profile->AudioProfile;
        m_unit.Notify().NotifyIPStatus(*profile, EnabledRoutes(profile->TxRoutes), inIP, false);
        if (const TAudioProfile* audio = m_unit.GetAudioProfile(CallIPAudioProfile))
            m_unit.Notify().NotifyIPAudioProfile(*audio, CallIPAudioProfile != profile->AudioProfile);
    }
    // Follows live at each refresh, so polling also stops once the stream has ended.
    m_unit.IPStatistics().SetIPStatsPolling(live);
    // The caption is empty when nothing runs and no call profile is held. The text shown before
    // then stays.
    if (!caption.isEmpty())
        m_unit.Notify().NotifyIPProfileText(caption);
    if (m_unit.IsShownInWindow()) {
        if (const TCassedoTallisar_CODEC_Configuration* codec = m_unit.CodecConfiguration()) {
            ICassedoTallisar_View::TControlSettings texts;
            for (int i = 0; i < 8; ++i) {
                // The same eight entry numbers are read as speed dials by RefreshIsdnAudioDisplay.
                // Here they are looked up among the IP profiles.
                const int entry = codec->PanicDialEntry[size_t(i)];
                const TIPProfile* panic = m_unit.GetIPProfile(entry);
                texts.append({"cmbPanicDialIP" + QByteArray::number(i + 1), "text",
                    QString::fromLatin1(NumberedText(entry, panic ? panic->Name : QByteArray()))});
            }
            m_unit.FamilyView()->ApplyControlSettings(texts);
        }
    }
}

// Turns the waiting state on or off. The countdown starts afresh with each call that turns it on,
// even if the unit was waiting already.
void TCassedoTallisar_Calls::SetRefreshing(bool value)
{
    const bool was = std::exchange(m_unit.WaitingForStatus, value);
    m_unit.WaitingCountdown = value ? WaitingForStatusTicks : 0;
    ICassedoTallisar_View* view = m_unit.IsShownInWindow() ? m_unit.FamilyView() : nullptr;
    if (view)
        view->ShowWaitingForStatus(value);
    // The wizard shows "Waiting for Unit Status..." meanwhile and refreshes
    // from the unit's own displays below.
    if (m_unit.ConnectionWizard)
        m_unit.ConnectionWizard->SetWaitingForStatus(value);
    // The displays are redrawn on the change from waiting to not waiting. A second call with false
    // stops here, so the refresh is not repeated.
    if (value || !was)
        return;
    RefreshIPConnectionDisplay();
    RefreshSipConnectPage();
    // The other unit types skip the ISDN display.
    if (m_unit.QelUnitType() == utCassedo || m_unit.QelUnitType() == utPellaro)
        RefreshIsdnAudioDisplay();
    if (const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration())
        ShowBackupSelection(mcu->BackupMode);
}

namespace {

// The numbered texts of the named audio profiles that Keep accepts; the
// one line NoProfilesText when none is.
template <class Keep>
QList<QByteArray> NamedProfileTexts(const TCassedoTallisar& unit, Keep keep)
{
    // Each text starts with the profile's slot number. If only slots 0 and 3 are named, the second
    // line still carries 3, so a choice leads back to the right profile although the list has
    // gaps.
    QList<QByteArray> texts;
    for (int i = 0; i < TCassedoTallisar::AudioProfileCount; ++i) {
        const TAudioProfile* p = unit.GetAudioProfile(i);
        if (p && !p->Name.isEmpty() && keep(*p))
            texts.append(NumberedText(i, p->Name));
    }
    // The result is therefore never empty, and a caller that adds its lines to a cleared list
    // always adds at least one.
    if (texts.isEmpty())
        texts.append(TCassedoTallisar_Calls::NoProfilesText);
    return texts;
}

} // namespace

void TCassedoTallisar_Calls::FillAudioProfileLists()
{
    m_unit.Notify().NotifyIPAudioProfilesCleared();
    for (const QByteArray& text : NamedProfileTexts(m_unit, [](const TAudioProfile&) { return true; }))
        m_unit.Notify().NotifyIPAudioProfileAdded(text);
}

void TCassedoTallisar_Calls::FillX21AudioProfileList()
{
    m_unit.Notify().NotifyX21AudioProfilesCleared();
    // Profiles with one of these four algorithm numbers are left out of the X21 list even when
    // they have a name.
    auto usable = [](const TAudioProfile& p) {
        return p.Algorithm != 8 && p.Algorithm != 9 && p.Algorithm != 15 && p.Algorithm != 17;
    };
    for (const QByteArray& text : NamedProfileTexts(m_unit, usable))
        m_unit.Notify().NotifyX21AudioProfileAdded(text);
}

// Offers the profiles marked for ISDN, the same mark that ApplyAudioProfile insists on in ISDN
// mode.
void TCassedoTallisar_Calls::FillIsdnAudioProfileList()
{
    m_unit.Notify().NotifyIsdnAudioProfilesCleared();
    for (const QByteArray& text :
        NamedProfileTexts(m_unit, [](const TAudioProfile& p) { return p.IsdnApplicable != 0; }))
        m_unit.Notify().NotifyIsdnAudioProfileAdded(text);
}

// Speed dials without a name are skipped. Unlike the audio profile lists, this one has no
// placeholder line and may end up empty.
void TCassedoTallisar_Calls::FillSpeedDialList()
{
    if (!ViewOpen())
        return;
    m_unit.Notify().NotifySpeedDialsCleared();
    for (int i = 0; i < m_unit.MaxSpeedDials(); ++i)
        if (const TISDN_SpeedDial* dial = m_unit.GetSpeedDial(i); dial && !dial->Name.isEmpty())
            m_unit.Notify().NotifySpeedDialAdded(NumberedText(i, dial->Name));
}

// Built like the speed dial list. With no window or wizard open it returns before clearing, so the
// old lines stay.
void TCassedoTallisar_Calls::FillIPProfileList()
{
    if (!ViewOpen())
        return;
    m_unit.Notify().NotifyIPProfilesCleared();
    for (int i = 0; i < m_unit.MaxIPProfiles(); ++i)
        if (const TIPProfile* profile = m_unit.GetIPProfile(i); profile && !profile->Name.isEmpty())
            m_unit.Notify().NotifyIPProfileAdded(NumberedText(i, profile->Name));
}

// mode picks the control and the held record supplies the number, so both must already agree when
// this is called. An empty text leaves the control as it is, and modes without a case here show
// nothing.
void TCassedoTallisar_Calls::ShowBackupSelection(int mode)
{
    const TCassedoTallisar_MCU_Configuration* mcu = m_unit.McuConfiguration();
    if (!m_unit.IsShownInWindow() || !mcu)
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    const int n = mcu->BackupSelection;
    switch (mode) {
    case ModeX21:
        if (const QByteArray text = m_unit.AudioProfileText(n); !text.isEmpty())
            view->ShowX21BackupAudioProfile(text);
        break;
    case ModeIP:
        if (const QByteArray text = m_unit.IPProfileText(n); !text.isEmpty())
            view->ShowIPBackupProfile(text);
        break;
    case ModeIsdn:
        if (const QByteArray text = m_unit.SpeedDialText(n); !text.isEmpty())
            view->ShowIsdnBackupSpeedDial(text);
        break;
    default: break;
    }
}

void TCassedoTallisar_Calls::RefreshModeStatus()
{
    // Holds a share of the record for the whole method, so the reference stays valid if one of the
    // refreshes below leads to the unit's record being replaced.
    const std::shared_ptr<const TCassedoTallisar_MCU_Configuration> mcu = m_unit.m_mcu.Shared();
    if (!m_unit.IsShownInWindow() || !mcu)
        return;
    ICassedoTallisar_View* view = m_unit.FamilyView();
    const int page = view->ActiveConnectionPage();
    // Worked out first but shown after the refreshes below, so these texts are the last to reach
    // their controls.
    QByteArray x21BackupText, isdnBackupText, x21Text;
    if (page == ICassedoTallisar_View::cpModeStatus) {
        // Selection 0 is not shown for an X21 backup, whereas speed dial 0 is shown for an ISDN
        // one.
        if (mcu->BackupMode == ModeX21 && mcu->BackupSelection != 0)
            x21BackupText = m_unit.AudioProfileText(mcu->BackupSelection);
        if (mcu->BackupMode == ModeIsdn)
            isdnBackupText = m_unit.SpeedDialText(mcu->BackupSelection);
    } else if (page == ICassedoTallisar_View::cpX21) {
        // The profile comes from the primary selection if X21 is the primary mode, then from the
        // backup selection if it is the backup mode, and else from the stored choice. With X21
        // primary on 3 and a stored choice of 5, the page shows 3.
        const int x21 = mcu->PrimaryMode == ModeX21 ? mcu->PrimarySelection
            : mcu->BackupMode == ModeX21           ? mcu->BackupSelection
                                                    : mcu->X21AudioProfile;
        x21Text = m_unit.AudioProfileText(x21);
        if (const TAudioProfile* profile = m_unit.GetAudioProfile(x21))
            view->ShowX21CodecSettings(SettingsOf(*profile));
    } else if (page == ICassedoTallisar_View::cpIPConnect) {
        RefreshIPConnectionDisplay();
    } else if (page == ICassedoTallisar_View::cpSIPConnect) {
        RefreshSipConnectPage();
    } else if (page == ICassedoTallisar_View::cpISDNConnect) {
        m_unit.Notify().NotifyIsdnCallState(m_unit.Status().IsdnCallUp ? 1 : 0);
    }
    RefreshIsdnAudioDisplay();
    // Leaving the pages that show statistics ends the polling. On these three pages it is left as
    // it is; on the IP connect page RefreshIPConnectionDisplay has just set it.
    if (page != ICassedoTallisar_View::cpIPConnect && page != ICassedoTallisar_View::cpSIPConnect
        && page != ICassedoTallisar_View::cpPerformanceMonitoring)
        m_unit.IPStatistics().SetIPStatsPolling(false);
    if (!x21BackupText.isEmpty())
        view->ShowX21BackupAudioProfile(x21BackupText);
    if (!isdnBackupText.isEmpty())
        view->ShowIsdnBackupSpeedDial(isdnBackupText);
    if (!x21Text.isEmpty())
        view->ShowX21AudioProfile(x21Text);
    // The active-connection panel is redrawn by the next status reply.
    m_unit.Status().ConnectionMode = -1;
    view->ShowBackupMode(mcu->BackupMode);
}

// Fills the page's lists, asks the unit for the record the page is about, and then refreshes the
// status. The lists come before RefreshModeStatus so that the chosen texts are set on filled
// controls. The requests do not wait, so held values are shown until the replies arrive.
void TCassedoTallisar_Calls::RefreshConnectionPage(int page)
{
    using V = ICassedoTallisar_View;
    switch (page) {
    case V::cpModeStatus:
        FillAudioProfileLists();
        FillSpeedDialList();
        FillIPProfileList();
        break;
    case V::cpISDNConnect:
    case V::cpSpeedDials:
    case V::cpPanicDial:
    case V::cpISDNSettings:
        FillIsdnAudioProfileList();
        FillSpeedDialList();
        // A negative number means that no speed dial has been shown yet, so there is nothing to
        // ask for.
        if (ShownSpeedDial >= 0)
            m_unit.Messages().RequestSpeedDial(ShownSpeedDial);
        break;
    case V::cpX21: FillX21AudioProfileList(); break;
    case V::cpIPProfiles:
        FillAudioProfileLists();
        if (ShownIPProfile >= 0)
            m_unit.Messages().RequestIPProfile(ShownIPProfile);
        break;
    case V::cpIPConnect:
        FillAudioProfileLists();
        FillIPProfileList();
        if (CallIPProfile >= 0)
            m_unit.Messages().RequestIPProfile(CallIPProfile);
        RefreshIPConnectionDisplay();
        break;
    case V::cpPerformanceMonitoring:
        m_unit.Messages().RequestIPStatistics();
        break;
    default: break;
    }
    RefreshModeStatus();
}

void TCassedoTallisar_Calls::RefreshSipConnectPage()
{
    if (!m_unit.IsShownInWindow())
        return;
    // States 1 to 4 of the first line count as a call in progress.
    const bool up = m_unit.SipCallState[0] >= 1 && m_unit.SipCallState[0] <= 4;
    const TCassedoTallisar_IP_Card_Configuration* card = m_unit.IPCardConfiguration();
    // Direction 0 lights the first meter, 1 the second and 2 both, each only while the call is up.
    // Without a card record, 0 is assumed.
    const int direction = card ? card->RouteDirection : 0;
    m_unit.FamilyView()->ShowSipMeters(
        up, up && (direction == 0 || direction == 2), up && (direction == 1 || direction == 2));
}

void TCassedoTallisar_Calls::ShowTestAudioLevels()
{
    if (!m_unit.IsShownInWindow())
        return;
    // Each level is the low four bits of its byte: 0x3A is shown as 10.
    const quint8 c = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 10);
    const quint8 d = m_unit.CardTableByte(TCassedoTallisar::CodecSlot, 11);
    m_unit.FamilyView()->ApplyControlSettings({{"edtAutoTestLevelC", "text", QString::number(c & 0x0F)},
        {"edtAutoTestLevelD", "text", QString::number(d & 0x0F)}});
}

// The base class acts first. Then the unit's features are dropped and the dual destination state
// goes back to its initial value, so nothing learned before is carried on.
void TCassedoTallisar::RemoteLockCleared()
{
    TUnitModelBase::RemoteLockCleared();
    ClearFeatures();
    DualDestinationState = TDualDestinationState();
}

// Adds a trace line with the local time after the base class has handled the event.
void TCassedoTallisar::BadHeaderReceived()
{
    TUnitModelBase::BadHeaderReceived();
    AddTraceLine("0 - Invalid UDP Cmd Header: " + QDateTime::currentDateTime().toString().toLatin1());
}
