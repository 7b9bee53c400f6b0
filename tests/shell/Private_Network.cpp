// These tests open the program's UDP ports (7777, 7778) and start the
// program itself: the whole test program, and the programs it starts, move
// into a network namespace of their own before main runs.
#include "Test_Environment.h"

namespace {
const bool g_privateNetwork = EnterPrivateNetwork();
} // namespace

bool TestsHavePrivateNetwork()
{
    return g_privateNetwork;
}
