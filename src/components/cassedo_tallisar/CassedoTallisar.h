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

private:
    bool m_sipSupported = false;
};
