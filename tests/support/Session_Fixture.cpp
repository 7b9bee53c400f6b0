#include "Session_Fixture.h"

#include "Test_Environment.h"
#include "hierarchy/XML_Configuration_Object.h"

TestSession::TestSession(TUser_Type userLevel)
{
    // The local computer node opens the program's ports.
    EnterPrivateNetwork();
    LoadStores();
    CreateHierarchy(userLevel, std::make_unique<TXML_Configuration_Unattended>(daYes));
    CreateLocalComputer(958, ComputerMessage);
}
