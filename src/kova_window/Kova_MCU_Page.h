#pragma once
// What every page of the control card panel shares: a record page of the
// control card's record (the edit/apply rule through EditMcuConfiguration,
// the loading flag and read-only rule of the unit). A page only shows and
// edits: the rules sit in kova/Kova_MCU_Settings.h and
// kova/Kova_MCU_Firmware.h.
#include "kova/Kova_MCU_Settings.h"
#include "kova/Kova_Object.h"
#include "ui/unit_window/Unit_Record_Page.h"

#include <QPointer>

class QComboBox;
class QPushButton;
class QRadioButton;

class TKovaMCUPage : public TUnit_Record_Page<TKova_MCU_Configuration> {
    Q_OBJECT
public:
    TKovaMCUPage(TKova* unit, const char* objectName);

    TKova* Unit() const { return m_unit; }

protected:
    bool Edit(const std::function<void(TKova_MCU_Configuration&)>& edit) override;
    bool Record(TKova_MCU_Configuration& rec) const override;
    bool UnitPresent() const override { return !m_unit.isNull(); }
    bool SetUnitLoading(bool on) override;
    bool UnitLoading() const override;
    bool UnitReadOnly() const override;

    QPointer<TKova> m_unit;
};
