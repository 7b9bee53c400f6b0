// The replies of a codec unit (Cassedo/Tallisar family) through the unit's
// own receive entry and reply table. The first byte is the message type; the
// rest is its payload, behind a frame header made here. Any bytes leave the
// unit usable.
#include "wire/Datagram_Stream.h"
#include "wire/Unit_Messages.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "util/Console.h"
#include "Fuzz_Application.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TCassedoTallisar* unit = [] {
        EnsureFuzzApplication();
        Console().SetMirrorToStderr(false);
        return new TCassedoTallisar(nullptr, utCassedo);
    }();
    if (size == 0 || size > 65536)
        return 0;
    QByteArray frame(FrameHeaderSize, '\0');
    WriteFrameHeader(frame.data(), data[0], quint16(size - 1), TByteOrder::Big);
    frame.append(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    TDatagramStream stream(frame.constData(), int(frame.size()));
    unit->ReceiveDatagram(stream);
    // The capability queries run on whatever the replies stored.
    int hardwareLevel = 0;
    int algorithmSet = 0;
    unit->ParseVersionText(hardwareLevel, algorithmSet);
    unit->IsIPOnly();
    return 0;
}
