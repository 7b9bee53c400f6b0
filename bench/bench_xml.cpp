// Profile-sized documents through the XML serializer.
// Run: build/bench/bench_xml   (Google Benchmark options apply)
// Measures writing and reading a document of 800 units and 1000 branches,
// the limits of the unit and branch factories.
#include "Bench_Main.h"
#include "xml/XMLWorks2.h"

#include <benchmark/benchmark.h>

namespace {

// Add() is called without setting any field, so these defaults are the content of every unit
// written. The ampersand in ShortDescription makes the serializer escape on writing and unescape
// on reading, and CardsInSlots covers an empty string.
class TUnit_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TUnit_Collection_Item)
public:
    QByteArray IPAddress = "192.168.100.200";
    QByteArray ShortDescription = "Studio & control room";
    QByteArray CardsInSlots;
    QByteArray AutoBackupGroup = "3";
    qint32 Left = 1234, Top = 567, ParentBranchId = 17;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TUnit_Collection_Item;
        // Built once, on the first call, and shared by all items. It can be shared because its
        // entries are member pointers, which refer to no particular object.
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("IPAddress", &C::IPAddress)
            .String("ShortDescription", &C::ShortDescription)
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Integer("ParentBranchId", &C::ParentBranchId)
            .String("CardsInSlots", &C::CardsInSlots)
            .String("AutoBackupGroup", &C::AutoBackupGroup);
        return table;
    }
};

// Ten properties against the unit's seven, so a full document carries 800 * 7 + 1000 * 10 = 15,600
// values. All branches repeat the same BranchId, which is enough here because no tree is built
// from them.
class TBranch_Collection_Item : public TXMLCollectionItem {
    XML_CLASS(TBranch_Collection_Item)
public:
    QByteArray ShortDescription = "Region North";
    QByteArray StandardBitmapName = "Branch.bmp";
    QByteArray IPBaseAddress = "10.1.2.0";
    qint32 Left = 10, Top = 20, Level = 2, LineTargetX = 30, LineTargetY = 40, BranchId = 5, ParentBranchId = 1;
    const TXMLPropertyTable& Properties() const override
    {
        using C = TBranch_Collection_Item;
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .String("ShortDescription", &C::ShortDescription)
            .Integer("Left", &C::Left)
            .Integer("Top", &C::Top)
            .Integer("Level", &C::Level)
            .Integer("LineTargetX", &C::LineTargetX)
            .Integer("LineTargetY", &C::LineTargetY)
            .Integer("BranchId", &C::BranchId)
            .Integer("ParentBranchId", &C::ParentBranchId)
            .String("StandardBitmapName", &C::StandardBitmapName)
            .String("IPBaseAddress", &C::IPBaseAddress);
        return table;
    }
};

class TBench_XML_Object : public TXMLObject {
    XML_CLASS(TBench_XML_Object)
public:
    // The item class given here decides what Add() creates, which is why ProfileText() can call it
    // without arguments.
    TXMLCollection Units{XMLItemClass<TUnit_Collection_Item>()};
    TXMLCollection Branches{XMLItemClass<TBranch_Collection_Item>()};
    const TXMLPropertyTable& Properties() const override
    {
        using C = TBench_XML_Object;
        // The XML names are given as text, apart from the C++ member names. Writing and reading
        // share this table, so a renamed entry still matches in both directions.
        static const TXMLPropertyTable table = TXMLPropertyTableBuilder<C>()
            .Object("QelUnits", "TQelUnit_Collection", &C::Units)
            .Object("BranchUnits", "TQelBranch_Collection", &C::Branches);
        return table;
    }
};

QByteArray ProfileText()
{
    TBench_XML_Object doc;
    for (int i = 0; i < 800; ++i)
        doc.Units.Add();
    for (int i = 0; i < 1000; ++i)
        doc.Branches.Add();
    return doc.ToXML();
}

// The document is filled by parsing, before the loop, so only ToXML() and the release of its
// result are timed. What gets written therefore depends on what FromXML() stored.
void BM_WriteProfile(benchmark::State& state)
{
    TBench_XML_Object doc;
    doc.FromXML(ProfileText());
    for (auto _ : state)
        benchmark::DoNotOptimize(doc.ToXML());
}
BENCHMARK(BM_WriteProfile)->Unit(benchmark::kMillisecond);

void BM_ReadProfile(benchmark::State& state)
{
    const QByteArray text = ProfileText();
    // A plain count, not a rate: a text of 600,000 bytes read in 3 ms would mean 200 MB per
    // second.
    state.counters["bytes"] = double(text.size());
    for (auto _ : state) {
        // A new document per pass keeps items from piling up across iterations; its construction
        // and destruction are part of the measured time.
        TBench_XML_Object doc;
        doc.FromXML(text);
        benchmark::DoNotOptimize(doc.Units.Count());
    }
}
BENCHMARK(BM_ReadProfile)->Unit(benchmark::kMillisecond);

} // namespace

// The BENCHMARK lines register their functions during static initialisation, so both are known
// before main starts.
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
