#pragma once
// The E1/T1 card panel of the Kova window: the card and line options, the
// status page's lamps and line alarms, the performance page's line list,
// export and auto-save, and the two time-slot preview pages with their
// "TSA" buttons. Edits go into the selected slot's record under the
// edit/apply rule; the tile's configure button sends them.
#include "kova/Kova_E1T1_Options.h"
#include "kova_window/Kova_Card_Page.h"
#include "kova_window/Kova_Window.h"
#include "kova/Kova_TSA_Preview.h"

#include <QHash>
#include <QPointer>
#include <array>
#include <functional>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileDialog;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class TTSA_Transport_E1T1;

class TKovaE1T1Panel : public TKovaCardPage<TKova_E1T1_Configuration> {
    Q_OBJECT
public:
    explicit TKovaE1T1Panel(TKova_Form& form);

    // Fills the panel from the selected slot's record (nothing without one).
    void ShowE1T1Configuration();
    void Fill(const e1t1::TRecord& r) override;
    // Lamps, back-up state and GPI tracking of the selected slot's status.
    void ShowE1T1Status(int slot);
    void ShowE1T1PerformanceStatistics();
    // Rebuilds the previews when an allocation page is active, frees them otherwise.
    void E1T1_PageControlChange();
    // Runs the page-change handler through "Status" and back to the active page.
    void RebuildPreviews();

    // Opens the time-slot allocation window for a transport slot, primary
    // or alternate maps: the "TSA" buttons for the selected slot (the window
    // calls RebuildPreviews when it closes) and the codec card's TSA link
    // for the E1/T1 card on its bus. While nothing is set the "TSA" buttons
    // stay disabled and the link opens nothing.
    static std::function<void(TKova& unit, int slot, bool alternate, std::function<void()> closed)>& OpenTSAWindow();

    std::array<bool, 8> GpiInputActive{};   // GPI inputs 1-7

    // Pages.
    QWidget* ClockOptionsPage = nullptr;
    QWidget* DiagnosticsPage = nullptr;
    QWidget* TSAPage = nullptr;
    QWidget* AltTSAPage = nullptr;
    QWidget* CardOptionsPage = nullptr;
    QWidget* BackupPage = nullptr;
    QWidget* TS16Page = nullptr;
    QWidget* PerformancePage = nullptr;

    QLabel* E1T1_Card_Type_Label = nullptr;
    KovaPages::TBusButtons Bus;
    QRadioButton* E1T1_OFF_Bus_RadioButton = nullptr;
    QRadioButton* E1T1_On_Bus_RadioButton = nullptr;
    QRadioButton* E1T1_On_Bus_B_RadioButton = nullptr;
    QLabel* lblDualE1BackupEnabled = nullptr;
    QLabel* E1T1_Xilinx_Code_Version_Label = nullptr;
    QLabel* E1T1_DSP_Code_Version_Label = nullptr;
    QLabel* E1T1_Serial_Number_Label = nullptr;
    QLabel* E1T1_Ext_Clock_Name_Label = nullptr;
    QWidget* E1T1_Line2_Status_Panel = nullptr;
    QLabel* E1T1_Backup_Line_Number_Label = nullptr;
    QLabel* Label152 = nullptr;
    QGroupBox* E1T1_X21_GroupBox = nullptr;

    // Clock.
    std::array<QRadioButton*, 5> ClockRadios{};     // internal 1, 2, loop 1, 2, external
    std::array<QRadioButton*, 4> FailureRadios{};   // internal 1, 2, loop 1, 2 (sources 6, 7, 4, 5)

    // Diagnostics: per line none, local, remote, backplane.
    std::array<std::array<QRadioButton*, 4>, 2> LoopbackButtons{};
    QWidget* E1T1_Line2_Diagnostics_Panel = nullptr;

    // Per line 1-3.
    std::array<QRadioButton*, 3> EsfRadios{}, D4Radios{}, AmiRadios{}, B8zsRadios{};
    std::array<QComboBox*, 3> BuildOutCombos{};
    std::array<QGroupBox*, 3> LineCodeGroups{}, BuildOutGroups{}, SuppressGroups{};
    std::array<QCheckBox*, 3> SuppressChecks{};

    QRadioButton* E1T1_XConnect_Bridging_Mode_Enabled_CheckBox = nullptr;
    QRadioButton* E1T1_XConnect_Bridging_Mode_Disabled_CheckBox = nullptr;
    QGroupBox* gbxAuxMode = nullptr;
    std::array<QRadioButton*, 3> AuxModeRadios{};   // Normal, J.41, Enhanced
    QGroupBox* gbxTXMonitorMode = nullptr;
    QCheckBox* chkEnableTXMonitor = nullptr;
    QGroupBox* gbxAlmForwarding = nullptr;
    QCheckBox* chkAISFwd = nullptr;
    QLabel* lblFastBackupWarning = nullptr;

    QRadioButton* E1T1_Enable_backup_Mode_CheckBox = nullptr;
    QRadioButton* E1T1_Disable_backup_Mode_CheckBox = nullptr;
    QComboBox* E1T1_Backup_Locking_Mode_ComboBox = nullptr;

    // TS16, per line: available, J.41, CAS.
    std::array<std::array<QRadioButton*, 3>, 2> TS16Radios{};

    // Previews.
    std::array<QWidget*, 2> TSAPanels{}, AltTSAPanels{};
    QPointer<TTSA_Transport_E1T1> Line1PreviewView, Line2PreviewView;
    QPushButton* Modify_TSA_button = nullptr;
    QPushButton* Modify_Alt_TSA_button = nullptr;

    // Performance.
    QComboBox* cmbE1T1LineStats = nullptr;
    QPushButton* SaveButton = nullptr;       // "&Save"
    QPushButton* AutoSaveButton = nullptr;   // "&Auto Save"
    // The file dialog (tests replace it): empty when cancelled.
    std::function<QString()> AskSaveFile;
    // The save dialog of the export and the auto-save file: its title,
    // filters and the "CSV" extension a name without one gets.
    static void SetUpSaveDialog(QFileDialog& dialog);
    void SaveClick();
    void AutoSaveClick();
    // The performance refresh's second step, 1000 ms after the click.
    QTimer PerformanceRequestTimer;

    // Lamps by name.
    QLabel* Lamp(const QString& name) const { return m_lamps.value(name); }

private:
    void BuildStatus();
    void BuildClock();
    void BuildDiagnostics();
    void BuildCardOptions();
    void BuildBackup();
    void BuildTS16();
    void BuildPreviewPages();
    void BuildPerformance();
    QLabel* AddLamp(QWidget* parent, const QString& name, const QString& text, const QColor& colour);
    void ShowLamp(const QString& name, bool on);
    void ShowLamps(std::initializer_list<const char*> names, bool on);
    bool Loading() const;
    // The window's unit is gone or going, or has left the window (checked
    // after a box, whose loop may have seen any of that).
    bool UnitGone() const;
    void SetLoading(bool on);
    int Slot() const;
    bool Feature(int feature) const;
    void ClockChanged(int source, bool external);
    void LoopbackChosen();
    void BusChosen(int bus);
    void TS16Chosen(int line, uint8_t use);
    void AuxModeChosen(uint8_t mode);
    void ShowClockLamps(const e1t1::TRecord& r);
    void SetPage(QWidget* page, const QString& title, bool visible);
    void PerformanceRefresh();
    void PerformanceRequest();
    tsa::TTSA_Preview_Input PreviewInput(const e1t1::TRecord& e, bool alternate) const;
    void SetPreview(int line, QWidget* panel, const tsa::TTSA_Transport_Model& model);

    TKova_Form& m_form;
    QHash<QString, QLabel*> m_lamps;
};

// Builds the E1/T1 panel's pages into the window.
void InstallKovaE1T1Pages(TKova_Form& form);
// The window's E1/T1 panel (nullptr before installation).
TKovaE1T1Panel* KovaE1T1Panel(const TKova_Form& form);
