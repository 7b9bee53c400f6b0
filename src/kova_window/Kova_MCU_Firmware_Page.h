#pragma once
// The control card's "Firmware Update" page: the release file handed to the
// program's firmware update (outside engineer mode); in engineer mode the
// FTP upload of single firmware files from a folder and the forced card
// reboot; always the deletion of stored card settings ("Re-programme
// MCU"). These act at once; nothing waits for the configure button.
#include "kova/Kova_MCU_Firmware.h"
#include "kova_window/Kova_MCU_Page.h"

class TKovaMCUFirmwarePage : public TKovaMCUPage {
    Q_OBJECT
public:
    explicit TKovaMCUFirmwarePage(TKova* unit);
    void Fill(const TKova_MCU_Configuration& rec) override;

    void btnUpdateFirmwareClick();
    void Firmware_Path_EditBoxChange();
    void sbtTextPathOKMCUClick();
    void bbtUploadFilesClick();
    void BitBtn2Click();
    void bbtRebootCardClick();

    // The main window's firmware update for this unit and release file.
    std::function<void(TKova& unit, const QString& releaseFile)> OpenFirmwareUpdate;
    // The window's FTP work event (bytes moved).
    std::function<void(qint64 bytes)> FtpWork;
    // The FTP login of the rack (tests point it elsewhere).
    std::function<TFtpOptions(const TKova& unit)> FtpOptions;

    QGroupBox* gbxReprogramOptions;
    QCheckBox* MCU_Delete_Codec_Settings_CheckBox;
    QCheckBox* MCU_Delete_MCU_Settings_CheckBox;
    QCheckBox* MCU_Delete_Transport_Settings_CheckBox;
    QCheckBox* MCU_Delete_IP_Routing_Information_CheckBox;
    QPushButton* BitBtn2;
    QGroupBox* gbxUpdateFirmware;
    QLineEdit* Firmware_Path_EditBox;
    QPushButton* sbtTextPathOKMCU;
    std::array<QCheckBox*, KovaFirmwareFileCount> FileBoxes {};
    std::array<QLabel*, KovaFirmwareFileCount> SizeLabels {};
    QLabel* Upload_Progress_Label;
    QPushButton* bbtUploadFiles;
    QGroupBox* gbxUpdateFirmwareViaKVR;
    QLineEdit* edtFirmwarePackage;
    QPushButton* btnUpdateFirmware;
    QGroupBox* gbxRebootCards;
    QComboBox* cmbRebootSlotID;
    QPushButton* bbtRebootCard;

private:
    TKova_Settings_Deletes ChosenDeletes() const;
    void ShowStatus(const QByteArray& text);
    bool m_deleteBoxesEnabled = false;
};
