#pragma once
// The start of a unit window test, whatever the family: settings files of
// the test's own, a session whose user has a level, and the work area the
// family's windows open in (its caption in Caption). The family's fixture
// registers its windows with the host StartWindowSession answers, and
// closes them with CloseWindows before it frees the session.
#include "Program_Settings_Fixture.h"
#include "Session_Fixture.h"

#include "settings/KCS_Global.h"
#include "ui/unit_window/Unit_Window_Host.h"

#include <QApplication>
#include <QMdiArea>
#include <initializer_list>
#include <memory>
#include <utility>

class TUnitWindowTest : public TProgramSettingsTest {
protected:
    TUnit_Window_Host StartWindowSession(std::initializer_list<std::pair<QString, QByteArray>> files, TUser_Type level)
    {
        StartWithSettings(files);
        CurrentUserLevel = level;
        session = std::make_unique<TestSession>(level);
        area.resize(1100, 700);
        area.show();
        TUnit_Window_Host host;
        host.Area = &area;
        host.SetCaption = [this](const QString& caption) { Caption = caption; };
        return host;
    }
    // Closes the open windows and frees what they left for later.
    void CloseWindows()
    {
        area.closeAllSubWindows();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    std::unique_ptr<TestSession> session;
    QMdiArea area;
    QString Caption;
};
