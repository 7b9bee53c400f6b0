/*
 * Builds a card panel's firmware page and turns its buttons into requests to the unit. Fill sets
 * what is visible and enabled from the selected slot and the access mode, while the click handlers
 * check access again through Refused before they act. The force handler also needs a chosen type
 * and a Yes from the user. The unit is held by a guarded pointer that becomes null when the unit
 * goes, so it is tested again after a box or hook has run.
 */
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "ui/widgets/Modal_Loop.h"

#include "kova/Kova_MCU_Status.h"
#include "ui/unit_window/Card_Reprogram_Hook.h"
#include "util/Console.h"

#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TKovaCardFirmwarePage::TKovaCardFirmwarePage(TKova* unit, QWidget* parent, bool forceCardType)
    : QWidget(parent), m_unit(unit)
{
    Ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(this, icon, QApplication::applicationName(), text, buttons);
    };
    auto* column = new QVBoxLayout(this);
    bbtReprogram = new QPushButton(QStringLiteral("Re-Program Card"), this);
    bbtReprogram->setObjectName(QStringLiteral("bbtReprogramCard"));
    connect(bbtReprogram, &QPushButton::clicked, this, &TKovaCardFirmwarePage::bbtReprogramCardClick);
    column->addWidget(bbtReprogram, 0, Qt::AlignLeft);
    if (forceCardType) {
        auto* row = new QHBoxLayout;
        cbxCodecCardType = new QComboBox(this);
        cbxCodecCardType->setObjectName(QStringLiteral("cbxCodecCardType"));
        for (const TKova_Forced_Card_Type& type : KovaForcedCardTypes)
            cbxCodecCardType->addItem(QString::fromLatin1(type.Name));
        // Adding the first item to an empty combo box selects it, so the choice is put back to
        // none. The force handler then answers with its "must select" box until the user picks a
        // type.
        cbxCodecCardType->setCurrentIndex(-1);
        bbtCodecForceCardType = new QPushButton(QStringLiteral("Force Card Type"), this);
        bbtCodecForceCardType->setObjectName(QStringLiteral("bbtCodecForceCardType"));
        connect(bbtCodecForceCardType, &QPushButton::clicked, this, &TKovaCardFirmwarePage::bbtCodecForceCardTypeClick);
        row->addWidget(cbxCodecCardType);
        row->addWidget(bbtCodecForceCardType);
        row->addStretch();
        column->addLayout(row);
    }
    column->addStretch();
}

void TKovaCardFirmwarePage::Fill()
{
    if (!m_unit)
        return;
    const int slot = m_unit->GetSelectedSlot();
    const bool readOnly = m_unit->ReadOnlyAccess();
    bool reprogram = !readOnly;
    if (cbxCodecCardType) {
        const bool available = KovaCanForceCardType(*m_unit, slot);
        // The list and the button are created together, so the null test of the list covers both.
        cbxCodecCardType->setVisible(available);
        bbtCodecForceCardType->setVisible(available);
        cbxCodecCardType->setEnabled(!readOnly);
        bbtCodecForceCardType->setEnabled(!readOnly);
        // A codec card of the phase-locked group is reprogrammed with its group.
        const TKova_View* view = m_unit->View();
        if (view && view->PhaseLockOn() && slot >= 1 && slot <= 3)
            reprogram = false;
    }
    bbtReprogram->setEnabled(reprogram);
}

// The view is read-only (or the unit has gone): the request is refused
// with a console line.
bool TKovaCardFirmwarePage::Refused(const char* what) const
{
    // A missing unit counts as refused, without a console line since there is no address to name.
    // After a false result the caller can therefore use m_unit directly.
    if (!m_unit)
        return true;
    if (!m_unit->ReadOnlyAccess())
        return false;
    Console().AddWarning(QByteArray(what) + " refused for " + m_unit->IPAddress() + ": the view is read-only");
    return true;
}

void TKovaCardFirmwarePage::bbtReprogramCardClick()
{
    if (Refused("Card reprogramming"))
        return;
    // Read once before the hook runs, so that the hook and the request name the same card.
    const int slot = m_unit->GetSelectedSlot();
    if (const TCardReprogramStarted& started = CardReprogramStarted())
        started(*m_unit, slot);
    if (m_unit)
        m_unit->ReprogramCard(slot);
}

void TKovaCardFirmwarePage::bbtCodecForceCardTypeClick()
{
    if (!cbxCodecCardType || Refused("Forcing the card type"))
        return;
    const int index = cbxCodecCardType->currentIndex();
    // The list was filled in the order of KovaForcedCardTypes, so the index is also the table
    // position used at the end; both bounds guard that lookup.
    if (index < 0 || index >= int(std::size(KovaForcedCardTypes))) {
        Ask(QMessageBox::Critical, QStringLiteral("You must select a card type!"), QMessageBox::Ok);
        return;
    }
    if (Ask(QMessageBox::Warning, QStringLiteral("Are you sure you wish change the codec card to the selected type?"),
            QMessageBox::Yes | QMessageBox::No)
        != QMessageBox::Yes)
        return;
    // This box only informs: its answer is ignored and the change goes ahead once it is closed.
    Ask(QMessageBox::Information,
        QStringLiteral("Please note this is a firmware change only. Jumper settings may also need to be adjusted"),
        QMessageBox::Ok);
    // The unit may have gone while the boxes were open.
    if (m_unit)
        m_unit->ForceCardType(m_unit->GetSelectedSlot(), KovaForcedCardTypes[index].Code);
}
