/*
 * Reads a small file directly and a large one on a worker thread, which shares atomic counters and
 * a cancel flag with the waiting window thread. The worker uses locals of this function by
 * reference, so it is joined before they go out of scope.
 */
#include "firmware_window/Release_Loading.h"

#include "platform/Wait_Helper.h"
#include "ui/widgets/Progress_Form.h"

#include <QFileInfo>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>

#include <thread>

void LoadSystemReleaseWithProgress(const QString& fileName, TSystemReleaseRead& release, const void* owner)
{
    const QFileInfo info(fileName);
    // A missing file takes the direct path too, leaving LoadSystemRelease to report it.
    if (!info.exists() || info.size() <= ReleaseReadOnWindowThreadLimit) {
        LoadSystemRelease(fileName, release);
        return;
    }
    TReleaseLoadProgress progress;
    std::atomic<bool> finished {false};
    std::thread worker([&] {
        LoadSystemRelease(fileName, release, &progress);
        finished.store(true);
    });

    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    QPointer<TProgress_Form> form = Progress_Form;
    form->BeginOperation(QStringLiteral("Reading the system release \"%1\"...").arg(info.fileName()), 100,
        [&progress](QObject*) { progress.Cancel.store(true); });
    platform::TWaitOptions options;
    options.TimeoutMs = 10 * 60 * 1000;
    options.StepMs = 20;
    options.Owner = owner;
    options.Operation = "LoadSystemRelease";
    const platform::TWaitResult result = platform::TWaitHelper::Until(
        [&] {
            const qint64 total = progress.Total.load();
            // Skipped until the total is known, which avoids dividing by zero; 3 MB of 4 MB gives
            // 75.
            if (form && total > 0)
                form->ProgressBar->setValue(int(progress.Done.load() * 100 / total));
            return finished.load();
        },
        options);
    if (result != platform::TWaitResult::Done)
        progress.Cancel.store(true);
    worker.join();
    if (form) {
        // The cancel handler refers to the local progress, so it must be dropped before returning.
        form->SetOnCancel(nullptr);
        form->EndOperation();
    }
}
