#include "Family_Windows.h"
#include "families/Unit_Families.h"
#include "Test_Area.h"
#include "Test_Environment.h"

#include <QApplication>
#include <gtest/gtest.h>

// Window test programs run with a QApplication on the offscreen platform,
// inside a network namespace of their own.
int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    AddFamilyPictures();
    EnterPrivateNetwork();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!SelectTestArea(argc, argv))
        return 1;
    ResumeWaitsBeforeEachTest();
    return RUN_ALL_TESTS();
}
