#pragma once
// The operator side of a unit's popup menu: the menu itself, its message
// and input boxes and the configuration dialog.
#include "base/Unit_Menu.h"

#include <QMenu>
#include <QPointer>

class QWidget;

// An input box with 8-bit text; false when cancelled. Value holds the
// starting text and receives the answer.
bool InputQueryBox(QWidget* owner, const QByteArray& caption, const QByteArray& prompt, QByteArray& value);

// Message boxes, input boxes and the configuration dialog as widgets.
class TUnitMenuWidgetHost : public IUnitMenuHost {
public:
    explicit TUnitMenuWidgetHost(QWidget* owner) : m_owner(owner) { }
    void Message(TBox box, const QByteArray& text) override;
    bool Question(TBox box, const QByteArray& text) override;
    bool Confirm(TBox box, const QByteArray& text) override;
    bool InputQuery(const QByteArray& caption, const QByteArray& prompt, QByteArray& value) override;
    void ConfigurationDialog(TAbstractQelUnit& unit, TConfigurationMode mode) override;

private:
    QPointer<QWidget> m_owner;
};

// Fills a menu with the unit's items (built and updated first); each
// action carries its item's index in the unit's list as its data.
void FillUnitMenu(QMenu& menu, TAbstractQelUnit& unit);
// Runs the item of a chosen action of a menu filled by FillUnitMenu.
void RunUnitMenuAction(TAbstractQelUnit& unit, const QAction* chosen, IUnitMenuHost& host);

// Pops a unit's menu up on a right click: after the click has been handled,
// at the click point, and runs the chosen item unless the unit went meanwhile.
void InstallUnitMenuUi(QWidget* owner);
