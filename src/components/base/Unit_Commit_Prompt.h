#pragma once
// The boxes a commit of edited settings may show, and what every family's
// commit needs of its unit object and windows whatever the family: the
// address checks, the boxes, the sending with its pauses and the busy
// progress. A family's own commit host adds what its steps read.
#include <QByteArray>
#include <cstdint>

enum class TUnit_Box : uint8_t {
    Error,             // OK only
    Warning,           // OK only
    ConfirmationYesNo, // Yes / No
    WarningYesNo,      // Yes / No
    InformationYesNo,  // Yes / No
};

struct TUnit_Commit_Prompt {
    TUnit_Box Kind = TUnit_Box::Error;
    bool Beep = false;
    QByteArray Text;
    bool IsQuestion() const { return Kind != TUnit_Box::Error && Kind != TUnit_Box::Warning; }
};

// The checks of the address a unit is given and its subnet mask, first
// failure wins: a mask that is no contiguous dotted mask ("Invalid Network
// SubMask", an error box without a beep), an address ValidateIPAddress
// refuses (loopback and multicast first fields allowed), the subnet's
// broadcast address, the subnet identifier (warnings with a beep). The text
// is empty when both are valid.
TUnit_Commit_Prompt UnitAddressPrompt(const QByteArray& address, const QByteArray& mask);

class TUnit_Commit_Host {
public:
    virtual ~TUnit_Commit_Host() = default;

    // ---- What the checks read ----
    virtual bool IsEmulated() const = 0;
    virtual QByteArray UnitAddress() const = 0;
    // Another unit of the tree has this address.
    virtual bool AddressInUseByOtherUnit(const QByteArray& address) const = 0;
    // The unit name last received from the unit.
    virtual QByteArray LastReceivedUnitName() const = 0;
    // Shows a box (after a beep when asked); answers true for Yes (and for
    // the boxes without a question).
    virtual bool Show(const TUnit_Commit_Prompt& prompt) = 0;

    // ---- What the sending uses ----
    virtual void Send(const QByteArray& datagram) = 0;
    // Count steps of 10 ms with message processing.
    virtual void Wait(int count) = 0;
    // Messages processed once, then a 30 ms sleep.
    virtual void Pause() = 0;
    // Steps of StepMs with pending events processed (StepMs 0: pending
    // events once); false when the unit went away meanwhile, which ends the
    // operation at once.
    virtual bool Pump(int stepMs = 0, int steps = 1) = 0;
    // The main window disabled, the shared progress window with the text and
    // maximum, stepped Steps times with 10 ms sleeps, then both restored.
    virtual void ShowBusyProgress(const QByteArray& text, int maximum, int steps) = 0;
    virtual bool WindowOpen() const = 0;
    virtual int SelectedSlot() const { return 0; }
    virtual void MarkNotModified() = 0;

protected:
    friend class TUnitCommitHourglass;
    // The hourglass over the program (on) and back (off); a commit shows it
    // through a TUnitCommitHourglass only. The unit-object host shows the
    // program's hourglass (TUnitHourglassScope), window or none.
    virtual void SetHourglass(bool /*on*/) {}
};

// The commit host's hourglass while the scope lasts, also when an exception
// leaves it: the one way a commit shows its hourglass.
class TUnitCommitHourglass {
public:
    explicit TUnitCommitHourglass(TUnit_Commit_Host& host) : m_host(host) { m_host.SetHourglass(true); }
    ~TUnitCommitHourglass() { m_host.SetHourglass(false); }
    TUnitCommitHourglass(const TUnitCommitHourglass&) = delete;
    TUnitCommitHourglass& operator=(const TUnitCommitHourglass&) = delete;

private:
    TUnit_Commit_Host& m_host;
};
