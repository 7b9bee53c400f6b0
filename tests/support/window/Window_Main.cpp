#include "Family_Windows.h"
#include "families/Unit_Families.h"
#include "Test_Area.h"
#include "Test_Environment.h"

#include "operator/Console_Window.h"

#include <QApplication>
#include <gtest/gtest.h>

namespace {

// Each window test starts without the program's console window: a test
// that opened it leaves no window (nor its lines) to the next.
class TFreeConsoleForm : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { FreeConsoleForm(); }
};

} // namespace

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
    ::testing::UnitTest::GetInstance()->listeners().Append(new TFreeConsoleForm);
    return RUN_ALL_TESTS();
}
