/*
 * Carries the parts of a unit page that need no record type: guarded writes to controls, questions
 * to the operator, the read-only sweep and the builders for named controls. Writes run with the
 * unit's loading flag set, so change handlers that ask Loading() return without storing. The
 * builders hand back controls that a layout or a field row then takes over.
 */
#include "ui/unit_window/Unit_Record_Page.h"

#include "settings/KCS_Global.h"
#include "ui/widgets/KCS_Global_Widget.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

TUnit_Page::TUnit_Page(const char* objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(QString::fromLatin1(objectName));
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, GetAppName(), text, buttons);
    };
}

bool TUnit_Page::Loading() const
{
    // Having no unit counts as loading, so a handler that returns on true never starts an edit
    // without one.
    return !UnitPresent() || UnitLoading();
}

void TUnit_Page::PutBack(const std::function<void()>& write)
{
    if (UnitPresent())
        UnderLoading(write);
}

void TUnit_Page::UnderLoading(const std::function<void()>& write)
{
    if (!UnitPresent()) {
        write();
        return;
    }
    // The earlier value is restored rather than false: inside an outer fill the flag was already
    // true and stays true for the rest of that fill.
    const bool loading = SetUnitLoading(true);
    write();
    // The write may end with the unit gone, so its presence is asked again.
    if (UnitPresent())
        SetUnitLoading(loading);
}

bool TUnit_Page::YesTo(QMessageBox::Icon icon, const char* question)
{
    // Only Yes counts; No, or the NoButton of a page without a box, gives false.
    return Ask(icon, QString::fromLatin1(question), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TUnit_Page::Tell(QMessageBox::Icon icon, const QString& text)
{
    Ask(icon, text, QMessageBox::Ok);
}

void TUnit_Page::KeepReadOnly()
{
    // This only disables, so it must run after rules that enable controls, as ApplyFieldRules
    // does.
    if (UnitPresent() && UnitReadOnly())
        DisableInputControls(this);
}

QCheckBox* TUnit_Page::Check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = Make<QCheckBox>(parent, name);
    box->setText(QString::fromLatin1(caption));
    return box;
}

QLineEdit* TUnit_Page::LineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = Make<QLineEdit>(parent, name);
    edit->setMaxLength(maxLength);
    return edit;
}

QSpinBox* TUnit_Page::Spin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = Make<QSpinBox>(parent, name);
    // A new spin box holds 0, so a range of 1 to 10 moves it to 1 here, before Bind connects
    // valueChanged.
    spin->setRange(minimum, maximum);
    return spin;
}

QGroupBox* TUnit_Page::Group(const char* name, const char* caption)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), this);
    if (name)
        group->setObjectName(QString::fromLatin1(name));
    return group;
}

QGroupBox* TUnit_Page::AddGroup(QBoxLayout* layout, const char* name, const QString& title, QBoxLayout** inner)
{
    auto* group = Add<QGroupBox>(layout, name, title);
    *inner = new QVBoxLayout(group);
    return group;
}

QWidget* TUnit_Page::AddPanel(QBoxLayout* layout, const char* name, QBoxLayout** inner, QBoxLayout::Direction direction)
{
    auto* panel = Add<QWidget>(layout, name);
    *inner = new QBoxLayout(direction, panel);
    (*inner)->setContentsMargins(0, 0, 0, 0);
    return panel;
}

QGroupBox* TUnit_Page::Group(QWidget* parent, QLayout* into, const char* name, const char* caption, bool vertical)
{
    auto* group = Make<QGroupBox>(parent, name);
    group->setTitle(QString::fromLatin1(caption));
    if (vertical)
        new QVBoxLayout(group);
    else
        new QHBoxLayout(group);
    into->addWidget(group);
    return group;
}

QRadioButton* TUnit_Page::Radio(QWidget* parent, QLayout* into, const char* name, const char* caption)
{
    auto* radio = Make<QRadioButton>(parent, name);
    radio->setText(QString::fromLatin1(caption));
    into->addWidget(radio);
    return radio;
}

QLabel* TUnit_Page::Label(QWidget* parent, const char* text, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}
