#pragma once
// The purge dialogs: which stored log or alarm records to remove.
//
// TfrmPurgeLogsDlg serves the log viewer and the alarm window ("&Erase"):
// entries older than an age, entries within a day range, or all entries.
// TfrmLogAlarmPurgeDlg is shown at start-up while log.dat and Alarm.dat are
// too large. The dialogs only collect the choice; the callers carry it out.
#include <QDate>
#include <QDialog>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QDialogButtonBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QWidget;

// Age in days for the index of the chosen "older than" item; -1 for no
// choice (index outside the table).
int PurgeDaysForIndex(int index);

class TfrmPurgeLogsDlg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmPurgeLogsDlg(QWidget* parent = nullptr);

    // Captions and texts of the two callers.
    void SetupForLogs();
    void SetupForAlarms();

    // Age in days of the chosen item, -1 when none is chosen.
    int GetPurgeDays() const;

    // Runs when the dialog shows: the day range becomes the last seven days
    // up to `today`, then SelectionChange.
    void FormShow(const QDate& today = QDate::currentDate());
    // Enables the age list or the two dates to match the checked button.
    void SelectionChange();

    QRadioButton* rbtOlderThan = nullptr;
    QComboBox* cbxOlderThan = nullptr;
    QRadioButton* rbtDateRange = nullptr;
    QDateEdit* edtFromDate = nullptr;
    QLabel* Label1 = nullptr;
    QDateEdit* edtToDate = nullptr;
    QRadioButton* rbtAll = nullptr;
    QCheckBox* chkPurgeCurrentAlarms = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

class TfrmLogAlarmPurgeDlg : public QDialog {
    Q_OBJECT

public:
    explicit TfrmLogAlarmPurgeDlg(QWidget* parent = nullptr);

    // Sets lblWarning to the size warning for a limit in whole megabytes.
    void SetSizeLimitWarning(qint64 megabytes);

    // Age in days of the chosen item (1 to 60), -1 when none is chosen.
    int GetPurgeDays() const;

    QLabel* lblWarning = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QComboBox* cbxOlderThan = nullptr;
    QCheckBox* chkBackup = nullptr;
    QWidget* pnlButtons = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};

// The dialog of the log viewer and the alarm window while it is open.
extern TfrmPurgeLogsDlg* frmPurgeLogsDlg;
