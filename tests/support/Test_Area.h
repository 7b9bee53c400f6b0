#pragma once

// A test program holds the test folders ("areas") of one group and kind,
// tests/<group>/<area>/; each CTest entry runs one area of it:
//   <program> --test_area=<group>/<area>
// runs only the tests whose source lies in tests/<group>/<area>/, in a
// process of their own, as if the area were a program by itself. Without
// the option every test of the program runs. A --gtest_filter given as
// well narrows the area's tests further.

// Takes --test_area=<group>/<area> out of the arguments and narrows the run to the
// area's tests. Call it after InitGoogleTest. Answers false, with a line on
// standard error, when the area names no test of this program.
bool SelectTestArea(int& argc, char** argv);

// True when the tests of the source `file` (pass __FILE__) run in this
// process: no area was chosen, or the file lies in the chosen area. A
// program-wide set-up that only one area's tests need asks this first.
bool TestAreaRuns(const char* file);
