#pragma once
// What every page of the control card panel shares: the unit, the boxes
// (tests answer them), the edit/apply rule through the control card's
// record and the small control builders. A page only shows and edits: the
// rules sit in kova/Kova_MCU_Settings.h and kova/Kova_MCU_Firmware.h.
#include "kova/Kova_MCU_Settings.h"
#include "kova/Kova_Object.h"
#include "ui/widgets/Modal_Loop.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TKovaMCUPage : public QWidget {
    Q_OBJECT
public:
    TKovaMCUPage(TKova* unit, const char* objectName);

    // Writes the page from the control card's record (the window runs it
    // under Configuration_Loading). Nothing without a record.
    virtual void Fill(const TKova_MCU_Configuration& rec) = 0;

    TMessageBoxFunction Ask;
    TKova* Unit() const { return m_unit; }

protected:
    // The unit fills the window: handlers with side effects return at once.
    bool Loading() const;
    // The edit/apply rule: copy the record, change it, store it back.
    bool Edit(const std::function<void(TKova_MCU_Configuration&)>& edit);
    bool Record(TKova_MCU_Configuration& rec) const;
    // Puts a control back to the stored value without storing anything.
    void PutBack(const std::function<void()>& write);
    bool YesTo(QMessageBox::Icon icon, const char* question);
    void Tell(QMessageBox::Icon icon, const QString& text);
    // A read-only view: every input control of the page stays disabled.
    void KeepReadOnly();

    // Builders: named children of Parent.
    template <class T> T* Make(QWidget* parent, const char* name)
    {
        T* w = new T(parent);
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }
    QCheckBox* Check(QWidget* parent, const char* name, const char* caption);
    QLineEdit* LineEdit(QWidget* parent, const char* name, int maxLength = 255);
    QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum);
    QGroupBox* Group(const char* name, const char* caption);
    QLabel* Label(QWidget* parent, const char* text, const char* name = nullptr);

    QPointer<TKova> m_unit;
};
