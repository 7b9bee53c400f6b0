// The codec unit's maintenance commands behind the unit window's tool
// buttons: factory defaults, SIP connect and drop, clearing configuration
// files on the unit over FTP, the modified-sections text, the trace file
// and the invalid-profile hints.
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"

#include "ftp/Unit_File_Deletion.h"
#include "ftp/Unit_Log_Files.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QDir>
#include <QSaveFile>

namespace {

// Ends each line of the modified-sections text, the trace file and the hint text, on whatever
// platform the program runs.
constexpr char CrLf[] = "\r\n";

// The number an entry of a list shows, or Otherwise when it shows none.
int EntryNumber(const QByteArray& text, int otherwise)
{
    bool ok = false;
    // The whole trimmed text must be a number: " 512 " gives 512, while "512 ms" or an empty entry
    // gives Otherwise. Callers pick Otherwise so that such an entry loses their comparison.
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : otherwise;
}

} // namespace

// The two callbacks hold this object's address, which is why the class must stay uncopyable.
// m_unit is declared before m_firmwareUpload and is therefore set before the callbacks that use it
// are built.
TCassedoTallisar_Maintenance::TCassedoTallisar_Maintenance(TCassedoTallisar& unit)
    : m_unit(unit)
    , m_firmwareUpload { unit, unit.FirmwareUploadPending,
        [this](const QByteArray& text) { ShowFirmwareUploadText(text); },
        [this] { m_unit.Messages().SendModifiedState(false); } }
{
}

bool TCassedoTallisar_Maintenance::RefuseLockedOut(const char* operation) const
{
    return m_unit.RefuseReadOnlyAccess(operation);
}

TCassedoTallisar_Maintenance::TRestoreResult TCassedoTallisar_Maintenance::RestoreFactoryDefaults()
{
    // The lock-out is tested before the emulation, so a locked-out emulated unit answers Refused,
    // not Emulated.
    if (RefuseLockedOut("Restoring factory defaults"))
        return TRestoreResult::Refused;
    if (m_unit.IsEmulated()) {
        Console().AddWarning("Defaults cannot be restored on the emulated unit " + m_unit.IPAddress());
        return TRestoreResult::Emulated;
    }
    m_unit.RestoreDefaults();
    return TRestoreResult::Sent;
}

TCassedoTallisar_Send TCassedoTallisar_Maintenance::SipCallButton(bool dial)
{
    // SendSipCallControl makes a read-only test of its own; this one comes first so that the
    // console line names the button's operation. Both end in ReadOnly, so the caller sees no
    // difference.
    if (RefuseLockedOut(dial ? "SIP connect" : "SIP drop"))
        return TCassedoTallisar_Send::ReadOnly;
    return m_unit.Messages().SendSipCallControl(0, dial);
}

// ---- Configuration Control ----------------------------------------------------------------

QList<QPair<QByteArray, QByteArray>> TCassedoTallisar_Maintenance::ConfigFilesOf(const TConfigFileBoxes& boxes)
{
    // Row order must follow TConfigFileBox, since the box number is the index. Each row is a flat
    // run of folder and name, so it needs an even number of texts: the loop below steps by two and
    // would run past the end of an odd row.
    static const std::array<std::initializer_list<const char*>, ConfigFileBoxCount> files = { {
        { "Control", "Card01.cfg", "Control", "Card07.cfg", "Control", "Card08.cfg", "Control", "Card09.cfg" },
        { "Control", "AudioProfile.cfg" },
        { "Control", "IPProfiles.cfg" },
        { "Control", "Direntry.cfg", "Control", "Phonenum.cfg" },
        { "Logs", "Log.txt" },
    } };
    QList<QPair<QByteArray, QByteArray>> list;
    for (int box = 0; box < ConfigFileBoxCount; ++box) {
        if (!boxes[size_t(box)])
            continue;
        // With the configuration and log boxes checked, the list is Card01, Card07, Card08, Card09
        // and then Log.txt, five pairs in box order.
        for (auto name = files[size_t(box)].begin(); name != files[size_t(box)].end(); name += 2)
            list.append({ QByteArray(*name), QByteArray(*(name + 1)) });
    }
    return list;
}

TCassedoTallisar_Maintenance::TConfigFilesResult TCassedoTallisar_Maintenance::DeleteConfigFiles(const TConfigFileBoxes& boxes)
{
    TConfigFilesResult result;
    // Fills the shared result, logs the reason and returns a copy, so each check below can leave
    // with one return. Connected stays false and NotDeleted empty on this path.
    auto refuse = [&](const QByteArray& why) {
        result.Refused = true;
        result.Error = why;
        Console().AddWarning("Clearing configuration files on " + m_unit.IPAddress() + " refused: " + why);
        return result;
    };
    const TUser_Type level = m_unit.UserAccessLevel();
    if (level != utAdmin && level != utInstallationAdmin)
        return refuse("only an administrator may clear them");
    // RefuseLockedOut only says yes or no to its caller, so the reason for the result is fetched
    // from the unit separately.
    if (RefuseLockedOut("Clearing configuration files"))
        return refuse(m_unit.ReadOnlyReason());
    if (!m_unit.IsInStandby())
        return refuse("the unit is not in stand-by");

    // The unit stays while the deletes wait for it.
    platform::TOwnerHold hold(&m_unit);
    // With no box checked the list is empty and the call is still made. Refused stays false from
    // here on, which is how a caller tells a failed connection in Error from a refusal.
    const TUnitFileDeletion deletion
        = DeleteUnitFiles(UnitFtpOptions(m_unit.IPAddress()), ConfigFilesOf(boxes), "Clearing configuration files on " + m_unit.IPAddress());
    result.Connected = deletion.Connected;
    result.Error = deletion.Error;
    result.NotDeleted = deletion.NotDeleted;
    return result;
}

// ---- Test aids ----------------------------------------------------------------------------

QByteArray TCassedoTallisar_Maintenance::ModifiedSectionsText() const
{
    QByteArray text = QByteArray("Modified:") + CrLf;
    const std::pair<bool, const char*> sections[] = { { m_unit.McuModified, "  MCU struct" },
        { m_unit.IPCardModified, "  IP struct" }, { m_unit.CodecModified, "  Audio struct" }, { m_unit.AuxModified, "  Aux struct" } };
    for (const auto& [set, line] : sections)
        if (set)
            text += QByteArray(line) + CrLf;
    // Zero is a real preset number, so a negative value is what stands for no pending edit. A
    // pending IP profile 3 gives the line "  IP Prof 3".
    const std::pair<int, const char*> edits[] = { { m_unit.PendingAudioProfileEdit, "  Aud Prof " },
        { m_unit.PendingIPProfileEdit, "  IP Prof " }, { m_unit.PendingSpeedDialEdit, "  ISDN Prof " } };
    for (const auto& [number, line] : edits)
        if (number >= 0)
            text += line + QByteArray::number(number) + CrLf;
    return text;
}

QString TCassedoTallisar_Maintenance::FclFileName(const QDateTime& now)
{
    // Case matters in the format: MM is the month and mm the minutes. Two saves within one second
    // get the same name, and the later one replaces the earlier.
    return QStringLiteral("NMS_QV_FCL_") + now.toString(QStringLiteral("yy_MM_dd__HH_mm_ss")) + QStringLiteral(".txt");
}

bool TCassedoTallisar_Maintenance::SaveTraceLines(const QDateTime& now, QString& path, QByteArray& error) const
{
    // Path is set before anything can fail, so the caller can name the file in its error message
    // too.
    path = QDir(GetDataFolder()).filePath(FclFileName(now));
    // Whatever a line quotes, no password the program knows leaves in it.
    QList<QByteArray> secrets { UnitFtpPassword(), m_unit.m_localSipUsers.Password, m_unit.m_newUnitPassword1, m_unit.m_newUnitPassword2 };
    // An unset password must go, because an empty search text matches everywhere and would fill
    // the lines with masks.
    secrets.removeAll(QByteArray());
    QByteArray text;
    // The loop takes each line by value: the mask goes into the copy and the unit's own trace
    // lines stay as they are.
    for (QByteArray line : m_unit.TraceLines) {
        for (const QByteArray& secret : secrets)
            line.replace(secret, "********");
        text += line + CrLf;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit, so a failed or
    // short write leaves an earlier file of that name untouched.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit())
        return true;
    error = file.errorString().toLocal8Bit();
    Console().AddError("The trace of " + m_unit.IPAddress() + " could not be written to " + path.toLocal8Bit() + ": " + error);
    return false;
}

QByteArray TCassedoTallisar_Maintenance::ProfileHintText(qint32 packetSize, qint32 latency, double factor,
    const QList<QByteArray>& packetSizes, const QList<QByteArray>& latencies)
{
    QByteArray packetLine;
    // The list is taken to run upwards, so its first entry is the smallest size. A packet size
    // below it cannot be decreased and gets no line; an empty list or unreadable first entry gives
    // -1, which lets any normal size through.
    const int smallest = packetSizes.isEmpty() ? -1 : EntryNumber(packetSizes.first(), -1);
    if (packetSize >= smallest) {
        qint64 shown = packetSize;
        // Searches from the largest entry down for the first that is not above the packet size:
        // with 256, 512 and 1024, a size of 700 shows 512. Unreadable entries count as 32000 and
        // so are passed over for smaller sizes. If none fits, the size itself is shown.
        for (auto entry = packetSizes.crbegin(); entry != packetSizes.crend(); ++entry) {
            const int n = EntryNumber(*entry, 32000);
            if (n <= packetSize) {
                shown = n;
                break;
            }
        }
        packetLine = "   - Decrease the Packet Size (to at most " + QByteArray::number(shown) + ")" + CrLf;
    }
    QByteArray figure;
    if (latency > 0) {
        qint64 shown = latency;
        // Searches upwards for the first entry that is large enough: with 50, 100 and 200, a
        // latency of 120 shows 200, while 300 finds none and is shown as it is. An unreadable
        // entry counts as -1 and can never match.
        for (const QByteArray& entry : latencies) {
            const int n = EntryNumber(entry, -1);
            if (n >= latency) {
                shown = n;
                break;
            }
        }
        figure = " (to at least " + QByteArray::number(shown) + ")";
    }
    // PacketLine brings its own line end, so leaving it out leaves no blank line. The factor has
    // two decimals: 1.5 is shown as "1.50".
    return QByteArray("To make this Profile valid, please do one or more of the following:") + CrLf + CrLf
        + "   - Increase the Rx Buffer Latency" + figure + "," + CrLf + packetLine
        + "   - Use an Audio Profile with a bandwidth higher by at least a factor of "
        + QByteArray::number(factor, 'f', 2);
}
