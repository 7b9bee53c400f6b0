#pragma once
// What the card panels of the Kova window share besides the page builders:
// the bus buttons, the OK / FAILED / DISABLED alarm pictures, the loading
// scope and the record of the selected slot.
#include "kova/Kova_MCU_Status.h"
#include "kova/Kova_Object.h"
#include "ui/unit_window/Unit_Record_Page.h"
#include "ui/widgets/Status_Indicators.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>
#include <functional>
#include <initializer_list>
#include <utility>
#include <vector>

namespace KovaPages {

// One button of a card's bus group: its name, caption and the assignment
// it stores (OFF bus leaves the bus code as it is).
struct TBusButton {
    const char* Name;
    const char* Caption;
    TKova_Bus_Assignment Bus;
};

// The bus group of a card's Status tab. Most cards have "Card is ON bus A",
// "Card is OFF bus", "Card is ON bus B" under the names Prefix +
// "ON_Bus_RadioButton", "OFF_Bus_RadioButton" and "ON_Bus_B_RadioButton";
// a card with other buses names its own buttons.
struct TBusButtons {
    QGroupBox* Group = nullptr;
    // The buttons in their order, with the assignment each stores.
    std::vector<std::pair<QRadioButton*, TKova_Bus_Assignment>> Buttons;
    // The buttons of bus A, OFF bus and bus B (null for a bus the card lacks).
    QRadioButton* OnA = nullptr;
    QRadioButton* Off = nullptr;
    QRadioButton* OnB = nullptr;
    // Checks the button of the record's bus assignment (none for another bus).
    void Show(const TKova_Bus_Assignment& bus);
    // Each button, when it becomes checked, hands its assignment on.
    void Connect(QObject* context, const std::function<void(bool onBus, uint8_t bus)>& store);
};
TBusButtons AddBusButtons(QBoxLayout* layout, const QString& prefix, const char* groupName = "GroupBox6");
TBusButtons AddBusButtons(QBoxLayout* layout, const char* groupName, std::initializer_list<TBusButton> buttons);

// One alarm's three pictures; at most one is visible.
struct TAlarmPictures {
    QLabel* Ok = nullptr;
    QLabel* Failed = nullptr;
    QLabel* Disabled = nullptr;
    enum TShown { ShowOk, ShowFailed, ShowDisabled, ShowNone };
    void Show(TShown shown);
};
TAlarmPictures AddAlarmPictures(QBoxLayout* layout, const QString& caption, const char* ok, const char* failed,
    const char* disabled, QLabel** captionLabel = nullptr);

// Puts a page of a page control last (the firmware page after the pages
// that the panel adds).
void MoveTabLast(QTabWidget* pages, QWidget* page);

// The indicator colour of a lamp of the unit's status.
TStatusIndication IndicationOf(TKova_Lamp lamp);

// The record of the selected slot when it is of kind R (null otherwise).
template <class R> const R* SelectedRecord(const TKova& unit, int slot)
{
    return slot >= 1 && slot <= 9 ? std::get_if<R>(&unit.Model().Configuration(slot)) : nullptr;
}

// Sets Loading for the duration of a call, and restores it.
class TLoadingScope {
public:
    explicit TLoadingScope(TKova_Card_Model& model) : m_model(model), m_was(model.Configuration_Loading)
    {
        model.Configuration_Loading = true;
    }
    explicit TLoadingScope(TKova* unit) : TLoadingScope(unit->Model()) { }
    ~TLoadingScope() { m_model.Configuration_Loading = m_was; }
    TLoadingScope(const TLoadingScope&) = delete;
    TLoadingScope& operator=(const TLoadingScope&) = delete;

private:
    TKova_Card_Model& m_model;
    bool m_was;
};

} // namespace KovaPages
