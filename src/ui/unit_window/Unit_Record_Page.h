#pragma once
// A page of a unit window that shows and edits one record of the unit:
// it fills from the record under the unit's loading flag (handlers with
// side effects return at once meanwhile), edits through one model-side edit
// of the record (copy, change, store back under the unit's edit rule), puts
// a control back to the stored value without storing, asks its questions
// through its box (tests answer it), keeps a read-only view's inputs
// disabled, and makes its controls with one set of builders. A family's
// page derives from TUnit_Record_Page<Record> and answers the few
// questions below about its unit.
#include "ui/widgets/Modal_Loop.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <type_traits>

class QCheckBox;
class QLayout;
class QLineEdit;
class QRadioButton;
class QSpinBox;

class TUnit_Page : public QWidget {
    Q_OBJECT
public:
    explicit TUnit_Page(const char* objectName, QWidget* parent = nullptr);

    TMessageBoxFunction Ask;

protected:
    // The unit fills the window (or is gone): handlers with side effects
    // return at once.
    bool Loading() const;
    // Puts a control back to the stored value without storing anything.
    void PutBack(const std::function<void()>& write);
    bool YesTo(QMessageBox::Icon icon, const char* question);
    void Tell(QMessageBox::Icon icon, const QString& text);
    // A read-only view: every input control of the page stays disabled.
    void KeepReadOnly();

    // What the page asks of its unit.
    virtual bool UnitPresent() const = 0;
    // Sets the unit's loading flag and answers the value it had.
    virtual bool SetUnitLoading(bool on) = 0;
    virtual bool UnitLoading() const = 0;
    virtual bool UnitReadOnly() const = 0;

public:
    // Builders: named controls, as children of Parent or appended to a
    // layout (a label's or button's Text, a group's title).
    template <class W> static W* Add(QBoxLayout* layout, const char* name, const QString& text = QString())
    {
        auto* w = new W;
        w->setObjectName(QString::fromLatin1(name));
        if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W>)
            w->setText(text);
        else if constexpr (std::is_base_of_v<QGroupBox, W>)
            w->setTitle(text);
        layout->addWidget(w);
        return w;
    }
    // A group box with a vertical layout (Inner).
    static QGroupBox* AddGroup(QBoxLayout* layout, const char* name, const QString& title, QBoxLayout** inner);
    // A plain panel (no frame) with a layout of the given direction.
    static QWidget* AddPanel(QBoxLayout* layout, const char* name, QBoxLayout** inner,
        QBoxLayout::Direction direction = QBoxLayout::LeftToRight);
    // A caption label followed by a control in one row.
    template <class W> static W* AddRow(QBoxLayout* layout, const QString& caption, const char* name)
    {
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(caption));
        auto* w = new W;
        w->setObjectName(QString::fromLatin1(name));
        row->addWidget(w);
        row->addStretch();
        layout->addLayout(row);
        return w;
    }

    // A control of type T named Name, a child of Parent (none: a page or a
    // control that a layout takes), with Text as Add sets it.
    template <class T> static T* Make(QWidget* parent, const QString& name, const QString& text = QString())
    {
        T* w = new T(parent);
        w->setObjectName(name);
        if constexpr (std::is_base_of_v<QLabel, T> || std::is_base_of_v<QAbstractButton, T>)
            w->setText(text);
        else if constexpr (std::is_base_of_v<QGroupBox, T>)
            w->setTitle(text);
        return w;
    }
    template <class T> static T* Make(QWidget* parent, const char* name, const QString& text = QString())
    {
        return Make<T>(parent, QString::fromLatin1(name), text);
    }

protected:
    QCheckBox* Check(QWidget* parent, const char* name, const char* caption);
    QLineEdit* LineEdit(QWidget* parent, const char* name, int maxLength = 255);
    QSpinBox* Spin(QWidget* parent, const char* name, int minimum, int maximum);
    QGroupBox* Group(const char* name, const char* caption);
    // A group box of Parent, with a vertical (or horizontal) layout, added to Into.
    QGroupBox* Group(QWidget* parent, QLayout* into, const char* name, const char* caption, bool vertical = true);
    QRadioButton* Radio(QWidget* parent, QLayout* into, const char* name, const char* caption);
    QLabel* Label(QWidget* parent, const char* text, const char* name = nullptr);
};

template <class TRecord> class TUnit_Record_Page : public TUnit_Page {
public:
    using TUnit_Page::TUnit_Page;

    // Writes the page from the record (the window runs it under the
    // loading flag). Nothing without a record.
    virtual void Fill(const TRecord& rec) = 0;

protected:
    // The one edit of the record: copy it, change it, store it back (false
    // when there is no record or the unit refuses, a read-only view).
    virtual bool Edit(const std::function<void(TRecord&)>& edit) = 0;
    // A copy of the stored record (false: none).
    virtual bool Record(TRecord& rec) const = 0;
};
