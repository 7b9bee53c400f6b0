#pragma once
// The real main window started as the program starts it, on settings of the
// test's own (the Speed Connect panel on), signed in and shown at
// 1024 x 768; units are added as the operator adds them and, emulated,
// answer the program's polls.
#include "Kova_Window_Test_Support.h"
#include "Program_Settings_Fixture.h"
#include "Test_Environment.h"
#include "Test_Main_Form.h"

#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "operator_tools/New_Unit.h"

#include <array>
#include <gtest/gtest.h>

class TRunningMainWindowTest : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork()) << "these tests open the program's UDP ports";
        StartWithSettings({{"ConfigOptions.ini", "[Appearance]\r\nAppName=Network Management System\r\n"
                                                 "[ConfigOptions]\r\nSpeedConnectPanel=1\r\n"}});
        form.Login_TimerTimer();
        ASSERT_EQ(form.Stage(), TMain_Form::TStage::Running);
        form.resize(1024, 768);
        form.show();
    }
    void TearDown() override
    {
        form.close();
        TProgramSettingsTest::TearDown();
    }
    // A unit of Type at Address, added as New Unit adds it (with Description
    // when one is given; a Kova with Cards in its slots), active, once its
    // view can open; null (the test failing) when it cannot be added.
    TAbstractQelUnit* AddEmulatedUnit(TQelUnitType type, const QByteArray& address,
        const std::array<int, 8>& cards, const QByteArray& description = {})
    {
        QByteArray error;
        TAbstractQelUnit* unit = AddNewUnit(*form.UnitFactory(), form.ComputerFactory(), type, address, nullptr,
            nullptr, 1024, 600, &error);
        EXPECT_NE(unit, nullptr) << address.constData() << ": " << error.constData();
        if (!unit)
            return nullptr;
        if (!description.isEmpty())
            unit->SetShortDescription(description);
        if (auto* kova = qobject_cast<TKova*>(unit))
            FeedEmulatedCards(*kova, cards);
        unit->SetActive(true);
        EXPECT_TRUE(ProcessUntil([unit] { return unit->CanOpenView(); }, 5000)) << address.constData();
        return unit;
    }

    TTestMain_Form form;
};
