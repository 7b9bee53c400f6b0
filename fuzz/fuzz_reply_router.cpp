// The receiving end of the unit protocol: the computer node's reply and
// emulator entries with a unit of every class registered. The first byte
// chooses the path, the rest is the datagram as it came off the socket:
//   0  a reply from the Kova rack 10.0.0.5 (in-band children 1 and 2)
//   1  a reply from the Dunmore Lite unit 10.0.0.6
//   2  a reply from the Cassedo unit 10.0.0.7
//   3  a reply from the Ombrell-family unit 10.0.0.8
//   4  a reply of an emulated unit (from 127.0.0.1, address prefix first)
//   5  a request to the emulator (from 127.0.0.1, address prefix first)
//   6  a datagram from a sender that is no unit (lock broadcasts)
// Any bytes leave every unit usable and outside its receive entry.
#include "Fuzz_Application.h"

#include "base/Computer.h"
#include "settings/Unit_Types.h"
#include "base/Unit_Factory.h"
#include "platform/Tick_Source.h"
#include "util/Console.h"

#include <cstdint>
#include <cstdlib>

namespace {

struct TRouterHarness {
    platform::ScopedManualClock Clock { 1000 };
    TUnit_Factory Factory;
    TComputer Computer;

    TRouterHarness()
    {
        Console().SetMirrorToStderr(false);
        Computer.SetKovaFactory(&Factory);
        TAbstractQelUnit* master = Add(utKova, "10.0.0.5");
        for (quint32 serial : { 1u, 2u }) {
            TAbstractQelUnit* child = Factory.CreateUnit(utKova);
            child->SetIsInBandChild(true);
            child->SetInBandSerialNumber(serial);
            child->SetMasterIPQelUnit(master);
            child->SetParentQelUnit(master);
        }
        Add(utZenthar, "10.0.0.6");
        Add(utCassedo, "10.0.0.7");
        Add(utZentharNG, "10.0.0.8");
        Add(utKova, "127.0.0.5");
    }

    TAbstractQelUnit* Add(int type, const QByteArray& address)
    {
        TAbstractQelUnit* unit = Factory.CreateUnit(type);
        unit->SetIPAddress(address);
        unit->AttachToComputer(&Computer, true);
        return unit;
    }
};

void Route(TRouterHarness& h, int path, const char* data, int size)
{
    static const char* const senders[] = { "10.0.0.5", "10.0.0.6", "10.0.0.7", "10.0.0.8", "127.0.0.1",
        "127.0.0.1", "10.0.0.99" };
    static const quint32 hostOrder[] = { 0x0A000005, 0x0A000006, 0x0A000007, 0x0A000008, 0x7F000001,
        0x7F000001, 0x0A000063 };
    const QByteArray sender(senders[path]);
    if (path == 5)
        h.Computer.RouteEmulatorRequest(data, size, sender.constData(), int(sender.size()));
    else
        h.Computer.RouteReply(data, size, sender.constData(), int(sender.size()), hostOrder[path], 7777);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzApplication();
    static TRouterHarness* harness = new TRouterHarness;
    if (size == 0 || size > 20000)
        return 0;
    Route(*harness, data[0] % 7, reinterpret_cast<const char*>(data) + 1, int(size - 1));
    for (int i = 0; i < harness->Factory.Kova_Unit_Count(); ++i)
        if (harness->Factory.GetUnit(i)->UDPRxActive())
            std::abort();
    return 0;
}
