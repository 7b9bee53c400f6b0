#include "ui/widgets/KCS_Global_Widget.h"

#include <QAbstractSpinBox>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolButton>
#include <QWidget>

#include "settings/KCS_Global.h"
#include "ui/widgets/Toggle_Button.h"

namespace {

constexpr const char* ShowsOnlyProperty = "qnmsShowsOnly";

// A tool button changes the unit unless it only shows: one marked so, or a
// tab bar's own scroll arrow (the page control's, or the stock one).
bool isChangingToolButton(const QWidget* w)
{
    return qobject_cast<const QToolButton*>(w) && !w->property(ShowsOnlyProperty).toBool()
        && !qobject_cast<const QTabBar*>(w->parentWidget());
}

bool isInputControl(const QWidget* w)
{
    return qobject_cast<const QRadioButton*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QComboBox*>(w) ||
           qobject_cast<const QPushButton*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
           qobject_cast<const TToggleButton*>(w) || isChangingToolButton(w);
}

} // namespace

void DisableInputControls(QWidget* parent)
{
    if (!parent)
        return;
    QList<QWidget*> children = parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Boxes, dialogs and menus the view shows are windows of their own: the
    // operator must still be able to answer them.
    children.removeIf([](const QWidget* child) { return child->isWindow(); });
    for (QWidget* child : children)
        if (isInputControl(child))
            child->setEnabled(false);
    for (QWidget* child : children)
        DisableInputControls(child);
}

void MarkShowsOnly(QAbstractButton* button)
{
    if (button)
        button->setProperty(ShowsOnlyProperty, true);
}

QString OpenApplicationHelp()
{
    const QString helpFile = GetDataFolder() + QStringLiteral("Quintara_NMS_HelpFile.chm");
    if (QFileInfo::exists(helpFile) && QDesktopServices::openUrl(QUrl::fromLocalFile(helpFile)))
        return QString();
    return QStringLiteral("The help file could not be opened: ") + helpFile;
}
