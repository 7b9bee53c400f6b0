#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

struct ProcessResult {
    bool started = false;  // false: the program could not be started
    bool timedOut = false; // killed after the time-out
    int exitCode = -1;     // the program's exit code, when it ran
    QString errorText;     // why it could not be started or finished
};

// Runs a console program with an argument vector (never through a shell),
// its standard error merged into its standard output, and hands each piece
// of output to onOutput as it arrives. timeoutMs < 0 waits for ever.
ProcessResult RunProcess(const QString& program, const QStringList& arguments,
                         const std::function<void(const QByteArray&)>& onOutput = {},
                         int timeoutMs = -1);

} // namespace platform
