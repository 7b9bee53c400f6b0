#pragma once
// The control card panel's settings pages, installed into the Kova window:
// "Network Configuration", "Settings", "SNMP Config", "Backup
// Configuration", "HW Alarm", "Diagnostics" and "Firmware Update", and the
// fill that writes them all from the control card's configuration record
// and checks the card's firmware revision.
class TKova_Form;
class TKovaMCUNetworkPage;
class TKovaMCUSettingsPage;
class TKovaMCUSnmpPage;
class TKovaMCUBackupPage;
class TKovaMCUAlarmPage;
class TKovaMCUDiagnosticsPage;
class TKovaMCUFirmwarePage;

struct TKova_MCU_Pages {
    TKovaMCUNetworkPage* Network = nullptr;
    TKovaMCUSettingsPage* Settings = nullptr;
    TKovaMCUSnmpPage* Snmp = nullptr;
    TKovaMCUBackupPage* Backup = nullptr;
    TKovaMCUAlarmPage* Alarms = nullptr;
    TKovaMCUDiagnosticsPage* Diagnostics = nullptr;
    TKovaMCUFirmwarePage* Firmware = nullptr;
};

// Adds the pages to the control card panel and its fill to the window.
TKova_MCU_Pages InstallKovaMCUPages(TKova_Form& form);
// The pages of a window (all null before the install).
TKova_MCU_Pages KovaMCUPages(const TKova_Form& form);
