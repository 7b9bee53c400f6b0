/*
 * Turns call states, unit types and box texts into the answers the SIP windows show or act on,
 * without opening a window or sending anything. Decisions that need a live unit or an operator
 * arrive as callbacks, so the pre-checks and the choice of audio card depend on the caller for
 * facts and keep just the order here. Apart from the lock-out object, which remembers a deadline
 * between calls, no function keeps state. Route settings travel both ways, from numbers to box
 * texts and back, and the word "Auto" has to be spelled the same in the lists, the texts and the
 * parser.
 */
#include "sip/Sip_Window_Rules.h"

#include "platform/Tick_Source.h"
#include "settings/Unit_Class_Table.h"
#include "wire/Byte_Order.h"

// ---- Status line -----------------------------------------------------------------

QString SipCallStatusText(int callState, int errorCode, int attempt)
{
    // Built left to right, so state 3 with error 0 and attempt 2 gives the connected text followed
    // by " (attempt 2)"; attempts 0 and 1 add nothing.
    QString text = QStringLiteral("Status: ") + QString::fromLatin1(SipCallStateText(callState));
    if (errorCode != 0)
        text += QStringLiteral(" (Error, ") + QString::fromLatin1(SipErrorDescription(errorCode)) + QLatin1Char(')');
    if (attempt > 1)
        text += QStringLiteral(" (attempt ") + QString::number(attempt) + QLatin1Char(')');
    return text;
}

QByteArray SipErrorDescription(int code)
{
    // An empty table text is the sign of an unknown code, so 200 comes out as "Unknown SIP error
    // 200" rather than as a blank between brackets.
    const QByteArray text = SipErrorText(code);
    return text.isEmpty() ? "Unknown SIP error " + QByteArray::number(code) : text;
}

bool SipCallStateInCall(int callState)
{
    // State 0 and values above 4 both count as no call.
    return callState >= 1 && callState <= 4;
}

// ---- Access ------------------------------------------------------------------------

bool SipUserMayOperate(TUser_Type level)
{
    // Tests for the one excluded level, so a level added to the enumeration may operate unless it
    // is excluded here too.
    return level != utReadOnly;
}

const char* const SipReadOnlyText = "A read-only user cannot change SIP calls or SIP settings.";

// ---- SIP dialler -------------------------------------------------------------------

const char* const SipNoTransportCardText = "This audio card has no associated IP transport card. Please configure the "
                                           "audio card and the IP transport card to use the same bus.";
const char* const SipConfigureNoTransportCardText =
    "This audio card has no associated IP transport card. Please select a different audio card";
const char* const SipNoDestinationText = "Please enter a destination SIP address";
const char* const SipLocalAgentCaption = "Local SIP Agent:";
const char* const SipAudioCardCaption = "Using Audio Card:";

// RunSipPreChecks walks this table from the top, so the order of the rows is the order of the
// questions. The texts pass through fromLatin1 and must stay within Latin-1.
const TSipPreCheckRow SipPreChecks[5] = {
    { TSipPreCheck::Server,
        "The SIP server has not been configured. This must be completed before using the SIP dialer. Would you like to "
        "configure it now?" },
    { TSipPreCheck::AddressBook,
        "The SIP address book has not been configured. This must be completed before using the SIP dialer. Would you "
        "like to configure it now?" },
    { TSipPreCheck::LocalUser,
        "The local SIP user has not been configured for this codec. This must be completed before using the SIP "
        "dialer. Would you like to configure it now?" },
    { TSipPreCheck::Route,
        "IP Route settings have not been configured for this codec. This must be completed before using the SIP "
        "dialer. Would you like to configure them now?" },
    { TSipPreCheck::AlgorithmPreferences,
        "No algorithm preferences have been configured for this codec. This must be completed before using the SIP "
        "dialer. Would you like to configure them now?" },
};

bool RunSipPreChecks(const std::function<bool(TSipPreCheck)>& passes,
    const std::function<bool(const QString& question)>& configure)
{
    // The && chain asks configure just for a check that failed. A true answer moves on to the next
    // row without asking passes again for the same one.
    for (const TSipPreCheckRow& row : SipPreChecks)
        if (!passes(row.Check) && !configure(QString::fromLatin1(row.Question)))
            return false;
    return true;
}

int SipDialerStartAudioCard(int requested, const std::function<int(int audioCard)>& transportSlot)
{
    // The range test comes first, so transportSlot is never called with a number outside 1 to 6; a
    // request of 0 or 9 goes straight to the scan below.
    if (requested >= 1 && requested <= 6 && transportSlot(requested) != -1)
        return requested;
    for (int card = 1; card <= 6; ++card)
        if (transportSlot(card) != -1)
            return card;
    return 0;
}

TSipDialerButtons SipDialerButtonStates(int callState, bool lineActive, bool free, bool mayOperate)
{
    const bool inCall = SipCallStateInCall(callState);
    const bool may = free && mayOperate;
    TSipDialerButtons buttons;
    // Dial and HangUp follow the call state, while Listen follows lineActive, so at state 0 on an
    // active line Dial is enabled and Listen is not. The destination list ignores both the
    // lock-out and the user level.
    buttons.Dial = !inCall && may;
    buttons.HangUp = inCall && may;
    buttons.Listen = !lineActive && may;
    buttons.Destinations = !inCall;
    return buttons;
}

void TSipButtonLockout::Start()
{
    m_running = true;
    // A second Start moves the deadline on. Started at tick 10000, Running is true up to 14999 and
    // false from 15000.
    m_until = platform::GetTickCount64() + LengthMs;
}

bool TSipButtonLockout::Running()
{
    if (m_running && platform::GetTickCount64() >= m_until)
        m_running = false;
    return m_running;
}

QList<TSipDestination> SipDestinations(const QList<QByteArray>& bookTexts, const QByteArray& placeholder)
{
    QList<TSipDestination> destinations;
    // The book index is kept with each address because skipped entries shift the positions: texts
    // "", A, placeholder, B give A with index 1 and B with index 3, at positions 0 and 1.
    for (int i = 0; i < bookTexts.size(); ++i)
        if (!bookTexts[i].isEmpty() && bookTexts[i] != placeholder)
            destinations.append({ bookTexts[i], i });
    return destinations;
}

int SipDestinationPosition(const QList<TSipDestination>& destinations, int streamEntry)
{
    // Maps a book index back to a list position; in the example above, stream entry 3 gives
    // position 1.
    for (int i = 0; i < destinations.size(); ++i)
        if (destinations[i].EntryIndex == streamEntry)
            return i;
    return -1;
}

// ---- SIP settings window -----------------------------------------------------------

const char* const SipSettingsPageNames[4] = { "SIP", "Address Book", "IP", "Audio" };

const char* const SipMaxPreferencesText =
    "There is a maximum of 8 algorithm preferences. Please remove an existing preference before adding a new one.";

int SipHighestCheckedBookIndex(TQelUnitType type)
{
    return UnitSipTraits(type).HighestCheckedBookIndex;
}

bool SipSingleEntryAddressBook(TQelUnitType type)
{
    return UnitSipTraits(type).SingleEntryAddressBook;
}

// Each check returns at once, so later ones may rely on earlier ones having passed. Peer-to-peer
// mode skips both server checks but still requires a local user.
TSipSettingsRefusal CheckSipSettings(const TSipSettingsInput& in)
{
    const QByteArray& server = in.ServerAddress;
    if (!in.PeerToPeer && (server.isEmpty() || server == in.ServerPlaceholder))
        return { QStringLiteral("Please enter the SIP server address, or enable SIP peer-to-peer mode"),
            TSipSettingsPage::Sip };
    if (!in.PeerToPeer && !IsValidSipServerAddress(server))
        return { QStringLiteral("SIP Server Address is invalid"), TSipSettingsPage::Sip };
    const QByteArray& local = in.LocalUserAddress;
    if (local.isEmpty() || local == in.LocalUserPlaceholder || !IsValidSipUri(local, in.PeerToPeer))
        return { QStringLiteral("Please enter valid local SIP user address"), TSipSettingsPage::Sip };
    // Both limits are needed: HighestBookIndex is inclusive, so 13 covers fourteen entries, and a
    // shorter list ends the loop early. Unset entries pass, and the number in the refusal counts
    // from 0.
    for (int i = 0; i <= in.HighestBookIndex && i < in.AddressBookTexts.size(); ++i) {
        const QByteArray& entry = in.AddressBookTexts[i];
        if (entry.isEmpty() || entry == in.BookPlaceholder || IsValidSipUri(entry, in.PeerToPeer))
            continue;
        return { QStringLiteral("SIP address book entry %1 is invalid. Please fix the error before continuing.").arg(i),
            TSipSettingsPage::AddressBook };
    }
    if (in.PreferencesEmpty)
        return { QStringLiteral("Please configure algorithm preferences"), TSipSettingsPage::Audio };
    // This bounds just the outer side of each port; the next check closes the inner side. From
    // 6000 to 5100 passes here and is refused there, so a pair that passes both lies wholly within
    // 5070 to 5133.
    if (in.RtpFrom < 5070 || in.RtpTo > 5133)
        return { QStringLiteral("RTP Port Range must be between 5070 and 5133"), TSipSettingsPage::None };
    if (in.RtpTo <= in.RtpFrom)
        return { QStringLiteral("RTP port end range must be greater than the start range and cannot be identical"),
            TSipSettingsPage::None };
    return {};
}

namespace {

QString AutoOrNumber(int value)
{
    return value == 0 ? QStringLiteral("Auto") : QString::number(value);
}

int NumberOr(const QString& text, int fallback)
{
    bool ok = false;
    // The whole trimmed text must be a decimal number: " 64 " gives 64, "50 ms" gives the
    // fallback. A typed 0 is a valid number and does not fall back.
    const int value = text.trimmed().toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

TSipRouteTexts SipRouteTexts(const TSipRouteValues& values)
{
    return { QString::number(values.Ttl), AutoOrNumber(values.Latency), QString::number(values.Qos),
        AutoOrNumber(values.PacketSize), AutoOrNumber(values.IpPort) };
}

TSipRouteValues ParseSipRouteTexts(const TSipRouteTexts& texts)
{
    TSipRouteValues values;
    values.Ttl = NumberOr(texts.Ttl, 63);
    // Latency needs its own test for "Auto" because its fallback is 50, not 0; the comparison is
    // exact, so "auto" gives 50. Packet size and IP port reach 0 for "Auto" through their
    // fallback.
    values.Latency = texts.Latency == QLatin1String("Auto") ? 0 : NumberOr(texts.Latency, 50);
    values.Qos = NumberOr(texts.Qos, 63);
    values.PacketSize = NumberOr(texts.PacketSize, 0);
    values.IpPort = NumberOr(texts.IpPort, 0);
    return values;
}

TSipRouteLists SipRouteLists(TQelUnitType type)
{
    TSipRouteLists lists;
    lists.Ttl = { "0", "1", "32", "64", "128", "255" };
    for (int i = 0; i <= 63; ++i)
        lists.Qos.append(QString::number(i));
    // The unit's traits choose between two sets; TTL and QoS above are common to both. The codec
    // ports are the even numbers 5000 to 5020, eleven in all.
    if (UnitSipTraits(type).CodecRouteLists) {
        for (int port = 5000; port <= 5020; port += 2)
            lists.IpPort.append(QString::number(port));
        lists.PacketSize = { "Auto", "128", "256", "384", "512", "768", "896", "1024", "1152", "1280" };
        lists.Latency = { "Auto", "20", "25", "30", "40", "50", "75", "100", "125", "150", "200", "250", "375", "500",
            "750", "1000" };
    } else {
        lists.IpPort = { "Auto" };
        lists.PacketSize = { "Auto", "32", "64", "128", "256", "384", "512", "768", "896", "1024", "1152", "1280",
            "1480" };
        lists.Latency = { "Auto", "5", "10", "15", "20", "25", "30", "40", "50", "75", "100", "125", "150", "200", "250",
            "375", "500", "750", "1000" };
    }
    return lists;
}

// The RTP range ends at 5133, just below the FEC start at 5134, so the two cannot overlap. FEC
// steps of 4 reach the maximum exactly: 5134 + 32 x 4 = 5262.
const TSipPortSpin SipPortSpins[6] = {
    { "edtFromRtp", 5070, 5133, 2, 5070 },
    { "edtToRtp", 5070, 5133, 2, 5133 },
    { "edtFromAux", 4000, 4500, 1, 4000 },
    { "edtToAux", 4000, 4500, 1, 4500 },
    { "edtFromFec", 5134, 5262, 4, 5134 },
    { "edtToFec", 5134, 5262, 4, 5262 },
};
