// The variant decoder: arbitrary text decodes or is refused.
#include "xml/XMLVariants.h"
#include "xml/XMLWorks2.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        TVariant value;
        XMLToVariant(text, value);
    } catch (const EXMLException&) {
    } catch (const EConvertError&) {
    }
    return 0;
}
