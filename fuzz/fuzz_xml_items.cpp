// The profile and legacy-file reader: any document gives items or an
// EXMLException, never a crash or a hang.
#include "xml/XMLWorks2.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray doc(reinterpret_cast<const char*>(data), qsizetype(size));
    try {
        const QList<TXMLFields> items = ReadXMLItems(doc, "Alarm_XML_Object", "Alarm_Entries", "Alarm_");
        for (const TXMLFields& item : items) {
            try {
                (void)item.Integer("AlarmType", 0);
                (void)item.DateTime("DateTime", 0);
                (void)item.Text("Description");
            } catch (const EConvertError&) {
            }
        }
    } catch (const EXMLException&) {
    }
    return 0;
}
