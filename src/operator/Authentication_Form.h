#pragma once
// The password prompt of a unit that asks for a sign-in. It is shown
// without blocking the program's event loop, but while it exists the other
// windows take no input. OK signs in with the typed password and waits for
// the unit's answer; the unit closes the prompt when the password is
// accepted and makes it usable again when it is refused or not answered.
#include "base/Unit_SignIn_Prompt.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TAbstractQelUnit;

class TAuthentication_Form : public QDialog, public IUnitSignInPrompt {
    Q_OBJECT
public:
    // Password and Remember fill the edit and the check box.
    TAuthentication_Form(TAbstractQelUnit* unit, const QByteArray& password, bool remember,
        QWidget* parent = nullptr);
    ~TAuthentication_Form() override;

    // Creates the prompt of a unit and shows it (the session's prompt hook).
    static TAuthentication_Form* Open(TAbstractQelUnit* unit, const QByteArray& password, bool remember);

    QLabel* imgPicture = nullptr;
    QLabel* lblTitle = nullptr;
    QLabel* lblPrompt = nullptr;
    QLineEdit* edtPassword = nullptr;
    QCheckBox* chkRememberPassword = nullptr;
    QPushButton* btnOK = nullptr;
    QPushButton* btnCancel = nullptr;

    bool Waiting() const { return m_waiting; }
    TAbstractQelUnit* Unit() const;

    // IUnitSignInPrompt
    void MakeUsable() override;
    void LeaveWaiting() override;
    bool RememberPassword() const override;
    void ClosePrompt() override;
    void ShowPrompt() override;
    void UnitGone() override;

public slots:
    void btnOKClick();
    void btnCancelClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    QPointer<TAbstractQelUnit> m_unit;
    bool m_waiting = false;
};
