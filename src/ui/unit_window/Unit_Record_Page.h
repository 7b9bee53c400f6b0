#pragma once
// A page of a unit window that shows and edits one record of the unit:
// it fills from the record under the unit's loading flag (handlers with
// side effects return at once meanwhile), edits through one model-side edit
// of the record (copy, change, store back under the unit's edit rule), puts
// a control back to the stored value without storing, asks its questions
// through its box (tests answer it), keeps a read-only view's inputs
// disabled, and makes its controls with one set of builders. A family's
// page derives from TUnit_Bound_Page<Record, Unit> (the unit the window
// shows now, its loading flag and read-only rule answered once) or from
// TUnit_Record_Page<Record>, answering the few questions below itself.
//
// Most of a page is field rows: a page declares a row per setting (the
// control's name, caption, how it reads and writes the record, its kind and
// limit, when it shows or takes input) and makes its control with AddField;
// the base fills the rows, stores their changes and puts a refused change
// back. A page keeps code only for rules across fields and its questions.
#include "ui/widgets/Modal_Loop.h"

#include <QAbstractButton>
#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QSpinBox>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

class QLayout;
class QRadioButton;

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
    // Writes controls under the loading flag (without a unit: just writes;
    // the handlers return at once anyway).
    void UnderLoading(const std::function<void()>& write);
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

// The kinds of field row: a line edit, a spin box, a check box, a list.
enum class TField_Kind { Text, Number, Flag, Choice };

// One field of a record page. Text rows read and write through GetText and
// SetText (the text cut to Limit characters); the others through Get and Set
// (a number, a flag as 0 or 1, a choice as its item). Visible and Enabled,
// when given, are applied at every fill and after every stored change.
template <class R> struct TField_Row {
    const char* Name = nullptr;
    // The check box's own text (a flag); other kinds show no caption of
    // their own: the page's layout puts its label beside the control.
    QString Caption;
    TField_Kind Kind = TField_Kind::Text;
    std::function<QByteArray(const R&)> GetText;
    std::function<void(R&, const QByteArray&)> SetText;
    std::function<int(const R&)> Get;
    std::function<void(R&, int)> Set;
    // Text: the longest text (the edit's maximum length); number: the
    // largest value.
    int Limit = 255;
    // Number: the smallest value.
    int Minimum = 0;
    // Choice: the list's items.
    QStringList Items;
    std::function<bool(const R&)> Visible;
    std::function<bool(const R&)> Enabled;

    TField_Row ShownWhen(std::function<bool(const R&)> rule) &&
    {
        Visible = std::move(rule);
        return std::move(*this);
    }
    TField_Row EnabledWhen(std::function<bool(const R&)> rule) &&
    {
        Enabled = std::move(rule);
        return std::move(*this);
    }
};

template <class TRecord> class TUnit_Record_Page : public TUnit_Page {
public:
    using TUnit_Page::TUnit_Page;
    using Row = TField_Row<TRecord>;

    // Writes the page from the record (the window runs it under the
    // loading flag): its rows (FillFields) and what the page adds. Nothing
    // without a record.
    virtual void Fill(const TRecord& rec) { FillFields(rec); }

    // ---- Rows
    // The longest address text a unit keeps.
    static constexpr int AddressLength = 255;

    static Row TextRow(const char* name, QByteArray TRecord::*field, int limit = 255)
    {
        return TextRow(
            name, [field](const TRecord& r) { return r.*field; },
            [field](TRecord& r, const QByteArray& text) { r.*field = text; }, limit);
    }
    static Row TextRow(const char* name, std::function<QByteArray(const TRecord&)> get,
        std::function<void(TRecord&, const QByteArray&)> set, int limit = 255)
    {
        Row row;
        row.Name = name;
        row.Kind = TField_Kind::Text;
        row.GetText = std::move(get);
        row.SetText = std::move(set);
        row.Limit = limit;
        return row;
    }
    // An IP address, subnet mask, gateway or server address of the unit:
    // one kind of row for every family.
    static Row AddressRow(const char* name, QByteArray TRecord::*field) { return TextRow(name, field, AddressLength); }
    template <class M> static Row NumberRow(const char* name, M TRecord::*field, int minimum, int maximum)
    {
        return NumberRow(
            name, [field](const TRecord& r) { return int(r.*field); }, [field](TRecord& r, int v) { r.*field = M(v); },
            minimum, maximum);
    }
    static Row NumberRow(const char* name, std::function<int(const TRecord&)> get,
        std::function<void(TRecord&, int)> set, int minimum, int maximum)
    {
        Row row = ValueRow(name, TField_Kind::Number, std::move(get), std::move(set));
        row.Minimum = minimum;
        row.Limit = maximum;
        return row;
    }
    // A flag stored as bool or as 0/1.
    template <class M> static Row FlagRow(const char* name, const char* caption, M TRecord::*field)
    {
        return FlagRow(
            name, caption, [field](const TRecord& r) { return r.*field ? 1 : 0; },
            [field](TRecord& r, int on) { r.*field = M(on ? 1 : 0); });
    }
    static Row FlagRow(const char* name, const char* caption, std::function<int(const TRecord&)> get,
        std::function<void(TRecord&, int)> set)
    {
        Row row = ValueRow(name, TField_Kind::Flag, std::move(get), std::move(set));
        row.Caption = QString::fromLatin1(caption);
        return row;
    }
    // A choice stored as its item.
    template <class M> static Row ChoiceRow(const char* name, const QStringList& items, M TRecord::*field)
    {
        return ChoiceRow(
            name, items, [field](const TRecord& r) { return int(r.*field); },
            [field](TRecord& r, int item) { r.*field = M(item); });
    }
    static Row ChoiceRow(const char* name, const QStringList& items, std::function<int(const TRecord&)> get,
        std::function<void(TRecord&, int)> set)
    {
        Row row = ValueRow(name, TField_Kind::Choice, std::move(get), std::move(set));
        row.Items = items;
        return row;
    }

protected:
    // The one edit of the record: copy it, change it, store it back (false
    // when there is no record or the unit refuses, a read-only view).
    virtual bool Edit(const std::function<void(TRecord&)>& edit) = 0;
    // A copy of the stored record (false: none).
    virtual bool Record(TRecord& rec) const = 0;

    // Makes the row's control (QLineEdit, QSpinBox, QCheckBox or QComboBox
    // by its kind), a child of Parent, and stores the operator's changes
    // through Edit; a refused change is put back. The page lays it out.
    template <class W = QWidget> W* AddField(QWidget* parent, Row row)
    {
        QWidget* control = nullptr;
        switch (row.Kind) {
        case TField_Kind::Text: control = LineEdit(parent, row.Name, row.Limit); break;
        case TField_Kind::Number: control = Spin(parent, row.Name, row.Minimum, row.Limit); break;
        case TField_Kind::Flag: control = Make<QCheckBox>(parent, row.Name, row.Caption); break;
        case TField_Kind::Choice:
            control = Make<QComboBox>(parent, row.Name);
            static_cast<QComboBox*>(control)->addItems(row.Items);
            break;
        }
        Bind(control, std::move(row));
        return qobject_cast<W*>(control);
    }
    // A row over a control the page made itself (of the row's kind).
    void Bind(QWidget* control, Row row)
    {
        const size_t index = m_fields.size();
        auto store = [this, index](const std::function<void(TRecord&)>& change) { StoreField(index, change); };
        std::function<void(const TRecord&)> show;
        switch (row.Kind) {
        case TField_Kind::Text: {
            auto* edit = static_cast<QLineEdit*>(control);
            show = [edit, get = row.GetText](const TRecord& r) {
                const QString text = QString::fromLatin1(get(r));
                // An unchanged text keeps the cursor where it is.
                if (edit->text() != text)
                    edit->setText(text);
            };
            connect(edit, &QLineEdit::textChanged, this, [store, set = row.SetText, limit = row.Limit](const QString& t) {
                const QByteArray text = t.toLatin1().left(limit);
                store([&](TRecord& r) { set(r, text); });
            });
            break;
        }
        case TField_Kind::Number: {
            auto* spin = static_cast<QSpinBox*>(control);
            show = [spin, get = row.Get](const TRecord& r) { spin->setValue(get(r)); };
            connect(spin, &QSpinBox::valueChanged, this,
                [store, set = row.Set](int v) { store([&](TRecord& r) { set(r, v); }); });
            break;
        }
        case TField_Kind::Flag: {
            auto* box = static_cast<QCheckBox*>(control);
            show = [box, get = row.Get](const TRecord& r) { box->setChecked(get(r) != 0); };
            connect(box, &QCheckBox::toggled, this,
                [store, set = row.Set](bool on) { store([&](TRecord& r) { set(r, on ? 1 : 0); }); });
            break;
        }
        case TField_Kind::Choice: {
            auto* list = static_cast<QComboBox*>(control);
            // An item outside the list selects nothing.
            show = [list, get = row.Get](const TRecord& r) {
                const int item = get(r);
                list->setCurrentIndex(item >= 0 && item < list->count() ? item : -1);
            };
            connect(list, &QComboBox::activated, this,
                [store, set = row.Set](int item) { store([&](TRecord& r) { set(r, item); }); });
            break;
        }
        }
        m_fields.push_back({ control, std::move(row), std::move(show) });
    }
    // A row over a control of the family's own (a group of radio buttons,
    // ...): Show writes the row's value into it; the page connects the
    // control's change to the answered store with the operator's value.
    std::function<void(int)> BindValue(QWidget* control, Row row, std::function<void(int)> show)
    {
        const size_t index = m_fields.size();
        auto write = [show = std::move(show), get = row.Get](const TRecord& r) { show(get(r)); };
        auto set = row.Set;
        m_fields.push_back({ control, std::move(row), std::move(write) });
        return [this, index, set](int value) { StoreField(index, [&](TRecord& r) { set(r, value); }); };
    }

    // A row's change was stored (Rec: the record as stored now): the page's
    // rules across fields follow it here.
    virtual void FieldStored(QWidget* control, const TRecord& rec)
    {
        Q_UNUSED(control);
        Q_UNUSED(rec);
    }

    // Writes every row from the record under the loading flag, then applies
    // the rows' rules and the read-only sweep.
    void FillFields(const TRecord& rec)
    {
        UnderLoading([&] {
            for (const TBound& f : m_fields)
                f.Show(rec);
        });
        ApplyFieldRules(rec);
    }
    // The rows' visible and enabled rules and the read-only sweep.
    void ApplyFieldRules(const TRecord& rec)
    {
        for (const TBound& f : m_fields) {
            if (f.Rules.Visible)
                f.Control->setVisible(f.Rules.Visible(rec));
            if (f.Rules.Enabled)
                f.Control->setEnabled(f.Rules.Enabled(rec));
        }
        KeepReadOnly();
    }

private:
    struct TBound {
        QWidget* Control;
        Row Rules;
        std::function<void(const TRecord&)> Show;
    };
    static Row ValueRow(
        const char* name, TField_Kind kind, std::function<int(const TRecord&)> get, std::function<void(TRecord&, int)> set)
    {
        Row row;
        row.Name = name;
        row.Kind = kind;
        row.Get = std::move(get);
        row.Set = std::move(set);
        return row;
    }
    // The operator's change of a row: nothing while the unit fills; a
    // refused edit shows the stored value again.
    void StoreField(size_t index, const std::function<void(TRecord&)>& change)
    {
        if (Loading())
            return;
        TRecord rec;
        if (!Edit(change)) {
            if (Record(rec))
                PutBack([&] { m_fields[index].Show(rec); });
            return;
        }
        if (!Record(rec))
            return;
        if (HasFieldRules())
            ApplyFieldRules(rec);
        FieldStored(m_fields[index].Control, rec);
    }
    bool HasFieldRules() const
    {
        for (const TBound& f : m_fields)
            if (f.Rules.Visible || f.Rules.Enabled)
                return true;
        return false;
    }

    std::vector<TBound> m_fields;
};

// A record page bound to the unit its window shows now (Unit: the unit
// read at each use, null without one, as the window is rebound from unit
// to unit). It answers the page's questions about the unit once: present,
// its loading flag (Configuration_Loading) and its read-only rule
// (ViewShowsOnly); a family whose unit keeps these elsewhere answers them
// itself. Its questions go through the box AskThrough names.
template <class TRecord, class TUnit> class TUnit_Bound_Page : public TUnit_Record_Page<TRecord> {
public:
    TUnit* Unit() const { return m_unitOf ? m_unitOf() : nullptr; }

protected:
    TUnit_Bound_Page(std::function<TUnit*()> unitOf, const char* objectName, QWidget* parent = nullptr)
        : TUnit_Record_Page<TRecord>(objectName, parent), m_unitOf(std::move(unitOf))
    {
    }
    // The page asks through Box (none: no answer).
    void AskThrough(TMessageBoxFunction box)
    {
        this->Ask = [box = std::move(box)](QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons) {
            return box ? box(icon, text, buttons) : QMessageBox::NoButton;
        };
    }

    bool UnitPresent() const override { return Unit() != nullptr; }
    bool SetUnitLoading(bool on) override
    {
        TUnit* unit = Unit();
        if (!unit)
            return false;
        const bool was = unit->Configuration_Loading();
        unit->SetConfiguration_Loading(on);
        return was;
    }
    bool UnitLoading() const override
    {
        const TUnit* unit = Unit();
        return unit && unit->Configuration_Loading();
    }
    bool UnitReadOnly() const override
    {
        const TUnit* unit = Unit();
        return unit && unit->ViewShowsOnly();
    }

private:
    std::function<TUnit*()> m_unitOf;
};
