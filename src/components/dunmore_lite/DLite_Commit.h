#pragma once
// Applying and reverting the edits of a Dunmore Lite unit's window.
//
// The commit corrects out-of-range values, runs its checks in a fixed
// order (the first failing one ends it: nothing sent, every edit flag and
// edit kept), asks the questions the change calls for, then sends each
// edited section in a fixed order with fixed pauses and asks the unit for
// what it sent. The revert throws the edits away and asks the unit for the
// edited sections again.
//
// Everything the two need of the window and the operator comes through
// TDLite_Commit_Host, so both run, and are tested, without a window:
//
//   TDLite_Commit_Outcome out = unit.CommitWith(true, host);
//   if (out.Stopped) ... // out.Reason is what the operator was shown
//
// TDLite::CommitConfiguration and TDLite::RefreshSlot run them with the
// unit's own host (TUnit_Object_Commit_Host: its commit prompt, its pumps,
// its window).
#include "base/Unit_Commit_Prompt.h"

#include <QByteArray>
#include <QString>

// The family's commit host: the base's checks, boxes and pumps, and the
// parts of the window the Dunmore Lite steps redraw.
class TDLite_Commit_Host : public TUnit_Commit_Host {
public:
    // The window shows a corrected value in the named control.
    virtual void ShowCorrectedText(const char* /*control*/, const QString& /*text*/) { }
    // The front panel's apply and revert buttons.
    virtual void ShowApplyButtons(bool /*shown*/) { }
    // After a revert: the System Setup and Connection Setup panels with the
    // port ranges (and the stream check boxes enabled again), the audio
    // panel, the aux panel.
    virtual void RedrawAfterRevert(bool /*systemAndConnection*/, bool /*audio*/, bool /*aux*/) { }
};

struct TDLite_Commit_Outcome {
    // Why the commit ended early (0: it did not). Values of TDLite_Commit_Stop.
    int Stopped = 0;
    bool Sent = false;     // the sections went out
    QByteArray Reason;     // the text the operator was shown (or the console's)
};

enum TDLite_Commit_Stop {
    csNone = 0,
    csBusy,            // an apply or revert of the unit is already running
    csReadOnly,        // a read-only user, a read-only view or a remote lock
    csSipCall,         // step 2: a SIP call is up and the IP record was edited
    csIPCheck,         // step 4
    csSipDisconnect,   // step 5: the operator kept the SIP call
    csSipUsers,        // step 6
    csSipServer,       // step 7
    csAddressInUse,    // step 8
    csMcuCheck,        // step 9
    csAuxBaud,         // step 10
    csPortRanges,      // step 11
    csNotConfirmed,    // step 12
    csEmulated,        // step 13
    csInactive,        // the unit's client is not open: nothing can go out
    csSendFailed,      // a section could not be built or sent
    csUnitGone,        // the unit was freed during a pause
};

namespace DLiteCommit {
inline constexpr char SipCallText[]
    = "Configuration changes cannot be applied: SIP call in progress. Please disconnect the SIP call before proceeding.";
inline constexpr char CheckFailedPrefix[] = "Configuration changes cannot be applied: ";
inline constexpr char DisconnectQuestion[]
    = "Changing the configuration will disconnect the active SIP call. Disconnect call and continue?";
inline constexpr char SipServerInvalidText[] = "SIP Server Address is invalid";
inline constexpr char AddressInUsePrefix[]
    = "Configuration changes cannot be applied, because a Unit with the new IP Address: ";
inline constexpr char AddressInUseSuffix[] = " already exists in the Family Tree";
inline constexpr char AuxBaudText[]
    = "Configuration changes cannot be applied, because the Aux Baud Rate for DSP Aux Data cannot exceed 9600";
inline constexpr char ConfirmText[] = "Are you sure you wish to change the configuration?";
inline constexpr char EmulatedText[] = "This unit is emulated and therefore you cannot commit any changes to it.";
inline constexpr char InactiveText[]
    = "The unit is not active, so the configuration changes cannot be applied. They are kept until the unit is "
      "active again.";
inline constexpr char ReadOnlyText[]
    = "The configuration of this unit is shown read-only: changes cannot be applied or reverted.";
inline constexpr char SendFailedPrefix[] = "Configuration changes could not be sent: ";

// Step 7's test of a SIP server address (upper-cased): it holds "SIP:"
// with at least one character after its first occurrence. An address
// without "SIP:" at all is invalid too.
bool SipServerAddressValid(const QByteArray& address);
// Step 11's text for the first invalid pair (RTP, then Aux, then FEC);
// empty when all three pairs are valid (both ports non-zero, From < To).
QByteArray PortRangeError(int rtpFrom, int rtpTo, int auxFrom, int auxTo, int fecFrom, int fecTo);
} // namespace DLiteCommit
