#pragma once
#include <QByteArray>
#include <QStringList>
#include <QString>
#include <QTemporaryDir>
#include <functional>

// Points the data folder (QUINTARA_DATA_DIR) and the registry stand-in
// (QUINTARA_CONFIG_DIR) at fresh temporary folders for the object's lifetime.
class TempProgramFolders {
public:
    TempProgramFolders();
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

// Lets pending events run until Done answers true or the time (real ms) is up.
bool ProcessUntil(const std::function<bool()>& done, int ms = 2000);

class QProcess;
// Starts a test server script with Debian's Python (which sees Debian's
// Python packages) and waits up to 10 s for its "ready" line; false when it
// did not come.
bool StartReadyServer(QProcess& server, const QString& script, const QStringList& arguments);
