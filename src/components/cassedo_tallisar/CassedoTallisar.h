#pragma once
// TCassedoTallisar: the four ISDN/IP codec models (Tallisar, Cassedo,
// Pellaro, Mivane), as far as the core framework uses them.
#include "base/Unit_Model_Base.h"

class TCassedoTallisar : public TUnitModelBase {
    Q_OBJECT
public:
    TCassedoTallisar(QObject* owner, TQelUnitType unitType);

    QByteArray EmulatedSerialNumber() const override;
    // SIP support: a bit of the unit's feature word (set by the family).
    bool SupportsSip() override { return m_sipSupported; }
    void SetSipSupported(bool v) { m_sipSupported = v; }
    bool PollsConnectionState() override { return true; }
    // The family's reply table: the base rows and the family's own message
    // types, added here (or by whoever extends the family).
    static TUnit_Reply_Table& FamilyReplies();
    const TUnit_Reply_Table& Replies() const override { return FamilyReplies(); }
    // The codec's view is modal to the hierarchy.
    bool OpenViewHoldsTheMouse() const override { return true; }

    // ---- Log codes and algorithm texts
    // (CassedoTallisar_Log_Codes.cpp)
    int GetAlarmTypeCount() override;
    void GetAlarmType(int index, TAlarmType& type) override;
    void GetLogCodeDescription(int code, QByteArray& text) override;
    void GetLogCodeName(int code, QByteArray& text) override;
    quint8 GetLogCodeSeverity(int code) override;

private:
    bool m_sipSupported = false;
};
