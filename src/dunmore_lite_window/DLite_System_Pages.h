#pragma once
// The System Setup panel of the Dunmore Lite window (slot 9): its status
// page (the unit's revisions, serial number, MAC address and features) is a
// record page over the system-control record whose rows also lay out the
// SNMP Settings page's traps. The Firmware and Factory Defaults pages are
// the window's own (DunmoreLite_Firmware_Page.cpp).
#include "dunmore_lite_window/DLite_Record_Page.h"

class QGroupBox;

class TDLite_System_Page : public TDLite_Record_Page<TDLite_MCU_Configuration> {
public:
    explicit TDLite_System_Page(const TDLite_Pages_Host& host);

    // The "Features Enabled" box of the status page.
    QGroupBox* Features = nullptr;
    // The SNMP Settings page the panel shows after this one.
    QWidget* Snmp = nullptr;

    // The system-control record (when there is one) and the IP card's FPGA
    // revision (when it has one).
    void FillPanel();

protected:
    void Shown(const TDLite_MCU_Configuration& rec) override;
};
