/*
 * Ties each page of the IP card panel to that panel: slot, selection and feature questions are
 * forwarded at every call and not stored, so a page follows a slot change untold, and its message
 * boxes end at the panel's Box.
 */
#include "kova_window/Kova_IP_Pages.h"

#include "kova_window/Kova_IP_Panel.h"
#include "kova_window/Kova_Window.h"

TKovaIPPage::TKovaIPPage(TKovaIPPanel& panel, const char* objectName)
    : TKovaCardPage<TKova_IP_Configuration>(panel.Form().Unit(), objectName), m_ip(panel)
{
    // The questions go through the window's box (tests answer there).
    Ask = [&panel](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return panel.Box(icon, text, buttons);
    };
}

int TKovaIPPage::Slot() const { return m_ip.Slot(); }

bool TKovaIPPage::IsIPSelected() const { return m_ip.IsIPSelected(); }

bool TKovaIPPage::Has(int feature) const { return m_ip.Has(feature); }

QMessageBox::StandardButton TKovaIPPage::Box(QMessageBox::Icon icon, const QString& text,
    QMessageBox::StandardButtons buttons)
{
    return Ask(icon, text, buttons);
}
