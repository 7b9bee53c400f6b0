#pragma once
// "Log Viewer..": the event log by device, filtered by category and date,
// newest first, with export, print, the entry detail window, delete, erase
// and purge. The rows live in a table model over the filtered load.
#include "stores/Log_View_Query.h"

#include <QAbstractTableModel>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QDateEdit;
class QLabel;
class QMenu;
class QPushButton;
class QSpinBox;
class QTableView;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TKova_Factory;

class TLog_View_Model : public QAbstractTableModel {
    Q_OBJECT
public:
    using QAbstractTableModel::QAbstractTableModel;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    void SetRows(QList<TLogViewRow> rows);
    const QList<TLogViewRow>& Rows() const { return m_rows; }
    const TLogViewRow& Row(int i) const { return m_rows.at(i); }
    void RemoveRows(QList<int> rows);
    void Sort(const TLogViewSort& sort);

private:
    QList<TLogViewRow> m_rows;
};

class TLog_View_Form : public QWidget {
    Q_OBJECT
public:
    // The stores and the factory stay the caller's; the factory may be null.
    TLog_View_Form(TLog* eventLog, TKova_Factory* factory, QWidget* parent = nullptr);
    ~TLog_View_Form() override;

    // Message boxes go here; tests replace it. Returns the button pressed.
    std::function<int(int icon, const QString& text, bool yesNo)> MessageBox;
    // The CSV file name chosen (empty: cancelled); tests replace it.
    std::function<QString()> ChooseExportFile;
    // The time the default date range ends at (day number); tests fix it.
    std::function<double()> Now;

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

    TLog_View_Model* Model() const { return m_model; }
    TLogViewFilter CurrentFilter() const;

    QToolButton* Refresh_SpeedButton = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* bbtErase = nullptr;
    QPushButton* btnPrint = nullptr;
    QToolButton* Disable_Filter_SpeedButton = nullptr;
    QList<QToolButton*> CategoryButtons; // Alarm, Connection, Security, Stop, Alert, Information
    QToolButton* btnDateFilterCancel = nullptr;
    QToolButton* btnDateFilterApply = nullptr;
    QDateEdit* Start_DateTimePicker = nullptr;
    QDateEdit* End_DateTimePicker = nullptr;
    QTreeWidget* TreeView = nullptr;
    QTableView* ListView = nullptr;
    QSpinBox* RowLimit = nullptr;
    QLabel* LogNotice = nullptr;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    const TDevice_Entry* SelectedDevice() const;
    QList<int> SelectedRows() const;
    void DeviceSelected(QTreeWidgetItem* item);
    int Ask(int icon, const QString& text, bool yesNo);
    bool CheckMayChange();
    void SaveLog();

    TLog* m_log;
    TKova_Factory* m_factory;
    TLog_View_Model* m_model;
    TLogViewSort m_sort;
    QList<TDevice_Entry> m_devices;
    QTreeWidgetItem* m_localNode = nullptr;
    QString m_currentDeviceText;
    QButtonGroup* m_categoryGroup = nullptr;
    bool m_busy = false;
};
