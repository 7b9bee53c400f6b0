/*
 * Checks and normalises scan addresses, probes a range with one reused unit, and adds chosen units
 * to the profile. Run re-keys its probe to each octet in turn, waits for an identity and then a
 * serial number, and reports hits through Found. It handles events while it works, so Stop, and
 * even another Run, can be called in the middle of a scan. AddUnit is a separate step that places,
 * attaches and activates a new unit under the site.
 */
#include "operator_tools/Network_Scan.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "settings/Unit_Class_Table.h"
#include "hierarchy/Branch_Object.h"
#include "base/Unit_Factory.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QList>
#include <QRandomGenerator>

const char* const ScanFullProfileMessage = "Could not add the unit, there has been a problem. Possibly you have "
                                           "exceeded the maximum allowed Unit count per profile.";

bool IsValidScanStartAddress(const QByteArray& text)
{
    const QList<QByteArray> fields = text.split('.');
    if (fields.size() != 4)
        return false;
    bool allZero = true;
    for (const QByteArray& field : fields) {
        // The three-character limit also keeps toInt far from overflow. Leading zeros pass, so
        // "001" counts as 1.
        if (field.isEmpty() || field.size() > 3)
            return false;
        for (char c : field)
            if (c < '0' || c > '9')
                return false;
        const int value = field.toInt();
        if (value > 255)
            return false;
        if (value != 0)
            allZero = false;
    }
    return !allZero && fields[0].toInt() != 127;
}

QByteArray ScanAddressPrefix(const QByteArray& f1, const QByteArray& f2, const QByteArray& f3)
{
    QByteArray prefix;
    for (const QByteArray& field : { f1, f2, f3 }) {
        QByteArray f = field.trimmed();
        // Stops at the last character, so "010" becomes "10" and "000" becomes "0".
        while (f.size() > 1 && f.startsWith('0'))
            f.remove(0, 1);
        prefix += f + '.';
    }
    return prefix;
}

TScanPlacement RandomScanPlacement(int windowWidth, int clientHeight)
{
    auto* rng = QRandomGenerator::global();
    TScanPlacement p;
    p.Left = windowWidth > 0 ? int(rng->bounded(windowWidth)) : 0;
    // bounded needs a positive limit and excludes it: a height of 600 gives a range of 350 and a
    // Top of 50 to 399, while 250 or less gives exactly 50.
    const int range = clientHeight - 250;
    p.Top = 50 + (range > 0 ? int(rng->bounded(range)) : 0);
    return p;
}

TNetwork_Scan::TNetwork_Scan(TComputer_Factory* computers, TUnit_Factory* units, QObject* owner)
    : QObject(owner), m_computers(computers), m_units(units)
{
}

TNetwork_Scan::~TNetwork_Scan() = default;

void TNetwork_Scan::SetSite(TBranchObj* site)
{
    m_site = site;
}

TBranchObj* TNetwork_Scan::Site() const
{
    return m_site.data();
}

bool TNetwork_Scan::UserMayAddUnits()
{
    return CurrentUserLevel != utReadOnly || MonitorMode;
}

TNetwork_Scan::TScanEnd TNetwork_Scan::Run(const QByteArray& prefix, int startOctet)
{
    using platform::TWaitHelper;
    // The running flag refuses a nested Run, which an event handled during the scan could
    // otherwise start.
    if (m_running || !UserMayAddUnits())
        return TScanEnd::Refused;
    TComputer* computer = m_computers ? m_computers->GetComputer() : nullptr;
    TAbstractQelUnit* probe = nullptr;
    if (MakeProbe) {
        probe = MakeProbe(this, m_scanMode);
    } else {
        // Mode 0 probes with the model of the class row's scan mode 0, every
        // other mode with that of scan mode 1.
        const TUnitClass* probeClass = UnitClassOfScanMode(m_scanMode == 0 ? 0 : 1);
        probe = probeClass ? probeClass->Create(this) : nullptr;
    }
    if (!probe)
        return TScanEnd::Refused;
    m_running = true;
    m_stop = false;
    if (computer) {
        probe->AttachToComputer(computer, true);
        // The emulator stays stopped for the whole scan and is started again in the clean-up
        // below, so no path may leave between the two.
        computer->StopEmulator();
    }

    for (int n = qMax(0, startOctet); n < 256 && !m_stop; ++n) {
        const QByteArray address = prefix + QByteArray::number(n);
        if (Probing)
            Probing(n);
        // Pending events run here, which lets a Stop call arrive; the flag is therefore tested
        // again before the address is probed.
        TWaitHelper::ProcessMessages(this);
        if (m_stop)
            break;
        TAbstractQelUnit* known = computer ? computer->FindUnitByIPAddress(address) : nullptr;
        if (!known && m_units)
            known = m_units->FindUnitByNormalisedIPAddress(address);
        // The probe is attached to the computer, so the lookup can return the probe itself; only
        // another unit at the address makes the scan skip it.
        if (known && known != probe)
            continue;
        // Replies of the previous address come from its source address and
        // no longer reach the probe once it is re-keyed here.
        probe->SetSerialNumber(QByteArray());
        probe->SetBroadcastTarget(n == 255);
        probe->SetIPAddress(address);
        m_lastAddress = address;
        if (!probe->Active())
            probe->SetActive(true);
        if (!probe->WaitForIdentity(m_lan))
            continue;
        // The first answer may be the activation's status reply: the model
        // comes from the identity reply's serial number.
        platform::TWaitOptions options;
        options.TimeoutMs = 5000;
        options.StepMs = 2;
        // On a LAN this is 5 * 3 = 15 steps of 2 ms, five times the wait for one request. On a WAN
        // a WanScanWindow of 100 would give 5 * 21 = 105 steps.
        options.MaxSteps = 5 * (m_lan ? 3 : WanScanWindow / 5 + 1);
        options.Owner = this;
        options.Operation = "ScanSerial";
        TWaitHelper::Until([probe] { return !probe->SerialNumber().isEmpty(); }, options);
        // The serial was cleared before this address was set, so a non-empty one was received
        // since then. It decides the listing, whatever ended the wait.
        if (probe->SerialNumber().isEmpty()) {
            Console().AddLine("Network scan: " + address + " answered without its serial number; not listed");
            continue;
        }
        if (Found)
            Found(address, probe->FoundUnitType());
    }
    // A Stop that arrives during the last address still makes the result Stopped, although no
    // address is left.
    const bool stopped = m_stop;

    probe->SetBroadcastTarget(false);
    probe->SetActive(false);
    if (computer) {
        // Unregistered before it is deleted, so that the computer does not keep a pointer to a
        // dead probe.
        computer->UnregisterUnit(probe);
        computer->StartEmulator();
    }
    // Events run during the scan, so the probe's own receive code or a wait on it may still be on
    // the stack. Deletion is then left to the event loop, since deleting at once would pull the
    // object from under that code.
    if (probe->ReceiveDepth() > 0 || TWaitHelper::IsHeld(probe))
        probe->deleteLater();
    else
        delete probe;
    m_running = false;
    return stopped ? TScanEnd::Stopped : TScanEnd::Completed;
}

TAbstractQelUnit* TNetwork_Scan::AddUnit(const QByteArray& address, TQelUnitType model, bool warn,
    int windowWidth, int clientHeight, QByteArray* error)
{
    if (!m_units || !UserMayAddUnits())
        return nullptr;
    TBranchObj* site = m_site.data();
    // Node id 0 stands for the top view. A refusal here leaves error untouched; only a failed
    // CreateUnit fills it.
    if (!m_units->CanAddUnit(site ? site->NodeId() : 0, warn))
        return nullptr;
    TAbstractQelUnit* unit = m_units->CreateUnit(model);
    if (!unit) {
        if (error)
            *error = ScanFullProfileMessage;
        return nullptr;
    }
    m_unitsAdded = true;
    const TScanPlacement place = RandomScanPlacement(windowWidth, clientHeight);
    unit->SetLeft(place.Left);
    unit->SetTop(place.Top);
    unit->SetIPAddress(address);
    if (TComputer* computer = m_computers ? m_computers->GetComputer() : nullptr)
        unit->AttachToComputer(computer, true);
    if (site) {
        unit->SetParentId(site->NodeId());
        unit->SetParentNode(site);
    }
    // Activated last, once the address, computer and parent are in place.
    unit->SetActive(true);
    return unit;
}
