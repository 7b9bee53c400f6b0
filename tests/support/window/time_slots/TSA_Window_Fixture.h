#pragma once
// The common ground of the time-slot editor window tests: a Kova unit of an
// administrator's factory (never activated unless a test does it), the
// editor registered with a box that records what it shows, the first time
// slot reserved, and the rows' add button answered through the contribution
// selection dialog.
#include "Kova_Test_Support.h"
#include "Test_Environment.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "kova_window/tsa/TSA_Form.h"
#include "kova_window/tsa/TSA_Card_Tile.h"
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"
#include "kova_window/tsa/TSA_Holder_Widget.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QStringList>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

// Chooses the item Text of Box as the operator does (the box's activated
// signal goes out).
inline void Choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
    emit box->activated(index);
}
// A left-button press on W.
inline void Press(QWidget* w)
{
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), w->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &press);
}

class TSAWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteRegistryBool(QStringLiteral("E1T1"), QStringLiteral("ReserveSlot0"), true);
        factory.SetUserAccessLevel(utAdmin);
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        RegisterTSAWindow({nullptr, {}, [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
                               boxes.append(text);
                               icons.append(icon);
                               return BoxAnswer;
                           }});
    }
    void TearDown() override
    {
        TTSA_Contribution_Object_Selection_Form::RunDialog = nullptr;
        CloseTSAForm(false);
        UnregisterTSAWindow();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    template <class R> void Fit(int slot, R config, uint8_t type) { FitCard(*unit, slot, std::move(config), type); }
    // An E1 card on bus A in Slot.
    void FitE1(int slot)
    {
        TKova_E1T1_Configuration e1;
        e1.CardType = 15;
        e1.Bus = {true, 0};
        Fit(slot, e1, 15);
    }

    // The selection dialog keeps what it offered, chooses the node of Kind
    // and presses "&Add" (0: the dialog is cancelled).
    void AnswerSelectionWith(uint8_t kind)
    {
        TTSA_Contribution_Object_Selection_Form::RunDialog = [this, kind](
                                                                      TTSA_Contribution_Object_Selection_Form& d) {
            offered = d.Selection.OfferedTexts();
            if (kind == 0)
                return int(QDialog::Rejected);
            QTreeWidgetItem* item = d.ItemOfKind(kind);
            EXPECT_NE(item, nullptr) << int(kind);
            if (!item)
                return int(QDialog::Rejected);
            d.Contribution_TreeView->setCurrentItem(item);
            d.BitBtn1->click();
            return d.result();
        };
    }
    // The row's add button with the selection answered with Kind: the tile
    // of the card added, or nullptr when the row took none.
    TTSA_Card_Tile* AddThroughSelection(TTSA_Form& form, uint8_t kind, tsa::TTSA_Contribution_Mode mode = tsa::cmTransmit)
    {
        AnswerSelectionWith(kind);
        TTSA_Holder_Widget* row = mode == tsa::cmTransmit ? form.TransmitHolderWidget() : form.ReceiveHolderWidget();
        const int before = row->Holder().CardCount();
        row->AddButton()->click();
        if (row->Holder().CardCount() == before)
            return nullptr;
        for (int p = tsa::TTSA_Contribution_Holder::Positions - 1; p >= 0; --p)
            if (tsa::TTSA_Contribution_Card* card = row->Holder().CardAt(p); card && card->CardKind == kind)
                return row->TileAt(p);
        return nullptr;
    }

    TempProgramFolders folders;
    platform::ScopedManualClock clock;
    TUnit_Factory factory;
    TKova* unit = nullptr;
    QStringList boxes;
    QList<QMessageBox::Icon> icons;
    QByteArrayList offered;
    // The answer of every box the editor shows.
    QMessageBox::StandardButton BoxAnswer = QMessageBox::Yes;
};
