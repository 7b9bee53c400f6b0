#pragma once
// "Firmware Upgrade": sends one firmware package to one unit of the older
// families (a Zenthar unit or a Tallisar, Cassedo, Pellaro or Mivane codec).
// The opener sets the fields, fills the labels (ShowPackage) and shows it
// modally; "Update" checks the package against the unit, asks about a
// downgrade, uploads the images with their size list on the program's
// progress window (through its one adapter, TUpload_Progress), and reboots
// the unit. A failed transfer closes the
// progress window, shows the failure, and leaves the unit running its
// firmware.
#include "firmware/Firmware_Release.h"
#include "settings/Unit_Types.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDialog>
#include <QPointer>

#include <memory>

class QLabel;
class QPushButton;
class IUnitUploadProgress;
class TAbstractQelUnit;
class TProgress_Form;

class TFirmwareUpgQvcQzn_Form : public QDialog {
    Q_OBJECT
public:
    explicit TFirmwareUpgQvcQzn_Form(QWidget* parent = nullptr);
    ~TFirmwareUpgQvcQzn_Form() override;

    std::unique_ptr<TFirmwarePackage> Package;
    QPointer<TAbstractQelUnit> Unit;
    // The unit's open configuration window (null: none); its "Update..."
    // button is disabled and its rebooting label shown at the reboot.
    QPointer<QWidget> UnitWindow;
    qint64 TotalBytes = 0;
    qint64 DoneBytes = 0;
    int FileCount = 0;
    int FileIndex = 0;

    // The boxes the dialog shows (tests answer them).
    TMessageBoxFunction Box;
    // The progress window of the upload (the program's by default).
    TProgress_Form* Progress = nullptr;

    // The labels from Package.
    void ShowPackage();
    void btnUpdateClick();
    // How the last "Update" ended: empty when the unit was rebooted,
    // otherwise why not.
    QByteArray LastFailure;

    QLabel* lblContents;
    QLabel* lblVersion;
    QLabel* lblType;
    QWidget* pnlSubType;
    QLabel* lblSubType;
    QPushButton* btnUpdate;
    QPushButton* btnCancel;

protected:
    void showEvent(QShowEvent* event) override;

private:
    TProgress_Form* ProgressWindow();
    // "Uploading Firmware (File N of FileCount)...".
    QByteArray FileText(int fileIndex) const;
    void FtpWork(IUnitUploadProgress& progress, int fileIndex, qint64 doneBytes);
    void ShowRebootingOnUnitWindow();
    int m_barScale = 1;
};
