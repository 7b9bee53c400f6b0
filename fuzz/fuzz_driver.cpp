// Replays fuzz seeds and deterministic mutations of them through
// LLVMFuzzerTestOneInput. A crash, a sanitizer report or a hang (CTest's
// time-out) is the failure; returning normally is success.
#include "families/Unit_Families.h"
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdint>
#include <cstdio>
#include <random>

// Each fuzz target supplies its own definition of this function, so the driver is linked with one
// target at a time. C linkage keeps the plain name on both sides.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

void run(const QByteArray& input)
{
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(input.constData()), size_t(input.size()));
}

// Works on its own copy, so the stored seed stays as it was for its next turn. The steps build on
// each other: a cut may leave nothing for the step after it.
QByteArray mutate(QByteArray input, std::mt19937& rng)
{
    const int steps = 1 + int(rng() % 4);
    for (int s = 0; s < steps; ++s) {
        const int kind = int(rng() % 5);
        const int size = int(input.size());
        // An empty input gets position 0, which avoids a remainder by zero; otherwise the position
        // is always that of an existing byte.
        const int pos = size ? int(rng() % size) : 0;
        switch (kind) {
        case 0: // flip a byte
            if (size)
                input[pos] = char(rng());
            break;
        case 1: // cut the tail
            input.truncate(pos);
            break;
        case 2: // delete a run
            input.remove(pos, int(rng() % 16));
            break;
        case 3: // repeat a run
            // The copy goes in front of the run it was taken from: "abcd" with position 1 and
            // length 2 becomes "abcbcd".
            input.insert(pos, input.mid(pos, int(rng() % 32)));
            break;
        default: // insert an interesting byte
            // The literal holds eight bytes before its terminator, so the index 0 to 7 reaches
            // each of them, including the leading zero byte.
            input.insert(pos, char("\0\xff<>&;\x7f\x01"[rng() % 8]));
            break;
        }
    }
    return input;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    int mutations = 0;
    QList<QByteArray> seeds;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        // A trailing --mutations without a number fails this test and is taken as a file name.
        if (args[i] == QLatin1String("--mutations") && i + 1 < args.size()) {
            mutations = args[++i].toInt();
            continue;
        }
        QFileInfo info(args[i]);
        QStringList files;
        if (info.isDir())
            for (const QFileInfo& f : QDir(args[i]).entryInfoList(QDir::Files, QDir::Name))
                files << f.filePath();
        else
            files << args[i];
        for (const QString& name : files) {
            QFile f(name);
            if (f.open(QIODevice::ReadOnly))
                seeds << f.readAll();
        }
    }
    // At least one seed must exist, because the mutation loop takes a remainder by the number of
    // seeds.
    if (seeds.isEmpty())
        seeds << QByteArray();
    for (const QByteArray& seed : seeds)
        run(seed);
    // The fixed start value, together with folders read in name order, gives the same mutated
    // inputs on each run over the same seeds, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int i = 0; i < mutations; ++i)
        run(mutate(seeds[i % seeds.size()], rng));
    std::printf("%lld inputs passed, 0 failed\n", (long long)(seeds.size() + mutations));
    return 0;
}
