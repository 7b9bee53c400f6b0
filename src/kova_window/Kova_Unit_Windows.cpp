#include "kova_window/Kova_Unit_Windows.h"

#include "base/Unit_Window_Registry.h"
#include "kova_window/Kova_Preset_Host.h"
#include "kova_window/Kova_Window.h"
#include "ui/widgets/Modal_Loop.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>

void RegisterKovaWindows(TKova_Window_Host host)
{
    InstallKovaPresetUi();
    // Opening a Kova unit's view signs in, builds the menu and refreshes the
    // configuration (the base class), then opens the rack's window here; a
    // window still open for the unit is shown again.
    UnitWindows().Register(TUnitFamily::Kova, [host](TAbstractQelUnit& unit) {
        auto* kova = qobject_cast<TKova*>(&unit);
        if (!kova)
            return;
        if (auto* open = dynamic_cast<TKova_Form*>(kova->View())) {
            open->show();
            open->raise();
            return;
        }
        QApplication::setOverrideCursor(Qt::WaitCursor);
        auto* form = new TKova_Form(*kova, host);
        if (host.Area) {
            QMdiSubWindow* frame = host.Area->addSubWindow(form, Qt::SubWindow | Qt::FramelessWindowHint);
            // A box of the window may be open when the window closes.
            DeleteOnCloseAfterLoops(frame);
            const QSize area = host.Area->viewport()->size();
            frame->setGeometry(0, 0, qMax(area.width() - 4, 1), qMax(area.height() - 62, 1));
            frame->show();
        } else {
            DeleteOnCloseAfterLoops(form);
            form->show();
        }
        form->Open();
        QApplication::restoreOverrideCursor();
    });
}

void UnregisterKovaWindows()
{
    UnitWindows().Register(TUnitFamily::Kova, {});
}
