// Release files with large texts: the time to read a release (header and
// packages) and a package description, for well-formed texts and for
// damaged ones full of start tags (unclosed, or closed once at the end).
// Each case is read once, as the batch firmware window reads a release;
// the figure is the process's CPU time (the machine may be busy). Last, a
// 64 MB file read from disk, on the calling thread and then as the firmware
// windows read it (on a worker thread with the progress window shown), with
// the longest stall of the window thread's event loop seen by a 1 ms timer.
// Run: build/bench/bench_release_file
#include "../tests/support/firmware/Firmware_Package_Support.h"
#include "Bench_Stall.h"
#include "firmware/Firmware_Release.h"
#include "firmware_window/Release_Loading.h"
#include "ui/widgets/Progress_Form.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <ctime>

namespace {

// A description listing Images images, padded by a long content
// description to Size bytes.
QByteArray WellFormedDescription(qsizetype size, int images)
{
    QByteArray list;
    for (int i = 0; i < images; ++i)
        list += "<Image><FileName>image" + QByteArray::number(i) + ".bin</FileName><Compression>No</Compression></Image>";
    QByteArray text = "<Version>2.1</Version><UnitType>Kova</UnitType><SubType>MCU</SubType><ImageFiles>" + list
        + "</ImageFiles><ContentDescription>";
    text += RepeatedText("Release notes. ", size - text.size() - 21);
    return text + "</ContentDescription>";
}

// CPU time of the process in ms (the machine may be busy).
double CpuMs()
{
    timespec t {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double ReadMs(const QByteArray& release, int& packages, QByteArray& description)
{
    const double start = CpuMs();
    TSystemReleaseRead read;
    ReadSystemRelease(release, read);
    description = TSystemReleaseInfo::Create(read.HeaderText).ContentDescription;
    packages = read.Packages.Count();
    return CpuMs() - start;
}

// One package of Description (none when it is null) followed by Images
// empty images.
QByteArray Release(const QByteArray& header, const QByteArray& description, int images = 0)
{
    return ReleaseFileBytes(header, description.isNull() ? QList<QByteArray>() : QList<QByteArray> {description}, images, "");
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const qsizetype k = 1024;
    const struct {
        const char* What;
        QByteArray Bytes;
    } cases[] = {
        {"header 256 KB, well-formed", Release("<ContentDescription>" + RepeatedText("Spring release. ", 256 * k)
                                                   + "</ContentDescription>", {})},
        {"header 256 KB, unclosed start tags", Release(RepeatedText("<ContentDescription>x", 256 * k), {})},
        {"header 256 KB, start tags closed once", Release(RepeatedText("<ContentDescription>x", 256 * k)
                                                              + "</ContentDescription>", {})},
        {"description 16 KB, unclosed tags", Release("", RepeatedText("<ImageFiles><Image><Version>", 16 * k))},
        {"description 64 KB, unclosed tags", Release("", RepeatedText("<ImageFiles><Image><Version>", 64 * k))},
        {"description 64 KB, tags closed once", Release("", RepeatedText("<ImageFiles><Image><FileName>", 64 * k)
                                                            + "</FileName></Image></ImageFiles>")},
        {"description 1 MB, 10,000 images", Release("", WellFormedDescription(1024 * k, 10000), 10000)},
    };
    printf("%-42s %10s %9s\n", "release", "CPU ms", "packages");
    for (const auto& c : cases) {
        int packages = 0;
        QByteArray description;
        const double ms = ReadMs(c.Bytes, packages, description);
        printf("%-42s %10.1f %9d\n", c.What, ms, packages);
        fflush(stdout);
    }
    // A release file as the batch window loads it from disk: eight
    // packages of four 2 MB images.
    QByteArray description = "<Version>2.1</Version><UnitType>Kova</UnitType><ImageFiles>";
    for (int i = 0; i < 4; ++i)
        description += "<Image><FileName>image" + QByteArray::number(i) + ".bin</FileName></Image>";
    description += "</ImageFiles>";
    QByteArray package = "qelimage" + SizedBlock(description);
    for (int i = 0; i < 4; ++i)
        package += SizedBlock(QByteArray(2 * 1024 * 1024, char('a' + i)));
    QByteArray file = "qelkovar" + SizedBlock("<ContentDescription>Bench</ContentDescription>");
    for (int i = 0; i < 8; ++i)
        file += SizedBlock(package);
    const QString path = QDir::temp().filePath(QStringLiteral("bench_release_file.kvr"));
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly) || out.write(file) != file.size())
        return 1;
    out.close();
    for (int pass = 0; pass < 3; ++pass) {
        const double start = CpuMs();
        TSystemReleaseRead read;
        LoadSystemRelease(path, read);
        printf("%-42s %10.1f %9d\n", "release file of 64 MB from disk", CpuMs() - start, read.Packages.Count());
    }
    // The program makes its progress window at start-up.
    Progress_Form = new TProgress_Form();
    for (int pass = 0; pass < 3; ++pass) {
        QElapsedTimer wall;
        wall.start();
        const TStallWatch stalls;
        const double start = CpuMs();
        TSystemReleaseRead read;
        const int owner = 0; // keys the wait
        LoadSystemReleaseWithProgress(path, read, &owner);
        const double longest = stalls.LongestMs();
        printf("%-42s %10.1f %9d   wall %.1f ms, longest window stall %.1f ms\n", "the same, with the progress window",
            CpuMs() - start, read.Packages.Count(), wall.nsecsElapsed() / 1e6, longest);
    }
    delete Progress_Form;
    QFile::remove(path);
    return 0;
}
