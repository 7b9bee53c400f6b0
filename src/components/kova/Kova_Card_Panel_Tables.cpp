/*
 * Turns stored card bytes into the texts, list positions and flags that the aux data, voice and
 * JPEG2000 panels display, and turns list choices back into codes. The functions hold no state
 * beyond constant tables, so they can be called in any order. The baud functions work on positions
 * in one shared rate table, while the JPEG2000 ones pick nibbles out of status bytes. The bus and
 * relay functions fold several records or flags into one bit mask.
 */
#include "kova/Kova_Card_Panel_Tables.h"

// ---- Aux data ----------------------------------------------------------------------------

namespace KovaAux {

const std::array<const char*, 16>& BaudTexts()
{
    // The top rate is 115200 baud (the card's fastest standard rate).
    static const std::array<const char*, 16> texts = {"300", "600", "1200", "1800", "2400", "3600", "4800",
        "7200", "9600", "14400", "19200", "28800", "38400", "57600", "76800", "115200"};
    return texts;
}

// The stored code counts down while positions count up. Code 0x02 gives position 13, so "57600" is
// appended as item 11 and item 9 is selected, whereas code 0x06 gives position 9 and no extra
// item.
TBaudList BaudListFor(uint8_t code)
{
    TBaudList list;
    for (int p = 0; p < OfferedRates; ++p)
        list.Items << QLatin1String(BaudTexts()[size_t(p)]);
    const int p = BaudPosition(code);
    if (p >= OfferedRates) {
        list.Items << QLatin1String(BaudTexts()[size_t(p)]);
        list.Selected = 9;
    } else {
        list.Selected = p;
    }
    return list;
}

TBaudChoice ChooseBaud(int position)
{
    // Clamping comes before the warning test, so position 11 (the appended item) becomes 10, which
    // gives code 5 and the warning. A position of -1, as for an empty selection, becomes 0 and
    // gives code 15.
    if (position > OfferedRates - 1)
        position = OfferedRates - 1;
    if (position < 0)
        position = 0;
    return {BaudCode(position), position == 9 || position == 10};
}

uint8_t BusesTakenByOtherAuxCards(const TKova_Card_Model& model, int slot)
{
    uint8_t buses = 0;
    for (int other = 1; other <= 6; ++other) {
        if (other == slot)
            continue;
        // A card counts only if it is present, has an aux type, holds an aux configuration and is
        // on a bus. Bus 1 sets bit 1 and bus 0 sets bit 0; another bus number sets neither.
        const TKova_Card_Status& s = model.CardStatus(other);
        const auto* aux = std::get_if<TKova_Aux_Configuration>(&model.Configuration(other));
        if (s.Present != 0 && TKova_Card_Model::IsAuxCardType(s.CardType) && aux && aux->Bus.OnBus)
            buses |= uint8_t(aux->Bus.Bus == 1 ? 2 : aux->Bus.Bus == 0 ? 1 : 0);
    }
    return buses;
}

uint8_t RelayStateBits(const TKova_Aux_Configuration& rec)
{
    // Relays are numbered from 1 but bits from 0, so relays 1 and 3 active give 0x05.
    uint8_t bits = 0;
    for (int relay = 1; relay <= 8; ++relay)
        if (RelayFlag(rec, RelayActive, relay))
            bits |= uint8_t(1 << (relay - 1));
    return bits;
}

QString CardTypeText(uint8_t cardType)
{
    // Types 19 and 20 have 5 channels and type 11 has 10; any other type reads as "0 Ch".
    const int channels = cardType == 19 || cardType == 20 ? 5 : cardType == 11 ? 10 : 0;
    return QStringLiteral("Card Type : AUX Data %1 Ch").arg(channels);
}

} // namespace KovaAux

// ---- Voice -------------------------------------------------------------------------------

namespace KovaVoice {

QStringList AttenuationTexts(uint8_t cardType)
{
    // Both ends depend on the type, so a list position means a different level on each: "0 dB" is
    // item 20 of 27 for types 23 and 24, but item 15 of 28 for type 25, counting items from 0.
    const int from = cardType == 25 ? -15 : -20;
    const int to = cardType == 25 ? 12 : 6;
    QStringList texts;
    for (int v = from; v <= to; ++v)
        texts << (v > 0 ? QStringLiteral("+%1 dB").arg(v) : QStringLiteral("%1 dB").arg(v));
    return texts;
}

const QStringList& Countries()
{
    // The order is not strictly alphabetical: "Europe (TBR21)" stands between Taiwan and Thailand.
    // Sorting the list would shift the positions of its items.
    static const QStringList list = {"Argentina", "Australia", "Austria", "Bahrain", "Belgium", "Brazil",
        "Bulgaria", "Canada", "Chile", "China", "Colombia", "Croatia", "Cyprus", "Czech Republic", "Denmark",
        "Ecuador", "Egypt", "El Salvador", "Finland", "France", "Germany", "Greece", "Guam", "Hong Kong", "Hungary",
        "Iceland", "India", "Indonesia", "Ireland", "Israel", "Italy", "Japan", "Jordan", "Kazakhstan", "Kuwait",
        "Latvia", "Lebanon", "Luxembourg", "Macao", "Malaysia", "Malta", "Mexico", "Morocco", "Netherlands",
        "New Zealand", "Nigeria", "Norway", "Oman", "Pakistan", "Peru", "Philippines", "Poland", "Portugal",
        "Romania", "Russia", "Saudi Arabia", "Singapore", "Slovakia", "Slovenia", "South Africa", "South Korea",
        "Spain", "Sweden", "Switzerland", "Taiwan", "Europe (TBR21)", "Thailand", "United Arab Emirates",
        "United Kingdom", "United States of America", "Yemen"};
    return list;
}

QString HookText(int state)
{
    switch (state) {
    case 0: return QStringLiteral("On Hook");
    case 1: return QStringLiteral("Off Hook");
    case 2: return QStringLiteral("Ringing");
    default: return QString();
    }
}

std::array<int, 4> HookStates(const TKova_Card_Status& status)
{
    // Each indicator byte packs two channels, the lower-lettered one in the low nibble. Indicator1
    // = 0x21 gives channel A state 1 (off hook) and channel B state 2 (ringing).
    return {status.Indicator1 & 0x0F, status.Indicator1 >> 4, status.Indicator2 & 0x0F, status.Indicator2 >> 4};
}

QString CardTypeText(uint8_t cardType)
{
    switch (cardType) {
    case 23: return QStringLiteral("Card Type: 4-Wire Voice");
    case 24: return QStringLiteral("Card Type: 2-Wire Voice FXS");
    case 25: return QStringLiteral("Card Type: 2-Wire Voice FXO");
    default: return QString();
    }
}

std::vector<TAlgorithmItem> FourWireAlgorithms(bool rura, bool alaw, bool ulaw)
{
    // An item's position depends on which features are on, so its code travels with it. With only
    // A-law and µ-law offered, item 0 carries code 10 rather than 1.
    std::vector<TAlgorithmItem> items;
    if (rura)
        items.push_back({QStringLiteral("Enhanced RURa 16-Bit"), 1});
    if (alaw)
        items.push_back({QStringLiteral("G.711 A-law"), 10});
    if (ulaw)
        items.push_back({QString::fromUtf8("G.711 \u00B5-law"), 11});
    return items;
}

} // namespace KovaVoice

// ---- JPEG2000 ----------------------------------------------------------------------------

namespace KovaJPEG2000 {

const QStringList& BitRateTexts()
{
    static const QStringList texts = {"6 MBit/s", "8 MBit/s", "12 MBit/s", "16 MBit/s", "20 MBit/s", "22 MBit/s",
        "27 MBit/s"};
    return texts;
}

QString InputRateText(uint8_t byte6)
{
    static const char* const rates[5] = {
        "270 Mbps", "1.483520 Gbps", "1.485000 Gbps", "2.967000 Gbps", "2.970000 Gbps"};
    // The high nibble is the rate and the low nibble is the video standard, so 0x25 reads as
    // "1.485000 Gbps" here and "1080i 50fps" in VideoStandardText. Codes 5 to 15 lie outside the
    // table and take the no-clock text.
    const int code = byte6 >> 4;
    return QLatin1String(code < 5 ? rates[code] : "No Clock / Unknown clock");
}

QString VideoStandardText(uint8_t byte6)
{
    static const char* const standards[16] = {"576i 50fps (PAL)", "486i 60fps (NTSC)", "720p 50fps", "720p 60fps",
        "1080s 24fps", "1080i 50fps", "1080i 60fps", "1080p 24fps", "1080p 25fps", "1080p 30fps", "1080p 50fps",
        "1080p 60fps", "720p 24fps", "720p 25fps", "720p 30fps", "Unknown Video Standard"};
    // The mask limits the index to 0-15 and the table has sixteen entries, so no range check is
    // needed.
    return QLatin1String(standards[byte6 & 0x0F]);
}

std::array<int, 8> Levels(const QByteArray& statusBytes)
{
    std::array<int, 8> levels{};
    for (int i = 0; i < 4; ++i) {
        // Each byte holds two bars, the high nibble first, and 1 is added to each: 0x3F gives
        // levels 4 and 16. A byte beyond the end of a short record counts as 0, which shows as
        // level 1.
        const uint8_t b = statusBytes.size() > 9 + i ? uint8_t(statusBytes[9 + i]) : 0;
        levels[size_t(2 * i)] = (b >> 4) + 1;
        levels[size_t(2 * i + 1)] = (b & 0x0F) + 1;
    }
    return levels;
}

std::vector<int> HeaderChannels(const std::array<bool, 16>& enabled)
{
    std::vector<int> channels;
    // The scan stops once eight are found, so with channels 1 to 10 enabled the result is 1 to 8.
    // Fewer enabled channels give a shorter list.
    for (int ch = 0; ch < 16 && channels.size() < 8; ++ch)
        if (enabled[size_t(ch)])
            channels.push_back(ch + 1);
    return channels;
}

std::array<bool, 16> FirstEightChannels(const std::array<bool, 16>& enabled)
{
    std::array<bool, 16> out{};
    // HeaderChannels returns numbers from 1, hence the step back to array indexes. Sharing its
    // scan keeps the stored channels equal to the ones listed.
    for (int ch : HeaderChannels(enabled))
        out[size_t(ch - 1)] = true;
    return out;
}

} // namespace KovaJPEG2000
