#pragma once
// TComputer_Factory creates and holds the local computer node and probes an
// address for the type of unit that answers there.
#include "base/Hierarchical_Render.h"
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QObject>
#include <array>

class TComputer;

class TComputer_Factory : public QObject {
    Q_OBJECT
public:
    explicit TComputer_Factory(QObject* owner = nullptr);
    ~TComputer_Factory() override;

    void SetRenderEngine(TRenderHost* engine) { m_engine = engine; }

    // Creates the local computer node and opens the program's UDP sockets.
    // When a port is taken (another copy of the program runs) the node is
    // still made; ServerError answers the message to show before ending.
    TComputer* CreateComputer();
    TComputer* GetComputer() const { return m_count > 0 ? m_computers[0] : nullptr; }
    QByteArray ServerError() const;

    bool DetectUnitType(const QByteArray& address, TQelUnitType& type);

private:
    TRenderHost* m_engine = nullptr;
    std::array<TComputer*, 8> m_computers {};
    int m_count = 0;
};

// The program start-up's check: creates the local computer node through the
// factory; false (with the message to show) when a second copy is running.
bool OpenLocalComputer(TComputer_Factory& factory, QByteArray& message);
