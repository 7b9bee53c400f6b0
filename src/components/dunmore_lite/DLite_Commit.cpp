// Applying and reverting the edits of a Dunmore Lite unit (DLite_Commit.h).
#include "dunmore_lite/DLite_Commit.h"

#include "dunmore_lite/DLite.h"
#include "base/Unit_Object_Commit_Host.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"

namespace {

// Apply and revert share one key: while either waits, neither starts again.
constexpr const char* ApplyRevertOperation = "Dunmore Lite apply or revert";

constexpr int ShortLatency = 20;       // ms: 1-19 and above 4000 become this
constexpr int LongestLatency = 4000;
constexpr int SmallestPacket = 64;
constexpr int LargestPacket = 1280;
constexpr int HighestQos = 63;
constexpr int HighestPort = 65535;
constexpr int ShortestSilence = 4;
constexpr int LongestSilence = 240;
constexpr int ShortestSwitchover = 5;
constexpr int LongestSwitchover = 30;

TUnit_Commit_Prompt Box(TUnit_Box kind, const QByteArray& text, bool beep)
{
    TUnit_Commit_Prompt p;
    p.Kind = kind;
    p.Text = text;
    p.Beep = beep;
    return p;
}

// The unit's own host: its commit prompt, its pumps and its window.
class TUnitHost : public TUnit_Object_Commit_Host<TDLite_Commit_Host> {
public:
    explicit TUnitHost(TDLite& unit) : TUnit_Object_Commit_Host(unit), m_unit(unit) { }
    void ShowCorrectedText(const char* control, const QString& text) override
    {
        if (IDLite_View* view = m_unit.FamilyView())
            view->ShowCorrectedText(control, text);
    }
    void ShowApplyButtons(bool shown) override
    {
        if (IDLite_View* view = m_unit.FamilyView())
            view->ShowApplyButtons(shown);
    }
    void RedrawAfterRevert(bool systemAndConnection, bool audio, bool aux) override
    {
        if (systemAndConnection) {
            m_unit.FillMcuPanel();
            m_unit.FillIPPanel();
            m_unit.FillPortRanges();
            if (IDLite_View* view = m_unit.FamilyView())
                view->EnableStreamCheckBoxes();
        }
        if (audio)
            m_unit.FillAudioPanel();
        if (aux)
            m_unit.FillAuxPanel();
    }

private:
    TDLite& m_unit;
};

// Steps of StepMs, then pending events once more; false when the unit went
// away meanwhile.
bool Pause(TUnit_Commit_Host& host, int stepMs, int steps = 1)
{
    return host.Pump(stepMs, steps) && host.Pump();
}

} // namespace

bool DLiteCommit::SipServerAddressValid(const QByteArray& address)
{
    const int at = address.toUpper().indexOf("SIP:");
    // At least one character after the first "SIP:".
    return at >= 0 && at + 4 < address.size();
}

QByteArray DLiteCommit::PortRangeError(int rtpFrom, int rtpTo, int auxFrom, int auxTo, int fecFrom, int fecTo)
{
    const struct {
        const char* Name;
        int From;
        int To;
    } pairs[] = { { "RTP", rtpFrom, rtpTo }, { "Aux", auxFrom, auxTo }, { "FEC", fecFrom, fecTo } };
    for (const auto& pair : pairs)
        if (pair.From == 0 || pair.To == 0 || pair.From >= pair.To)
            return QByteArray("Configuration changes cannot be applied because dynamic ") + pair.Name
                + " port ranges are invalid";
    return QByteArray();
}

// ---- The unit's operations ------------------------------------------------------------------

void TDLite::CommitConfiguration(bool confirm)
{
    TUnitModelBase::CommitConfiguration(confirm);
    TUnitHost host(*this);
    CommitWith(confirm, host);
}

void TDLite::RefreshSlot(int)
{
    TUnitHost host(*this);
    RevertWith(host);
}

void TDLite::ConfigHotKey(bool commit)
{
    TUnitModelBase::ConfigHotKey(commit);
    // Only while edits wait (the front panel shows its buttons then).
    IDLite_View* view = FamilyView();
    if (!view || !view->ApplyButtonsShown())
        return;
    if (commit)
        CommitConfiguration(true);
    else
        RefreshSlot(0);
}

bool TDLite::AnyEdited() const
{
    return McuEdited || IPEdited || AudioEdited || AuxEdited || AddressBookEdited || PortRangesEdited
        || SipServerEdited || LocalSipUserEdited;
}

TDLite_Commit_Outcome TDLite::CommitWith(bool confirm, TDLite_Commit_Host& host)
{
    namespace C = DLiteCommit;
    TDLite_Commit_Outcome out;
    auto stop = [&](int why, const TUnit_Commit_Prompt& prompt) {
        out.Stopped = why;
        out.Reason = prompt.Text;
        host.Show(prompt);
        return out;
    };
    auto quiet = [&](int why, const QByteArray& text) {
        out.Stopped = why;
        out.Reason = text;
        Console().AddWarning("Commit to " + IPAddress() + " stopped: " + text);
        return out;
    };

    if (RefuseReadOnlyAccess("Commit"))
        return stop(csReadOnly, Box(TUnit_Box::Error, C::ReadOnlyText, true));
    // The waits inside let events run: a second apply (a click or a key
    // meanwhile) is refused rather than nested.
    platform::TOperationGuard guard(this, ApplyRevertOperation);
    if (!guard.Acquired())
        return quiet(csBusy, "an apply or revert of the unit is already running");

    // 2. The IP record: a SIP call refuses before anything is corrected.
    if (IPEdited && SipCallInProgress())
        return stop(csSipCall, Box(TUnit_Box::Error, C::SipCallText, true));
    if (IPEdited) {
        TDLite_IP_Configuration ip;
        if (GetIPCardConfiguration(ip)) {
            const TDLite_IP_Configuration before = ip;
            if ((ip.ReceiveLatency >= 1 && ip.ReceiveLatency < ShortLatency) || ip.ReceiveLatency > LongestLatency) {
                ip.ReceiveLatency = ShortLatency;
                host.ShowCorrectedText("Receive_Buffer_Latency_ComboBox", QString::number(ShortLatency));
            }
            if (ip.PacketSize >= 1 && ip.PacketSize < SmallestPacket) {
                ip.PacketSize = SmallestPacket;
                host.ShowCorrectedText("cbxPacketSzR1", QString::number(SmallestPacket));
            } else if (ip.PacketSize > LargestPacket) {
                ip.PacketSize = LargestPacket;
                host.ShowCorrectedText("cbxPacketSzR1", QString::number(LargestPacket));
            }
            if (ip.QoS > HighestQos)
                ip.QoS = HighestQos;
            if (ip.IPPort > HighestPort) {
                ip.IPPort = HighestPort;
                host.ShowCorrectedText("cbxTxIPPortR1", QString::number(HighestPort));
            }
            if (!(ip == before))
                SetIPCardConfiguration(ip);
        }
    }
    // 3. The audio record.
    if (AudioEdited) {
        TDLite_Audio_Configuration audio;
        if (GetAudioConfiguration(audio)) {
            const TDLite_Audio_Configuration before = audio;
            if (audio.SilenceTimeout < ShortestSilence)
                audio.SilenceTimeout = ShortestSilence;
            else if (audio.SilenceTimeout > LongestSilence && !SupportsExtendedSilenceTimeout())
                audio.SilenceTimeout = LongestSilence;
            if (audio.SwitchoverSeconds < ShortestSwitchover)
                audio.SwitchoverSeconds = ShortestSwitchover;
            else if (audio.SwitchoverSeconds > LongestSwitchover)
                audio.SwitchoverSeconds = LongestSwitchover;
            if (audio.SilenceTimeout != before.SilenceTimeout)
                host.ShowCorrectedText("jseSilenceDetectTime", QString::number(audio.SilenceTimeout));
            if (audio.SwitchoverSeconds != before.SwitchoverSeconds)
                host.ShowCorrectedText("jseSwitchoverSecs", QString::number(audio.SwitchoverSeconds));
            if (!(audio == before))
                SetAudioConfiguration(audio);
        }
    }
    // 4. The IP check (the packet size depends on the audio record too).
    if (IPEdited || AudioEdited) {
        TDLite_IP_Configuration ip;
        QByteArray error;
        if (GetIPCardConfiguration(ip) && !ValidateIPConfiguration(ip, false, error))
            return stop(csIPCheck, Box(TUnit_Box::Error, C::CheckFailedPrefix + error, true));
    }
    // 5. A SIP line that reports an error still holds the call.
    const TDLite_SIP_Line_State& line1 = SipLineStates[0];
    if (IPEdited && (line1.CallState != 0 || line1.ErrorCode != 0)) {
        if (!host.Show(Box(TUnit_Box::WarningYesNo, C::DisconnectQuestion, false)))
            return quiet(csSipDisconnect, "the operator kept the SIP call");
        SendSipCallCommand(0, 0);
        if (!Pause(host, 10, 10))
            return quiet(csUnitGone, "the unit went away");
    }
    // 6. The address book's SIP users.
    if (AddressBookEdited) {
        QByteArray error;
        if (!ValidateSipUsers(error))
            return stop(csSipUsers, Box(TUnit_Box::Error, QByteArray(C::CheckFailedPrefix) + "\r\n" + error, true));
    }
    // 7. The SIP server address.
    if (SipServerEdited && !SipServer.PeerToPeer && !SipServer.ServerAddress.isEmpty()
        && !C::SipServerAddressValid(SipServer.ServerAddress))
        return stop(csSipServer, Box(TUnit_Box::Error, C::SipServerInvalidText, true));
    // 8, 9. The system-control record.
    if (McuEdited) {
        const TDLite_MCU_Configuration* mcu = McuConfiguration();
        if (mcu && ConfiguredIPAddressInUse())
            return stop(csAddressInUse, Box(TUnit_Box::Error,
                C::AddressInUsePrefix + QByteArray("\r\n") + mcu->IPAddress + C::AddressInUseSuffix, true));
        QByteArray error;
        if (mcu && !ValidateMcuConfiguration(*mcu, true, error)) {
            out.Stopped = csMcuCheck;
            out.Reason = error;
            return out; // the check has shown its box
        }
    }
    // 10. Aux data over the DSP path.
    if (AuxEdited) {
        const TDLite_Aux_Configuration* aux = AuxConfiguration();
        if (aux && !DspAuxBaudRateValid(*aux))
            return stop(csAuxBaud, Box(TUnit_Box::Error, C::AuxBaudText, true));
    }
    // 11. The dynamic port ranges. The ones checked are the ones sent: a
    // port-range reply that comes in meanwhile (the re-requests of a
    // cancelled address-book upload ask for them) must not put the unit's
    // old ranges in their place.
    const TDLite_Port_Ranges rangesToSend = PortRanges;
    if (PortRangesEdited) {
        const QByteArray error = C::PortRangeError(rangesToSend.RtpFrom, rangesToSend.RtpTo, rangesToSend.AuxFrom,
            rangesToSend.AuxTo, rangesToSend.FecFrom, rangesToSend.FecTo);
        if (!error.isEmpty())
            return stop(csPortRanges, Box(TUnit_Box::Error, error, true));
    }
    // 12. The operator's confirmation.
    if (confirm && m_confirmation && !host.Show(Box(TUnit_Box::InformationYesNo, C::ConfirmText, false)))
        return quiet(csNotConfirmed, "not confirmed");
    // 13. An emulated unit takes no changes; the edits stay.
    if (host.IsEmulated()) {
        out = stop(csEmulated, Box(TUnit_Box::Error, C::EmulatedText, false));
        host.MarkNotModified();
        host.ShowApplyButtons(false);
        return out;
    }
    // An inactive unit could not take them either: say so and keep them.
    if (!(HasClient() && ClientOpen()))
        return stop(csInactive, Box(TUnit_Box::Error, C::InactiveText, false));

    // 14. The sections, in their order, each flag cleared once its section
    // went out (a failure keeps the flags of what was not sent).
    auto failed = [&](const char* section) {
        return stop(csSendFailed, Box(TUnit_Box::Error, QByteArray(C::SendFailedPrefix) + section, true));
    };
    const bool mcuSent = McuEdited;
    const bool audioSent = AudioEdited;
    const bool auxSent = AuxEdited;
    const bool serverSent = SipServerEdited;
    const bool rangesSent = PortRangesEdited;
    struct TSection {
        bool* Flag;
        const char* Name;
        std::function<bool()> Send;
    };
    // Sends one edited section and lets the unit take it; false when the
    // commit stops (Out then says why).
    const auto sendSection = [&](const TSection& section) {
        if (!*section.Flag)
            return true;
        if (!section.Send()) {
            failed(section.Name);
            return false;
        }
        *section.Flag = false;
        if (!Pause(host, 50)) {
            quiet(csUnitGone, "the unit went away");
            return false;
        }
        return true;
    };
    if (!sendSection({ &McuEdited, "system control", [&] { return SendMcuRecord(); } }))
        return out;
    if (IPEdited) {
        TDLite_IP_Configuration ip;
        GetIPCardConfiguration(ip);
        const bool switching = StreamEnablesChanged(ip);
        if (!SendIPRecord())
            return failed("IP transport");
        if (switching) {
            Wake();
            IPReconfigCountdown = ReconfigCountdownPolls;
        }
        if (!Pause(host, 100) || (AuxEdited && !Pause(host, 200)))
            return quiet(csUnitGone, "the unit went away");
        RequestSlotConfiguration(IPSlot);
        IPEdited = false;
        ResetStatisticsMemory();
        if (AuxEdited && !Pause(host, 600))
            return quiet(csUnitGone, "the unit went away");
    }
    const TSection rest[] = {
        { &AudioEdited, "audio", [&] { return SendAudioRecord(); } },
        { &AuxEdited, "aux data", [&] { return SendAuxRecord(); } },
        { &SipServerEdited, "SIP server", [&] { return SendSipServer(IPSlot, SipServer); } },
        { &LocalSipUserEdited, "local SIP user", [&] { return SendLocalSipUser(IPSlot); } },
        { &AddressBookEdited, "SIP address book", [&] { return UploadAddressBook(IPSlot); } },
        { &PortRangesEdited, "port ranges", [&] { return SendPortRanges(IPSlot, rangesToSend); } },
    };
    for (const TSection& section : rest)
        if (!sendSection(section))
            return out;
    out.Sent = true;

    // 15. Time for the unit to take them.
    const bool stayed = [&] {
        const TUnitCommitHourglass hourglass(host);
        return Pause(host, 10, 91);
    }();
    if (!stayed)
        return quiet(csUnitGone, "the unit went away");
    // 16. What was sent, asked for again.
    const struct {
        bool Sent;
        std::function<void()> Request;
    } again[] = {
        { mcuSent, [&] { RequestSlotConfiguration(McuSlot); } },
        { audioSent, [&] { RequestSlotConfiguration(AudioSlot); } },
        { auxSent, [&] { RequestSlotConfiguration(AuxSlot); } },
        { serverSent, [&] { RequestSipServer(IPSlot); } },
        { rangesSent, [&] { RequestPortRanges(IPSlot); } },
    };
    for (const auto& request : again) {
        if (!request.Sent)
            continue;
        request.Request();
        if (!Pause(host, 50))
            return quiet(csUnitGone, "the unit went away");
    }
    // 17.
    host.MarkNotModified();
    host.ShowApplyButtons(false);
    return out;
}

bool TDLite::RevertWith(TDLite_Commit_Host& host)
{
    if (RefuseReadOnlyAccess("Revert")) {
        host.Show(Box(TUnit_Box::Error, DLiteCommit::ReadOnlyText, true));
        return false;
    }
    platform::TOperationGuard guard(this, ApplyRevertOperation);
    if (!guard.Acquired()) {
        Console().AddWarning("Revert of " + IPAddress() + " refused: an apply or revert of the unit is already running");
        return false;
    }
    // An edited record whose copy is from before the program's last write
    // of it (an apply since) is read again first: that copy would show, and
    // leave pending, what the write changed. None in time: nothing is
    // reverted, the edits stay.
    const QList<int> stale = StaleEditedCopies();
    const TRecordRead read = stale.isEmpty()
        ? TRecordRead::Current
        : ReadCurrentRecords(stale, [this] { return StaleEditedCopies().isEmpty(); });
    if (read == TRecordRead::Busy) {
        // The unit may well answer the other operation's read: nothing told.
        Console().AddWarning("Revert of " + IPAddress() + " not started: another operation of the unit is waiting "
                             "for its records");
        return false;
    }
    if (read == TRecordRead::NoAnswer) {
        if (Destroying())
            return false;
        Console().AddError("Revert of " + IPAddress() + " stopped: the unit did not send its records as the program "
                           "last wrote them");
        host.Show(Box(TUnit_Box::Error, NoCurrentRecordText, true));
        return false;
    }
    host.ShowApplyButtons(false);
    const bool mcu = McuEdited, ip = IPEdited, audio = AudioEdited, aux = AuxEdited;
    const bool server = SipServerEdited, user = LocalSipUserEdited, book = AddressBookEdited,
               ranges = PortRangesEdited;
    // The edits go now: the card records show the unit's copy at once, and
    // the replies to the requests below replace them again.
    DiscardCardEdits();
    McuEdited = IPEdited = AudioEdited = AuxEdited = false;
    AddressBookEdited = PortRangesEdited = SipServerEdited = LocalSipUserEdited = false;
    SetModified(false);

    if (mcu)
        TUnitModelBase::RefreshSlot(McuSlot);
    if (ip)
        TUnitModelBase::RefreshSlot(IPSlot);
    if (audio)
        TUnitModelBase::RefreshSlot(AudioSlot);
    if (aux)
        TUnitModelBase::RefreshSlot(AuxSlot);
    if (server)
        RequestSipServer(IPSlot);
    if (user)
        RequestLocalSipUser(IPSlot);
    if (book) {
        for (int index = 0; index < DLiteSip::RequestedAddressBookEntries; ++index) {
            RequestAddressBookEntry(IPSlot, index);
            if (!Pause(host, 0, 0))
                return false;
        }
    }
    if (ranges)
        RequestPortRanges(IPSlot);
    const bool systemAndConnection = mcu || ip || server || user || book || ranges;
    if (systemAndConnection && !Pause(host, 1, 101))
        return false;
    host.RedrawAfterRevert(systemAndConnection, audio, aux);
    return true;
}
