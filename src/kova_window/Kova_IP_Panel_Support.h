#pragma once
// Small helpers shared by the source files of the IP card panel.
#include "kova/Kova_Object.h"
#include "kova_window/Kova_Card_Page_Support.h"

#include <QByteArray>
#include <QGroupBox>
#include <QString>
#include <utility>

namespace KovaIPPanelSupport {

template <class T> T* Named(T* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}
#define NAMED(type, name, ...) name = KovaIPPanelSupport::Named(new type(__VA_ARGS__), #name)

inline QString Text(const QByteArray& b) { return QString::fromLatin1(b); }
inline QByteArray Bytes(const QString& s) { return s.toLatin1(); }

inline QGroupBox* Group(QWidget* parent, const char* name, const QString& caption)
{
    return Named(new QGroupBox(caption, parent), name);
}

// Sets the unit's loading flag for the object's life.
using TLoading = KovaPages::TLoadingScope;

} // namespace KovaIPPanelSupport
