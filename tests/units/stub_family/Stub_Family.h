#pragma once
// A fifth unit family written as a new family is written, but in this test
// folder only: its model class on the shared model base with its reply
// handler, its emulator on the emulator base, its firmware planner, its
// descriptor (class row with the New Unit text), its window on the unit
// window frame and its picture. RegisterStubFamily hands it to the program
// the way a family's registration rows do, with a type value kept for
// models registered while the program runs.
#include "base/Unit_Emulator.h"
#include "base/Unit_Model_Base.h"
#include "firmware/Unit_Firmware_Planner.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QPointer>

class QLabel;

inline constexpr TQelUnitType StubUnitType = TQelUnitType(QelExtraUnitTypeFirst);
inline constexpr TUnitFamily StubFamilyValue = FirstExtraUnitFamily;
inline constexpr const char* StubPictureName = "Stub Unit - 150x44.bmp";

// The stub unit's side of the wire: message 2 (status) is answered with
// the unit's 16-byte name and a byte that is 1 in stand-by; every other
// request but the identity and the sign-in gets no reply.
class TStub_Emulator : public TUnit_Emulator {
public:
    TStub_Emulator() : TUnit_Emulator("Stub") { }
    static constexpr int NameSize = 16;
    static constexpr int StatusSize = NameSize + 1;
    QByteArray Name = "Stub Studio";
    bool Standby = false;
    int StatusRequests = 0;

protected:
    void AnswerRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override;
};

class TStubUnit : public TUnitModelBase {
    Q_OBJECT
public:
    explicit TStubUnit(QObject* owner);

    // What the unit's last status reported, and how many arrived.
    QByteArray ReportedName;
    bool InStandby = false;
    int StatusReplies = 0;

    void HandleStatusReply(TDatagramStream& stream) override;
    void EmulateRequest(quint8 type, TDatagramStream& stream, int& length, const char*& reply) override
    {
        m_emulator.Answer(type, stream, length, reply);
    }
    TStub_Emulator& Emulator() { return m_emulator; }
    void SetBasicView(bool value) override;
    QList<TNodeMark> NodeMarks() const override { return CompactNodeMarks(0xFFFFFFFF); }

private:
    TStub_Emulator m_emulator;
};

// The family's answers to the firmware subsystem: an upgrade wants the
// unit in stand-by (as its status reports it); nothing else is planned.
class TStub_Firmware_Planner : public IUnitFirmwarePlanner {
public:
    bool NotInStandby(TAbstractQelUnit& unit) const override;
};

// The stub's window: the frame with one label showing the name of the
// unit's last status.
class TStub_Window : public TUnit_Window_Frame {
    Q_OBJECT
public:
    TStub_Window(TStubUnit& unit, const TUnit_Window_Host& host);
    QLabel* NameLabel = nullptr;
    void UnitStatusReceived() override;

protected:
    void AttachToUnit() override;
    void DetachFromUnit() override;
    void OpenContents() override;
    QString ViewingCaptionText() const override;

private:
    QPointer<TStubUnit> m_unit;
};

// The stub family's registration: its descriptor joins the families and
// its window row the family windows (before the main window starts, which
// registers the windows of every row). False when the descriptor was
// refused.
bool RegisterStubFamily();
void UnregisterStubFamily();
