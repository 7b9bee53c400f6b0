// The configuration and SIP replies of a Dunmore Lite unit through the
// unit's own receive entry and reply table. The first byte is the message
// type; the rest is its payload, behind a frame header made here. Any bytes
// leave the unit usable. The configuration acknowledgement (type 5) is left
// out: its reconnect pauses for a second by design.
#include "wire/Datagram_Stream.h"
#include "wire/Unit_Messages.h"
#include "dunmore_lite/DLite.h"
#include "util/Console.h"
#include "Fuzz_Application.h"

#include <QByteArray>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static TDLite* unit = [] {
        EnsureFuzzApplication();
        Console().SetMirrorToStderr(false);
        return new TDLite(nullptr);
    }();
    if (size == 0 || size > 65536 || data[0] == 5)
        return 0;
    QByteArray frame(FrameHeaderSize, '\0');
    WriteFrameHeader(frame.data(), data[0], quint16(size - 1), TByteOrder::Big);
    frame.append(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    TDatagramStream stream(frame.constData(), int(frame.size()));
    unit->ReceiveDatagram(stream);
    // The writes are built from whatever the replies stored.
    unit->BuildMcuRecord();
    unit->BuildIPRecord();
    unit->BuildAudioRecord();
    unit->BuildAuxRecord();
    unit->BuildSipServerRecord();
    unit->BuildPortRangeRecord();
    unit->BuildAlgorithmPreferenceRecord();
    return 0;
}
