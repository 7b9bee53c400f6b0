#include "families/Unit_Families.h"
#include "Test_Area.h"
#include "Test_Environment.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

// Headless test programs run with a core application only (no display, no
// widgets), inside a network namespace of their own.
int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    EnterPrivateNetwork();
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (!SelectTestArea(argc, argv))
        return 1;
    ResumeWaitsBeforeEachTest();
    return RUN_ALL_TESTS();
}
