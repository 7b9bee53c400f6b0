/*
 * Ties the codec unit to its widgets: registers the opener for its window and fills the hook table
 * through which the Connection Wizard is made, shown, measured and closed.
 * RegisterCassedoTallisarWindows captures a copy of the host, and the Create hook later passes it
 * to CreateWizard. The other wizard hooks get the wizard as an interface, turn it back into the
 * form and act on its frame. UnregisterCassedoTallisarWindows has to run before the host's area
 * goes, because the hooks keep pointing to it.
 */
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"

#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/Speed_Connect_Form.h"
#include "ui/hierarchy/Unit_Popup_Menu.h"
#include "ui/unit_window/Unit_Window_Frame.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Work_Area.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// The wizard's window: its frame in the work area, or the form itself.
QWidget* WizardWindow(TfrmQVSpeedConnect* form)
{
    // A form without a parent, or with another kind of parent, is its own window. Acting on a
    // framed form directly would leave its frame behind.
    auto* frame = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    return frame ? static_cast<QWidget*>(frame) : form;
}

TfrmQVSpeedConnect* WizardForm(ICassedoTallisar_Wizard_View& wizard)
{
    // Null when the view is not this form, so each hook checks the result before using it.
    return dynamic_cast<TfrmQVSpeedConnect*>(&wizard);
}

void BringWizardToFront(TfrmQVSpeedConnect* form)
{
    ShowInFront(WizardWindow(form));
}

// Makes the unit's Connection Wizard in the work area (client width - 4 x
// height - 68, or the size of the unit window it replaces), in front, bound
// to the unit. It stays in front of the work area's other windows.
ICassedoTallisar_Wizard_View* CreateWizard(TCassedoTallisar& unit, const TUnit_Window_Host& host, QSize size)
{
    auto* form = new TfrmQVSpeedConnect;
    if (host.Area) {
        // The area wraps the form in a frame, which becomes the form's parent; WizardWindow relies
        // on that.
        QMdiSubWindow* frame = host.Area->addSubWindow(form, Qt::SubWindow | Qt::FramelessWindowHint);
        // A box of the wizard may be open when it closes.
        DeleteOnCloseAfterLoops(frame);
        // A viewport of 1000 x 700 gives a default of 996 x 632.
        const QSize area = host.Area->viewport()->size();
        if (size.isEmpty())
            size = QSize(area.width() - 4, area.height() - 68);
        // In an area only 50 high the default height would be -18; the lower bound makes it 1.
        frame->setGeometry(0, 0, qMax(size.width(), 1), qMax(size.height(), 1));
        // With the form as context, Qt drops this connection when the form is destroyed, so
        // neither captured pointer is used after that.
        QObject::connect(host.Area, &QMdiArea::subWindowActivated, form, [form, frame](QMdiSubWindow* activated) {
            // Another wizard may come in front of this one.
            if (activated && activated != frame && !qobject_cast<TfrmQVSpeedConnect*>(activated->widget()))
                form->FormDeactivate();
        });
    } else {
        DeleteOnCloseAfterLoops(form);
    }
    // Bound before it shows: its machines start on the unit's calls.
    form->SetUnit(&unit);
    form->SetTitle(QString::fromLatin1(unit.UnitCaption()));
    BringWizardToFront(form);
    form->SetUnitModel(unit.QelUnitType());
    // A link state other than 0 counts as busy.
    form->ShowFrontPanelBusy(unit.Status().GetLinkState() != 0);
    return form;
}

} // namespace

void RegisterCassedoTallisarWindows(TUnit_Window_Host host)
{
    RegisterUnitWindow(TUnitFamily::CassedoTallisar, host,
        [](TAbstractQelUnit& unit, const TUnit_Window_Host& host) -> TUnit_Window_Frame* {
            // A unit of another class gives null, and no window is made.
            auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
            return codec ? new TCassedoTallisar_Form(*codec, host) : nullptr;
        });
    TCassedoTallisar_Wizard::TWizardFormHooks& hooks = TCassedoTallisar_Wizard::WizardFormHooks();
    hooks.Create = [host](TCassedoTallisar& unit, QSize size) { return CreateWizard(unit, host, size); };
    // The size of the frame around the unit's window, or of the window itself when it has no
    // parent. With no window the size is empty, for which CreateWizard takes its default.
    hooks.WindowSize = [] {
        auto* window = dynamic_cast<TUnit_Window_Frame*>(TCassedoTallisar::UnitWindow());
        QWidget* frame = window && window->parentWidget() ? window->parentWidget() : window;
        return frame ? frame->size() : QSize();
    };
    hooks.SetConnectionType = [](ICassedoTallisar_Wizard_View& wizard, int type) {
        if (TfrmQVSpeedConnect* form = WizardForm(wizard))
            form->SetConnectionType(type);
    };
    hooks.BringToFront = [](ICassedoTallisar_Wizard_View& wizard) {
        if (TfrmQVSpeedConnect* form = WizardForm(wizard))
            BringWizardToFront(form);
    };
    hooks.IsShown = [](ICassedoTallisar_Wizard_View& wizard) {
        TfrmQVSpeedConnect* form = WizardForm(wizard);
        return form && WizardWindow(form)->isVisible();
    };
    hooks.Close = [](ICassedoTallisar_Wizard_View& wizard) {
        if (TfrmQVSpeedConnect* form = WizardForm(wizard))
            WizardWindow(form)->close();
    };
    // For a framed wizard the rectangle is relative to the work area, not to the screen.
    hooks.Bounds = [](ICassedoTallisar_Wizard_View& wizard) {
        TfrmQVSpeedConnect* form = WizardForm(wizard);
        return form ? WizardWindow(form)->geometry() : QRect();
    };
    // A view that is not this form has nothing to object with, so it may close.
    hooks.CanClose = [](ICassedoTallisar_Wizard_View& wizard) {
        TfrmQVSpeedConnect* form = WizardForm(wizard);
        return !form || form->CanClose();
    };
    QWidget* owner = host.Area ? host.Area->window() : nullptr;
    hooks.MenuHost = [owner]() -> std::unique_ptr<IUnitMenuHost> {
        return std::make_unique<TUnitMenuWidgetHost>(owner);
    };
}

void UnregisterCassedoTallisarWindows()
{
    UnregisterUnitWindow(TUnitFamily::CassedoTallisar);
    // Assigning an empty table also destroys the host copies captured in the hooks.
    TCassedoTallisar_Wizard::WizardFormHooks() = {};
}

bool OpenCassedoTallisarConnectionWizard(TAbstractQelUnit& unit, IUnitMenuHost& host)
{
    auto* codec = qobject_cast<TCassedoTallisar*>(&unit);
    if (!codec)
        return false;
    // An open wizard of the unit comes to the front.
    if (codec->Wizard().FocusConnectionWizard())
        return true;
    // Tested after the open wizard, so that one still comes to the front while the unit is
    // configuring. The wait message counts as handled, hence true.
    if (codec->IsConfiguring()) {
        host.Message(IUnitMenuHost::Warning,
            "The unit is configuring. Please wait another " + QByteArray::number(codec->ConfiguringSecondsLeft())
                + " seconds before opening Connection Wizard");
        return true;
    }
    codec->Calls().OpenConnectionWizard(host);
    return true;
}
