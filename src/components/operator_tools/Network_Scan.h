#pragma once
// The network scan: probes every address from a start address up to the
// x.x.x.255 of its range with identity requests, through one probe unit
// registered with the local computer node, and adds found units to the
// profile. The wizard window drives it and shows what it reports.
#include "settings/Unit_Types.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>

#include <functional>

class TAbstractQelUnit;
class TBranchObj;
class TComputer_Factory;
class TUnit_Factory;

// The start address check of the scan: four fields of digits only, each at
// most 255, not all 0, and not a loopback (127.x) address.
bool IsValidScanStartAddress(const QByteArray& text);

// "a.b.c." from the first three address fields: each trimmed and without
// leading zeros (a single "0" stays).
QByteArray ScanAddressPrefix(const QByteArray& f1, const QByteArray& f2, const QByteArray& f3);

// A random position for a unit added by the scan inside a window of the
// given width and client height: Left below the width, Top 50 plus a number
// below the client height minus 250. A range that is empty or negative (a
// small window) gives 0 instead of a random draw.
struct TScanPlacement {
    int Left = 0;
    int Top = 0;
};
TScanPlacement RandomScanPlacement(int windowWidth, int clientHeight);

class TNetwork_Scan : public QObject {
    Q_OBJECT
public:
    TNetwork_Scan(TComputer_Factory* computers, TUnit_Factory* units, QObject* owner = nullptr);
    ~TNetwork_Scan() override;

    // 0: the probe is the model whose class row has scan mode 0 (the Kova
    // rack); any other value the one with scan mode 1 (the Cassedo codec).
    void SetScanMode(quint8 mode) { m_scanMode = mode; }
    quint8 ScanMode() const { return m_scanMode; }
    // LAN waits 3 steps of 2 ms per request, WAN (WanScanWindow div 5) + 1.
    void SetLan(bool lan) { m_lan = lan; }
    bool Lan() const { return m_lan; }
    // The branch new units go under (none: the top view).
    void SetSite(TBranchObj* site);
    TBranchObj* Site() const;

    enum class TScanEnd { Completed, Stopped, Refused };
    // Probes Prefix + N for N from StartOctet to 255 until stopped. Before
    // each address Probing(octet) is called (the window shows it); each
    // answering address is reported through Found(address, model). Answers
    // how it ended; LastAddress holds the probe's last address.
    TScanEnd Run(const QByteArray& prefix, int startOctet);
    void Stop() { m_stop = true; }
    bool Running() const { return m_running; }
    QByteArray LastAddress() const { return m_lastAddress; }

    std::function<void(int octet)> Probing;
    std::function<void(const QByteArray& address, TQelUnitType model)> Found;
    // Makes the probe (tests count its sends); unset, the unit class
    // table's Kova or Cassedo.
    std::function<TAbstractQelUnit*(QObject* owner, quint8 scanMode)> MakeProbe;

    // Adds one found unit under the site (or the top view). Warn lets the
    // per-view limit say why it refused. Error gets the message to show when
    // the unit factory is full. Answers the unit or nullptr.
    TAbstractQelUnit* AddUnit(const QByteArray& address, TQelUnitType model, bool warn, int windowWidth,
        int clientHeight, QByteArray* error);
    bool UnitsAdded() const { return m_unitsAdded; }

    // Whether the signed-in user may add units here (the rule of the
    // add-unit actions, checked where the scan and the adding act).
    static bool UserMayAddUnits();

private:
    TComputer_Factory* m_computers;
    TUnit_Factory* m_units;
    QPointer<TBranchObj> m_site;
    quint8 m_scanMode = 2;
    bool m_lan = true;
    bool m_stop = false;
    bool m_running = false;
    bool m_unitsAdded = false;
    QByteArray m_lastAddress;
};

extern const char* const ScanFullProfileMessage;
