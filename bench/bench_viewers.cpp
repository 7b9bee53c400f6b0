// The log and alarm viewers on full-size histories: a log.dat at the purge
// limit (222,533 records of 1178 bytes, 262,144,000 bytes) and an Alarm.dat
// of 2,000,000 records. Each viewer is opened with its default filter, the
// filter is changed, every column is sorted, and the list is exported to
// CSV. Figures: wall time of each step and the longest gap between two
// ticks of a 1 ms timer while it ran (how long the windows stalled).
//
//   QT_QPA_PLATFORM=offscreen build/bench/bench_viewers [log records] [alarm records]
#include "families/Unit_Families.h"
#include "operator/Alarm_Window.h"
#include "operator/Log_View_Window.h"
#include "settings/KCS_Global.h"
#include "stores/Alarm_Object_Global.h"
#include "stores/Log_Object_Global.h"
#include "stores/Record_File.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHeaderView>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

#include <cstdio>
#include <cstdlib>

namespace {

// Both histories end just before this day, and the log viewer's clock is set to kToday + 0.5.
// Moving one without the other shifts what the date filters find.
constexpr double kToday = 46000.0;
constexpr int kDays = 120;

// Times one step and the longest stall of the event loop during it.
class TStepClock {
public:
    TStepClock()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        // restart() returns the time since the previous tick and begins the next gap in one call,
        // so m_longest holds the widest gap so far. The lambda keeps this, so the clock must stay
        // where it was built; the QTimer member already prevents copying.
        QObject::connect(&m_ticker, &QTimer::timeout, [this] {
            m_longest = qMax(m_longest, m_sinceTick.restart());
        });
    }
    template <typename F>
    void Run(const char* name, F step)
    {
        m_ticker.start();
        // Drains events left by the previous step so they are not charged to this one. The maximum
        // is zeroed only afterwards, because ticks delivered here write to it too.
        QApplication::processEvents();
        m_longest = 0;
        m_sinceTick.start();
        QElapsedTimer wall;
        wall.start();
        step();
        const qint64 ms = wall.elapsed();
        // A step that never returns to the event loop gets no tick, so the stretch from the last
        // tick to the end must be counted by hand. An 800 ms step without any tick thus reports a
        // stall of 800 ms.
        m_longest = qMax(m_longest, m_sinceTick.elapsed());
        m_ticker.stop();
        std::printf("  %-44s %7lld ms   longest stall %6lld ms\n", name, static_cast<long long>(ms),
            static_cast<long long>(m_longest));
        std::fflush(stdout);
    }

private:
    QTimer m_ticker;
    QElapsedTimer m_sinceTick;
    qint64 m_longest = 0;
};

QByteArray Device(int i)
{
    return i == 0 ? QByteArray("127.0.0.1") : "10.1.0." + QByteArray::number(i);
}

// The fields repeat by remainders of i, so runs are reproducible. The remainders interact: local
// machine records have i divisible by 20, so their CardID is 0 and their category 0, 2 or 4. With
// 222,533 records each device gets about 11,127, or some 93 a day.
void FillLog(TLog& log, int count)
{
    for (int i = 0; i < count; ++i) {
        TLog_Record r;
        const int device = i % 20;
        r.IPAddress = Device(device);
        r.UnitName = device == 0 ? QByteArray("Local Machine") : "Rack " + QByteArray::number(device);
        r.Source = r.UnitName.Text();
        // Oldest first, as the log keeps them, spread over kDays days.
        r.DateTime = kToday - kDays + double(i) * kDays / count;
        r.LogCategory = quint8(i % 6);
        r.CardID = i % 10;
        r.LogCode = i % 178;
        r.Cleared = i % 3 == 0;
        r.Description = "Event " + QByteArray::number(i % 178);
        r.Details = "Details of event " + QByteArray::number(i);
        r.Param1 = QByteArray::number(i % 97);
        r.Param2 = i % 2 ? QByteArray("(null)") : QByteArray::number(i % 13);
        log.Add(r);
    }
}

// With 2,000,000 records each of the four categories holds 500,000. Because 4 is even, categories
// 0 and 2 are entirely cleared, and 1 and 3 entirely uncleared.
void FillAlarms(TAlarm& alarms, int count)
{
    for (int i = 0; i < count; ++i) {
        TAlarm_Record r;
        r.Date = kToday - kDays + double(i) * kDays / count;
        r.Category = TAlarm_Category(i % 4);
        r.Source_Description = "Rack " + QByteArray::number(i % 50);
        r.SlotID = i % 10;
        r.LogCode = quint32(i % 178);
        r.AlarmCleared = i % 2 == 0;
        alarms.Add(r);
    }
}

// Answers the form's question and file prompts in code, so no dialog waits for a user in an
// unattended run. CsvPath has to be set before ExportCsv() is called.
class TBenchAlarmForm : public TAlarm_Form {
public:
    QString CsvPath;

protected:
    QMessageBox::StandardButton Ask(QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) override
    {
        return QMessageBox::Yes;
    }
    QString AskSaveFileName() override { return CsvPath; }
};

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    // Must come before QApplication is built, since that is when Qt picks its platform. A platform
    // chosen by the caller is kept.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // The division drops the incomplete last record: 222,533 records of 1178 bytes take
    // 262,143,874 bytes, and one more would pass the limit.
    const int logRecords = argc > 1 ? std::atoi(argv[1]) : 262144000 / LogRecordSize;
    const int alarmRecords = argc > 2 ? std::atoi(argv[2]) : 2000000;
    QTemporaryDir data;
    // Set before any store is read or written, so the run works in temporary folders. They are
    // removed when main returns, after the stores and logView declared below them are destroyed.
    qputenv("QUINTARA_DATA_DIR", data.path().toLocal8Bit() + '/');
    QTemporaryDir config;
    qputenv("QUINTARA_CONFIG_DIR", config.path().toLocal8Bit() + '/');
    SetScheduleProfileSaveHandler([] {});
    CurrentUserLevel = utAdmin;
    TStepClock clock;

    std::printf("Log viewer, log.dat of %d records\n", logRecords);
    {
        // The inner scope frees the generated records before loading starts, so the viewer works
        // on what came back from the file.
        TLog written;
        FillLog(written, logRecords);
        if (!written.AppendToFile(0)) {
            std::fprintf(stderr, "log.dat could not be written\n");
            return 1;
        }
    }
    std::printf("  log.dat: %lld bytes\n", static_cast<long long>(QFileInfo(data.filePath("log.dat")).size()));
    TLog log;
    clock.Run("load log.dat", [&] { log.LoadFromFile(); });
    TLog_View_Form logView(&log, nullptr);
    // A fixed clock makes the seven-day filter cover the same generated records whatever day the
    // benchmark runs.
    logView.Now = [] { return kToday + 0.5; };
    logView.MessageBox = [](int, const QString&, bool) { return int(QMessageBox::Yes); };
    logView.ChooseExportFile = [&] { return data.filePath("log.csv"); };
    logView.show();
    clock.Run("open (local machine, 7 days, 500 rows)", [&] { logView.Rebuild(false); });
    clock.Run("category filter: Alarm", [&] { logView.CategoryButtons.at(lcAlarm)->click(); });
    clock.Run("date filter off", [&] { logView.btnDateFilterCancel->click(); });
    clock.Run("no category filter", [&] { logView.Disable_Filter_SpeedButton->click(); });
    // The total over all 20 devices is far more than one device holds, so this limit does not cut
    // the list. It is set outside the timed step.
    logView.RowLimit->setValue(logRecords);
    clock.Run("row limit: every record of the device", [&] { logView.LoadSelectedDevice(); });
    for (int c = 0; c < lvcColumnCount; ++c) {
        const QByteArray name = "sort by column " + QByteArray::number(c) + " "
            + LogViewColumnCaptions().at(c).toLatin1();
        clock.Run(name.constData(), [&] { logView.ColumnClick(c); });
    }
    clock.Run("export CSV", [&] { logView.ExportClick(); });
    std::printf("  rows shown: %d\n", logView.Model()->rowCount());
    // A hidden window is not repainted, which keeps the log viewer out of the alarm figures. Its
    // log stays alive because the alarm forms are given it too.
    logView.hide();

    std::printf("Alarm viewer, Alarm.dat of %d records\n", alarmRecords);
    {
        TAlarm written;
        FillAlarms(written, alarmRecords);
        if (!written.AppendToFile(0)) {
            std::fprintf(stderr, "Alarm.dat could not be written\n");
            return 1;
        }
    }
    TAlarm alarms;
    clock.Run("load Alarm.dat", [&] { alarms.LoadFromFile(); });
    // Allocated with new because close() deletes the form; it must not be a local object, nor be
    // touched after closing.
    auto* alarmView = new TBenchAlarmForm;
    alarmView->CsvPath = data.filePath("alarms.csv");
    // The form gets addresses, so log and alarms must outlive it. Both stores are handed over
    // before the first show().
    alarmView->SetStores(&log, &alarms, nullptr);
    alarmView->SetFromDB(false);
    clock.Run("open (today, newest first)", [&] { alarmView->show(); });
    clock.Run("severity filter: critical", [&] { alarmView->SpeedButton1->click(); });
    clock.Run("date filter off (every critical alarm)", [&] { alarmView->SpeedButton3->click(); });
    clock.Run("no severity filter (every alarm)", [&] { alarmView->Disable_Filter_SpeedButton->click(); });
    for (int c = 0; c < AlarmColumnCount; ++c) {
        const QByteArray name = QByteArray("sort by ") + AlarmColumnTitles[c];
        clock.Run(name.constData(), [&] { alarmView->ColumnClicked(c); });
    }
    clock.Run("export CSV", [&] { alarmView->ExportCsv(); });
    std::printf("  rows shown: %d\n", alarmView->Model()->rowCount());
    alarmView->close();   // deletes itself
    // A new window finds the history's column copy already read.
    auto* again = new TBenchAlarmForm;
    // Uses the same alarms object as the first window, which is what this step compares. CsvPath
    // stays empty because nothing is exported here.
    again->SetStores(&log, &alarms, nullptr);
    again->SetFromDB(false);
    clock.Run("open again in a new window", [&] { again->show(); });
    again->close();
    return 0;
}
