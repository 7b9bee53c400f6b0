#pragma once
// A date edit with a drop-down calendar that tells when the calendar closes
// up: a filter that acts on a chosen date listens to CloseUp, not to every
// date the edit passes through while a date is typed.
#include <QDateEdit>

class TDateTimePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit TDateTimePicker(QWidget* parent = nullptr);
    TDateTimePicker(const QDate& date, QWidget* parent = nullptr);

signals:
    // The drop-down calendar closed (a day chosen, or left as it was); sent
    // from the event loop once the calendar is gone and the date is set.
    void CloseUp();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void WatchCalendar();
    bool m_calendarOpen = false;
};
