// The log viewer as the main window opens it on a 1024 x 768 screen: the
// whole window fits the screen, and no visible control of it overlaps a
// sibling, sticks out of its parent, cuts its caption or is lower than its
// caption's text, whichever of its pages is shown (the IP statistics page
// of database mode is walked by the log viewer's database tests).
#include "Main_Window.h"

#include "Layout_Check.h"
#include "Running_Main_Window.h"

#include "operator/Log_View_Window.h"

#include <QAction>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class LogViewerLayout : public TRunningMainWindowTest { };

TEST_F(LogViewerLayout, TheLogViewerFitsA1024By768ScreenWithEveryControlInReach)
{
    form.actLogs->trigger();
    TLog_View_Form* viewer = form.findChild<TLog_View_Form*>();
    ASSERT_NE(viewer, nullptr);
    ProcessUntil([] { return false; }, 150);
    EXPECT_LE(viewer->frameGeometry().width(), 1024);
    EXPECT_LE(viewer->frameGeometry().height(), 768);
    const QList<QWidget*> farRight = { viewer->Start_DateTimePicker, viewer->End_DateTimePicker,
        viewer->CategoryButtons.last(), viewer->btnDateFilterApply };
    for (QWidget* control : farRight)
        EXPECT_TRUE(viewer->rect().contains(QRect(control->mapTo(viewer, QPoint(0, 0)), control->size())))
            << ControlPath(control).toStdString();
    const QStringList offenders = WalkPages(
        viewer, [viewer] { return LayoutOffenders(viewer) + SqueezedButtons(viewer) + ElidedCells(viewer); },
        [] { ProcessUntil([] { return false; }, 30); });
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join(QLatin1Char('\n')).toStdString();
    viewer->close();
}

} // namespace
