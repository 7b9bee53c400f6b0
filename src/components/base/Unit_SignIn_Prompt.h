#pragma once
// The password prompt of one unit as the unit sees it. The window library
// makes it (UnitEventSinks().CreateSignInPrompt); the unit holds at most one
// and is told when it goes (TAbstractQelUnit::SignInPromptClosed).
#include <QByteArray>

class IUnitSignInPrompt {
public:
    virtual ~IUnitSignInPrompt() = default;
    // The attempt failed: the operator may type again.
    virtual void MakeUsable() = 0;
    // The attempt succeeded: no longer waiting for the unit.
    virtual void LeaveWaiting() = 0;
    // The "Remember this password" box.
    virtual bool RememberPassword() const = 0;
    virtual void ClosePrompt() = 0;
    // Brings an open prompt to the front.
    virtual void ShowPrompt() = 0;
    // The unit is being freed; the prompt closes without calling it again.
    virtual void UnitGone() = 0;
};
