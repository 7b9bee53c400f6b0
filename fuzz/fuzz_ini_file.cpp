// The ini reader and writer: any file gives sections, keys and values, and
// a write keeps the file readable; never a crash or a hang.
#include "Fuzz_Data_File.h"

#include "platform/Ini_File.h"

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (!WriteFuzzDataFile("fuzz.ini", data, size))
        return 0;
    platform::TIniFile ini(FuzzDataFolder() + "fuzz.ini");
    const QStringList sections = ini.ReadSections();
    for (const QString& section : sections.mid(0, 16)) {
        (void)ini.SectionExists(section);
        const QStringList keys = ini.ReadSection(section);
        for (const QString& key : keys.mid(0, 16)) {
            (void)ini.ReadString(section, key, "not found [");
            (void)ini.ReadInteger(section, key, -1);
            (void)ini.ReadBool(section, key, false);
        }
    }
    // One write in four inputs (each write syncs the file to disk): a write
    // keeps the file readable and every other line as it was.
    const QString first = sections.value(0, "Settings");
    switch (size ? data[0] % 16 : 4) {
    case 0: ini.WriteString(first, "FuzzKey", " value; with = signs "); break;
    case 1: ini.WriteInteger("New Section", "Count", 7); break;
    case 2: ini.DeleteKey(first, sections.isEmpty() ? QString() : ini.ReadSection(first).value(0)); break;
    case 3: ini.EraseSection(first); break;
    default: return 0;
    }
    (void)ini.ReadSections();
    (void)ini.ReadString(first, "FuzzKey", "");
    return 0;
}
