// The profile reader: any config.xml in the data folder loads into fresh
// factories, completely or marked damaged, never a crash or a hang.
// Duplicate addresses are loaded (the operator's Yes).
#include "Fuzz_Application.h"
#include "Fuzz_Data_File.h"

#include "Fuzz_Live_Tree.h"
#include "util/Console.h"

#include <QDir>

#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    EnsureFuzzApplication();
    Console().SetMirrorToStderr(false);
    if (!WriteFuzzDataFile(TXML_Configuration::FileName, data, size))
        return 0;
    // One tree for the run, emptied after each load as a new profile would
    // find it (making the computer node per input costs more than the load).
    static TFuzzLiveTree* live = new TFuzzLiveTree;
    (void)live->Profile.LoadProfile(true);
    (void)live->Profile.BuildProfileText();
    live->Units.RemoveAllUnits();
    live->Branches.ClearBranches();
    // Damaged profiles are copied aside: keep the folder from filling up.
    const QFileInfo profile(TXML_Configuration::ProfileFileName());
    for (const QString& name : profile.dir().entryList({ "config.xml.*" }, QDir::Files))
        profile.dir().remove(name);
    return 0;
}
