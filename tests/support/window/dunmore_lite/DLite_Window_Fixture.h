#pragma once
// What the Dunmore Lite window tests share: settings and a session, the
// window's opener in a work area as the main window registers it, units at
// emulated (127.x) addresses and the window's boxes caught; the records
// are given to the unit as in the unit's own tests.
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "DLite_Unit_Fixture.h"
#include "Unit_Window_Test.h"

#include "base/Unit_Factory.h"
#include "dunmore_lite/DLite.h"
#include "dunmore_lite_window/DunmoreLite_Form.h"
#include "dunmore_lite_window/DunmoreLite_Windows.h"
#include "util/Console.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>
#include <memory>

class DLiteWindowTest : public TUnitWindowTest {
protected:
    void Start(const QByteArray& configOptions = QByteArray(), TUser_Type level = utAdmin)
    {
        TUnit_Window_Host host = StartWindowSession({ { QStringLiteral("ConfigOptions.ini"), configOptions } }, level);
        host.ShowHierarchyNavigation = [this](bool show) { NavigationShown = show; };
        RegisterDunmoreLiteWindows(host);
    }
    void TearDown() override
    {
        UnregisterDunmoreLiteWindows();
        CloseWindows();
        session.reset();
        TUnitWindowTest::TearDown();
    }
    TDLite* AddUnit(const QByteArray& address, const QByteArray& description = "Studio")
    {
        auto* unit = qobject_cast<TDLite*>(session->UnitFactory()->CreateUnit(utZenthar));
        EXPECT_NE(unit, nullptr);
        if (unit) {
            unit->SetIPAddress(address);
            unit->SetShortDescription(description);
        }
        return unit;
    }
    // Opens the unit's view as a double click does, the window's boxes caught.
    TDunmoreLite_Form* Open(TDLite* unit)
    {
        unit->CreateUnitWindow();
        return Caught(unit);
    }
    TDunmoreLite_Form* Caught(TDLite* unit)
    {
        auto* form = dynamic_cast<TDunmoreLite_Form*>(TUnit_Window_Frame::OpenFor(*unit));
        if (form)
            form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                Boxes.append(text);
                return QMessageBox::Ok;
            };
        return form;
    }
    // The input controls of the form that the operator can use now.
    static QStringList UsableInputs(const QWidget* form)
    {
        QStringList names;
        for (QWidget* w : form->findChildren<QWidget*>()) {
            const bool input = qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w)
                || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
            if (input && w->isEnabled() && w->isVisibleTo(const_cast<QWidget*>(form)) && !w->objectName().isEmpty()
                && !w->objectName().startsWith(QLatin1String("qt_")))
                names << w->objectName();
        }
        return names;
    }

    bool NavigationShown = true;
    QStringList Boxes;
};

inline TDLite_MCU_Configuration McuRecord(const QByteArray& firmware)
{
    TDLite_MCU_Configuration mcu;
    mcu.IPAddress = "127.0.0.40";
    mcu.SubnetMask = "255.0.0.0";
    mcu.FirmwareVersion = firmware;
    mcu.SerialNumber = "Z0000042";
    return mcu;
}
