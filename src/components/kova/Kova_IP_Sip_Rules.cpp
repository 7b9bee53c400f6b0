/*
 * Checks SIP records, words a stream's call state, and carries out the SIP edits and call commands
 * of the IP card panel. The checks and texts are computed from the records passed in and change
 * nothing. The edits of text fields, marks and port bounds share one path: refuse during a fill or
 * in a read-only view, fetch the current record from the unit's model, change one part and store
 * the whole record back. A call command reads the stream and its state afresh and applies the dial
 * menu's own rule before anything is sent.
 */
#include "kova/Kova_IP_Sip_Rules.h"

#include "kova/Kova_MCU_Settings.h"
#include "kova/Kova_Messages.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Stream_Fields.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "wire/Byte_Order.h"

namespace KovaSip {

namespace {

// The name field takes bytes 4 to 67 (63 characters and the NUL), so the password starts right
// behind it at 68 and, with its 24 bytes, ends at 91. A change to either length must keep the two
// fields from overlapping.
constexpr int UserNameOffset = 4;
constexpr int PasswordOffset = 68;

// Writes Text into a zero-terminated field of Size bytes (at most Size - 1
// characters, cut at a NUL it carries).
template <size_t N> void PutText(std::array<uint8_t, N>& data, int offset, int size, const QByteArray& text)
{
    // Size counts the closing NUL, which is why callers pass their character limit plus 1.
    QByteArray t = text.left(size - 1);
    if (const qsizetype nul = t.indexOf('\0'); nul >= 0)
        t.truncate(nul);
    // Runs to the end of the field, not of the text, so nothing of a longer earlier text stays
    // behind: "abc" in a 24-byte field writes 3 characters and 21 zeros.
    for (int i = 0; i < size; ++i)
        data[size_t(offset + i)] = i < t.size() ? uint8_t(t[i]) : 0;
}

bool IsSip(const TKova_IP_Route& stream) { return KovaStream::AddressingMode(stream) == KovaStream::ModeSIP; }

bool IsIPSlot(int slot) { return slot == 7 || slot == 8; }

// The page's edits: not while a fill writes the controls, not in a
// read-only view (read-only user, remote lock-out).
bool EditRefused(const TKova& unit)
{
    return unit.Model().Configuration_Loading || McuViewReadOnly(unit);
}

} // namespace

QByteArrayList CheckSIPUserNames(const TKova_IP_Tables& tables)
{
    // Both loops go on after a bad name, so one commit reports all of them together.
    QByteArrayList errors;
    for (int n = 0; n < LocalUserCount; ++n) {
        const QByteArray name = LocalSipUserAddress(tables.LocalSipUsers[size_t(n)]);
        if (!name.isEmpty() && !IsValidSipUri(name, tables.SipServer.PeerToPeer))
            errors << "Local SIP user entry " + QByteArray::number(n + 1) + " contains an invalid SIP username";
    }
    for (int n = 0; n < ShownBookEntries; ++n) {
        const QByteArray name = AddressBookText(tables.AddressBook[size_t(n)]);
        if (!name.isEmpty() && !IsValidSipUri(name, false))
            errors << "Address book entry " + QByteArray::number(n) + " contains an invalid SIP username";
    }
    return errors;
}

QByteArrayList CheckRTPPortRange(const TKova_Port_Ranges& ranges, bool autoPortFeature)
{
    QByteArrayList errors;
    if (!autoPortFeature)
        return errors;
    // The bounds are stored unsigned but read as signed: a -1 stored as 4294967295 comes back as
    // -1 and fails the lower limit instead of passing as a huge start.
    const int64_t from = int32_t(ranges[0]), to = int32_t(ranges[1]);
    if (from < RtpLowest || to > RtpHighest)
        errors << "RTP Port Range must be between 5070 and 5133";
    // Also catches what the range test lets through: 5200 to 5100 has a start above 5070 and an
    // end below 5133, yet fails here. 5000 to 4000 gives both texts.
    if (to <= from)
        errors << "RTP port end range must be greater than the start range and cannot be identical";
    return errors;
}

QByteArray StreamListStatus(const TKova_Stream_Status& status)
{
    QByteArray text = SipCallStateText(int(status.CallState));
    if (status.ErrorCode != 0)
        text += " (" + SipErrorText(int(status.ErrorCode)) + ")";
    return text;
}

std::array<QByteArray, 3> StatisticsStatus(const TKova_IP_Route& stream, const TKova_Stream_Status& status)
{
    if (!IsSip(stream))
        return {};
    return {SipCallStateText(int(status.CallState)), SipErrorText(int(status.ErrorCode)),
        QByteArray::number(status.RedialCount)};
}

TDial_Menu_State DialMenuState(const TKova_IP_Route& stream, const TKova_Stream_Status& status)
{
    TDial_Menu_State s;
    if (!IsSip(stream))
        return s;
    const uint32_t state = status.CallState;
    // The two rules overlap. For an enabled stream without unsent edits, state 0 offers dial, 1
    // and 3 offer hang-up, 2 and 4 offer both, and a value above 4 offers neither.
    s.HangUp = state >= 1 && state <= 4;
    s.Dial = (state == 0 || state == 2 || state == 4) && KovaStream::Enabled(stream) != 0
        && !KovaStream::IsEdited(stream);
    return s;
}

bool SendCallCommand(TKova& unit, int slot, int stream, bool dial)
{
    const char* what = dial ? "SIP dial" : "SIP hang-up";
    auto refuse = [&](const QByteArray& why) {
        Console().AddWarning(QByteArray(what) + " of stream " + QByteArray::number(stream) + " on "
            + unit.IPAddress() + " refused: " + why);
        return false;
    };
    if (McuViewReadOnly(unit))
        return refuse("the view is read-only");
    // Must come before the lookups below, which use slot and stream to pick the tables and the
    // state entry.
    if (!IsIPSlot(slot) || stream < 0 || stream > 31)
        return refuse("no such IP slot or stream");
    // Evaluated again at the moment of sending, because the state may have changed since the menu
    // was opened.
    const TKova_IP_Route entry = unit.Model().GetStream(slot, stream);
    const TDial_Menu_State allowed = DialMenuState(entry, unit.IPTables(slot).StreamStates[size_t(stream)]);
    // Unsent edits block a dial but not a hang-up, so that reason is given just for a dial; it
    // takes precedence even when the call state forbids the dial too.
    if (dial ? !allowed.Dial : !allowed.HangUp)
        return refuse(dial && IsSip(entry) && KovaStream::IsEdited(entry)
                ? "the stream has changes that are not uploaded"
                : "the stream's state does not allow it");
    unit.SendSipCallCommand(slot, stream, dial ? 1 : 0);
    return true;
}

// ---- Edits ----------------------------------------------------------------------------------

bool SetServerAddress(TKova& unit, const QByteArray& text)
{
    TKOVA_SIP_Server_Address_Configuration rec;
    if (EditRefused(unit) || !unit.Model().GetSelectedSipServerAddress(rec))
        return false;
    // Storing replaces the whole record, so the one just fetched is altered and its other fields
    // go back as they were.
    rec.ServerAddress = text.left(UserNameLength);
    unit.Model().SetSelectedSipServerAddress(rec);
    return true;
}

bool SetServerPassword(TKova& unit, const QByteArray& text)
{
    TKOVA_SIP_Server_Address_Configuration rec;
    // The password is handed to the unit by slot number, apart from the server record, so the
    // selected slot has to be checked here as well.
    const int slot = unit.SelectedSlot();
    if (EditRefused(unit) || !IsIPSlot(slot) || !unit.Model().GetSelectedSipServerAddress(rec))
        return false;
    unit.SetSipServerPassword(slot, text.left(PasswordLength));
    // The same record stored again marks the slot edited.
    unit.Model().SetSelectedSipServerAddress(rec);
    return true;
}

bool SetPeerToPeer(TKova& unit, bool on)
{
    TKOVA_SIP_Server_Address_Configuration rec;
    if (EditRefused(unit) || !unit.Model().GetSelectedSipServerAddress(rec))
        return false;
    rec.PeerToPeer = on;
    unit.Model().SetSelectedSipServerAddress(rec);
    return true;
}

namespace {

// One text field of a local user: the user name or the password.
bool SetLocalUserField(TKova& unit, int slot, int user, int offset, int length, const QByteArray& text)
{
    if (EditRefused(unit) || !IsIPSlot(slot) || user < 0 || user >= LocalUserCount)
        return false;
    TKova_Local_SIP_User u = unit.Model().GetLocalSipUser(slot, user);
    PutText(u.Data, offset, length + 1, text);
    unit.Model().SetLocalSipUser(slot, user, u);
    return true;
}

} // namespace

bool SetLocalUserName(TKova& unit, int slot, int user, const QByteArray& text)
{
    return SetLocalUserField(unit, slot, user, UserNameOffset, UserNameLength, text);
}

bool SetLocalUserPassword(TKova& unit, int slot, int user, const QByteArray& text)
{
    return SetLocalUserField(unit, slot, user, PasswordOffset, PasswordLength, text);
}

bool SetAddressBookName(TKova& unit, int slot, int entry, const QByteArray& text)
{
    if (EditRefused(unit) || !IsIPSlot(slot) || entry < 0 || entry >= ShownBookEntries)
        return false;
    TKova_SIP_Address_Book_Entry e = unit.Model().GetSipAddressBookEntry(slot, entry);
    // A book entry keeps its name at the same offset and in the same length as a local user does.
    PutText(e.Data, UserNameOffset, UserNameLength + 1, text);
    unit.Model().SetSipAddressBookEntry(slot, entry, e);
    return true;
}

bool SetPortRangeBound(TKova& unit, int bound, int value)
{
    TKova_Port_Ranges ranges;
    if (EditRefused(unit) || bound < 0 || bound > 5 || !unit.Model().GetSelectedDynamicPortRanges(ranges))
        return false;
    // Stored as typed, without a range test; CheckRTPPortRange judges bounds 0 and 1 later, when
    // both ends are known.
    ranges[size_t(bound)] = uint32_t(value);
    unit.Model().SetSelectedDynamicPortRanges(ranges);
    return true;
}

} // namespace KovaSip
