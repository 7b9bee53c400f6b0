#pragma once
// The control card's "Status" page: the rack's alarm lamps, backup state,
// frame temperature, board texts, preset state and the rack's clock. It
// only shows; the unit's status replies, the control card's fill and the
// window's clock timer write it through the Show operations.
#include <QPointer>
#include <QWidget>

class QDateTime;
class QGroupBox;
class QLabel;
#include "kova/Kova_Object.h"
class TStatusIndicator;

class TKovaControlCardStatusPage : public QWidget {
    Q_OBJECT
public:
    explicit TKovaControlCardStatusPage(TKova* unit, QWidget* parent = nullptr);

    // On every status reply of the rack: the alarm lamps, and with the
    // control card's record the temperature and the backup state.
    void ShowMCUStatus();
    // From the control card's fill: revision, serial number, preset state
    // and remote preset, then the preset name (nothing without the record).
    void ShowBoardStatus();
    // The preset name line; also when the preset names arrive or go.
    void ShowPresetName();
    // The window's clock tick: the rack's running date and time.
    void ShowUnitDateTime(const QDateTime& time);
    void ShowUnitClock();

    TKova* Unit() const { return m_unit; }

private:
    QPointer<TKova> m_unit;
    TStatusIndicator* MCU_Critical_Alarm_Status;
    TStatusIndicator* MCU_Major_Alarm_Status;
    TStatusIndicator* MCU_Minor_Alarm_Status;
    TStatusIndicator* MCU_Fan_Alarm_Status;
    TStatusIndicator* PSU_A_Alarm_Status;
    TStatusIndicator* PSU_B_Alarm_Status;
    QLabel* lblMCUBackup;
    TStatusIndicator* Backup_Alarm_Status;
    QLabel* MCU_Card_Code_Version_Label;
    QLabel* MCU_Card_Serial_Number_Label;
    QLabel* Frame_Temperature_Label;
    TStatusIndicator* MCU_Preset_Status;
    QLabel* lbPresetID;
    QLabel* lblPresetName;
    QGroupBox* grbRemotePresets;
    TStatusIndicator* MCU_Remote_Preset_Enabled;
    QLabel* lblRemotePresetNo;
    QGroupBox* gbxUnitDateTime;
    QLabel* lblUnitDateTime;
};
