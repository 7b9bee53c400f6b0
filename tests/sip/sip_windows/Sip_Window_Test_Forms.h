#pragma once
// The SIP windows as the tests drive them: their boxes are recorded and
// answered, and the windows they would open are recorded instead.
#include "Answered_Form.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "operator/SIP_Call_List_Form.h"
#include "operator/SIP_Dialer_Form.h"
#include "operator/SIP_Settings_Form.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThread>
#include <array>
#include <functional>
#include <gtest/gtest.h>

class TTestSettings : public Answered<TSIP_Settings_Form> {
public:
    using Answered::Answered;
    QList<std::array<int, 4>> Choices; // what the preference dialog answers, in turn
    int Chosen = 0;

protected:
    bool ChooseAlgorithm(TAlgoPrefSelectedAlgorithmItem& choice) override
    {
        if (Chosen >= Choices.size())
            return false;
        const auto& c = Choices[Chosen++];
        choice.Algorithm = c[0];
        choice.ChannelMode = c[1];
        choice.SamplingRate = c[2];
        choice.BitRate = c[3];
        return true;
    }
};

class TTestDialer : public Answered<TSIP_Dialer_Form> {
public:
    using Answered::Answered;
    QList<std::pair<int, int>> SettingsOpened;
    std::function<bool()> SettingsResult = [] { return false; };

protected:
    bool OpenSipSettings(int card, int line) override
    {
        SettingsOpened.append({ card, line });
        return SettingsResult();
    }
};

class TTestCallList : public Answered<TSIP_Call_List_Form> {
public:
    using Answered::Answered;
    QList<std::pair<TAbstractQelUnit*, int>> Dialers;

protected:
    void RunDialer(TAbstractQelUnit* unit, int audioCard) override { Dialers.append({ unit, audioCard }); }
};


// The SIP windows against a fake unit on the test's loopback: the program's
// waits run on the manual clock and let the loopback traffic through; the
// computer's emulator is stopped, so a fake unit may take a 127.x address.
class TSipLoopbackTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(TestsHavePrivateNetwork());
        CurrentUserLevel = utNormal;
        factory.SetUserAccessLevel(utNormal);
        platform::TWaitHelper::SetStepHook([this](int stepMs) {
            clock.Advance(quint64(stepMs));
            QThread::usleep(100);
            QCoreApplication::processEvents();
        });
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        computer.StopEmulator();
    }
    void TearDown() override
    {
        platform::TWaitHelper::SetStepHook(nullptr);
        CurrentUserLevel = utReadOnly;
    }
    // Lets the dialler's poll (a real timer) and the fake unit's answers run
    // while the manual clock moves 20 ms a step.
    bool Until(const std::function<bool()>& done)
    {
        for (int i = 0; i < 1000 && !done(); ++i) {
            clock.Advance(20);
            QThread::usleep(2000);
            QCoreApplication::processEvents();
        }
        return done();
    }
    TempProgramFolders folders;
    platform::ScopedManualClock clock;
    TComputer computer;
    TUnit_Factory factory;
};

// The frames of one type a fake unit received, in order.
inline QList<QByteArray> FramesOf(const TFakeUnit& unit, quint8 type)
{
    QList<QByteArray> frames;
    for (const QByteArray& f : unit.Requests)
        if (f.size() >= 8 && quint8(f[5]) == type)
            frames.append(f);
    return frames;
}

// A SIP line set up in a unit's model: the server, local user 1 of
// UserCount, address-book entry 0 and one algorithm preference (algorithm,
// channel mode, sampling rate, bit rate).
inline void SetUpSipLine(ISipUnitOperations& sip, int userCount, const std::array<int, 4>& preference)
{
    sip.SetSipServerSettings(8, "sip:registrar.example.net", false);
    QList<TSipLocalUser> users(userCount);
    users[0] = { "sip:studio1@example.net", "pw" };
    sip.SetSipLocalUsers(8, users);
    QList<TSipAddressBookEntry> book;
    sip.GetSipAddressBook(8, book);
    book[0].Address = "sip:remote@example.net";
    sip.SetSipAddressBook(8, book);
    TAlgoPrefSelectedAlgorithmCollection preferences;
    TAlgoPrefSelectedAlgorithmItem* item = preferences.Add();
    item->Algorithm = preference[0];
    item->ChannelMode = preference[1];
    item->SamplingRate = preference[2];
    item->BitRate = preference[3];
    sip.SetAlgorithmPreferences(8, 1, preferences);
}
