#pragma once
// What a Dunmore Lite unit (TDLite) asks of the one window that shows it.
// The model names no widget: the window library implements this interface
// and the unit drives it. A fill asks the window to write a card panel from
// the unit's pending records; the window's record pages read them, and ask
// the unit's rules (what is shown and offered given a record).
#include "base/Unit_View.h"

#include <QString>
#include <QStringList>

class TDLite;

class IDLite_View : public virtual IUnit_View {
public:
    // The unit the window shows now (null: none).
    virtual TDLite* ShownUnit() const = 0;
    // Shows another unit in the same window.
    virtual void BindUnit(TDLite& unit) = 0;
    // Brings the window to the front (a fill's first step).
    virtual void FocusWindow() { }
    // Hides the four card panels and shows the one of Slot (1, 6, 8, 9),
    // on Page of its page control when Page is 0 or more.
    virtual void ShowCardPanel(int /*slot*/, int /*page*/) { }
    // The card slot whose panel is shown (0: none).
    virtual int ShownSlot() const { return 0; }
    // The caption of the page shown on the IP panel's page control.
    virtual QString IPPageShown() const { return QString(); }
    // The automatic statistics refresh box is ticked.
    virtual bool AutoRefreshTicked() const { return true; }
    // The Performance Monitoring timer runs (statistics refresh) or not.
    virtual void EnableStatisticsRefresh(bool /*on*/) { }
    virtual void SetSipStatsTimer(bool /*on*/) { }
    // The "Features Enabled" box.
    virtual void ShowFeatures(quint32 /*featureWord*/) { }
    virtual void HideFeatures() { }
    // The IP reconfiguration countdown (0 hides it).
    virtual void ShowReconfigCountdown(int /*count*/) { }
    // The front-panel tile: made (and selected on the system tile), freed,
    // told to select a tile.
    virtual void CreateFrontPanelTile() { }
    virtual void FreeFrontPanelTile() { }
    virtual void SelectTile(int /*slot*/) { }
    // Writes the card panel of Slot from the unit's pending records (the
    // unit's fill runs it under the loading flag).
    virtual void FillPanel(int /*slot*/) { }
    // Writes the SIP port ranges from the unit's.
    virtual void ShowPortRanges() { }
    // The IP panel was shown: the packet size of the pending IP record
    // shown again (its list was rebuilt), and the large sequence error
    // lamp shown or not.
    virtual void ShowPacketSize() { }
    virtual void ShowSequenceErrorLamp(bool /*shown*/) { }
    // An apply corrected a value out of range: the control shows the
    // value sent.
    virtual void ShowCorrectedText(const char* /*control*/, const QString& /*text*/) { }
    // The packet sizes route 1 offers.
    virtual void SetPacketSizes(const QStringList& /*sizes*/) { }
    // A SIP line's lamp (state as TSipStatusIndication) and its hint, and
    // whether its user list is enabled; false when the line has no lamp.
    virtual bool ShowSipLine(int /*line*/, int /*state*/, const QString& /*hint*/, bool /*listEnabled*/)
    {
        return false;
    }
    // An error box (OK) shown to the operator.
    virtual void ShowError(const QString& /*text*/) { }
    // The statistics refresh interval and the automatic refresh choice the
    // window opens with.
    virtual void SetStatisticsInterval(int /*ms*/, bool /*autoRefresh*/) { }
    // The window's title label.
    virtual void SetTitle(const QString& /*text*/) { }
    // A status reply was stored: lamps and the front panel follow.
    virtual void ShowUnitStatus() { }
    // The front panel's apply and revert buttons (shown while edits wait).
    virtual void ShowApplyButtons(bool /*shown*/) { }
    virtual bool ApplyButtonsShown() const { return false; }
    // Enables the receive and route 1 transmit check boxes again.
    virtual void EnableStreamCheckBoxes() { }
    // The firmware upload's steps ("Connecting to unit...", "Uploaded N Bytes", ...).
    virtual void ShowUploadProgress(const QString& /*text*/) { }
};
