#pragma once
#include <QWidget>

class QListWidget;
class QToolButton;

// The diagnostic console window: a small tool window that stays on top and
// lists every line of the console (TConsole) in arrival order. While btnRun
// is down the newest line is selected, which scrolls the list to it; with
// btnStop down the list keeps its place. Only a flood past the console's
// limit removes lines, the oldest first (see TConsole).
//
// A line is appended in constant time; the selection follows once per turn
// of the event loop, shown or hidden, after every line of that turn: moving
// it lays out the whole list, so doing it per line made a flood of lines
// cost the square of their number.
class TConsole_Form : public QWidget {
    Q_OBJECT
public:
    explicit TConsole_Form(QWidget* parent = nullptr);

    // Writers: the line goes to the console, which shows it here.
    void AddLine(const QByteArray& text);
    void AddWarning(const QByteArray& text);
    void AddError(const QByteArray& text);

    QToolButton* btnRun = nullptr;
    QToolButton* btnStop = nullptr;
    QListWidget* lbLog = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void appendLine(const QByteArray& text);
    void selectLastLine();

    bool m_followPending = false; // selectLastLine is posted for this turn
};

// The program's console window, created hidden at the first call.
TConsole_Form* Console_Form();
// Frees that window, if there is one; the next call of Console_Form makes a
// new one (each window test starts without it).
void FreeConsoleForm();
