#pragma once
// The IP card panel's "Firmware Update" page: the operator picks a folder
// of image files; after two questions and a check that the card is off the
// TDM bus the images go straight to the card over UDP. The bus check and
// the card's address come from the record the card last sent, never from
// edits that have not been committed.
#include "kova/Kova_Object.h"
#include "ui/widgets/Modal_Loop.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class TKova_Form;

class TKovaIPFirmwarePage : public QWidget {
    Q_OBJECT
public:
    TKovaIPFirmwarePage(TKova* unit, QLabel* progressLabel, QWidget* parent = nullptr);

    // Shows the sizes of the three image files and enables the update
    // button when the firmware (image.bin) and FPGA (main.bit) images are
    // both there.
    void CheckIPFirmwareFolder(const QString& folder);
    void btnFirmwareIPBrowseClick();
    void Firmware_Path_EditBox_IPChange();
    void sbtTextPathOKIPClick();
    void bbtIPFirmwareUpdateClick();

    QLineEdit* Firmware_Path_EditBox_IP;
    QPushButton* btnFirmwareIPBrowse;
    QPushButton* sbtTextPathOKIP;
    QLabel* Boot_Loader_Size_Label_IP;
    QLabel* Firmware_Image_Size_Label_IP;
    QLabel* Xilinx_Image_Size_Label;
    QLabel* Current_File_Label;
    QPushButton* bbtIPFirmwareUpdate;

    // Shows a box and answers the button pressed; tests answer here.
    TMessageBoxFunction Ask;
    // Runs the upload (tests replace it): unit, slot, card address, folder.
    std::function<void(TKova*, int, const QByteArray&, const QString&)> Upload;

private:
    QPointer<TKova> m_unit;
    QPointer<QLabel> m_progress;
};

void InstallKovaIPFirmwarePage(TKova_Form& form);
