/*
 * Checks a chosen folder for card images and starts their upload to the IP card. Browsing, or
 * confirming a typed path, leads to CheckIPFirmwareFolder, which shows the file sizes and decides
 * whether the update button is enabled. That button's handler then runs a chain of checks and
 * questions, each of which can end the attempt, before it calls Upload. Ask and Upload are
 * replaceable functions set in the constructor. The install function puts the page in the window
 * in place of a placeholder and moves the window's progress label into it.
 */
#include "kova_window/Kova_IP_Firmware_Page.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_Card_Firmware_Upload.h"
#include "kova_window/Kova_Preset_Host.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

TKovaIPFirmwarePage::TKovaIPFirmwarePage(TKova* unit, QLabel* progressLabel, QWidget* parent)
    : QWidget(parent), m_unit(unit), m_progress(progressLabel)
{
    setObjectName(QStringLiteral("tshFirmwareUpdate"));
    auto* layout = new QVBoxLayout(this);
    auto* path = new QGroupBox(QStringLiteral("Path"), this);
    path->setObjectName(QStringLiteral("GroupBox30"));
    auto* pathLayout = new QHBoxLayout(path);
    pathLayout->addWidget(new QLabel(QStringLiteral("Firmware Path :"), path));
    Firmware_Path_EditBox_IP = new QLineEdit(path);
    Firmware_Path_EditBox_IP->setObjectName(QStringLiteral("Firmware_Path_EditBox_IP"));
    pathLayout->addWidget(Firmware_Path_EditBox_IP, 1);
    sbtTextPathOKIP = new QPushButton(QStringLiteral("OK"), path);
    sbtTextPathOKIP->setObjectName(QStringLiteral("sbtTextPathOKIP"));
    sbtTextPathOKIP->setToolTip(QStringLiteral("Confirm firmware path"));
    // Hidden until the path text changes, as there is nothing to confirm before that.
    sbtTextPathOKIP->hide();
    pathLayout->addWidget(sbtTextPathOKIP);
    btnFirmwareIPBrowse = new QPushButton(QStringLiteral(".."), path);
    btnFirmwareIPBrowse->setObjectName(QStringLiteral("btnFirmwareIPBrowse"));
    pathLayout->addWidget(btnFirmwareIPBrowse);
    layout->addWidget(path);

    auto* info = new QGroupBox(QStringLiteral("Upgrade Information"), this);
    info->setObjectName(QStringLiteral("GroupBox31"));
    auto* grid = new QGridLayout(info);
    auto row = [&](int r, const char* caption, const char* name, const char* start) {
        grid->addWidget(new QLabel(QString::fromLatin1(caption), info), r, 0);
        auto* value = new QLabel(QString::fromLatin1(start), info);
        value->setObjectName(QString::fromLatin1(name));
        grid->addWidget(value, r, 1);
        return value;
    };
    Boot_Loader_Size_Label_IP = row(0, "Boot Loader Size :", "Boot_Loader_Size_Label_IP", "?? Bytes");
    Firmware_Image_Size_Label_IP = row(1, "Firmware Image Size :", "Firmware_Image_Size_Label_IP", "?? Bytes");
    Xilinx_Image_Size_Label = row(2, "Xilinx Image Size :", "Xilinx_Image_Size_Label", "?? Bytes");
    Current_File_Label = row(3, "Current Task : ", "Current_File_Label", "Idle..");
    bbtIPFirmwareUpdate = new QPushButton(QStringLiteral("Update Firmware"), info);
    bbtIPFirmwareUpdate->setObjectName(QStringLiteral("bbtIPFirmwareUpdate"));
    // The button starts disabled, since no folder has been checked yet; CheckIPFirmwareFolder sets
    // its state from then on.
    bbtIPFirmwareUpdate->setEnabled(false);
    grid->addWidget(bbtIPFirmwareUpdate, 4, 0, 1, 2, Qt::AlignLeft);
    layout->addWidget(info);
    layout->addStretch();

    connect(btnFirmwareIPBrowse, &QPushButton::clicked, this, &TKovaIPFirmwarePage::btnFirmwareIPBrowseClick);
    connect(Firmware_Path_EditBox_IP, &QLineEdit::textChanged, this, &TKovaIPFirmwarePage::Firmware_Path_EditBox_IPChange);
    connect(sbtTextPathOKIP, &QPushButton::clicked, this, &TKovaIPFirmwarePage::sbtTextPathOKIPClick);
    connect(bbtIPFirmwareUpdate, &QPushButton::clicked, this, &TKovaIPFirmwarePage::bbtIPFirmwareUpdateClick);
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, GetAppName(), text, buttons);
    };
    Upload = [this](TKova* u, int slot, const QByteArray& address, const QString& folder) {
        // window() is looked up when the upload starts, not when the page is built: at that time
        // the page may have no parent and would be its own window. The host is a local object and
        // lives only until UploadCardFirmware returns.
        TKovaCardFirmwareWidgetHost host(window());
        UploadCardFirmware(*u, slot, address, folder, host);
    };
}

void TKovaIPFirmwarePage::CheckIPFirmwareFolder(const QString& folder)
{
    QString dir = folder;
    // One trailing separator is dropped, so "/fw/" becomes "/fw", but a lone "/" is kept because
    // removing it would leave an empty path.
    if (dir.endsWith('\\') || (dir.size() > 1 && dir.endsWith('/')))
        dir.chop(1);
    // Any image found enables the update; the upload itself refuses unless
    // both the firmware and the FPGA image are there (the boot loader is
    // shown but never sent).
    bool found = false;
    const char* const files[] = { "image.bin", "rom.bin", "main.bit" };
    // The labels are in the same order as the file names above, as one index serves both; change
    // the two arrays together.
    QLabel* const labels[] = { Firmware_Image_Size_Label_IP, Boot_Loader_Size_Label_IP, Xilinx_Image_Size_Label };
    for (int i = 0; i < 3; ++i) {
        const QString name = QString::fromLatin1(files[i]);
        QFile f(QDir(dir).filePath(name));
        // An empty path is ruled out first because QDir takes it as the current directory, and
        // images lying there would be reported. Opening the file proves that it can be read, not
        // just that it exists.
        if (!dir.isEmpty() && f.open(QIODevice::ReadOnly)) {
            labels[i]->setText(QStringLiteral("%1 Bytes").arg(f.size()));
            found = true;
        } else {
            labels[i]->setText(QStringLiteral("Unable to locate %1 within directory").arg(name));
        }
    }
    bbtIPFirmwareUpdate->setEnabled(found);
}

void TKovaIPFirmwarePage::btnFirmwareIPBrowseClick()
{
    const QString folder = InModalLoop([&] { return QFileDialog::getExistingDirectory(this,
        QStringLiteral("Select path to Firmware upgrade files..."), Firmware_Path_EditBox_IP->text()); });
    if (folder.isEmpty())
        return;
    // Setting the text also fires textChanged when the path differs, which shows the OK button;
    // the folder is still checked directly below, without waiting for a click on it.
    Firmware_Path_EditBox_IP->setText(folder);
    CheckIPFirmwareFolder(Firmware_Path_EditBox_IP->text());
}

void TKovaIPFirmwarePage::Firmware_Path_EditBox_IPChange()
{
    sbtTextPathOKIP->show();
}

void TKovaIPFirmwarePage::sbtTextPathOKIPClick()
{
    CheckIPFirmwareFolder(Firmware_Path_EditBox_IP->text());
}

void TKovaIPFirmwarePage::bbtIPFirmwareUpdateClick()
{
    using B = QMessageBox;
    // The label belongs to the window rather than to this object, so it is held by a guarded
    // pointer and tested on each use.
    auto setProgress = [this](const QString& text) {
        if (m_progress)
            m_progress->setText(text);
    };
    if (!m_unit || m_unit->RefuseReadOnlyAccess(IPCardFirmwareOperation))
        return;
    // The second question is asked only if the first was answered Yes; any other answer to either
    // one ends the attempt and clears the progress text.
    if (Ask(B::Warning, QStringLiteral("Are you sure you wish to update the IP Transport card with the supplied firmware upgrades?"),
            B::Yes | B::No) != B::Yes
        || Ask(B::Warning, QStringLiteral("Notice this will cause the IP to reboot (loss of transport). Other cards will "
                                          "continue to operate as normal. Are you sure?"),
               B::Yes | B::No) != B::Yes) {
        setProgress(QString());
        return;
    }
    setProgress(QStringLiteral("Connecting to Kova IP Card..."));
    // The card as it runs now: the record it last sent, not edits that
    // have not been committed (an uncommitted address or bus change).
    const int slot = m_unit ? m_unit->GetSelectedSlot() : 0;
    const TKova_IP_Configuration* running = m_unit ? m_unit->Model().ReceivedIPConfiguration(slot) : nullptr;
    if (!running) {
        Console().AddWarning("IP card firmware update refused: the card's configuration has not arrived");
        setProgress(QString());
        return;
    }
    // A copy is taken so that the address used after the next box does not depend on the record
    // still being in place.
    const TKova_IP_Configuration ip = *running;
    if (ip.Bus.OnBus) {
        Ask(B::Critical, QStringLiteral("Could not perform upload, the card must be off-bus before uploading is possible!"),
            B::Ok);
        setProgress(QString());
        return;
    }
    QString folder = Firmware_Path_EditBox_IP->text();
    if (folder.endsWith('\\'))
        folder.chop(1);
    // The address is that of the first port in the received record. The progress text is cleared
    // once Upload returns, whatever the outcome, as no result comes back.
    Upload(m_unit, slot, ip.Ports[0].Address, folder);
    setProgress(QString());
}

void InstallKovaIPFirmwarePage(TKova_Form& form)
{
    // The page takes over the window's progress text from its placeholder page.
    QWidget* placeholder = form.IP_Upload_Progress_Label ? form.IP_Upload_Progress_Label->parentWidget() : nullptr;
    auto* page = new TKovaIPFirmwarePage(form.Unit(), form.IP_Upload_Progress_Label);
    if (form.IP_Upload_Progress_Label) {
        // The window's progress text becomes a child of this page, under its caption.
        form.IP_Upload_Progress_Label->clear();
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("Upload progress : "), page));
        row->addWidget(form.IP_Upload_Progress_Label, 1);
        auto* layout = static_cast<QVBoxLayout*>(page->layout());
        // The page's own layout ends with a stretch, so the row goes in just before it: with path,
        // information and stretch present the index is 2. Inserting the row also makes the page
        // the label's parent, which the deletion of the placeholder below relies on.
        layout->insertLayout(layout->count() - 1, row);
    }
    form.AddPage(TKova_Status_Panel::IPTransport, page, QStringLiteral("Firmware Update"));
    if (QTabWidget* pages = form.PageControl(TKova_Status_Panel::IPTransport); pages && placeholder) {
        // removeTab takes the page out of the tabs but does not delete it, hence the explicit
        // delete. By now the progress label has moved to the new page, otherwise it would be
        // destroyed along with the placeholder.
        pages->removeTab(pages->indexOf(placeholder));
        delete placeholder;
    }
}
