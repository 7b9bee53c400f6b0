/*
 * Shows a unit's popup menu and carries out the chosen command. The hook set by InstallUnitMenuUi
 * defers the menu to the event loop, FillUnitMenu turns the unit's item tree into actions that
 * carry index paths, and RunUnitMenuAction follows such a path through a freshly fetched tree
 * before it runs the item. A command talks to the operator through TUnitMenuWidgetHost, which
 * holds its owner window by QPointer.
 */
#include "ui/hierarchy/Unit_Popup_Menu.h"
#include "ui/widgets/Modal_Loop.h"

#include "base/Abstract_Qel_Unit.h"
#include "ui/hierarchy/Configuration_Manager_Form.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QTimer>

namespace {

QMessageBox::Icon IconOf(IUnitMenuHost::TBox box)
{
    switch (box) {
    case IUnitMenuHost::Error: return QMessageBox::Critical;
    case IUnitMenuHost::Warning: return QMessageBox::Warning;
    case IUnitMenuHost::Information: return QMessageBox::Information;
    }
    // Reached only by a value outside the three cases above.
    return QMessageBox::Information;
}

} // namespace

void TUnitMenuWidgetHost::Message(TBox box, const QByteArray& text)
{
    ShowMessageBox(m_owner, IconOf(box), QApplication::applicationName(), QString::fromLatin1(text));
}

bool TUnitMenuWidgetHost::Question(TBox box, const QByteArray& text)
{
    return ShowMessageBox(m_owner, IconOf(box), QApplication::applicationName(), QString::fromLatin1(text),
               QMessageBox::Yes | QMessageBox::No)
        == QMessageBox::Yes;
}

// Differs from Question in its buttons: OK and Cancel instead of Yes and No.
bool TUnitMenuWidgetHost::Confirm(TBox box, const QByteArray& text)
{
    return ShowMessageBox(m_owner, IconOf(box), QApplication::applicationName(), QString::fromLatin1(text),
               QMessageBox::Ok | QMessageBox::Cancel)
        == QMessageBox::Ok;
}

bool InputQueryBox(QWidget* owner, const QByteArray& caption, const QByteArray& prompt, QByteArray& value)
{
    bool ok = false;
    const QString text = InModalLoop([&] { return QInputDialog::getText(owner, QString::fromLatin1(caption), QString::fromLatin1(prompt),
        QLineEdit::Normal, QString::fromLatin1(value), &ok); });
    // Value changes only on OK, and an empty text that is accepted still returns true. Characters
    // outside Latin-1 do not survive the conversion.
    if (ok)
        value = text.toLatin1();
    return ok;
}

bool TUnitMenuWidgetHost::InputQuery(const QByteArray& caption, const QByteArray& prompt, QByteArray& value)
{
    return InputQueryBox(m_owner, caption, prompt, value);
}

void TUnitMenuWidgetHost::ConfigurationDialog(TAbstractQelUnit& unit, TConfigurationMode mode)
{
    TConfiguration_Manager_Form form(m_owner, mode, &unit);
    ExecModal(form);
}

namespace {

// Top-level actions carry their index, submenu actions the path of
// indexes ("2/0/5").
void AddMenuItems(QMenu& menu, const QList<TUnitMenuItem>& items, const QString& path)
{
    // Separators use up an index too: in A, "-", B the item B gets 2, which keeps the number valid
    // for the unit's own list.
    for (int i = 0; i < items.size(); ++i) {
        if (items[i].Caption == "-") {
            menu.addSeparator();
            continue;
        }
        const QString here = path.isEmpty() ? QString::number(i) : path + '/' + QString::number(i);
        // An item with children only opens its submenu. It gets no data, so RunUnitMenuAction
        // ignores it.
        if (!items[i].Children.isEmpty()) {
            QMenu* sub = menu.addMenu(QString::fromLatin1(items[i].Caption));
            AddMenuItems(*sub, items[i].Children, here);
            continue;
        }
        QAction* action = menu.addAction(QString::fromLatin1(items[i].Caption));
        action->setEnabled(items[i].Enabled);
        // The number and the path read back alike: toString() turns a top-level 2 into "2", a path
        // of one step.
        if (path.isEmpty())
            action->setData(i);
        else
            action->setData(here);
    }
}

} // namespace

void FillUnitMenu(QMenu& menu, TAbstractQelUnit& unit)
{
    AddMenuItems(menu, unit.PopupMenuItems(), {});
}

void RunUnitMenuAction(TAbstractQelUnit& unit, const QAction* chosen, IUnitMenuHost& host)
{
    // Chosen is null when the menu was dismissed.
    if (!chosen || !chosen->data().isValid())
        return;
    QList<TUnitMenuItem> items = unit.PopupMenuItems();
    const QStringList path = chosen->data().toString().split('/');
    TUnitMenuItem item;
    // For "2/0/5" this takes items[2], then child 0 of that, then child 5 of that. A step that no
    // longer fits the fresh list ends the call without running anything.
    for (const QString& step : path) {
        bool ok = false;
        const int index = step.toInt(&ok);
        if (!ok || index < 0 || index >= items.size())
            return;
        item = items[index];
        items = item.Children;
    }
    // The menu may have changed since it was shown: only the same item runs.
    if (item.Caption == chosen->text().toLatin1())
        unit.RunMenuItem(item, host);
}

void InstallUnitMenuUi(QWidget* owner)
{
    QPointer<QWidget> window(owner);
    UnitMenuUi().PopupMenu = [window](TAbstractQelUnit* unit, int x, int y) {
        QPointer<TAbstractQelUnit> target(unit);
        // The menu runs after the click has been handled, so that nothing of
        // the unit is on the stack when a command deletes it.
        QObject* context = window ? static_cast<QObject*>(window.data()) : qApp;
        // With the window as context, the call is dropped if the window is destroyed before it
        // fires; without a window the application takes that role.
        QTimer::singleShot(0, context, [window, target, x, y] {
            // The unit may have gone between the click and this call.
            if (!target || target->Destroying())
                return;
            // Parentless: the menu lives on this stack frame, so the window going
            // under its loop must not free it a second time.
            QMenu menu;
            FillUnitMenu(menu, *target);
            const QPoint at = window ? window->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
            const QAction* chosen = ExecMenu(menu, at);
            // Checked again because the menu ran its own event loop, in which the unit can be
            // deleted. Chosen belongs to menu, so it must be used before this scope ends.
            if (!target || target->Destroying())
                return;
            TUnitMenuWidgetHost host(window);
            RunUnitMenuAction(*target, chosen, host);
        });
    };
}
