#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace platform {

struct ProcessResult {
    bool started = false;  // false: the program could not be started
    bool timedOut = false; // killed after the time-out
    bool cancelled = false; // killed on a cancel
    int exitCode = -1;     // the program's exit code, when it ran
    QString errorText;     // why it could not be started or finished
};

// Runs a console program with an argument vector (never through a shell),
// its standard error merged into its standard output, and hands each piece
// of output to onOutput as it arrives. timeoutMs < 0 waits for ever.
ProcessResult RunProcess(const QString& program, const QStringList& arguments,
                         const std::function<void(const QByteArray&)>& onOutput = {},
                         int timeoutMs = -1);

// The same with the event loop going (through the wait helper, keyed by
// Owner): windows paint and datagrams are handled while the program runs,
// its output reaches onOutput as it comes, and it is killed at the time-out
// (timeoutMs > 0, on the tick source) or when the owner's waits are
// cancelled (TWaitHelper::Cancel(owner)). A second run for the same owner
// while one runs is refused.
ProcessResult RunProcessWithEvents(const QString& program, const QStringList& arguments,
                                   const std::function<void(const QByteArray&)>& onOutput, int timeoutMs,
                                   const void* owner);

} // namespace platform
