#include "Main_Window.h"

#include <QMdiArea>
#include <QStatusBar>

static TMain_Form* g_mainForm = nullptr;

TMain_Form* Main_Form()
{
    return g_mainForm;
}

TMain_Form::TMain_Form(QWidget* parent)
    : QMainWindow(parent)
{
    g_mainForm = this;
    connect(this, &QObject::destroyed, [] { g_mainForm = nullptr; });
    setWindowTitle(QStringLiteral("Network Management System"));
    setCentralWidget(new QMdiArea(this));
    statusBar();
    resize(1024, 768);
}
