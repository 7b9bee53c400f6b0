#pragma once
// Shared pieces of the sign-in and lock tests: a unit that needs a sign-in
// and whose view can be open, and a password prompt that records what the
// unit asks of it.
#include "Unit_Test_Support.h"
#include "base/Unit_Password_Cache.h"
#include "base/Unit_SignIn_Prompt.h"

class TSignInUnit : public TTestUnit {
public:
    TSignInUnit()
    {
        NeedsAuth = true;
        SetSerialNumber("M0000042");
    }
    bool IsViewOpen() const override { return ViewOpen; }
    void CreateUnitWindow() override
    {
        TTestUnit::CreateUnitWindow();
        ViewOpen = true;
        ++WindowsOpened;
    }
    void RemoteLockDetected() override
    {
        TTestUnit::RemoteLockDetected();
        ++LocksDetected;
    }
    // The frames sent so far of one message type.
    QList<QByteArray> SentOfType(quint8 type) const
    {
        QList<QByteArray> out;
        for (const SentDatagram& d : Sent)
            if (d.Bytes.size() >= 6 && quint8(d.Bytes[5]) == type)
                out.append(d.Bytes);
        return out;
    }
    bool ViewOpen = false;
    int WindowsOpened = 0;
    int LocksDetected = 0;
};

class TFakePrompt : public IUnitSignInPrompt {
public:
    TFakePrompt(TAbstractQelUnit* unit, const QByteArray& password, bool remember)
        : Unit(unit), Password(password), Remember(remember)
    {
    }
    ~TFakePrompt() override
    {
        if (Unit && !Closed)
            Unit->SignInPromptClosed(this);
    }
    void MakeUsable() override { ++MadeUsable; Waiting = false; }
    void LeaveWaiting() override { Waiting = false; }
    bool RememberPassword() const override { return Remember; }
    void ClosePrompt() override { Closed = true; }
    void ShowPrompt() override { ++Shown; }
    void UnitGone() override { Unit = nullptr; }
    // The operator types a password and presses OK.
    void Ok(const QByteArray& password)
    {
        Waiting = true;
        Unit->SignIn(password);
    }

    TAbstractQelUnit* Unit;
    QByteArray Password;
    bool Remember;
    bool Waiting = false;
    bool Closed = false;
    int MadeUsable = 0;
    int Shown = 0;
};
