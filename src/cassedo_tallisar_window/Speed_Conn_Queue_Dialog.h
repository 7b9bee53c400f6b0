#pragma once
#include "ui/widgets/Modal_Loop.h"

#include <QDateTime>
#include <QDialog>
#include <functional>

class QDateEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTimeEdit;

// "Enter Call Start Time": the operator sets or cancels the start time of a
// queued connection. After OK the caller reads IsQueued and GetQueuedTime;
// Cancel changes nothing.
class TfrmSpeedConnQueueDlg : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSpeedConnQueueDlg(QWidget* parent = nullptr);

    // Selects "Queue Connection" (True) or "Cancel Connection" (False).
    void SetQueued(bool queued);
    bool IsQueued() const;
    void SetQueuedTime(const QDateTime& time);
    // The date of dtpDate with the time of day of dtpTime.
    QDateTime GetQueuedTime() const;

    // The box that refuses a time in the past, and the clock it is judged
    // by; tests put their own.
    TMessageBoxFunction Box;
    std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

    QPushButton* BitBtn1 = nullptr; // OK
    QPushButton* BitBtn2 = nullptr; // Cancel
    QGroupBox* gbxDateTime = nullptr;
    QLabel* lblDate = nullptr;
    QLabel* lblTime = nullptr;
    QDateEdit* dtpDate = nullptr;
    QTimeEdit* dtpTime = nullptr;
    QGroupBox* rgrQueueCancel = nullptr;
    QRadioButton* rbtCancel = nullptr;
    QRadioButton* rbtQueue = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void rgrQueueCancelClick();
    void BitBtn1Click();
};
