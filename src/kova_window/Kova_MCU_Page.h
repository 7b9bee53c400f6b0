#pragma once
// What every page of the control card panel shares: a card page of the
// control card's record. A page only shows and edits: the rules sit in
// kova/Kova_MCU_Settings.h and kova/Kova_MCU_Firmware.h.
#include "kova/Kova_MCU_Settings.h"
#include "kova_window/Kova_Card_Page.h"
#include "ui/widgets/Widget_Text.h"

namespace KovaMCUPageText {

// A unit's 8-bit text on a control.
using WidgetText::Latin1;

} // namespace KovaMCUPageText

class QComboBox;
class QPushButton;
class QRadioButton;

class TKovaMCUPage : public TKovaCardPage<TKova_MCU_Configuration> {
    Q_OBJECT
public:
    TKovaMCUPage(TKova* unit, const char* objectName);
};
