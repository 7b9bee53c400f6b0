#include "Family_Windows.h"
#include "families/Unit_Families.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Modal_Loop.h"
#include "Main_Window.h"
#include "platform/System_Info.h"
#include "platform/Unix_Signals.h"
#include "ui/widgets/PrintQelUtil.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    QApplication app(argc, argv);
    // First of all, so that the end of a session always closes the window in order.
    platform::TerminationSignals termination;
    platform::SetBeepHandler([] { QApplication::beep(); });
    TMain_Form* mainForm = nullptr;
    bool terminated = false;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested, &app, [&](int) {
        terminated = true;
        if (mainForm) {
            mainForm->RequestTermination();
        } else {
            EndModalLoops();
        }
    });

    // The settings come first: everything after reads the program-wide values.
    ReadStartupSettings();
    QApplication::setApplicationName(GetAppName());
    ShowPrintErrors = true;
    // The main window ends the run itself, after its closing sequence; the
    // other top-level windows (Current Alarms, console) do not keep it alive.
    QApplication::setQuitOnLastWindowClosed(false);

    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        if (size.width() < 1024 || size.height() < 768) {
            QApplication::beep();
            ShowMessageBox(nullptr, QMessageBox::Warning, GetAppName(),
                QStringLiteral("The screen resoultion appears to be lower than 1024 x 768.\r\n"
                               "You may not be able to view/change configuration settings for individual units\r\n"
                               "in Solvanter NMS"));
        }
    }

    if (terminated)
        return 0;

    TMain_Form form;
    mainForm = &form;
    const int result = app.exec();
    mainForm = nullptr;
    FreeFamilyPictures();
    return result;
}
