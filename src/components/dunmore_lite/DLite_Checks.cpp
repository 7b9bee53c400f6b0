// The Dunmore Lite unit's IP audio arithmetic and the commit's checks of the
// pending records.
#include "dunmore_lite/DLite_Checks.h"

#include "base/Unit_Commit_Prompt.h"
#include "dunmore_lite/DLite.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <algorithm>

namespace DLiteChecks {

namespace {

// An algorithm outside 1..4 counts as 1 (Enhanced 16-bit).
int NormalisedAlgorithm(int algorithm) { return algorithm >= 1 && algorithm <= 4 ? algorithm : 1; }

// Effective bits per sample: algorithms 3 and 4 carry four times the 16 and 24 bits of 1 and 2. An
// unknown algorithm takes factor 16 through the normalisation, so the index stays within 0..3.
int AlgorithmFactor(int algorithm)
{
    static constexpr int factors[4] = { 16, 24, 16 * 4, 24 * 4 };
    return factors[NormalisedAlgorithm(algorithm) - 1];
}

int ChannelFactor(const TDLite_Audio_Configuration& audio) { return audio.Stereo != 0 ? 2 : 1; }

// The column of a bandwidth code in the per-code tables; -1 for a code
// without a column.
int CodeColumn(int code)
{
    // Code 4 has no column, so code 5 moves down to column 4. The rate table and the
    // bytes-per-millisecond table both use this index and must keep the same column order.
    switch (code) {
    case 0: return 0;
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    default: return -1;
    }
}

// Mono and stereo smallest packet.
struct TSmallest {
    int Mono;
    int Stereo;
};

// The smallest packet of an algorithm (not normalised) and code: the
// standard sizes, or those of feature bit 8.
TSmallest SmallestOf(int algorithm, int code, bool extended)
{
    struct TRow {
        int Algorithm;
        int FirstCode, LastCode;
        TSmallest Standard, Extended;
    };
    // A zero means no lower limit. Pairs left out, such as algorithm 3 with code 2, match no row
    // and get zeros as well.
    static constexpr TRow rows[] = {
        { 1, 0, 1, { 0, 0 }, { 64, 64 } },
        { 1, 2, 3, { 0, 0 }, { 64, 128 } },
        { 1, 5, 5, { 0, 0 }, { 128, 192 } },
        { 2, 3, 3, { 0, 0 }, { 128, 192 } },
        { 2, 5, 5, { 0, 0 }, { 192, 320 } },
        { 3, 3, 3, { 192, 384 }, { 320, 704 } },
        { 3, 5, 5, { 192, 384 }, { 576, 768 } },
        { 4, 3, 3, { 192, 384 }, { 576, 768 } },
        { 4, 5, 5, { 384, 576 }, { 768, 768 } },
    };
    for (const TRow& row : rows)
        if (row.Algorithm == algorithm && code >= row.FirstCode && code <= row.LastCode)
            return extended ? row.Extended : row.Standard;
    return { 0, 0 };
}

int Smallest(const TDLite_Audio_Configuration& audio, bool extended)
{
    const TSmallest s = SmallestOf(audio.Algorithm, audio.BandwidthCode, extended);
    return audio.Stereo != 0 ? s.Stereo : s.Mono;
}

} // namespace

// Zero doubles as the mark of a code without a rate; HasBaseRate and the divisions by the audio
// rate depend on it.
int BaseRate(int bandwidthCode)
{
    static constexpr int rates[5] = { 2000, 4000, 6000, 8000, 12000 };
    const int column = CodeColumn(bandwidthCode);
    return column < 0 ? 0 : rates[column];
}

bool HasBaseRate(int bandwidthCode) { return BaseRate(bandwidthCode) > 0; }

// Bits per second. Code 3 with algorithm 1 in mono gives 8000 * 16 * 1 = 128000; an unrated code
// gives 0.
int AudioRate(const TDLite_Audio_Configuration& audio)
{
    return BaseRate(audio.BandwidthCode) * AlgorithmFactor(audio.Algorithm) * ChannelFactor(audio);
}

// Not always AudioRate / 8000: algorithms 2 to 4 hold 16 for codes 0 to 2, and an unrated code
// gives 16 where AudioRate gives 0.
int BytesPerMillisecond(const TDLite_Audio_Configuration& audio)
{
    // Mono; the "other codes" column is 16 for every algorithm.
    static constexpr int table[4][5] = {
        { 4, 8, 12, 16, 24 },
        { 16, 16, 16, 24, 36 },
        { 16, 16, 16, 64, 96 },
        { 16, 16, 16, 96, 144 },
    };
    const int column = CodeColumn(audio.BandwidthCode);
    const int mono = column < 0 ? 16 : table[NormalisedAlgorithm(audio.Algorithm) - 1][column];
    return mono * ChannelFactor(audio);
}

int MaximumPacketSize(const TDLite_Audio_Configuration& audio, int latencyMs)
{
    // The product is taken in 64 bits, so a large latency cannot overflow before the ceiling is
    // applied. At 16 bytes per millisecond and 10 ms the size is 16 * 10 * 2 = 320 bytes before
    // that cap.
    const qint64 latency = latencyMs <= 0 ? AutoLatencyMs : latencyMs;
    return int(std::min<qint64>(qint64(BytesPerMillisecond(audio)) * latency * 2, PacketSizeCeiling));
}

int MinimumPacketSize(const TDLite_Audio_Configuration& audio) { return Smallest(audio, false); }

int MinimumPacketSizeExtended(const TDLite_Audio_Configuration& audio) { return Smallest(audio, true); }

double PacketDurationMs(const TDLite_Audio_Configuration& audio, int packetSize)
{
    const int rate = AudioRate(audio);
    // Bytes to bits, over the rate, in milliseconds: 320 bytes at 128000 bit/s last 20 ms.
    return rate <= 0 ? 0.0 : double(packetSize) * 8.0 / rate * 1000.0;
}

double PacketBandwidth(const TDLite_Audio_Configuration& audio, int packetSize)
{
    const int rate = AudioRate(audio);
    if (rate <= 0 || packetSize <= 0)
        return 0.0;
    // Dividing by 8 and 128 gives units of 1024 bits per second, so 128000 becomes 125. The
    // overhead share grows as packets shrink: a payload equal to the overhead doubles the figure
    // to 250.
    return double(rate) / 8.0 / 128.0 * (1.0 + double(PacketOverheadBytes) / packetSize);
}

bool PacketSizeFits(const TDLite_Audio_Configuration& audio, int latencyMs, int packetSize, bool extended)
{
    // A latency or size of zero or less, or an unrated code, leaves nothing to measure and passes.
    if (latencyMs <= 0 || packetSize <= 0 || !HasBaseRate(audio.BandwidthCode))
        return true;
    // Latency must cover the packet's duration with a margin. A 20 ms packet needs 26 ms normally
    // and 40 ms with extended sizes, so a latency of 30 ms passes only the first.
    const double factor = extended ? 2.0 : 1.3;
    return factor * PacketDurationMs(audio, packetSize) <= latencyMs
        && PacketBandwidth(audio, packetSize) <= BandwidthCeiling;
}

int SmallestOfferedPacketSize(const TDLite_Audio_Configuration& audio, bool extended)
{
    const int standard = MinimumPacketSize(audio);
    // Each extended size in the table is at least its standard one; the maximum keeps the standard
    // size as the floor should a row change.
    return extended ? std::max(standard, MinimumPacketSizeExtended(audio)) : standard;
}

QList<QByteArray> PacketSizeList(const TDLite_Audio_Configuration& audio, int latencyMs, bool extended, bool sip)
{
    const int largest = MaximumPacketSize(audio, latencyMs);
    const int smallest = SmallestOfferedPacketSize(audio, extended);
    QList<QByteArray> sizes;
    if (sip)
        sizes.append("Auto");
    // Offers multiples of the step, with the smallest size rounded up and the largest rounded down
    // to one. If none lies between them, the list holds no numbers.
    for (int k = 1; k <= largest / PacketSizeStep; ++k)
        if (k * PacketSizeStep >= smallest)
            sizes.append(QByteArray::number(k * PacketSizeStep));
    return sizes;
}

bool DspAuxBaudRateValid(const TDLite_Aux_Configuration& aux)
{
    // The baud code matters only when aux data is enabled and goes via the DSP; otherwise any code
    // passes.
    return !(aux.AuxDataEnabled && aux.AuxViaDsp && aux.BaudCode < 7);
}

} // namespace DLiteChecks

namespace C = DLiteChecks;

namespace {

// Tests the code itself, so callers need not, and only logs: the caller's result is unchanged.
void NoteUnratedCode(const TDLite& unit, const TDLite_Audio_Configuration& audio, const char* what)
{
    if (C::HasBaseRate(audio.BandwidthCode))
        return;
    Console().AddWarning(unit.IPAddress() + ": audio bandwidth code " + QByteArray::number(audio.BandwidthCode)
        + " has no audio rate; " + what);
}

} // namespace

QList<QByteArray> TDLite::FillPacketSizes(const TDLite_Audio_Configuration& audio, int latencyMs) const
{
    NoteUnratedCode(*this, audio, "the packet sizes offered are those of an unrated code");
    return C::PacketSizeList(audio, latencyMs, HasExtendedPacketSizes(), FeatureBit(7));
}

bool TDLite::ValidateIPConfiguration(const TDLite_IP_Configuration& record, bool showMessages, QByteArray& error)
{
    error.clear();
    bool valid = true;
    // Captures the error text by reference, so each check must set the text before calling this.
    // With messages off, the text and the result still reach the caller.
    const auto show = [&](TUnit_Box kind, bool beep) {
        if (!showMessages) {
            return;
        }
        AskCommitPrompt({ kind, beep, error });
    };

    // Two enabled routes to one address (route 1 enabled, no multicast).
    if (!record.MulticastTransmit && record.Routes[0].Enabled) {
        bool duplicate = false;
        // Compares each pair once and stops at the first match; disabled routes may repeat an
        // address.
        for (size_t i = 0; i < record.Routes.size() && !duplicate; ++i)
            for (size_t j = i + 1; j < record.Routes.size() && !duplicate; ++j)
                duplicate = record.Routes[i].Enabled && record.Routes[j].Enabled
                    && record.Routes[i].Address == record.Routes[j].Address;
        if (duplicate) {
            error += QByteArray("\r") + C::DuplicateStreamAddressesText;
            valid = false;
            show(TUnit_Box::Warning, false);
        }
    }

    const TDLite_Audio_Configuration* audio = GetAudioCardRecord();
    // Without an audio record none of the checks below run, and the result of the route check
    // stands.
    if (!audio) {
        Console().AddWarning(IPAddress() + ": the packet size is not checked: no audio record has arrived");
        return valid;
    }
    const bool extended = HasExtendedPacketSizes();
    if (!C::HasBaseRate(audio->BandwidthCode))
        NoteUnratedCode(*this, *audio, "the packet size is not checked against it");
    // Runs even after a duplicate route was found, and then replaces that text. The checks after
    // it run only while the record is still valid.
    if (!C::PacketSizeFits(*audio, record.ReceiveLatency, record.PacketSize, extended)) {
        error = C::PacketTooLargeText;
        valid = false;
        show(TUnit_Box::Warning, true);
    }
    // A packet size of 0 is exempt here, as it is in PacketSizeFits.
    if (valid && record.PacketSize > 0 && record.PacketSize < C::SmallestOfferedPacketSize(*audio, extended)) {
        error = C::PacketTooSmallText;
        valid = false;
        show(TUnit_Box::Warning, true);
    }
    // Port 0 is refused only outside IP mode 1, and only when the first route or receiving is
    // enabled.
    if (valid && record.IPMode != 1 && (record.Routes[0].Enabled || record.ReceiveEnabled) && record.IPPort == 0) {
        error = C::AutoPortText;
        valid = false;
        show(TUnit_Box::Warning, true);
    }
    return valid;
}

bool TDLite::ValidateMcuConfiguration(const TDLite_MCU_Configuration& record, bool showMessages, QByteArray& error)
{
    const TUnit_Commit_Prompt prompt = UnitAddressPrompt(record.IPAddress, record.SubnetMask);
    error = prompt.Text;
    // An empty prompt text means the address and mask were accepted.
    if (error.isEmpty())
        return true;
    if (showMessages)
        AskCommitPrompt(prompt);
    else if (prompt.Beep)
        Beep();
    return false;
}

bool TDLite::ValidateSipUsers(QByteArray& error) const
{
    error.clear();
    // Only the first UriBytes bytes are checked. Empty URIs pass, here and in the address book.
    const QByteArray local = LocalSipUser.SipUri.left(TDLite_Local_SIP_User_Record::UriBytes);
    if (!local.isEmpty() && !IsValidSipUri(local, SipServer.PeerToPeer))
        error += QByteArray(C::InvalidLocalSipUserText) + "\n";
    // Entries past the checked count are not examined. Faults add up, one line each, and the
    // number put in the text counts from 0.
    for (int i = 0; i < C::CheckedAddressBookEntries && i < int(AddressBook.size()); ++i) {
        const QByteArray& uri = AddressBook[size_t(i)].Entry.SipUri;
        if (!uri.isEmpty() && !IsValidSipUri(uri, false))
            error += QByteArray(C::InvalidAddressBookEntryText).replace("%d", QByteArray::number(i)) + "\n";
    }
    return error.isEmpty();
}

bool TDLite::DspAuxBaudRateValid(const TDLite_Aux_Configuration& aux) { return C::DspAuxBaudRateValid(aux); }
