#include "platform/Process_Runner.h"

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
        const int wait = deadline.isForever() ? 1000 : int(std::clamp<qint64>(deadline.remainingTime(), 1, 1000));
        if (process.waitForReadyRead(wait))
            drain();
    }
    drain();
    if (!result.timedOut) {
        if (process.exitStatus() == QProcess::CrashExit)
            result.errorText = process.errorString();
        result.exitCode = process.exitCode();
    }
    return result;
}

} // namespace platform
