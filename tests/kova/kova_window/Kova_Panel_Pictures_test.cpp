// The front panel's pictures are read once, when the program starts, and
// never by a rack's window.
#include "Test_Environment.h"
#include "Test_Main_Form.h"
#include "Unit_Test_Support.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Front_Panel.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Window.h"
#include "settings/KCS_Global.h"

#include <QCoreApplication>
#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(KovaPanelPicturesAtStartUp, TheProgramReadsThemAsItStartsAndARackWindowReadsNone)
{
    TempProgramFolders folders;
    ResetDataFolderCache();
    TRenderImage::FreePanelBitmaps();
    const QString testName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(QStringLiteral("Network Management System"));
    {
        TTestMain_Form main; // draws the pictures the data folder lacks, then reads them
        EXPECT_TRUE(TRenderImage::PanelBitmapsLoaded());
    }
    QCoreApplication::setApplicationName(testName);
    EXPECT_FALSE(TRenderImage::PanelPicture(kpGreenLed).isNull());

    // A picture gone after the start is still drawn: the window read nothing.
    ASSERT_TRUE(QFile::remove(folders.DataFolder() + "Graphics/Green LED.bmp"));
    const int unreadable = ConsoleLinesContaining("could not be read");
    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    auto* unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    ASSERT_NE(unit, nullptr);
    {
        TKova_Form form(*unit, TUnit_Window_Host {});
        form.show();
        form.Open();
        EXPECT_FALSE(TRenderImage::PanelPicture(kpGreenLed).isNull());
    }
    EXPECT_EQ(ConsoleLinesContaining("could not be read"), unreadable);
}

} // namespace
