// The user.dat record decoder: any bytes give a record.
#include "stores/User_Factory.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    (void)DecodeUserRecord(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
