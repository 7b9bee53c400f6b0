// The rules of the Dunmore Lite window's editing controls (DLite_Edit.h).
#include "dunmore_lite/DLite_Edit.h"

#include "dunmore_lite/DLite.h"
#include "settings/KCS_Global.h"

#include <QFile>
#include <algorithm>
#include <limits>

namespace DLiteEdit {

namespace {
// The text as a whole number; Ok false when it is none.
qlonglong Whole(const QString& text, bool& ok) { return text.trimmed().toLongLong(&ok); }
} // namespace

// An empty result is kept apart from 0: it means a number above 65535, while "Auto", unreadable
// text and negatives all give 0. Values such as 5 or 5000 pass unchanged here; CommitWith later
// turns 1-19 and anything above 4000 into 20.
std::optional<int> LatencyFromText(const QString& text)
{
    if (text == QLatin1String("Auto"))
        return 0;
    bool ok = false;
    const qlonglong value = Whole(text, ok);
    if (!ok || value < 0)
        return 0;
    if (value > 65535)
        return std::nullopt;
    return int(value);
}

int NumberFromText(const QString& text)
{
    bool ok = false;
    const qlonglong value = Whole(text, ok);
    if (!ok || value < 0)
        return 0;
    // Limiting before the cast keeps a large number from wrapping: "3000000000" gives 2147483647.
    // Text too long even for 64 bits fails to parse and has already given 0.
    return int(std::min<qlonglong>(value, std::numeric_limits<int>::max()));
}

bool TypedCharacterAllowed(QChar c)
{
    // Codes 8 and 127 are backspace and delete, let through so that typed text can still be
    // corrected.
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c.unicode() == 8 || c.unicode() == 127;
}

int SilenceTimeoutFromText(const QString& text)
{
    auto part = [&](int from) {
        bool ok = false;
        const int n = text.mid(from, 2).trimmed().toInt(&ok);
        return ok && n >= 0 ? n : 0;
    };
    // The parts sit at fixed columns, two characters each, so the text's layout must not shift.
    // "01" at 0, "02" at 10 and "03" at 22 give 3600 + 120 + 3 = 3723; a missing or unreadable
    // part counts as 0.
    return part(0) * 3600 + part(10) * 60 + part(22);
}

int ClampQos(int value) { return value > HighestQos ? HighestQos : value; }

// The match is exact, including case; on any other text both outputs keep the caller's values.
bool IPModeOfText(const QString& text, int& mode, int& legacy)
{
    if (text == QLatin1String("IP")) {
        mode = 0;
        legacy = 0;
    } else if (text == QLatin1String("SIP")) {
        mode = 1;
        legacy = 0;
    } else if (text == QLatin1String("IP (Legacy)")) {
        mode = 0;
        legacy = 1;
    } else {
        return false;
    }
    return true;
}

// The row order is tied to BandwidthCodeOfIndex, which turns a row number back into a code: change
// both together. The algorithm counts from 1 here but from 0 there.
QStringList BandwidthList(int algorithm, bool mono, bool fixedLinear)
{
    switch (algorithm) {
    case 1:
        if (mono)
            return { "3.5 kHz - 32 kbps", "7.5 kHz - 64 kbps", "10 kHz - 96 kbps", "15 kHz - 128 kbps",
                "22 kHz - 192 kbps" };
        return { "3.5 kHz - 64 kbps", "7.5 kHz - 128 kbps", "10 kHz - 192 kbps", "15 kHz - 256 kbps",
            "22 kHz - 384 kbps" };
    case 2:
        if (mono)
            return { "15 kHz - 192 kbps", "22 kHz - 288 kbps" };
        return { "15 kHz - 384 kbps", "22 kHz - 576 kbps" };
    case 3:
        if (mono)
            return { "15 kHz - 512 kbps", "22 kHz - 768 kbps" };
        return { "15 kHz - 1.024 mbps", fixedLinear ? "22 KHz - 1.411 mbps" : "22 kHz - 1.536 mbps" };
    case 4:
        if (mono)
            return { "15 kHz - 768 kbps", "22 kHz - 1.152 mbps" };
        return { "15 kHz - 1.536 mbps", "22 kHz - 2.304 mbps" };
    default:
        return {};
    }
}

int BandwidthCodeOfIndex(int algorithmIndex, int bandwidthIndex, int current)
{
    if (algorithmIndex == 0) {
        // Code 4 is skipped because it has no base rate, so the fifth row gives 5. A row outside
        // the list, such as -1, keeps the current code.
        static const int codes[] = { 0, 1, 2, 3, 5 };
        return bandwidthIndex >= 0 && bandwidthIndex < 5 ? codes[bandwidthIndex] : current;
    }
    if (algorithmIndex >= 1 && algorithmIndex <= 3) {
        if (bandwidthIndex == 0)
            return 3;
        if (bandwidthIndex == 1)
            return 5;
    }
    return current;
}

// Mirrors the limit CommitWith enforces through DspAuxBaudRateValid: no rate above 9600 via the
// DSP.
QList<bool> AuxBaudChoices(bool auxDataEnabled, bool viaDsp)
{
    QList<bool> enabled;
    for (int index = 0; index < 10; ++index)
        // "115200" to "14400" are the first six.
        enabled << (auxDataEnabled && !(viaDsp && index < 6));
    return enabled;
}

// The first alarm type with the name wins. An empty or unknown name and a negative code all give
// 0, so callers cannot tell these apart.
int RelayAlarmCode(TDLite& unit, const QByteArray& name)
{
    if (name.isEmpty())
        return 0;
    for (int index = 0; index < unit.GetAlarmTypeCount(); ++index) {
        TAlarmType type;
        unit.GetAlarmType(index, type);
        if (type.Name == name)
            return type.Code < 0 ? 0 : type.Code;
    }
    return 0;
}

int StatisticsIntervalOf(int spinValue) { return spinValue < 100 ? 1000 : spinValue; }
// Tests the raw spin value, not the result of StatisticsIntervalOf: 50 counts as stored although
// it runs as 1000.
bool StatisticsIntervalStored(int spinValue) { return spinValue != 200; }

QByteArray AddressBookErrors(const TDLite& unit)
{
    QByteArray lines;
    for (int index = 0; index <= 13; ++index) {
        const QByteArray& uri = unit.AddressBook[size_t(index)].Entry.SipUri;
        // An empty entry is allowed. Errors are collected rather than stopping at the first, so an
        // empty result means all fourteen entries passed.
        if (!uri.isEmpty() && !IsValidSipUri(uri, false))
            lines += "Address book entry " + QByteArray::number(index) + " contains an invalid SIP username\r\n";
    }
    return lines;
}

QByteArray UploadErrorText(const QByteArray& lines)
{
    return QByteArray(UploadErrorPrefix) + "\n\r\n\r" + lines + "\n\r"
        + "Please correct these errors or revert to a last known good configuration..";
}

bool AutoSaveStatistics()
{
    const QString path = ReadRegistryString(QStringLiteral("GUI"), QStringLiteral("AutoSave"), QString());
    if (path.isEmpty())
        return false;
    // Append mode keeps earlier lines and creates the file when it does not exist; the file closes
    // when it goes out of scope.
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    return file.write(AutoSaveLine) == qint64(qstrlen(AutoSaveLine));
}

} // namespace DLiteEdit
