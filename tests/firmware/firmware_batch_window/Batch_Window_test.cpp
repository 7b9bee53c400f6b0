// The batch firmware update window: the welcome page's list and checks, the
// operator's changes to the plan, the processing list and the end of the
// batch with its report. Its timers run on the manual clock.
#include "Batch_Test_Support.h"
#include "Unit_Test_Support.h"

#include "Main_Window_Rules.h"
#include "base/Unit_Factory.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "dunmore_lite/DLite.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "platform/Tick_Source.h"
#include "settings/KCS_Global.h"
#include "firmware_window/Release_Loading.h"
#include "ui/widgets/Progress_Form.h"

#include <QCheckBox>
#include <QAbstractButton>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>

#include <gtest/gtest.h>
#include <memory>

using namespace BatchTest;
using Form = TBatch_Firmware_Update_Form;

namespace {

// The profile as the program saves it (no load here asks anything).
class TSavedProfile : public TXML_Configuration {
protected:
    TDuplicateAddressReply AskDuplicateAddress(const QByteArray&) override { return daYes; }
};

// Fixture for a window over a factory without a network. A test adds its units first, then calls
// Open, which lists them, and then ToSummary when it needs a plan. Timers run only through Tick,
// and each box is answered and recorded by boxes.
class BatchWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDataFolderCache();
        release = dir.filePath(QStringLiteral("spring.kvr"));
        ASSERT_TRUE(WriteRelease(release, { { "Kova", "MCU", "2.0.0", { { "image.bin", "new image" } } } }));
    }
    void TearDown() override
    {
        // The window must go here and not with the members: boxes is declared after form and would
        // be destroyed first, while the window's Box callback still points to it.
        form.reset();
        ResetDataFolderCache();
    }
    TAbstractQelUnit* AddUnit(const QByteArray& address, bool connected = true)
    {
        // The batch is an administrator's: the units are updated.
        factory.SetUserAccessLevel(utAdmin);
        TAbstractQelUnit* unit = factory.CreateUnit(utKova);
        unit->SetIPAddress(address);
        unit->SetShortDescription("Rack " + address);
        if (connected) {
            unit->SetConnectionState(TAbstractQelUnit::csConnected);
            unit->SetSerialNumber("K" + address.right(3));
        }
        return unit;
    }
    Form& Open(TAbstractQelUnit* single = nullptr)
    {
        // The new window is built before the assignment destroys an old one, so tests that open
        // several windows reset form themselves in between. A null single opens the batch mode.
        form = std::make_unique<Form>(&factory, nullptr, single);
        boxes.Attach(*form);
        return *form;
    }
    // Moves the manual clock in 10 ms steps, running the window's timers.
    void Tick(quint64 ms)
    {
        // The time is rounded up to whole steps: 240 ms takes 24 steps, and 235 ms would take 24
        // as well. Small steps let a timer run out near its own time instead of after one large
        // jump.
        for (quint64 t = 0; t < ms; t += 10) {
            clock.Advance(10);
            // Moving the clock runs nothing by itself. The window's timers are checked after each
            // step, and the events they post are handled before the next one.
            form->CheckTimers();
            QCoreApplication::processEvents();
        }
    }
    // Welcome → scanning → action summary (5 s on the clock).
    void ToSummary()
    {
        // The assertions below leave only this helper, not the test that called it. When the
        // checks hold the window on the welcome page, the text of the last box is printed as the
        // reason.
        form->SetReleaseFile(release);
        form->next();
        ASSERT_EQ(form->currentId(), Form::wpScanning) << boxes.Last().toStdString();
        Tick(Form::ScanningMs);
        ASSERT_EQ(form->currentId(), Form::wpActionSummary);
    }
    QStringList Column(QTreeWidget* list, int column) const
    {
        QStringList texts;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            texts << list->topLevelItem(i)->text(column);
        return texts;
    }
    void SelectActionRow(int slot)
    {
        const QList<TBatchActionRow>& rows = form->ActionRows();
        // ActionRows and the top-level items of the list run in parallel, so one index serves
        // both. The empty row after a unit has no action and is passed over. With several units
        // the first one that has the slot is taken.
        for (int i = 0; i < rows.size(); ++i)
            if (rows[i].Action && rows[i].Slot == slot) {
                form->lvActionPlan->clearSelection();
                form->lvActionPlan->topLevelItem(i)->setSelected(true);
                return;
            }
        FAIL() << "no row for slot " << slot;
    }
    QByteArray ReportText() const
    {
        QFile file(Form::ReportFileName());
        // A report that cannot be opened gives a text no test expects, so it cannot be mistaken
        // for an empty report.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(no report)");
    }

    ScopedUnitSinks sinks;
    platform::ScopedManualClock clock { 100000 };
    QTemporaryDir dir;
    QString release;
    TUnit_Factory factory;
    // Declared after the factory and the clock, which the window uses, so both outlive it.
    std::unique_ptr<Form> form;
    TBoxes boxes;
};

TEST_F(BatchWindow, TheWelcomePageListsEveryUnitAndShowsTheirStatusEveryQuarterSecond)
{
    AddUnit("10.0.0.1");
    AddUnit("10.0.0.2", false)->SetStatus("Connection Failed");
    Open();
    EXPECT_EQ(form->windowTitle(), "Firmware Update");
    EXPECT_EQ(form->currentId(), Form::wpWelcome);
    EXPECT_TRUE(form->chkUseConnectedUnits->isChecked());
    EXPECT_EQ(Column(form->lvUnits, 0), QStringList({ "Rack 10.0.0.1", "Rack 10.0.0.2" }));
    // Even a connected unit reads "Connecting..." until the first status refresh, because the list
    // takes no status when it is filled.
    EXPECT_EQ(Column(form->lvUnits, 1), QStringList({ "Connecting...", "Connecting..." }));
    factory.GetUnit(0)->SetStatus("Connected");
    // 240 ms are 24 steps, one short of the 250 ms refresh, so the old text must still stand. The
    // 25th step below brings the new one.
    Tick(240);
    EXPECT_EQ(form->lvUnits->topLevelItem(0)->text(1), "Connecting...");
    Tick(10);
    EXPECT_EQ(Column(form->lvUnits, 1), QStringList({ "Connected", "Connection Failed" }));
}

TEST_F(BatchWindow, TheReleasePreviewShowsTheReleaseAndKeepsItsTextForAnythingElse)
{
    Open();
    form->SetReleaseFile(release);
    EXPECT_EQ(form->lblFirmwareDetails->text(), "Spring release");
    form->SetReleaseFile(dir.filePath(QStringLiteral("missing.kvr")));
    EXPECT_EQ(form->lblFirmwareDetails->text(), "Spring release");
    const QString text = dir.filePath(QStringLiteral("notes.kvr"));
    QFile notes(text);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a release");
    // Closed before the window reads it, so the text is surely in the file and the preview is
    // tested with content that is no release, not with an empty file.
    notes.close();
    form->SetReleaseFile(text);
    EXPECT_EQ(form->lblFirmwareDetails->text(), "Spring release");
    EXPECT_TRUE(boxes.Texts.isEmpty()); // no fallback question without a Cassedo unit
}

TEST_F(BatchWindow, ACassedoReleaseWithoutTheFallbackProtocolOffersTheSettings)
{
    // The question depends on a Cassedo unit in the factory as well as on the release. Without
    // this unit none of the rows would ask.
    factory.CreateUnit(utCassedo)->SetIPAddress("10.0.0.3");
    const QString codecRelease = dir.filePath(QStringLiteral("codec.kvr"));
    ASSERT_TRUE(WriteRelease(codecRelease, { { "Cassedo/Tallisar", "", "4.1", { { "IMAGE.BIN", "x" } } } }));
    struct Row {
        const char* Name;
        QString Protocol;
        QMessageBox::StandardButton Answer;
        bool Asked;
        int SettingsOpened;
    };
    const Row rows[] = {
        { "Yes opens the settings", QString(), QMessageBox::Yes, true, 1 },
        { "No does not", QString(), QMessageBox::No, true, 0 },
        { "a protocol set: no question", QStringLiteral("European"), QMessageBox::Yes, false, 0 },
    };
    // The protocol setting is shared by the whole program, so it is put back after the loop. The
    // loop uses only EXPECT checks, which do not leave the test, so the line that restores it is
    // reached.
    const QString saved = IsdnProtocols;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        IsdnProtocols = row.Protocol;
        int opened = 0;
        TBatchFirmwareHost host;
        host.OpenSettings = [&] { ++opened; };
        // Built directly because Open passes no host. The callback counts into a local of this
        // pass, so the window is reset before the pass ends.
        form = std::make_unique<Form>(&factory, nullptr, nullptr, host);
        boxes.Attach(*form);
        boxes.Texts.clear();
        boxes.Answers = { row.Answer };
        form->SetReleaseFile(release); // a release for other units: no question
        form->SetReleaseFile(codecRelease);
        // Both releases have been chosen by now. A count of 1 therefore shows that the Kova
        // release asked nothing and the codec release asked once.
        EXPECT_EQ(boxes.Texts.size(), row.Asked ? 1 : 0);
        if (row.Asked) {
            EXPECT_TRUE(boxes.Last().startsWith("The fallback Cassedo ISDN protocol selection is not set."));
        }
        EXPECT_EQ(opened, row.SettingsOpened);
        form.reset();
    }
    IsdnProtocols = saved;
}

TEST_F(BatchWindow, TheWelcomeChecksKeepThePageWithTheirMessage)
{
    struct Row {
        const char* Name;
        bool ReleaseExists;
        bool Connected;
        bool Locked;
        const char* Error;
    };
    // Each row breaks one condition and meets the others, so exactly one message may appear and it
    // must be the one for that condition.
    const Row rows[] = {
        { "no release file", false, true, false,
            "Selected firmware file does not exist. Please check file name before proceeding." },
        { "a unit not reachable", true, false, false,
            "Not all selected units are currently reachable. Please connect all units, or remove the disconnected "
            "units from the batch update." },
        { "a unit not signed in", true, true, true,
            "Some of the selected units require authentication. Please sign into all units, or remove the locked "
            "units from the batch update." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        // The unit lives for one pass and is handed to the window directly, without the factory.
        // The window must be reset before the pass ends, as it is below.
        TTestUnit unit;
        unit.SetIPAddress("10.0.0.9");
        if (row.Connected) {
            unit.SetConnectionState(TAbstractQelUnit::csConnected);
            unit.SetSerialNumber("T0000009");
        }
        unit.NeedsAuth = row.Locked;
        boxes.Texts.clear();
        // Single-unit mode: the window goes on by itself, and stays.
        Open(&unit).OpenForUnit(row.ReleaseExists ? release : dir.filePath(QStringLiteral("missing.kvr")));
        EXPECT_EQ(form->currentId(), Form::wpWelcome);
        EXPECT_EQ(boxes.Texts, QStringList({ QString::fromLatin1(row.Error) }));
        form.reset();
    }
}

TEST_F(BatchWindow, ConnectionsInUseAskOnceEachAndNoKeepsThePage)
{
    // A Tallisar in IP mode and a Zenthar with its connection up.
    auto* codec = dynamic_cast<TCassedoTallisar*>(factory.CreateUnit(utTallisar));
    auto* zenthar = dynamic_cast<TDLite*>(factory.CreateUnit(utZenthar));
    ASSERT_TRUE(codec && zenthar);
    int n = 0;
    for (TAbstractQelUnit* unit : { static_cast<TAbstractQelUnit*>(codec), static_cast<TAbstractQelUnit*>(zenthar) }) {
        unit->SetIPAddress("10.0.0." + QByteArray::number(30 + n++));
        unit->SetConnectionState(TAbstractQelUnit::csConnected);
        unit->SetSerialNumber("C00000" + QByteArray::number(n));
    }
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.PrimaryMode = 2; // IP
    codec->StoreReceivedMcuConfiguration(mcu);
    // The payload is one byte of value 1, not the character "1". It reaches the unit as a received
    // frame, so HasActiveStream follows from the unit's own handling of the message.
    Deliver(*zenthar, Frame(42, QByteArray(1, 1))); // connection state: active
    ASSERT_TRUE(zenthar->HasActiveStream());

    const QString standby = QStringLiteral("Some of the selected Cassedo, Tallisar, Pellaro or Mivane units are not in "
                                           "stand-by. Upgrading firmware on these units will terminate any active "
                                           "connections. Are you sure you want to proceed?");
    const QString stream = QStringLiteral("Some of the selected Zenthar units have transmit or receive enabled. "
                                          "Upgrading firmware on these units will terminate any active connections. "
                                          "Are you sure you want to proceed?");
    struct Row {
        QList<QMessageBox::StandardButton> Answers;
        QStringList Asked;
        int Page;
    };
    // The stand-by question comes first and a No ends the checks, so the first row never sees the
    // stream question. Only a Yes to both leads on to scanning.
    const Row rows[] = {
        { { QMessageBox::No }, { standby }, Form::wpWelcome },
        { { QMessageBox::Yes, QMessageBox::No }, { standby, stream }, Form::wpWelcome },
        { { QMessageBox::Yes, QMessageBox::Yes }, { standby, stream }, Form::wpScanning },
    };
    for (const Row& row : rows) {
        Open();
        ASSERT_EQ(form->lvUnits->topLevelItemCount(), 2);
        // The rows read "Connecting..." until the first refresh, so the clock has to pass it
        // before the texts of busy units can be compared.
        Tick(Form::UnitStatusMs);
        EXPECT_EQ(Column(form->lvUnits, 1), QStringList({ "Unit Not In Standby", "Unit has active stream" }));
        form->SetReleaseFile(release);
        boxes.Texts.clear();
        boxes.Answers = row.Answers;
        form->next();
        EXPECT_EQ(boxes.Texts, row.Asked);
        EXPECT_EQ(form->currentId(), row.Page);
        form.reset();
    }
}

TEST_F(BatchWindow, ImportListsAnUnknownAddressWithoutTakingItIntoTheBatch)
{
    AddUnit("10.0.0.1");
    AddUnit("10.0.0.2");
    Open();
    const QString list = dir.filePath(QStringLiteral("units.txt"));
    QFile file(list);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The order differs from the factory's, and the file holds an empty line, an address no unit
    // has and one with blanks around it.
    file.write("10.0.0.2\r\n\r\n10.9.9.9\r\n 10.0.0.1 \r\n");
    file.close();
    // Stands in for the file dialog, which would wait for an operator. The export below replaces
    // it with another path.
    form->ChooseUnitListFile = [&](bool) { return list; };
    form->btnImportClick();
    EXPECT_FALSE(form->chkUseConnectedUnits->isChecked());
    EXPECT_EQ(Column(form->lvUnits, 0), QStringList({ "Rack 10.0.0.2", "10.9.9.9", "Rack 10.0.0.1" }));
    EXPECT_EQ(form->lvUnits->topLevelItem(1)->text(1), "Unable to detect unit type.");
    ASSERT_EQ(form->Units().Count(), 2);
    // The batch follows the order of the imported file, so its first item is the factory's second
    // unit. The list has three rows but the batch two items, so a row index is no index into the
    // batch here.
    EXPECT_EQ(form->Units().GetItem(0)->Unit, factory.GetUnit(1));
    EXPECT_EQ(form->Units().GetItem(1)->Unit, factory.GetUnit(0));
    EXPECT_EQ(factory.Kova_Unit_Count(), 2); // nothing made for the unknown address
    // A status refresh passes, and the unknown row must keep its text because no unit stands
    // behind it.
    Tick(250);
    EXPECT_EQ(form->lvUnits->topLevelItem(1)->text(1), "Unable to detect unit type.");

    // The unknown row is no unit of the batch: the checks pass, and the
    // export leaves it out.
    const QString exported = dir.filePath(QStringLiteral("out.txt"));
    form->ChooseUnitListFile = [&](bool) { return exported; };
    form->btnExportClick();
    QFile out(exported);
    ASSERT_TRUE(out.open(QIODevice::ReadOnly));
    EXPECT_EQ(out.readAll(), "10.0.0.2\r\n10.0.0.1\r\n");
    ToSummary();
}

TEST_F(BatchWindow, RemoveAndTheConnectedUnitsBox)
{
    AddUnit("10.0.0.1");
    AddUnit("10.0.0.2");
    Open();
    form->btnRemoveClick();
    EXPECT_EQ(boxes.Last(), "Please select units to remove");
    form->lvUnits->topLevelItem(0)->setSelected(true);
    form->btnRemoveClick();
    EXPECT_EQ(Column(form->lvUnits, 0), QStringList({ "Rack 10.0.0.2" }));
    EXPECT_EQ(form->Units().Count(), 1);
    EXPECT_FALSE(form->chkUseConnectedUnits->isChecked());
    // click() acts as the operator does and also emits clicked, which setChecked() would not.
    // Ticking the box fills the list from the factory again, where the removed unit stayed because
    // the batch had not created it.
    form->chkUseConnectedUnits->click();
    EXPECT_EQ(Column(form->lvUnits, 0), QStringList({ "Rack 10.0.0.1", "Rack 10.0.0.2" }));
    EXPECT_EQ(form->Units().Count(), 2);
}

TEST_F(BatchWindow, AFullFactoryRefusesTheTemporaryUnit)
{
    for (int i = 0; i < TUnit_Factory::MaxUnits; ++i)
        factory.CreateUnit(utKova)->SetIPAddress("10.1." + QByteArray::number(i / 250) + "." + QByteArray::number(i % 250 + 1));
    Open();
    const int rows = form->lvUnits->topLevelItemCount();
    form->chkUseConnectedUnits->setChecked(false);
    const TQelUnitType detected = utKova;
    // A refusal must leave nothing behind: one box with the limit, no new row and no new unit.
    EXPECT_EQ(form->AddUnitToBatch("10.200.0.1", &detected), Form::TAddResult::FactoryFull);
    EXPECT_EQ(boxes.Texts, QStringList({ UnitLimitText() }));
    EXPECT_EQ(form->lvUnits->topLevelItemCount(), rows);
    EXPECT_EQ(factory.Kova_Unit_Count(), TUnit_Factory::MaxUnits);
}

TEST_F(BatchWindow, ATemporaryUnitGoesWithItsRow)
{
    AddUnit("10.0.0.1");
    Open();
    const TQelUnitType detected = utKova;
    // The leading zero is dropped and the number read as decimal, so 077 becomes 77. Addresses are
    // compared in that form, which lets the second call below find the same unit.
    ASSERT_EQ(form->AddUnitToBatch("10.0.0.077", &detected), Form::TAddResult::Added);
    ASSERT_EQ(factory.Kova_Unit_Count(), 2);
    TAbstractQelUnit* temporary = factory.GetUnit(1);
    EXPECT_EQ(temporary->IPAddress(), "10.0.0.77");
    EXPECT_TRUE(form->IsTemporaryUnit(temporary));
    // A profile saved meanwhile does not keep it.
    TSavedProfile profile;
    profile.Init(nullptr, &factory, nullptr, nullptr);
    const QByteArray saved = profile.BuildProfileText();
    EXPECT_TRUE(saved.contains("10.0.0.1"));
    EXPECT_FALSE(saved.contains("10.0.0.77"));
    // The same address again, however written, is that unit.
    ASSERT_EQ(form->AddUnitToBatch("10.0.0.77", &detected), Form::TAddResult::Added);
    EXPECT_EQ(factory.Kova_Unit_Count(), 2);
    // Rows 1 and 2 both hold the temporary unit. Once row 1 is gone the other moves up to index 1,
    // which is why the same index is selected twice.
    form->lvUnits->topLevelItem(1)->setSelected(true);
    form->btnRemoveClick();
    EXPECT_EQ(factory.Kova_Unit_Count(), 2); // its second row still holds it
    form->lvUnits->topLevelItem(1)->setSelected(true);
    form->btnRemoveClick();
    // The last row that held the unit takes it out of the factory, so the pointer kept above must
    // not be used from here on.
    EXPECT_EQ(factory.Kova_Unit_Count(), 1);
}

// The operation texts a window shows with, in order.
class TShowWatch : public QObject {
public:
    explicit TShowWatch(TProgress_Form& form) : m_form(form) { form.installEventFilter(this); }
    QStringList Shown;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The label is read at the moment of the show event, so the text has to be set before the
        // window appears.
        if (watched == &m_form && event->type() == QEvent::Show)
            Shown << m_form.Operation_Label->text();
        // False passes the event on to the window; true would stop it there.
        return false;
    }

private:
    TProgress_Form& m_form;
};

// A release too large to read on the window thread is read on a worker
// thread while the program's progress window shows; the plan is made from
// it as from a small one, and the windows are usable again afterwards.
TEST_F(BatchWindow, ALargeReleaseIsReadWhileTheProgressWindowShows)
{
    // Eight times the limit, so the release is surely over it. The cast comes before the
    // multiplication, which keeps the product in the wide type.
    const QByteArray image(qsizetype(ReleaseReadOnWindowThreadLimit) * 8, 'k');
    ASSERT_TRUE(WriteRelease(release, { { "Kova", "MCU", "2.0.0", { { "image.bin", image } } } }));
    AddUnit("10.0.0.1");
    Open();
    if (!Progress_Form)
        Progress_Form = new TProgress_Form();
    // The test owns the window from here. watch is declared later and so is destroyed first, while
    // the window it refers to still exists.
    const std::unique_ptr<TProgress_Form> progress(Progress_Form);
    TShowWatch watch(*progress);
    ToSummary();
    // A single entry means the window was shown once, already with its text. The file name is that
    // of the fixture's release, which was overwritten above.
    EXPECT_EQ(watch.Shown, QStringList { "Reading the system release \"spring.kvr\"..." });
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(form->isEnabled());
    EXPECT_EQ(form->Units().GetItem(0)->Actions.Count(), 9);
    ASSERT_EQ(form->Packages().Count(), 1);
    const TFirmwarePackage* package = form->Packages().GetPackage(0);
    EXPECT_EQ(package->DisplayName(), "Kova MCU 2.0.0");
    ASSERT_EQ(package->Images.Count(), 1);
    // The whole image is compared, so a block lost or mixed up while reading on the worker thread
    // would show.
    EXPECT_EQ(package->Images.GetItem(0)->Data, image);
}

TEST_F(BatchWindow, UpdateAndSkipFollowTheForceRule)
{
    AddUnit("10.0.0.1");
    Open();
    ToSummary();
    EXPECT_EQ(form->button(QWizard::NextButton)->text(), "&Update");
    TUpgradeUnitItem* item = form->Units().GetItem(0);
    ASSERT_EQ(item->Actions.Count(), 9);
    // One row per slot of a rack, then the empty row.
    EXPECT_EQ(form->lvActionPlan->topLevelItemCount(), 10);
    TUpgradeActionItem* action = item->ActionOfSlot(9);
    action->CardPresent = true;
    // The questions below begin with this message, so the boxes can be compared as a whole.
    action->Message = "Warning: This version of the firmware is already present on the MCU card in slot 9";

    form->btnUpdateClick();
    EXPECT_EQ(boxes.Last(), "Please select an action to update before proceeding");

    struct Row {
        const char* Name;
        TUpgradeAction ForceRule;
        TUpgradeAction Before;
        QMessageBox::StandardButton Answer;
        TUpgradeAction After;
        const char* Box;
    };
    const QString message = QString::fromLatin1(action->Message);
    // The force rule alone decides. An upgrade is taken without a question, do nothing needs a
    // Yes, and no firmware is refused whatever answer is prepared. The boxes are the action's
    // message followed by the ending given here, and a null ending means that no box may appear.
    const Row rows[] = {
        { "recommended: no question", uaUpgrade, uaDoNothing, QMessageBox::Yes, uaUpgrade, nullptr },
        { "rule 1, Yes", uaDoNothing, uaDoNothing, QMessageBox::Yes, uaUpgrade,
            "\r\nAre you sure you want to force this update?" },
        { "rule 1, No", uaDoNothing, uaDoNothing, QMessageBox::No, uaDoNothing,
            "\r\nAre you sure you want to force this update?" },
        { "rule 2: refused", uaNoFirmware, uaDoNothing, QMessageBox::Yes, uaDoNothing,
            "\r\nYou cannot force an update of this item." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Name);
        action->ForceRule = row.ForceRule;
        action->UserAction = row.Before;
        boxes.Texts.clear();
        boxes.Answers = { row.Answer };
        // Selected anew for each row, so no case depends on what the update before it left
        // selected.
        SelectActionRow(9);
        form->btnUpdateClick();
        EXPECT_EQ(action->UserAction, row.After);
        EXPECT_EQ(boxes.Texts, row.Box ? QStringList({ message + QString::fromLatin1(row.Box) }) : QStringList());
    }

    // Skip asks only for an upgrade, and changes it on Yes.
    action->UserAction = uaDoNothing;
    boxes.Texts.clear();
    form->mniSkip->trigger();
    EXPECT_TRUE(boxes.Texts.isEmpty());
    action->UserAction = uaUpgrade;
    boxes.Answers = { QMessageBox::No };
    form->btnSkipClick();
    EXPECT_EQ(action->UserAction, uaUpgrade);
    // The prepared No was used up by the first click, so TBoxes answers Yes this time and the
    // action changes.
    form->btnSkipClick();
    EXPECT_EQ(action->UserAction, uaDoNothing);
    EXPECT_EQ(boxes.Last(), "Skipping the update of a card may result in undesired operation. Are you sure you want "
                            "to skip this firmware update?");

    // The empty row after the unit chooses the last action row again.
    form->lvActionPlan->setCurrentItem(form->lvActionPlan->topLevelItem(8));
    // Index 8 is the row of slot 9 and index 9 the empty row after it. Making the empty row
    // current must move the selection back to index 8.
    form->lvActionPlan->setCurrentItem(form->lvActionPlan->topLevelItem(9));
    EXPECT_EQ(form->lvActionPlan->selectedItems(), QList<QTreeWidgetItem*>({ form->lvActionPlan->topLevelItem(8) }));
}

TEST_F(BatchWindow, EngineerModeUpdatesEverySelectedRowThatMayBeForced)
{
    // The settings must be on disk before Open, since the window shows its extra button according
    // to them.
    QFile settings(QDir(GetDataFolder()).filePath(QStringLiteral("ConfigOptions.ini")));
    ASSERT_TRUE(settings.open(QIODevice::WriteOnly));
    settings.write("[ConfigOptions]\r\nEngineerMode=1\r\n");
    settings.close();
    AddUnit("10.0.0.1");
    Open();
    // isHidden asks about the button's own state. isVisible would also be false just because the
    // window has not been shown.
    EXPECT_FALSE(form->btnUpdateSelected->isHidden());
    ToSummary();
    TUpgradeUnitItem* item = form->Units().GetItem(0);
    struct Row {
        int Slot;
        TUpgradeAction Recommended, ForceRule, After;
    };
    // The result follows the force rule. Slot 3 is not recommended but may be forced and is
    // updated; slots 5 and 9 have no firmware and stay as they are.
    const Row rows[] = {
        { 3, uaDoNothing, uaDoNothing, uaUpgrade },
        { 4, uaUpgrade, uaUpgrade, uaUpgrade },
        { 5, uaDoNothing, uaNoFirmware, uaDoNothing },
        { 9, uaNoFirmware, uaNoFirmware, uaDoNothing },
    };
    for (const Row& row : rows) {
        TUpgradeActionItem* action = item->ActionOfSlot(row.Slot);
        action->CardPresent = true;
        action->RecommendedAction = row.Recommended;
        action->ForceRule = row.ForceRule;
        action->UserAction = uaDoNothing;
        // With one unit the row index is the slot less 1. setSelected adds to the selection, so
        // all four rows are selected when the button is clicked.
        form->lvActionPlan->topLevelItem(row.Slot - 1)->setSelected(true);
    }
    form->btnUpdateSelectedClick();
    for (const Row& row : rows)
        EXPECT_EQ(item->ActionOfSlot(row.Slot)->UserAction, row.After) << "slot " << row.Slot;
    EXPECT_TRUE(form->lvActionPlan->selectedItems().isEmpty());
    // Slot 3 would have asked through the ordinary update button. In this mode the selected rows
    // are changed without a question.
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

TEST_F(BatchWindow, AnEmptyBatchEndsAtOnceWithOnlyTheHeaderInTheReport)
{
    Open(); // no units in the factory
    // The welcome page has neither jump: nothing is planned yet.
    EXPECT_FALSE(form->button(QWizard::CustomButton2)->isEnabled());
    EXPECT_FALSE(form->button(QWizard::CustomButton3)->isEnabled());
    form->btnHelpClick(); // the test's data folder holds no help file
    EXPECT_TRUE(boxes.Last().startsWith("The help file could not be opened: ")) << boxes.Last().toStdString();
    ToSummary();
    EXPECT_EQ(form->lvActionPlan->topLevelItemCount(), 0);
    // From the summary the last page is the same checked step as Update.
    EXPECT_TRUE(form->button(QWizard::CustomButton2)->isEnabled()); // To Start Page
    EXPECT_TRUE(form->button(QWizard::CustomButton3)->isEnabled()); // To Last Page
    boxes.Texts.clear();
    // The jump must pass the same question as Update, or a batch could start without the
    // operator's consent.
    form->btnToLastPageClick();
    ASSERT_EQ(form->currentId(), Form::wpActionProcessing);
    EXPECT_EQ(boxes.Texts, QStringList({ "Proceed with firmware update?" }));
    for (QWizard::WizardButton which : { QWizard::CustomButton2, QWizard::CustomButton3, QWizard::HelpButton })
        EXPECT_TRUE(form->button(which)->isHidden()) << which;
    EXPECT_FALSE(form->button(QWizard::FinishButton)->isEnabled());
    // With no units nothing reports an end, so the batch ends by its timer alone once this time
    // has passed.
    Tick(Form::UpdateCompleteMs);
    EXPECT_TRUE(form->Finished());
    EXPECT_TRUE(form->button(QWizard::FinishButton)->isEnabled());
    EXPECT_TRUE(form->button(QWizard::CustomButton1)->isEnabled()); // Back, in batch mode
    EXPECT_EQ(boxes.Last(), "Firmware update process completed successfully.");
    EXPECT_EQ(ReportText(), "Unit,Slot,CardType,DetectedCode,NewCode,RecommendedAction,UserAction,Result\r\n");
}

TEST_F(BatchWindow, AFailedUploadEndsTheBatchWithTheFailureText)
{
    // 127.0.0.61 runs no FTP server in the test's network: the upload fails.
    TAbstractQelUnit* unit = AddUnit("127.0.0.61");
    unit->SetShortDescription("Studio, North");
    Open();
    ToSummary();
    TUpgradeUnitItem* item = form->Units().GetItem(0);
    TUpgradeActionItem* controller = item->ActionOfSlot(9);
    controller->CardPresent = true;
    controller->CardType = "System Control";
    controller->CurrentVersion = "1.0.0";
    controller->NewVersion = "2.0.0";
    // No rack answers here, so the card and its plan are filled in by hand. The package is the
    // only one in the fixture's release.
    controller->Package = form->Packages().GetPackage(0);
    controller->RecommendedAction = controller->UserAction = controller->ForceRule = uaUpgrade;
    form->next();
    ASSERT_EQ(form->currentId(), Form::wpActionProcessing);
    // One planned card gives two rows: the unit's upload row and the card's own row.
    EXPECT_EQ(Column(form->lvProcessing, 3), QStringList({ "Upload", "Reprogram" }));
    EXPECT_EQ(Column(form->lvProcessing, 4), QStringList({ "Pending", "Pending" }));
    // The first unit of a batch connects after a second on the clock.
    for (int i = 0; i < 100 && !item->UploadFinished; ++i) {
        // The clock and the FTP work run on different times. Each pass moves the clock 100 ms and
        // then gives the upload up to 50 ms of real time, so the connection, due after one second,
        // starts around the tenth pass. 100 passes allow 10 s on the clock.
        Tick(100);
        ProcessUntil([&] { return item->UploadFinished; }, 50);
    }
    ASSERT_TRUE(item->UploadFinished);
    Tick(Form::ProcessingRefreshMs);
    // The failure belongs to the upload row. The card was never started and keeps "Pending", which
    // is what the report below shows, as it lists card rows only.
    EXPECT_TRUE(form->lvProcessing->topLevelItem(0)->text(4).startsWith("Failed: "));
    EXPECT_TRUE(form->Finished());
    EXPECT_EQ(boxes.Last(), "Some of the upgrade actions failed to complete sucessfully.");
    // The unit's name holds a comma: its field is quoted; the others stay plain.
    EXPECT_EQ(ReportText(),
        "Unit,Slot,CardType,DetectedCode,NewCode,RecommendedAction,UserAction,Result\r\n"
        "\"Studio, North\",9,System Control,1.0.0,2.0.0,Upgrade,Upgrade,Pending\r\n");
}

TEST_F(BatchWindow, ProcessingRowsShowTheReportsAtTheNextRefresh)
{
    AddUnit("10.0.0.1");
    AddUnit("10.0.0.2");
    Open();
    ToSummary();
    for (int u = 0; u < 2; ++u)
        for (int slot : { 3, 9 }) {
            TUpgradeActionItem* action = form->Units().GetItem(u)->ActionOfSlot(slot);
            action->CardPresent = true;
            action->CardType = slot == 9 ? "System Control" : "Digital Duplex";
            action->UserAction = uaUpgrade;
        }
    // Filled directly, without entering the processing page, so no upload starts and the only
    // progress is what the test reports.
    form->FillProcessingList();
    EXPECT_EQ(Column(form->lvProcessing, 0),
        QStringList({ "Rack 10.0.0.1", "Rack 10.0.0.1", "Rack 10.0.0.1", "Rack 10.0.0.2", "Rack 10.0.0.2",
            "Rack 10.0.0.2" }));
    // Each unit begins with its upload row, shown as slot 9, followed by its cards in slot order.
    // The second 9 of a unit is the controller's own row.
    EXPECT_EQ(Column(form->lvProcessing, 1), QStringList({ "9", "3", "9", "9", "3", "9" }));
    EXPECT_EQ(Column(form->lvProcessing, 2),
        QStringList({ "System Control", "Digital Duplex", "System Control", "System Control", "Digital Duplex",
            "System Control" }));
    QList<int> groups;
    for (const TBatchProcessingRow& row : form->ProcessingRows().Rows())
        groups << row.Group;
    // The rows of a unit share one group number, counted from 0 in batch order.
    EXPECT_EQ(groups, QList<int>({ 0, 0, 0, 1, 1, 1 }));

    TUpgradeUnitItem& second = *form->Units().GetItem(1);
    struct Row {
        int Status, Attempt, Percent;
        const char* Text;
    };
    // The attempt is shown from the second one on, and the percentage only while reprogramming.
    // Each row follows on the same card, so a later status must replace an earlier one, even after
    // a failure or a completed end.
    const Row rows[] = {
        { 1, 1, 10, "Reprogramming... (10%)" },
        { 1, 2, 40, "Reprogramming... (Attempt 2, 40%)" },
        { 5, 0, 100, "Rebooting..." },
        { 0, 0, 100, "Completed Successfully" },
        { 2, 0, 0, "Failed: No firmware file found" },
        { 3, 0, 0, "Failed: Erase failed" },
        { 4, 0, 0, "Failed: reprogramming failed" },
        { 6, 0, 0, "Failed: Firmware files locked" },
        { 7, 0, 0, "Failed: Card did not reboot" },
    };
    // Started by hand because the processing page was not entered.
    form->tmrProcessingRefresh.Start();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Text);
        form->UnitActionProgress(second, 3, row.Status, row.Attempt, row.Percent);
        Tick(Form::ProcessingRefreshMs);
        // The first unit takes rows 0 to 2, so the second has its upload at 3 and slot 3 at index
        // 4.
        EXPECT_EQ(form->lvProcessing->topLevelItem(4)->text(4), QString::fromLatin1(row.Text));
    }
    form->UnitUploadProgress(second, 37);
    Tick(Form::ProcessingRefreshMs);
    EXPECT_EQ(form->lvProcessing->topLevelItem(3)->text(4), "37%");
    // The reports went to the second unit only, so the first unit's upload row must be unchanged.
    EXPECT_EQ(form->lvProcessing->topLevelItem(0)->text(4), "Pending");
}

TEST_F(BatchWindow, ClosingAsksUnlessTheBatchHasEnded)
{
    Open();
    boxes.Answers = { QMessageBox::No };
    form->reject();
    EXPECT_EQ(boxes.Last(), "Cancel firmware updating?");
    ToSummary();
    form->next();
    // Set only after next(), whose own question would otherwise take the No and keep the batch
    // from starting. With no answers left that question got a Yes.
    boxes.Answers = { QMessageBox::No };
    form->reject();
    EXPECT_TRUE(boxes.Last().startsWith("Firmware update is currently in progress. Are you sure you want to cancel?\r\n"
                                        "Please note, aborting the firmware update"));
    // Runs the empty batch to its end. Its closing box is cleared next, so a question from
    // reject() would be the only text left.
    Tick(Form::UpdateCompleteMs);
    boxes.Texts.clear();
    form->reject();
    EXPECT_TRUE(boxes.Texts.isEmpty());
}

} // namespace
