/*
 * Takes the area option out of the arguments, keeps it for the whole process and turns it into a
 * gtest filter that excludes the tests whose source path lies elsewhere. TestAreaRuns reads what
 * SelectTestArea stored, so before that call it answers as if no area was chosen. Paths are
 * compared as text; no file is opened.
 */
#include "Test_Area.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

std::string& ChosenArea()
{
    static std::string area;
    return area;
}

// A test's file is the path its unity file or compile command named:
// ".../tests/<group>/<area>/<file>.cpp".
bool InArea(const char* file, const std::string& area)
{
    // The slashes on both sides keep area "unit/base" from matching tests/unit/base_more/.
    return file && std::strstr(file, ("/tests/" + area + "/").c_str()) != nullptr;
}

} // namespace

bool SelectTestArea(int& argc, char** argv)
{
    static const char option[] = "--test_area=";
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], option, sizeof option - 1) == 0)
            ChosenArea() = argv[i] + sizeof option - 1;
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    argv[argc] = nullptr;
    const std::string& area = ChosenArea();
    if (area.empty())
        return true;

    // The other tests of the program join the filter's negative patterns, so
    // gtest runs what its own filter takes of the area's tests.
    const std::string filter = GTEST_FLAG_GET(filter);
    const size_t dash = filter.find('-');
    std::string excluded = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    int inArea = 0;
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (InArea(test.file(), area)) {
                // Counted whatever the caller's own filter says: only an area without tests is an
                // error, not a filter that leaves none of them.
                ++inArea;
                continue;
            }
            if (!excluded.empty())
                excluded += ':';
            excluded += std::string(suite.name()) + "." + test.name();
        }
    }
    if (inArea == 0) {
        std::fprintf(stderr, "No test of this program lies in the test folder \"%s\".\n", area.c_str());
        return false;
    }
    // What stands before the first dash is kept: "A*-A.Slow", with B.One outside the area, becomes
    // "A*-A.Slow:B.One".
    GTEST_FLAG_SET(filter, filter.substr(0, dash) + "-" + excluded);
    return true;
}

bool TestAreaRuns(const char* file)
{
    return ChosenArea().empty() || InArea(file, ChosenArea());
}
