/*
 * Runs firmware uploads, deletion of stored settings and card reboots directly on the unit,
 * without going through the configuration record. Engineer mode decides whether the user sees the
 * single release file or the folder upload with the reboot box. For a folder, a changed path
 * brings up the OK button, whose check finds the files and ticks their boxes, and the upload then
 * sends what is ticked. The delete ticks are shared by the upload and the separate delete button.
 * Questions, messages and transfers can outlast the unit or the page, so the handlers test their
 * pointers again afterwards.
 */
#include "kova_window/Kova_MCU_Firmware_Page.h"
#include "ui/widgets/Modal_Loop.h"

#include "ftp/Unit_Log_Files.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Wait_Cursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using KovaMCUPageText::Latin1;

TKovaMCUFirmwarePage::TKovaMCUFirmwarePage(TKova* unit) : TKovaMCUPage(unit, "TabSheet4")
{
    // Default login, built from the unit's address each time it is needed. It is a public member,
    // so a caller can replace it after construction and before the first transfer.
    FtpOptions = [](const TKova& u) { return UnitFtpOptions(u.IPAddress()); };
    auto* top = new QGridLayout(this);

    gbxReprogramOptions = Group("gbxReprogramOptions", "Re-programme MCU");
    auto* reprogram = new QVBoxLayout(gbxReprogramOptions);
    reprogram->addWidget(Label(gbxReprogramOptions, "( These settings should only be altered upon instruction )"));
    reprogram->addWidget(Label(gbxReprogramOptions, "Re-Programme Options"));
    MCU_Delete_Codec_Settings_CheckBox
        = Check(gbxReprogramOptions, "MCU_Delete_Codec_Settings_CheckBox", "Delete audio codec settings");
    MCU_Delete_MCU_Settings_CheckBox = Check(gbxReprogramOptions, "MCU_Delete_MCU_Settings_CheckBox", "Delete MCU settings");
    MCU_Delete_Transport_Settings_CheckBox
        = Check(gbxReprogramOptions, "MCU_Delete_Transport_Settings_CheckBox", "Delete transport card settings");
    MCU_Delete_IP_Routing_Information_CheckBox = Check(gbxReprogramOptions,
        "MCU_Delete_IP_Routing_Information_CheckBox", "Delete IP routing / SIP information");
    for (QCheckBox* box : { MCU_Delete_Codec_Settings_CheckBox, MCU_Delete_MCU_Settings_CheckBox,
             MCU_Delete_Transport_Settings_CheckBox, MCU_Delete_IP_Routing_Information_CheckBox })
        reprogram->addWidget(box);
    BitBtn2 = Make<QPushButton>(gbxReprogramOptions, "BitBtn2");
    BitBtn2->setText(QStringLiteral("Delete Settings.."));
    reprogram->addWidget(BitBtn2, 0, Qt::AlignLeft);
    top->addWidget(gbxReprogramOptions, 0, 0, 2, 1);

    gbxUpdateFirmware = Group("gbxUpdateFirmware", "Firmware upload path");
    auto* files = new QGridLayout(gbxUpdateFirmware);
    files->addWidget(Label(gbxUpdateFirmware, "Firmware Path :"), 0, 0);
    Firmware_Path_EditBox = LineEdit(gbxUpdateFirmware, "Firmware_Path_EditBox", 32767);
    files->addWidget(Firmware_Path_EditBox, 0, 1, 1, 2);
    auto* browseFolder = Make<QPushButton>(gbxUpdateFirmware, "btnBrowseFirmwarePath");
    browseFolder->setText(QStringLiteral("..."));
    files->addWidget(browseFolder, 0, 3);
    sbtTextPathOKMCU = Make<QPushButton>(gbxUpdateFirmware, "sbtTextPathOKMCU");
    sbtTextPathOKMCU->setText(QStringLiteral("OK"));
    sbtTextPathOKMCU->setToolTip(QStringLiteral("Confirm firmware path"));
    // Stays hidden until the path text changes; see Firmware_Path_EditBoxChange.
    sbtTextPathOKMCU->hide();
    files->addWidget(sbtTextPathOKMCU, 0, 4);
    for (int i = 0; i < KovaFirmwareFileCount; ++i) {
        const TKova_Firmware_File& f = KovaFirmwareFiles[size_t(i)];
        QCheckBox* box = Check(gbxUpdateFirmware, f.CheckBox, f.Caption);
        // A file cannot be ticked until the folder check has found it.
        box->setEnabled(false);
        FileBoxes[size_t(i)] = box;
        SizeLabels[size_t(i)] = Label(gbxUpdateFirmware, "", f.SizeLabel);
        // Five files fill a column pair of box and size label, in rows 1 to 5, since row 6 holds
        // the progress line. Index 7, for example, goes to row 1 + 7 % 5 = 3, with its box in
        // column (7 / 5) * 2 = 2 and its label in column 3.
        files->addWidget(box, 1 + i % 5, (i / 5) * 2);
        files->addWidget(SizeLabels[size_t(i)], 1 + i % 5, (i / 5) * 2 + 1);
    }
    files->addWidget(Label(gbxUpdateFirmware, "Upload progress : "), 6, 0);
    Upload_Progress_Label = Label(gbxUpdateFirmware, IdleText, "Upload_Progress_Label");
    files->addWidget(Upload_Progress_Label, 6, 1, 1, 2);
    bbtUploadFiles = Make<QPushButton>(gbxUpdateFirmware, "bbtUploadFiles");
    bbtUploadFiles->setText(QStringLiteral("Upload Files"));
    bbtUploadFiles->setEnabled(false);
    files->addWidget(bbtUploadFiles, 6, 3);
    top->addWidget(gbxUpdateFirmware, 0, 1);

    gbxUpdateFirmwareViaKVR = Group("gbxUpdateFirmwareViaKVR", "Firmware Update");
    auto* kvr = new QHBoxLayout(gbxUpdateFirmwareViaKVR);
    kvr->addWidget(Label(gbxUpdateFirmwareViaKVR, "Firmware File:"));
    edtFirmwarePackage = LineEdit(gbxUpdateFirmwareViaKVR, "edtFirmwarePackage", 32767);
    kvr->addWidget(edtFirmwarePackage, 1);
    auto* browseFile = Make<QPushButton>(gbxUpdateFirmwareViaKVR, "btnBrowseFirmwarePackage");
    browseFile->setText(QStringLiteral("..."));
    kvr->addWidget(browseFile);
    btnUpdateFirmware = Make<QPushButton>(gbxUpdateFirmwareViaKVR, "btnUpdateFirmware");
    btnUpdateFirmware->setText(QStringLiteral("Update..."));
    kvr->addWidget(btnUpdateFirmware);
    top->addWidget(gbxUpdateFirmwareViaKVR, 2, 1);

    gbxRebootCards = Group("gbxRebootCards", "Force Reboot");
    auto* reboot = new QHBoxLayout(gbxRebootCards);
    reboot->addWidget(Label(gbxRebootCards, "Slot ID"));
    cmbRebootSlotID = Make<QComboBox>(gbxRebootCards, "cmbRebootSlotID");
    // Slots are added in order from 1, so the slot number is the list index plus one.
    // bbtRebootCardClick relies on this.
    for (int slot = 1; slot <= 8; ++slot)
        cmbRebootSlotID->addItem(QString::number(slot));
    reboot->addWidget(cmbRebootSlotID);
    bbtRebootCard = Make<QPushButton>(gbxRebootCards, "bbtRebootCard");
    bbtRebootCard->setText(QStringLiteral("Force Reboot"));
    reboot->addWidget(bbtRebootCard);
    top->addWidget(gbxRebootCards, 1, 1);
    top->setRowStretch(3, 1);

    connect(browseFolder, &QPushButton::clicked, this, [this] {
        const QString folder = InModalLoop([&] { return QFileDialog::getExistingDirectory(this,
            QStringLiteral("Select path to Firmware upgrade files..."), Firmware_Path_EditBox->text()); });
        // A cancelled dialog returns an empty string, and the path already entered is then kept.
        if (!folder.isEmpty())
            Firmware_Path_EditBox->setText(folder);
    });
    connect(browseFile, &QPushButton::clicked, this, [this] {
        const QString file = InModalLoop([&] { return QFileDialog::getOpenFileName(this, QString(), edtFirmwarePackage->text(),
            QString::fromLatin1(ReleaseFileFilter)); });
        if (!file.isEmpty())
            edtFirmwarePackage->setText(file);
    });
    // textChanged fires for typing and for setText alike, so a folder picked with the browse
    // button also has to be confirmed with OK.
    connect(Firmware_Path_EditBox, &QLineEdit::textChanged, this, &TKovaMCUFirmwarePage::Firmware_Path_EditBoxChange);
    connect(sbtTextPathOKMCU, &QPushButton::clicked, this, &TKovaMCUFirmwarePage::sbtTextPathOKMCUClick);
    connect(bbtUploadFiles, &QPushButton::clicked, this, &TKovaMCUFirmwarePage::bbtUploadFilesClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TKovaMCUFirmwarePage::BitBtn2Click);
    connect(btnUpdateFirmware, &QPushButton::clicked, this, &TKovaMCUFirmwarePage::btnUpdateFirmwareClick);
    connect(bbtRebootCard, &QPushButton::clicked, this, &TKovaMCUFirmwarePage::bbtRebootCardClick);
}

// The record is not used, because this page has no configuration settings to show. Only the
// visibility of the groups is set: the release file update and the folder upload replace each
// other, while the delete group is shown in both modes.
void TKovaMCUFirmwarePage::Fill(const TKova_MCU_Configuration&)
{
    gbxUpdateFirmwareViaKVR->setVisible(!EngineerMode);
    gbxUpdateFirmware->setVisible(EngineerMode);
    gbxRebootCards->setVisible(EngineerMode);
    gbxReprogramOptions->setVisible(true);
    KeepReadOnly();
}

void TKovaMCUFirmwarePage::ShowStatus(const QByteArray& text)
{
    Upload_Progress_Label->setText(Latin1(text));
    // Paints at once instead of waiting for the event loop, so the text appears even while a long
    // transfer keeps the program busy.
    Upload_Progress_Label->repaint();
}

void TKovaMCUFirmwarePage::btnUpdateFirmwareClick()
{
    if (!m_unit)
        return;
    const QString file = edtFirmwarePackage->text();
    // isFile also turns down a path that exists but is a folder.
    if (file.isEmpty() || !QFileInfo(file).isFile()) {
        Tell(QMessageBox::Critical, QString::fromLatin1(MissingReleaseText));
        return;
    }
    // The window supplies this function. Calling an empty std::function would throw, so with none
    // set the click does nothing.
    if (OpenFirmwareUpdate)
        OpenFirmwareUpdate(*m_unit, file);
}

void TKovaMCUFirmwarePage::Firmware_Path_EditBoxChange()
{
    sbtTextPathOKMCU->show();
}

// Checks the confirmed folder and sets each file's box and size label from the result. Files that
// were found are enabled and ticked, the others disabled and unticked, so ticks the user changed
// before are overwritten.
void TKovaMCUFirmwarePage::sbtTextPathOKMCUClick()
{
    const TKova_Firmware_Folder found = CheckFirmwareFolder(Firmware_Path_EditBox->text());
    for (int i = 0; i < KovaFirmwareFileCount; ++i) {
        FileBoxes[size_t(i)]->setEnabled(found.Found[size_t(i)]);
        FileBoxes[size_t(i)]->setChecked(found.Found[size_t(i)]);
        SizeLabels[size_t(i)]->setText(Latin1(found.SizeText(i)));
    }
    if (found.UploadEnabled) {
        bbtUploadFiles->setEnabled(true);
        for (QCheckBox* box : { MCU_Delete_Codec_Settings_CheckBox, MCU_Delete_MCU_Settings_CheckBox,
                 MCU_Delete_Transport_Settings_CheckBox, MCU_Delete_IP_Routing_Information_CheckBox })
            box->setEnabled(true);
    }
    // Comes last because the lines above may have enabled boxes that must stay locked in read-only
    // use.
    KeepReadOnly();
}

TKova_Settings_Deletes TKovaMCUFirmwarePage::ChosenDeletes() const
{
    TKova_Settings_Deletes d;
    d.Codec = MCU_Delete_Codec_Settings_CheckBox->isChecked();
    d.Mcu = MCU_Delete_MCU_Settings_CheckBox->isChecked();
    d.Transport = MCU_Delete_Transport_Settings_CheckBox->isChecked();
    d.IPRouting = MCU_Delete_IP_Routing_Information_CheckBox->isChecked();
    return d;
}

void TKovaMCUFirmwarePage::bbtUploadFilesClick()
{
    // The unit is tested before the question and again after it, because it may disappear while
    // the message is open.
    if (!m_unit || !YesTo(QMessageBox::Warning, UploadQuestion) || !m_unit)
        return;
    // The page's choices are copied into the request before the transfer starts, so the upload
    // does not read the widgets while it runs.
    TKova_Firmware_Upload request;
    request.Folder = Firmware_Path_EditBox->text();
    for (int i = 0; i < KovaFirmwareFileCount; ++i)
        request.Checked[size_t(i)] = FileBoxes[size_t(i)]->isChecked();
    request.Deletes = ChosenDeletes();
    request.SizesFile = m_unit->HasFeature(9, 53);
    TKova_Firmware_Progress progress;
    // The page may be destroyed while the upload is running. The guarded pointer then becomes
    // null, and the status function skips the label instead of touching a deleted page.
    QPointer<TKovaMCUFirmwarePage> self(this);
    progress.Status = [self](const QByteArray& text) {
        if (self)
            self->ShowStatus(text);
    };
    progress.Work = FtpWork;
    const TKova_Firmware_Upload_Result result = UploadFirmwareFiles(*m_unit, FtpOptions(*m_unit), request, progress);
    // self must be tested first, because m_unit is a member of the page and cannot be read once
    // the page is gone.
    if (!self || !m_unit)
        return;
    if (!result.Ok) {
        ShowStatus(result.Text());
        return;
    }
    // New control card firmware is followed by a reboot of the unit, after the user has been told.
    // An upload without that file ends with the ready text.
    if (result.ControlCardSent) {
        Tell(QMessageBox::Information, Latin1(McuRebootNotice()));
        if (!self || !m_unit)
            return;
        ShowStatus(RebootingText);
        // Gives the unit a short time to run before the reboot. If Pump returns false or the unit
        // is gone afterwards, no reboot is sent.
        if (!m_unit->Pump(500) || !m_unit)
            return;
        m_unit->Reboot();
    } else {
        ShowStatus(ReadyText);
    }
}

void TKovaMCUFirmwarePage::BitBtn2Click()
{
    // The leading :: makes the name lookup skip the class and its bases and take the text declared
    // outside them.
    if (!m_unit || !YesTo(QMessageBox::Warning, ::DeleteQuestion) || !m_unit)
        return;
    // The lambda is called on the spot to limit the life of the wait cursor object: it is
    // destroyed before the result message opens, so the message does not appear under a busy
    // cursor.
    const TKova_Settings_Delete_Result result = [this] {
        TWait_Cursor busy;
        return DeleteCardSettings(*m_unit, FtpOptions(*m_unit), ChosenDeletes());
    }();
    Tell(result.Ok ? QMessageBox::Information : QMessageBox::Critical,
        QString::fromLatin1(result.Ok ? DeleteCompleteText : DeleteFailedText));
}

void TKovaMCUFirmwarePage::bbtRebootCardClick()
{
    if (!m_unit)
        return;
    // Index 0 is slot 1. With nothing selected the index is -1, which gives slot 0 and is turned
    // down by the range test below.
    const int slot = cmbRebootSlotID->currentIndex() + 1;
    if (slot < 1 || slot > 8) {
        Tell(QMessageBox::Critical, QString::fromLatin1(InvalidSlotText));
        return;
    }
    // The order matters: the question comes first, then the test that the unit is still there, and
    // only then the reboot.
    if (YesTo(QMessageBox::Warning, RebootSlotQuestion) && m_unit)
        ForceCardReboot(*m_unit, slot);
}
