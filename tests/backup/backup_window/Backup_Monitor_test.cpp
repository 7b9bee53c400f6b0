// The backup monitor window: its network lock (the query when it opens,
// the answer to every query, the lock-out on an answer), its lists, the
// start and stop of monitoring, and two copies of the program on two
// network namespaces joined by a veth pair.
#include "Backup_Window_Test_Support.h"
#include "kova/backup/Backup_Evaluation.h"
#include "kova_window/backup/Backup_Monitor_Lock.h"
#include "kova_window/backup/Backup_Windows.h"
#include "kova_window/backup/System_Backup_Form.h"
#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "kova/Kova_Object.h"
#include "Kova_Test_Support.h"
#include "platform/Tick_Source.h"
#include "stores/Log_Object_Global.h"

#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <future>
#include <thread>

namespace {

QByteArray Lock(quint8 flag, const QByteArray& name = "BackMon")
{
    QByteArray r = QByteArray("KOVA\0", 5) + 'H' + QByteArray(215, '\0');
    r.replace(8, name.size(), name);
    r[18] = char(flag);
    return r;
}

const char* const LockOutText
    = "Another user already has the Backup Monitor running. You will not be able to start monitoring.";

class MonitorTest : public BackupWindowTest {
protected:
    TComputer* computer = session->ComputerFactory()->GetComputer();
    QList<QByteArray> sent;

    std::unique_ptr<TSystem_Backup_Form> Monitor()
    {
        auto form = std::make_unique<TSystem_Backup_Form>(&factory, computer, nullptr, [this](const QByteArray& r) {
            sent.append(r);
            return true;
        });
        form->Box = box.Function();
        return form;
    }
    // A datagram from another PC, through the program's receive path.
    void FromPeer(const QByteArray& datagram, const char* peer = "10.9.9.9")
    {
        computer->RouteReply(datagram.constData(), int(datagram.size()), peer, int(qstrlen(peer)),
            QHostAddress(QString::fromLatin1(peer)).toIPv4Address(), 7778);
    }
    bool LockedOutBoxShown()
    {
        return ProcessUntil([&] { return box.Texts().contains(LockOutText); }, 1000);
    }
    QList<QByteArray> LogDescriptions() const
    {
        QList<QByteArray> texts;
        for (int i = 0; i < session->EventLog()->Count(); ++i)
            texts.append(session->EventLog()->Record(i).Description.Text());
        return texts;
    }
};

TEST_F(MonitorTest, OpeningBroadcastsTheQuery)
{
    ASSERT_TRUE(session->ComputerMessage.isEmpty()) << session->ComputerMessage.constData();
    auto form = Monitor();
    EXPECT_EQ(form->windowTitle(), "System Backup");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0].toHex(), Lock(0).toHex());
    EXPECT_EQ(sent[0].size(), 221);
}

TEST_F(MonitorTest, EachLockRecordHeardHasItsEffect)
{
    struct Row {
        const char* Name;
        QByteArray Datagram;
        bool Answered;
        bool LocksOut;
    };
    QByteArray wrongType = Lock(1);
    wrongType[5] = 'G';
    QByteArray wrongPrefix = Lock(1);
    wrongPrefix[0] = 'Q';
    QByteArray byteFour = Lock(1);
    byteFour[4] = 1;
    QByteArray filled = Lock(0);
    filled.replace(19, 6, "SOMEPC"); // undefined bytes come back as they were
    const Row rows[] = {
        { "query", Lock(0), true, false },
        { "query with other bytes", filled, true, false },
        { "answer", Lock(1), false, true },
        { "answer, byte 5 not 0x48", wrongType, false, false },
        { "answer, not KOVA", wrongPrefix, false, false },
        { "answer, byte 4 not 0", byteFour, false, false },
        { "a unit's answer", Lock(1, "M0000042"), false, false },
        { "longer name", Lock(1, "BackMon2"), false, false },
        { "other flag", Lock(2), false, false },
        { "short", Lock(1).left(220), false, false },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        box.Shown.clear();
        auto form = Monitor();
        sent.clear();
        FromPeer(row.Datagram);
        if (row.Answered) {
            ASSERT_EQ(sent.size(), 1);
            QByteArray expected = row.Datagram;
            expected[18] = 1;
            EXPECT_EQ(sent[0].toHex(), expected.toHex());
        } else {
            EXPECT_TRUE(sent.isEmpty());
        }
        EXPECT_EQ(form->tmrExclusiveLockOut->isActive(), row.LocksOut);
        if (row.LocksOut) {
            EXPECT_TRUE(LockedOutBoxShown());
        }
        EXPECT_EQ(form->LockedOut(), row.LocksOut);
        EXPECT_EQ(box.Shown.size(), row.LocksOut ? 1 : 0);
    }
}

TEST_F(MonitorTest, AnAnswerLocksOutOnceAndNamesTheSender)
{
    groups.AddAutoBackupGroup(1, "A");
    auto form = Monitor();
    EXPECT_TRUE(form->btnStart->isEnabled());
    const int before = ConsoleLinesContaining("10.9.9.7");
    FromPeer(Lock(1), "10.9.9.7");
    ASSERT_TRUE(LockedOutBoxShown());
    EXPECT_EQ(box.Shown[0].Icon, QMessageBox::Critical);
    EXPECT_FALSE(form->btnStart->isEnabled());
    FromPeer(Lock(1), "10.9.9.7");
    EXPECT_TRUE(form->tmrExclusiveLockOut->isActive());
    form->tmrExclusiveLockOutTimer();
    EXPECT_EQ(box.Shown.size(), 1);
    EXPECT_EQ(ConsoleLinesContaining("10.9.9.7") - before, 2);
    // Filling the lists again does not give Start back; neither does the button.
    form->FillGroupLists();
    EXPECT_FALSE(form->btnStart->isEnabled());
    form->StartMonitoring();
    EXPECT_FALSE(form->Monitoring());

    // A locked-out window still answers queries, and never answers an answer.
    sent.clear();
    FromPeer(Lock(0), "10.9.9.8");
    FromPeer(Lock(1), "10.9.9.8");
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0][18], 1);
}

TEST_F(MonitorTest, OwnDatagramsNeverReachTheMonitor)
{
    auto form = Monitor();
    sent.clear();
    FromPeer(Lock(0), "127.0.0.1"); // an emulated unit's address without its prefix
    EXPECT_TRUE(sent.isEmpty());
}

TEST_F(MonitorTest, TheListsShowGroupsWithParametersAndStartNeedsAGroup)
{
    {
        auto form = Monitor();
        EXPECT_FALSE(form->btnStart->isEnabled()); // no group at all
    }
    groups.AddAutoBackupGroup(1, "Plain");
    {
        auto form = Monitor();
        EXPECT_EQ(form->lvBackupGroups->topLevelItemCount(), 0);
        EXPECT_TRUE(form->btnStart->isEnabled());
    }
    groups.AddAutoBackupGroup(2, "Studio");
    auto* group = new TBackupGroup;
    group->BackupFailTime = 12;
    group->PrimaryPreset = 4;
    groups.SetAutoBackupGroupObject(2, group);
    auto form = Monitor();
    ASSERT_EQ(form->lvBackupGroups->topLevelItemCount(), 1);
    const QTreeWidgetItem* row = form->lvBackupGroups->topLevelItem(0);
    EXPECT_EQ(QStringList({ row->text(0), row->text(1), row->text(2), row->text(3) }),
        (QStringList { "2", "Studio", "12", "4" }));
    const QTreeWidgetItem* stats = form->lvStats->topLevelItem(0);
    EXPECT_EQ(QStringList({ stats->text(0), stats->text(1), stats->text(2), stats->text(3), stats->text(4),
                  stats->text(5) }),
        (QStringList { "2", "Studio", "0", "0", "4", "Normal" }));
    EXPECT_TRUE(form->btnEdit->isEnabled());

    // Delete: the parameters go, the group stays.
    form->btnDelete->click();
    EXPECT_EQ(form->lvBackupGroups->topLevelItemCount(), 0);
    EXPECT_TRUE(groups.AutoBackupGroupExists(2));
    EXPECT_EQ(groups.GetAutoBackupGroup(2), nullptr);
}

TEST_F(MonitorTest, StartAndStopWriteTheirRecordsAndStopClearsTheHeldPresets)
{
    groups.AddAutoBackupGroup(1, "A");
    groups.SetAutoBackupGroupObject(1, new TBackupGroup);
    auto* rack = static_cast<TKova*>(AddUnit("10.0.0.2", "M2", 1));
    rack->BackupHoldPreset = 7;
    auto form = Monitor();
    form->btnStart->click();
    EXPECT_TRUE(form->Monitoring());
    EXPECT_EQ(form->Wizard->currentWidget(), form->wpMonitoring);
    EXPECT_TRUE(LogDescriptions().contains("Backup Monitor Started"));

    // Closing while monitoring asks; No keeps it open and monitoring.
    box.Answers = { QMessageBox::No };
    form->show();
    EXPECT_FALSE(form->close());
    EXPECT_EQ(box.Shown.last().Text,
        "Closing this dialog will stop monitoring the system status. Are you sure you want to continue?");
    EXPECT_TRUE(form->Monitoring());

    form->btnStop->click();
    EXPECT_FALSE(form->Monitoring());
    EXPECT_EQ(form->Wizard->currentWidget(), form->wpSettings);
    EXPECT_EQ(rack->BackupHoldPreset, 0);
    EXPECT_TRUE(LogDescriptions().contains("Backup Monitor Stopped"));
    const TLog_Record last = session->EventLog()->Record(session->EventLog()->Count() - 1);
    EXPECT_EQ(last.AlarmType, 35);
    EXPECT_EQ(last.Source.Text(), "Backup Monitor");
    EXPECT_EQ(last.LogCategory, 5);
    EXPECT_TRUE(form->btnStart->isEnabled());
}

// Group Number with one rule: a card missing from slot 1 of a single rack.
TBackupGroup* AddCardGoneGroup(TBackup_Groups& groups, int number, const QByteArray& name)
{
    groups.AddAutoBackupGroup(number, name);
    auto* group = new TBackupGroup;
    TBackupGroupRuleItem& rule = group->AddRule();
    rule.RuleID = 1;
    rule.Description = "Card gone";
    rule.TriggerType = ttSingleUnit;
    rule.Action = atDoNothing;
    TBackupRuleCriteriaItem criterion;
    criterion.Slot = 1;
    criterion.Alarms = { TBackupRuleAlarmItem(atCardFailure) };
    rule.Criteria.append(criterion);
    groups.SetAutoBackupGroupObject(number, group);
    return group;
}

// A status with cards in every slot but slot 1.
TKova_Card_Status_Records SlotOneEmpty()
{
    TKova_Card_Status_Records status {};
    for (int slot = 0; slot < 10; ++slot)
        status[size_t(slot)].Present = 255;
    status[1].Present = 0;
    return status;
}

TEST_F(MonitorTest, TheRuleRowsFollowTheEvaluation)
{
    TBackupGroup* group = AddCardGoneGroup(groups, 1, "A");
    auto* rack = static_cast<TKova*>(AddUnit("10.0.0.2", "M2", 1));
    auto form = Monitor();
    form->btnStart->click();
    form->lvStats->setCurrentItem(form->lvStats->topLevelItem(0));
    ASSERT_EQ(form->lvDetails->topLevelItemCount(), 1);
    EXPECT_EQ(form->lvDetails->topLevelItem(0)->text(4), "OK");

    form->Monitor().UnitStatusReceived(*rack, SlotOneEmpty());
    const QTreeWidgetItem* row = form->lvDetails->topLevelItem(0);
    EXPECT_EQ(QStringList({ row->text(0), row->text(1), row->text(2), row->text(3), row->text(4) }),
        (QStringList { "1", "Card gone", "No Action Will Be Taken", "No", "Failing" }));
    EXPECT_EQ(form->lvStats->topLevelItem(0)->text(3), "1");
    EXPECT_EQ(form->OverallPicture(), 1);
    form->lvDetails->setCurrentItem(form->lvDetails->topLevelItem(0));
    EXPECT_TRUE(form->btnFailureDetails->isEnabled());
    form->btnFailureDetails->click();
    EXPECT_TRUE(box.Texts().last().startsWith("Units Failing Rule:\r\n\r\nM2 (10.0.0.2) - ")) << box.Texts().last().toStdString();

    // Restoring with units still in alarm asks first; No changes nothing.
    box.Answers = { QMessageBox::No };
    group->BackupActive = true;
    form->Restore_Primary_ButtonClick();
    EXPECT_EQ(box.Texts().last(),
        "There are still units with an alarm state. Are you sure you want to attempt to restore the primary preset now?");
    EXPECT_TRUE(group->BackupActive);
    form->Restore_Primary_ButtonClick();
    EXPECT_FALSE(group->BackupActive);
    EXPECT_FALSE(form->Restore_Primary_Button->isEnabled());
}

// Every evaluated reply refreshes every row: when the racks of one group
// all fall silent, the next reply of a rack of another group shows that
// group's "Monitored Units" at 0, and the rule rows of the group shown
// follow whichever group replied.
TEST_F(MonitorTest, EveryReplyRefreshesEveryRow)
{
    platform::ScopedManualClock clock { 100000 };
    // The racks are emulated: with the emulator stopped nothing answers them
    // but the replies the test hands to them.
    computer->StopEmulator();
    AddCardGoneGroup(groups, 1, "A");
    AddCardGoneGroup(groups, 2, "B");
    TKova* racks[] = { static_cast<TKova*>(AddUnit("127.0.0.2", "MA", 1)),
        static_cast<TKova*>(AddUnit("127.0.0.3", "MB", 2)) };
    StatusReply slotOneEmpty;
    slotOneEmpty.Records[1] = WireRecord(1, 0, 0);
    for (TKova* rack : racks) {
        rack->AttachToComputer(computer, true);
        rack->SetActive(true);
        Deliver(*rack, Frame(0, QByteArray(rack->SerialNumber()).leftJustified(11, '\0'), 11));
    }
    auto form = Monitor();
    form->btnStart->click();
    ASSERT_EQ(form->lvStats->topLevelItemCount(), 2);
    QTreeWidgetItem* rowA = form->lvStats->topLevelItem(0);
    QTreeWidgetItem* rowB = form->lvStats->topLevelItem(1);
    ASSERT_EQ(rowA->text(0), "1");
    form->lvStats->setCurrentItem(rowA);
    ASSERT_EQ(form->lvDetails->topLevelItemCount(), 1);

    // Engine ticks on the manual clock; the racks named answer each poll.
    const auto run = [&](int ticks, std::initializer_list<TKova*> answering) {
        for (int tick = 0; tick < ticks; ++tick) {
            clock.Advance(quint64(TickRate));
            for (TKova* rack : racks)
                rack->Tick();
            if (tick % PollRate == 0)
                for (TKova* rack : answering)
                    Deliver(*rack, slotOneEmpty.Datagram());
        }
    };
    run(10 * PollRate, { racks[0], racks[1] });
    ASSERT_TRUE(racks[0]->CanOpenView() && racks[1]->CanOpenView());
    EXPECT_EQ(rowA->text(2), "1");
    EXPECT_EQ(rowB->text(2), "1");
    EXPECT_EQ(rowA->text(3), "1");
    // The missing card has outlasted the group's fail time.
    EXPECT_EQ(form->lvDetails->topLevelItem(0)->text(4), "Failed");

    // Group A falls silent; only group B's rack replies.
    run(20 * PollRate, { racks[1] });
    ASSERT_FALSE(racks[0]->CanOpenView());
    Deliver(*racks[1], slotOneEmpty.Datagram());
    EXPECT_EQ(rowA->text(2), "0");
    EXPECT_EQ(rowB->text(2), "1");
    EXPECT_EQ(rowB->text(3), "1");
    EXPECT_EQ(form->OverallPicture(), 2);
}

// ---- Two copies on two network namespaces ---------------------------------------------------

// The machine's addresses as the second copy sees them (its resolver asks
// the namespace the test runs in).
class TListedResolver : public THost_Resolver {
public:
    explicit TListedResolver(QList<QHostAddress> addresses) : m_addresses(std::move(addresses)) { }
    void Lookup(const QString&, std::function<void(const QList<QHostAddress>&)> done) override { done({}); }
    QList<QHostAddress> LocalAddresses() override { return m_addresses; }

private:
    QList<QHostAddress> m_addresses;
};

bool Run(const QString& program, const QStringList& args, QByteArray* error)
{
    QProcess p;
    p.start(program, args);
    if (p.waitForFinished(10000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0)
        return true;
    *error = program.toLatin1() + " " + args.join(' ').toLatin1() + ": " + p.readAllStandardError().trimmed();
    return false;
}

// A second network namespace joined to the test's by a veth pair: 10.79.0.1
// here, 10.79.0.2 there; both route the broadcast address onto the pair.
// The main thread enters it only to open sockets, which stay in it.
class TOtherNamespace {
public:
    ~TOtherNamespace()
    {
        if (m_other >= 0)
            ::close(m_other);
        if (m_home >= 0)
            ::close(m_home);
    }
    bool Create(QByteArray* error)
    {
        m_home = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
        std::promise<pid_t> made;
        std::promise<void> configured;
        std::thread thread([&] {
            if (::unshare(CLONE_NEWNET) != 0) {
                made.set_value(-1);
                return;
            }
            m_other = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
            made.set_value(::gettid());
            configured.get_future().wait();
        });
        const pid_t tid = made.get_future().get();
        const QString there = QStringLiteral("--net=/proc/%1/task/%2/ns/net").arg(::getpid()).arg(tid);
        const QString ip = QStringLiteral("ip");
        auto inside = [&](const QStringList& args) { return Run(QStringLiteral("nsenter"), QStringList { there, ip } + args, error); };
        bool ok = tid > 0 && m_home >= 0;
        if (!ok)
            *error = "no second network namespace";
        ok = ok && Run(ip, { "link", "add", "bkw-mon0", "type", "veth", "peer", "name", "bkw-mon1" }, error)
            && Run(ip, { "addr", "add", "10.79.0.1/24", "dev", "bkw-mon0" }, error)
            && Run(ip, { "link", "set", "bkw-mon0", "up" }, error)
            && Run(ip, { "route", "add", "255.255.255.255/32", "dev", "bkw-mon0" }, error)
            && Run(ip, { "link", "set", "bkw-mon1", "netns", QString::number(tid) }, error)
            && inside({ "link", "set", "lo", "up" }) && inside({ "addr", "add", "10.79.0.2/24", "dev", "bkw-mon1" })
            && inside({ "link", "set", "bkw-mon1", "up" })
            && inside({ "route", "add", "255.255.255.255/32", "dev", "bkw-mon1" });
        configured.set_value();
        thread.join();
        return ok && m_other >= 0;
    }
    // Runs Work with the main thread in the other namespace.
    template <class F>
    void Inside(F&& work)
    {
        ASSERT_EQ(::setns(m_other, CLONE_NEWNET), 0);
        work();
        ASSERT_EQ(::setns(m_home, CLONE_NEWNET), 0);
    }

private:
    int m_home = -1;
    int m_other = -1;
};

TEST_F(MonitorTest, OfTwoCopiesOnTheNetworkTheSecondToOpenIsLockedOut)
{
    if (!TestsHavePrivateNetwork())
        GTEST_SKIP() << "needs a private network namespace";
    ASSERT_TRUE(session->ComputerMessage.isEmpty()) << session->ComputerMessage.constData();
    TOtherNamespace other;
    QByteArray error;
    ASSERT_TRUE(other.Create(&error)) << error.constData();

    // The second copy: its own computer node and unit table in the other namespace.
    TUnit_Factory otherUnits;
    TBackup_Groups otherGroups {otherUnits};
    std::unique_ptr<TComputer> otherComputer;
    other.Inside([&] {
        otherComputer = std::make_unique<TComputer>(nullptr,
            std::make_unique<TListedResolver>(QList<QHostAddress> { QHostAddress("10.79.0.2"), QHostAddress::LocalHost }));
        ASSERT_TRUE(otherComputer->OpenServers()) << otherComputer->ServerError().constData();
    });
    otherGroups.AddAutoBackupGroup(1, "There");
    groups.AddAutoBackupGroup(1, "Here");

    // This copy opens first, through its own sockets: nobody answers.
    TSystem_Backup_Form first(&factory, computer);
    first.Box = box.Function();
    ProcessUntil([] { return false; }, 200);
    EXPECT_FALSE(first.LockedOut());

    TScriptedBox otherBox;
    const int heard = ConsoleLinesContaining("lock query from 10.79.0.2 answered");
    TSystem_Backup_Form second(&otherUnits, otherComputer.get());
    second.Box = otherBox.Function();
    ASSERT_TRUE(ProcessUntil([&] { return second.LockedOut(); }, 3000));
    EXPECT_EQ(otherBox.Texts(), QStringList { LockOutText });
    EXPECT_FALSE(second.btnStart->isEnabled());
    EXPECT_EQ(ConsoleLinesContaining("lock query from 10.79.0.2 answered") - heard, 1);

    // The first copy stays free to monitor.
    ProcessUntil([] { return false; }, 200);
    EXPECT_FALSE(first.LockedOut());
    EXPECT_TRUE(box.Shown.isEmpty());
    first.btnStart->click();
    EXPECT_TRUE(first.Monitoring());
}

} // namespace
