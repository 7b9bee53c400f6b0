#include "Normal_User_Factory.h"

#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

TUnit_Factory& NormalUserFactory()
{
    // Made once and kept for the program's life: units hold it.
    static TUnit_Factory* const factory = [] {
        auto* made = new TUnit_Factory;
        made->SetUserAccessLevel(utNormal);
        return made;
    }();
    return *factory;
}
