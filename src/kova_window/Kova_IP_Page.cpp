#include "kova_window/Kova_IP_Pages.h"

#include "kova/Kova_MCU_Settings.h"
#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"

#include <utility>

TKovaIPPage::TKovaIPPage(TKovaIPPanel& panel, const char* objectName)
    : TUnit_Record_Page<TKova_IP_Configuration>(objectName), m_ip(panel), m_unit(panel.Form().Unit())
{
    // The questions go through the window's box (tests answer there).
    Ask = [&panel](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return panel.Box(icon, text, buttons);
    };
}

bool TKovaIPPage::Edit(const std::function<void(TKova_IP_Configuration&)>& edit)
{
    if (!m_unit)
        return false;
    TKova_IP_Configuration c;
    if (!m_unit->Model().GetSelectedIPConfiguration(c))
        return false;
    edit(c);
    m_unit->Model().SetSelectedIPConfiguration(c);
    return true;
}

bool TKovaIPPage::Record(TKova_IP_Configuration& rec) const
{
    return m_unit && m_unit->Model().GetSelectedIPConfiguration(rec);
}

bool TKovaIPPage::SetUnitLoading(bool on)
{
    return m_unit ? std::exchange(m_unit->Model().Configuration_Loading, on) : false;
}

bool TKovaIPPage::UnitLoading() const { return m_unit && m_unit->Model().Configuration_Loading; }

bool TKovaIPPage::UnitReadOnly() const { return m_unit && McuViewReadOnly(*m_unit); }

int TKovaIPPage::Slot() const { return m_ip.Slot(); }

bool TKovaIPPage::IsIPSelected() const { return m_ip.IsIPSelected(); }

bool TKovaIPPage::Has(int feature) const { return m_ip.Has(feature); }

QMessageBox::StandardButton TKovaIPPage::Box(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    return Ask(icon, text, buttons);
}
