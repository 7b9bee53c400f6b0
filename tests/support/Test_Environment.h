#pragma once
#include <QByteArray>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>

#include "platform/Tick_Source.h"

// Where TempProgramFolders makes its folders: the temporary folder, or
// /dev/shm when that is a writable folder (saves, which go through
// temporary files and are synced, then cost no disk time; for tests of
// windows, not of the record files on a disk).
enum class TTempPlace { Disk, Memory };

// Points the data folder (QUINTARA_DATA_DIR) and the registry stand-in
// (QUINTARA_CONFIG_DIR) at fresh temporary folders for the object's lifetime.
class TempProgramFolders {
public:
    explicit TempProgramFolders(TTempPlace place = TTempPlace::Disk);
    ~TempProgramFolders();

    QString DataFolder() const;   // ends in '/'
    QString ConfigFolder() const; // ends in '/'
    // Writes a file below the data folder.
    void WriteDataFile(const QString& name, const QByteArray& contents) const;

private:
    QTemporaryDir m_data;
    QTemporaryDir m_config;
    QByteArray m_oldData;
    QByteArray m_oldConfig;
};

// Moves this test process into a network namespace of its own with the
// loopback up, so tests running in parallel never share ports. Answers
// false when the process may not (the tests then share the namespace
// they were started in).
// Every test program's main enters it before the first test.
bool EnterPrivateNetwork();

// True when this process runs in a network namespace of its own.
bool TestsHavePrivateNetwork();

// Each test starts with the program's waits running: a test that closed a
// main window (which cancels every wait, as the program does on its way
// out) leaves nothing cancelled for the next one. The console starts empty
// too: a flood of lines in one test leaves no lines (nor a trim of them) to
// the next. Every test program's main installs it.
void ResumeWaitsBeforeEachTest();

// Waits until the file has been still for longer than the file system's
// clock step (a tenth of a second, or two with whole-second times): only
// then is an ini file's parse kept (platform/Ini_File.h). Real time, as the
// file system's own clock. False when the file cannot be seen.
bool WaitUntilFileIsStill(const QString& fileName);

// Lets pending events run until Done answers true or the time (real ms) is up
// (while steps with the wire settled live: until Done holds with the wire at
// rest, TManualSteps below).
bool ProcessUntil(const std::function<bool()>& done, int ms = 2000);

// While it lives, the program's waits, pauses and pumps do not sleep: each
// of their steps advances a manual clock by the step's length and lets the
// pending events run once. A commit's fixed pauses then take no real time.
//
// With the wire settled (TWire::Settled) the units of the test answer on
// its clock: a step of a wait comes to rest on the wire (TSettledWire,
// Settled_Wire.h) before the clock moves and again after, and so does
// ProcessUntil before it answers true. A unit of the test that answers a
// request as it reads it has then answered every request at the time on the
// test's clock that it was sent, and the program has taken the answer in,
// however late the machine delivers: no wait runs out on an answer still on
// its way, and what the test does after a wait or a ProcessUntil (a click, a
// move of the clock) comes after every answer to what was asked before. A
// wire that does not come to rest fails the test.
class TSettledWire;
class TManualSteps {
public:
    enum class TWire { AsItComes, Settled };
    explicit TManualSteps(quint64 start = 1000, TWire wire = TWire::AsItComes);
    ~TManualSteps();
    TManualSteps(const TManualSteps&) = delete;
    TManualSteps& operator=(const TManualSteps&) = delete;
    platform::ManualClock& Clock() { return m_clock.clock(); }
    void Advance(quint64 ms) { m_clock.Advance(ms); }
    // Lets the pending events run: once, or until the wire is at rest.
    void Settle();
    // The steps whose wire is settled, while they live (null: none).
    static TManualSteps* Settled();
    // Runs after each step of a wait (a test that watches the steps).
    std::function<void()> AfterStep;

private:
    void Step(int ms);
    platform::ScopedManualClock m_clock;
    std::unique_ptr<TSettledWire> m_wire;
    TManualSteps* m_previous = nullptr;
};

class QProcess;
// A child process modifier: the child is killed when the test program dies,
// so a crashed test leaves no server behind holding its output open.
void DieWithParent();
// Starts a test server script with Debian's Python (which sees Debian's
// Python packages) and waits up to 10 s for its "ready" line; false when it
// did not come.
bool StartReadyServer(QProcess& server, const QString& script, const QStringList& arguments);
// Starts a rack's FTP side (tests/support/rack_ftp_server.py, whose head
// lists the options) on Address with the files of Root; false when it did
// not start.
bool StartRackFtpServer(QProcess& server, const QByteArray& address, const QString& root,
    const QStringList& options = {});
