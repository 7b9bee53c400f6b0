// The firmware FTP workers against a unit's FTP side (rack_ftp_server.py on
// every address of the test's private network), which takes the unit's
// backslash paths and records every command.
#include "firmware/Firmware_Ftp_Threads.h"

#include "Test_Environment.h"
#include "settings/KCS_Global.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

// What a worker reported, copied out while its Done handler runs, because the worker frees itself
// afterwards and a test must not read it then. Done staying false means the signal never came;
// Percents fills for upload workers alone.
struct TOutcome {
    bool Done = false;
    bool Succeeded = false;
    QByteArray Error;
    QList<int> Percents;
};

// Builds the package in memory, so the uploads need no firmware file. The worker is handed the raw
// pointer, so the caller keeps the returned owner alive until the worker has ended.
std::unique_ptr<TFirmwarePackage> ImagesPackage(const QList<std::pair<QByteArray, QByteArray>>& images)
{
    auto package = std::make_unique<TFirmwarePackage>();
    for (const auto& [uploadName, data] : images) {
        TFirmwareImageItem* image = package->Images.Add();
        // "E1T1\\E1.bin" has its last backslash at index 4, so the file name starts at 5:
        // "E1.bin". Without a backslash lastIndexOf gives -1 and mid(0) keeps the whole name.
        image->FileName = uploadName.mid(uploadName.lastIndexOf('\\') + 1);
        image->UploadName = uploadName;
        image->Data = data;
    }
    return package;
}

// A file that cannot be opened reads as empty, the same as an empty one. A test that must tell the
// two apart checks QFile::exists or lists the files.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Fixture around one FTP server process shared by the tests. The server's folder stands for the
// unit's disk, and a second folder holds its logs and the marker files that switch its behaviour.
// SetUp brings both back to a known state, so tests do not depend on their order.
class FirmwareWorkers : public ::testing::Test {
protected:
    static constexpr const char* Unit = "127.0.0.2";

    // One server for the whole suite, on every address of the namespace.
    static void SetUpTestSuite()
    {
        // Two separate folders: logs and markers kept in the unit's root would be wiped by SetUp
        // and would turn up in FilesOnUnit.
        s_root = new QTemporaryDir;
        s_log = new QTemporaryDir;
        s_server = new QProcess;
        // Each "-while" option names a marker file that a test creates or removes, so the
        // behaviour changes without restarting the server. The result is kept here and asserted in
        // SetUp, where a failure is charged to a test.
        s_started = StartRackFtpServer(*s_server, "0.0.0.0", s_root->path(),
            { "--commands", s_log->filePath("commands"), "--connections", s_log->filePath("connections"),
                "--slash-only-while", s_log->filePath("slash-only"), "--no-size-while", s_log->filePath("no-size"),
                "--no-overwrite-while", s_log->filePath("no-overwrite"), "--refuse-rename-while",
                s_log->filePath("refuse-rename") });
    }
    static void TearDownTestSuite()
    {
        // The process goes first, then the folders it works in. Deleting a QTemporaryDir removes
        // its contents from the disk.
        s_server->kill();
        s_server->waitForFinished(3000);
        delete s_server;
        delete s_log;
        delete s_root;
    }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a server that did not
        // start is reported as that and not as a string of time-outs.
        ASSERT_TRUE(s_started);
        ClearLogs();
        // A marker can outlive its test: RootFolderFallsBackToSlash leaves "slash-only" in place,
        // and a failed ASSERT skips whatever removal was to follow.
        QFile::remove(s_log->filePath("slash-only"));
        QFile::remove(s_log->filePath("no-size"));
        QFile::remove(s_log->filePath("no-overwrite"));
        QFile::remove(s_log->filePath("refuse-rename"));
        // Empties the root but keeps the folder itself, as the running server was started on that
        // path.
        QDir root(m_root.path());
        for (const QFileInfo& entry : root.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot))
            entry.isDir() ? QDir(entry.filePath()).removeRecursively() : QFile::remove(entry.filePath());
    }
    void TearDown() override
    {
        // Workers free themselves some time after Done, so events are processed until none is
        // left. One still alive would go on talking to the server during the next test.
        ProcessUntil([] { return TFirmwareFtpThread::LiveCount() == 0; }, 5000);
        EXPECT_EQ(TFirmwareFtpThread::LiveCount(), 0);
    }

    // Starts the worker and follows it to its end (Done, then freed).
    std::shared_ptr<TOutcome> Follow(TFirmwareFtpThread* worker, bool start = true)
    {
        auto outcome = std::make_shared<TOutcome>();
        // Replaces the 30 s the worker is built with, so that one unanswered wait ends well within
        // the 8 s that Run allows.
        worker->Options().TimeoutMs = 3000;
        // The handler holds its own share of the outcome, so a late Done still writes to live
        // memory even if the test has dropped its copy.
        QObject::connect(worker, &TFirmwareFtpThread::Done, &m_context, [outcome](TFirmwareFtpThread* w) {
            outcome->Done = true;
            outcome->Succeeded = w->Succeeded();
            outcome->Error = w->ErrorText();
        });
        // Progress belongs to the upload worker; for a rename worker the cast gives null and
        // Percents stays empty.
        if (auto* upload = qobject_cast<TFirmwareUploadThread*>(worker))
            QObject::connect(upload, &TFirmwareUploadThread::Progress, &m_context,
                [outcome](TFirmwareUploadThread*, int percent) { outcome->Percents.append(percent); });
        // With start false the caller can connect handlers of its own before the first signal, and
        // must then call Start itself.
        if (start)
            worker->Start();
        return outcome;
    }
    // Starts the worker and processes events until Done or for 8 s. A time-out is a non-fatal
    // failure and the outcome comes back with Done false. Options, Delay and Renames have to be
    // set before the call; afterwards the worker may already be freed.
    std::shared_ptr<TOutcome> Run(TFirmwareFtpThread* worker)
    {
        auto outcome = Follow(worker);
        EXPECT_TRUE(ProcessUntil([&] { return outcome->Done; }, 8000));
        return outcome;
    }

    // Splitting text that ends in a line break leaves an empty last piece, and a missing file
    // splits into one empty piece. Both are dropped, so "no log yet" is an empty list.
    QList<QByteArray> Lines(const char* file) const
    {
        QList<QByteArray> lines = ReadFile(m_log.filePath(file)).split('\n');
        lines.removeAll(QByteArray());
        return lines;
    }
    // The recorded commands of these verbs, in order.
    QList<QByteArray> Commands(const QList<QByteArray>& verbs) const
    {
        // The verb is the text before the first space, or the whole line if there is none: "CWD
        // E1T1" gives "CWD", "QUIT" gives itself. It has to match in full, not as a prefix.
        QList<QByteArray> out;
        for (const QByteArray& line : Lines("commands"))
            if (verbs.contains(line.left(line.indexOf(' ') < 0 ? line.size() : line.indexOf(' '))))
                out.append(line);
        return out;
    }
    QString OnUnit(const QString& path) const { return m_root.filePath(path); }
    // Every file on the unit ("/" between folders) with its contents, in
    // the order of their paths.
    QList<std::pair<QByteArray, QByteArray>> FilesOnUnit() const
    {
        // Folders are walked but not listed, so an empty folder left on the unit does not show up
        // in a comparison.
        QList<std::pair<QByteArray, QByteArray>> files;
        QDirIterator it(m_root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.append({ QDir(m_root.path()).relativeFilePath(path).toLatin1(), ReadFile(path) });
        }
        // QDirIterator promises no order. Sorting compares bytes, so "Codec/Codec.bin" comes
        // before "Codec/Codec3.bin" ('.' is below '3'), and expected lists have to be written in
        // that order.
        std::sort(files.begin(), files.end());
        return files;
    }
    // Creates the folders on the way as needed. The assertion leaves this helper alone: the
    // calling test carries on and fails later on what it finds. The file is closed on return, so
    // the data is there before a worker starts.
    void PutOnUnit(const QString& path, const QByteArray& data) const
    {
        QDir().mkpath(QFileInfo(OnUnit(path)).path());
        QFile f(OnUnit(path));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(data);
    }
    // Needed between two runs within one test, so that the second is judged by its own commands
    // and connections.
    void ClearLogs() const
    {
        QFile::remove(m_log.filePath("commands"));
        QFile::remove(m_log.filePath("connections"));
    }

    static inline QTemporaryDir* s_root = nullptr;
    static inline QTemporaryDir* s_log = nullptr;
    static inline QProcess* s_server = nullptr;
    static inline bool s_started = false;
    TempProgramFolders m_folders;
    // Bound when the fixture object is built, which works because gtest runs SetUpTestSuite before
    // it constructs the first test.
    const QTemporaryDir& m_root = *s_root;
    const QTemporaryDir& m_log = *s_log;
    // Receiver for the workers' signals. As the last member it is destroyed first, and that cuts
    // the connections before the rest of the fixture goes.
    QObject m_context;
};

TEST_F(FirmwareWorkers, UploadEntersEachFolderFromTheRootAndStoresTheImages)
{
    // The transfer mode must not change the order of work; the commands that set up the data
    // connection are left out of the comparison, so one list serves both passes.
    for (const bool passive : { false, true }) {
        ClearLogs();
        // On the second pass E1T1 is still there from the first, so by then both MKD commands meet
        // an existing folder.
        QDir(OnUnit("Control")).removeRecursively();
        QDir().mkpath(OnUnit("Control")); // an existing folder is no error
        // The second name starts with a backslash. It leads to the same steps as
        // "Control\\ROM.BIN": no folder with an empty name is entered.
        const auto package = ImagesPackage({ { "E1T1\\E1.bin", "abc" }, { "\\Control\\ROM.BIN", "de" } });
        auto* worker = new TFirmwareUploadThread({ package.get() }, Unit);
        worker->Options().Passive = passive;
        // Delay n means connecting n + 1 seconds after the start, so -1 connects without a wait.
        worker->Delay = -1;
        EXPECT_EQ(worker->TotalBytes(), 5);
        const auto outcome = Run(worker);
        ASSERT_TRUE(outcome->Succeeded) << outcome->Error.constData();
        // RNFR and DELE are in the filter to show that they do not occur: an upload stores
        // straight under the final name. Each image starts again with "CWD \\", so its path does
        // not depend on the one before.
        EXPECT_EQ(Commands({ "CWD", "MKD", "STOR", "RNFR", "DELE" }),
            (QList<QByteArray> { "CWD \\", "MKD E1T1", "CWD E1T1", "STOR E1.bin", "CWD \\", "MKD Control",
                "CWD Control", "STOR ROM.BIN" }))
            << "passive " << passive;
        EXPECT_EQ(ReadFile(OnUnit("E1T1/E1.bin")), "abc");
        EXPECT_EQ(ReadFile(OnUnit("Control/ROM.BIN")), "de");
        ASSERT_FALSE(outcome->Percents.isEmpty());
        EXPECT_EQ(outcome->Percents.last(), 100);
        EXPECT_TRUE(std::is_sorted(outcome->Percents.begin(), outcome->Percents.end()));
        EXPECT_EQ(Lines("commands").count("QUIT"), 1); // one session
    }
}

// A unit whose root is not "\\" is entered with "/" (on a new session, as
// the refusal ends the first).
TEST_F(FirmwareWorkers, RootFolderFallsBackToSlash)
{
    // The existence of the file is what counts, so it is created and left empty.
    QFile marker(m_log.filePath("slash-only"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    const auto package = ImagesPackage({ { "E1T1\\E1.bin", "abc" } });
    auto* worker = new TFirmwareUploadThread({ package.get() }, Unit);
    worker->Delay = -1;
    const auto outcome = Run(worker);
    ASSERT_TRUE(outcome->Succeeded) << outcome->Error.constData();
    // The log runs across both sessions: the refused "CWD \\" is from the first, everything from
    // "CWD /" on from the second.
    EXPECT_EQ(Commands({ "CWD", "MKD", "STOR" }),
        (QList<QByteArray> { "CWD \\", "CWD /", "MKD E1T1", "CWD E1T1", "STOR E1.bin" }));
    EXPECT_EQ(ReadFile(OnUnit("E1T1/E1.bin")), "abc");
}

TEST_F(FirmwareWorkers, ImagesForOtherUnitsAreNeitherCountedNorSent)
{
    // The images are 5 and 3 bytes long. With the first skipped for this unit the total must be 3,
    // or the percentage could not reach 100 by sending the rest.
    auto package = ImagesPackage({ { "Codec\\Codec3.bin", "12345" }, { "Control\\sizes.ini", "x=1" } });
    package->Images.GetItem(0)->SkipHosts = { "10.1.1.1", Unit };
    auto* worker = new TFirmwareUploadThread({ package.get() }, Unit);
    worker->Delay = -1;
    EXPECT_EQ(worker->TotalBytes(), 3);
    const auto outcome = Run(worker);
    ASSERT_TRUE(outcome->Succeeded) << outcome->Error.constData();
    EXPECT_EQ(Commands({ "STOR" }), QList<QByteArray> { "STOR sizes.ini" });
    EXPECT_FALSE(QFile::exists(OnUnit("Codec/Codec3.bin")));

    // A unit with nothing to receive still logs in and out, and is done.
    ClearLogs();
    package->Images.GetItem(1)->SkipHosts = { Unit };
    auto* idle = new TFirmwareUploadThread({ package.get() }, Unit);
    idle->Delay = -1;
    EXPECT_EQ(idle->TotalBytes(), 0);
    const auto idleOutcome = Run(idle);
    EXPECT_TRUE(idleOutcome->Succeeded) << idleOutcome->Error.constData();
    // The session is opened and closed although there is nothing to store, so a unit that cannot
    // be reached would still be noticed.
    EXPECT_EQ(Commands({ "USER", "STOR", "QUIT" }), (QList<QByteArray> { "USER user", "QUIT" }));
}

// The n-th unit of a batch (Delay n - 1) connects n seconds after its start,
// on the tick source.
TEST_F(FirmwareWorkers, EachUnitConnectsAfterItsDelay)
{
    // From here the workers' delays pass only through Advance, so the test checks the exact second
    // without waiting for it.
    platform::ScopedManualClock clock;
    QList<std::shared_ptr<TOutcome>> outcomes;
    for (int n = 0; n < 3; ++n) {
        auto* worker = new TFirmwareUploadThread({}, "127.0.0." + QByteArray::number(2 + n));
        worker->Delay = n;
        // Follow and not Run: Run would wait for the end of a worker whose delay cannot pass until
        // the clock is advanced below.
        outcomes.append(Follow(worker));
    }
    // Each round adds 999 + 1 ms. For n = 1 the clock goes from 1000 to 1999, where one connection
    // is still the right count, then to 2000, where the second unit has to connect.
    for (int n = 0; n < 3; ++n) {
        clock.Advance(999);
        // The condition is never true, so this processes events for the full 150 ms and gives a
        // worker that is too early the chance to show itself.
        ProcessUntil([] { return false; }, 150);
        EXPECT_EQ(Lines("connections").size(), n) << "before second " << n + 1;
        clock.Advance(1);
        EXPECT_TRUE(ProcessUntil([&] { return Lines("connections").size() == n + 1; }, 3000));
        ASSERT_EQ(Lines("connections").size(), n + 1);
        EXPECT_EQ(Lines("connections").last(), "connect 127.0.0." + QByteArray::number(2 + n));
    }
    EXPECT_TRUE(ProcessUntil([&] { return outcomes[2]->Done; }, 5000));
    for (const auto& outcome : outcomes)
        EXPECT_TRUE(outcome->Succeeded) << outcome->Error.constData();
}

// The running image (a line's destination) is never deleted before the
// source has taken its name: it is renamed aside ("Codec.old"), the source
// renamed into place and the aside copy deleted last; when the source does
// not take the name (missing, or its rename refused with 550 or 450), the
// aside copy gets the name back. A server that knows SIZE has it answer for
// the source first, so a missing source touches nothing; one that does not
// is asked once. An aside copy left in the way (on a server that renames
// only to a free name) is deleted while the destination is there. A failed
// line ends the job: the next line is not touched. On success the unit
// holds the renamed images and nothing else.
TEST_F(FirmwareWorkers, RenamesKeepTheRunningImageThroughEveryRefusalAndStopAtAFailure)
{
    using TFiles = QList<std::pair<QByteArray, QByteArray>>; // path, contents
    // One state of the server and the unit's files, with the exact commands and files that must
    // result. An empty error means that the job has to succeed.
    struct Row {
        const char* what;
        bool noSize;
        bool noOverwrite;
        QByteArray refuse; // lines "CODE NAME": the renames of NAME refused
        QList<QByteArray> present;
        QByteArray error;
        QList<QByteArray> commands;
        TFiles after; // every file on the unit at the end
    };
    const QByteArray codecSize = "SIZE Codec\\Codec3.bin";
    const QByteArray romSize = "SIZE Control\\ROM3.BIN";
    const QList<QByteArray> codecAside { "RNFR Codec\\Codec.bin", "RNTO Codec\\Codec.old" };
    const QList<QByteArray> codecIn { "RNFR Codec\\Codec3.bin", "RNTO Codec\\Codec.bin" };
    const QList<QByteArray> codecBack { "RNFR Codec\\Codec.old", "RNTO Codec\\Codec.bin" };
    const QByteArray codecDrop = "DELE Codec\\Codec.old";
    // A complete line: put the destination aside, move the source in, delete the aside copy. The
    // rows are put together from these pieces, and mid(0, 1) keeps just the RNFR where the server
    // refuses it and no RNTO may follow.
    const QList<QByteArray> codec = codecAside + codecIn + QList { codecDrop };
    const QList<QByteArray> romAside { "RNFR Control\\ROM.BIN", "RNTO Control\\ROM.old" };
    const QList<QByteArray> romIn { "RNFR Control\\ROM3.BIN", "RNTO Control\\ROM.BIN" };
    const QList<QByteArray> romBack { "RNFR Control\\ROM.old", "RNTO Control\\ROM.BIN" };
    const QList<QByteArray> rom = romAside.mid(0, 1) + romIn; // no Control/ROM.BIN to put aside
    const QByteArray newCodec = "new image";
    // The seeding loop below tests for the ending "3.bin" with case, so "Control/ROM3.BIN" does
    // not match and gets the "image of" text, while Codec3.bin gets "new image".
    const QByteArray newRom = "image of Control/ROM3.BIN";
    const QByteArray oldCodec = "image of Codec/Codec.bin";
    const QByteArray oldRom = "image of Control/ROM.BIN";
    const QList<QByteArray> all { "Codec/Codec3.bin", "Codec/Codec.bin", "Control/ROM3.BIN" };
    const TFiles renamed { { "Codec/Codec.bin", newCodec }, { "Control/ROM.BIN", newRom } };
    const TFiles untouched { { "Codec/Codec.bin", oldCodec }, { "Codec/Codec3.bin", newCodec },
        { "Control/ROM3.BIN", newRom } };
    // In the rows without SIZE the question appears once, before the first line, and not again for
    // the ROM. When putting aside is refused, the worker deletes Codec.old and tries once more:
    // codecAside, codecDrop, codecAside. If the second try fails too, the job ends with Codec.bin
    // still under its own name.
    const Row rows[] = {
        { "destination present", false, false, "", all, "",
            QList { codecSize } + codec + QList { romSize } + rom, renamed },
        { "destination missing", false, false, "", { "Codec/Codec3.bin", "Control/ROM3.BIN" }, "",
            QList { codecSize } + codecAside.mid(0, 1) + codecIn + QList { romSize } + rom, renamed },
        { "source missing", false, false, "", { "Codec/Codec.bin", "Control/ROM3.BIN" }, "Codec3.bin is not retrievable.",
            { codecSize }, { { "Codec/Codec.bin", oldCodec }, { "Control/ROM3.BIN", newRom } } },
        { "second source missing", false, false, "", { "Codec/Codec3.bin", "Codec/Codec.bin", "Control/ROM.BIN" },
            "ROM3.BIN is not retrievable.", QList { codecSize } + codec + QList { romSize },
            { { "Codec/Codec.bin", newCodec }, { "Control/ROM.BIN", oldRom } } },
        { "no SIZE, destination present", true, false, "", all, "", QList { codecSize } + codec + rom, renamed },
        { "no SIZE, destination in the way, an aside copy in the way", true, true, "",
            all + QList<QByteArray> { "Codec/Codec.old" }, "",
            QList { codecSize } + codecAside + QList { codecDrop } + codec + rom, renamed },
        { "no SIZE, source missing", true, true, "", { "Codec/Codec.bin", "Control/ROM3.BIN" },
            "No such file or directory.", QList { codecSize } + codecAside + codecIn.mid(0, 1) + codecBack,
            { { "Codec/Codec.bin", oldCodec }, { "Control/ROM3.BIN", newRom } } },
        { "no SIZE, second source missing", true, true, "", { "Codec/Codec3.bin", "Codec/Codec.bin", "Control/ROM.BIN" },
            "No such file or directory.", QList { codecSize } + codec + romAside + romIn.mid(0, 1) + romBack,
            { { "Codec/Codec.bin", newCodec }, { "Control/ROM.BIN", oldRom } } },
        // The source's rename refused: the running image goes back.
        { "source's rename refused (550)", false, false, "550 Codec3.bin", all, "Permission denied.",
            QList { codecSize } + codecAside + codecIn + codecBack, untouched },
        { "source's rename refused (450)", false, false, "450 Codec3.bin", all, "File busy.",
            QList { codecSize } + codecAside + codecIn + codecBack, untouched },
        { "no SIZE, source's rename refused (550)", true, false, "550 Codec3.bin", all, "Permission denied.",
            QList { codecSize } + codecAside + codecIn + codecBack, untouched },
        { "no SIZE, source's rename refused (450)", true, true, "450 Codec3.bin", all, "File busy.",
            QList { codecSize } + codecAside + codecIn + codecBack, untouched },
        // The running image cannot be put aside: it stays where it is.
        { "destination's rename refused (550)", false, false, "550 Codec.bin", all, "Permission denied.",
            QList { codecSize } + codecAside + QList { codecDrop } + codecAside, untouched },
        { "no SIZE, destination's rename refused (450)", true, false, "450 Codec.bin", all, "File busy.",
            QList { codecSize } + codecAside + QList { codecDrop } + codecAside, untouched },
        // The way back refused as well: the running image stays under its
        // aside name, and the message says where.
        { "no SIZE, the way back refused too", true, false, "550 Codec3.bin\n553 Codec.old", all,
            "Permission denied.; the unit's Codec\\Codec.bin is kept as Codec\\Codec.old "
            "(renaming it back failed: Not allowed.)",
            QList { codecSize } + codecAside + codecIn + codecBack,
            { { "Codec/Codec.old", oldCodec }, { "Codec/Codec3.bin", newCodec }, { "Control/ROM3.BIN", newRom } } },
    };
    // Turns a listing into one string such as "Codec/Codec.bin=new image; ", so a failure prints
    // both states in readable form.
    auto listing = [](const TFiles& files) {
        QByteArray text;
        for (const auto& [path, contents] : files)
            text += path + "=" + contents + "; ";
        return text.toStdString();
    };
    for (const Row& row : rows) {
        ClearLogs();
        QDir(OnUnit("Codec")).removeRecursively();
        QDir(OnUnit("Control")).removeRecursively();
        // Each marker is set or removed for every row, so no row inherits the server behaviour of
        // the one before.
        for (const auto& [marker, on] : { std::pair { "no-size", row.noSize }, { "no-overwrite", row.noOverwrite } }) {
            QFile file(s_log->filePath(marker));
            if (on)
                ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            else
                file.remove();
        }
        QFile refusals(s_log->filePath("refuse-rename"));
        if (row.refuse.isEmpty())
            refusals.remove();
        else
            ASSERT_TRUE(refusals.open(QIODevice::WriteOnly) && refusals.write(row.refuse) == row.refuse.size());
        // Closing writes the buffered lines to disk. Without it the server could find an empty
        // file while the worker is already renaming.
        refusals.close();
        for (const QByteArray& path : row.present)
            PutOnUnit(QString::fromLatin1(path), path.endsWith("3.bin") ? "new image" : "image of " + path);
        auto* worker = new TFirmwareRenameThread(Unit);
        // Each entry reads "source=destination", with paths from the unit's root. CWD is in the
        // filter below and in none of the expected lists: renames use full paths and enter no
        // folder.
        worker->Renames = { "Codec\\Codec3.bin=Codec\\Codec.bin", "Control\\ROM3.BIN=Control\\ROM.BIN" };
        const auto outcome = Run(worker);
        const bool ok = row.error.isEmpty();
        EXPECT_EQ(outcome->Succeeded, ok) << row.what;
        // Just the ending is compared, so the worker may put text in front of the server's answer.
        EXPECT_TRUE(outcome->Error.endsWith(row.error)) << row.what << ": " << outcome->Error.constData();
        EXPECT_EQ(Commands({ "SIZE", "DELE", "RNFR", "RNTO", "CWD" }).join(" | ").toStdString(),
            row.commands.join(" | ").toStdString())
            << row.what;
        EXPECT_EQ(listing(FilesOnUnit()), listing(row.after)) << row.what;
    }
    QFile::remove(s_log->filePath("no-size"));
    QFile::remove(s_log->filePath("no-overwrite"));
    QFile::remove(s_log->filePath("refuse-rename"));

    // Nothing to rename: done without connecting.
    ClearLogs();
    // Unlike an upload without images, which logs in and out, a rename job without lines ends
    // before any connection.
    const auto idle = Run(new TFirmwareRenameThread(Unit));
    EXPECT_TRUE(idle->Succeeded);
    EXPECT_TRUE(Lines("connections").isEmpty());
}

// The workers wait 30 s for the unit whatever the FTP time-out setting
// says (30 there would give up on a unit busy for a second); the bandwidth
// limit is the setting's, in bytes per second.
TEST_F(FirmwareWorkers, WorkersWaitThirtySecondsWhateverTheSettingAndLimitBytesPerSecond)
{
    // The settings are globals shared with other tests. The workers take their values on
    // construction, so the old ones can go back right after it, before a check can fail.
    const int timeout = FTPTimeout;
    const auto throttle = FTPBandwidthThrottle;
    FTPTimeout = 30;
    FTPBandwidthThrottle = 20000;
    auto* upload = new TFirmwareUploadThread({}, Unit);
    auto* rename = new TFirmwareRenameThread(Unit);
    FTPTimeout = timeout;
    FTPBandwidthThrottle = throttle;
    for (TFirmwareFtpThread* worker : { static_cast<TFirmwareFtpThread*>(upload), static_cast<TFirmwareFtpThread*>(rename) }) {
        EXPECT_EQ(worker->Options().TimeoutMs, 30000);
        EXPECT_EQ(worker->Options().BytesPerSecond, 20000);
    }
    // The option checks have to come before Run, because Follow sets TimeoutMs to 3000.
    upload->Delay = -1;
    EXPECT_TRUE(Run(upload)->Succeeded);
    EXPECT_TRUE(Run(rename)->Succeeded);
}

TEST_F(FirmwareWorkers, RefusedLoginsAndPathsFailWithAMessage)
{
    // An empty password keeps the one the worker already has. The error is looked for anywhere in
    // the message.
    struct Row {
        const char* what;
        QByteArray uploadName;
        QByteArray password;
        QByteArray error;
    };
    // The last row's name contains a line break, which ends a command in FTP: sent as it is, the
    // rest would reach the unit as a DELE of its own. It has to be refused as a path.
    const Row rows[] = {
        { "wrong password", "E1T1\\E1.bin", "wrong-secret", "Authentication failed." },
        { "path out of the root", "..\\E1.bin", "", "the upload name \"..\\E1.bin\" is not a plain path on the unit" },
        { "no upload name", "", "", "the upload name \"\" is not a plain path on the unit" },
        { "command in a name", "E1T1\\E1.bin\r\nDELE x", "", "is not a plain path on the unit" },
    };
    for (const Row& row : rows) {
        const auto package = ImagesPackage({ { row.uploadName, "abc" } });
        auto* worker = new TFirmwareUploadThread({ package.get() }, Unit);
        worker->Delay = -1;
        if (!row.password.isEmpty())
            worker->Options().Password = row.password;
        const auto outcome = Run(worker);
        EXPECT_FALSE(outcome->Succeeded) << row.what;
        EXPECT_TRUE(outcome->Error.contains(row.error)) << row.what << ": " << outcome->Error.constData();
        // The message of a refused login must not repeat the password that was tried.
        EXPECT_FALSE(outcome->Error.contains("wrong-secret"));
        EXPECT_FALSE(outcome->Error.contains("quiltmob"));
    }
    // The log is not cleared between the rows, so this covers all of them: no refused job stored
    // or deleted anything.
    EXPECT_TRUE(Commands({ "STOR", "DELE" }).isEmpty());

    // No server at the address.
    auto* nowhere = new TFirmwareRenameThread("127.0.0.9");
    nowhere->Renames = { "a.bin=b.bin" };
    // The suite's server answers on every address, so an unused address is not enough; the port
    // has to be one where it does not listen.
    nowhere->Options().Port = 2;
    const auto outcome = Run(nowhere);
    EXPECT_FALSE(outcome->Succeeded);
    EXPECT_TRUE(outcome->Error.contains("127.0.0.9")) << outcome->Error.constData();
}

// Terminate stops a running transfer at its next progress step; a worker
// whose receiver went away reports nothing more and frees itself; the end
// of the program stops every worker.
TEST_F(FirmwareWorkers, TerminateAndDetachStopARunningTransferPromptly)
{
    // Terminate and StopAll still report Done, with the error "cancelled"; Detach ends the worker
    // without a report.
    enum TStop { Terminate, Detach, StopAll };
    for (const TStop stop : { Terminate, Detach, StopAll }) {
        const bool detach = stop == Detach;
        const auto package = ImagesPackage({ { "Big\\big.bin", QByteArray(1 << 20, 'x') } });
        auto* worker = new TFirmwareUploadThread({ package.get() }, Unit);
        worker->Delay = -1;
        // 1048576 bytes at 100000 per second take about 10.5 s, so the transfer is far from its
        // end when it is stopped, and the 2.5 s limit below cannot be met by simply finishing.
        worker->Options().BytesPerSecond = 100000;
        QElapsedTimer stopped;
        // Not started yet: the handler that does the stopping has to be connected before the first
        // progress arrives.
        const auto outcome = Follow(worker, false);
        QObject::connect(worker, &TFirmwareUploadThread::Progress, &m_context,
            [worker, stop, &stopped](TFirmwareUploadThread*, int percent) {
                // Acts once, at the first progress above 0, when data is known to be flowing. The
                // timer is not valid until start(), so it also serves as the "already stopped"
                // flag.
                if (percent > 0 && !stopped.isValid()) {
                    stopped.start();
                    if (stop == Detach)
                        worker->Detach();
                    else if (stop == Terminate)
                        worker->Terminate();
                    else
                        EXPECT_TRUE(TFirmwareFtpThread::StopAll(3000));
                }
            });
        worker->Start();
        // Waits for the worker to be gone and not for Done, which a detached worker does not send.
        EXPECT_TRUE(ProcessUntil([] { return TFirmwareFtpThread::LiveCount() == 0; }, 8000)) << int(stop);
        ASSERT_TRUE(stopped.isValid());
        EXPECT_LT(stopped.elapsed(), 2500) << int(stop);
        EXPECT_EQ(outcome->Done, !detach);
        if (!detach) {
            EXPECT_FALSE(outcome->Succeeded);
            EXPECT_EQ(outcome->Error, "cancelled");
        }
        EXPECT_LT(QFileInfo(OnUnit("Big/big.bin")).size(), 1 << 20);
    }
}

// 1/200 is 0.5 % and gives 0, 3/200 is 1.5 % and gives 2, 5/200 is 2.5 % and gives 2. 199/200 is
// 99.5 % and already gives 100, so 100 does not prove that everything was sent. More done than the
// total stays at 100, and the last row needs 64-bit arithmetic.
TEST(FirmwareUploadProgress, PercentRoundsHalvesToEvenAndNothingToSendIsAll)
{
    struct Row {
        qint64 done, total;
        int percent;
    };
    const Row rows[] = { { 0, 0, 100 }, { 5, 0, 100 }, { 0, 10, 0 }, { 1, 3, 33 }, { 2, 3, 67 }, { 1, 200, 0 },
        { 3, 200, 2 }, { 5, 200, 2 }, { 199, 200, 100 }, { 197, 200, 98 }, { 20, 10, 100 },
        { qint64(5) << 40, qint64(10) << 40, 50 } };
    for (const Row& row : rows)
        EXPECT_EQ(TFirmwareUploadThread::ProgressPercent(row.done, row.total), row.percent)
            << row.done << "/" << row.total;
}

} // namespace
