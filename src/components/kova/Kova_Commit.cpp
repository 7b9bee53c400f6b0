/*
 * Runs one slot's commit in two stages: checks and questions that end at the first refusal or
 * "no", then the slot's messages and the closing commit-end message. RunCommit picks the sender by
 * slot: 1-6 audio, 7-8 E1/T1 or IP, 9 the control card. Each sender builds its blocks from the
 * card model and passes them to the host, which also supplies waits, prompts and last received
 * values. The model's edited flags decide which optional tables go out. A block that cannot be
 * built throws, and RunCommit turns that into an error text.
 */
#include "kova/Kova_Commit.h"

#include "kova/Kova_IP_Card.h"

#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

#include <stdexcept>

namespace {

const char* const ClosingSentence = "Please correct these errors or revert to a last known good configuration...";

// Its result is always false. RunChecks drops it through the comma operator, as in "return
// Refuse(...), 2", so the value returned there is the check number.
bool Refuse(TKova_Commit_Host& host, TUnit_Box kind, bool beep, const QByteArray& text)
{
    host.Show({ kind, beep, text });
    return false;
}

// True means go on. Callers put it last in an && chain, so the question appears only once the
// conditions before it hold.
bool Ask(TKova_Commit_Host& host, TUnit_Box kind, bool beep, const QByteArray& text)
{
    return host.Show({ kind, beep, text });
}

bool HoldsIPCard(const TKova_Card_Model& model, int slot)
{
    return (slot == 7 || slot == 8) && model.IsCardPresent(slot) && model.GetCardType(slot) == 9;
}

// Each line of the list ends with its own line break.
QByteArray ListText(const QByteArray& head, const QByteArrayList& lines)
{
    QByteArray text = head + "\n\r\n\r";
    for (const QByteArray& line : lines)
        text += line + "\r\n";
    return text + "\n\r" + ClosingSentence;
}

// The SIP server address: in peer-to-peer mode or empty anything goes;
// otherwise "SIP:" (any letter case) followed by at least one character.
bool SipServerAddressValid(const TKova_Sip_Server_Record& rec)
{
    return rec.PeerToPeer || rec.ServerAddress.isEmpty() || IsValidSipServerAddress(rec.ServerAddress);
}

// An NTP server text: blank (no server) or a dotted IPv4 address that goes
// out as typed (a trailing blank would cut the last field, so it does not
// pass).
bool NtpServerTextAccepted(const QByteArray& text)
{
    return text.trimmed().isEmpty() || ParseIPv4Text(text, TIPTextForm::FourFields).Valid;
}

// Checks 1-9, 12-13 and 15: refusals; 10, 11 and 14: questions. The NTP
// server check (15) runs after check 3.
int RunChecks(TKova_Card_Model& model, int slot, bool confirm, TKova_Commit_Host& host)
{
    // Comes first so that an emulated unit gets this one message and no others. RunCommit treats
    // the result 1 specially.
    if (host.IsEmulated()) {
        Refuse(host, TUnit_Box::Error, false,
            "This unit is emulated and therefore you cannot commit any changes to it.");
        return 1;
    }
    TKova_MCU_Configuration mcu;
    // False for slots 1-8 and when the model yields no control card record; either way the
    // address, NTP, auto backup and unit name checks are skipped.
    const bool haveMcu = slot == 9 && model.GetMCUConfiguration(mcu);
    // An address equal to the one the unit already uses is not validated again. The text check
    // runs before the two subnet checks, so those see only an address that passed it.
    if (haveMcu && !SameIPAddress(mcu.IPAddress, host.UnitAddress())) {
        const QByteArray error = CheckIPAddressText(mcu.IPAddress);
        if (!error.isEmpty())
            return Refuse(host, TUnit_Box::Warning, true, "Unit IP Address invalid: " + error), 2;
        if (IsSubnetBroadcastAddress(mcu.IPAddress, mcu.SubnetMask))
            return Refuse(host, TUnit_Box::Warning, true,
                       "Unit IP Address cannot be set to the subnet broadcast address"),
                   2;
        if (IsSubnetIdentifierAddress(mcu.IPAddress, mcu.SubnetMask))
            return Refuse(host, TUnit_Box::Warning, true,
                       "Unit IP Address cannot be set to the subnet identifier address"),
                   2;
    }
    if (haveMcu && host.AddressInUseByOtherUnit(mcu.IPAddress))
        return Refuse(host, TUnit_Box::Error, true,
                   "Configuration changes cannot be applied, because a Unit with the new IP Address: \r\n"
                       + mcu.IPAddress + " already exists in the Family Tree"),
               3;
    if (haveMcu) {
        // The rack keeps each NTP server as four address bytes: a host name
        // would go out as 0.0.0.0.
        const std::pair<const char*, const QByteArray*> servers[2] = { { "primary", &mcu.NtpServer1 },
            { "secondary", &mcu.NtpServer2 } };
        for (const auto& [which, text] : servers) {
            if (!NtpServerTextAccepted(*text))
                return Refuse(host, TUnit_Box::Error, true,
                           QByteArray("NTP Server (") + which + ") \"" + *text
                               + "\" is not an IP address. The unit takes NTP servers as IP addresses only "
                                 "(for example 192.168.1.10), not host names."),
                       15;
        }
    }
    // Asked only when auto backup is on and both presets are equal, for example 3 and 3. A "yes"
    // falls through to the later checks, a "no" ends with 4.
    if (haveMcu && mcu.AutoBackup && mcu.AutoBackupPrimaryPreset == mcu.AutoBackupBackupPreset
        && !Ask(host, TUnit_Box::ConfirmationYesNo, true,
            "E1/T1 Auto backup is configured to use the same preset as both primary and backup. Are you sure you "
            "want to continue?"))
        return 4;
    if (slot == 9 && model.NewPasswordPending && model.NewUnitPassword != model.NewUnitPasswordConfirmation)
        return Refuse(host, TUnit_Box::Error, true,
                   "Unit password confirmation failed. The two entered passwords do not match."),
               5;
    if (HoldsIPCard(model, slot)) {
        // Without an IP record only the address checks are skipped; the SIP and port range checks
        // below still run.
        if (const TKova_IP_Configuration* ip = model.GetIPConfiguration(slot)) {
            static const char* const heads[3] = { "Transport IP address for slot ", "Subnet address for slot ",
                "Gateway address settings for slot " };
            // Port 1 left blank while nothing uses it is not an error.
            const bool checkPort1 = KovaIP::CheckPort1Addresses(*ip, model.IPTables(slot).Streams);
            // Each port's address, mask and gateway are tested in the order of heads, and the
            // first bad text ends the check, so one message names one field.
            for (const TKova_IP_Port& port : ip->Ports) {
                if (&port == &ip->Ports[1] && !checkPort1)
                    continue;
                const QByteArray* texts[3] = { &port.Address, &port.SubnetMask, &port.Gateway };
                for (int i = 0; i < 3; ++i) {
                    const QByteArray error = CheckIPAddressText(*texts[i]);
                    if (!error.isEmpty())
                        return Refuse(host, TUnit_Box::Warning, true,
                                   heads[i] + QByteArray::number(slot) + " are incorrect. Validator reported \""
                                       + error + "\""),
                               6;
                }
            }
        }
        if (!SipServerAddressValid(host.SipServerRecord(slot)))
            return Refuse(host, TUnit_Box::Error, true, "SIP Server Address is invalid"), 7;
        const QByteArrayList users = host.SipUserErrors(slot);
        if (!users.isEmpty())
            return Refuse(host, TUnit_Box::Error, true,
                       ListText("Could not commmt the SIP users to the IP transport card due to the following "
                                "reasons : ",
                           users)),
                   8;
        const QByteArrayList ports = host.PortRangeErrors(slot);
        if (!ports.isEmpty())
            return Refuse(host, TUnit_Box::Error, true,
                       ListText("Could not commmt the dynamic port ranges to the IP transport card due to the "
                                "following reasons : ",
                           ports)),
                   9;
    }
    if (slot == 9 && model.NewPasswordPending
        && !Ask(host, TUnit_Box::WarningYesNo, false,
            "Please ensure you are using a secure network link before configuring the unit password. Continue?"))
        return 10;
    if (haveMcu && mcu.UnitName != host.LastReceivedUnitName()
        && !Ask(host, TUnit_Box::WarningYesNo, false,
            "Changing the unit name should only be done when absolutely necessary as it effects many areas "
            "including Logging, Alarms etc. Continue?"))
        return 11;
    // The slot range is tested before the model is asked, because CheckCommit can be called with a
    // slot that RunCommit's own range test has not seen.
    if (slot >= 1 && slot <= 9 && model.IsCardPresent(slot)
        && TKova_Card_Model::IsCodecCardType(model.GetCardType(slot))) {
        if (const TKova_Codec_Configuration* codec = model.GetCodecConfiguration(slot)) {
            // The accepted range is 4 to 65535 seconds, both included. The upper limit matches the
            // text: 18 * 3600 + 12 * 60 + 15 = 65535.
            if (codec->SilenceTimeout > 65535)
                return Refuse(host, TUnit_Box::Error, true,
                           "The silence detect timeout is too high. Maximum allowed is 18 hours, 12 minutes and 15 "
                           "seconds"),
                       12;
            if (codec->SilenceTimeout < 4)
                return Refuse(host, TUnit_Box::Error, true,
                           "The silence detect timeout can have a minimum value of 4 seconds"),
                       12;
        }
    }
    // Phase lock is tested only when slot 1 is committed. Presence of slots 2 and 3 is settled
    // first, so the types compared afterwards belong to cards that are there.
    if (slot == 1) {
        const TKova_Codec_Configuration* codec = model.GetCodecConfiguration(1);
        if (codec && codec->PhaseLock) {
            if (!model.IsCardPresent(2) || !model.IsCardPresent(3))
                return Refuse(host, TUnit_Box::Error, true,
                           "Cannot enable phase lock as three cards are not available in slots one, two and three."),
                       13;
            if (model.GetCardType(1) != model.GetCardType(2) || model.GetCardType(1) != model.GetCardType(3))
                return Refuse(host, TUnit_Box::Error, true,
                           "Cannot enable phase lock as the cards in slots one, two and three are not of the same "
                           "type."),
                       13;
        }
    }
    // Comes last, so the general question is put only for a change that passed everything else.
    // With confirm false it is left out and the result is 0.
    if (confirm && !Ask(host, TUnit_Box::InformationYesNo, false, "Are you sure you wish to change the configuration?"))
        return 14;
    return 0;
}

// A send failure that ends the commit.
struct ECommitFailure : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// Turns a failed build into an exception, so a caller never holds a partly built message;
// RunCommit catches it and reports its text.
QByteArray ConfigurationMessage(TKova_Card_Model& model, int slot, const TKova_Commit_Host& host)
{
    QByteArray message;
    const TKova_Block_Result result = model.BuildConfigurationMessage(slot, host.EncodeContext(slot), message);
    if (!result)
        throw ECommitFailure(result.Error.toStdString());
    return message;
}

// With phase lock on, a commit of slot 1 writes and sends slots 3, 2 and 1 from one record, that
// of the host's selected slot. Otherwise just the given slot's block goes out.
void SendAudioSlot(TKova_Card_Model& model, int slot, TKova_Commit_Host& host)
{
    const int selected = host.SelectedSlot();
    const TKova_Codec_Configuration* selectedCodec
        = selected >= 1 && selected <= 9 ? model.GetCodecConfiguration(selected) : nullptr;
    if (slot == 1 && selectedCodec && selectedCodec->PhaseLock) {
        // Slots 3 and 2 follow off the phase lock, then slot 1 leads.
        const TKova_Codec_Configuration leader = *selectedCodec;
        TKova_Codec_Configuration follower = leader;
        follower.PhaseLock = false;
        // Followers take the leader's Code34 except for 6, which becomes 5: a leader with 6 gives
        // 5, 6, while a leader with 2 gives 2 to all three.
        if (leader.Code34 == 6)
            follower.Code34 = 5;
        for (int s : { 3, 2 }) {
            model.StoreConfiguration(s, follower);
            host.Send(ConfigurationMessage(model, s, host));
            host.Wait(10);
        }
        // The leader is stored again too, since the selected slot need not be slot 1.
        model.StoreConfiguration(1, leader);
        host.Send(ConfigurationMessage(model, 1, host));
        host.Wait(10);
        return;
    }
    host.Send(ConfigurationMessage(model, slot, host));
}

// Sends the IP block, local SIP users and address book only when their edited flags are set; the
// SIP server and port ranges go out on every commit. Each flag is cleared after its sending, so a
// failure before that point leaves the table due for the next commit.
void SendIPSlot(TKova_Card_Model& model, int slot, TKova_Commit_Host& host)
{
    TKova_IP_Tables& tables = model.IPTables(slot);
    if (tables.IPConfigurationEdited) {
        TKova_IP_Configuration* ip = model.GetIPConfiguration(slot);
        if (!ip)
            throw ECommitFailure("Slot " + std::to_string(slot) + " holds no IP configuration");
        const uint8_t wanted = BusAssignmentByte(ip->Bus);
        const uint8_t last = host.LastReceivedBusAssignment(slot);
        // A direct change from one bus to another needs the extra step. Last 1 and wanted 2 sends
        // an off-bus block first; 0 to 2, 2 to 0 or 2 to 2 needs just the one block below.
        if (wanted != last && wanted != 0 && last != 0) {
            // Off the bus first, then onto the new one.
            const TKova_Bus_Assignment keep = ip->Bus;
            // The message is built from the model's record, so the bus is switched off there for a
            // moment. It must be put back on both paths, or the user's chosen bus would be lost
            // and the second block would also say off.
            ip->Bus.OnBus = false;
            QByteArray off;
            try {
                off = ConfigurationMessage(model, slot, host);
            } catch (...) {
                ip->Bus = keep;
                throw;
            }
            ip->Bus = keep;
            host.Send(off);
            host.ShowBusyProgress("Configuring IP Card...", 3000, 300);
        }
        host.Send(ConfigurationMessage(model, slot, host));
        host.Pause();
        tables.IPConfigurationEdited = false;
    }
    if (tables.LocalSipUsersEdited) {
        // One flag covers all six users, so an edit to one of them sends the whole set.
        for (int i = 0; i < 6; ++i) {
            host.Send(BuildLocalSipUserUpload(slot, i, model.GetLocalSipUser(slot, i)));
            host.Wait(30);
        }
        tables.LocalSipUsersEdited = false;
        host.Pause();
    }
    host.Send(BuildSipServerUpload(slot, host.SipServerRecord(slot)));
    host.Pause();
    host.Send(BuildPortRangesUpload(slot, tables.PortRanges));
    host.Pause();
    if (tables.SipAddressBookEdited) {
        host.UploadSipAddressBook(slot);
        tables.SipAddressBookEdited = false;
        host.RefreshIPPanel();
    }
}

// Sends up to three independent parts: the control card block, the password and the preset names.
// McuConfigurationEdited stays set here; RunCommit clears it once the sending has run through.
void SendMcuSlot(TKova_Card_Model& model, TKova_Commit_Host& host)
{
    if (model.McuConfigurationEdited) {
        TKova_MCU_Configuration mcu;
        model.GetMCUConfiguration(mcu);
        host.Send(ConfigurationMessage(model, 9, host));
        host.McuConfigurationSent(mcu, mcu.UnitName != host.LastReceivedUnitName());
    }
    if (model.NewPasswordPending) {
        model.NewPasswordPending = false;
        host.Send(BuildUnitPassword(model.NewUnitPassword));
    }
    if (model.PresetNamesEdited) {
        std::array<QByteArray, 30> names;
        // Presets are numbered 1-30 in the model, the array 0-29, so preset 1 lands in names[0].
        for (int k = 1; k <= 30; ++k)
            names[size_t(k - 1)] = model.GetPresetName(k);
        host.Send(BuildPresetNamesUpload(names, host.HasFeature(9, 14)));
        host.RefreshPresetNames();
        model.PresetNamesEdited = false;
    }
}

} // namespace

// Zero is kept for "off the bus", so bus numbers move up by one: bus 0 gives 1, bus 1 gives 2.
uint8_t BusAssignmentByte(const TKova_Bus_Assignment& bus)
{
    return bus.OnBus ? uint8_t(1 + bus.Bus) : 0;
}

// Sends nothing, but the messages and questions do appear through the host.
int CheckCommit(TKova_Card_Model& model, int slot, bool confirm, TKova_Commit_Host& host)
{
    return RunChecks(model, slot, confirm, host);
}

TKova_Commit_Outcome RunCommit(TKova_Card_Model& model, int slot, bool confirm, TKova_Commit_Host& host)
{
    TKova_Commit_Outcome outcome;
    if (slot < 1 || slot > 9) {
        outcome.Error = "Slot " + QByteArray::number(slot) + " cannot be committed";
        Console().AddError(outcome.Error);
        return outcome;
    }
    outcome.FailedCheck = RunChecks(model, slot, confirm, host);
    // On an emulated unit the edits can never be sent, so the modified mark is dropped. After
    // other refusals it stays, and the user can correct and commit again.
    if (outcome.FailedCheck == 1) {
        host.MarkNotModified();
        host.DropSlotButtons(slot);
    }
    if (outcome.FailedCheck != 0)
        return outcome;

    // Read before sending starts, so the request at the end depends on what was edited at that
    // moment.
    const bool mcuEdited = model.McuConfigurationEdited;
    try {
        // Scoped to the try block, so it ends before the catch handler runs as well as after a
        // normal finish.
        const TUnitCommitHourglass hourglass(host);
        host.DropSlotButtons(slot);
        if (slot <= 6) {
            SendAudioSlot(model, slot, host);
        } else if (slot <= 8) {
            // A card of neither family gets no block, yet the commit-end message below still goes
            // out.
            const uint8_t type = model.GetCardType(slot);
            if (TKova_Card_Model::IsE1T1CardType(type))
                host.Send(ConfigurationMessage(model, slot, host));
            else if (TKova_Card_Model::IsIPCardType(type))
                SendIPSlot(model, slot, host);
        } else {
            SendMcuSlot(model, host);
        }
        host.Wait(51);
        host.Send(KovaMessages::Build(KovaMessages::SendCommitEnd));
        host.Wait(51);
        if (host.WindowOpen()) {
            host.Send(KovaMessages::Build(KovaMessages::RequestPresetState));
            host.Wait(51);
        }
    } catch (const std::exception& e) {
        // Returns with Sent false and without MarkNotModified, so the edits still count as
        // uncommitted. Messages sent before the failure are not taken back.
        outcome.Error = QByteArray("Commit of slot ") + QByteArray::number(slot) + " stopped: " + e.what();
        Console().AddError(outcome.Error);
        return outcome;
    }
    // Asks the rack for the card's settings again. For slot 9 this is skipped when only the
    // password or preset names went out.
    if (slot != 9 || mcuEdited)
        host.Send(KovaMessages::Build(KovaMessages::RequestCardConfiguration, { quint32(slot) }));
    if (slot == 9)
        model.McuConfigurationEdited = false;
    host.MarkNotModified();
    outcome.Sent = true;
    return outcome;
}
