#pragma once
// A page of the Dunmore Lite window over one of the unit's pending records
// (system-control, IP, audio or aux): it works on the unit the window shows
// now (the window is rebound from unit to unit), fills under the unit's
// loading flag, edits through the unit's one edit of the record (refused
// while the unit fills the window, on a read-only view and before the
// record's first reply), asks through the window's box, and leaves the
// read-only sweep to the window, whose sweep covers every page of a panel.
#include "dunmore_lite/DLite.h"
#include "ui/unit_window/Unit_Control_Settings_Apply.h"
#include "ui/unit_window/Unit_Record_Page.h"

#include <QGroupBox>
#include <QRadioButton>
#include <functional>
#include <vector>

// What the pages ask of the window that holds them.
struct TDLite_Pages_Host {
    // The unit the window shows (null: none).
    std::function<TDLite*()> Unit;
    // The view is read-only (a read-only view or user) ...
    std::function<bool()> ReadOnly;
    // ... and the window's sweep that disables every input of it.
    std::function<void()> SweepReadOnly;
    // The window's box (tests answer it).
    TMessageBoxFunction Box;
};

template <class R> class TDLite_Record_Page : public TUnit_Bound_Page<R, TDLite> {
public:
    TDLite_Record_Page(const TDLite_Pages_Host& host, const char* objectName)
        : TUnit_Bound_Page<R, TDLite>(host.Unit, objectName), m_host(host)
    {
        this->AskThrough(m_host.Box);
    }
    using TUnit_Bound_Page<R, TDLite>::Unit;

    // Fills the page from the unit's pending record (false, nothing done,
    // without one).
    bool FillFromUnit()
    {
        R rec;
        if (!Record(rec))
            return false;
        Fill(rec);
        return true;
    }
    // The rows, then the page's rules across fields (Shown), then the
    // window's read-only sweep.
    void Fill(const R& rec) override
    {
        this->FillFields(rec);
        Shown(rec);
        if (ReadOnlyNow() && m_host.SweepReadOnly)
            m_host.SweepReadOnly();
    }

protected:
    using typename TUnit_Record_Page<R>::Row;
    // What a fill adds to the rows: the page's rules across fields.
    virtual void Shown(const R& rec) { Q_UNUSED(rec); }

    // A choice row over a group box of radio buttons (its item: the
    // button's position; -1 checks none): the operator's click stores it.
    void BindGroup(QGroupBox* group, Row row)
    {
        auto store = this->BindValue(group, std::move(row), [group](int item) { CheckRadioAt(group, item); });
        const QList<QRadioButton*> buttons = group->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        for (int item = 0; item < buttons.size(); ++item)
            QObject::connect(buttons[item], &QRadioButton::toggled, this, [store, item](bool on) {
                if (on)
                    store(item);
            });
    }
    // Another of the unit's records changed with this one (a rule across
    // records): the unit's one edit of it.
    template <class Other> bool EditOther(const std::function<void(Other&)>& change)
    {
        TDLite* unit = Unit();
        return unit && unit->EditRecord(change);
    }

    bool Edit(const std::function<void(R&)>& edit) override
    {
        TDLite* unit = Unit();
        return unit && unit->EditRecord(edit);
    }
    bool Record(R& rec) const override
    {
        const TDLite* unit = Unit();
        return unit && unit->RecordOf(rec);
    }
    bool UnitReadOnly() const override { return ReadOnlyNow(); }
    bool ReadOnlyNow() const { return m_host.ReadOnly && m_host.ReadOnly(); }

    // A page the panel shows after this one whose controls this page
    // makes (the panel's page control takes it).
    QWidget* AddSheet(const char* name)
    {
        QWidget* sheet = this->template Make<QWidget>(nullptr, name);
        m_sheets.push_back(sheet);
        return sheet;
    }
    // A control of this page or of its sheets by its name (null: none).
    QWidget* Named(const char* name) const
    {
        const QString wanted = QString::fromLatin1(name);
        if (QWidget* w = this->template findChild<QWidget*>(wanted))
            return w;
        for (QWidget* sheet : m_sheets)
            if (QWidget* w = sheet->findChild<QWidget*>(wanted))
                return w;
        return nullptr;
    }

    TDLite_Pages_Host m_host;
    std::vector<QWidget*> m_sheets;
};
