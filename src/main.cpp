#include "KCS_Global.h"
#include "Main_Window.h"
#include "System_Info.h"
#include "Unix_Signals.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // First of all, so that the end of a session always closes the window in order.
    platform::TerminationSignals termination;
    platform::SetBeepHandler([] { QApplication::beep(); });

    // The settings come first: everything after reads the program-wide values.
    ReadStartupSettings();
    QApplication::setApplicationName(GetAppName());

    TMain_Form mainForm;
    mainForm.setWindowTitle(GetAppName());
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested,
                     &mainForm, [&mainForm](int) { mainForm.close(); });
    mainForm.show();
    return app.exec();
}
