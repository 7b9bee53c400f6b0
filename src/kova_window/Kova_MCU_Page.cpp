#include "kova_window/Kova_MCU_Page.h"

#include <utility>

TKovaMCUPage::TKovaMCUPage(TKova* unit, const char* objectName)
    : TUnit_Record_Page<TKova_MCU_Configuration>(objectName), m_unit(unit)
{
}

bool TKovaMCUPage::Edit(const std::function<void(TKova_MCU_Configuration&)>& edit)
{
    return m_unit && EditMcuConfiguration(*m_unit, edit);
}

bool TKovaMCUPage::Record(TKova_MCU_Configuration& rec) const
{
    return m_unit && m_unit->Model().GetMCUConfiguration(rec);
}

bool TKovaMCUPage::SetUnitLoading(bool on)
{
    return m_unit ? std::exchange(m_unit->Model().Configuration_Loading, on) : false;
}

bool TKovaMCUPage::UnitLoading() const
{
    return m_unit && m_unit->Model().Configuration_Loading;
}

bool TKovaMCUPage::UnitReadOnly() const
{
    return m_unit && McuViewReadOnly(*m_unit);
}
