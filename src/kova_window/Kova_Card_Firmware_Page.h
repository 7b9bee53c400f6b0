#pragma once
// A card panel's "Firmware Update" page: "Re-Program Card" asks the rack to
// reprogram the card selected on the front panel (the program's progress
// dialog is told first: ui/unit_window/Card_Reprogram_Hook.h); on a codec
// card the engineer can also force the card's firmware to another card
// type. Nothing is stored in the unit's records, and a read-only view sends
// nothing.
#include "kova/Kova_Object.h"
#include "ui/widgets/Modal_Loop.h"

#include <QMessageBox>
#include <QPointer>
#include <QWidget>
#include <functional>

class QComboBox;
class QPushButton;

class TKovaCardFirmwarePage : public QWidget {
    Q_OBJECT
public:
    // ForceCardType: the page also holds the force-card-type list and button
    // (the codec panel's page); they show only when the card can take it.
    explicit TKovaCardFirmwarePage(TKova* unit, QWidget* parent = nullptr, bool forceCardType = false);

    // Fills the page for the selected slot: the force group shows when the
    // card can take it; in a read-only view every control is disabled, and
    // on the codec page the reprogram button also while the selected card
    // belongs to the phase-locked group of slots 1-3.
    void Fill();

    void bbtReprogramCardClick();
    void bbtCodecForceCardTypeClick();

    // Shows a message box and answers the button pressed; tests answer here.
    TMessageBoxFunction Ask;

    QPushButton* ReprogramButton() const { return bbtReprogram; }
    QComboBox* CardTypeList() const { return cbxCodecCardType; }
    QPushButton* ForceButton() const { return bbtCodecForceCardType; }

private:
    bool Refused(const char* what) const;

    QPointer<TKova> m_unit;
    QPushButton* bbtReprogram;
    QComboBox* cbxCodecCardType = nullptr;
    QPushButton* bbtCodecForceCardType = nullptr;
};
