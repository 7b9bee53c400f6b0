#pragma once
// The database password prompt ("Connecting to the Database"): host and user
// shown, the password typed hidden. The typed text leaves the dialog only
// through Password() and is cleared when the dialog closes.
#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

class TDB_Password_Form : public QDialog {
    Q_OBJECT
public:
    explicit TDB_Password_Form(QWidget* parent = nullptr);
    // Shows the dialog modally; true for OK with the typed password.
    bool Ask(const QByteArray& host, const QByteArray& user, QByteArray& password);

    QLabel* lblHost = nullptr;
    QLabel* lblUser = nullptr;
    QLineEdit* Password = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};
