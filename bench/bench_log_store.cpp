// Event log at the start-up purge limit: load time, memory and one filtered
// read over a log.dat of 262,144,000 bytes (222,532 records).
//
// Run:  build/bench/bench_log_store [--full-texts] [folder]
// The file is generated in a temporary folder (or in the folder given) and
// removed afterwards. Records hold texts of everyday length, or with
// --full-texts every text at its full length (the memory worst case). Figures: wall time of LoadFromFile, resident memory
// before and after the load and the peak (VmHWM), one filtered read by address
// and date over all records, one full rewrite and one purge.
#include "families/Unit_Families.h"
#include "settings/KCS_Global.h"
#include "stores/Log_Object_Global.h"

#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

// Main divides this by LogRecordSize in whole numbers, so the generated file holds whole records
// only and may come out slightly smaller.
constexpr qint64 FileBytes = 262144000;

// Finds the first line of the process status that starts with the field and returns its number in
// KiB: "VmRSS:   5120 kB" gives 5120. Pass the name with its colon, since only the prefix is
// compared. Returns -1 if the file can't be opened or no line matches.
long StatusKiB(const char* field)
{
    QFile f("/proc/self/status");
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Every value derives from the record index, so equal arguments always give the same records. An
// existing file at the path is overwritten.
void Generate(const QString& path, int count, bool fullTexts)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(path));
        std::exit(1);
    }
    constexpr int Block = 1000;
    QByteArray block(qsizetype(Block) * LogRecordSize, '\0');
    TLog_Record r;
    // The inner loop advances i, so there is no step here. A count of 2500 is written as blocks of
    // 1000, 1000 and 500 records from the one buffer.
    for (int i = 0; i < count;) {
        int n = 0;
        for (; n < Block && i < count; ++n, ++i) {
            const int unit = i % 50;
            r.AlarmType = quint8(i % 60);
            r.IPAddress = "10.1.0." + QByteArray::number(unit + 1);
            r.UnitName = "Kova rack " + QByteArray::number(unit + 1);
            r.Source = r.UnitName.Text();
            // Dates rise evenly with the index from 45000 to just under 45365. The filter and the
            // purge cutoff in main rely on this range.
            r.DateTime = 45000.0 + double(i) * 365.0 / count; // one year
            r.LogCategory = quint8(i % 6);
            r.CardID = i % 10;
            r.LogCode = i % 178;
            r.Cleared = i % 2;
            r.Severity = quint8(i % 4);
            r.Description = "E1T1 LOS Failure Alarm Main Line";
            r.Details = "The network connection to Unit has been lost, please verify the network cable.";
            r.Param1 = QByteArray::number(i);
            if (fullTexts) {
                // The name is padded before it is copied to Source, so both texts reach 255
                // characters.
                r.UnitName = r.UnitName.Text().leftJustified(255, '.');
                r.Source = r.UnitName.Text();
                r.Description = QByteArray(120, 'd');
                r.Details = QByteArray(255, 'e');
                r.Param1 = r.Param1.Text().leftJustified(50, '1');
                r.Param2 = QByteArray(50, '2');
                r.Param3 = QByteArray(50, '3');
                r.Param4 = QByteArray(50, '4');
            }
            EncodeLogRecord(r, block.data() + qsizetype(n) * LogRecordSize);
        }
        f.write(block.constData(), qsizetype(n) * LogRecordSize);
    }
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    bool fullTexts = false;
    QString folder;
    for (int i = 1; i < argc; ++i) {
        if (qstrcmp(argv[i], "--full-texts") == 0)
            fullTexts = true;
        else
            folder = QString::fromLocal8Bit(argv[i]);
    }
    // The log goes into a fresh subfolder even when a folder is given, so the automatic removal
    // takes only that subfolder.
    QTemporaryDir temp(folder.isEmpty() ? QString() : folder + "/bench_log_XXXXXX");
    if (!temp.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    // Must come before the load: LoadFromFile takes no path, so the data folder has to point at
    // the generated log.dat first.
    qputenv("QUINTARA_DATA_DIR", temp.path().toLocal8Bit());
    ResetDataFolderCache();
    const QString path = temp.path() + "/log.dat";
    const int count = int(FileBytes / LogRecordSize);

    auto t = std::chrono::steady_clock::now();
    Generate(path, count, fullTexts);
    std::printf("generated %d records, %lld bytes in %.3f s\n", count, QFile(path).size(), Seconds(t));

    // Read after generating, so that memory still held from that step counts as baseline and not
    // as growth from the load.
    const long rssBefore = StatusKiB("VmRSS:");
    TLog log;
    t = std::chrono::steady_clock::now();
    log.LoadFromFile();
    const double load = Seconds(t);
    const long rssAfter = StatusKiB("VmRSS:");
    const long peak = StatusKiB("VmHWM:");
    const double fileMiB = double(QFile(path).size()) / 1048576.0;
    std::printf("load: %d records in %.3f s (records take %.1f MiB)\n", log.Count(), load,
                double(log.MemoryUsed()) / 1048576.0);
    // The factor is growth over file size: 512000 KiB more is 500 MiB, which for a 250 MiB file
    // prints 2.00.
    std::printf("memory: RSS %.1f MiB before, %.1f MiB after (+%.1f MiB = %.2f x file of %.1f MiB), peak %.1f MiB\n",
                rssBefore / 1024.0, rssAfter / 1024.0, (rssAfter - rssBefore) / 1024.0,
                (rssAfter - rssBefore) / 1024.0 / fileMiB, fileMiB, peak / 1024.0);

    // One address of 50 and 100 days of 365 match: of 222,532 records, about 1,219.
    log.SetFilter("10.1.0.7", 0, 45100, 45200);
    t = std::chrono::steady_clock::now();
    log.BeginFilteredRead(lfByIPAddress | lfByDate);
    TLog_Record r;
    int found = 0;
    while (log.NextFiltered(r))
        ++found;
    log.EndFilteredRead();
    std::printf("filtered read: %d of %d records in %.3f s\n", found, log.ScannedCount() - 1, Seconds(t));

    t = std::chrono::steady_clock::now();
    const bool saved = log.SaveToFile();
    std::printf("rewrite: %s in %.3f s\n", saved ? "ok" : "FAILED", Seconds(t));

    t = std::chrono::steady_clock::now();
    // The cutoff is the middle of the generated year. This step runs last because it shrinks the
    // file that the earlier figures need whole.
    const bool purged = log.PurgeFile(45000.0 + 182.5);
    std::printf("purge of half: %s in %.3f s, %lld bytes left\n", purged ? "ok" : "FAILED", Seconds(t),
                QFile(path).size());
    // VmHWM is a high-water mark, so this covers the generation, rewrite and purge as well as the
    // load.
    std::printf("peak RSS of the run: %.1f MiB\n", StatusKiB("VmHWM:") / 1024.0);
    return 0;
}
