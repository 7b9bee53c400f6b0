#include "Session_Fixture.h"

#include "Test_Environment.h"

TestSession::TestSession(TUser_Type userLevel)
{
    // The local computer node opens the program's ports.
    EnterPrivateNetwork();
    LoadStores();
    CreateHierarchy(userLevel);
    CreateLocalComputer(958, ComputerMessage);
}
