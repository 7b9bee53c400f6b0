/*
 * Tests printing a window as a picture on a PDF page, and the title button that starts a print.
 * The printing tests share a fixture that switches error reports on and collects their texts in a
 * list, so a test can check which message came and in what order. The button tests send mouse,
 * help and leave events straight to the widget, so the real pointer takes no part. They then look
 * at the number of prints, the geometry, the group state or the tip.
 */
#include "ui/widgets/PrintQelUtil.h"
#include "ui/widgets/Title_Button.h"

#include "platform/Wait_Helper.h"
#include "Layout_Check.h"
#include "Test_Environment.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolTip>

namespace {

// Collects the texts of print errors in the order in which they are reported; tests index the list
// by that order.
class FormPrinting : public ::testing::Test {
protected:
    QStringList errors;
    void SetUp() override
    {
        // The hook handles pending Qt events whenever the wait helper calls it, so widgets stay up
        // to date during a wait.
        platform::TWaitHelper::SetStepHook([](int) { QCoreApplication::processEvents(); });
        ShowPrintErrors = true;
        PrintErrorSink() = [this](const QString& text) { errors << text; };
    }
    // The hook and the flag outlive the fixture object, so they are reset for the tests that
    // follow.
    void TearDown() override
    {
        platform::TWaitHelper::SetStepHook(nullptr);
        ShowPrintErrors = false;
    }
};

// A file that cannot be opened gives an empty array, which then fails the caller's check for the
// PDF header.
QByteArray ReadFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Delivers one event for the left button directly to the widget. The position is in the widget's
// coordinates and may lie outside it. As in Qt itself, held names the buttons still down after the
// event, so a release passes NoButton.
void Mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent e(type, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

TEST(PrintedImage, FillsThePageSideOfItsOrientationAndNeverOverflowsTheOther)
{
    // In these cases the result is the largest size with the window's proportions that fits the
    // page. For 800x600 on 4800x6000 the width allows a factor of 6 and the height 10; the smaller
    // one gives 4800x3600. For 600x900 the height limits, which gives 4000x6000. A window without
    // width has no proportions, and a default QSize, -1 by -1, is expected.
    const struct {
        QSize Window, Page, Printed;
    } cases[] = {
        { { 800, 600 }, { 4800, 6000 }, { 4800, 3600 } }, // portrait: the page's width
        { { 800, 600 }, { 6400, 4800 }, { 6400, 4800 } }, // landscape: the page's height
        { { 800, 600 }, { 6000, 4800 }, { 6000, 4500 } }, // a wide window on a narrower landscape page
        { { 600, 900 }, { 4800, 6000 }, { 4000, 6000 } }, // a tall window on a portrait page
        { { 0, 600 }, { 4800, 6000 }, { } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(PrintedImageSize(c.Window, c.Page), c.Printed)
            << c.Window.width() << "x" << c.Window.height() << " on " << c.Page.width() << "x" << c.Page.height();
}

TEST_F(FormPrinting, AWindowPrintsAsItsOwnPictureOnOnePdfPage)
{
    QTemporaryDir dir;
    QLabel window(QStringLiteral("Alarm Information Window"));
    window.resize(800, 600);
    window.show();
    for (QPageLayout::Orientation orientation : { QPageLayout::Portrait, QPageLayout::Landscape }) {
        // Each orientation writes its own file, screen0.pdf and screen1.pdf, so neither can pass
        // on the other's output.
        const QString path = dir.filePath(QStringLiteral("screen%1.pdf").arg(int(orientation)));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setPageOrientation(orientation);
        ASSERT_TRUE(PrintFormOn(&window, printer));
        EXPECT_TRUE(errors.isEmpty()) << errors.join(' ').toStdString();
        const QByteArray pdf = ReadFile(path);
        ASSERT_TRUE(pdf.startsWith("%PDF-"));
        // The character after "/Page" is part of the search so that the "/Type /Pages" tree node
        // is not counted as a page.
        EXPECT_EQ(pdf.count(QByteArrayLiteral("/Type /Page\n")) + pdf.count(QByteArrayLiteral("/Type /Page ")), 1);
        // The image's dictionary is plain text inside the PDF, so its pixel size can be read with
        // a pattern. Latin-1 maps each byte to one character, which lets the binary data in
        // between pass through the conversion.
        const QRegularExpressionMatch image
            = QRegularExpression(QStringLiteral("/Subtype /Image\\s*/Width (\\d+)\\s*/Height (\\d+)"))
                  .match(QString::fromLatin1(pdf));
        ASSERT_TRUE(image.hasMatch());
        const QSize grabbed = window.grab().size();
        // The embedded picture keeps the window's own pixel count; filling the page does not add
        // pixels to it.
        EXPECT_EQ(QSize(image.captured(1).toInt(), image.captured(2).toInt()), grabbed);
    }
}

TEST_F(FormPrinting, WhatCannotPrintIsExplainedWhileErrorsAreShown)
{
    QLabel window(QStringLiteral("x"));
    window.resize(200, 100);
    QPrinter unwritable(QPrinter::HighResolution);
    unwritable.setOutputFormat(QPrinter::PdfFormat);
    unwritable.setOutputFileName(QStringLiteral("/nonexistent-folder/screen.pdf"));

    EXPECT_FALSE(PrintFormOn(nullptr, unwritable));
    EXPECT_FALSE(PrintFormOn(&window, unwritable));
    // The size is asserted before the list is indexed; the missing form was reported first, the
    // refused printer second.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_EQ(errors[0], NoFormToPrintText);
    EXPECT_EQ(errors[1], "Cannot print: the printer screen.pdf did not accept the page");
    EXPECT_FALSE(PrintForm(nullptr));
    EXPECT_EQ(errors.size(), 3);
    // This outcome holds only on a machine without printers, so it is checked only there. value(3)
    // gives an empty string if no fourth message came, where an index would be out of range.
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        EXPECT_FALSE(PrintForm(&window));
        EXPECT_EQ(errors.value(3), NoPrintersText);
    }

    errors.clear();
    // The flag silences the message only; the call still returns false.
    ShowPrintErrors = false;
    EXPECT_FALSE(PrintFormOn(&window, unwritable));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(FormPrinting, ThePrintButtonPrintsOncePerClickOnTheButton)
{
    QWidget window;
    window.resize(400, 300);
    int prints = 0;
    TTitleButton* button = AddPrintButton(&window, [&](QWidget* form) {
        EXPECT_EQ(form, &window);
        ++prints;
        return true;
    });
    window.show();
    EXPECT_EQ(button->toolTip(), QString()); // the tip is the button's own
    EXPECT_EQ(button->TipText(), "Print current screen");
    const QPoint on = button->rect().center();
    // Events at this point still go to the button, as they do in a real drag, where the pressed
    // widget keeps the mouse.
    const QPoint off = on + QPoint(0, 200);

    // What counts is where the release happens, not the path between. Qt delivers a double click
    // as press, release, double-click press and release, so it holds two releases on the button
    // and prints twice.
    const struct {
        const char* Name;
        std::vector<std::pair<QEvent::Type, QPoint>> Events;
        int Prints;
    } cases[] = {
        { "click", { { QEvent::MouseButtonPress, on }, { QEvent::MouseButtonRelease, on } }, 1 },
        { "release elsewhere", { { QEvent::MouseButtonPress, on }, { QEvent::MouseMove, off },
                                   { QEvent::MouseButtonRelease, off } }, 0 },
        { "off and back on", { { QEvent::MouseButtonPress, on }, { QEvent::MouseMove, off },
                                 { QEvent::MouseMove, on }, { QEvent::MouseButtonRelease, on } }, 1 },
        { "double click", { { QEvent::MouseButtonPress, on }, { QEvent::MouseButtonRelease, on },
                              { QEvent::MouseButtonDblClick, on }, { QEvent::MouseButtonRelease, on } }, 2 },
    };
    for (const auto& c : cases) {
        prints = 0;
        for (const auto& [type, at] : c.Events)
            Mouse(button, type, at, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton);
        EXPECT_EQ(prints, c.Prints) << c.Name;
        EXPECT_FALSE(button->Down()) << c.Name; // never stays down
        EXPECT_FALSE(button->isDown()) << c.Name;
    }
}

TEST(TitleButton, SitsAtTheTopRightOfTheClientAreaAndFollowsResizes)
{
    QWidget window;
    window.resize(500, 300);
    TTitleButton button(&window);
    button.SetButtonWidth(18);
    // The position is the distance from the window's right edge to the button's left edge: 500 -
    // 20 = 480, and 640 - 20 = 620 after the resize.
    button.SetPosition(20);
    window.show();
    EXPECT_EQ(button.geometry().left(), 480);
    EXPECT_EQ(button.geometry().width(), 18);
    window.resize(640, 300);
    EXPECT_EQ(button.geometry().left(), 620);
    button.SetPosition(0); // ignored
    EXPECT_EQ(button.Position(), 20);
    button.SetPosition(10); // never past the right edge
    // A left edge at 630 would push the 18 pixel wide button out of the window. It stands at 621
    // instead, and since QRect::right() is left + width - 1, that gives 638.
    EXPECT_EQ(button.geometry().right(), 640 - 2);
}

TEST(TitleButton, EveryPrintButtonHasThePrinterAndStandsTwentyPixelsInFromTheRightEdge)
{
    QWidget window;
    window.resize(500, 300);
    TTitleButton* button = AddPrintButton(&window, [](QWidget*) { return true; });
    window.show();
    // No call here sets a position or width; both come from AddPrintButton.
    EXPECT_EQ(button->Position(), 20);
    EXPECT_EQ(button->geometry().left(), 480);
    EXPECT_EQ(button->geometry().width(), TTitleButton::StandardWidth());
    EXPECT_LE(button->geometry().right(), 499); // whole inside the window
    EXPECT_FALSE(button->icon().isNull());
    window.resize(700, 300);
    EXPECT_EQ(button->geometry().left(), 680);
}

// A form laid out to its edges keeps its controls below the button, so the
// button covers none of them (the log viewer's date arrow sat under it).
TEST(TitleButton, TheFormsControlsStartBelowTheButton)
{
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(new QLabel(QStringLiteral("to")));
    layout->addWidget(new QDateEdit);
    window.resize(300, 120);
    // The layout is already filled at this point, so room for the button has to be made among
    // existing controls.
    TTitleButton* button = AddPrintButton(&window, [](QWidget*) { return true; });
    window.show();
    // Pending layout requests are handled before any geometry is read.
    QApplication::processEvents();
    EXPECT_TRUE(LayoutOffenders(&window).isEmpty()) << LayoutOffenders(&window).join('\n').toStdString();
    EXPECT_GT(window.findChild<QDateEdit*>()->geometry().top(), button->geometry().bottom());
}

TEST(TitleButton, GroupRules)
{
    QWidget window;
    TTitleButton a(&window), b(&window);
    a.SetDown(true);
    EXPECT_FALSE(a.Down()); // an ungrouped button never stays down
    // The value is not taken, so the button still counts as ungrouped in the next check.
    a.SetGroupIndex(70000);
    EXPECT_EQ(a.GroupIndex(), 0);
    a.SetAllowAllUp(true);
    EXPECT_FALSE(a.AllowAllUp()); // taken only with a group

    // The same parent and the same nonzero index make the two buttons one group.
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    a.SetDown(true);
    EXPECT_TRUE(a.Down());
    b.SetDown(true); // the group's other button goes up
    EXPECT_TRUE(b.Down());
    EXPECT_FALSE(a.Down());
    b.SetAllowAllUp(true);
    EXPECT_TRUE(a.AllowAllUp()); // copied among the group
    // With AllowAllUp set, the last button that is down may go up and leave none down.
    b.SetDown(false);
    EXPECT_FALSE(b.Down());
    a.SetGroupIndex(-3); // ignored
    EXPECT_EQ(a.GroupIndex(), 1);
    // Index 0 takes the button out of its group, and AllowAllUp goes with it.
    a.SetGroupIndex(0);
    EXPECT_FALSE(a.AllowAllUp());
}

TEST(TitleButton, TheTipShowsUnlessBlankAndWaitsAfterAClickUntilThePointerLeaves)
{
    QWidget window;
    window.resize(300, 200);
    TTitleButton* button = AddPrintButton(&window, [](QWidget*) { return true; });
    window.show();
    const QPoint on = button->rect().center();
    // Returns the tip that a help event brings up, or an empty string if none shows. An earlier
    // tip has to be gone first, or its text would be taken for the new one.
    auto hover = [&] {
        QToolTip::hideText(); // the tip goes after a short delay
        EXPECT_TRUE(ProcessUntil([] { return !QToolTip::isVisible(); }));
        QHelpEvent help(QEvent::ToolTip, on, button->mapToGlobal(on));
        QApplication::sendEvent(button, &help);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    EXPECT_EQ(hover(), "Print current screen");
    Mouse(button, QEvent::MouseButtonPress, on, Qt::LeftButton);
    Mouse(button, QEvent::MouseButtonRelease, on, Qt::NoButton);
    EXPECT_EQ(hover(), QString());
    // The click has held the tip back. As no real pointer moves, the leave event that frees it is
    // sent by hand.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);
    EXPECT_EQ(hover(), "Print current screen");
    button->SetTipText(QStringLiteral("  "));
    EXPECT_EQ(hover(), QString());
}
