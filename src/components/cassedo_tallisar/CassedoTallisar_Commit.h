#pragma once
// What the commit of a codec unit's edits needs of the operator and of the
// window besides its unit's records: the base's checks, boxes and pumps,
// and the window's preset editors and SIP entry the commit reads (and the
// parts it redraws).
//
// TCassedoTallisar::CommitConfiguration and CommitChanges run on the unit's
// own host, whose window parts are its open window's (ICassedoTallisar_View);
// TCassedoTallisar::CommitWith runs on any host:
//
//   unit.CommitWith(true, host);   // every box through host.Show
#include "base/Unit_Commit_Prompt.h"
#include "cassedo_tallisar/CassedoTallisar_Records.h"

#include <QByteArray>

class TCassedoTallisar_Commit_Host : public TUnit_Commit_Host {
public:
    // The window's preset editors read into presets: false (nothing read)
    // without such an editor. The audio profile editor also answers whether
    // its IMUX choice is shown.
    virtual bool ReadAudioProfileEditor(TAudioProfile& /*profile*/, bool& /*imuxShown*/) const { return false; }
    virtual bool ReadIPProfileEditor(TIPProfile& /*profile*/) const { return false; }
    virtual bool ReadSpeedDialEditor(TISDN_SpeedDial& /*speedDial*/) const { return false; }
    // The SIP address book page's user name text: false (nothing read)
    // without that page.
    virtual bool ReadSipUserName(QByteArray& /*name*/) const { return false; }
    // The IP profile editor shows the profile as the commit clamped it.
    virtual void ShowEditedIPProfile(const TIPProfile& /*profile*/, const TAudioProfile& /*audioProfile*/) { }
    // The "Profile invalid - see hints" button of the IP profile page goes.
    virtual void HideProfileInvalidButton() { }
    // The committed configuration forgets that a transport note was shown.
    virtual void ClearTransportNoteShown() { }
};
