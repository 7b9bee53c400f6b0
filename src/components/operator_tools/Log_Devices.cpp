/*
 * Builds device lists for the log viewers and marks which units may download logs. The two list
 * builders have the log collect its devices, then copy them out by index; the database one also
 * looks each address up in the factory. AllowLogDownloads and ForbidLogDownloads share the units'
 * LogDownloadAllowed flag: the first sets it and returns the busy units, which the caller can hand
 * to the second.
 */
#include "operator_tools/Log_Devices.h"

#include "base/Unit_Factory.h"
#include "operator_tools/Active_Connections.h"

const char* const kActiveConnectionDownloadQuestion =
    "Some units are currently in an active connection. Downloading logs may cause audio problems. Are you sure you "
    "want to download logs from these units?";

namespace {

QList<TDevice_Entry> Devices(const TLog& log)
{
    QList<TDevice_Entry> devices;
    for (int i = 0; i < log.DeviceCount(); ++i) {
        TDevice_Entry e;
        log.GetDevice(i, e);
        devices.append(e);
    }
    return devices;
}

} // namespace

QList<TDevice_Entry> BuildDatabaseDevices(TLog& log, TUnit_Factory* factory)
{
    // Called back with a logged address: true means description and unitType were filled in, false
    // means the factory has no such unit or is null.
    log.BuildDBDeviceList([factory](const QByteArray& address, QByteArray& description, quint8& unitType) {
        TAbstractQelUnit* unit = factory ? factory->FindUnitByIPAddress(address) : nullptr;
        if (!unit)
            return false;
        description = unit->ShortDescription();
        unitType = quint8(unit->QelUnitType());
        return true;
    });
    return Devices(log);
}

QList<TDevice_Entry> BuildStoreDevices(TLog& log)
{
    log.BuildDeviceList();
    return Devices(log);
}

QList<TDevice_Entry> InBandChildDevices(TUnit_Factory* factory, const QByteArray& address)
{
    QList<TDevice_Entry> children;
    TAbstractQelUnit* master = factory && !address.isEmpty() ? factory->FindUnitByIPAddress(address) : nullptr;
    if (!master)
        return children;
    int position = 0;
    // The position variable carries the walk from one child to the next, so it must live outside
    // the loop.
    while (TAbstractQelUnit* child = factory->NextInBandChild(master, position)) {
        TDevice_Entry e;
        e.Name = child->ShortDescription();
        e.InBandSerial = child->InBandSerialNumber();
        e.UnitType = quint8(child->QelUnitType());
        children.append(e);
    }
    return children;
}

QList<TAbstractQelUnit*> AllowLogDownloads(TUnit_Factory* factory, const TInConnection& inConnection)
{
    QList<TAbstractQelUnit*> active;
    if (!factory)
        return active;
    for (int i = 0; i < factory->Kova_Unit_Count(); ++i) {
        TAbstractQelUnit* unit = factory->GetUnit(i);
        if (!unit || !HasOffsetLogCodes(int(unit->QelUnitType())))
            continue;
        // Set before the busy test, so busy units are allowed too until ForbidLogDownloads is
        // called; this also undoes an earlier refusal.
        unit->LogDownloadAllowed = true;
        const bool busy = inConnection ? inConnection(*unit) : UnitConnectionKinds(*unit).Listed();
        if (busy)
            active.append(unit);
    }
    return active;
}

void ForbidLogDownloads(const QList<TAbstractQelUnit*>& units)
{
    for (TAbstractQelUnit* unit : units)
        unit->LogDownloadAllowed = false;
}
