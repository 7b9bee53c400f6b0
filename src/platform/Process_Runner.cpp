/*
 * Starts a program, passes its merged standard output and error in chunks to a callback, and
 * returns how it ended. RunProcess blocks in QProcess's own waits and drains after them;
 * RunProcessWithEvents leaves the waiting to TWaitHelper and drains from a signal. Both return
 * early with the error text when the launch fails, kill a process still running when the wait is
 * over, and drain once more before filling in the exit code.
 */
#include "platform/Process_Runner.h"

#include "platform/Wait_Helper.h"

#include <QDeadlineTimer>
#include <QProcess>

#include <algorithm>

namespace platform {

ProcessResult RunProcess(const QString& program, const QStringList& arguments,
                         const std::function<void(const QByteArray&)>& onOutput, int timeoutMs)
{
    ProcessResult result;
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    // A negative limit waits forever, while 0 has expired at once and kills a process still
    // running at the first check.
    QDeadlineTimer deadline = timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs);
    auto drain = [&] {
        const QByteArray chunk = process.readAll();
        if (!chunk.isEmpty() && onOutput)
            onOutput(chunk);
    };
    while (process.state() != QProcess::NotRunning) {
        if (deadline.hasExpired()) {
            process.kill();
            process.waitForFinished();
            result.timedOut = true;
            result.errorText = QStringLiteral("timed out");
            break;
        }
        // Waits at most a second at a time, less near the deadline: up to 250 ms with 250 left, up
        // to 1000 with 5000 left.
        const int wait = deadline.isForever() ? 1000 : int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000));
        if (process.waitForReadyRead(wait))
            drain();
    }
    // Picks up output that came in after the last wait, also from a killed process.
    drain();
    if (!result.timedOut) {
        if (process.exitStatus() == QProcess::CrashExit)
            result.errorText = process.errorString();
        result.exitCode = process.exitCode();
    }
    return result;
}

ProcessResult RunProcessWithEvents(const QString& program, const QStringList& arguments,
                                   const std::function<void(const QByteArray&)>& onOutput, int timeoutMs,
                                   const void* owner)
{
    ProcessResult result;
    if (owner && TWaitHelper::IsWaiting(owner, "Process")) {
        result.errorText = QStringLiteral("another program is still running");
        return result;
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setProgram(program);
    process.setArguments(arguments);
    auto drain = [&] {
        const QByteArray chunk = process.readAll();
        if (!chunk.isEmpty() && onOutput)
            onOutput(chunk);
    };
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, drain);
    process.start(QIODevice::ReadOnly);
    if (!process.waitForStarted()) {
        result.errorText = process.errorString();
        return result;
    }
    result.started = true;
    TWaitOptions options;
    // Here 0 means no time-out, as a negative value does, leaving MaxSteps as the bound: 8,640,000
    // steps of 10 ms.
    options.TimeoutMs = timeoutMs > 0 ? quint64(timeoutMs) : 0;
    options.StepMs = 10;
    // Without a time-out the steps still end (a day of them).
    options.MaxSteps = timeoutMs > 0 ? -1 : 24 * 3600 * 100;
    options.Owner = owner;
    options.Operation = "Process";
    const TWaitResult waited
        = TWaitHelper::Until([&] { return process.state() == QProcess::NotRunning; }, options);
    // The process state decides, not the wait's result: a process that has ended by now reports
    // its exit code even if the wait was cancelled.
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
        result.cancelled = waited == TWaitResult::Cancelled;
        result.timedOut = !result.cancelled;
        result.errorText = result.cancelled ? QStringLiteral("cancelled") : QStringLiteral("timed out");
    }
    // Leaves the direct call below as the only way to onOutput.
    QObject::disconnect(&process, nullptr, nullptr, nullptr);
    drain();
    if (!result.timedOut && !result.cancelled) {
        if (process.exitStatus() == QProcess::CrashExit)
            result.errorText = process.errorString();
        result.exitCode = process.exitCode();
    }
    return result;
}

} // namespace platform
