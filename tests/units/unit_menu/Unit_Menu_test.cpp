// The unit popup menu: its items and their enabled state, the access rule
// of every command where it runs, and the commands themselves.
#include "Unit_Menu_Test_Support.h"

#include "base/Unit_Factory.h"
#include "ombrell/Ombrell.h"
#include "platform/Tick_Source.h"
#include "platform/Wait_Helper.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using Box = IUnitMenuHost::TBox;

// The items as one text: captions joined by '|', "(off)" after a disabled one.
QByteArray MenuText(TAbstractQelUnit& unit)
{
    // A separator, caption "-", never gets "(off)", whatever its Enabled flag says, so the
    // expected texts below pin the enabled state of real commands alone.
    QByteArrayList parts;
    for (const TUnitMenuItem& item : unit.PopupMenuItems())
        parts.append(item.Caption + (item.Enabled || item.Caption == "-" ? "" : "(off)"));
    return parts.join('|');
}

// The tail shared by the base menus. It starts with the separator that follows Sign Out, so a case
// puts its own first items and a '|' in front of it.
const QByteArray BaseItems = "-|Rename...|-|Backup Configuration...|Restore Configuration...|-|Reboot...|Delete...";

// Each case is checked twice on the same unit: first in the state it names, then with the sign-in
// flipped. The second look catches a list that is built again on top of the old one, and one that
// keeps the enabled state of the first build.
TEST(UnitMenuItems, FollowTheSignInAndTheModel)
{
    const struct {
        const char* Name;
        std::function<TAbstractQelUnit*()> Make;
        const char* Address;
        bool SignedIn;
        QByteArray Expected;
    } cases[] = {
        { "signed out", [] { return new TTestUnit; }, "10.0.0.5", false, "Sign In...|Sign Out(off)|" + BaseItems },
        { "signed in", [] { return new TTestUnit; }, "10.0.0.5", true, "Sign In...(off)|Sign Out|" + BaseItems },
        { "emulated", [] { return new TTestUnit; }, "127.0.0.5", false,
            "Simulate Unit Alarm|-|Sign In...|Sign Out(off)|" + BaseItems },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TAbstractQelUnit> unit(c.Make());
        // The address is set before the items are first asked for, because it decides whether
        // Simulate Unit Alarm and its separator stand in front.
        unit->SetIPAddress(c.Address);
        if (c.SignedIn)
            CompleteSignIn(*unit);
        EXPECT_EQ(MenuText(*unit), c.Expected);
        // Prepared again: built once, enabled afresh.
        if (c.SignedIn)
            unit->ClearAuthentication();
        else
            CompleteSignIn(*unit);
        // One more item than there are '|' signs: the signed-out text has 9 of them and so 10
        // items, the emulated one 11 and so 12. A menu that grew on the second call would fail
        // here.
        EXPECT_EQ(unit->PopupMenuItems().size(), c.Expected.count('|') + 1);
        // Sign In... is item 0, or item 2 when Simulate Unit Alarm and a separator come first.
        // After the flip it is enabled just when the case began signed in, hence the comparison
        // with c.SignedIn.
        EXPECT_EQ(unit->PopupMenuItems().at(c.Expected.startsWith("Simulate") ? 2 : 0).Enabled, c.SignedIn);
    }
}

// An Ombrell unit's menu is its own: none of the base items, no sign-in.
TEST(UnitMenuItems, AnOmbrellUnitHasItsOwnMenu)
{
    TZentharNG unit(nullptr);
    unit.SetIPAddress("10.0.0.6");
    // The two separators in a row are expected: the item list is compared as the unit gives it,
    // before any window draws it.
    EXPECT_EQ(MenuText(unit), "Open Free View...|-|Identify Unit...|-|Rename...|-|-|Reboot...|Delete...");
}

// The address goes from one emulator to another, to a real unit and back to an emulator. The
// Simulate item must then stand in front once, neither doubled by the first change nor lost by the
// last.
TEST(UnitMenuItems, AnotherEmulatorAddressKeepsOneSimulateItem)
{
    // With false the items are first built after all the address changes; with true a finished
    // list already exists and has to follow them.
    for (bool builtBetween : { false, true }) {
        SCOPED_TRACE(builtBetween);
        TTestUnit unit;
        unit.SetIPAddress("127.0.0.5");
        if (builtBetween)
            unit.PopupMenuItems();
        unit.SetIPAddress("127.0.0.6");
        unit.SetIPAddress("10.0.0.5");
        unit.SetIPAddress("127.0.0.7");
        EXPECT_EQ(MenuText(unit), "Simulate Unit Alarm|-|Sign In...|Sign Out(off)|" + BaseItems);
    }
}

// One row of the access table: a command, the user level, whether monitor mode is on, and the
// verdict expected of UnitCommandAllowed.
struct AccessCase {
    TUnitCommand Command;
    TUser_Type Level;
    bool Monitor;
    bool Allowed;
};

class UnitCommandAccess : public ::testing::TestWithParam<AccessCase> {};

TEST_P(UnitCommandAccess, FollowsTheUserLevel)
{
    const AccessCase& c = GetParam();
    EXPECT_EQ(UnitCommandAllowed(c.Command, c.Level, c.Monitor), c.Allowed);
}

// The rule is tested here as a plain function, without a unit or a menu. Monitor mode makes a
// difference for Delete: a read-only user gets false without it and true with it, while Reboot and
// Backup stay refused to that user with it on.
INSTANTIATE_TEST_SUITE_P(Levels, UnitCommandAccess,
    ::testing::Values(
        // Renaming: administrators only.
        AccessCase { TUnitCommand::Rename, utNormal, false, false },
        AccessCase { TUnitCommand::Rename, utAdmin, false, true },
        AccessCase { TUnitCommand::Rename, utInstallationAdmin, false, true },
        // The rest: anyone but a read-only user.
        AccessCase { TUnitCommand::Reboot, utNormal, false, true },
        AccessCase { TUnitCommand::Reboot, utReadOnly, true, false },
        AccessCase { TUnitCommand::SignOut, utReadOnly, false, false },
        AccessCase { TUnitCommand::Backup, utReadOnly, true, false },
        AccessCase { TUnitCommand::Restore, utNormal, false, true },
        // Deleting follows the main window's delete: monitor mode lets a read-only user.
        AccessCase { TUnitCommand::Delete, utReadOnly, false, false },
        AccessCase { TUnitCommand::Delete, utReadOnly, true, true },
        // An unknown level byte may do nothing.
        AccessCase { TUnitCommand::Reboot, TUser_Type(9), false, false },
        AccessCase { TUnitCommand::Delete, TUser_Type(9), true, false }));

// Shared ground for tests that run a command by its caption and look at what the scripted host and
// the unit recorded. Tests that go through several cases make a ScriptedHost of their own for
// each, so that the recorded boxes start empty.
class UnitMenuCommands : public ::testing::Test {
protected:
    // The step hook is set through a static call and outlives a test, while the hooks set below
    // hold references to a test's locals. Clearing it here covers a test that ends before its own
    // reset.
    ~UnitMenuCommands() override { platform::TWaitHelper::SetStepHook(nullptr); }
    SinkRecorder sinks;
    ScriptedHost host;
};

// For each caption the unit is set up so that nothing but the user level stands in the way. The
// refusal must be the one box shown, and the name, alarm state, sign-in and sent frames must be as
// before.
TEST_F(UnitMenuCommands, ReadOnlyUserIsRefusedAtEveryCommand)
{
    const ScopedUserLevel level(utReadOnly);
    for (const char* caption : { "Sign Out", "Rename...", "Backup Configuration...", "Restore Configuration...",
             "Reboot...", "Delete...", "Simulate Unit Alarm", "Identify Unit...", "Sign In..." }) {
        SCOPED_TRACE(caption);
        TUnit_Factory factory;
        MenuUnit unit;
        unit.InitialiseUnit(&factory);
        // A loopback address makes the unit an emulated one, which the Simulate Unit Alarm caption
        // needs.
        unit.Open("127.0.0.5");
        unit.NeedsAuth = true;
        // Signed in, so that a refusal cannot come from a missing sign-in, which has a text of its
        // own.
        unit.SetAuthenticated(true);
        unit.SetShortDescription("Studio");
        ScriptedHost operatorBoxes;
        // Answers lie ready for a prompt that should not come. Were it shown, the name would turn
        // into "New name" or the alarm state would leave 0, and the checks below would fail.
        operatorBoxes.Inputs = { "New name", "3" };
        RunCaption(unit, caption, operatorBoxes);

        ASSERT_EQ(operatorBoxes.Boxes.size(), 1u);
        EXPECT_EQ(operatorBoxes.Boxes[0].Kind, Box::Error);
        // Rename is refused with its own text because it takes an administrator; the other
        // captions share the read-only one.
        EXPECT_EQ(operatorBoxes.Boxes[0].Text, QByteArray(caption) == "Rename..." ? RenameRefusedText : ReadOnlyRefusedText);
        EXPECT_TRUE(operatorBoxes.Prompts.isEmpty());
        EXPECT_TRUE(operatorBoxes.Dialogs.isEmpty());
        EXPECT_TRUE(unit.Sent.empty());
        EXPECT_TRUE(unit.Authenticated());
        EXPECT_EQ(unit.ShortDescription(), "Studio");
        EXPECT_EQ(unit.GetAlarmState(), 0);
        EXPECT_TRUE(sinks.RemovedAlarmsOf.isEmpty());
    }
}

// Runs Rename with one obstacle per case, in the order the command meets them: user level,
// sign-in, the warning, the prompt, the length rule. The last cases get through and show which
// names are accepted.
TEST_F(UnitMenuCommands, RenameAsksAndKeepsTheNameRules)
{
    const QByteArray warning = "Changing the unit name should only be done when absolutely necessary as it effects "
                               "many areas including Logging, Alarms etc. Continue?";
    // Exactly 19 characters with the space: 8 + 1 + 10. Adding "!" gives 20, the shortest name
    // over the limit.
    const QByteArray name19 = "Nineteen characters";
    const struct {
        const char* Case;
        TUser_Type Level;
        bool NeedsSignIn;
        TQelUnitType Type;
        bool LongNames; // slot-9 feature 56
        // An empty Answers list lets the warning pass as a Yes, whereas an empty Inputs list makes
        // the name prompt count as cancelled.
        QList<bool> Answers;
        QList<QByteArray> Inputs;
        QByteArray Name;          // afterwards
        // The names the command passed on to the unit. The "Studio" set at the start of a case is
        // not among them, so a refused rename leaves the list empty.
        QList<QByteArray> Described;
        // For a rename that succeeds this is still the warning, which shows that no further box
        // follows it.
        QByteArray LastBox;
    } cases[] = {
        { "normal user", utNormal, false, utKova, false, {}, { "X" }, "Studio", {}, RenameRefusedText },
        { "sign-in missing", utAdmin, true, utKova, false, {}, { "X" }, "Studio", {}, SignInRequiredText },
        { "not confirmed", utAdmin, false, utKova, false, { false }, { "X" }, "Studio", {}, warning },
        { "cancelled", utAdmin, false, utKova, false, {}, {}, "Studio", {}, warning },
        { "too long for the unit", utAdmin, false, utKova, true, {}, { name19 + "!" }, "Studio", {},
            "Unit names have a maximum length of 19 characters" },
        { "19 characters", utInstallationAdmin, false, utKova, true, {}, { name19 }, name19, { name19 }, warning },
        { "long name without the feature", utAdmin, false, utKova, false, {}, { "Twenty-five characters ok" },
            "Twenty-five characters ok", { "Twenty-five characters ok" }, warning },
        { "long name on another model", utAdmin, false, utZenthar, true, {}, { name19 + "!!" }, name19 + "!!",
            { name19 + "!!" }, warning },
        { "empty name", utAdmin, false, utKova, false, {}, { "" }, "10.0.0.5 CODEC", { "" }, warning },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        const ScopedUserLevel level(c.Level);
        MenuUnit unit(nullptr, c.Type);
        unit.Open("10.0.0.5");
        unit.SetShortDescription("Studio");
        unit.NeedsAuth = c.NeedsSignIn;
        if (c.LongNames)
            unit.SetFeature(9, 56);
        ScriptedHost boxes;
        boxes.Answers = c.Answers;
        boxes.Inputs = c.Inputs;
        RunCaption(unit, "Rename...", boxes);
        EXPECT_EQ(unit.ShortDescription(), c.Name);
        EXPECT_EQ(unit.Described, c.Described);
        EXPECT_EQ(boxes.LastText(), c.LastBox);
        // The prompt comes after the warning has been accepted, so the refused cases have none to
        // look at. The last part of its text is the present name, "Studio".
        if (boxes.Prompts.size() == 1) {
            EXPECT_EQ(boxes.Prompts[0], "Rename Unit..|Please enter new name..|Studio");
        }
    }
}

// Besides sending the frame, the command stops treating the unit as present: its alive deadline is
// pulled back to now, reception pauses and the sign-in is dropped, so the operator has to sign in
// again.
TEST_F(UnitMenuCommands, RebootSendsTheRebootFrameAndGivesTheUnitUp)
{
    const ScopedUserLevel level(utNormal);
    // The clock stands still at 50000, which allows the deadlines below to be compared exactly.
    platform::ScopedManualClock clock(50000);
    MenuUnit unit;
    unit.Open("10.0.0.5");
    unit.NeedsAuth = true;
    unit.SetAuthenticated(true);
    unit.ResetAliveDeadline();
    // The deadline has to lie ahead first; otherwise finding it at 50000 afterwards would not show
    // that the reboot moved it.
    ASSERT_GT(unit.AliveDeadline(), 50000u);

    RunCaption(unit, "Reboot...", host);

    ASSERT_EQ(host.Boxes.size(), 1u);
    EXPECT_EQ(host.Boxes[0].Text, "Are you sure you wish to reboot this unit?");
    EXPECT_EQ(host.Boxes[0].Kind, Box::Information);
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(unit.Sent[0].Bytes, FromHex("4b4f564100 06 0100 09"));
    EXPECT_EQ(unit.Sent[0].Port, TAbstractQelUnit::UnitPort);
    EXPECT_EQ(unit.AliveDeadline(), 50000u);
    EXPECT_TRUE(unit.ReceptionPaused());
    // The pause is counted from the moment of the command, which is still 50000 as nothing
    // advances the clock.
    EXPECT_EQ(unit.PauseDeadline(), 50000u + TAbstractQelUnit::PauseDuration);
    EXPECT_FALSE(unit.Authenticated());
}

// Covers the ways a reboot ends without a frame. The sign-in and the model's own objection are
// checked before the operator is asked, the emulator check after the question, so an emulated unit
// shows two boxes.
TEST_F(UnitMenuCommands, RebootRefusals)
{
    const ScopedUserLevel level(utAdmin);
    const struct {
        const char* Name;
        const char* Address;
        bool SignedIn;
        // What the model answers when asked whether it may be rebooted; empty means it has no
        // objection.
        QByteArray Refusal;
        QList<bool> Answers;
        QList<QByteArray> Boxes;
    } cases[] = {
        { "sign-in missing", "10.0.0.5", false, "", {}, { SignInRequiredText } },
        { "the model says no", "10.0.0.5", true, "Cards are being updated", {}, { "Cards are being updated" } },
        { "not confirmed", "10.0.0.5", true, "", { false }, { "Are you sure you wish to reboot this unit?" } },
        { "emulated: asked, then refused", "127.0.0.5", true, "", {},
            { "Are you sure you wish to reboot this unit?", "An emulated unit cannot be rebooted" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        MenuUnit unit;
        unit.Open(c.Address);
        unit.NeedsAuth = true;
        unit.SetAuthenticated(c.SignedIn);
        unit.RebootRefusal = c.Refusal;
        ScriptedHost boxes;
        boxes.Answers = c.Answers;
        RunCaption(unit, "Reboot...", boxes);
        // The whole list of texts is compared, so a box too many or in the wrong order fails as
        // well as a missing one.
        QList<QByteArray> shown;
        for (const ShownBox& b : boxes.Boxes)
            shown.append(b.Text);
        EXPECT_EQ(shown, c.Boxes);
        EXPECT_TRUE(unit.Sent.empty());
        EXPECT_FALSE(unit.ReceptionPaused());
    }
}

TEST_F(UnitMenuCommands, SignOutTellsTheUnitAndSignInStartsTheSignIn)
{
    const ScopedUserLevel level(utNormal);
    MenuUnit unit;
    unit.Open("10.0.0.5");
    unit.NeedsAuth = true;
    CompleteSignIn(unit);
    // Drops whatever the sign-in has sent, so that the frame counted below is the sign-out's own.
    unit.Sent.clear();
    RunCaption(unit, "Sign Out", host);
    EXPECT_FALSE(unit.Authenticated());
    ASSERT_EQ(unit.Sent.size(), 1u);
    // Looks at the byte at index 5 alone, which tells the frames in these tests apart: 102 here,
    // 46 for Identify and 6 for the reboot.
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 102);
    EXPECT_TRUE(host.Boxes.empty());
    RunCaption(unit, "Sign Out", host); // not signed in: nothing more
    EXPECT_EQ(unit.Sent.size(), 1u);
}

// NeedsAuth keeps its initial value here, unlike in the tests around it, so the unit asks for no
// password. The command then explains itself in a box and sends nothing.
TEST_F(UnitMenuCommands, SignInOfAUnitWithoutPasswordSaysSo)
{
    const ScopedUserLevel level(utNormal);
    MenuUnit unit;
    unit.Open("10.0.0.5");
    RunCaption(unit, "Sign In...", host);
    EXPECT_EQ(host.LastText(), "This unit does not require authentication.");
    EXPECT_TRUE(unit.Sent.empty());
}

// The first character of the answer decides. Digits 1 to 3 become the states 5 to 7, that is the
// digit plus 4, and 0 clears the alarm. Another digit such as 7, or an empty answer, leaves the
// state as it was, here 6.
TEST_F(UnitMenuCommands, SimulateAlarmTakesTheFirstCharacter)
{
    const ScopedUserLevel level(utNormal);
    const struct {
        QByteArray Answer;
        quint8 State;
    } cases[] = { { "1", 5 }, { "2 (major)", 6 }, { "3", 7 }, { "0", 0 }, { "7", 6 }, { "", 6 } };
    MenuUnit unit;
    unit.Open("127.0.0.5");
    unit.SetAlarmState(6);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Answer.constData());
        ScriptedHost boxes;
        boxes.Inputs = { c.Answer };
        // All cases share one unit, so the state is put back to 6 each time. Without this the "7"
        // case would find the 0 left by the case before it, and a kept state could not be
        // recognised.
        unit.SetAlarmState(6);
        RunCaption(unit, "Simulate Unit Alarm", boxes);
        EXPECT_EQ(unit.GetAlarmState(), c.State);
        // Nothing follows the last '|': unlike Rename, this prompt offers no text to start from.
        EXPECT_EQ(boxes.Prompts, QList<QByteArray> { "Simulate Alarm ..|0=No Alarm, 1=Minor, 2=Major, 3=Critcial|" });
    }
    MenuUnit real;
    real.Open("10.0.0.5");
    ScriptedHost boxes;
    boxes.Inputs = { "3" };
    RunCaption(real, "Simulate Unit Alarm", boxes); // a real unit is never simulated
    EXPECT_EQ(real.GetAlarmState(), 0);
    EXPECT_TRUE(boxes.Prompts.isEmpty());
}

// The same command is run twice on one unit, first refused for want of a sign-in and then carried
// out. The count of one frame at the end also shows that the refused run left nothing to be sent
// later.
TEST_F(UnitMenuCommands, IdentifyNeedsTheSignIn)
{
    const ScopedUserLevel level(utNormal);
    MenuUnit unit(nullptr, utZentharNG);
    unit.Open("10.0.0.5");
    unit.NeedsAuth = true;
    RunCaption(unit, "Identify Unit...", host);
    EXPECT_EQ(host.LastText(), SignInRequiredText);
    EXPECT_TRUE(unit.Sent.empty());
    unit.SetAuthenticated(true);
    RunCaption(unit, "Identify Unit...", host);
    ASSERT_EQ(unit.Sent.size(), 1u);
    EXPECT_EQ(quint8(unit.Sent[0].Bytes[5]), 46);
}

// Deletes a parent with an in-band child, first stopped at the second question and then confirmed,
// and afterwards the last unit left. It follows the factory's count, the newly selected unit and
// the end of the deleted object.
TEST_F(UnitMenuCommands, DeleteAsksForInBandChildrenAndSelectsTheFirstOtherUnit)
{
    const ScopedUserLevel level(utNormal);
    TUnit_Factory factory;
    TAbstractQelUnit* parent = factory.CreateUnit(utKova);
    TAbstractQelUnit* other = factory.CreateUnit(utKova);
    TAbstractQelUnit* child = factory.CreateUnit(utKova);
    child->SetParentQelUnit(parent);
    // Turns null when the parent object is destroyed, which lets the test see that end without
    // touching the object.
    QPointer<QObject> watchParent(parent);

    // Answers are used in the order the boxes come: the first is for the removal itself, the
    // second for the in-band units.
    host.Answers = { true, false }; // the in-band question answered No
    RunCaption(*parent, "Delete...", host);
    ASSERT_EQ(host.Boxes.size(), 2u);
    EXPECT_EQ(host.Boxes[0].Text, "Are you sure you wish to remove the selected Unit?");
    EXPECT_EQ(host.Boxes[1].Text, "This unit has inband units connected to it. Removing it will also remove these "
                                  "units. Do you want to continue?");
    // A No to the second question cancels the whole removal, the parent's included.
    EXPECT_EQ(factory.Kova_Unit_Count(), 3);

    host.Answers = { true, true };
    RunCaption(*parent, "Delete...", host);
    // Parent and child go together: 3 units less 2 leaves 1.
    EXPECT_EQ(factory.Kova_Unit_Count(), 1);
    EXPECT_EQ(factory.GetUnit(0), other);
    EXPECT_TRUE(other->CurrentView());
    // From the confirmed delete on, parent serves merely as a value to look up. It must not be
    // dereferenced, because the object may be gone.
    EXPECT_TRUE(sinks.RemovedAlarmsOf.contains(parent));
    // The unit leaves the factory at once, but its object may be destroyed later by the event
    // loop, so the test runs the loop until then.
    EXPECT_TRUE(ProcessUntil([&] { return watchParent.isNull(); }));

    // The two runs above left four boxes in the shared host; they go, so that the next count is
    // for this run alone.
    host.Boxes.clear();
    RunCaption(*other, "Delete...", host); // the last unit: no question about children, none current
    EXPECT_EQ(host.Boxes.size(), 1u);
    EXPECT_EQ(factory.Kova_Unit_Count(), 0);
    EXPECT_EQ(factory.GetSelectedUnit(), nullptr);
}

// ---- Configuration backup and restore --------------------------------------------

// A unit at Address that answers any datagram on the reply port.
class FakeConfigurationUnit {
public:
    explicit FakeConfigurationUnit(const char* address)
    {
        m_socket.bind(QHostAddress(QString::fromLatin1(address)), TAbstractQelUnit::ReplyPort);
        // The connection has no context object, but it ends with its sender, the socket, which
        // this object owns. The captured this therefore stays valid for as long as the slot can
        // run.
        QObject::connect(&m_socket, &QUdpSocket::readyRead, [this] {
            // One readyRead may stand for several datagrams, so the slot reads until none is
            // pending.
            while (m_socket.hasPendingDatagrams()) {
                QHostAddress from;
                quint16 port = 0;
                QByteArray datagram(int(m_socket.pendingDatagramSize()), '\0');
                m_socket.readDatagram(datagram.data(), datagram.size(), &from, &port);
                Received.append(datagram);
                // The reply goes to the address and port the request came from, so the asking side
                // needs no fixed port for it.
                m_socket.writeDatagram(QByteArray(19, 'I'), from, port);
            }
        });
    }
    // Requests in order of arrival, gathered over all cases of the test. It is declared before the
    // socket and is thus destroyed after it, so the slot never appends to a dead list.
    QList<QByteArray> Received;

private:
    QUdpSocket m_socket;
};

TEST_F(UnitMenuCommands, BackupAndRestoreOpenTheDialogOnlyForUnitsThatManageConfigurations)
{
    // The test takes a fixed port on loopback addresses, so it stops here if it would have to
    // share the network with others.
    ASSERT_TRUE(TestsHavePrivateNetwork());
    const ScopedUserLevel level(utNormal);
    // Lives through all the cases, so its port is bound once and its list of requests can be
    // judged at the end.
    FakeConfigurationUnit answering("127.0.0.2");
    const struct {
        const char* Name;
        const char* Address;
        TQelUnitType Type;
        bool Feature63;
        const char* Caption;
        bool Dialog;
    } cases[] = {
        { "backup", "127.0.0.2", utZenthar, false, "Backup Configuration...", true },
        { "restore", "127.0.0.2", utZenthar, false, "Restore Configuration...", true },
        { "Kova backup with the feature", "127.0.0.2", utKova, true, "Backup Configuration...", true },
        { "Kova backup without the feature", "127.0.0.2", utKova, false, "Backup Configuration...", false },
        // Only the backup asks for the feature: a restore needs the answer alone.
        { "Kova restore without the feature", "127.0.0.2", utKova, false, "Restore Configuration...", true },
        { "no answer", "127.0.0.3", utZenthar, false, "Backup Configuration...", false },
        { "no answer to a restore", "127.0.0.3", utZenthar, false, "Restore Configuration...", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        platform::ScopedManualClock clock;
        int steps = 0;
        // Called at each step of the wait. It moves the manual clock on by the step, without which
        // the time-out would never come, and runs the event loop, without which the fake unit
        // would neither read the request nor answer.
        platform::TWaitHelper::SetStepHook([&](int ms) {
            ++steps;
            clock.Advance(quint64(ms));
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        });
        MenuUnit unit(nullptr, c.Type);
        unit.Open(c.Address);
        if (c.Feature63)
            unit.SetFeature(9, 63);
        ScriptedHost boxes;
        RunCaption(unit, c.Caption, boxes);
        // The hook refers to this round's clock and step counter, so it has to be gone before they
        // are.
        platform::TWaitHelper::SetStepHook(nullptr);
        const TConfigurationMode mode = QByteArray(c.Caption).startsWith("Backup") ? TConfigurationMode::Backup
                                                                                    : TConfigurationMode::Restore;
        EXPECT_EQ(boxes.Dialogs, c.Dialog ? QList<TConfigurationMode> { mode } : QList<TConfigurationMode> {});
        if (!c.Dialog) {
            ASSERT_EQ(boxes.Boxes.size(), 1u);
            EXPECT_EQ(boxes.Boxes[0].Kind, Box::Information);
            EXPECT_EQ(boxes.Boxes[0].Text, NoConfigurationManagementText);
        }
        // The limit counts steps of simulated time, not real time, so a slow machine does not fail
        // it.
        EXPECT_LE(steps, 102) << "the wait is one second long";
    }
    // Without this check the loop below would also pass if no request had ever arrived.
    ASSERT_FALSE(answering.Received.isEmpty());
    for (const QByteArray& request : answering.Received)
        EXPECT_EQ(request, FromHex("4b4f564100 00 0000")); // one identity request each
}

// The list is address, mode and file, and for a backup "/FTP active" if passive FTP is off and
// "/bps" if the limit is above zero; 0 and -5 both leave it out. The file name with a space stays
// a single element.
TEST(ConfigurationTool, ArgumentsByModeAndFtpSettings)
{
    const struct {
        TConfigurationMode Mode;
        bool Passive;
        int Bps;
        QStringList Expected;
    } cases[] = {
        { TConfigurationMode::Backup, true, 0, { "10.0.0.5", "/backup", "/tmp/a b.cfg" } },
        { TConfigurationMode::Backup, false, 0, { "10.0.0.5", "/backup", "/tmp/a b.cfg", "/FTP", "active" } },
        { TConfigurationMode::Backup, true, 64000, { "10.0.0.5", "/backup", "/tmp/a b.cfg", "/bps", "64000" } },
        { TConfigurationMode::Backup, false, -5, { "10.0.0.5", "/backup", "/tmp/a b.cfg", "/FTP", "active" } },
        // A restore never takes the FTP options.
        { TConfigurationMode::Restore, false, 64000, { "10.0.0.5", "/restore", "/tmp/a b.cfg" } },
    };
    for (const auto& c : cases)
        EXPECT_EQ(ConfigurationToolArguments(c.Mode, "10.0.0.5", "/tmp/a b.cfg", c.Passive, c.Bps), c.Expected);
    // The failure text is what follows the marker, line end included. A plain "failed" without the
    // marker gives an empty text.
    EXPECT_EQ(ConfigurationFailureText("Connecting\n*** Operation failed: No space on unit\n"), "No space on unit\n");
    EXPECT_EQ(ConfigurationFailureText("Connecting\nfailed\n"), "");
}

// Runs real scripts as the tool. The FTP settings are globals, given values that add both options
// to a backup and put back afterwards so that other tests do not inherit them.
class ConfigurationToolRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folders member already exists when SetUp runs, so dropping the cached data folder
        // here makes the next lookup find the temporary one. TearDown drops it again, or later
        // tests would be pointed at a folder that has been removed.
        ResetDataFolderCache();
        ASSERT_TRUE(dir.isValid());
        PassiveFTP = false;
        FTPBandwidthThrottle = 128;
    }
    void TearDown() override
    {
        PassiveFTP = false;
        FTPBandwidthThrottle = 0;
        ResetDataFolderCache();
    }
    TempProgramFolders folders;
    QTemporaryDir dir;
};

TEST_F(ConfigurationToolRun, ArgumentsReachTheToolAsTheyAreAndItsOutputComesBack)
{
    const QString tool = WriteFakeTool(dir, "Backing up\n50%", 0);
    UseTool(folders, tool);
    // A file name a shell would act on arrives as one plain argument.
    const QString file = dir.filePath(QStringLiteral("it's $(touch pwned) \"a\".cfg"));
    QByteArray pieces;
    const TConfigurationToolResult result
        = RunConfigurationTool(TConfigurationMode::Backup, "10.0.0.5", file, [&](const QByteArray& p) { pieces += p; });
    EXPECT_TRUE(result.Succeeded());
    EXPECT_EQ(result.Output, "Backing up\n50%\n");
    // The pieces handed to the callback, put together, must equal the collected output: nothing
    // lost, doubled or out of order.
    EXPECT_EQ(pieces, result.Output);
    EXPECT_TRUE(result.ErrorText.isEmpty());
    // The script notes one argument per line. With passive FTP off and a limit of 128, both
    // options follow the file name.
    EXPECT_EQ(FakeToolArguments(tool), "10.0.0.5\n/backup\n" + file.toLocal8Bit() + "\n/FTP\nactive\n/bps\n128\n");
    // Had a shell expanded the name, touch would have left this file in the working directory or
    // the temporary one.
    EXPECT_FALSE(QFile::exists(QStringLiteral("pwned")));
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("pwned"))));
}

// The tool runs with the event loop going: timers fire meanwhile and its
// output comes piece by piece while it runs (it goes on only once the test
// has seen the first piece).
TEST_F(ConfigurationToolRun, ToolRunsWithTheEventLoopGoingAndItsOutputComesAsItIsWritten)
{
    // The script waits for this file and the callback creates it on the first piece. If output
    // were delivered only at the end, the script would go on waiting and the run could not
    // succeed.
    const QString flag = dir.filePath(QStringLiteral("go"));
    UseTool(folders, WriteToolScript(dir, "echo first\nwhile [ ! -e '" + flag.toLocal8Bit()
        + "' ]; do sleep 0.01; done\necho second\n"));
    int ticks = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&ticks] { ++ticks; });
    // An interval of 0 fires on each pass of the event loop, so a tick count above zero shows that
    // the loop ran during the call.
    timer.start(0);
    QList<QByteArray> pieces;
    const TConfigurationToolResult result
        = RunConfigurationTool(TConfigurationMode::Backup, "10.0.0.5", "a.cfg", [&](const QByteArray& piece) {
              pieces.append(piece);
              if (pieces.size() == 1) {
                  QFile go(flag);
                  EXPECT_TRUE(go.open(QIODevice::WriteOnly));
              }
          });
    EXPECT_TRUE(result.Succeeded()) << result.ErrorText.constData();
    ASSERT_FALSE(pieces.isEmpty());
    // The first piece cannot hold more, because the script writes "second" after the flag exists.
    EXPECT_EQ(pieces.first(), "first\n");
    EXPECT_EQ(result.Output, "first\nsecond\n");
    EXPECT_GT(ticks, 0);
}

// A tool that does not end is stopped by a cancel of the run's owner or at
// the time-out ([ConfigOptions] ConfigManagerTimeoutSeconds, on the tick
// source), and neither counts as success.
TEST_F(ConfigurationToolRun, CancelAndTimeOutStopTheTool)
{
    // exec puts sleep in the shell's place, so stopping the tool's process stops the sleep itself.
    // A sleep left as a child could live on and keep the output pipe open.
    const QString tool = WriteToolScript(dir, "echo started\nexec sleep 30\n");
    // Its address alone matters: it names the owner whose waits a Cancel ends.
    int owner = 0;
    {
        SCOPED_TRACE("cancelled");
        UseTool(folders, tool);
        QElapsedTimer elapsed;
        elapsed.start();
        const TConfigurationToolResult result = RunConfigurationTool(TConfigurationMode::Restore, "10.0.0.5", "a.cfg",
            [&](const QByteArray&) { platform::TWaitHelper::Cancel(&owner); }, &owner);
        // Real time here, since the tool is a real process: far below its 30 seconds, so it was
        // stopped and did not simply end.
        EXPECT_LT(elapsed.elapsed(), 5000);
        EXPECT_TRUE(result.Cancelled);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.Output, "started\n");
        EXPECT_EQ(result.ErrorText, "The configuration tool was stopped: cancelled.");
    }
    {
        SCOPED_TRACE("timed out");
        folders.WriteDataFile(QStringLiteral("ConfigOptions.ini"), "[ConfigOptions]\r\nConfigManagerPath="
            + tool.toLocal8Bit() + "\r\nConfigManagerTimeoutSeconds=2\r\n");
        EXPECT_EQ(ConfigurationToolTimeoutMs(), 2000);
        platform::ScopedManualClock clock;
        // The time-out runs on the manual clock, so each step has to advance it; the events are
        // run so that the process is still attended to.
        platform::TWaitHelper::SetStepHook([&clock](int ms) {
            clock.Advance(quint64(ms));
            QCoreApplication::processEvents();
        });
        const TConfigurationToolResult result
            = RunConfigurationTool(TConfigurationMode::Backup, "10.0.0.5", "a.cfg", {}, &owner);
        platform::TWaitHelper::SetStepHook(nullptr);
        // 3000 is a start of 1000 plus the 2000 ms allowed, so the run was not given up early.
        EXPECT_GE(clock.clock().Now(), 1000u + 2000u);
        EXPECT_TRUE(result.TimedOut);
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.ErrorText, "The configuration tool did not finish within 2 s and was stopped.");
    }
    // Out-of-range settings fall back to five minutes.
    for (const QByteArray& value : {QByteArray("0"), QByteArray("3601"), QByteArray("x")}) {
        folders.WriteDataFile(QStringLiteral("ConfigOptions.ini"), "[ConfigOptions]\r\nConfigManagerTimeoutSeconds="
            + value + "\r\n");
        EXPECT_EQ(ConfigurationToolTimeoutMs(), 300000) << value.constData();
    }
}

// Success is judged by Succeeded() alone. A tool that fails without the marker leaves ErrorText
// empty, so a caller that looked at the text would take the run for a good one.
TEST_F(ConfigurationToolRun, FailuresAreReportedNeverTakenForSuccess)
{
    const struct {
        const char* Name;
        QByteArray Output;
        int ExitCode;
        bool Missing;
        QByteArray ErrorStart;
    } cases[] = {
        { "marker", "Connecting\n*** Operation failed: Unit refused the file", 3, false, "Unit refused the file\n" },
        { "no marker", "Connecting", 1, false, "" },
        { "missing tool", "", 0, true, "The configuration tool " },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString tool = c.Missing ? dir.filePath(QStringLiteral("absent")) : WriteFakeTool(dir, c.Output, c.ExitCode);
        UseTool(folders, tool);
        const TConfigurationToolResult result
            = RunConfigurationTool(TConfigurationMode::Restore, "10.0.0.5", dir.filePath(QStringLiteral("a.cfg")));
        EXPECT_FALSE(result.Succeeded());
        EXPECT_EQ(result.Started, !c.Missing);
        // Each text starts with an empty string, so this proves nothing for the "no marker" case;
        // that one is checked for emptiness further down.
        EXPECT_TRUE(result.ErrorText.startsWith(c.ErrorStart)) << result.ErrorText.constData();
        if (c.Missing) {
            EXPECT_TRUE(result.ErrorText.contains("ConfigManagerPath")) << result.ErrorText.constData();
        } else if (c.ErrorStart.isEmpty()) {
            EXPECT_TRUE(result.ErrorText.isEmpty());
        }
    }
    // Not executable: refused as clearly as a missing one.
    const QString tool = WriteFakeTool(dir, "x", 0);
    // Leaves the owner read and write rights, which takes away the right to execute while the file
    // itself stays in place.
    QFile::setPermissions(tool, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    UseTool(folders, tool);
    EXPECT_FALSE(RunConfigurationTool(TConfigurationMode::Backup, "10.0.0.5", "a.cfg").Started);
    // Without the setting, the tool is the program next to this one.
    folders.WriteDataFile(QStringLiteral("ConfigOptions.ini"), "[ConfigOptions]\r\n");
    EXPECT_EQ(ConfigurationToolPath(), QCoreApplication::applicationDirPath() + QStringLiteral("/ConfigManager"));
}

} // namespace

