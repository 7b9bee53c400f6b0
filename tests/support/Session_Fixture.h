#pragma once
// A session started the way the program starts one, without any window: the
// stores (from the data folder of the test's TempProgramFolders), the
// hierarchy objects and the local computer node. The profile is not read
// unless the test asks for it.
#include "session/Nms_Session.h"

class TestSession : public TNms_Session {
public:
    explicit TestSession(TUser_Type userLevel = utReadOnly);
    // The message of a local computer that could not open its ports (empty
    // when it did).
    QByteArray ComputerMessage;
};
