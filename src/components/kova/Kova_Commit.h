#pragma once
// The commit of one card's edited settings to a Kova rack: the checks that
// may refuse it (in their fixed order, the first failing one ends it with
// nothing sent), the questions the change calls for, and the sending of the
// slot's block and tables in their fixed order with their fixed pauses.
//
// Everything the commit needs of the unit object and its windows comes
// through TKova_Commit_Host, so the whole sequence runs, and is tested,
// against the card model alone.
#include "base/Unit_Commit_Prompt.h"
#include "kova/Kova_Card_Model.h"
#include "kova/Kova_Messages.h"

#include <QByteArray>
#include <QByteArrayList>

class TKova_Commit_Host : public TUnit_Commit_Host {
public:
    // The window's SIP user name and RTP port range checks (no window: none).
    virtual QByteArrayList SipUserErrors(int /*slot*/) const { return {}; }
    virtual QByteArrayList PortRangeErrors(int /*slot*/) const { return {}; }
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
