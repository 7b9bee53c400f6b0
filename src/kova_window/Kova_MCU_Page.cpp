#include "kova_window/Kova_MCU_Page.h"
#include "ui/widgets/Modal_Loop.h"

#include "settings/KCS_Global.h"
#include "ui/widgets/KCS_Global_Widget.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <utility>

TKovaMCUPage::TKovaMCUPage(TKova* unit, const char* objectName) : m_unit(unit)
{
    setObjectName(QString::fromLatin1(objectName));
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, GetAppName(), text, buttons);
    };
}

bool TKovaMCUPage::Loading() const
{
    return !m_unit || m_unit->Model().Configuration_Loading;
}

bool TKovaMCUPage::Edit(const std::function<void(TKova_MCU_Configuration&)>& edit)
{
    return m_unit && EditMcuConfiguration(*m_unit, edit);
}

bool TKovaMCUPage::Record(TKova_MCU_Configuration& rec) const
{
    return m_unit && m_unit->Model().GetMCUConfiguration(rec);
}

void TKovaMCUPage::PutBack(const std::function<void()>& write)
{
    if (!m_unit)
        return;
    const bool loading = std::exchange(m_unit->Model().Configuration_Loading, true);
    write();
    if (m_unit)
        m_unit->Model().Configuration_Loading = loading;
}

bool TKovaMCUPage::YesTo(QMessageBox::Icon icon, const char* question)
{
    return Ask(icon, QString::fromLatin1(question), QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TKovaMCUPage::Tell(QMessageBox::Icon icon, const QString& text)
{
    Ask(icon, text, QMessageBox::Ok);
}

void TKovaMCUPage::KeepReadOnly()
{
    if (m_unit && McuViewReadOnly(*m_unit))
        DisableInputControls(this);
}

QCheckBox* TKovaMCUPage::Check(QWidget* parent, const char* name, const char* caption)
{
    auto* box = Make<QCheckBox>(parent, name);
    box->setText(QString::fromLatin1(caption));
    return box;
}

QLineEdit* TKovaMCUPage::LineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* edit = Make<QLineEdit>(parent, name);
    edit->setMaxLength(maxLength);
    return edit;
}

QSpinBox* TKovaMCUPage::Spin(QWidget* parent, const char* name, int minimum, int maximum)
{
    auto* spin = Make<QSpinBox>(parent, name);
    spin->setRange(minimum, maximum);
    return spin;
}

QGroupBox* TKovaMCUPage::Group(const char* name, const char* caption)
{
    auto* group = new QGroupBox(QString::fromLatin1(caption), this);
    if (name)
        group->setObjectName(QString::fromLatin1(name));
    return group;
}

QLabel* TKovaMCUPage::Label(QWidget* parent, const char* text, const char* name)
{
    auto* label = new QLabel(QString::fromLatin1(text), parent);
    if (name)
        label->setObjectName(QString::fromLatin1(name));
    return label;
}
