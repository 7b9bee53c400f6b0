/*
 * Creates the control card's pages, puts each in a scroll area on the window's panel and connects
 * them to the window through callbacks. After that one registered fill drives them: it reads the
 * configuration record, hands it to each page and then checks the firmware revision. A revision
 * that is too old brings up a message and closes the view.
 */
#include "kova_window/Kova_MCU_Pages.h"

#include "kova_window/Kova_MCU_Alarm_Pages.h"
#include "kova_window/Kova_MCU_Backup_Page.h"
#include "kova_window/Kova_MCU_Firmware_Page.h"
#include "kova_window/Kova_MCU_Network_Pages.h"
#include "kova_window/Kova_Window.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>

namespace {

void CheckFirmware(TKova_Form& form, TKova& unit, const QByteArray& revision)
{
    const TKova_Mcu_Firmware_Check check = CheckMcuFirmware(revision);
    switch (check.Verdict) {
    // A revision that was not reported is passed over as quietly as a supported one.
    case TKova_Mcu_Firmware_Verdict::NotReported:
    case TKova_Mcu_Firmware_Verdict::Supported:
        return;
    case TKova_Mcu_Firmware_Verdict::TooOld:
        // Outside a view there is nothing to close, so no message appears either.
        if (!unit.Viewing())
            return;
        form.ShowBox(QMessageBox::Critical, QString::fromLatin1(check.Message), QMessageBox::Ok);
        // The view closes once the fill that found it has ended.
        QTimer::singleShot(0, &unit, [u = QPointer<TKova>(&unit)] {
            // The timer runs later from the event loop, when the unit may be gone or its view
            // already closed, so both are tested again.
            if (u && u->Viewing())
                u->CloseView();
        });
        return;
    }
}

} // namespace

TKova_MCU_Pages KovaMCUPages(const TKova_Form& form)
{
    TKova_MCU_Pages pages;
    // findChild searches all levels, so it finds the pages inside their scroll areas, and gives
    // null for a page that is not there.
    pages.Network = form.findChild<TKovaMCUNetworkPage*>();
    pages.Settings = form.findChild<TKovaMCUSettingsPage*>();
    pages.Snmp = form.findChild<TKovaMCUSnmpPage*>();
    pages.Backup = form.findChild<TKovaMCUBackupPage*>();
    pages.Alarms = form.findChild<TKovaMCUAlarmPage*>();
    pages.Diagnostics = form.findChild<TKovaMCUDiagnosticsPage*>();
    pages.Firmware = form.findChild<TKovaMCUFirmwarePage*>();
    return pages;
}

TKova_MCU_Pages InstallKovaMCUPages(TKova_Form& form)
{
    using P = TKova_Status_Panel;
    TKova* unit = form.Unit();
    TKova_MCU_Pages pages;
    pages.Network = new TKovaMCUNetworkPage(unit);
    pages.Settings = new TKovaMCUSettingsPage(unit);
    pages.Snmp = new TKovaMCUSnmpPage(unit);
    pages.Backup = new TKovaMCUBackupPage(unit);
    pages.Alarms = new TKovaMCUAlarmPage(unit);
    // Takes the alarm page as an argument, so that page has to be created first.
    pages.Diagnostics = new TKovaMCUDiagnosticsPage(unit, pages.Alarms);
    pages.Firmware = new TKovaMCUFirmwarePage(unit);
    const std::pair<TKovaMCUPage*, const char*> order[] = { { pages.Network, "Network Configuration" },
        { pages.Settings, "Settings" }, { pages.Snmp, "SNMP Config" }, { pages.Backup, "Backup Configuration" },
        { pages.Alarms, "HW Alarm" }, { pages.Diagnostics, "Diagnostics" }, { pages.Firmware, "Firmware Update" } };
    for (const auto& [page, title] : order) {
        // The callbacks hold the form by reference, so the form must outlive the pages.
        page->Ask = [&form](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
            return form.ShowBox(icon, text, buttons);
        };
        // A page taller than the panel scrolls rather than squeezing its
        // controls.
        auto* scroll = new QScrollArea;
        scroll->setObjectName(page->objectName() + QStringLiteral("_Scroll"));
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setWidgetResizable(true);
        // setWidget makes the scroll area the page's parent and owner; until here the page was
        // created without one.
        scroll->setWidget(page);
        form.AddPage(P::MCU, scroll, QString::fromLatin1(title));
    }

    // The window's FTP progress text is this page's label.
    form.Upload_Progress_Label = pages.Firmware->Upload_Progress_Label;
    pages.Firmware->FtpWork = [&form](qint64 bytes) { form.IdFTPWork(bytes); };
    pages.Firmware->OpenFirmwareUpdate = [&form](TKova& u, const QString& file) {
        // The host may leave this callback unset, and calling an empty std::function would throw.
        if (form.Host().OpenFirmwareUpdate)
            form.Host().OpenFirmwareUpdate(u, file);
    };
    form.OnUnitTime = [settings = pages.Settings](const QDateTime& time) { settings->ShowUnitTime(time); };

    // The control card's fill: every page from the record, then the check
    // of the card's firmware revision.
    form.AddFill(P::MCU, [&form, pages](int) {
        // The unit is asked for at each fill rather than captured. Without a unit or a record the
        // pages keep what they show.
        TKova* u = form.Unit();
        TKova_MCU_Configuration rec;
        if (!u || !u->Model().GetMCUConfiguration(rec))
            return;
        form.activateWindow();
        // The list type is spelled out because the pointers are of different classes, from which
        // no common type would be deduced.
        for (TKovaMCUPage* page : std::initializer_list<TKovaMCUPage*> { pages.Network, pages.Backup, pages.Alarms,
                 pages.Settings, pages.Diagnostics, pages.Snmp, pages.Firmware })
            page->Fill(rec);
        // Comes last, so the pages already show the record when the message appears.
        CheckFirmware(form, *u, rec.FirmwareVersionText);
    });
    return pages;
}
