// Datagrams per second from the reply socket to the unit's handler, with
// 800 units registered in the address index.
//
// Run inside a private network namespace (the benchmark binds the
// program's ports 7777 and 7778):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_receive_path'
#include "families/Unit_Families.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Factory.h"
#include "wire/Unit_Messages.h"

#include <QCoreApplication>
#include <arpa/inet.h>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <netinet/in.h>
#include <new>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

// ---- Heap allocation counter ------------------------------------------------

static std::atomic<bool> g_counting { false };
// Counts calls to operator new while g_counting is true. Both are atomics because operator new can
// run on any thread. Relaxed order is enough, since only the total matters.
static std::atomic<long> g_allocations { 0 };

// Replaces the global operator new for the whole process, so allocations made through it by the
// program's own code and the libraries count too. The default array form forwards here as well.
// Memory taken straight from malloc is not counted.
void* operator new(std::size_t size)
{
    if (g_counting.load(std::memory_order_relaxed))
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failed allocation here, so a request for
    // 0 bytes asks for 1.
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
// Has to use free, because the replaced operator new takes its memory from malloc.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// A Kova unit that counts the status replies it handles.
class TCountingKova : public TAbstractQelUnit {
public:
    explicit TCountingKova(QObject* owner) : TAbstractQelUnit(owner, utKova) { }
    QByteArray GetFullBitmap() const override { return {}; }
    QByteArray GetFullCriticalBitmap() const override { return {}; }
    QByteArray GetFullMinorBitmap() const override { return {}; }
    QByteArray GetFullSearchBitmap() const override { return {}; }
    QByteArray GetFullUnavailableBitmap() const override { return {}; }
    QByteArray GetFullFailureBitmap() const override { return {}; }
    int GetClassTag() const override { return 0; }
    QByteArray GetBasicBitmap() const override { return {}; }
    QByteArray GetBasicAlertBitmap() const override { return {}; }
    QByteArray GetBasicCriticalBitmap() const override { return {}; }
    QByteArray GetBasicMinorBitmap() const override { return {}; }
    QByteArray GetBasicUnavailableBitmap() const override { return {}; }
    bool CanReboot(QByteArray&) override { return true; }
    bool RequiresAuthentication() override { return false; }
    bool IsUsingNtp() override { return false; }
    bool LogFeatureFlag() override { return false; }
    void HandleStatusReply(TDatagramStream& stream) override
    {
        // One static total for all units, never reset. ReceiveUntil watches it to learn that
        // replies have come all the way to a handler.
        ++Handled;
        TAbstractQelUnit::HandleStatusReply(stream);
    }
    static long Handled;
};
long TCountingKova::Handled = 0;

// Fixture built once in main and shared by both benchmarks, so that registering the units is not
// part of any measurement.
struct Setup {
    TComputer_Factory computers;
    TUnit_Factory factory;
    TComputer* computer = nullptr;
    std::vector<TCountingKova*> units;
    std::vector<std::vector<char>> datagrams; // one status reply per unit, with its prefix
    int sender = -1;
    sockaddr_in target {};

    bool Open()
    {
        QByteArray message;
        if (!OpenLocalComputer(computers, message)) {
            std::fprintf(stderr, "%s\n", message.constData());
            return false;
        }
        computer = computers.GetComputer();
        computer->StopEmulator();
        for (int i = 0; i < TUnit_Factory::MaxUnits; ++i) {
            auto* u = new TCountingKova(&factory);
            const QByteArray address = "127.1." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1);
            u->SetIPAddress(address);
            u->AttachToComputer(computer, true);
            units.push_back(u);
            QByteArray frame(48, '\0');
            WriteFrameHeader(frame.data(), 2, 40, TByteOrder::Big);
            std::vector<char> d;
            d.push_back(char(address.size()));
            d.insert(d.end(), address.begin(), address.end());
            d.insert(d.end(), frame.begin(), frame.end());
            datagrams.push_back(d);
        }
        // Every unit answers once so that it is active before measuring.
        sender = socket(AF_INET, SOCK_DGRAM, 0);
        // A whole batch is sent before any of it is read, so a large send buffer is requested; the
        // kernel may grant less.
        int size = 4 * 1024 * 1024;
        setsockopt(sender, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
        target.sin_family = AF_INET;
        target.sin_port = htons(TComputer::ReplyPortNumber);
        target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return computer->ServersOpen();
    }

    // Sends count datagrams starting with unit first and wraps at the end of the list: with 800
    // units, first 768 and count 64 covers units 768 to 799 and then 0 to 31.
    void SendBatch(int first, int count)
    {
        for (int i = 0; i < count; ++i) {
            const auto& d = datagrams[size_t((first + i) % int(datagrams.size()))];
            sendto(sender, d.data(), d.size(), 0, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        }
    }

    // Takes an absolute total, not a number of further replies. It runs the event loop on the
    // calling thread, polling rather than sleeping, and returns only once the total is reached, so
    // enough datagrams must already have been sent.
    void ReceiveUntil(long handled)
    {
        while (TCountingKova::Handled < handled)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    }
};

Setup* g_setup = nullptr;

void BM_ReceivePath(benchmark::State& state)
{
    Setup& s = *g_setup;
    const int batch = int(state.range(0));
    int next = 0;
    long datagrams = 0;
    long allocations = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Sent while the timer is paused, so the time covers only receiving and handling.
        s.SendBatch(next, batch);
        next = (next + batch) % int(s.datagrams.size());
        const long target = TCountingKova::Handled + batch;
        g_allocations = 0;
        g_counting = true;
        state.ResumeTiming();
        s.ReceiveUntil(target);
        state.PauseTiming();
        g_counting = false;
        allocations += g_allocations;
        datagrams += batch;
        state.ResumeTiming();
    }
    state.SetItemsProcessed(datagrams);
    state.counters["allocs_per_datagram"] = double(allocations) / double(datagrams ? datagrams : 1);
}
// Wall-clock time sets the rate. The batches range from a lone datagram to a burst of 800.
BENCHMARK(BM_ReceivePath)->Arg(1)->Arg(64)->Arg(800)->UseRealTime();

// The same path without the socket: routing, index look-up and dispatch.
void BM_RouteAndDispatch(benchmark::State& state)
{
    Setup& s = *g_setup;
    size_t i = 0;
    long allocations = 0;
    long n = 0;
    g_allocations = 0;
    g_counting = true;
    for (auto _ : state) {
        const auto& d = s.datagrams[i];
        // The sender is passed both as text, with its length 9, and as the number 0x7F000001,
        // which is the same address.
        s.computer->RouteReply(d.data(), int(d.size()), "127.0.0.1", 9, 0x7F000001, 7777);
        i = (i + 1) % s.datagrams.size();
        ++n;
    }
    g_counting = false;
    allocations = g_allocations;
    state.SetItemsProcessed(n);
    state.counters["allocs_per_datagram"] = double(allocations) / double(n ? n : 1);
}
BENCHMARK(BM_RouteAndDispatch);

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    Setup setup;
    if (!setup.Open())
        return 1;
    g_setup = &setup;
    // First replies activate the units (each sends one status request).
    setup.SendBatch(0, int(setup.datagrams.size()));
    // Handled starts at 0, so the number of datagrams is also the total to wait for.
    setup.ReceiveUntil(long(setup.datagrams.size()));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
