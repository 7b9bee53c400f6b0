// The Connection Wizard form on its own: the setters with their limits, the
// dial channel frame, the keypad typing into the focused edit box, the keys
// that become events, and the switch of connection type with its countdown
// and the unit's refusal.
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "Fake_Connect_Unit_Calls.h"
#include "Program_Settings_Fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct TPosted {
    int Machine;
    TConnectEvent Event;
    int Value;
    QByteArray Text;
    bool operator==(const TPosted&) const = default;
};

// The form on a data folder of its own (no ConfigOptions.ini, no Graphics
// folder), read before the form is made.
class WizardForm : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        form.SetUnitCalls(&calls);
        form.CreateMachines();
        form.OnConnectEvent = [this](int machine, TConnectEvent event, int value, const QByteArray& text) {
            Posted.append({ machine, event, value, text });
        };
        form.show();
        QApplication::setActiveWindow(&form);
        // As the unit opens it on an IP unit.
        form.SetConnectionType(2);
        calls.Modes.clear();
    }
    QList<TPosted> Of(TConnectEvent event) const
    {
        QList<TPosted> found;
        for (const TPosted& p : Posted)
            if (p.Event == event)
                found.append(p);
        return found;
    }
    const bool started = (StartWithSettings({}), true);
    TFakeUnitCalls calls;
    TfrmQVSpeedConnect form;
    QList<TPosted> Posted;
};

TEST_F(WizardForm, TheDurationShowsAsHoursMinutesAndSecondsOrNotApplicable)
{
    const struct {
        int Seconds;
        QString Shown;
    } cases[] = {
        { 4200, "01:10:00" },
        { -1000, "N/A    " },
        { 0, "00:00:00" },
        { 35 * 60 + 7, "00:35:07" },
        { 100 * 3600 + 59, "100:00:59" },
    };
    for (const auto& c : cases) {
        form.SetAutoDisconnect(c.Seconds);
        EXPECT_EQ(form.stxAutoDiscTime->text(), c.Shown) << c.Seconds;
        EXPECT_EQ(form.AutoDisconnectSecs(), c.Seconds);
    }
    // The same value again changes nothing.
    form.stxAutoDiscTime->setText("kept");
    form.SetAutoDisconnect(100 * 3600 + 59);
    EXPECT_EQ(form.stxAutoDiscTime->text(), "kept");
}

TEST_F(WizardForm, TheDialChannelFrameSitsOnTheChannelsBoxAndOnlyThatBoxIsEnabled)
{
    const struct {
        int Channel;
        QPoint At;
    } cases[] = { { 1, { 4, 2 } }, { 2, { 204, 2 } }, { 6, { 204, 44 } }, { 7, { 4, 65 } } };
    for (const auto& c : cases) {
        form.SelectDialChannel(c.Channel);
        EXPECT_EQ(form.shpDialNumbers->pos(), c.At) << c.Channel;
        EXPECT_FALSE(form.shpDialNumbers->isHidden());
        // Around its row's box, inside the panel: the rows are 21 pixels apart.
        const QRect frame = form.shpDialNumbers->geometry();
        EXPECT_TRUE(frame.contains(form.DialEditOfChannel(c.Channel)->geometry())) << c.Channel;
        EXPECT_TRUE(form.panDialNumbers->rect().contains(frame)) << c.Channel;
        for (int channel = 1; channel <= 8; ++channel)
            EXPECT_EQ(form.DialEditOfChannel(channel)->isEnabled(), channel == c.Channel) << c.Channel;
        EXPECT_EQ(form.focusWidget(), form.DialEditOfChannel(c.Channel));
    }
    EXPECT_EQ(form.DialEditOfChannel(9), nullptr);
}

TEST_F(WizardForm, TheKeypadTypesIntoTheFocusedEditBoxAndNeverTakesTheFocus)
{
    QList<QToolButton*> keypad(form.sbtDigit.begin(), form.sbtDigit.end());
    keypad << form.sbtDot << form.sbtBS;
    for (QToolButton* key : keypad)
        EXPECT_EQ(key->focusPolicy(), Qt::NoFocus) << key->objectName().toStdString();

    // The IP machine's cost-code step: the box is enabled and focused.
    ASSERT_EQ(form.CurrentPageName(), "Cost Code");
    ASSERT_TRUE(form.edtCostCode->isEnabled());
    form.edtCostCode->setFocus();
    Posted.clear();
    form.sbtDigit[7]->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.edtCostCode->text(), "7");
    EXPECT_EQ(form.focusWidget(), form.edtCostCode);
    EXPECT_EQ(Of(ceTextEdited), (QList<TPosted> { { 2, ceTextEdited, 0, "7" } }));
    EXPECT_TRUE(Of(ceDigit).isEmpty());
    form.sbtBS->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(form.edtCostCode->text(), "");

    // With a list focused the keypad does nothing (the cost-code step
    // keeps the lists disabled: one is enabled to take the focus).
    form.cbxIPConnectProfile->setEnabled(true);
    form.cbxIPConnectProfile->setFocus();
    Posted.clear();
    form.sbtDigit[7]->click();
    QCoreApplication::processEvents();
    EXPECT_TRUE(Posted.isEmpty());
    EXPECT_EQ(form.edtCostCode->text(), "");
}

TEST_F(WizardForm, KeysBecomeDigitsBackspaceAndEnterAndNothingElse)
{
    // The first event posted (a digit in the cost-code step echoes as
    // ceTextEdited after it).
    const struct {
        int Key;
        QList<TPosted> Posted;
    } cases[] = {
        { 48 + 3, { { 2, ceDigit, 3, {} } } },
        { 96 + 5, { { 2, ceDigit, 5, {} } } },
        { 8, { { 2, ceBackspace, 0, {} } } },
        { 9, { { 2, ceEnter, 0, {} } } },
        { 13, { { 2, ceEnter, 0, {} } } },
        { 46, {} },
        { 190, {} },
    };
    for (const auto& c : cases) {
        Posted.clear();
        form.KeyToConnectEvent(c.Key);
        EXPECT_EQ(Posted.mid(0, 1), c.Posted) << c.Key;
    }
    // Keys released in a list: the numeric pad's 5 and Return; Delete posts nothing.
    const struct {
        int Key;
        Qt::KeyboardModifiers Modifiers;
        QList<TPosted> Posted;
    } keys[] = {
        { Qt::Key_5, Qt::KeypadModifier, { { 2, ceDigit, 5, {} } } },
        { Qt::Key_Return, Qt::NoModifier, { { 2, ceEnter, 0, {} } } },
        { Qt::Key_Delete, Qt::NoModifier, {} },
    };
    for (const auto& k : keys) {
        Posted.clear();
        QKeyEvent release(QEvent::KeyRelease, k.Key, k.Modifiers);
        QCoreApplication::sendEvent(form.cbxIPAudioProfile, &release);
        EXPECT_EQ(Posted.mid(0, 1), k.Posted) << k.Key;
    }
}

TEST_F(WizardForm, SettersRefuseNumbersAboveTheirMaximumAndKeepTheOldOne)
{
    for (int n = 0; n < 150; n += 50)
        form.AddIPProfile(QByteArray::number(n) + ". Profile");
    form.SetIPProfileText("50");
    EXPECT_EQ(form.IPProfileText(), "50");
    EXPECT_EQ(form.cbxIPConnectProfile->currentText(), "50. Profile");
    form.SetIPProfileText("150");
    EXPECT_EQ(form.IPProfileText(), "50");
    EXPECT_EQ(form.staHint->text(), " Max IP Preset value is 149");
    EXPECT_EQ(form.cbxIPConnectProfile->currentIndex(), -1); // no entry numbered 150
    form.SetSpeedDialText("100");
    EXPECT_EQ(form.staHint->text(), " Max Speed Dial value is 99");
    form.SetAudioProfileText("25");
    EXPECT_EQ(form.staHint->text(), " Max Audio Profile value is 24");
    form.SetAudioProfileText("x");
    EXPECT_EQ(form.AudioProfileText(), "0"); // not a number counts as 0
}

TEST_F(WizardForm, ChoosingATypeStartsTheCountdownButTheUnitsOwnChoiceDoesNot)
{
    form.SetConnectionType(3); // as the unit opens it: no countdown
    EXPECT_TRUE(form.pnlChangingMode->isHidden());
    EXPECT_EQ(form.CurrentPageName(), "Cost Code");
    EXPECT_TRUE(form.sbtISDNSel->isChecked());

    form.sbtIPSelClick();
    EXPECT_FALSE(form.pnlChangingMode->isHidden());
    EXPECT_EQ(form.lblChangingMode->text(), "Changing Mode - wait 7 seconds!");
    EXPECT_FALSE(form.panMain->isEnabled());
    EXPECT_EQ(calls.Modes, (QList<int> { 3, 2 }));
    form.ModeChangeTick(form.LastModeChange.addMSecs(3500));
    EXPECT_FALSE(form.pnlChangingMode->isHidden());
    form.ModeChangeTick(form.LastModeChange.addSecs(7));
    EXPECT_TRUE(form.pnlChangingMode->isHidden());
    EXPECT_TRUE(form.panMain->isEnabled());
    // The same type again: no countdown.
    form.sbtIPSelClick();
    EXPECT_TRUE(form.pnlChangingMode->isHidden());
}

TEST_F(WizardForm, ARefusedModeChangeIsToldOnTheHintLineAndTheWizardStaysUsable)
{
    calls.Refusal = "A read-only user cannot place or drop calls.";
    form.SetConnectionType(3);
    EXPECT_EQ(form.staHint->text(), " A read-only user cannot place or drop calls.");
    EXPECT_EQ(form.ConnectionType(), 3);
    Posted.clear();
    form.KeyToConnectEvent(13);
    EXPECT_EQ(Posted, (QList<TPosted> { { 3, ceEnter, 0, {} } }));
}

TEST_F(WizardForm, TheDialNumberPagesStopAtTheChannelsTheProfileNeeds)
{
    form.SetChannelsRequired(2);
    form.ShowDialNumberFields(2);
    for (int channel = 1; channel <= 8; ++channel)
        EXPECT_EQ(form.DialEditOfChannel(channel)->isHidden(), channel > 2) << channel;
    form.SetDialNumber(1, "0123");
    EXPECT_EQ(form.CheckDialNumbers(),
        "One or more of the dial numbers required for an ISDN call with the selected Audio Profile is not provided");
    form.SetDialNumber(2, "0456");
    EXPECT_EQ(form.CheckDialNumbers(), "");
    EXPECT_EQ(form.GetDialNumber(2), "0456");
    EXPECT_EQ(form.DialEditOfChannel(2)->text(), "0456");
}

} // namespace
