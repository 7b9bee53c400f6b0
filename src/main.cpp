#include "Main_Window.h"
#include "Unix_Signals.h"
#include "System_Info.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    platform::SetBeepHandler([] { QApplication::beep(); });

    TMain_Form mainForm;
    platform::TerminationSignals termination;
    QObject::connect(&termination, &platform::TerminationSignals::terminationRequested,
                     &mainForm, [&mainForm](int) { mainForm.close(); });
    mainForm.show();
    return app.exec();
}
