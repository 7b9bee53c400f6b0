#pragma once
// The codec window as the main window opens it: settings files of the
// test's own, a session whose user has a level, and the codec windows
// registered in a work area. Each form OpenForm opens records the boxes it
// would show (Boxes) and answers Answer, or Yes where the box offers it and
// YesWhenOffered is on. Capturing units the test makes (Units) go before the
// session.
#include "Unit_Test_Support.h"
#include "Unit_Window_Test.h"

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

class TCodecWindowTest : public TUnitWindowTest {
protected:
    void StartCodecWindows(std::initializer_list<std::pair<QString, QByteArray>> files = {}, TUser_Type level = utAdmin)
    {
        RegisterCassedoTallisarWindows(StartWindowSession(files, level));
    }
    void TearDown() override
    {
        UnregisterCassedoTallisarWindows();
        CloseWindows();
        SetJournalistOnlyView(false);
        Units.clear();
        session.reset();
        TUnitWindowTest::TearDown();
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

    std::vector<std::unique_ptr<TCapturing<TCassedoTallisar>>> Units;
    QStringList Boxes;
    QMessageBox::StandardButton Answer = QMessageBox::Ok;
    bool YesWhenOffered = false;
};
