#pragma once
// The codec window as the main window opens it: settings files of the
// test's own, a session whose user has a level, and the codec windows
// registered in a work area. Each form OpenForm opens records the boxes it
// would show (Boxes) and answers Answer, or Yes where the box offers it and
// YesWhenOffered is on. Capturing units the test makes (Units) go before the
// session.
#include "Program_Settings_Fixture.h"
#include "Session_Fixture.h"
#include "Unit_Test_Support.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Windows.h"
#include "settings/KCS_Global.h"

#include <QApplication>
#include <QMdiArea>
#include <QMessageBox>
#include <QStringList>
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

class TCodecWindowTest : public TProgramSettingsTest {
protected:
    void StartCodecWindows(std::initializer_list<std::pair<QString, QByteArray>> files = {}, TUser_Type level = utAdmin)
    {
        StartWithSettings(files);
        CurrentUserLevel = level;
        session = std::make_unique<TestSession>(level);
        area.resize(1100, 700);
        area.show();
        TUnit_Window_Host host;
        host.Area = &area;
        host.SetCaption = [this](const QString& caption) { Caption = caption; };
        RegisterCassedoTallisarWindows(host);
    }
    void TearDown() override
    {
        UnregisterCassedoTallisarWindows();
        area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetJournalistOnlyView(false);
        Units.clear();
        session.reset();
        TProgramSettingsTest::TearDown();
    }
    // Unit's window, opened through the registry as the operator opens it.
    TCassedoTallisar_Form* OpenForm(TCassedoTallisar& unit)
    {
        unit.CreateUnitWindow();
        auto* form = dynamic_cast<TCassedoTallisar_Form*>(TUnit_Window_Frame::OpenFor(unit));
        if (form)
            form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons buttons) {
                Boxes.append(text);
                return YesWhenOffered && buttons.testFlag(QMessageBox::Yes) ? QMessageBox::Yes : Answer;
            };
        return form;
    }

    std::unique_ptr<TestSession> session;
    std::vector<std::unique_ptr<TCapturing<TCassedoTallisar>>> Units;
    QMdiArea area;
    QString Caption;
    QStringList Boxes;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
    bool YesWhenOffered = false;
};
