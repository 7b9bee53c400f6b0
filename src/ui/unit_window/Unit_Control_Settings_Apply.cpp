/*
 * Applies one named property to one widget, finding out at run time what kind of widget it is.
 * ApplyControlSetting picks the branch by property name, and qobject_cast then decides whether the
 * widget can take it. A property that is unknown or does not suit the widget is dropped silently,
 * so a table may be applied to windows whose controls differ. Settings take effect at once and can
 * undo earlier ones, so their order in a table matters.
 */
#include "ui/unit_window/Unit_Control_Settings_Apply.h"

#include "ui/widgets/Status_Indicators.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>

namespace {

// A tab page's visibility is its tab's.
bool SetTabPageVisible(QWidget* page, bool visible)
{
    // QTabWidget keeps its pages in an inner stacked widget, so the tab widget is the page's
    // grandparent. Any other widget fails this test, and the caller then shows or hides the widget
    // itself.
    auto* pages = qobject_cast<QTabWidget*>(page->parentWidget() ? page->parentWidget()->parentWidget() : nullptr);
    const int index = pages ? pages->indexOf(page) : -1;
    if (index < 0)
        return false;
    pages->setTabVisible(index, visible);
    return true;
}

void SetText(QWidget* w, const QString& text)
{
    if (auto* e = qobject_cast<QLineEdit*>(w))
        e->setText(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* box = qobject_cast<QComboBox*>(w))
        box->setCurrentText(text);
    else if (auto* spin = qobject_cast<QSpinBox*>(w)) {
        // A text that is no number leaves the value as it is.
        bool number = false;
        const int value = text.toInt(&number);
        if (number)
            spin->setValue(value);
    }
}


TStatusIndication LampOf(const QString& text)
{
    if (text == QLatin1String("green"))
        return siGreen;
    if (text == QLatin1String("red"))
        return siRed;
    // Any text other than the two above, an empty one included, gives gray.
    return siGray;
}

} // namespace

void CheckRadioAt(QGroupBox* group, int index)
{
    // The index counts only buttons placed directly in the group, in child order; those in nested
    // containers are left out.
    const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i) {
        if (i == index) {
            buttons[i]->setChecked(true);
        } else if (buttons[i]->isChecked()) {
            // Qt does not let the checked button of an exclusive set be unchecked directly, so
            // exclusivity is lifted for a moment. Without this an index of -1 could not clear the
            // group.
            buttons[i]->setAutoExclusive(false);
            buttons[i]->setChecked(false);
            buttons[i]->setAutoExclusive(true);
        }
    }
}

void ApplyControlSetting(QWidget* w, const QByteArray& p, const QVariant& v)
{
    // A null widget is ignored, so a caller can pass on a failed lookup.
    if (!w)
        return;
    auto* box = qobject_cast<QComboBox*>(w);
    if (p == "visible") {
        if (!SetTabPageVisible(w, v.toBool()))
            w->setVisible(v.toBool());
    } else if (p == "enabled") {
        w->setEnabled(v.toBool());
    } else if (p == "checked") {
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            b->setChecked(v.toBool());
    } else if (p == "text") {
        SetText(w, v.toString());
    } else if (p == "currentIndex") {
        if (box)
            box->setCurrentIndex(v.toInt());
        else if (auto* group = qobject_cast<QGroupBox*>(w))
            CheckRadioAt(group, v.toInt());
    } else if (p == "currentText") {
        // A text that is not in the list gives index -1, which clears the selection.
        if (box)
            box->setCurrentIndex(box->findText(v.toString()));
    } else if (p == "items") {
        if (box) {
            // This drops the old selection too, so a "currentIndex" meant for the new list has to
            // come after "items".
            box->clear();
            box->addItems(v.toStringList());
        }
    } else if (p == "addItem" || p == "insertTop") {
        // Adds the text only when it is missing, so applying the setting twice makes no duplicate.
        if (box && box->findText(v.toString()) < 0)
            box->insertItem(p == "insertTop" ? 0 : box->count(), v.toString());
    } else if (p == "removeItem") {
        if (box && box->findText(v.toString()) >= 0)
            box->removeItem(box->findText(v.toString()));
    } else if (p == "value") {
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            spin->setValue(v.toInt());
    } else if (p == "maxLength") {
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setMaxLength(v.toInt());
    } else if (p == "height") {
        w->resize(w->width(), v.toInt());
    } else if (p == "top") {
        w->move(w->x(), v.toInt());
    } else if (p == "lamp") {
        if (auto* lamp = qobject_cast<TStatusIndicator*>(w))
            lamp->SetStatus(LampOf(v.toString()));
    } else if (p == "lit") {
        if (auto* led = qobject_cast<TKWLed*>(w))
            led->SetTallyState(v.toBool() ? tsOn : tsOff);
    }
}
