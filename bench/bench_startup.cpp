// Start-up and shutdown of the whole program with a large profile.
//
// Writes a data folder with a profile of N units (emulated Kova units at
// 127.0.x.y) under M branches on three levels, starts the built program on
// it in Monitor mode, and measures
//   - the time from starting the process until the main window is enabled,
//     filled and running its message loop (the program reports the end of
//     its start-up sequence when QUINTARA_STARTUP_TIMING is set), and
//   - the time from the termination signal until the process has ended
//     (profile and stores saved).
//
// Run it inside a private network namespace (the program opens its UDP
// ports and polls the units):
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_startup --units 800 --branches 1000'
// Options: --units N (800), --branches M (1000), --levels L (3), --runs K (3),
// --keep DIR (write the data folder to DIR and keep it), --no-run (only write it),
// --separation MS (UnitStartupSeparation, 0: every unit starts at once),
// --signal-after MS (send the signal MS after the start-up ended, e.g. while
// the units are still being activated and refreshed; 0 by default),
// --config-pad MB (put MB megabytes of comment lines, or with --pad-noise of
// random bytes, into ConfigOptions.ini's [ConfigOptions] section after its
// keys; with --pad-sections, sections of one key each, "[n]" and "k=v",
// after that section; with --pad-empty-keys, two-byte "=" lines, the entry
// that costs the parse most for its size), --wait S (seconds to wait for the start-up, 60), --program PATH (the
// program to start; the one built beside this tool by default).
// Each run also reports how often the program opened ConfigOptions.ini
// during its start-up (counted with inotify on the data folder), e.g.
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_startup --units 300 --branches 30 --runs 1 --config-pad 50 --pad-noise'
// The file is read once and kept while it does not change: 1 open, where
// every option read opened and parsed it again before (326 opens with 300
// units, and minutes of start-up with 50 MB of noise).
// Each run also reports the program's peak resident memory until the end of
// its start-up (VmHWM), e.g. with short sections:
//   unshare --net --fork bash -c 'ip link set lo up; build/bench/bench_startup --units 300 --branches 30 --runs 1 --config-pad 5 --pad-sections'
#include "families/Unit_Families.h"
#include "hierarchy/Branch_Object.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "stores/Log_Object_Global.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "session/Nms_Session.h"

#include "File_Open_Counter.h"

#include <QCoreApplication>
#include <QDir>
#include <QRandomGenerator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <vector>

namespace {

struct TOptions {
    int Units = 800;
    int Branches = 1000;
    int Levels = 3;
    int Runs = 3;
    QString Keep;
    bool Run = true;
    int Separation = 0;
    int SignalAfter = 0;
    int ConfigPadMB = 0;
    bool PadNoise = false;
    bool PadSections = false;
    bool PadEmptyKeys = false;
    int WaitS = 60;
    QString Program;
};

// MB megabytes of comment lines, of random bytes (a fixed seed), of
// sections of one key each, or of entries with no name and no value.
QByteArray ConfigPad(int megabytes, bool noise, bool sections, bool emptyKeys)
{
    const qsizetype size = qsizetype(megabytes) * 1024 * 1024;
    QByteArray pad;
    pad.reserve(size);
    if (emptyKeys) {
        while (pad.size() < size)
            pad += "=\n";
        return pad;
    }
    if (sections) {
        for (int n = 1; pad.size() < size; ++n)
            pad += '[' + QByteArray::number(n) + "]\r\nk=v\r\n";
        return pad;
    }
    if (noise) {
        QRandomGenerator random(97);
        pad.resize(size);
        for (qsizetype i = 0; i < size; ++i)
            pad[i] = char(random.bounded(256));
        pad += "\r\n";
        return pad;
    }
    const QByteArray line = "; " + QByteArray(76, 'c') + "\r\n";
    while (pad.size() < size)
        pad += line;
    return pad;
}

void WriteFile(const QString& path, const QByteArray& text)
{
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(text);
}

// The branches: a tenth (at least one) on the top level, the rest split
// evenly between the levels below; units go to the level-1 branches in turn.
bool WriteProfile(const TOptions& o)
{
    // A session as the program starts one, without windows.
    TNms_Session session;
    session.LoadStores();
    session.CreateHierarchy(utAdmin, std::make_unique<TXML_Configuration_Unattended>(daYes));
    QByteArray message;
    if (!session.CreateLocalComputer(1280, message)) {
        std::fprintf(stderr, "%s\n", message.constData());
        return false;
    }
    TBranch_Factory& branches = *session.BranchFactory();
    TComputer_Factory& computers = *session.ComputerFactory();
    TUnit_Factory& units = *session.UnitFactory();
    TXML_Configuration& profile = *session.Profile();

    std::vector<std::vector<TBranchObj*>> byLevel(size_t(o.Levels + 1));
    int made = 0;
    const int top = std::max(1, o.Branches < 20 ? o.Branches / (2 * o.Levels) : o.Branches / 10);
    for (int level = o.Levels; level >= 1 && made < o.Branches; --level) {
        const int remainingLevels = level;
        int count = level == o.Levels ? top : (o.Branches - made) / remainingLevels;
        if (level == 1)
            count = o.Branches - made;
        count = std::max(count, 1);
        for (int i = 0; i < count && made < o.Branches; ++i) {
            TBranchObj* branch = branches.CreateBranch(level);
            branch->Init(&branches, level, level == o.Levels ? "Region" : level == 1 ? "Site" : "Building");
            branch->SetNodeId(++made);
            branch->SetShortDescription((level == o.Levels ? "Region " : level == 1 ? "Site " : "Area ")
                + QByteArray::number(i + 1));
            branch->SetPosition(20 + (i % 8) * 120, 60 + level * 90 + (i / 8 % 5) * 60);
            if (level < o.Levels && !byLevel[size_t(level + 1)].empty()) {
                TBranchObj* parent = byLevel[size_t(level + 1)][size_t(i) % byLevel[size_t(level + 1)].size()];
                branch->SetParentNode(parent);
                branch->SetParentId(parent->NodeId());
            }
            byLevel[size_t(level)].push_back(branch);
        }
    }
    const std::vector<TBranchObj*>& sites = byLevel[1];
    for (int i = 0; i < o.Units; ++i) {
        TAbstractQelUnit* unit = units.CreateUnit(utKova);
        if (!unit)
            return false;
        unit->SetIPAddress("127.0." + QByteArray::number(1 + i / 250) + "." + QByteArray::number(1 + i % 250));
        unit->SetShortDescription("Kova " + QByteArray::number(i + 1));
        unit->SetBounds(40 + (i % 6) * 150, 160 + (i / 6 % 4) * 130, 0, 0);
        if (!sites.empty()) {
            TBranchObj* site = sites[size_t(i) % sites.size()];
            unit->SetParentNode(site);
            unit->SetParentId(site->NodeId());
        }
        unit->AttachToComputer(computers.GetComputer(), true);
    }
    computers.GetComputer()->SetBounds(440, 50, 64, 64);
    profile.SetGeometry(0, 0, 1280, 1000, false);
    QByteArray error;
    const bool ok = profile.SaveProfile(&error);
    if (!ok)
        std::fprintf(stderr, "profile not written: %s\n", error.constData());
    return ok;
}

QString WriteScreenConfig(const QString& folder)
{
    const QString path = folder + "screen.json";
    WriteFile(path, R"({"screens":[{"name":"bench","x":0,"y":0,"width":1280,"height":1024,"logicalDpi":96,"logicalBpp":32,"dpr":1}]})");
    return path;
}

struct TRun {
    qint64 StartupMs = -1;    // process start to "start-up done"
    qint64 ReportedMs = -1;   // the program's own figure (login timer to done)
    qint64 ShutdownMs = -1;   // signal to process end
    int ConfigOpens = -1;     // opens of ConfigOptions.ini until "start-up done"
    qint64 PeakKB = -1;       // the program's peak resident memory until "start-up done"
};

// VmHWM of a running process, in KB (-1 when unknown).
qint64 PeakResidentKB(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

TRun RunProgram(const QString& dataFolder, const QString& configFolder, const QString& screen, const TOptions& o)
{
    const int signalAfter = o.SignalAfter;
    TRun run;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUINTARA_DATA_DIR", dataFolder);
    env.insert("QUINTARA_CONFIG_DIR", configFolder);
    env.insert("QUINTARA_STARTUP_TIMING", "1");
    if (!env.contains("DISPLAY"))
        env.insert("QT_QPA_PLATFORM", "offscreen:configfile=" + screen);
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::MergedChannels);
    TFileOpenCounter opens(dataFolder, "ConfigOptions.ini");
    QElapsedTimer clock;
    clock.start();
    program.start(o.Program.isEmpty() ? QCoreApplication::applicationDirPath() + "/../quintara-nms" : o.Program, {});
    if (!program.waitForStarted(5000))
        return run;
    QByteArray seen;
    while (clock.elapsed() < qint64(o.WaitS) * 1000 && program.state() == QProcess::Running) {
        program.waitForReadyRead(5);
        seen += program.readAll();
        const int at = seen.indexOf("Start-up took ");
        if (at >= 0 && seen.indexOf('\n', at) > at) {
            run.StartupMs = clock.elapsed();
            run.ReportedMs = seen.mid(at + 14).split(' ').value(0).toLongLong();
            run.ConfigOpens = opens.Count();
            run.PeakKB = PeakResidentKB(program.processId());
            break;
        }
    }
    if (signalAfter > 0 && run.StartupMs >= 0) {
        QElapsedTimer after;
        after.start();
        while (after.elapsed() < signalAfter && program.state() == QProcess::Running) {
            program.waitForReadyRead(5);
            program.readAll();
        }
    }
    QElapsedTimer stop;
    stop.start();
    ::kill(pid_t(program.processId()), SIGTERM);
    if (program.waitForFinished(60000))
        run.ShutdownMs = stop.elapsed();
    else
        program.kill();
    return run;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QCoreApplication app(argc, argv);
    TOptions o;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        const QString next = i + 1 < args.size() ? args[i + 1] : QString();
        if (a == "--units") { o.Units = next.toInt(); ++i; }
        else if (a == "--branches") { o.Branches = next.toInt(); ++i; }
        else if (a == "--levels") { o.Levels = std::max(1, next.toInt()); ++i; }
        else if (a == "--runs") { o.Runs = std::max(1, next.toInt()); ++i; }
        else if (a == "--keep") { o.Keep = next; ++i; }
        else if (a == "--no-run") { o.Run = false; }
        else if (a == "--separation") { o.Separation = std::max(0, next.toInt()); ++i; }
        else if (a == "--signal-after") { o.SignalAfter = std::max(0, next.toInt()); ++i; }
        else if (a == "--config-pad") { o.ConfigPadMB = std::max(0, next.toInt()); ++i; }
        else if (a == "--pad-noise") { o.PadNoise = true; }
        else if (a == "--pad-sections") { o.PadSections = true; }
        else if (a == "--pad-empty-keys") { o.PadEmptyKeys = true; }
        else if (a == "--wait") { o.WaitS = std::max(1, next.toInt()); ++i; }
        else if (a == "--program") { o.Program = next; ++i; }
    }
    QTemporaryDir temp;
    const QString data = (o.Keep.isEmpty() ? temp.path() : QDir(o.Keep).absolutePath()) + "/data/";
    const QString config = (o.Keep.isEmpty() ? temp.path() : QDir(o.Keep).absolutePath()) + "/config/";
    QDir().mkpath(data);
    QDir().mkpath(config);
    qputenv("QUINTARA_DATA_DIR", data.toLocal8Bit());
    qputenv("QUINTARA_CONFIG_DIR", config.toLocal8Bit());
    WriteFile(data + "ConfigOptions.ini", "[ConfigOptions]\r\nMonitor=1\r\nPersistFullLocalMachineLogs=1\r\n"
        + (o.Separation > 0 ? "UnitStartupSeparation=" + QByteArray::number(o.Separation) + "\r\n" : QByteArray())
        + (o.ConfigPadMB > 0 ? ConfigPad(o.ConfigPadMB, o.PadNoise, o.PadSections, o.PadEmptyKeys) : QByteArray()));
    QByteArray levels = "[ViewLevels]\r\nNumberOfLevels=" + QByteArray::number(o.Levels) + "\r\n";
    const char* const names[] = { "Site", "Area", "Region", "Country", "Zone", "Group", "Network", "World" };
    for (int l = 1; l <= o.Levels && l <= 8; ++l)
        levels += "LevelName" + QByteArray::number(l) + "=" + names[l - 1] + "\r\n";
    WriteFile(data + "ViewLevels.ini", levels);
    ReadStartupSettings();
    if (!WriteProfile(o))
        return 1;
    std::printf("profile: %d units, %d branches on %d levels, %lld bytes\n", o.Units, o.Branches, o.Levels,
        static_cast<long long>(QFileInfo(data + "config.xml").size()));
    if (!o.Run)
        return 0;

    const QString screen = WriteScreenConfig(temp.path() + "/");
    std::vector<TRun> runs;
    for (int r = 0; r < o.Runs; ++r) {
        const TRun run = RunProgram(data, config, screen, o);
        std::printf("run %d: start-up %lld ms (sequence %lld ms), shutdown %lld ms, ConfigOptions.ini opened %d times, "
                    "peak memory %lld KB\n",
            r + 1, static_cast<long long>(run.StartupMs), static_cast<long long>(run.ReportedMs),
            static_cast<long long>(run.ShutdownMs), run.ConfigOpens, static_cast<long long>(run.PeakKB));
        runs.push_back(run);
    }
    std::sort(runs.begin(), runs.end(), [](const TRun& a, const TRun& b) { return a.StartupMs < b.StartupMs; });
    const TRun& median = runs[runs.size() / 2];
    std::printf("median start-up to a running main window: %lld ms (aim: under 2000 ms)\n",
        static_cast<long long>(median.StartupMs));
    return 0;
}
