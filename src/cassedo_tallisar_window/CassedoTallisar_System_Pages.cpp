#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"

#include "cassedo_tallisar_window/CassedoTallisar_Form.h"

void InstallSystemPages(TCassedoTallisar_Form&)
{
}
