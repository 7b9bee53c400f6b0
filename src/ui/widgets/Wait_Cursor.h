#pragma once
// The hourglass over the whole program while a TWait_Cursor holds it. A
// holder sets the application's override cursor at most once and restores
// it at most once: Set(false) on a holder that holds nothing does nothing,
// and a holder restores what it still holds when it goes. Holders nest
// (each one pushes and pops its own override).
//
//   { TWait_Cursor busy; ... }                    // a scope
//   TWait_Cursor m_cursor { false }; m_cursor.Set(waiting);   // a state
#include <QApplication>

class TWait_Cursor {
public:
    explicit TWait_Cursor(bool on = true) { Set(on); }
    ~TWait_Cursor() { Set(false); }
    TWait_Cursor(const TWait_Cursor&) = delete;
    TWait_Cursor& operator=(const TWait_Cursor&) = delete;

    void Set(bool on)
    {
        if (on == m_on)
            return;
        m_on = on;
        if (on)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }
    bool IsOn() const { return m_on; }

private:
    bool m_on = false;
};
