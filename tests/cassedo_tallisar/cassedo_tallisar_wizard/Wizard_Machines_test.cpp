// The Connection Wizard's IP and ISDN machines on a fake wizard and a fake
// unit: per-state transitions with their hints and unit calls, the look-up
// answered after the machine returned, the nested "numbers stored" event of
// a manual dial, the audio-change guard on the manual clock, and the real
// unit's refusals of calls and mode changes for read-only users.
#include "cassedo_tallisar/CassedoTallisar_Wizard_Machines.h"

#include "Fake_Connect_Unit_Calls.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "platform/Tick_Source.h"

#include <gtest/gtest.h>
#include <climits>

namespace {

// The wizard as the machines see it: values, setters that echo a changed
// edit box as ceTextEdited (as the form's change handlers do), pages that
// show their hint, and the dial-number page that stores the manual numbers
// and posts ceDialNumbersDone past the channels the profile needs.
class TFakeWizard : public ISpeedConnectWizard {
public:
    TFakeWizard() { UnitCalls.MaxDials = UnitCalls.MaxProfiles; } // as many speed dials as IP presets
    IConnectUnitCalls& Unit() override { return UnitCalls; }
    void ShowHint(const QByteArray& text) override { Hint = text; }
    void Beep() override { Beeped = true; }
    bool IsJournalistTimerEnabled() const override { return TimerEnabled; }
    QByteArray CostCodeText() const override { return CostCode; }
    QByteArray IPProfileText() const override { return IPProfile; }
    QByteArray SpeedDialText() const override { return SpeedDial; }
    QByteArray AudioProfileText() const override { return AudioProfile; }
    QByteArray ManualIPAddress() const override { return ManualIP; }
    int AutoDisconnectSecs() const override { return AutoSecs; }
    QByteArray IPProfileListText() const override { return IPList; }
    QByteArray SpeedDialListText() const override { return DialList; }
    // Storing the text before the echo matters, because the echoed ceTextEdited runs machine code
    // that may read CostCodeText. An unchanged text returns early and posts no event. With "12345"
    // in the box, a digit 7 sets "123457", and the echo of that sixth character moves the machine
    // on to the profile step.
    void SetCostCodeText(const QByteArray& text) override
    {
        if (CostCode == text)
            return;
        CostCode = text;
        Echo(text);
    }
    // The setters for the profile, speed dial and audio texts store without an echo, unlike those
    // for the cost code, the manual address and the dial numbers. A machine that writes one of
    // these three therefore gets no ceTextEdited back.
    void SetIPProfileText(const QByteArray& text) override { IPProfile = text; }
    void SetSpeedDialText(const QByteArray& text) override { SpeedDial = text; }
    void SetAudioProfileText(const QByteArray& text) override { AudioProfile = text; }
    void SetManualIPText(const QByteArray& text) override
    {
        if (ManualIP == text)
            return;
        ManualIP = text;
        Echo(text);
    }
    void SetAutoDisconnect(int seconds) override { AutoSecs = seconds; }
    // Channels count from 1 while the array counts from 0, so channel 8 is Dial[7]. There is no
    // range check, so the caller must keep to 1 to 8.
    QByteArray GetDialNumber(int channel) const override { return Dial[channel - 1]; }
    void SetDialNumber(int channel, const QByteArray& text) override
    {
        if (Dial[channel - 1] == text)
            return;
        Dial[channel - 1] = text;
        Echo(text);
    }
    // The form's own actions go into the same log as the unit calls, so one list shows what a
    // transition asked of both, in the order it happened.
    void StartAlgoRefresh() override { UnitCalls.Log("StartAlgoRefresh"); }
    void LeaveIPCall() override { UnitCalls.Log("LeaveIPCall"); }
    void LeaveIsdnCall() override { UnitCalls.Log("LeaveIsdnCall"); }
    void ApplySpeedDialChoice() override { UnitCalls.Log("ApplySpeedDialChoice"); }
    void HideIsdnTimeOut() override { }
    // The page number is logged as "IP" plus the state's value, so a test can check the path and
    // not just the end state. The page's hint is shown last and replaces whatever hint stood
    // before it.
    void ShowIPStatePage(TIPConnectState state) override
    {
        Pages.append("IP" + QByteArray::number(state));
        // An address picked in the look-up is put into the edit box as the manual page opens. That
        // setter echoes ceTextEdited while the machine is still inside its entry action. An empty
        // LookUpAddress stands for plain manual entry and leaves the box alone.
        if (state == ipsManualIP && LookUpAddress.size())
            SetManualIPText(LookUpAddress);
        ShowHint(TIPConnectStateM::IPStateHint(state, AutoSecs > 0));
    }
    // The unnamed second state is ignored here. The hint is set before the channel test, so a page
    // that ends the number entry still shows its own hint until the posted event is handled.
    void ShowDialStatePage(TDialConnectState state, TDialConnectState) override
    {
        Pages.append("ISDN" + QByteArray::number(state));
        ShowHint(TDialConnectStateM::DialStateHint(state, AutoSecs > 0));
        const int channel = TDialConnectStateM::ChannelOfState(state);
        // ChannelOfState also answers for states that are no dial-number page (1 for
        // dcsConnected), hence the test on the state first. With ChannelsRequired 2, the pages of
        // channels 1 and 2 wait for input and the page of channel 3 ends the entry, since 3 > 2.
        // With 8, it is the verification state, which counts as channel 9.
        if (state >= dcsDialNumber1 && channel > ChannelsRequired) {
            // The manual numbers go into the last speed dial. Speed dials count from 0, so with
            // 150 of them this logs StoreManualDial(149).
            UnitCalls.Log("StoreManualDial(" + QByteArray::number(UnitCalls.MaxSpeedDials() - 1) + ")");
            DialMachine.PostEvent(ceDialNumbersDone);
        }
    }
    // Normally the request is just logged and the test calls LookUpAnswered later, as a dialog
    // would. With AnswerLookUpAtOnce the answer, always "chosen", arrives while the machine is
    // still inside the event that asked for it.
    void RequestLookUp(int type) override
    {
        UnitCalls.Log("RequestLookUp(" + QByteArray::number(type) + ")");
        if (AnswerLookUpAtOnce) {
            if (type == 2)
                IPMachine.LookUpAnswered(true);
            else
                DialMachine.LookUpAnswered(true);
        }
    }

    // The edit goes to the machine of the chosen connection type, so a test of the ISDN machine
    // must set Type to 3 first, or its edits would reach the IP machine.
    void Echo(const QByteArray& text)
    {
        // The cast gives both branches the common base type. Without it the two machine classes
        // have no common type for the conditional operator and the line would not compile.
        if (EchoEdits)
            (Type == 2 ? static_cast<TConnectStateMBase&>(IPMachine) : DialMachine).PostEvent(ceTextEdited, 0, text);
    }
    // Init hands over the wizard before the first event, since handling an event calls back into
    // it. Afterwards each machine rests in select type and has shown its page once, IP before
    // ISDN. A second call starts both machines afresh.
    void CreateMachines()
    {
        IPMachine.Init(this);
        IPMachine.PostEvent(ceReset);
        DialMachine.Init(this);
        DialMachine.PostEvent(ceReset);
    }

    TFakeUnitCalls UnitCalls;
    TIPConnectStateM IPMachine;
    TDialConnectStateM DialMachine;
    // 2 stands for IP and 3 for ISDN, the same numbers that RequestLookUp receives.
    int Type = 2;
    bool EchoEdits = true;
    bool AnswerLookUpAtOnce = false;
    QByteArray Hint;
    bool Beeped = false;
    bool TimerEnabled = true;
    QByteArray CostCode, IPProfile, SpeedDial, AudioProfile, ManualIP, IPList = "1. Studio", DialList = "1. Studio";
    QByteArray LookUpAddress;
    // The value for "no duration" is negative (the tables below expect -1000), so AutoSecs > 0 is
    // the test for a timed connection when the hints are chosen.
    int AutoSecs = ConnectTexts::NoAutoDisconnect;
    QByteArray Dial[8];
    // How many channels the audio profile needs. It is set by hand here and does not follow
    // AudioProfile, so a test that wants another count must change it itself.
    int ChannelsRequired = 2;
    QList<QByteArray> Pages;
};

// One row: the wizard's values before the event (empty: as created), the
// event, and what must follow. Hint "" is not checked; Call "" neither.
struct TGiven {
    // The defaults describe an operator who has made valid choices, so a row given as {} can pass
    // a step with a plain Enter. They also explain numbers in the tables: "1" and "3" give
    // CheckIPAudioCombination(1,3), and going back from the manual address selects preset 1 again.
    QByteArray CostCode, IPProfile = "1", SpeedDial = "1", AudioProfile = "3", ManualIP, IPList = "1. Studio",
                                      DialList = "1. Studio", Dial1, Dial2;
    int AutoSecs = ConnectTexts::NoAutoDisconnect;
    bool TimerEnabled = true;
    // Both are texts of the unit, and empty means no objection. A CombinationError blocks the
    // audio step, and a Refusal supplies the reason shown when a connect or drop is turned down.
    QByteArray CombinationError, Refusal;
    // JustEntered and ManualPath belong to the machines and not to the form. Apply does not copy
    // them; the table loops set them on the machine next to its State.
    bool ConnectAnswer = true, DialAnswer = true, Line1Up = false, Line2Up = false, JustEntered = false,
         ManualPath = false;
};

struct TRow {
    const char* Name;
    TGiven Given;
    // From and To are plain integers so that one row type serves both machines, whose states are
    // separate enumerations. The loops cast From back to the right one.
    int From;
    TConnectEvent Event;
    int Value;
    QByteArray Text;
    int To;
    QByteArray Hint = QByteArray();
    QByteArray Call = QByteArray();
    // This check has no "not given" case: it runs for every row. The default "-" matches no logged
    // call, so rows that do not set it pass.
    QByteArray NotCalled = "-";
};

class WizardMachines : public ::testing::Test {
protected:
    void SetUp() override { form.CreateMachines(); }
    // The values are written straight into the fields and not through the setters, because an echo
    // would reach a machine that still stands in the previous row's state. The log, hint and pages
    // are cleared last, so they show the tested event alone. Beeped, Type, ChannelsRequired,
    // LookUpAddress and the dial numbers from channel 3 on keep their values.
    void Apply(const TGiven& g)
    {
        form.CostCode = g.CostCode;
        form.IPProfile = g.IPProfile;
        form.SpeedDial = g.SpeedDial;
        form.AudioProfile = g.AudioProfile;
        form.ManualIP = g.ManualIP;
        form.IPList = g.IPList;
        form.DialList = g.DialList;
        form.Dial[0] = g.Dial1;
        form.Dial[1] = g.Dial2;
        form.AutoSecs = g.AutoSecs;
        form.TimerEnabled = g.TimerEnabled;
        form.UnitCalls.CombinationError = g.CombinationError;
        form.UnitCalls.Refusal = g.Refusal;
        form.UnitCalls.ConnectAnswer = g.ConnectAnswer;
        form.UnitCalls.DialAnswer = g.DialAnswer;
        form.UnitCalls.Line1Up = g.Line1Up;
        form.UnitCalls.Line2Up = g.Line2Up;
        form.UnitCalls.Calls.clear();
        form.Hint.clear();
        form.Pages.clear();
    }
    // A required call may stand anywhere in the log, so neither its position nor additional calls
    // are checked. A test that cares about order has to look at the log itself, as the manual dial
    // test does with Calls.last().
    void Check(const TRow& row, int state)
    {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(state, row.To);
        if (!row.Hint.isEmpty()) {
            EXPECT_EQ(form.Hint, row.Hint);
        }
        if (!row.Call.isEmpty()) {
            EXPECT_TRUE(form.UnitCalls.Calls.contains(row.Call)) << form.UnitCalls.Calls.join(' ').constData();
        }
        EXPECT_FALSE(form.UnitCalls.Calls.contains(row.NotCalled)) << row.NotCalled.constData();
    }
    // Walks the ISDN machine with Events from SelectType.
    void Post(TDialConnectStateM& m, std::initializer_list<TConnectEvent> events)
    {
        for (TConnectEvent e : events)
            m.PostEvent(e);
    }

    // Members are built in this order and destroyed in reverse, so the manual clock is in place
    // before the machines exist and outlives them.
    platform::ScopedManualClock clock;
    TFakeWizard form;
};

// The argument is the highest valid number and not the count: 150 presets are numbered 0 to 149,
// so 150 is refused with "Max No. = 149". The whole text is compared, so it has to match the
// machine's wording character for character.
QByteArray IPRange(int maximum)
{
    return "IP Preset Select: The number entered is outside the range of avialable IP Presets (Max No. = "
        + QByteArray::number(maximum) + " )";
}

// Every row puts the machine straight into its From state instead of walking there, so a row does
// not depend on the path or on the rows before it. The second table checks the edit texts and the
// duration that an event leaves behind.
TEST_F(WizardMachines, IPMachineTable)
{
    TGiven noTimer;
    noTimer.TimerEnabled = false;
    TGiven shortCode;
    shortCode.CostCode = "12345";
    TGiven fullCode;
    fullCode.CostCode = "123456";
    TGiven profile150;
    profile150.IPProfile = "150";
    TGiven profile149;
    profile149.IPProfile = "149";
    TGiven noList;
    noList.IPList = "";
    TGiven audio25;
    audio25.AudioProfile = "25";
    TGiven audio24;
    audio24.AudioProfile = "24";
    TGiven badPair;
    badPair.CombinationError = "Linear audio needs a larger packet";
    // The connect fails but the unit gives no reason, so the general message is expected. The
    // readOnly case below fails with a Refusal text, which must appear after the colon instead.
    TGiven refused;
    refused.ConnectAnswer = false;
    TGiven readOnly;
    readOnly.ConnectAnswer = false;
    readOnly.Refusal = "A read-only user cannot place or drop calls.";
    TGiven running;
    running.AutoSecs = 600;
    // A duration of 600 s is set although the wizard has no duration step. Leaving the audio step
    // must then clear it to -1000, or the call would be cut by a limit the operator never saw.
    TGiven noTimerSet = running;
    noTimerSet.TimerEnabled = false;
    TGiven typedAddress;
    typedAddress.ManualIP = "10.0.0.1";
    typedAddress.JustEntered = true;
    TGiven dotted;
    dotted.ManualIP = "10.2.";
    TGiven eleven;
    eleven.ManualIP = "192.168.100";
    TGiven fifteen;
    fifteen.ManualIP = "192.168.100.200";
    TGiven shortAddress;
    shortAddress.ManualIP = "1.2.3";
    TGiven loopback;
    loopback.ManualIP = "127.0.0.1";

    // Values sit on both sides of each limit: 5 and 6 characters of cost code, presets 149 and
    // 150, audio 24 and 25. INT_MAX minutes cannot be turned into seconds in an int, so it must be
    // refused with the state kept. The read-only drop shows that the refusal is checked before
    // DropIP is called, since that call must not appear.
    const TRow rows[] = {
        { "5 characters + Enter", shortCode, ipsCostCode, ceEnter, 0, "", ipsCostCode,
            "Enter Cost Code: Insufficient cost code characters have been entered! (Require 6 digits)" },
        { "6 characters + Enter", fullCode, ipsCostCode, ceEnter, 0, "", ipsIPProfile, "", "SetCostCode(123456)" },
        { "sixth digit moves on", shortCode, ipsCostCode, ceDigit, 7, "", ipsIPProfile, "", "", "SetCostCode(123457)" },
        { "seventh digit ignored", fullCode, ipsCostCode, ceDigit, 7, "", ipsCostCode },
        { "typed code of 6", {}, ipsCostCode, ceTextEdited, 0, "654321", ipsIPProfile },
        { "no profile in the list", noList, ipsIPProfile, ceEnter, 0, "", ipsIPProfile,
            "Please select a valid IP Speed Dial" },
        { "profile 150 of 150", profile150, ipsIPProfile, ceEnter, 0, "", ipsIPProfile, IPRange(149) },
        { "profile 149 of 150", profile149, ipsIPProfile, ceEnter, 0, "", ipsAudioProfile, "", "SelectIPProfile(149)" },
        { "manual entry", {}, ipsIPProfile, ceManualEntry, 0, "", ipsManualIP, "", "SelectIPProfile(149)" },
        { "profile chosen", {}, ipsIPProfile, ceIPProfileChosen, 7, "", ipsIPProfile,
            "IP Preset Select: Press Enter to confirm this selection.", "SelectIPProfile(7)" },
        { "back to the cost code", fullCode, ipsIPProfile, ceBack, 0, "", ipsCostCode },
        { "audio 25", audio25, ipsAudioProfile, ceEnter, 0, "", ipsAudioProfile,
            "Audio Preset Select: The number entered is outside the range of avialable Audio Presets (Max No. = 24 )" },
        { "unusable pair", badPair, ipsAudioProfile, ceEnter, 0, "", ipsAudioProfile,
            "Unusable combination of IP and Audio Profiles: Linear audio needs a larger packet",
            "CheckIPAudioCombination(1,3)" },
        { "audio 24", audio24, ipsAudioProfile, ceEnter, 0, "", ipsAutoDisconnect, "", "SelectIPAudioProfile(24)" },
        { "audio without the duration step", noTimer, ipsAudioProfile, ceEnter, 0, "", ipsReadyToConnect },
        { "audio chosen", {}, ipsAudioProfile, ceAudioProfileChosen, 9, "", ipsAudioProfile,
            "Audio Profile: Press Enter to confirm this selection.", "SelectIPAudioProfile(9)" },
        { "1:10", {}, ipsAutoDisconnect, ceAutoDisc1h10, 0, "", ipsReadyToConnect },
        { "minutes beyond range", {}, ipsAutoDisconnect, ceAutoDiscMinutes, INT_MAX, "", ipsAutoDisconnect,
            "Connection duration: the number of minutes entered is too large" },
        { "connect", {}, ipsReadyToConnect, ceConnect, 0, "", ipsConnecting, "", "ConnectIP" },
        { "refused connect", refused, ipsReadyToConnect, ceConnect, 0, "", ipsReadyToConnect,
            "The IP connection was not started: the unit refused the connection settings (see the message or the "
            "console).",
            "ConnectIP" },
        { "read-only connect", readOnly, ipsReadyToConnect, ceConnect, 0, "", ipsReadyToConnect,
            "The IP connection was not started: A read-only user cannot place or drop calls." },
        { "back without the duration step", noTimer, ipsReadyToConnect, ceBack, 0, "", ipsAudioProfile },
        { "drop while connecting", {}, ipsConnecting, ceDrop, 0, "", ipsCostCode, "", "DropIP" },
        { "read-only drop", readOnly, ipsConnected, ceDrop, 0, "", ipsConnected,
            "The call was not dropped: A read-only user cannot place or drop calls.", "", "DropIP" },
        { "start outside select type", {}, ipsIPProfile, ceStart, 0, "", ipsIPProfile },
        { "reset while connected", {}, ipsConnected, ceReset, 0, "", ipsSelectType, "Select a Connection Type", "",
            "DropIP" },
        { "connected from anywhere", {}, ipsCostCode, ceIPConnected, 0, "", ipsConnected,
            "IP connection active.  (Drop button to immediately drop the connection)" },
        { "queued start", {}, ipsSelectType, ceQueuedStart, 0, "", ipsReadyToConnect },
        { "select type ignores Enter", fullCode, ipsSelectType, ceEnter, 0, "", ipsSelectType, "", "",
            "SetCostCode(123456)" },
        { "bad manual address", shortAddress, ipsManualIP, ceEnter, 0, "", ipsManualIP,
            TIPConnectStateM::CheckIPAddress("1.2.3") },
        { "loopback address", loopback, ipsManualIP, ceEnter, 0, "", ipsAudioProfile },
        { "back from the manual address", {}, ipsManualIP, ceBack, 0, "", ipsIPProfile, "", "SelectIPProfile(1)" },
    };
    // The row for the bad address takes its expected hint from this same function. An empty result
    // would make Check skip the hint and the row would pass without testing it, so that is ruled
    // out first.
    ASSERT_FALSE(TIPConnectStateM::CheckIPAddress("1.2.3").isEmpty());
    for (const TRow& row : rows) {
        // Apply comes first because it clears the log; the state and flags follow by direct
        // assignment, which shows no page and calls nothing. PostEvent has finished with any
        // echoed edits when it returns, so the outcome can be read at once.
        Apply(row.Given);
        form.IPMachine.State = TIPConnectState(row.From);
        form.IPMachine.JustEntered = row.Given.JustEntered;
        form.IPMachine.PostEvent(row.Event, row.Value, row.Text);
        Check(row, form.IPMachine.State);
    }

    // The values the edits and buttons leave.
    const struct {
        // Each row states all three values, so an event that changes the wrong one is caught too.
        // 2 minutes become 120 s. 3:15 is 3 * 3600 + 15 * 60 = 11700 s, which replaces the running
        // 600 s and is not added to it. While connected with no duration set, 0:35 has nothing to
        // extend and leaves -1000.
        const char* Name;
        TGiven Given;
        int From;
        TConnectEvent Event;
        int Value;
        QByteArray CostCode, ManualIP;
        int AutoSecs;
    } values[] = {
        { "sixth digit", shortCode, ipsCostCode, ceDigit, 7, "123457", "", -1000 },
        { "backspace code", fullCode, ipsCostCode, ceBackspace, 0, "12345", "", -1000 },
        { "first digit replaces", typedAddress, ipsManualIP, ceDigit, 5, "", "5", -1000 },
        { "dot goes with its digit", dotted, ipsManualIP, ceBackspace, 0, "", "10.", -1000 },
        { "dot after 11 characters", eleven, ipsManualIP, ceDot, 0, "", "192.168.100", -1000 },
        { "16th character", fifteen, ipsManualIP, ceDigit, 1, "", "192.168.100.200", -1000 },
        { "minutes", {}, ipsAutoDisconnect, ceAutoDiscMinutes, 2, "", "", 120 },
        { "0:35 with no duration running", {}, ipsConnected, ceAutoDisc0h35, 0, "", "", -1000 },
        { "3:15 extends a running one", running, ipsConnected, ceAutoDisc3h15, 0, "", "", 11700 },
        { "None always clears", running, ipsConnected, ceAutoDiscNone, 0, "", "", -1000 },
        { "no duration step clears a set one", noTimerSet, ipsAudioProfile, ceEnter, 0, "", "", -1000 },
    };
    for (const auto& v : values) {
        SCOPED_TRACE(v.Name);
        Apply(v.Given);
        form.IPMachine.State = TIPConnectState(v.From);
        form.IPMachine.JustEntered = v.Given.JustEntered;
        form.IPMachine.PostEvent(v.Event, v.Value);
        EXPECT_EQ(form.CostCode, v.CostCode);
        EXPECT_EQ(form.ManualIP, v.ManualIP);
        EXPECT_EQ(form.AutoSecs, v.AutoSecs);
    }
}

// The ISDN counterpart of the IP table, with Type set to 3 so that changed dial numbers echo to
// this machine. The same machine object runs through all rows, and its memory of the last audio
// change is why the clock moves on before each one.
TEST_F(WizardMachines, DialMachineTable)
{
    form.Type = 3;
    TGiven shortCode;
    shortCode.CostCode = "12345";
    TGiven noList;
    noList.DialList = "";
    TGiven dial150;
    dial150.SpeedDial = "150";
    TGiven audio25;
    audio25.AudioProfile = "25";
    TGiven twoDigits;
    twoDigits.Dial1 = "12";
    // Three digits are the least a channel accepts, counted without blanks: " 1 2 " has five
    // characters but two digits and is refused, while "1 23" passes.
    TGiven blanks;
    blanks.Dial1 = " 1 2 ";
    TGiven threeDigits;
    threeDigits.Dial1 = "1 23";
    TGiven manual;
    manual.ManualPath = true;
    TGiven refusedDial;
    refusedDial.DialAnswer = false;
    TGiven line2;
    line2.Line1Up = true;
    line2.Line2Up = true;
    TGiven line1Down;
    TGiven noTimer;
    noTimer.TimerEnabled = false;

    // The two audio steps use different unit calls: the speed-dial path sends
    // SendIsdnCallAudioProfile, the manual path SelectDialAudioProfile. ManualPath also decides
    // where Back leads from the duration step, to the speed dials or to the audio step. The "three
    // digits" row stays on channel 2 because two channels are required by default.
    const TRow rows[] = {
        { "5 characters + Enter", shortCode, dcsCostCode, ceEnter, 0, "", dcsCostCode,
            "Enter Cost Code: Insufficient cost code characters have been entered! (Require 6 digits)" },
        { "no speed dial in the list", noList, dcsSpeedDial, ceEnter, 0, "", dcsSpeedDial,
            "Please select a valid ISDN Speed Dial" },
        { "speed dial 150 of 150", dial150, dcsSpeedDial, ceEnter, 0, "", dcsSpeedDial,
            "Speed Dial Select: The number entered is outside the range of avialable Speed Dials (Max No. = 149 )" },
        { "speed dial chosen", {}, dcsSpeedDial, ceSpeedDialChosen, 4, "", dcsSpeedDial,
            "Speed Dial Select: Press Enter to confirm this selection.", "SelectSpeedDial(4)" },
        { "manual dial", {}, dcsSpeedDial, ceManualEntry, 0, "", dcsManualAudioProfile,
            "Manual Dial Connection: Select an audio qualtity profile. This will determine the number of dial out "
            "channels required." },
        { "audio 3", {}, dcsAudioProfile, ceEnter, 0, "", dcsAutoDisconnect, "", "SendIsdnCallAudioProfile(3)" },
        { "audio 25", audio25, dcsAudioProfile, ceEnter, 0, "", dcsAudioProfile,
            "Speed Dial Audio Select: The number entered is outside the range of avialable Audio Presets (Max No. = "
            "24 )",
            "", "SelectDialAudioProfile(25)" },
        { "audio without the duration step", noTimer, dcsAudioProfile, ceEnter, 0, "", dcsReadyToDial },
        { "manual audio goes to the numbers", {}, dcsManualAudioProfile, ceEnter, 0, "", dcsDialNumber1,
            "Enter the dial number for ISDN channel 1.", "SelectDialAudioProfile(3)" },
        { "manual audio back", {}, dcsManualAudioProfile, ceBack, 0, "", dcsSpeedDial, "", "ApplySpeedDialChoice" },
        { "two digits", twoDigits, dcsDialNumber1, ceEnter, 0, "", dcsDialNumber1,
            "Insufficient Dial number digits entered for Dial out channel 1" },
        { "blanks do not count", blanks, dcsDialNumber1, ceEnter, 0, "", dcsDialNumber1,
            "Insufficient Dial number digits entered for Dial out channel 1" },
        { "three digits", threeDigits, dcsDialNumber1, ceEnter, 0, "", dcsDialNumber2,
            "Enter the dial number for ISDN channel 2." },
        { "back from channel 1", {}, dcsDialNumber1, ceBack, 0, "", dcsManualAudioProfile },
        { "back from the duration, manual path", manual, dcsAutoDisconnect, ceBack, 0, "", dcsSpeedDial },
        { "back from the duration, speed dial", {}, dcsAutoDisconnect, ceBack, 0, "", dcsAudioProfile },
        { "dial refused", refusedDial, dcsReadyToDial, ceConnect, 0, "", dcsReadyToDial, "", "DialIsdn" },
        { "dial", {}, dcsReadyToDial, ceConnect, 0, "", dcsDialling, "Waiting for connection...", "DialIsdn" },
        { "drop while dialling, line 2 up", line2, dcsDialling, ceDrop, 0, "", dcsCostCode, "",
            "DropDualDestinationLine2" },
        { "drop while connected keeps line 2", line2, dcsConnected, ceDrop, 0, "", dcsCostCode, "", "DropIsdn",
            "DropDualDestinationLine2" },
        { "line check, line 1 up", line2, dcsConnected, ceLineCheck, 0, "", dcsConnected, "",
            "DropDualDestinationLine2" },
        { "line check, line 1 down", line1Down, dcsConnected, ceLineCheck, 0, "", dcsCostCode },
        { "connected from the cost code", {}, dcsCostCode, ceISDNConnected, 0, "", dcsConnected },
        { "start outside select type", {}, dcsSpeedDial, ceStart, 0, "", dcsSpeedDial },
    };
    for (const TRow& row : rows) {
        Apply(row.Given);
        form.DialMachine.State = TDialConnectState(row.From);
        form.DialMachine.ManualPath = row.Given.ManualPath;
        // Each row starts clear of the audio-change guard.
        clock.Advance(TDialConnectStateM::AudioChangeGuardMs);
        form.DialMachine.PostEvent(row.Event, row.Value, row.Text);
        Check(row, form.DialMachine.State);
    }

    // Dial-number digits: at most 20 characters; a full number with blanks
    // loses them and takes the digit.
    const struct {
        // The second row has 10 digits, a blank and 9 digits, 20 characters in all. Without the
        // blank 19 remain, so the 5 fits as the twentieth. The first row has 20 digits and nothing
        // to remove, so the digit is dropped.
        QByteArray Before, After;
    } digits[] = {
        { "12345678901234567890", "12345678901234567890" },
        { "1234567890 123456789", "12345678901234567895" },
        { "", "5" },
    };
    for (const auto& d : digits) {
        SCOPED_TRACE(d.Before.constData());
        Apply({});
        form.Dial[0] = d.Before;
        form.DialMachine.State = dcsDialNumber1;
        form.DialMachine.PostEvent(ceDigit, 5);
        EXPECT_EQ(form.Dial[0], d.After);
    }
}

// The guard lasts 5000 ms from the last accepted change, and the test stands on both sides of its
// end. The clock does not move between the first Enter and the Back, so the 4999 ms count from the
// change itself.
TEST_F(WizardMachines, ASecondAudioChangeWithinFiveSecondsIsRefused)
{
    form.Type = 3;
    Apply({});
    form.DialMachine.State = dcsAudioProfile;
    form.DialMachine.PostEvent(ceEnter);
    ASSERT_EQ(form.DialMachine.State, dcsAutoDisconnect);
    form.DialMachine.PostEvent(ceBack);
    ASSERT_EQ(form.DialMachine.State, dcsAudioProfile);
    clock.Advance(4999);
    // The first Enter has already logged the same call. Without clearing it, the check that the
    // refused attempt sent nothing would fail.
    form.UnitCalls.Calls.clear();
    form.DialMachine.PostEvent(ceEnter);
    EXPECT_EQ(form.DialMachine.State, dcsAudioProfile);
    EXPECT_EQ(form.Hint, "The unit is changing the audio profile. Please wait a few seconds");
    EXPECT_TRUE(form.Beeped);
    EXPECT_FALSE(form.UnitCalls.Calls.contains("SendIsdnCallAudioProfile(3)"));
    // 4999 + 1 = 5000 ms: the limit itself is already allowed. The refused attempt did not restart
    // the wait, or this Enter would be refused too.
    clock.Advance(1);
    form.DialMachine.PostEvent(ceEnter);
    EXPECT_EQ(form.DialMachine.State, dcsAutoDisconnect);
    EXPECT_TRUE(form.UnitCalls.Calls.contains("SendIsdnCallAudioProfile(3)"));
}

// The operator's whole manual dial with a 2-channel profile, keyed digit by
// digit: the dial-number page of channel 3 stores the numbers and posts
// ceDialNumbersDone from inside its entry action; that event runs after the
// transition and its outcome is what remains.
TEST_F(WizardMachines, ManualDialOfTwoChannelsEndsInTheDurationStepWithTheManualSpeedDial)
{
    for (bool timer : { true, false }) {
        SCOPED_TRACE(timer ? "duration step" : "no duration step");
        form.Type = 3;
        form.CreateMachines();
        Apply({});
        form.CostCode.clear();
        // This has to follow Apply, which sets TimerEnabled back to true.
        form.TimerEnabled = timer;
        // The manual clock stands still unless it is advanced, so without this step the second
        // pass would change the audio profile at the very clock time of the first.
        clock.Advance(TDialConnectStateM::AudioChangeGuardMs);
        TDialConnectStateM& m = form.DialMachine;
        m.PostEvent(ceStart);
        for (int d : { 1, 2, 3, 4, 5, 6 })
            m.PostEvent(ceDigit, d);
        // No Enter was posted: the sixth digit completes the cost code and its echo moves the
        // machine on.
        ASSERT_EQ(m.State, dcsSpeedDial);
        m.PostEvent(ceManualEntry);
        m.PostEvent(ceEnter);
        ASSERT_EQ(m.State, dcsDialNumber1);
        // Four digits per channel are above the minimum of three. The Enter on channel 2 opens the
        // page of channel 3, which the 2-channel profile does not need, and there the numbers are
        // stored and the entry ends. No digit is ever keyed for channel 3.
        for (int channel = 1; channel <= 2; ++channel) {
            for (int d : { 0, 2, 0, 7 })
                m.PostEvent(ceDigit, d);
            m.PostEvent(ceEnter);
        }
        EXPECT_EQ(m.State, timer ? dcsAutoDisconnect : dcsReadyToDial);
        EXPECT_EQ(form.Dial[0], "0207");
        EXPECT_EQ(form.Dial[1], "0207");
        EXPECT_TRUE(form.UnitCalls.Calls.contains("StoreManualDial(149)"));
        // The selection has to come after the store. Selected earlier, speed dial 149 would still
        // hold the numbers of the previous manual dial.
        EXPECT_EQ(form.UnitCalls.Calls.last(), "SelectSpeedDial(149)");
        EXPECT_EQ(form.Pages.last(), timer ? "ISDN5" : "ISDN6");
        EXPECT_TRUE(m.ManualPath);
        if (!timer) {
            EXPECT_EQ(form.AutoSecs, ConnectTexts::NoAutoDisconnect);
        }
        // Back from the duration (or ready) step goes to the speed dials.
        m.PostEvent(ceBack);
        EXPECT_EQ(m.State, dcsSpeedDial);
    }
}

// With all eight channels in use there is no ninth number page to end the entry, so
// dcsVerifyDialNumbers takes that part: it counts as channel 9, and 9 > 8. The machine enters and
// leaves it within one Enter, so just the page log shows it was passed.
TEST_F(WizardMachines, EightChannelsPassTheVerificationState)
{
    form.Type = 3;
    Apply({});
    form.ChannelsRequired = 8;
    for (int channel = 1; channel <= 8; ++channel)
        form.Dial[channel - 1] = "0123";
    form.DialMachine.State = dcsDialNumber8;
    form.DialMachine.PostEvent(ceEnter);
    EXPECT_EQ(form.DialMachine.State, dcsAutoDisconnect);
    EXPECT_TRUE(form.Pages.contains("ISDN18"));
}

// The look-up dialog answers after the machine returned: no loop runs
// inside the transition, and the outcome is the one the answer decides.
TEST_F(WizardMachines, IPLookUpResumesOnTheAnswer)
{
    // The outcome depends on the address alone once an entry is chosen. A usable one passes
    // through the manual page to the audio step. With 300 as its first number the address is
    // invalid, so the machine stays on the manual page and the address error replaces that page's
    // hint.
    const struct {
        const char* Name;
        bool Chosen;
        QByteArray Address;
        int To;
        QByteArray LastPage;
        QByteArray Hint;
    } cases[] = {
        { "cancelled", false, "", ipsIPProfile, "IP2", TIPConnectStateM::IPStateHint(ipsIPProfile) },
        { "usable address", true, "10.1.2.3", ipsAudioProfile, "IP3", TIPConnectStateM::IPStateHint(ipsAudioProfile) },
        { "unusable address", true, "300.1.2.3", ipsManualIP, "IP9", TIPConnectStateM::CheckIPAddress("300.1.2.3") },
    };
    // The order of the cases matters: the checks after the loop need the machine on the manual
    // page with a looked-up address, which is where the last case leaves it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        Apply({});
        form.LookUpAddress = c.Address;
        form.IPMachine.State = ipsIPProfile;
        form.IPMachine.PostEvent(ceLookUp);
        EXPECT_EQ(form.IPMachine.State, ipsIPProfile);
        EXPECT_TRUE(form.IPMachine.IsLookUpPending());
        EXPECT_TRUE(form.UnitCalls.Calls.contains("RequestLookUp(2)"));
        form.IPMachine.LookUpAnswered(c.Chosen);
        EXPECT_FALSE(form.IPMachine.IsLookUpPending());
        EXPECT_EQ(form.IPMachine.State, c.To);
        EXPECT_EQ(form.Pages.last(), c.LastPage);
        EXPECT_EQ(form.Hint, c.Hint);
        if (c.Chosen) {
            // A looked-up address uses the last preset, 149, the same one that manual entry
            // selects.
            EXPECT_EQ(form.IPProfile, "149");
        }
        // A second answer changes nothing.
        form.IPMachine.LookUpAnswered(!c.Chosen);
        EXPECT_EQ(form.IPMachine.State, c.To);
    }
    // A first digit after a chosen address replaces it.
    EXPECT_TRUE(form.IPMachine.JustEntered);
    // JustEntered makes the digit replace the whole address instead of being added at its end, so
    // the box holds "8" alone.
    form.IPMachine.PostEvent(ceDigit, 8);
    EXPECT_EQ(form.ManualIP, "8");
}

// Speed dial 12 differs from the default 1, so the selection after a cancelled look-up can be told
// to come from the edit box. The log is cleared before the answer, so that selection cannot stem
// from the request.
TEST_F(WizardMachines, DialLookUpJoinsTheManualPathOrShowsTheSpeedDialsAgain)
{
    form.Type = 3;
    for (bool chosen : { false, true }) {
        SCOPED_TRACE(chosen ? "chosen" : "cancelled");
        Apply({});
        form.SpeedDial = "12";
        form.DialMachine.State = dcsSpeedDial;
        form.DialMachine.PostEvent(ceLookUp);
        EXPECT_EQ(form.DialMachine.State, dcsSpeedDial);
        EXPECT_TRUE(form.UnitCalls.Calls.contains("RequestLookUp(3)"));
        form.UnitCalls.Calls.clear();
        form.DialMachine.LookUpAnswered(chosen);
        EXPECT_EQ(form.DialMachine.State, chosen ? dcsManualAudioProfile : dcsSpeedDial);
        EXPECT_EQ(form.DialMachine.ManualPath, chosen);
        EXPECT_EQ(form.Pages.last(), chosen ? "ISDN4" : "ISDN2");
        EXPECT_EQ(form.UnitCalls.Calls.contains("SelectSpeedDial(12)"), !chosen);
    }
}

// A wizard that answers while the request is still on the stack: the
// answer waits for the transition and then decides.
TEST_F(WizardMachines, ALookUpAnsweredAtOnceRunsAfterTheTransition)
{
    Apply({});
    form.AnswerLookUpAtOnce = true;
    form.LookUpAddress = "10.9.9.9";
    form.IPMachine.State = ipsIPProfile;
    form.IPMachine.PostEvent(ceLookUp);
    EXPECT_EQ(form.IPMachine.State, ipsAudioProfile);
    EXPECT_EQ(form.ManualIP, "10.9.9.9");
}

// Wizard creation: both machines rest in select type; choosing IP starts
// the IP machine only.
TEST_F(WizardMachines, NewMachinesRestInSelectType)
{
    TFakeWizard fresh;
    fresh.CreateMachines();
    EXPECT_EQ(fresh.IPMachine.State, ipsSelectType);
    EXPECT_EQ(fresh.DialMachine.State, dcsSelectType);
    EXPECT_EQ(fresh.Pages, (QList<QByteArray> { "IP0", "ISDN0" }));
    fresh.IPMachine.PostEvent(ceStart);
    // Both machines share one hint line. A reset of the ISDN machine, which is already at rest,
    // must not write over the cost-code hint the IP machine has just shown.
    fresh.DialMachine.PostEvent(ceReset);
    EXPECT_EQ(fresh.IPMachine.State, ipsCostCode);
    EXPECT_EQ(fresh.Hint, "Enter Cost Code for this IP connection");
    EXPECT_EQ(fresh.DialMachine.State, dcsSelectType);
}

// The channel helpers carry the number entry: NextDialState leads from channel 8 to the
// verification state, and PreviousDialState leads from channel 1 back to the manual audio step.
// ListEntryNumber takes the number in front of the dot, so "12. Studio 2" gives 12, and a text
// without one gives -1.
TEST(WizardMachineHelpers, DialStatesChannelsAndTexts)
{
    EXPECT_EQ(TDialConnectStateM::ChannelOfState(dcsDialNumber6), 6);
    EXPECT_EQ(TDialConnectStateM::ChannelOfState(dcsVerifyDialNumbers), 9);
    EXPECT_EQ(TDialConnectStateM::ChannelOfState(dcsConnected), 1);
    EXPECT_EQ(TDialConnectStateM::NextDialState(dcsDialNumber8), dcsVerifyDialNumbers);
    EXPECT_EQ(TDialConnectStateM::NextDialState(dcsDialNumber2), dcsDialNumber3);
    EXPECT_EQ(TDialConnectStateM::PreviousDialState(dcsDialNumber1), dcsManualAudioProfile);
    EXPECT_EQ(TDialConnectStateM::PreviousDialState(dcsDialNumber5), dcsDialNumber4);
    EXPECT_EQ(TDialConnectStateM::StripBlanks(" 0 20 7 "), "0207");
    EXPECT_EQ(TDialConnectStateM::DialStateHint(dcsDialNumber8), "Enter the dial number for ISDN channel 8.");
    EXPECT_EQ(TDialConnectStateM::DialStateHint(dcsConnected, true),
        "ISDN connection active. Click a timed connect button to extend the connection duration. (Drop button to "
        "immediately drop the connection)");
    EXPECT_EQ(ConnectTexts::ListEntryNumber("12. Studio 2"), 12);
    EXPECT_EQ(ConnectTexts::ListEntryNumber("Studio"), -1);
    EXPECT_EQ(ConnectTexts::ListEntryNumber("None defined for this mode"), -1);
}

// ---- The real unit behind the machines ----------------------------------------------------------

class WizardUnitCalls : public ::testing::Test {
protected:
    // The unit starts in mode 3 with a normal user, so a change to mode 2 is a real change and
    // nothing forbids it. Sent is cleared at the end, so whatever it holds later was sent by the
    // test.
    void SetUp() override
    {
        factory.SetUserAccessLevel(utNormal);
        unit.InitialiseUnit(&factory);
        unit.Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration received;
        received.UnitIPAddress = "10.0.0.1";
        received.UnitRevision = "99.99";
        received.PrimaryMode = 3;
        unit.StoreReceivedMcuConfiguration(received);
        unit.SetMcuConfiguration(received);
        unit.Sent.clear();
    }
    // The recorder, steps and factory are declared before the unit and so outlive it. The unit is
    // initialised with a pointer to the factory, which must stay valid.
    SinkRecorder sinks;
    TManualSteps steps;
    TUnit_Factory factory;
    TCapturing<TCassedoTallisar> unit { nullptr, utCassedo };
};

// Read-only users and a remote lock-out may open the wizard but neither
// call, drop nor change the connection type: the unit refuses, nothing is
// sent, and the machine keeps its state with the reason on the hint line.
TEST_F(WizardUnitCalls, ReadOnlyAndLockOutRefuseCallsDropsAndModeChanges)
{
    for (bool lockOut : { false, true }) {
        SCOPED_TRACE(lockOut ? "remote lock-out" : "read-only user");
        // The lock-out pass goes back to a normal user, so its refusal can come from the lock
        // alone and not from the access level left by the first pass.
        factory.SetUserAccessLevel(lockOut ? utNormal : utReadOnly);
        // Another copy holds the unit whose window is open here.
        unit.UnitWindowShown = lockOut;
        if (lockOut)
            unit.RemoteLockDetected();
        TCassedoTallisarConnectCalls calls(unit);
        // The reason is part of the hint expected below, so an empty one has to stop the test
        // here: it would mean that the unit refuses nothing.
        ASSERT_FALSE(calls.CallRefusal().isEmpty());
        unit.Sent.clear();
        EXPECT_FALSE(calls.ChangeOperatingMode(2));
        EXPECT_EQ(unit.McuConfiguration()->PrimaryMode, 3);
        EXPECT_TRUE(unit.Sent.empty());

        // The form stays the fake one, but the machines now get the real unit's calls through
        // Unit(). The inherited UnitCalls still records the form's own actions.
        struct TRealUnitWizard : TFakeWizard {
            IConnectUnitCalls* Real = nullptr;
            IConnectUnitCalls& Unit() override { return *Real; }
        } wizard;
        // Real must be set before CreateMachines, because Unit() dereferences it and the machines
        // may ask for the unit from their first event on.
        wizard.Real = &calls;
        wizard.CreateMachines();
        wizard.IPMachine.State = ipsReadyToConnect;
        wizard.IPMachine.PostEvent(ceConnect);
        EXPECT_EQ(wizard.IPMachine.State, ipsReadyToConnect);
        EXPECT_EQ(wizard.Hint, "The IP connection was not started: " + calls.CallRefusal());
        // A connected state is set by hand, so no call exists. The point is that the refused drop
        // keeps the machine in dcsConnected instead of returning it to the cost code.
        wizard.DialMachine.State = dcsConnected;
        wizard.DialMachine.PostEvent(ceDrop);
        EXPECT_EQ(wizard.DialMachine.State, dcsConnected);
        EXPECT_TRUE(unit.Sent.empty());
    }
    // The refused mode change must also leave a line on the console. It names the address the unit
    // was opened with, not the one in the received configuration.
    EXPECT_GE(ConsoleLinesContaining("Connection type change of 10.1.1.1 refused"), 1);
}

// The counterpart of the refusals: for a normal user the change from 3 to 2 is stored in the
// unit's configuration and something is sent. Mode 7 is turned down even though this user may
// change modes.
TEST_F(WizardUnitCalls, AModeChangeCommitsThePrimaryMode)
{
    TCassedoTallisarConnectCalls calls(unit);
    EXPECT_TRUE(calls.CallRefusal().isEmpty());
    EXPECT_TRUE(calls.ChangeOperatingMode(2));
    EXPECT_EQ(unit.McuConfiguration()->PrimaryMode, 2);
    EXPECT_FALSE(unit.Sent.empty());
    EXPECT_FALSE(calls.ChangeOperatingMode(7));
}

} // namespace
