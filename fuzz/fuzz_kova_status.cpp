// The Kova status reply and configuration reply decoders of one rack. The
// first byte chooses the message (even: status, odd: configuration); the
// rest is its payload. Any bytes leave the unit usable.
#include "wire/Datagram_Stream.h"
#include "kova/Kova_Object.h"
#include "Fuzz_Application.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TKova* unit = [] {
        EnsureFuzzApplication();
        return new TKova(nullptr);
    }();
    if (size == 0)
        return 0;
    TDatagramStream stream(reinterpret_cast<const char*>(data) + 1, int(size - 1));
    if (data[0] % 2 == 0)
        unit->HandleStatusReply(stream);
    else
        unit->HandleSlotConfiguration(stream);
    // Every sixth reply reports; make sure the panels run on these records.
    unit->ShowMCUStatus();
    for (int slot = 1; slot <= 8; ++slot)
        unit->ShowCodecStatus(slot <= 6 ? slot : 1);
    return 0;
}
