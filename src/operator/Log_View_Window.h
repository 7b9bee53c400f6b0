#pragma once
// "Log Viewer..": the event log by device, filtered by category and date,
// newest first, with export, print (the log and IP statistics reports),
// the entry detail window, delete, erase and purge. The rows live in a table
// model over the filtered load. A device's entries come from the event log,
// in database mode from UNIT_LOGS (with the unit's IP statistics), or for an
// in-band child from the in-band log the unit fills on request.
#include "stores/Log_View_Query.h"
#include "ui/widgets/Date_Time_Picker.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>
#include <memory>

class QButtonGroup;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTabWidget;
class TAbstractQelUnit;
class QTimer;
class QTreeWidgetItem;
class TUnit_Factory;
class TdtmNMS_DB_Connect;
class TPlease_Wait_Form;

// A table of rows of one kind under fixed column captions.
template <class R>
class TRowListModel : public QAbstractTableModel {
public:
    TRowListModel(const QList<QString>& captions, QObject* parent) : QAbstractTableModel(parent), m_captions(captions) {}
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : int(m_captions.size());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_captions.size())
            return m_captions.at(section);
        return {};
    }
    void SetRows(QList<R> rows)
    {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    }
    const QList<R>& Rows() const { return m_rows; }
    const R& Row(int i) const { return m_rows.at(i); }

protected:
    QList<R> m_rows;

private:
    QList<QString> m_captions;
};

// The log's rows; a row's record is read from its store when the row is
// shown, and the last rows read are kept decoded.
class TLog_View_Model : public TRowListModel<TLogViewRow> {
    Q_OBJECT
public:
    explicit TLog_View_Model(QObject* parent = nullptr) : TRowListModel(LogViewColumnCaptions(), parent) {}
    QVariant data(const QModelIndex& index, int role) const override;
    // The rows of a load and where they read their records.
    void SetRows(QList<TLogViewRow> rows, TLogRowSource source = {});
    const TLogRowSource& Source() const { return m_source; }
    // Row i's record; null when the row names no record any more (its store
    // changed under the rows). Good until the next call.
    const TLog_Record* Record(int i) const;
    void RemoveRows(QList<int> rows);
    void Sort(const TLogViewSort& sort);

signals:
    // A row was asked for whose store changed under the rows; told once
    // for a set of rows.
    void RowsOutdated();

private:
    static constexpr int kDecodedRows = 128; // more than a screen of rows
    TLogRowSource m_source;
    mutable TLogRecordCache m_records{ kDecodedRows };
    mutable bool m_outdatedTold = false;
};

// The IP statistics page's rows.
class TIPStats_Model : public TRowListModel<TIPStatsRow> {
    Q_OBJECT
public:
    explicit TIPStats_Model(QObject* parent = nullptr) : TRowListModel(IPStatsColumnCaptions(), parent) {}
    QVariant data(const QModelIndex& index, int role) const override;
};

class TLog_View_Form : public QWidget {
    Q_OBJECT
public:
    // The stores and the factory stay the caller's; the factory may be null.
    TLog_View_Form(TLog* eventLog, TUnit_Factory* factory, QWidget* parent = nullptr);
    ~TLog_View_Form() override;

    // Message boxes go here; tests replace it. Returns the button pressed.
    std::function<int(int icon, const QString& text, bool yesNo)> MessageBox;
    // The CSV file name chosen (empty: cancelled); tests replace it.
    std::function<QString()> ChooseExportFile;
    // The time the default date range ends at (day number); tests fix it.
    std::function<double()> Now;
    // Asks an in-band Kova unit for its log (message type 14); false when
    // the request could not be sent. Tests replace it.
    std::function<bool(TAbstractQelUnit* unit)> RequestInBandLog;
    // Whether a unit of the families that download logs over their audio
    // link is in an active connection; by default the rule table. Tests
    // replace it.
    std::function<bool(TAbstractQelUnit& unit)> InActiveConnection;

    // Set by the opener before the first Rebuild: database mode with its
    // connection, and the in-band log. None is owned.
    void SetFromDB(bool on, TdtmNMS_DB_Connect* db);
    void SetInBandLog(TLog* inBandLog) { m_inBandLog = inBandLog; }
    bool FromDB() const { return m_fromDB; }
    bool IPStatsAvailable() const { return m_ipStatsAvailable; }

    // Re-reads the device list and selects the local machine; download asks
    // the factory for every unit's new log lines first.
    void Rebuild(bool download);
    // Loads the selected device with the current filters.
    void LoadSelectedDevice();
    void ColumnClick(int column);
    void ExportClick();
    void DeleteSelected();
    void EraseLogsClick();
    void PurgeClick();
    void RefreshClick();
    void OpenSelected();
    void PrintClick();
    // One tick of the automatic refresh (every second while it is on).
    void UpdateTimerTick();

    TLog_View_Model* Model() const { return m_model; }
    TIPStats_Model* IPStatsModel() const { return m_ipStats; }
    TLogViewFilter CurrentFilter() const;

    QToolButton* Refresh_SpeedButton = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* bbtErase = nullptr;
    QPushButton* btnPrint = nullptr;
    QToolButton* Disable_Filter_SpeedButton = nullptr;
    QList<QToolButton*> CategoryButtons; // Alarm, Connection, Security, Stop, Alert, Information
    QToolButton* btnDateFilterCancel = nullptr;
    QToolButton* btnDateFilterApply = nullptr;
    TDateTimePicker* Start_DateTimePicker = nullptr;
    TDateTimePicker* End_DateTimePicker = nullptr;
    QTreeWidget* TreeView = nullptr;
    QTableView* ListView = nullptr;
    QSpinBox* RowLimit = nullptr;
    QLabel* LogNotice = nullptr;
    QLabel* IPStatsNotice = nullptr;
    QLabel* UpdateTime_Label = nullptr;
    QTabWidget* pgcLogTypes = nullptr;
    QWidget* tshLogEntries = nullptr;
    QWidget* tshIPStats = nullptr;
    QTableView* ListViewIPStats = nullptr;
    QTimer* UpdateTimer = nullptr;
    QTimer* tmrApplyDateFilterChanges = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    enum class TSource { Store, Database, InBand };
    const TDevice_Entry* SelectedDevice() const;
    void LoadDevice(const TDevice_Entry& device, bool requestInBand);
    void LoadFromStore(TLog& store, const QByteArray& address);
    void LoadFromDatabase(const TDevice_Entry& device);
    void LoadIPStats(const TDevice_Entry& device);
    // Sorts and shows the loaded rows, with the notice when more exist.
    void ShowRows(TLogViewResult result);
    bool RequestInBandChildLog(const TDevice_Entry& device);
    void AskAboutActiveConnections(bool download);
    // Whether the rows still name their records; when not, the device is
    // loaded again at once (a selection of the old rows no longer stands).
    bool RowsCurrent();
    void ReloadOutdatedRows();
    TLoadProgress BeginProgress(const QString& text);
    void EndProgress();
    bool IPStatsPageActive() const;
    void RestartCountdown();
    QList<int> SelectedRows() const;
    void DeviceSelected(QTreeWidgetItem* item);
    int Ask(int icon, const QString& text, bool yesNo);
    bool CheckMayChange();
    // "Purging the logs.. Please wait", on top while the log is rewritten.
    std::unique_ptr<TPlease_Wait_Form> ShowPurgingBox();
    void SaveLog();

    TLog* m_log;
    TUnit_Factory* m_factory;
    TLog* m_inBandLog = nullptr;
    TdtmNMS_DB_Connect* m_db = nullptr;
    bool m_fromDB = false;
    bool m_ipStatsAvailable = false;
    bool m_firstShow = true;
    TSource m_source = TSource::Store;
    TLog_View_Model* m_model;
    TIPStats_Model* m_ipStats;
    TLogViewSort m_sort;
    QList<TDevice_Entry> m_devices;
    QTreeWidgetItem* m_localNode = nullptr;
    QString m_currentDeviceText;
    QButtonGroup* m_categoryGroup = nullptr;
    bool m_busy = false;
    bool m_autoPaused = false;
    bool m_stopLoading = false;
    TAutoRefresh m_autoRefresh;
};
