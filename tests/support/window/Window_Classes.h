#pragma once
// The program's window classes as the build finds them in the window
// library's headers (Window_Classes.cmake writes the list when the build
// runs): every class that derives from QDialog, QWizard, QMainWindow or the
// unit window frame, or whose constructor gives it window flags or a
// caption of its own. A window class added later is on the list without
// anyone naming it; the window sweep (layout/window_sweep) makes each.
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <type_traits>
#include <vector>

struct TWindowClass {
    // The class's name (with its namespace) and the header declaring it.
    QString Name;
    QString Header;
    // No window of the class itself can be made.
    bool Abstract = false;
    // Another window class of the list derives from it.
    bool Base = false;
    // A unit's window on the unit window frame.
    bool UnitWindow = false;
    // Makes one over Owner, when an owner is all its constructor needs;
    // else null.
    std::function<std::unique_ptr<QWidget>(QWidget* owner)> MakeOver;
};

template <class T>
TWindowClass WindowClass(const char* name, const char* header, bool base)
{
    TWindowClass c;
    c.Name = QString::fromLatin1(name);
    c.Header = QString::fromLatin1(header);
    c.Abstract = std::is_abstract_v<T>;
    c.Base = base;
    c.UnitWindow = std::is_base_of_v<TUnit_Window_Frame, T>;
    if constexpr (std::is_constructible_v<T, QWidget*>)
        c.MakeOver = [](QWidget* owner) -> std::unique_ptr<QWidget> { return std::make_unique<T>(owner); };
    return c;
}

// Every window class of the window library.
const std::vector<TWindowClass>& WindowClassesOfTheBuild();
