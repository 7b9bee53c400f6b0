#pragma once
// "Alarm Information Window": the alarm history (or, in database mode, the
// alarm rows of the logged units) as a table, filtered by severity and by
// day and sorted by any column, with refresh, auto refresh, CSV export,
// delete and purge. The rows and their texts come from TAlarmView; the
// window holds only the controls.
#include "stores/Alarm_View.h"
#include "ui/widgets/Date_Time_Picker.h"

#include <QMessageBox>
#include <QWidget>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QTableView;
class QTimer;
class QToolButton;
class TUnit_Factory;
class TLog;
class TdtmNMS_DB_Connect;

class TAlarm_Form : public QWidget {
    Q_OBJECT
public:
    explicit TAlarm_Form(QWidget* parent = nullptr);
    ~TAlarm_Form() override;

    // Set by the opener before the window is shown; the window owns none.
    void SetStores(TLog* log, TAlarm* alarms, TUnit_Factory* factory);
    void SetDatabase(TdtmNMS_DB_Connect* db);
    void SetFromDB(bool value);

    // Rebuilds the rows from the filters; with Download (file mode) new
    // unit logs are downloaded first.
    void DisplayAlarms(bool Download);
    void ColumnClicked(int column);
    void DeleteSelected();
    void ExportCsv();
    void Purge();
    void TimerTick();

    TAlarmView& View() { return m_view; }
    TAlarmViewModel* Model() const { return m_model; }

    QPushButton* Refresh_Alarm_Button = nullptr;
    QToolButton* Disable_Filter_SpeedButton = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    TDateTimePicker* DateTimePicker = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* bbtErase = nullptr;
    QLabel* UpdateTime_Label = nullptr;
    QTableView* ListView = nullptr;
    QMenu* mnuAlarms = nullptr;
    QAction* mniDelete = nullptr;
    QTimer* Update_Timer = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // Operator dialogs; tests replace them.
    virtual QMessageBox::StandardButton Ask(QMessageBox::Icon icon, const QString& text,
                                            QMessageBox::StandardButtons buttons = QMessageBox::Ok);
    virtual QString AskSaveFileName();

private:
    void BuildControls();
    void SetSeverity(TAlarm_Category category);
    void DateTimePickerCloseUp();
    void DownloadUnitLogs();
    void ReadDatabaseDevices();
    void PrintAlarms();

    TAlarmView m_view;
    TAlarmViewModel* m_model = nullptr;
    TLog* m_log = nullptr;
    TUnit_Factory* m_factory = nullptr;
    TdtmNMS_DB_Connect* m_db = nullptr;
    bool m_busy = false;
    bool m_pickerGuard = false;
    bool m_sorting = false;
    bool m_exporting = false;
    QList<int> m_pendingClicks;
    TAutoRefresh m_autoRefresh;
};
