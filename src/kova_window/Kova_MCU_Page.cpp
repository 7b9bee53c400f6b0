/*
 * Passes the unit and object name to the shared base.
 */
#include "kova_window/Kova_MCU_Page.h"

TKovaMCUPage::TKovaMCUPage(TKova* unit, const char* objectName)
    : TKovaCardPage<TKova_MCU_Configuration>(unit, objectName)
{
}
