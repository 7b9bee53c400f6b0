#include "Test_Area.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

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
    return file && std::strstr(file, ("/tests/" + area + "/").c_str()) != nullptr;
}

// gtest's filter patterns: '*' any run of characters, '?' any one.
bool Matches(const char* pattern, const char* end, const char* name)
{
    if (pattern == end)
        return *name == '\0';
    if (*pattern == '*')
        return Matches(pattern + 1, end, name) || (*name && Matches(pattern, end, name + 1));
    if (*name == '\0')
        return false;
    return (*pattern == '?' || *pattern == *name) && Matches(pattern + 1, end, name + 1);
}

bool MatchesAny(const std::string& patterns, const std::string& name)
{
    size_t start = 0;
    while (start <= patterns.size()) {
        size_t stop = patterns.find(':', start);
        if (stop == std::string::npos)
            stop = patterns.size();
        if (stop > start && Matches(patterns.data() + start, patterns.data() + stop, name.c_str()))
            return true;
        start = stop + 1;
    }
    return false;
}

// The filter gtest was given: "positive[-negative]", each ':'-separated.
bool FilterTakes(const std::string& filter, const std::string& name)
{
    const size_t dash = filter.find('-');
    const std::string positive = dash == std::string::npos ? filter : filter.substr(0, dash);
    const std::string negative = dash == std::string::npos ? std::string() : filter.substr(dash + 1);
    return MatchesAny(positive.empty() ? std::string("*") : positive, name) && !MatchesAny(negative, name);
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

    const std::string filter = GTEST_FLAG_GET(filter);
    const testing::UnitTest& tests = *testing::UnitTest::GetInstance();
    std::string chosen;
    int inArea = 0;
    for (int s = 0; s < tests.total_test_suite_count(); ++s) {
        const testing::TestSuite& suite = *tests.GetTestSuite(s);
        for (int t = 0; t < suite.total_test_count(); ++t) {
            const testing::TestInfo& test = *suite.GetTestInfo(t);
            if (!InArea(test.file(), area))
                continue;
            ++inArea;
            const std::string name = std::string(suite.name()) + "." + test.name();
            if (!FilterTakes(filter, name))
                continue;
            if (!chosen.empty())
                chosen += ':';
            chosen += name;
        }
    }
    if (inArea == 0) {
        std::fprintf(stderr, "No test of this program lies in the test folder \"%s\".\n", area.c_str());
        return false;
    }
    // An area's tests all filtered out run nothing, as gtest does for a
    // filter that matches nothing.
    GTEST_FLAG_SET(filter, chosen.empty() ? std::string("-*") : chosen);
    return true;
}

bool TestAreaRuns(const char* file)
{
    return ChosenArea().empty() || InArea(file, ChosenArea());
}
