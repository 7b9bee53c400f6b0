/*
 * Shows a firmware package's details in a modal dialog and, on Update, sends the package to one
 * unit and reboots it. The caller sets the unit and package and has ShowPackage fill the labels;
 * the click handler then takes a plan from PlanUpgrade and goes through refusal, question,
 * emulation, upload and reboot in that order. Each early exit leaves its reason in LastFailure.
 * The dialog is accepted after failures as well as after success, so the result code alone doesn't
 * tell them apart: an empty LastFailure after the click does.
 */
#include "firmware_window/FirmwareUpgQvcQzn_Form.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Folder_Firmware_Upload.h"
#include "firmware/Package_Firmware_Upload.h"
#include "platform/System_Info.h"
#include "platform/Wait_Helper.h"
#include "ui/widgets/Progress_Form.h"
#include "ui/widgets/Upload_Progress.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace {

QLabel* ValueLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

} // namespace

TFirmwareUpgQvcQzn_Form::TFirmwareUpgQvcQzn_Form(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("FirmwareUpgQvcQzn_Form"));
    setWindowTitle(QStringLiteral("Firmware Upgrade"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    lblContents = ValueLabel(this, "lblContents");
    lblVersion = ValueLabel(this, "lblVersion");
    lblType = ValueLabel(this, "lblType");
    form->addRow(QStringLiteral("Contents:"), lblContents);
    form->addRow(QStringLiteral("Version:"), lblVersion);
    form->addRow(QStringLiteral("Type:"), lblType);
    column->addLayout(form);
    // The sub type row has a widget of its own so that caption and value hide together; zero
    // margins keep it from being indented against the rows above.
    pnlSubType = new QWidget(this);
    pnlSubType->setObjectName(QStringLiteral("pnlSubType"));
    auto* subType = new QFormLayout(pnlSubType);
    subType->setContentsMargins(0, 0, 0, 0);
    lblSubType = ValueLabel(pnlSubType, "lblSubType");
    subType->addRow(QStringLiteral("Sub Type:"), lblSubType);
    column->addWidget(pnlSubType);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    btnUpdate = new QPushButton(QStringLiteral("Update"), this);
    btnUpdate->setObjectName(QStringLiteral("btnUpdate"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnUpdate);
    buttons->addWidget(btnCancel);
    column->addLayout(buttons);
    connect(btnUpdate, &QPushButton::clicked, this, &TFirmwareUpgQvcQzn_Form::btnUpdateClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    Box = MessageBoxFunction(this);
}

TFirmwareUpgQvcQzn_Form::~TFirmwareUpgQvcQzn_Form() = default;

void TFirmwareUpgQvcQzn_Form::showEvent(QShowEvent* event)
{
    btnUpdate->setText(QStringLiteral("Update"));
    QDialog::showEvent(event);
}

// Neither the constructor nor showEvent calls this, so a newly set Package appears only after
// another call. Without a package, a default-constructed info is displayed.
void TFirmwareUpgQvcQzn_Form::ShowPackage()
{
    const TFirmwarePackageInfo info = Package ? Package->Info : TFirmwarePackageInfo();
    lblContents->setText(QString::fromLatin1(info.ContentDescription));
    lblVersion->setText(QString::fromLatin1(info.Version));
    lblType->setText(QString::fromLatin1(info.UnitType));
    lblSubType->setText(QString::fromLatin1(info.SubType));
    pnlSubType->setVisible(!info.SubType.isEmpty());
}

// A window supplied in Progress takes precedence. Otherwise one is created without a parent on
// first need and reused by later uploads.
TProgress_Form* TFirmwareUpgQvcQzn_Form::ProgressWindow()
{
    if (Progress)
        return Progress;
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    return Progress_Form;
}

void TFirmwareUpgQvcQzn_Form::btnUpdateClick()
{
    using namespace package_upload;
    LastFailure.clear();
    // With no Box set, this answers NoButton, which the question below treats like No.
    auto show = [this](QMessageBox::Icon icon, const QByteArray& text, QMessageBox::StandardButtons buttons) {
        platform::Beep();
        return Box ? Box(icon, QString::fromLatin1(text), buttons) : QMessageBox::NoButton;
    };
    auto stop = [this](const QByteArray& why) {
        LastFailure = why;
        accept();
    };
    if (!Unit || !Package) {
        stop("no unit or no package");
        return;
    }
    const TUpgradePlan plan = PlanUpgrade(*Unit, Unit->QelUnitType(), *Package);
    // A refusal with KeepOpen records the reason but leaves the dialog open for another try; other
    // refusals close it through stop.
    if (plan.Outcome == TUpgradePlan::Refused) {
        show(plan.Warning ? QMessageBox::Warning : QMessageBox::Critical, plan.Message, QMessageBox::Ok);
        if (plan.KeepOpen)
            LastFailure = plan.Message;
        else
            stop(plan.Message);
        return;
    }
    TotalBytes = plan.TotalBytes;
    FileCount = plan.FileCount();
    DoneBytes = 0;
    // Only an explicit Yes goes on. The question comes before the emulation check, so an emulated
    // unit's plan may ask it too.
    if (!plan.Question.isEmpty() && show(QMessageBox::Question, plan.Question, QMessageBox::Yes | QMessageBox::No)
            != QMessageBox::Yes) {
        stop("the operator kept the unit's firmware");
        return;
    }
    if (plan.Emulated) {
        show(QMessageBox::Warning, EmulatedText, QMessageBox::Ok);
        stop(EmulatedText);
        return;
    }
    FileIndex = 0;
    // The bar counts bytes, in steps large enough for its range.
    m_barScale = int(TotalBytes / std::numeric_limits<int>::max()) + 1;
    // The program's progress window, its Cancel shown disabled; hidden
    // again on every way out.
    TUpload_Progress progress(*ProgressWindow(),
        TUpload_Progress::TOptions { .Cancel = true, .CancelDisabled = true, .Hourglass = false });
    progress.Begin(int(TotalBytes / m_barScale));
    progress.SetOperationText(FileText(1));
    QByteArray error;
    // The callback holds a reference to the local progress object, so it must not be called after
    // this function returns.
    const bool sent = UploadImages(
        *Unit, plan,
        [this, &progress](int fileIndex, int, qint64 doneBytes) { FtpWork(progress, fileIndex, doneBytes); }, &error);
    // Unit is tested again because it can become null during the upload; the reboot below
    // dereferences it. An empty error text is reported as a removed unit.
    if (!sent || !Unit) {
        // Nothing more goes to the unit: it keeps running its firmware.
        progress.End();
        const QByteArray why = error.isEmpty() ? QByteArray("the unit was removed") : error;
        show(QMessageBox::Critical,
            "The firmware upload failed: " + why + "\r\nThe unit has not been rebooted.", QMessageBox::Ok);
        stop(why);
        return;
    }
    DoneBytes = TotalBytes;
    // The unit's window is changed before the reboot is requested, so its upgrade button is
    // already disabled by then.
    ShowRebootingOnUnitWindow();
    progress.SetOperationText(RebootingText);
    TFolderFirmwareUpload::RebootAfterUpload(*Unit);
    progress.End();
    accept();
}

// Relies on FileCount having been set from the plan. With three files, index 1 gives "Uploading
// Firmware (File 1 of 3)...".
QByteArray TFirmwareUpgQvcQzn_Form::FileText(int fileIndex) const
{
    return "Uploading Firmware (File " + QByteArray::number(fileIndex) + " of " + QByteArray::number(FileCount)
        + ")...";
}

void TFirmwareUpgQvcQzn_Form::FtpWork(IUnitUploadProgress& progress, int fileIndex, qint64 doneBytes)
{
    FileIndex = fileIndex;
    // Uses the same divisor as the range given to Begin, so the full byte count lands exactly on
    // the bar's end. At scale 3, 3000000000 bytes become position 1000000000.
    progress.SetPosition(int(doneBytes / m_barScale));
    progress.SetOperationText(FileText(FileIndex));
}

// Finds the widgets by object name, so renaming either one in the unit's window makes its step
// silently do nothing. The window itself is optional.
void TFirmwareUpgQvcQzn_Form::ShowRebootingOnUnitWindow()
{
    if (!UnitWindow)
        return;
    if (auto* button = UnitWindow->findChild<QPushButton*>(QStringLiteral("btnUpgradePkg")))
        button->setEnabled(false);
    if (auto* label = UnitWindow->findChild<QLabel*>(QStringLiteral("lblFWUploadRebooting"))) {
        label->setText(QString::fromLatin1(TFolderFirmwareUpload::RebootingText));
        label->show();
    }
}
