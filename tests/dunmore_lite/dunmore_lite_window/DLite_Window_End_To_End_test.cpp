// The Dunmore Lite window end to end: an emulated unit added as the
// operator adds one, polled by a running session, opened by a double click
// on its node in the tree, and its four panels filled from the records the
// program's own emulator sends.
#include "DLite_Window_Fixture.h"

#include "base/Computer_Factory.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "operator_tools/New_Unit.h"
#include "platform/Tick_Source.h"

#include <QLabel>
#include <QPointer>

namespace {

class DLiteWindowEndToEnd : public DLiteWindowTest {
protected:
    // Ticks the unit on the manual clock until Done answers true.
    bool TickUntil(TAbstractQelUnit& unit, const std::function<bool()>& done)
    {
        for (int i = 0; i < 400 && !done(); ++i) {
            clock.Advance(quint64(TickRate));
            unit.Tick();
            ProcessUntil([] { return false; }, 2);
        }
        return ProcessUntil(done, 500);
    }
    TManualSteps clock { 100000 };
};

TEST_F(DLiteWindowEndToEnd, AnEmulatedUnitOpensFromTheTreeWithItsFourPanelsFilled)
{
    Start();
    ASSERT_TRUE(session->ComputerMessage.isEmpty()) << session->ComputerMessage.constData();
    QByteArray error;
    QPointer<TAbstractQelUnit> added = AddNewUnit(*session->UnitFactory(), session->ComputerFactory(), utZenthar,
        "127.0.0.71", nullptr, nullptr, 958, 800, &error);
    ASSERT_TRUE(added) << error.constData();
    auto* unit = qobject_cast<TDLite*>(added.data());
    ASSERT_NE(unit, nullptr);
    ASSERT_TRUE(TickUntil(*unit, [&] { return unit->CanOpenView() && unit->FeatureWordReceived; }));

    THierarchy_Nodes* nodes = session->Model();
    ASSERT_GE(nodes->IndexOfNode(unit), 0);
    nodes->PaintPlan();
    nodes->NodesMouseMove(0, unit->Left() + 5, unit->Top() + 5);
    nodes->NodesDoubleClick();
    TDunmoreLite_Form* form = Caught(unit);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(TDLite::UnitWindow(), form);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(Caption, MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild) + " - Viewing Zenthar : 127.0.0.71");
    EXPECT_FALSE(form->grpFeaturesEnbaled->isHidden());

    ASSERT_TRUE(TickUntil(*unit, [&] {
        return unit->McuConfiguration() && unit->IPConfiguration() && unit->GetAudioCardRecord()
            && unit->AuxConfiguration();
    }));
    // Every panel as the tile's clicks show it.
    EXPECT_TRUE(unit->IsSlotOccupied(TDLite::McuSlot));
    EXPECT_FALSE(form->MCU_Panel->isHidden());
    EXPECT_EQ(form->Control<QLabel>("MCU_Card_Serial_Number_Label")->text(),
        "Unit Serial Number : " + QString::fromLatin1(unit->McuConfiguration()->SerialNumber));
    EXPECT_EQ(form->Control<QLabel>("MCU_Card_Code_Version_Label")->text(),
        "Unit Revision : " + QString::fromLatin1(unit->McuConfiguration()->FirmwareVersion));

    EXPECT_TRUE(unit->IsSlotOccupied(TDLite::IPSlot));
    EXPECT_FALSE(form->IP_Panel->isHidden());
    EXPECT_TRUE(form->MCU_Panel->isHidden());
    EXPECT_EQ(form->Control<QLineEdit>("IP_Address_EditBox")->text(),
        QString::fromLatin1(unit->McuConfiguration()->IPAddress));
    EXPECT_EQ(form->Control<QComboBox>("cmbIPMode")->count(), unit->SupportsLegacyIPMode() ? 3 : 2);
    EXPECT_TRUE(form->tmrSipStats.isActive());

    EXPECT_TRUE(unit->IsSlotOccupied(TDLite::AudioSlot));
    EXPECT_FALSE(form->Audio_Codec_Panel->isHidden());
    EXPECT_TRUE(form->Control<QLabel>("Codec_Type_Label")->text().startsWith("Codec Type : "));
    EXPECT_GE(form->Control<QComboBox>("Algorithm_ComboBox")->currentIndex(), 0);
    EXPECT_FALSE(form->tmrSipStats.isActive());

    EXPECT_TRUE(unit->IsSlotOccupied(TDLite::AuxSlot));
    EXPECT_FALSE(form->Aux_Panel->isHidden());
    EXPECT_EQ(form->Control<QCheckBox>("ckxAuxDataEnable")->isChecked(), unit->AuxConfiguration()->AuxDataEnabled);
    EXPECT_FALSE(unit->Configuration_Loading());
    EXPECT_FALSE(unit->Modified());

    // While the window is open the unit is polled for status every fast poll.
    EXPECT_TRUE(unit->WindowBound);
    unit->CloseView();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(area.subWindowList().size(), 0);
    session->Close();
}

} // namespace
