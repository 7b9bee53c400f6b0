#pragma once
// The box a database statement shows once it has waited about a second for
// the server: what it waits for, and Cancel, which abandons the statement.
// Shown without a loop of its own (the statement's wait runs the events)
// and modal, so nothing else is started meanwhile.
#include <QDialog>
#include <functional>

class QLabel;
class QPushButton;

class TDB_Wait_Form : public QDialog {
    Q_OBJECT
public:
    TDB_Wait_Form(const QByteArray& taskName, std::function<void()> onCancel, QWidget* parent = nullptr);

    QLabel* lblText = nullptr;
    QPushButton* btnCancel = nullptr;

protected:
    // Escape and the close box cancel too.
    void reject() override;

private:
    std::function<void()> m_onCancel;
};
