// The SIP settings window, the SIP dialler and the SIP call list, each on a
// unit whose SIP operations are an in-memory model: the checks and their
// texts, what is written in which order, the dialler's questions, poll,
// lock-out and status line, the call list's rows, order and closing.
#include "Layout_Check.h"
#include "Sip_Test_Unit.h"
#include "Sip_Window_Test_Forms.h"
#include "Test_Environment.h"

#include "operator/SIP_Call_List_Form.h"
#include "operator/SIP_Dialer_Form.h"
#include "operator/SIP_Settings_Form.h"
#include "base/Unit_Factory.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Runs the settings window, the dialler and the call list against in-memory units, with time kept
// by a manual clock. Whenever a window waits through TWaitHelper, the step hook moves that clock,
// lets the units named by answering reply to their statistics request and then calls onStep, so a
// test scripts what happens in the middle of a wait. Outside a wait, a test moves the clock or
// calls AnswerSipStats itself. User level and step hook are global to the program: SetUp must set
// them before a window is built, and TearDown puts them back.
class SipWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests about read-only users overwrite this in their first line, before their unit and
        // window exist.
        CurrentUserLevel = utNormal;
        // Each step of a wait lets the unit answer its statistics request.
        platform::TWaitHelper::SetStepHook([this](int stepMs) {
            // The clock moves before the replies, and it moves even when no unit answers;
            // otherwise a wait that ends by timeout would never reach its limit.
            clock.Advance(quint64(stepMs));
            // An empty std::function throws when called, so a test that leaves answering unset
            // gets silent units here instead of an exception.
            if (answering)
                for (TSipTestUnit* unit : answering())
                    unit->AnswerSipStats();
            // Runs after the replies of the same step, so a callback sees the windows with those
            // replies already handled.
            if (onStep)
                onStep();
        });
    }
    void TearDown() override
    {
        // The hook captures this fixture, so it must be gone before the fixture is destroyed; a
        // later wait would otherwise call into a dead object.
        platform::TWaitHelper::SetStepHook(nullptr);
        CurrentUserLevel = utReadOnly;
    }
    TempProgramFolders folders;
    platform::ScopedManualClock clock;
    // The units that reply at each wait step. It is asked again on each step, so the set may
    // change during a wait; left empty, it stands for units that stay silent.
    std::function<QList<TSipTestUnit*>()> answering;
    // An extra action per wait step. A callback that captures a test's locals by reference has to
    // be cleared before those locals go out of scope.
    std::function<void()> onStep;
};

// ---- SIP settings window ------------------------------------------------------------------

TEST_F(SipWindows, SettingsShowsTheUnitsSetUpAndItsPages)
{
    TSipTestUnit unit;
    unit.Configure();
    // Zero is how the model holds an automatic latency: the box is expected to read "Auto", while
    // the QoS value 46 is shown as its number.
    unit.Latency = 0;
    unit.Qos = 46;
    unit.Book[5].Address = "sip:far@example.net";
    TTestSettings form(nullptr, 1, 8, &unit);
    EXPECT_EQ(form.windowTitle(), "SIP Configuration");
    QStringList pages;
    for (int i = 0; i < form.lbConfig->count(); ++i)
        pages << form.lbConfig->item(i)->text();
    EXPECT_EQ(pages, QStringList({ "SIP", "Address Book", "IP", "Audio" }));
    EXPECT_EQ(form.edtSipServerAddress->text(), "sip:registrar.example.net");
    EXPECT_EQ(form.edtLocalSipUsername[2]->text(), "sip:studio_a_3@example.net");
    EXPECT_EQ(form.eSIPUserName[5]->text(), "sip:far@example.net");
    EXPECT_EQ(form.RouteA_Latency_ComboBox->currentText(), "Auto");
    EXPECT_EQ(form.RouteA_QoS_ComboBox->currentText(), "46");
    EXPECT_EQ(form.RouteA_IPPort_ComboBox->currentText(), "Auto");
    EXPECT_EQ(form.lbAlgorithmPreferences->count(), 1);
    EXPECT_EQ(form.lbAlgorithmPreferences->item(0)->text(), "Enhanced Rura 16-Bit - 15 kHz - Stereo - 256 kbps");
    // The form is never shown in this test, so isVisible() would be false for each child.
    // isVisibleTo(&form) tells whether the child would appear if the form did.
    EXPECT_TRUE(form.pnlAudioCards->isVisibleTo(&form));

    // Selecting a row in the list is what switches the page, so these lines test the list's
    // connection as well as the page; row 1 is "Address Book" and row 3 is "Audio".
    form.lbConfig->setCurrentRow(1);
    EXPECT_TRUE(form.gbxAddressBook->isVisibleTo(&form));
    EXPECT_FALSE(form.gbxSIP->isVisibleTo(&form));
    form.lbConfig->setCurrentRow(3);
    EXPECT_TRUE(form.gbxAudioSettings->isVisibleTo(&form));

    // Peer-to-peer disables the server address.
    form.chkPeerToPeer->setChecked(true);
    EXPECT_FALSE(form.edtSipServerAddress->isEnabled());
}

// One form serves all the cases, so each case also meets the values the earlier ones left behind.
// Spin 0 ends at 5133, for example, and spin 1 must still start at its own 5133.
TEST_F(SipWindows, SettingsPortSpinsKeepToTheirRangesAndSteps)
{
    TSipTestUnit unit;
    unit.Configure();
    TTestSettings form(nullptr, 1, 8, &unit);
    const struct {
        // Spin is the index in PortSpins, Start the value on opening, Up the value after one step
        // up, and Min and Max the limits. Spin 0 steps by 2 (5070 to 5072), spin 4 by 4 (5134 to
        // 5138) and spin 2 by 1; spins 1 and 5 open at their maximum, so a step leaves them where
        // they are.
        int Spin, Start, Up, Min, Max;
    } cases[] = {
        { 0, 5070, 5072, 5070, 5133 },
        { 1, 5133, 5133, 5070, 5133 },
        { 4, 5134, 5138, 5134, 5262 },
        { 5, 5262, 5262, 5134, 5262 },
        { 2, 4000, 4001, 4000, 4500 },
    };
    for (const auto& c : cases) {
        QSpinBox* spin = form.PortSpins[size_t(c.Spin)];
        EXPECT_EQ(spin->value(), c.Start) << c.Spin;
        spin->stepBy(1);
        EXPECT_EQ(spin->value(), c.Up) << c.Spin;
        // PortRanges uses the same index as PortSpins and has to follow an edit at once, without a
        // save.
        EXPECT_EQ(form.PortRanges()[size_t(c.Spin)], c.Up) << c.Spin;
        // QSpinBox clamps a value outside its range: for spin 0, 5070 - 2 = 5068 comes back as
        // 5070, and below 5133 + 4 = 5137 comes back as 5133.
        spin->setValue(c.Min - 2);
        EXPECT_EQ(spin->value(), c.Min) << c.Spin;
        spin->setValue(c.Max + 4);
        EXPECT_EQ(spin->value(), c.Max) << c.Spin;
    }
    // The aux and FEC rows are hidden.
    form.ShowPage(TSipSettingsPage::IP);
    // Spin 2 was stepped and clamped above although its row is hidden: hiding a row does not take
    // away its value or its range.
    EXPECT_FALSE(form.PortSpins[2]->isVisibleTo(&form));
    EXPECT_TRUE(form.PortSpins[0]->isVisibleTo(&form));
}

// The unit type decides the length of the port list, how far the address book is checked and which
// address book page is used. The two types here differ in the last checked entry, 13 against 249.
TEST_F(SipWindows, SettingsListsFollowTheModel)
{
    TSipTestUnit zenthar(utZenthar);
    TTestSettings form(nullptr, 1, 8, &zenthar);
    EXPECT_EQ(form.RouteA_IPPort_ComboBox->count(), 11);
    EXPECT_EQ(form.RouteA_IPPort_ComboBox->itemText(10), "5020");
    EXPECT_EQ(form.HighestCheckedBookIndex(), 13);
    TSipTestUnit cassedo(utCassedo);
    cassedo.Book[7].Address = "sip:seven@example.net";
    // With one local user the panel of audio cards has no use, and the form is expected to hide
    // it.
    cassedo.UserCount = 1;
    TTestSettings single(nullptr, 1, 8, &cassedo);
    EXPECT_EQ(single.HighestCheckedBookIndex(), 249);
    EXPECT_FALSE(single.pnlAudioCards->isVisibleTo(&single));
    single.lbConfig->setCurrentRow(1);
    EXPECT_TRUE(single.gbxAddressBookCassedo->isVisibleTo(&single));
    // This page shows one entry at a time: the index box picks it and the single edit field shows
    // its address.
    single.sedSipUserIndex->setValue(7);
    EXPECT_EQ(single.edtSipUserNameCassedo->text(), "sip:seven@example.net");
    // The typed address goes straight into the form's own copy of the book, at the index chosen
    // above, so moving to another index does not need a save first.
    single.edtSipUserNameCassedo->setText("sip:changed@example.net");
    EXPECT_EQ(single.AddressBook()[7].Address, "sip:changed@example.net");
}

// Saving writes the address book, users, server, route, ports and preferences, and applies them
// last. The window is opened for audio card 2 and slot 7 to tell these numbers apart from the
// usual 1 and 8.
TEST_F(SipWindows, SettingsSaveWritesInOrderAndApplies)
{
    TSipTestUnit unit;
    unit.Configure();
    // Only the number of users the unit reports is lowered; its Users list still has six entries,
    // which is what makes rows 2 to 6 hidden but filled.
    unit.UserCount = 1;
    TTestSettings form(nullptr, 2, 7, &unit);
    form.eSIPUserName[3]->setText("sip:new@example.net");
    form.edtLocalSipPassword[4]->setText("pw5");
    // setEditText puts free text into the box without choosing a list entry, so the save has to
    // parse what was typed.
    form.RouteA_Latency_ComboBox->setEditText("45");
    form.RouteA_QoS_ComboBox->setEditText("34");
    form.RouteA_PacketSize_ComboBox->setEditText("Auto");
    form.btnSaveClick();
    EXPECT_TRUE(form.Texts.isEmpty()) << form.Texts.join('|').toStdString();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    // The comparison covers order and number of calls: a write after ApplySipSettings, or a second
    // one, fails it. The preferences go to audio card 1 here although the window was opened for 2,
    // as the unit has a single local user.
    EXPECT_EQ(unit.Log, QStringList({ "SetSipAddressBook 7", "SetSipLocalUsers 7", "SetSipServerSettings 7",
                            "SetSipRouteSettings", "SetRtpPortRanges 7", "SetAlgorithmPreferences 7 1",
                            "ApplySipSettings 7" }));
    EXPECT_EQ(unit.Book[3].Address, "sip:new@example.net");
    EXPECT_TRUE(unit.Book[3].Edited);
    // The hidden rows are written back with what they hold.
    ASSERT_EQ(unit.Users.size(), 6);
    EXPECT_EQ(unit.Users[4].Password, "pw5");
    EXPECT_EQ(unit.Users[5].Address, "sip:studio_a_6@example.net");
    EXPECT_EQ(unit.Latency, 45);
    EXPECT_EQ(unit.Qos, 34);
    // "Auto" was typed for the packet size, and zero is its stored form.
    EXPECT_EQ(unit.PacketSize, 0);
}

// A route text that is no number does not stop the save; a fixed value takes its place. "abc" as
// latency is stored as 50, and "ef" or an empty text as QoS is stored as 63, whereas "Auto" as
// latency is stored as 0.
TEST_F(SipWindows, SettingsRouteTextsThatAreNotNumbers)
{
    const struct {
        const char* Latency;
        const char* Qos;
        int SavedLatency;
        int SavedQos;
    } cases[] = { { "abc", "0", 50, 0 }, { "45", "0", 45, 0 }, { "Auto", "0", 0, 0 }, { "45", "ef", 45, 63 },
        { "45", "", 45, 63 } };
    for (const auto& c : cases) {
        TSipTestUnit unit;
        unit.Configure();
        // The starting values 0 and 5 differ from the replacements 50 and 63, so a save that
        // merely kept the unit's old value would be noticed.
        unit.Latency = 0;
        unit.Qos = 5;
        TTestSettings form(nullptr, 1, 8, &unit);
        form.RouteA_Latency_ComboBox->setEditText(QString::fromLatin1(c.Latency));
        form.RouteA_QoS_ComboBox->setEditText(QString::fromLatin1(c.Qos));
        form.btnSaveClick();
        EXPECT_TRUE(form.Texts.isEmpty()) << form.Texts.join('|').toStdString();
        EXPECT_EQ(unit.Latency, c.SavedLatency) << c.Latency;
        EXPECT_EQ(unit.Qos, c.SavedQos) << c.Qos;
        EXPECT_TRUE(unit.Log.contains("ApplySipSettings 8"));
    }
}

// Each case breaks one thing in an otherwise complete set-up, so the text that appears can only
// come from the check for that thing.
TEST_F(SipWindows, SettingsRefusalShowsItsPageAndWritesNothing)
{
    const struct {
        // Changes the unit, not the form: the bad value arrives through the form's normal loading,
        // which is why Spoil runs after Configure and before the form is built.
        std::function<void(TSipTestUnit&)> Spoil;
        const char* Text;
        TSipSettingsPage Page;
    } cases[] = {
        { [](TSipTestUnit& u) { u.Server = SipPlaceholder::ServerAddress; },
            "Please enter the SIP server address, or enable SIP peer-to-peer mode", TSipSettingsPage::Sip },
        { [](TSipTestUnit& u) { u.Users[0].Address = SipPlaceholder::LocalUserAddress; },
            "Please enter valid local SIP user address", TSipSettingsPage::Sip },
        { [](TSipTestUnit& u) { u.Book[9].Address = "remote"; },
            "SIP address book entry 9 is invalid. Please fix the error before continuing.",
            TSipSettingsPage::AddressBook },
        { [](TSipTestUnit& u) { u.Preferences[0].clear(); }, "Please configure algorithm preferences",
            TSipSettingsPage::Audio },
        { [](TSipTestUnit& u) { u.Ports[1] = u.Ports[0] = 5070; },
            "RTP port end range must be greater than the start range and cannot be identical", TSipSettingsPage::IP },
    };
    for (const auto& c : cases) {
        TSipTestUnit unit;
        unit.Configure();
        c.Spoil(unit);
        TTestSettings form(nullptr, 1, 8, &unit);
        form.ShowPage(TSipSettingsPage::IP); // a refusal without a page of its own leaves the page
        form.btnSaveClick();
        EXPECT_EQ(form.Texts, QStringList { c.Text });
        EXPECT_EQ(form.CurrentPage(), c.Page) << c.Text;
        // An empty log shows that the checks come before the first write. A check placed between
        // two writes would leave the unit with half of the new set-up.
        EXPECT_TRUE(unit.Log.isEmpty()) << c.Text;
        EXPECT_NE(form.result(), QDialog::Accepted);
    }
}

TEST_F(SipWindows, SettingsApplyRefusedOrFailing)
{
    // Refused: the window re-reads the unit and shows what it holds.
    TSipTestUnit unit;
    unit.Configure();
    unit.ApplyResult = false;
    TTestSettings form(nullptr, 1, 8, &unit);
    form.edtSipServerAddress->setText("sip:other.example.net");
    // Counted after the form is built, so a refresh made while opening it is not mistaken for the
    // one that follows the refusal.
    const int refreshes = unit.FullRefreshes;
    unit.Log.clear();
    form.btnSaveClick();
    EXPECT_EQ(unit.FullRefreshes, refreshes + 1);
    EXPECT_NE(form.result(), QDialog::Accepted);
    // Set to an address that was neither loaded nor typed, so the text below can only come from a
    // fresh read of the unit.
    unit.Server = "sip:held.example.net";
    form.Load();
    EXPECT_EQ(form.edtSipServerAddress->text(), "sip:held.example.net");

    // An error raised by the unit is shown with its own text; the window stays.
    TSipTestUnit busy;
    busy.Configure();
    busy.ApplyError = "Cannot update the SIP settings while there are active SIP calls. Please disconnect these SIP "
                      "calls before proceeding.";
    TTestSettings second(nullptr, 1, 8, &busy);
    second.btnSaveClick();
    EXPECT_EQ(second.Texts, QStringList { QString::fromLatin1(busy.ApplyError) });
    EXPECT_NE(second.result(), QDialog::Accepted);
}

TEST_F(SipWindows, SettingsPreferencesAddMoveDelete)
{
    TSipTestUnit unit;
    unit.Configure();
    // Index 0 holds the preferences of audio card 1, the card this form is opened for.
    unit.Preferences[0].clear();
    TTestSettings form(nullptr, 1, 8, &unit);
    // Each entry gives algorithm, channel mode, sampling rate and bit rate, the order in which the
    // stored array is compared at the end. Each click on Add uses up one entry.
    form.Choices = { { 0, 0, 32, 128 }, { 0, 1, 32, 256 }, { 2, 1, 48, 1536 } };
    for (int i = 0; i < 3; ++i)
        form.btnAddAlgorithmPrefClick();
    // Shortens a row to algorithm and bit rate by cutting it at " - ": "Enhanced Rura 16-Bit - 15
    // kHz - Stereo - 256 kbps" becomes "Enhanced Rura 16-Bit/256 kbps". The hyphen in "16-Bit" has
    // no spaces around it and does not split the text.
    auto texts = [&form] {
        QStringList list;
        for (int i = 0; i < form.lbAlgorithmPreferences->count(); ++i)
            list << form.lbAlgorithmPreferences->item(i)->text().section(" - ", 0, 0) + "/"
                    + form.lbAlgorithmPreferences->item(i)->text().section(" - ", 3, 3);
        return list;
    };
    EXPECT_EQ(texts(), QStringList({ "Enhanced Rura 16-Bit/128 kbps", "Enhanced Rura 16-Bit/256 kbps",
                           "Linear 16-Bit/1536 kbps" }));
    // Moving up twice takes the last preference to the top.
    form.lbAlgorithmPreferences->setCurrentRow(2);
    // The second click works without selecting again, so the selection has to travel with the
    // moved row: 2 to 1, then 1 to 0.
    form.btnPromoteAlgorithmClick();
    form.btnPromoteAlgorithmClick();
    EXPECT_EQ(texts(), QStringList({ "Linear 16-Bit/1536 kbps", "Enhanced Rura 16-Bit/128 kbps",
                           "Enhanced Rura 16-Bit/256 kbps" }));
    form.btnDemoteAlgorithmClick();
    EXPECT_EQ(texts().first(), "Enhanced Rura 16-Bit/128 kbps");
    // Checks the edited collection as well as the list box: the linear algorithm, number 2, now
    // stands at index 1 in both. The two must keep the same order, since a row number is used as
    // an index into the collection.
    EXPECT_EQ(form.EditedPreferences().Items(1)->Algorithm, 2);
    // Delete the selected ones; the entry at the topmost position is selected.
    form.lbAlgorithmPreferences->clearSelection();
    // The rows are now 128, 1536 and 256 kbps. Removing the first and the last leaves 1536, which
    // moves up to index 0, the topmost deleted position, and is therefore the row selected
    // afterwards.
    form.lbAlgorithmPreferences->item(0)->setSelected(true);
    form.lbAlgorithmPreferences->item(2)->setSelected(true);
    form.btnDeleteAlgorithmPrefClick();
    EXPECT_EQ(texts(), QStringList({ "Linear 16-Bit/1536 kbps" }));
    EXPECT_EQ(form.EditedPreferences().Count(), 1);
    EXPECT_TRUE(form.lbAlgorithmPreferences->item(0)->isSelected());
    form.btnSaveClick();
    ASSERT_EQ(unit.Preferences[0].size(), 1);
    EXPECT_EQ(unit.Preferences[0][0], (std::array<int, 4> { 2, 1, 48, 1536 }));
}

TEST_F(SipWindows, SettingsNinthPreferenceIsRefused)
{
    TSipTestUnit unit;
    unit.Configure();
    unit.Preferences[0].clear();
    for (int i = 0; i < 8; ++i)
        unit.Preferences[0].append({ 0, 0, 32, 64 + i });
    TTestSettings form(nullptr, 1, 8, &unit);
    // An answer is kept ready so that the refusal is really tested: if the dialog were opened, it
    // would succeed, and both Chosen and the count would go up.
    form.Choices = { { 2, 1, 48, 1536 } };
    form.btnAddAlgorithmPrefClick();
    EXPECT_EQ(form.Texts, QStringList { SipMaxPreferencesText });
    EXPECT_EQ(form.Chosen, 0) << "the preference dialog is not opened";
    EXPECT_EQ(form.EditedPreferences().Count(), 8);
}

TEST_F(SipWindows, SettingsReadOnlyUserCannotSave)
{
    CurrentUserLevel = utReadOnly;
    TSipTestUnit unit;
    unit.Configure();
    TTestSettings form(nullptr, 1, 8, &unit);
    EXPECT_FALSE(form.btnSave->isEnabled());
    // The handler is called directly because click() on a disabled button does nothing. It has to
    // refuse by itself and not rely on the button's state.
    form.btnSaveClick();
    EXPECT_EQ(form.Texts, QStringList { SipReadOnlyText });
    EXPECT_TRUE(unit.Log.isEmpty());
}

// ---- SIP dialler ------------------------------------------------------------------------------

TEST_F(SipWindows, DialerAsksForEachMissingPieceInOrder)
{
    // Nothing configured; No to the first question: no other question, no call buttons.
    TSipTestUnit unit;
    // A placeholder address counts as no address, so the book is as unconfigured as the rest of
    // the unit.
    for (auto& entry : unit.Book)
        entry.Address = SipPlaceholder::AddressBookAddress;
    {
        TTestDialer dialer(nullptr, 1, &unit);
        dialer.Answers = { QMessageBox::No };
        dialer.Start();
        EXPECT_EQ(dialer.windowTitle(), "SIP Call (Studio A)");
        EXPECT_EQ(dialer.Texts, QStringList { SipPreChecks[0].Question });
        EXPECT_FALSE(dialer.Usable());
        EXPECT_FALSE(dialer.btnDial->isEnabled() || dialer.btnListen->isEnabled() || dialer.btnHangUp->isEnabled());
        EXPECT_TRUE(dialer.SettingsOpened.isEmpty());
        // An unusable dialler must not poll: the timer only starts once the questions have been
        // passed.
        EXPECT_FALSE(dialer.tmrSipStats->isActive());
    }
    // Yes to each: the settings window opens for card and line each time and
    // its OK goes on to the next question.
    TTestDialer dialer(nullptr, 1, &unit);
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    dialer.Start();
    EXPECT_EQ(dialer.Texts, QStringList { SipPreChecks[0].Question });
    EXPECT_EQ(dialer.SettingsOpened.size(), 1) << "the settings window closed with Cancel: no further question";
    dialer.Texts.clear();
    // From here on the settings window reports OK without changing the unit. The dialler still
    // ends up usable, so an OK is taken as the answer and the same question is not put again.
    dialer.SettingsResult = [] { return true; };
    dialer.btnConfigureClick();
    QStringList expected;
    for (const TSipPreCheckRow& row : SipPreChecks)
        expected << row.Question;
    EXPECT_EQ(dialer.Texts, expected);
    // SettingsOpened was not cleared together with Texts: one opening comes from Start and six
    // from the Configure click.
    EXPECT_EQ(dialer.SettingsOpened.size(), 7);
    EXPECT_EQ(dialer.SettingsOpened.last(), std::make_pair(8, 1));
    EXPECT_TRUE(dialer.Usable());
}

// The settings window as the dialler's Configure button opens it: the six
// local user rows line up (row 1 sits under the column heads, rows 2 to 6
// on their own panel), and the window is readable.
TEST_F(SipWindows, SettingsFromTheDialerLinesUpTheSixLocalUserRows)
{
    TSipTestUnit unit;
    unit.Configure();
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    // TTestDialer would only record that the settings were asked for. This test needs the real
    // window, so it takes the dialler with nothing but its message boxes answered.
    Answered<TSIP_Dialer_Form> dialer(nullptr, 1, &unit);
    dialer.Start();
    dialer.show();
    QList<QRect> users, passwords;
    QStringList offenders;
    bool opened = false;
    // The click below blocks in the modal window's event loop. The zero timer is queued beforehand
    // and fires inside that loop, the one moment when the window can be measured.
    QTimer::singleShot(0, [&] {
        auto* settings = qobject_cast<TSIP_Settings_Form*>(QApplication::activeModalWidget());
        if (!settings)
            return;
        opened = true;
        // The rows have different parent widgets, so their own positions cannot be compared; mapTo
        // turns them into coordinates of the settings window.
        const auto at = [settings](const QWidget* w) { return QRect(w->mapTo(settings, QPoint(0, 0)), w->size()); };
        for (int i = 0; i < 6; ++i) {
            users << at(settings->edtLocalSipUsername[i]);
            passwords << at(settings->edtLocalSipPassword[i]);
        }
        offenders = LayoutOffenders(settings);
        // Ends the modal loop so that the click returns. The window may be gone after that, which
        // is why positions and offenders were copied out first.
        settings->reject();
    });
    dialer.btnConfigure->click();
    // Must stay fatal: if the window was not found, the lists are empty and the indexing below
    // would run past their end.
    ASSERT_TRUE(opened);
    for (int i = 1; i < 6; ++i) {
        EXPECT_EQ(users[i].left(), users[0].left()) << i;
        EXPECT_EQ(users[i].width(), users[0].width()) << i;
        EXPECT_EQ(passwords[i].left(), passwords[0].left()) << i;
        EXPECT_EQ(passwords[i].width(), passwords[0].width()) << i;
        EXPECT_GT(users[i].top(), users[i - 1].top()) << i;
    }
    EXPECT_TRUE(offenders.isEmpty()) << offenders.join('\n').toStdString();
}

// A call needs a transport card behind the audio card. When the one asked for has none, Start
// moves on to one that has: card 1 is requested, card 3 is chosen, and Card() gives its transport
// slot 7.
TEST_F(SipWindows, DialerFindsAnAudioCardWithATransportCard)
{
    TSipTestUnit unit;
    unit.Configure();
    for (int audio = 1; audio <= 6; ++audio)
        unit.SetTransport(audio, audio == 3 ? 7 : -1);
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    TTestDialer dialer(nullptr, 1, &unit);
    dialer.Start();
    EXPECT_EQ(dialer.cmbAudioCard->currentText(), "Audio Card 3");
    EXPECT_EQ(dialer.Card(), 7);
    EXPECT_TRUE(dialer.Texts.isEmpty());

    // Choosing a card without one: the no-transport text and no buttons.
    dialer.cmbAudioCard->setCurrentIndex(0);
    // The handler is called by hand, and exactly one text is expected, so setting the index from
    // code must not run it as well.
    dialer.cmbAudioCardChange();
    EXPECT_EQ(dialer.Texts, QStringList { SipNoTransportCardText });
    EXPECT_FALSE(dialer.Usable());
    dialer.Texts.clear();
    dialer.btnConfigureClick();
    EXPECT_EQ(dialer.Texts.first(), QString::fromLatin1(SipConfigureNoTransportCardText));
}

TEST_F(SipWindows, DialerOneAgentUnitShowsLocalSipAgent)
{
    TSipTestUnit unit(utCassedo, "Van");
    unit.Configure();
    unit.UserCount = 1;
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    TTestDialer dialer(nullptr, 1, &unit);
    dialer.Start();
    EXPECT_EQ(dialer.lblAudioCard8->text(), "Local SIP Agent:");
    EXPECT_FALSE(dialer.cmbAudioCard->isVisibleTo(&dialer));
    EXPECT_EQ(dialer.lblLocalSipUser->y(), 28);
    EXPECT_EQ(dialer.lblLocalSipUser->text(), "sip:van_1@example.net");
}

TEST_F(SipWindows, DialerListsDestinationsAndDialsWithLockout)
{
    TSipTestUnit unit;
    unit.Configure();
    // A placeholder entry is left out of the destinations, so list rows and book entries no longer
    // match: row 1 of the list is book entry 2. AddressIndices keeps that mapping.
    unit.Book[1].Address = SipPlaceholder::AddressBookAddress;
    unit.StreamId = 2;
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    TTestDialer dialer(nullptr, 2, &unit);
    dialer.Start();
    ASSERT_TRUE(dialer.Usable());
    EXPECT_EQ(dialer.lblLocalSipUser->text(), "sip:studio_a_2@example.net");
    ASSERT_EQ(dialer.cmbDestinationSipAddress->count(), 2);
    EXPECT_EQ(dialer.AddressIndices(), (QList<int> { 0, 2 }));
    EXPECT_EQ(dialer.cmbDestinationSipAddress->currentText(), "sip:remote2@example.net");
    EXPECT_TRUE(dialer.tmrSipStats->isActive());
    EXPECT_EQ(dialer.tmrSipStats->interval(), 250);
    EXPECT_TRUE(dialer.btnDial->isEnabled());
    EXPECT_TRUE(dialer.btnListen->isEnabled());
    EXPECT_FALSE(dialer.btnHangUp->isEnabled());

    // Every poll sends a type-60 request for the card.
    unit.Open("10.0.0.5");
    // The poll is called directly, as its real 250 ms timer does not follow the manual clock. The
    // one recorded frame carries its type in byte 5 and the card in its last byte.
    dialer.tmrSipStatsTimer();
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 60);
    EXPECT_EQ(unit.Sent[0].Bytes.back(), 8) << "for the card";

    dialer.btnDialClick();
    EXPECT_EQ(unit.Log, QStringList { "SipDial 8 2 2" });
    // The call comes up, but the buttons stay locked for five seconds.
    unit.CallStatus = { 3, 0, 1 };
    unit.CallActive = true;
    unit.AnswerSipStats();
    EXPECT_FALSE(dialer.btnHangUp->isEnabled());
    EXPECT_EQ(dialer.StatusText(), "Status: Connected");
    // No wait runs between the dial and these steps, so the manual clock measures the lock-out
    // exactly: locked at 4999 ms, free at 5000. Each step is followed by a reply, because that is
    // when the buttons are set anew.
    clock.Advance(4999);
    unit.AnswerSipStats();
    EXPECT_FALSE(dialer.btnHangUp->isEnabled());
    clock.Advance(1);
    unit.AnswerSipStats();
    EXPECT_TRUE(dialer.btnHangUp->isEnabled());
    EXPECT_FALSE(dialer.btnDial->isEnabled());
    EXPECT_FALSE(dialer.cmbDestinationSipAddress->isEnabled());

    dialer.btnHangUpClick();
    EXPECT_EQ(unit.Log.last(), "SipHangUp 8 2");
    // State 2 gives "Trying", error 6 the text "Call timed out", and attempt 3 the closing
    // bracket.
    unit.CallStatus = { 2, 6, 3 };
    unit.AnswerSipStats();
    EXPECT_EQ(dialer.StatusText(), "Status: Trying (Error, Call timed out) (attempt 3)");

    // Closing gives the unit's statistics event back.
    dialer.reject();
    // A callback left in the unit would go on pointing at the closed dialler, and the next
    // statistics reply would call it.
    EXPECT_FALSE(bool(unit.OnReceiveSipStats));
}

TEST_F(SipWindows, DialerCommandErrorsAreShownAndLockedOut)
{
    TSipTestUnit unit;
    unit.Configure();
    unit.CommandError = "Cannot start SIP call using phase locked audio card";
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    TTestDialer dialer(nullptr, 1, &unit);
    dialer.Start();
    // With no destination selected, Dial must stop at its own text; the unit's CommandError would
    // otherwise show up instead.
    dialer.cmbDestinationSipAddress->setCurrentIndex(-1);
    dialer.btnDialClick();
    EXPECT_EQ(dialer.Texts, QStringList { SipNoDestinationText });
    dialer.cmbDestinationSipAddress->setCurrentIndex(0);
    dialer.Texts.clear();
    dialer.btnListenClick();
    EXPECT_EQ(dialer.Texts, QStringList { QString::fromLatin1(unit.CommandError) });
    // The lock-out starts even though the command failed, and the reply that follows does not lift
    // it early.
    EXPECT_TRUE(dialer.ButtonLockout.Running());
    unit.AnswerSipStats();
    EXPECT_FALSE(dialer.btnListen->isEnabled());
}

// The fixture's answering stays empty, so the wait for the first reply ends by its timeout. That
// time passes on the manual clock, and the test does not really wait for it.
TEST_F(SipWindows, DialerSilentUnitIsWaitedForABoundedTime)
{
    TSipTestUnit unit;
    unit.Configure();
    TTestDialer dialer(nullptr, 1, &unit);
    dialer.Start();
    EXPECT_EQ(dialer.Texts, QStringList { TSIP_Dialer_Form::NoReplyText });
    EXPECT_FALSE(dialer.Waiting());
    EXPECT_GE(clock.clock().Now(), 1000 + TSIP_Dialer_Form::FirstReplyTimeoutMs);
    // It goes on as if the reply had come.
    EXPECT_TRUE(dialer.tmrSipStats->isActive());
    EXPECT_EQ(dialer.cmbDestinationSipAddress->count(), 2);
    EXPECT_TRUE(dialer.btnDial->isEnabled());
}

TEST_F(SipWindows, DialerReadOnlyUserCannotCall)
{
    CurrentUserLevel = utReadOnly;
    TSipTestUnit unit;
    unit.Configure();
    unit.CallStatus = { 3, 0, 0 };
    answering = [&unit] { return QList<TSipTestUnit*> { &unit }; };
    TTestDialer dialer(nullptr, 1, &unit);
    dialer.Start();
    // Usable speaks of the unit's set-up, not of the user's rights: a read-only user sees the
    // status line while the call buttons stay off.
    EXPECT_TRUE(dialer.Usable());
    EXPECT_FALSE(dialer.btnDial->isEnabled() || dialer.btnListen->isEnabled() || dialer.btnHangUp->isEnabled());
    EXPECT_EQ(dialer.StatusText(), "Status: Connected");
    // The disabled buttons would swallow a click(), so the three handlers are called through
    // member pointers. Each has to refuse on its own, and the empty log shows that no command got
    // through.
    for (auto press : { &TSIP_Dialer_Form::btnDialClick, &TSIP_Dialer_Form::btnListenClick,
             &TSIP_Dialer_Form::btnHangUpClick }) {
        dialer.Texts.clear();
        (dialer.*press)();
        EXPECT_EQ(dialer.Texts, QStringList { SipReadOnlyText });
    }
    EXPECT_TRUE(unit.Log.isEmpty());
}

// ---- SIP call list ------------------------------------------------------------------------------

class SipCallList : public SipWindows {
protected:
    void SetUp() override
    {
        // The base must come first: it installs the step hook and the user level that the windows
        // built later depend on.
        SipWindows::SetUp();
        a = std::make_unique<TSipTestUnit>(utKova, "Studio A");
        b = std::make_unique<TSipTestUnit>(utCassedo, "Van");
        a->Configure();
        b->Configure();
        units = [this] { return QList<TAbstractQelUnit*> { a.get(), b.get() }; };
        // A calls the van, the van reports the same call, and A has a second line listening.
        a->AddCall(a->Users[0].Address, b->Users[0].Address, 3, 5070);
        // State 1 is shown as Ringing and port 0 as "Auto". The remote address belongs to neither
        // unit, so its owner remains unknown.
        a->AddCall(a->Users[1].Address, "sip:stranger@example.org", 1, 0, 2, 0, 2);
        // The same call as the first with the two addresses swapped. Its port 600 differs from
        // 5070, so a row shows which of the two views was kept.
        b->AddCall(b->Users[0].Address, a->Users[0].Address, 3, 600);
    }
    // The fixture owns both units; the list gets plain pointers through units, so a form has to be
    // gone before the fixture is.
    std::unique_ptr<TSipTestUnit> a;
    std::unique_ptr<TSipTestUnit> b;
    TSIP_Call_List_Form::TUnitList units;
};

TEST_F(SipCallList, ColumnsRowsAndOwners)
{
    TTestCallList form(units);
    EXPECT_EQ(form.windowTitle(), "SIP Calls");
    const QStringList captions = { "User Agent", "Status", "User Agent", "Direction", "RTP Port" };
    const int widths[] = { 240, 48, 240, 120, 60 };
    for (int c = 0; c < 5; ++c) {
        EXPECT_EQ(form.lvSipCalls->headerItem()->text(c), captions[c]);
        EXPECT_EQ(form.lvSipCalls->columnWidth(c), widths[c]);
    }
    EXPECT_EQ(form.UpdateTimer->interval(), 1000);
    EXPECT_TRUE(form.UpdateTimer->isActive());
    // Three calls were added, but two of them have mirrored addresses and count as one.
    ASSERT_EQ(form.lvSipCalls->topLevelItemCount(), 2) << "the van's view of the call is left out";
    EXPECT_EQ(form.lvSipCalls->visualItemRect(form.lvSipCalls->topLevelItem(0)).height(), 70);
    const TSipCallRow& first = form.Rows()[0];
    EXPECT_EQ(first.Caption, "sip:studio_a_1@example.net");
    // SubItems starts after the caption, so SubItems[n] is column n + 1: the port, SubItems[3], is
    // column 4. The entries from index 4 on have no column of their own; the status text at index
    // 5 serves as a tooltip, and the last two name the units at either end.
    EXPECT_EQ(first.SubItems, QStringList({ "Connected", "sip:van_1@example.net", "Bi-directional", "5070", "Unknown",
                                  "Status: Connected", "(Studio A)", "(Van)" }));
    const TSipCallRow& second = form.Rows()[1];
    EXPECT_EQ(second.SubItems[3], "Auto");
    EXPECT_EQ(second.SubItems[5], "Status: Ringing (attempt 2)");
    EXPECT_EQ(second.SubItems[7], "(Unknown Unit)");
    EXPECT_EQ(form.lvSipCalls->topLevelItem(1)->toolTip(3), "Status: Ringing (attempt 2)");
    EXPECT_EQ(form.RowUnit(1), a.get());
}

TEST_F(SipCallList, SortsByColumnAndPortAsNumber)
{
    // 600 is chosen to tell the two ways of sorting apart: as text "5070" comes before "600", as a
    // number it comes after. "Auto" stands for 0 and sorts lowest.
    a->AddCall("sip:b@x.y", "sip:far@x.y", 0, 600);
    TTestCallList form(units);
    auto ports = [&form] {
        QStringList list;
        for (int i = 0; i < form.lvSipCalls->topLevelItemCount(); ++i)
            list << form.lvSipCalls->topLevelItem(i)->text(4);
        return list;
    };
    form.SortBy(4);
    EXPECT_EQ(ports(), QStringList({ "Auto", "600", "5070" }));
    // Sorting by the same column again reverses the order, while a change of column, as below,
    // starts ascending again.
    form.SortBy(4);
    EXPECT_TRUE(form.Descending());
    EXPECT_EQ(ports(), QStringList({ "5070", "600", "Auto" }));
    // Text columns compare exactly and case-sensitively.
    form.SortBy(1);
    EXPECT_EQ(form.lvSipCalls->topLevelItem(0)->text(1), "Connected");
    EXPECT_EQ(form.lvSipCalls->topLevelItem(2)->text(1), "Ringing");
}

TEST_F(SipCallList, ActivateOpensTheDialerForTheCallsLine)
{
    TTestCallList form(units);
    EXPECT_TRUE(form.btnActivate->isEnabled());
    form.btnActivateClick();
    EXPECT_EQ(form.Texts, QStringList { "Please select a SIP call to activate" });
    form.lvSipCalls->setCurrentItem(form.lvSipCalls->topLevelItem(1));
    form.btnActivateClick();
    // The line follows from the call's local address: it is the unit's second user, Users[1], so
    // the dialler opens for audio card 2.
    EXPECT_EQ(form.Dialers, (QList<std::pair<TAbstractQelUnit*, int>> { { a.get(), 2 } }));
    EXPECT_TRUE(form.btnActivate->isEnabled());
    EXPECT_TRUE(form.UpdateTimer->isActive());
    // A unit that wants a sign-in first.
    a->NeedsAuth = true;
    form.Texts.clear();
    form.btnActivateClick();
    EXPECT_EQ(form.Texts, QStringList { SignInRequiredText });
    // Still the one entry from before: the sign-in text takes the place of opening the dialler.
    EXPECT_EQ(form.Dialers.size(), 1);

    // The selection stays on its row index after the list shrinks.
    a->Calls.Delete(a->Calls.Count() - 1);
    form.Refresh();
    EXPECT_EQ(form.lvSipCalls->topLevelItemCount(), 1);
    // Row 1 was selected and no longer exists. The selection must not slip to row 0, or Activate
    // would open a different call from the one chosen.
    EXPECT_EQ(form.lvSipCalls->selectedItems().size(), 0);
}

TEST_F(SipCallList, ReadOnlyUserSeesTheListButCannotActivate)
{
    CurrentUserLevel = utReadOnly;
    TTestCallList form(units);
    EXPECT_EQ(form.lvSipCalls->topLevelItemCount(), 2);
    EXPECT_FALSE(form.btnActivate->isEnabled());
    QTreeWidgetItem* item = form.lvSipCalls->topLevelItem(0);
    form.lvSipCalls->setCurrentItem(item);
    // Double-clicking is a second way to activate a call and does not depend on the disabled
    // button, so it needs its own check of the user level.
    emit form.lvSipCalls->itemDoubleClicked(item, 0);
    form.btnActivateClick();
    EXPECT_TRUE(form.Dialers.isEmpty());
}

TEST_F(SipCallList, ClosingDuringTheRefreshPauseHidesThenFrees)
{
    // The window frees itself on closing, so it must live on the heap; the QPointer turns null
    // when that happens and makes the moment visible.
    QPointer<TTestCallList> form = new TTestCallList(units);
    form->show();
    bool seenHidden = false;
    int steps = 0;
    // UpdateTimerTimer pauses through TWaitHelper, so this runs inside the refresh. Step 5 closes
    // the window, and the later steps look at what is left of it; form is tested first, since it
    // could be null by then.
    onStep = [&] {
        if (++steps == 5)
            form->close();
        if (steps > 5 && form && !form->isVisible())
            seenHidden = true;
    };
    form->UpdateTimerTimer();
    // The callback refers to this test's locals and must not outlive them.
    onStep = nullptr;
    EXPECT_TRUE(seenHidden) << "hidden at once, still alive while the refresh pauses";
    ASSERT_TRUE(form) << "freed only once the refresh has ended";
    EXPECT_FALSE(form->UpdateTimer->isActive());
    // deleteLater only posts an event, and no event loop runs here to deliver it. Sending the
    // deferred deletions by hand carries it out, which is why the window could still be checked
    // just before.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(form.isNull());

    // Closed while idle: freed at once.
    QPointer<TTestCallList> idle = new TTestCallList(units);
    idle->show();
    idle->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(idle.isNull());
}

} // namespace
