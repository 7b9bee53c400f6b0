/*
 * Collects the cards for the eight slots of an emulated rack and whether authentication is on. The
 * constructor builds the lists and leaves filling them to the Default All handler, so a fresh
 * dialog and a reset one hold the same state. OK checks the audio slots before it accepts, and
 * Cards reads the lists as they stand when it is called.
 */
#include "kova_window/Kova_Emulation_Cards_Form.h"

#include "kova/Kova_Emulated_Cards.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TfrmKovaEmulationCards::TfrmKovaEmulationCards(QWidget* parent) : TOperator_Dialog(parent)
{
    setWindowTitle(QStringLiteral("Card Selection for an Emulated Kova.."));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    for (int i = 0; i < 8; ++i) {
        cbxSlot[i] = new QComboBox(this);
        form->addRow(QStringLiteral("Card in Slot %1 :").arg(i + 1), cbxSlot[i]);
    }
    layout->addLayout(form);
    chkAuthenticationEnabled = new QCheckBox(QStringLiteral("Authentication Enabled"), this);
    layout->addWidget(chkAuthenticationEnabled);
    auto* buttons = new QHBoxLayout;
    btnDefaultall = new QPushButton(QStringLiteral("&Default All"), this);
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setDefault(true);
    buttons->addWidget(btnDefaultall);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    layout->addLayout(buttons);
    connect(btnDefaultall, &QPushButton::clicked, this, &TfrmKovaEmulationCards::btnDefaultallClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmKovaEmulationCards::btnOKClick);
    btnDefaultallClick();
}

void TfrmKovaEmulationCards::btnDefaultallClick()
{
    // Slots 1 to 6 are offered the audio cards, slots 7 and 8 the transport cards. Refilling drops
    // any earlier choice and puts each list on its first entry.
    for (int i = 0; i < 8; ++i) {
        cbxSlot[i]->clear();
        if (i < 6)
            for (const TEmulatedCardEntry& entry : EmulatedAudioCards)
                cbxSlot[i]->addItem(QString::fromLatin1(entry.Text), entry.Code);
        else
            for (const TEmulatedCardEntry& entry : EmulatedTransportCards)
                cbxSlot[i]->addItem(QString::fromLatin1(entry.Text), entry.Code);
        cbxSlot[i]->setCurrentIndex(0);
    }
    chkAuthenticationEnabled->setChecked(false);
}

int TfrmKovaEmulationCards::GetSlotCardType(int slot) const
{
    // Slots count from 1 and the array from 0, so slot 8 reads cbxSlot[7]. The check keeps 0 and 9
    // from indexing outside it.
    if (slot < 1 || slot > 8)
        return 0;
    return cbxSlot[slot - 1]->currentData().toInt();
}

TEmulatedRackCards TfrmKovaEmulationCards::Cards() const
{
    TEmulatedRackCards cards;
    for (int slot = 1; slot <= 8; ++slot)
        cards.SlotTypes[size_t(slot - 1)] = GetSlotCardType(slot);
    cards.Authentication = chkAuthenticationEnabled->isChecked();
    return cards;
}

void TfrmKovaEmulationCards::btnOKClick()
{
    QList<QByteArray> audio;
    for (int i = 0; i < 6; ++i)
        audio << cbxSlot[i]->currentText().toLatin1();
    // Only the texts of the six audio slots are checked. Returning without accept leaves the
    // dialog open with its choices, so the operator can change them.
    if (TooManyAuxCards(audio)) {
        Beep();
        Box(QMessageBox::Critical, QString::fromLatin1(TooManyAuxCardsMessage), QMessageBox::Ok);
        return;
    }
    accept();
}
