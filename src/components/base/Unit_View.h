#pragma once
// What a unit asks of its open configuration window, whatever the family.
// A unit holds at most one view; without one every display step is skipped.
// A family's view adds what its own panels show.
#include <QDateTime>

class IUnit_View {
public:
    virtual ~IUnit_View() = default;
    // Brings the open window to the front.
    virtual void ShowWindow() { }
    // Closes the window (it detaches itself from its unit).
    virtual void Close() { }
    virtual void SetBounds(int /*left*/, int /*top*/, int /*width*/, int /*height*/) { }
    virtual void UnitTimeReceived(const QDateTime&) { }
    // Another copy of the program is configuring the unit.
    virtual void RemoteLockDetected() { }
    // A status reply of the unit was stored.
    virtual void UnitStatusReceived() { }
    // A configuration reply for the slot (0: the whole unit) was stored: a
    // window showing it fills it again. CountersOnly: only counters changed.
    virtual void ConfigurationReceived(int /*slot*/, bool /*countersOnly*/) { }
};
