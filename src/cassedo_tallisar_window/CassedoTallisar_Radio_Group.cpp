/*
 * Keeps a button group and a list in step, so that a button's position is also its id in the
 * group. SetItems rebuilds both, and reading or setting the choice goes by that position. Only an
 * operator's click reaches the clicked signal: SetItemIndex works through setChecked, so filling
 * the control from code emits nothing.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Radio_Group.h"

#include <QVBoxLayout>

TCassedoTallisar_Radio_Group::TCassedoTallisar_Radio_Group(const QString& title, const QStringList& items,
    QWidget* parent)
    : QGroupBox(title, parent)
{
    // The layout installs itself on the group box, and must exist before SetItems adds buttons to
    // it.
    new QVBoxLayout(this);
    m_group.setExclusive(true);
    connect(&m_group, &QButtonGroup::idClicked, this, &TCassedoTallisar_Radio_Group::clicked);
    SetItems(items);
}

void TCassedoTallisar_Radio_Group::SetItems(const QStringList& items)
{
    for (QRadioButton* button : std::as_const(m_buttons)) {
        m_group.removeButton(button);
        delete button;
    }
    // The checked button went with the rest, so ItemIndex is -1 until a new choice is made.
    m_buttons.clear();
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        button->setObjectName(objectName() + QStringLiteral("_%1").arg(i));
        // A button may take more than its own height (its share of a group
        // set higher than the items need), never less from a group's layout
        // that has room.
        button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        m_group.addButton(button, i);
        layout()->addWidget(button);
        m_buttons.append(button);
    }
}

void TCassedoTallisar_Radio_Group::SpreadItems()
{
    const QMargins margins = layout()->contentsMargins();
    layout()->setContentsMargins(margins.left(), 2, margins.right(), 2);
    layout()->setSpacing(0);
}

QStringList TCassedoTallisar_Radio_Group::Items() const
{
    QStringList items;
    for (const QRadioButton* button : m_buttons)
        items.append(button->text());
    return items;
}

int TCassedoTallisar_Radio_Group::ItemIndex() const
{
    return m_group.checkedId();
}

void TCassedoTallisar_Radio_Group::SetItemIndex(int index)
{
    if (QRadioButton* button = Item(index)) {
        button->setChecked(true);
        return;
    }
    // No item: every button unchecked.
    m_group.setExclusive(false);
    // An exclusive group keeps its checked button checked, so exclusivity is off during this loop.
    for (QRadioButton* button : std::as_const(m_buttons))
        button->setChecked(false);
    m_group.setExclusive(true);
}
