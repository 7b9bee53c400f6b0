#pragma once
// The commit of one card's edited settings to a Kova rack: the checks that
// may refuse it (in their fixed order, the first failing one ends it with
// nothing sent), the questions the change calls for, and the sending of the
// slot's block and tables in their fixed order with their fixed pauses.
//
// Everything the commit needs of the unit object and its windows comes
// through TKova_Commit_Host, so the whole sequence runs, and is tested,
// against the card model alone.
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Messages.h"

#include <QByteArray>
#include <QByteArrayList>

enum class TKova_Box : uint8_t {
    Error,             // OK only
    Warning,           // OK only
    ConfirmationYesNo, // Yes / No
    WarningYesNo,      // Yes / No
    InformationYesNo,  // Yes / No
};

struct TKova_Commit_Prompt {
    TKova_Box Kind = TKova_Box::Error;
    bool Beep = false;
    QByteArray Text;
    bool IsQuestion() const { return Kind != TKova_Box::Error && Kind != TKova_Box::Warning; }
};

class TKova_Commit_Host {
public:
    virtual ~TKova_Commit_Host() = default;

    // ---- What the checks read ----
    virtual bool IsEmulated() const = 0;
    virtual QByteArray UnitAddress() const = 0;
    // Another unit of the tree has this address.
    virtual bool AddressInUseByOtherUnit(const QByteArray& address) const = 0;
    // The unit name last received from the rack.
    virtual QByteArray LastReceivedUnitName() const = 0;
    // The window's SIP user name and RTP port range checks (no window: none).
    virtual QByteArrayList SipUserErrors(int /*slot*/) const { return {}; }
    virtual QByteArrayList PortRangeErrors(int /*slot*/) const { return {}; }
    // Shows a box (after a beep when asked); answers true for Yes (and for
    // the boxes without a question).
    virtual bool Show(const TKova_Commit_Prompt& prompt) = 0;

    // ---- What the sending uses ----
    virtual void Send(const QByteArray& datagram) = 0;
    // Count steps of 10 ms with message processing.
    virtual void Wait(int count) = 0;
    // Messages processed once, then a 30 ms sleep.
    virtual void Pause() = 0;
    // The main window disabled, the shared progress window with the text and
    // maximum, stepped Steps times with 10 ms sleeps, then both restored.
    virtual void ShowBusyProgress(const QByteArray& text, int maximum, int steps) = 0;
    virtual void SetHourglass(bool /*on*/) {}
    virtual bool WindowOpen() const = 0;
    virtual int SelectedSlot() const { return 0; }
    virtual bool HasFeature(int slot, int feature) const = 0;
    virtual TKova_Encode_Context EncodeContext(int slot) const = 0;
    // The IP card's wire bus assignment (W 1) as last received.
    virtual uint8_t LastReceivedBusAssignment(int /*slot*/) const { return 0; }
    // The SIP server record of the slot with its password.
    virtual TKova_Sip_Server_Record SipServerRecord(int slot) const = 0;
    // The address-book upload of the slot (with its own progress and waits).
    virtual void UploadSipAddressBook(int slot) = 0;
    virtual void RefreshIPPanel() {}
    virtual void RefreshPresetNames() {}
    virtual void DropSlotButtons(int /*slot*/) {}
    // After the MCU block went out: the unit name was changed (to Name).
    virtual void McuConfigurationSent(const TKova_MCU_Configuration& /*mcu*/, bool /*nameChanged*/) {}
    virtual void MarkNotModified() = 0;
};

struct TKova_Commit_Outcome {
    int FailedCheck = 0;   // 1-15, 0 when every check passed
    bool Sent = false;     // the sending ran to its end
    QByteArray Error;      // a failure while sending
};

// The checks alone; answers the number of the first failing check (0: none).
int CheckCommit(TKova_Card_Model& model, int slot, bool confirm, TKova_Commit_Host& host);
// The checks, then the sending.
TKova_Commit_Outcome RunCommit(TKova_Card_Model& model, int slot, bool confirm, TKova_Commit_Host& host);

// The IP card's bus assignment as the wire byte carries it.
uint8_t BusAssignmentByte(const TKova_Bus_Assignment& bus);
