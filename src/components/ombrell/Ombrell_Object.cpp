// The Ombrell unit base: status replies, alarms, the alarm-mask block and
// the category lists, renames and the tree pop-up menu.
#include "ombrell/Ombrell_Object.h"

#include "platform/Wait_Helper.h"
#include "util/Console.h"
#include "wire/Unit_Messages.h"

#include <algorithm>
#include <cstring>

using namespace Ombrell;

namespace {

// The block as the slot-9 configuration record, so the base sees the slot
// as held once the block has arrived.
class TOmbrellMaskRecord : public TCardConfigurationBlock {
public:
    explicit TOmbrellMaskRecord(const TOmbrellAlarmMasks& masks) : Masks(masks) { }
    TOmbrellAlarmMasks Masks;
};

// The alarm names as the Current Alarms reports point at them.
const std::array<QByteArray, AlarmTypeCount>& AlarmTexts()
{
    static const std::array<QByteArray, AlarmTypeCount> texts = [] {
        std::array<QByteArray, AlarmTypeCount> t;
        for (int i = 0; i < AlarmTypeCount; ++i)
            t[size_t(i)] = AlarmTable()[size_t(i)].Name;
        return t;
    }();
    return texts;
}

} // namespace

TOmbrell::TOmbrell(QObject* owner, TQelUnitType unitType, const TUnitPictureNames& pictures)
    : TUnitModelBase(owner, unitType, pictures, 0)
{
    RemoteLockCleared();
    UpgradeWatchdog.OnTimer = [this] { UpgradeWatchdogExpired(); };
    // Nothing leaves while the unit's client is not yet active.
    RequestSlotConfiguration(MaskSlot);
    // The block's reads are stamped from here on (the one above went
    // nowhere), the card check's too, and command 118 is its write.
    RecordReads().Track(MaskSlot);
    RecordReads().SameRecord(9, MaskSlot);
    RecordReads().ChangedBy(SetAlarmMasksType, { MaskSlot });
}

TOmbrell::~TOmbrell()
{
    ViewOpen = false;
    // The windows let go of the unit now and log out once its code has returned.
    const QList<IOmbrellWebWindow*> windows = WebWindows;
    WebWindows.clear();
    if (!windows.isEmpty()) {
        if (OmbrellWebHooks().ReleaseWindows)
            OmbrellWebHooks().ReleaseWindows(windows);
        else
            Console().AddWarning("Ombrell " + IPAddress() + ": web windows left open without a window library");
    }
}

// ---- Replies -------------------------------------------------------------------------------

const TUnit_Reply_Table& TOmbrell::FamilyReplies()
{
    static const TUnit_Reply_Table table = [] {
        TUnit_Reply_Table t = BaseReplies();
        t.Add(3, "AlarmMasks", [](TAbstractQelUnit& u, quint8, quint16, TDatagramStream& s) {
            static_cast<TOmbrell&>(u).HandleSlotConfiguration(s);
        });
        return t;
    }();
    return table;
}

void TOmbrell::HandleStatusReply(TDatagramStream& stream)
{
    StatusRecord.fill(0);
    const int length = stream.Remaining();
    if (length > StatusPayloadLimit) {
        stream.Skip(length);
        return;
    }
    stream.ReadBytes(reinterpret_cast<char*>(StatusRecord.data()), std::min(length, StatusRecordSize));
    if (length > StatusRecordSize)
        stream.Skip(length - StatusRecordSize);
    else
        stream.ClearMalformed(); // a short record reads as zeros where it ends
    m_statusSeen = true;
    m_summary = StatusRecord[StatusSummary];
    ReportAllAlarms(false);
    FollowUpgradeProgress();
    const QByteArray name = ReportedName();
    const QByteArray description = name.isEmpty() ? IPAddress() + " CODEC" : name;
    if (description != ShortDescription()) {
        SetShortDescription(description);
        RefreshNode();
    }
    RetitleWebWindows();
}

void TOmbrell::ReportAllAlarms(bool clearOnly)
{
    std::array<TUnitAlarmReport, AlarmTypeCount> reports;
    static const QByteArray noSlotName;
    const auto active = StatusRecord.begin() + StatusActiveCodes;
    for (int i = 0; i < AlarmTypeCount; ++i) {
        const quint8 code = AlarmTable()[size_t(i)].Code;
        TUnitAlarmReport& r = reports[size_t(i)];
        r.Slot = 0;
        r.AlarmCode = GetAlarmSeverity(code);
        r.Raised = !clearOnly && std::find(active, active + ActiveCodeCount, code) != active + ActiveCodeCount;
        r.SlotName = &noSlotName;
        r.Text = &AlarmTexts()[size_t(i)];
    }
    ReportUnitAlarms(reports.data(), int(reports.size()));
}

QByteArray TOmbrell::ReportedName() const
{
    return RecordText(StatusRecord.data() + StatusName, StatusNameSize);
}

QByteArray TOmbrell::InterfaceAddress(int index) const
{
    if (index < 0 || index >= InterfaceCount)
        return {};
    return RecordText(StatusRecord.data() + StatusInterfaces + index * InterfaceTextSize, InterfaceTextSize);
}

void TOmbrell::HandleSlotConfiguration(TDatagramStream& stream)
{
    const int length = stream.Remaining();
    const TOmbrellAlarmMasks masks = DecodeAlarmMasks(QByteArrayView(stream.Current(), length));
    stream.Skip(length);
    // A block from before the program's last write of it would grade the
    // alarms by the old categories and be sent back by the next rename.
    if (!TakeRecordAnswer(MaskSlot))
        return;
    // Entries are keyed by their severity: those raised under the categories
    // in force (none before the first block) go when the block grades an
    // alarm otherwise, and the last status raises them again at once.
    const bool regraded = m_statusSeen && std::any_of(AlarmTable().begin(), AlarmTable().end(), [&](const auto& row) {
        return Ombrell::GetAlarmSeverity(masks, row.Code) != GetAlarmSeverity(row.Code);
    });
    if (regraded)
        ReportAllAlarms(true);
    AlarmMasks = masks;
    if (regraded)
        ReportAllAlarms(false);
    m_masksHeld = true;
    m_masksWrites = RecordWrites(MaskSlot);
    SetConfigurationBlock(9, std::make_unique<TOmbrellMaskRecord>(AlarmMasks));
    MasksPending = false;
}

bool TOmbrell::ReadCurrentMasks(const char* what)
{
    return ReadCurrentRecordsOrTell({ MaskSlot }, [this] { return MasksCurrent(); }, what, "its alarm-mask block");
}

void TOmbrell::SendAlarmMasks()
{
    const QByteArray frame = BuildSetAlarmMasks(AlarmMasks);
    SendPacket(frame.constData(), int(frame.size()));
    m_masksHeld = true;
    m_masksWrites = RecordWrites(MaskSlot);
}

// ---- Category lists ------------------------------------------------------------------------

void TOmbrell::GetAlarmType(int index, TAlarmType& type)
{
    type = TAlarmType();
    if (index < 0 || index >= AlarmTypes.size()) {
        type.Code = -1;
        return;
    }
    const int code = AlarmTypes[index];
    const QByteArray name = AlarmName(code);
    type.Name = name;
    type.Code = name.isEmpty() ? -1 : code;
}

bool TOmbrell::GetAlarmCategoryLists(QByteArray& critical, QByteArray& major, QByteArray& minor)
{
    MasksPending = true;
    RequestSlotConfiguration(MaskSlot);
    // Five passes of 100 ms; the reply is handled inside the wait.
    platform::TWaitOptions options;
    options.TimeoutMs = 500;
    options.StepMs = 100;
    options.MaxSteps = 5;
    options.Owner = this;
    options.Operation = "Alarm masks";
    if (platform::TWaitHelper::Until([this] { return !MasksPending; }, options) != platform::TWaitResult::Done)
        return false;
    AlarmTypes.clear();
    QByteArray* lists[3] = { &critical, &major, &minor };
    for (int c = 0; c < 3; ++c)
        *lists[c] = QByteArray(reinterpret_cast<const char*>(AlarmMasks.data()) + c * MaskListLength, MaskListLength);
    for (int i = 0; i < MaskListLength; ++i)
        for (int start : { CriticalList, MajorList, MinorList, UncategorisedList })
            if (const quint8 code = AlarmMasks[size_t(start + i)]; code != 0)
                AlarmTypes.append(code);
    return true;
}

bool TOmbrell::SetAlarmCategoryLists(const QByteArray& critical, const QByteArray& major, const QByteArray& minor)
{
    // The fourth list, the connection flags and the name go back as the
    // unit holds them. With the client closed nothing can go: the lists
    // stay unwritten.
    if (!HasClient() || !ClientOpen()) {
        Console().AddLine("Alarm categories to " + IPAddress() + " not sent: the unit's connection is not open");
        return false;
    }
    if (!ReadCurrentMasks("Alarm categories"))
        return false;
    // Entries are keyed by their severity: those raised under the old
    // categories go before the categories change.
    ReportAllAlarms(true);
    const QByteArray* lists[3] = { &critical, &major, &minor };
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < MaskListLength; ++i)
            AlarmMasks[size_t(c * MaskListLength + i)] = i < lists[c]->size() ? quint8(lists[c]->at(i)) : 0;
    SendAlarmMasks();
    RequestStatus(false);
    return true;
}

// ---- Rename, connections, menu -------------------------------------------------------------

void TOmbrell::DescriptionChanged()
{
    // The block goes back with only its name changed, as the unit holds it
    // (nothing goes while the client is closed). Not sent, the unit's name
    // comes back with its next status reply.
    if (!HasClient() || !ClientOpen() || !ReadCurrentMasks("Rename")) {
        RetitleWebWindows();
        return;
    }
    // The name field holds 20 bytes: a longer description is cut there.
    std::fill(AlarmMasks.begin() + MaskName, AlarmMasks.end(), quint8(0));
    const QByteArray name = ShortDescription().left(MaskNameSize);
    std::copy(name.begin(), name.end(), AlarmMasks.begin() + MaskName);
    if (ShortDescription().size() > MaskNameSize)
        Console().AddLine("Ombrell " + IPAddress() + ": the unit keeps the first " + QByteArray::number(MaskNameSize)
            + " characters of the name \"" + ShortDescription() + "\"");
    SendAlarmMasks();
    RetitleWebWindows();
}

TConnectionKinds TOmbrell::ActiveConnectionKinds()
{
    TConnectionKinds kinds;
    kinds.Mode = "IP";
    kinds.Sending = AlarmMasks[ConnectionFlags] != 0;
    kinds.Receiving = AlarmMasks[ConnectionFlags + 1] != 0;
    return kinds;
}

void TOmbrell::BuildPopupMenu()
{
    if (m_menuBuilt)
        return;
    m_menuBuilt = true;
    for (const char* caption :
        { OpenFreeViewCaption, "-", "Identify Unit...", "-", "Rename...", "-", "-", "Reboot...", "Delete..." })
        m_menuItems.append(caption);
}

void TOmbrell::RunModelMenuItem(const QByteArray& caption, IUnitMenuHost&)
{
    if (caption != OpenFreeViewCaption)
        return;
    if (EmbeddedBrowser)
        OpenWebWindow(true);
    else
        OpenInSystemBrowser();
}
