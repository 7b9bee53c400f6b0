#pragma once
#include <QMainWindow>

// The program's main window.
class TMain_Form : public QMainWindow {
    Q_OBJECT
public:
    explicit TMain_Form(QWidget* parent = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The one main window of the run (nullptr before it is created and after it
// is destroyed).
TMain_Form* Main_Form();
