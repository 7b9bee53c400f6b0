/*
 * Supplies a small working unit family, from the emulated device to the window that shows it. A
 * status request reaches the emulator, whose reply carries a name and a stand-by byte; the model
 * stores both and then tells its open view, which rewrites its label. The firmware planner reads
 * the same stored stand-by state. Registration hands over the descriptor first and the window row
 * second, and removal goes the other way round.
 */
#include "Stub_Family.h"

#include "Family_Windows.h"
#include "families/Unit_Families.h"
#include "families/Unit_Family.h"
#include "wire/Unit_Messages.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <cstring>

namespace {

const TUnitPictureNames StubPictures { StubPictureName, StubPictureName, StubPictureName, StubPictureName,
    StubPictureName, StubPictureName, StubPictureName, StubPictureName, StubPictureName, StubPictureName,
    StubPictureName };

// ---- The descriptor ----

const TStub_Firmware_Planner& StubPlanner()
{
    // Built on first use, so it does not depend on the order in which static objects are set up,
    // and the reference stays valid until the program ends.
    static const TStub_Firmware_Planner planner;
    return planner;
}

const TUnitClass StubRows[] = {
    { StubUnitType, StubFamilyValue, "utStub", "Stub", "Z", &family_rows::Make<TStubUnit>, 0, {},
        { TUnitLook::OneU, 0x5a5a5a }, family_rows::NoScan, "Stub" },
};

const TUnitFamilyDescriptor& StubFamily()
{
    // One static object, so registering and unregistering name the same descriptor.
    static const TUnitFamilyDescriptor family { StubRows, int(std::size(StubRows)), nullptr, nullptr,
        [] () -> const IUnitFirmwarePlanner& { return StubPlanner(); } };
    return family;
}

// ---- The window row ----

void RegisterStubWindows(TUnit_Window_Host host)
{
    RegisterUnitWindow(StubFamilyValue, std::move(host),
        [](TAbstractQelUnit& unit, const TUnit_Window_Host& host) -> TUnit_Window_Frame* {
            // The cast gives null for a unit of another class, and then no window is made.
            auto* stub = qobject_cast<TStubUnit*>(&unit);
            return stub ? new TStub_Window(*stub, host) : nullptr;
        });
}

void UnregisterStubWindows()
{
    UnregisterUnitWindow(StubFamilyValue);
}

void AddStubPictures(std::vector<TProgramPicture>& table)
{
    table.push_back({ QString::fromLatin1(StubPictureName), 150, 44, [](QPainter& p, const QSize& size) {
                         p.fillRect(QRect(QPoint(0, 0), size), QColor(0x5a, 0x5a, 0x5a));
                     } });
}

const TFamilyWindows StubWindows {
    .Register = &RegisterStubWindows,
    .Unregister = &UnregisterStubWindows,
    .Pictures = &AddStubPictures,
};

} // namespace

// ---- The emulator ----

void TStub_Emulator::AnswerRequest(quint8 type, TDatagramStream&, int& length, const char*& reply)
{
    if (type != 2)
        return;
    ++StatusRequests;
    char* out = ReplyBuffer(0, FrameHeaderSize + StatusSize);
    WriteHeader(out, 2, 0, StatusSize);
    // Zeroing first pads a short name: "Stub Studio" fills 11 of the 16 bytes and leaves 5 zeros.
    // A longer name is cut at 16, so it cannot run into the stand-by byte at offset 16.
    std::memset(out + FrameHeaderSize, 0, StatusSize);
    std::memcpy(out + FrameHeaderSize, Name.constData(), size_t(std::min<qsizetype>(Name.size(), NameSize)));
    out[FrameHeaderSize + NameSize] = Standby ? 1 : 0;
    length = FrameHeaderSize + StatusSize;
    reply = out;
}

// ---- The model ----

TStubUnit::TStubUnit(QObject* owner) : TUnitModelBase(owner, StubUnitType, StubPictures, 0) { }

void TStubUnit::HandleStatusReply(TDatagramStream& stream)
{
    TUnitModelBase::HandleStatusReply(stream);
    // All zeros to begin with, so a reply shorter than 17 bytes reads as a shorter or empty name
    // and not in stand-by.
    char status[TStub_Emulator::StatusSize + 1] = {};
    const int length = std::min(stream.Remaining(), int(TStub_Emulator::StatusSize));
    stream.ReadBytes(status, length);
    // Uses up whatever a longer reply carries past the 17 bytes read.
    stream.Skip(stream.Remaining());
    // A name of the full 16 bytes has no closing zero, so the length search is bounded.
    ReportedName = QByteArray(status, int(qstrnlen(status, TStub_Emulator::NameSize)));
    InStandby = status[TStub_Emulator::NameSize] != 0;
    ++StatusReplies;
    // Told last, because the view reads ReportedName straight from the unit.
    if (View())
        View()->UnitStatusReceived();
}

void TStubUnit::SetBasicView(bool value)
{
    TUnitModelBase::SetBasicView(value);
    SetCompactNodeSize(value);
}

bool TStub_Firmware_Planner::NotInStandby(TAbstractQelUnit& unit) const
{
    const auto* stub = qobject_cast<const TStubUnit*>(&unit);
    // True until a status reports stand-by, since InStandby starts as false; a unit of another
    // class gives false.
    return stub && !stub->InStandby;
}

// ---- The window ----

TStub_Window::TStub_Window(TStubUnit& unit, const TUnit_Window_Host& host) : TUnit_Window_Frame(unit, host)
{
    setObjectName(QStringLiteral("Stub_Window"));
}

void TStub_Window::AttachToUnit()
{
    m_unit = qobject_cast<TStubUnit*>(UnitBase());
    if (m_unit)
        m_unit->AttachView(this);
}

void TStub_Window::DetachFromUnit()
{
    // The unit may be in its base destructor here: reach it as the base.
    if (TAbstractQelUnit* unit = UnitBase())
        unit->DetachView(this);
}

void TStub_Window::OpenContents()
{
    auto* layout = new QVBoxLayout(this);
    NameLabel = new QLabel(this);
    layout->addWidget(NameLabel);
    // Shows a name that was reported before the window existed, without waiting for the next
    // status.
    UnitStatusReceived();
}

void TStub_Window::UnitStatusReceived()
{
    // The label is null until OpenContents has run, and the QPointer turns null once the unit is
    // destroyed.
    if (NameLabel && m_unit)
        NameLabel->setText(QString::fromLatin1(m_unit->ReportedName));
}

QString TStub_Window::ViewingCaptionText() const
{
    return m_unit ? QStringLiteral("Viewing Stub : ") + QString::fromLatin1(m_unit->IPAddress()) : QString();
}

// ---- The registration ----

bool RegisterStubFamily()
{
    // If the descriptor is refused, the window row is not added either.
    if (!RegisterExtraUnitFamily(StubFamily()))
        return false;
    AddFamilyWindows(StubWindows);
    return true;
}

void UnregisterStubFamily()
{
    RemoveFamilyWindows(StubWindows);
    UnregisterExtraUnitFamily(StubFamily());
}
