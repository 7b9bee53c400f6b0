#pragma once
#include <QWidget>

class QListWidget;
class QToolButton;

// The diagnostic console window: a small tool window that stays on top and
// lists every line of the console (TConsole) in arrival order. While btnRun
// is down each new line is selected, which scrolls the list to it; with
// btnStop down the list keeps its place. Only a flood past the console's
// limit removes lines, the oldest first (see TConsole).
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
};

// The program's console window, created hidden at the first call.
TConsole_Form* Console_Form();
