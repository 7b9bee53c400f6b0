// The System Setup panel's "Firmware" and "Factory Defaults" pages: a folder
// of firmware files scanned and handed to the unit's upload, a system
// release handed to the program's firmware update, and the unit's stored
// configuration files deleted over FTP.
#include "dunmore_lite_window/DunmoreLite_Form.h"

#include "ftp/Unit_File_Deletion.h"
#include "ftp/Unit_Log_Files.h"
#include "platform/System_Info.h"
#include "platform/Wait_Helper.h"
#include "ui/unit_window/Firmware_File_Row.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Wait_Cursor.h"
#include "util/Console.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <algorithm>

namespace {

// Ties one firmware file to the two widgets that show it. Check and Size are object names and must
// match those given in BuildSystemPages, since the widgets are looked up by these strings and
// nothing checks them at compile time.
struct TFirmwareRow {
    const char* Name;  // the file looked for in the folder
    const char* Check; // its tick box
    const char* Size;  // its size label
};

// In the order of TDunmoreLite_Form::TFirmwareFile.
constexpr TFirmwareRow FirmwareRows[TDunmoreLite_Form::FirmwareFileCount] = {
    { "rom.bin", "ckxBootLoader", "labBootLoaderSize" },
    { "image.bin", "ckxMcuImage", "labMcuImageSize" },
    { "main.bit", "ckxXilinxImage", "labXilinxImageSize" },
    { "dsp.bin", "ckxDSPImage", "labDSPImageSize" },
};

} // namespace

// Runs once from the constructor, after BuildPanels has made the controls: each is looked up by
// object name and connected without a null test, so a control renamed there has to be renamed here
// too.
void TDunmoreLite_Form::ConnectFirmwareHandlers()
{
    auto* path = Control<QLineEdit>("Firmware_Path_EditBox");
    auto* confirm = Control<QToolButton>("sbtTextPathOK");
    // textChanged also fires when setText changes the text, so the confirm button appears for a
    // browsed folder as well as for a typed one.
    connect(path, &QLineEdit::textChanged, confirm, &QWidget::show);
    connect(confirm, &QToolButton::clicked, this, [this, path] { ScanFirmwareFolder(path->text()); });
    connect(Control<QPushButton>("btnFirmwarePathBrowse"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::FirmwarePathBrowseClick);
    connect(Control<QPushButton>("bbtUpdateFirmware"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::UpdateFirmwareClick);
    connect(Control<QPushButton>("btnUpgradePkg"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::UpgradePackageClick);
    connect(Control<QPushButton>("btnFirmwarePackageBrowse"), &QPushButton::clicked, this, [this] {
        auto* package = Control<QLineEdit>("edtFirmwarePackage");
        const QString title = QStringLiteral("Select a System Release");
        const QString filter = QStringLiteral("System Release (*.kvr);;All files (*.*)");
        const QString file = ChooseFile
            ? ChooseFile(title, package->text(), filter)
            : InModalLoop([&] { return QFileDialog::getOpenFileName(this, title, package->text(), filter); });
        if (!file.isEmpty())
            package->setText(file);
    });
    connect(Control<QPushButton>("btnDeleteConfigFiles"), &QPushButton::clicked, this,
        &TDunmoreLite_Form::DeleteConfigFilesClick);
    UpdateFirmwareButton();
}

// ---- Firmware ---------------------------------------------------------------------------------

void TDunmoreLite_Form::FirmwarePathBrowseClick()
{
    auto* path = Control<QLineEdit>("Firmware_Path_EditBox");
    const QString title = QString::fromLatin1(FirmwareFolderTitle);
    const QString folder = ChooseFolder
        ? ChooseFolder(title, path->text())
        : InModalLoop([&] { return QFileDialog::getExistingDirectory(this, title, path->text()); });
    // A cancelled dialog gives an empty string; the path and the sizes of the last scan are then
    // left alone.
    if (folder.isEmpty())
        return;
    path->setText(folder);
    ScanFirmwareFolder(folder);
}

void TDunmoreLite_Form::ScanFirmwareFolder(const QString& folder)
{
    // Sizes of an earlier folder must not survive a new scan. A size of 0 stands for a file that
    // is not there: UpdateFirmwareClick refuses to start when all four are 0.
    FirmwareFileSizes.fill(0);
    for (int file = 0; file < FirmwareFileCount; ++file) {
        const TFirmwareRow& row = FirmwareRows[file];
        const QString name = QString::fromLatin1(row.Name);
        FirmwareFileSizes[size_t(file)] = ShowFirmwareFile(Control<QCheckBox>(row.Check), Control<QLabel>(row.Size),
            folder, name, name + QStringLiteral(" - file not found "));
    }
    // What the scan enables, a read-only view keeps disabled.
    if (ReadOnlyNow())
        SweepReadOnly();
}

// Works through its refusals in order: no unit, no file found by the scan, streams still enabled,
// nothing ticked, the operator's No, an emulated unit. Only then does it queue the request; the
// transfer itself runs later.
void TDunmoreLite_Form::UpdateFirmwareClick()
{
    if (!m_unit)
        return;
    if (std::all_of(FirmwareFileSizes.begin(), FirmwareFileSizes.end(), [](qint64 size) { return size == 0; })) {
        platform::Beep();
        ShowBox(QMessageBox::Warning, QString::fromLatin1(NoFirmwareFilesText), QMessageBox::Ok);
        return;
    }
    if (m_unit->IsStreamEnabled()) {
        platform::Beep();
        ShowBox(QMessageBox::Warning, QString::fromLatin1(StreamsEnabledText), QMessageBox::Ok);
        return;
    }
    std::array<bool, FirmwareFileCount> ticked {};
    for (int file = 0; file < FirmwareFileCount; ++file) {
        ticked[size_t(file)] = Control<QCheckBox>(FirmwareRows[file].Check)->isChecked();
        // A file left unticked goes into the request with size 0 as well as a false flag. With
        // only main.bit and dsp.bin ticked, the first two sizes are cleared and the last two keep
        // their scanned values.
        if (!ticked[size_t(file)])
            FirmwareFileSizes[size_t(file)] = 0;
    }
    if (std::none_of(ticked.begin(), ticked.end(), [](bool on) { return on; })) {
        ShowBox(QMessageBox::Warning, QString::fromLatin1(NoFilesSelectedText), QMessageBox::Ok);
        return;
    }
    // m_unit is tested again because the unit may go away while the question is open.
    if (ShowBox(QMessageBox::Warning, QString::fromLatin1(UpdateQuestion), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes
        || !m_unit)
        return;
    TDLite::TFTPFilesRequiredStruct request;
    // The fw indices and the rows of FirmwareRows must stay in the same order, or a tick would
    // send a different file than the one beside it.
    request.BootLoader = ticked[fwBootLoader];
    request.McuImage = ticked[fwMcuImage];
    request.XilinxImage = ticked[fwXilinxImage];
    request.DspImage = ticked[fwDspImage];
    request.BootLoaderSize = FirmwareFileSizes[fwBootLoader];
    request.McuImageSize = FirmwareFileSizes[fwMcuImage];
    request.XilinxImageSize = FirmwareFileSizes[fwXilinxImage];
    request.DspImageSize = FirmwareFileSizes[fwDspImage];
    request.Folder = Control<QLineEdit>("Firmware_Path_EditBox")->text();
    if (m_unit->IsEmulated()) {
        ShowBox(QMessageBox::Warning, QString::fromLatin1(EmulatedFirmwareText), QMessageBox::Ok);
        return;
    }
    QByteArray error;
    // On refusal the reason comes back in error and the button stays enabled, so the operator can
    // try again.
    if (!m_unit->QueueFirmwareUpload(request, &error)) {
        ShowBox(QMessageBox::Warning, QStringLiteral("The firmware upload cannot start: %1.").arg(QString::fromLatin1(error)),
            QMessageBox::Ok);
        return;
    }
    // On again once the transfer has ended (UpdateFirmwareButton).
    Control<QPushButton>("bbtUpdateFirmware")->setEnabled(false);
}

// Called every second by tmrFirmwareUploadCheck, and when a system page is opened, so the button
// comes back by itself about a second after a transfer ends. Each condition vetoes on its own: a
// pending, running or FTP transfer, paused reception, a remote lock or a read-only view.
void TDunmoreLite_Form::UpdateFirmwareButton()
{
    auto* button = Control<QPushButton>("bbtUpdateFirmware");
    if (!button)
        return;
    // A request waiting for the next fast poll, or started and not yet
    // connected, counts as a running transfer.
    button->setEnabled(m_unit && !m_unit->FirmwareUploadPending && !m_unit->FirmwareUploadRunning()
        && !m_unit->IsFtpTransferActive()
        && !m_unit->ReceptionPaused() && !m_unit->RemoteLock() && !ReadOnlyNow());
}

void TDunmoreLite_Form::ShowUploadProgress(const QString& text)
{
    if (auto* label = Control<QLabel>("Upload_Progress_Label"))
        label->setText(text);
}

void TDunmoreLite_Form::UpgradePackageClick()
{
    if (!m_unit)
        return;
    const QString file = Control<QLineEdit>("edtFirmwarePackage")->text();
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        ShowBox(QMessageBox::Critical, QString::fromLatin1(ReleaseMissingText), QMessageBox::Ok);
        return;
    }
    if (Host().OpenFirmwareUpdate)
        Host().OpenFirmwareUpdate(*m_unit, file);
    else
        Console().AddWarning("Firmware update of " + m_unit->IPAddress() + ": no firmware update window to open");
}

// ---- Factory Defaults: the configuration files ------------------------------------------------

const QList<QPair<QByteArray, QByteArray>>& TDunmoreLite_Form::ConfigFiles()
{
    // Built on the first call and shared afterwards, so callers may keep the returned reference.
    // Each of the nine entries pairs "Control" with one file name.
    static const QList<QPair<QByteArray, QByteArray>> files = [] {
        QList<QPair<QByteArray, QByteArray>> list;
        for (const char* name : { "Card01.cfg", "Card06.cfg", "Card08.cfg", "Card09.cfg", "DynPortRanges.cfg",
                 "sipalgopref.cfg", "siplocalusersbook.cfg", "sipserveraddr.cfg", "sipaddrbook.cfg" })
            list.append({ QByteArrayLiteral("Control"), QByteArray(name) });
        return list;
    }();
    return files;
}

void TDunmoreLite_Form::DeleteConfigFilesClick()
{
    // The deletes wait for the unit with the events running: no second run
    // meanwhile.
    if (!m_unit || m_deletingConfigFiles)
        return;
    if (ShowBox(QMessageBox::Question, QString::fromLatin1(DeleteQuestion), QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes
        || !m_unit)
        return;
    // Events run during the deletes, and the window could be bound to another unit meanwhile. The
    // local pointer keeps the whole run on the unit the operator confirmed.
    QPointer<TDLite> unit = m_unit;
    auto* button = Control<QPushButton>("btnDeleteConfigFiles");
    m_deletingConfigFiles = true;
    button->setEnabled(false);
    TUnitFileDeletion result;
    {
        // The cursor and the hold live only in this block, so both have ended before a message box
        // opens.
        TWait_Cursor busy;
        // The unit stays while the deletes wait for it.
        platform::TOwnerHold hold(unit.data());
        const QByteArray address = unit->IPAddress();
        result = DeleteUnitFiles(UnitFtpOptions(address), ConfigFiles(), "Clearing configuration files on " + address);
    }
    platform::Beep();
    // The advice follows only files that were deleted: after a failed
    // connection the unit still holds them all.
    if (!result.Connected)
        ShowBox(QMessageBox::Critical, QString::fromLatin1(FtpConnectionFailedText), QMessageBox::Ok);
    else
        ShowBox(QMessageBox::Warning, QString::fromLatin1(RebootAdviceText), QMessageBox::Ok);
    // Flag and button are released only after the message box is closed, so a second run cannot
    // begin while the result is still shown.
    button->setEnabled(true);
    m_deletingConfigFiles = false;
}
