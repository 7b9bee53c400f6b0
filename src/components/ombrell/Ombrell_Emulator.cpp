/*
 * Plays the unit's side of the protocol from one mask block, a few settable fields and an
 * installation clock. A request enters through TOmbrell::EmulateRequest, which refreshes the
 * address and a missing name before AnswerRequest picks the handler. No timer runs: Installing and
 * Rebooting first call Advance, which works out from the tick source how far an installation has
 * come. The reboot therefore begins and ends correctly even if nobody asked in between.
 */
#include "ombrell/Ombrell_Emulator.h"

#include "ombrell/Ombrell_Object.h"
#include "platform/Tick_Source.h"
#include "wire/Unit_Messages.h"

#include <algorithm>
#include <cstring>

using namespace Ombrell;

namespace {

// Cuts the text at the field's size and fills the rest with zeros. A text that fills the field has
// no ending zero, so it must be read with the size as limit, as RecordText does.
void PutText(char* field, int size, const QByteArray& text)
{
    std::memset(field, 0, size_t(size));
    std::memcpy(field, text.constData(), size_t(std::min<qsizetype>(text.size(), size)));
}

} // namespace

TOmbrell_Emulator::TOmbrell_Emulator()
    : TUnit_Emulator("Ombrell")
{
    // PSU failures critical, the network and link alarms major, silence minor;
    // the rest known but in no category.
    const quint8 critical[] = { 7, 8 };
    const quint8 major[] = { 1, 9, 10, 27 };
    const quint8 minor[] = { 4, 5, 13, 14 };
    std::copy(std::begin(critical), std::end(critical), Masks.begin() + CriticalList);
    std::copy(std::begin(major), std::end(major), Masks.begin() + MajorList);
    std::copy(std::begin(minor), std::end(minor), Masks.begin() + MinorList);
    int at = UncategorisedList;
    for (const TOmbrellAlarmRow& row : AlarmTable()) {
        const quint8 code = row.Code;
        // Looks through the three graded lists at once, as they lie one after another below
        // UncategorisedList. Ten codes are graded, so the other 23 of the 33 fill offsets 81 to
        // 103; the limit below keeps a longer table out of the connection flags at 108.
        const bool listed = std::find(Masks.begin(), Masks.begin() + UncategorisedList, code)
            != Masks.begin() + UncategorisedList;
        if (!listed && at < UncategorisedList + MaskListLength)
            Masks[size_t(at++)] = code;
    }
}

void TOmbrell_Emulator::AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    if (Rebooting())
        return;
    switch (type) {
    case 2: Status(length, reply); return;
    case 3: MaskBlock(length, reply); return;
    case SetAlarmMasksType: TakeMasks(stream); return;
    case TOmbrell::PrepareFirmwareUploadType: UploadNoticed = true; return;
    case TOmbrell::StartFirmwareUpgradeType: StartInstall(stream); return;
    default: return;
    }
}

void TOmbrell_Emulator::StartInstall(TDatagramStream& stream)
{
    const int length = stream.Remaining();
    if (!HasRequestBytes(TOmbrell::StartFirmwareUpgradeType, stream, 1))
        return;
    // Copies the name out of the stream, cut to the longest allowed; the skip still consumes
    // everything that was sent. A second command during an installation starts the clock again.
    InstallImage = QByteArray(stream.Current(), std::min(length, TOmbrell::MaxInstallNameLength));
    stream.Skip(length);
    m_installing = true;
    m_installStart = platform::GetTickCount64();
}

void TOmbrell_Emulator::Advance()
{
    if (!m_installing || platform::GetTickCount64() - m_installStart < InstallMs)
        return;
    m_installing = false;
    // Counted from the planned end and not from now. With the default times, a start at 5000 ends
    // the installation at 105000 and the reboot at 135000; if the first question comes at 140000,
    // the unit is already back with its new version.
    m_rebootUntil = m_installStart + InstallMs + RebootMs;
    if (!InstalledFirmware.isEmpty())
        FirmwareVersion = InstalledFirmware;
}

bool TOmbrell_Emulator::Installing()
{
    Advance();
    return m_installing;
}

bool TOmbrell_Emulator::Rebooting()
{
    Advance();
    // Zero means that no installation has ended yet.
    return m_rebootUntil != 0 && platform::GetTickCount64() < m_rebootUntil;
}

void TOmbrell_Emulator::Status(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rStatus, StatusLength);
    WriteHeader(b, 2, 0, quint8(StatusRecordSize));
    char* record = b + FrameHeaderSize;
    std::memset(record, 0, StatusRecordSize);
    record[StatusSummary] = char(Summary);
    // Codes past the thirtieth are dropped, as they would run into the fields behind the list.
    const int count = std::min<int>(int(ActiveCodes.size()), ActiveCodeCount);
    for (int i = 0; i < count; ++i)
        record[StatusActiveCodes + i] = char(ActiveCodes[i]);
    // The unit names itself with what the last mask command named it.
    PutText(record + StatusName, StatusNameSize, RecordText(Masks.data() + MaskName, MaskNameSize));
    PutText(record + StatusFirmware, StatusFirmwareSize, FirmwareVersion);
    PutText(record + StatusInterfaces, InterfaceTextSize, Address);
    if (Installing() && InstallSteps > 0) {
        const quint64 elapsed = platform::GetTickCount64() - m_installStart;
        const int steps = std::min(InstallSteps, 255);
        record[StatusUpgradeRunning] = 1;
        // Eight steps over 100000 ms last 12500 ms each: after 30000 ms this gives 1 + 240000 /
        // 100000 = 3. The upper limit is needed because the clock is read again after Installing()
        // and may have just passed the end. InstallMs cannot be 0 here, since Installing() would
        // then be false.
        record[StatusUpgradeStep] = char(std::min<quint64>(quint64(steps), 1 + elapsed * quint64(steps) / InstallMs));
        record[StatusUpgradeSteps] = char(steps);
    }
    length = StatusLength;
    reply = b;
}

void TOmbrell_Emulator::MaskBlock(int& length, const char*& reply)
{
    char* b = ReplyBuffer(rMasks, MasksLength);
    WriteHeader(b, 3, 0, quint8(AlarmMasksSize));
    std::memcpy(b + FrameHeaderSize, Masks.data(), Masks.size());
    length = MasksLength;
    reply = b;
}

void TOmbrell_Emulator::TakeMasks(TDatagramStream& stream)
{
    // A command too short for a whole block changes nothing, so the masks are never half old and
    // half new.
    if (!HasRequestBytes(SetAlarmMasksType, stream, AlarmMasksSize))
        return;
    stream.ReadBytes(reinterpret_cast<char*>(Masks.data()), AlarmMasksSize);
}

void TOmbrell::EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply)
{
    // A rebooting unit answers nothing at all.
    if (m_emulator.Rebooting())
        return;
    TUnitModelBase::EmulateRequest(type, stream, length, reply);
    m_emulator.Address = IPAddress();
    // Until a mask command names it, the emulated unit goes by the node's
    // description (so a profile's names survive the first status reply).
    quint8* name = m_emulator.Masks.data() + MaskName;
    // Written into the mask block itself, so the status record and the mask reply carry the same
    // name. A name already there is left alone.
    if (RecordText(name, MaskNameSize).isEmpty())
        PutText(reinterpret_cast<char*>(name), MaskNameSize, ShortDescription().left(MaskNameSize));
    m_emulator.Answer(type, stream, length, reply);
}
