// The Connection Wizard's offer to store a destination once its call is up,
// against a real MariaDB server: the count statement keeps its shape with
// every value bound, a known destination is not offered, a typed one gets
// the add dialog, a changed looked-up one the update dialog, and a stored
// speed dial is never offered. Also the dual-destination page's tab rule.
#include "cassedo_tallisar_window/Speed_Connect_Form.h"

#include "DB_Fixture.h"
#include "Fake_Connect_Unit_Calls.h"
#include "Speed_Dial_Table.h"
#include "Test_Environment.h"
#include "cassedo_tallisar_window/Speed_Dial_Dialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <gtest/gtest.h>

namespace {

// Each test plays a call that has just come up: Call() fills in the destination and sets the two
// flags, OfferDirectoryEntry(0) makes the offer, and the result is read from the add dialog, the
// look-up fields and the server's statement log. The unit behind the form is a fake; only the
// database is real.
class WizardOffer : public DatabaseTest {
protected:
    void SetUp() override
    {
        DatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp() returns from that function alone, so without this
        // check the steps below would run on a database that was not set up.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(TMariaDB_Server::Shared().Sql(SpeedDialTableSql(Database())))
            << TMariaDB_Server::Shared().Error().toStdString();
        form.SetUnitCalls(&calls);
        form.CreateMachines();
        // The dialog reaches the outside through this host. The database is a callback, so db is
        // read when the dialog asks for it, and ShowBox collects the text and answers Ok, since a
        // real modal box would stop the test.
        TSpeedDialDialogHost& host = form.AddDialog()->Host;
        host.Database = [this] { return db.get(); };
        host.RecentFile = folders.DataFolder() + "JournalistRecent.txt";
        host.ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            Boxes.append(text);
            return QMessageBox::Ok;
        };
        form.SetConnectionType(2);
    }
    // Stands for a placed call with typed values. The dialog is hidden first, so a visible one
    // afterwards comes from the offer under test, and both flags are set again because an offer
    // spends them.
    void Call(const QByteArray& ipProfile, const QByteArray& address, const QByteArray& audioProfile)
    {
        form.AddDialog()->hide();
        form.SetIPProfileText(ipProfile);
        form.SetManualIPText(address);
        form.SetAudioProfileText(audioProfile);
        form.CallPlaced = true;
        form.DestinationEntered = true;
    }
    // Keeps the count statements logged after the mark, so that those of an earlier offer in the
    // same test are left out.
    QList<QByteArray> CountsLogged(qint64 mark) const
    {
        QList<QByteArray> counts;
        for (const QByteArray& line : TMariaDB_Server::Shared().LoggedStatements(mark))
            if (line.contains("COUNT(*)"))
                counts.append(line);
        return counts;
    }

    TempProgramFolders folders;
    TFakeUnitCalls calls;
    TfrmQVSpeedConnect form;
    QStringList Boxes;
};

TEST_F(WizardOffer, ATypedIPAddressIsCountedWithBoundValuesAndOfferedWhenNew)
{
    // 149 is the highest number the IP profile setter takes, and with it the destination counts as
    // typed by hand.
    Call("149", "10.0.0.1", "3");
    ASSERT_TRUE(form.IsManualDestination());
    const qint64 mark = TMariaDB_Server::Shared().LogMark();
    form.OfferDirectoryEntry(0);
    const QList<QByteArray> counts = CountsLogged(mark);
    ASSERT_FALSE(counts.isEmpty());
    // Prepared with placeholders, executed with the values.
    bool prepared = false;
    // The log has one line for the prepare and another for the execute, so each is searched for
    // over all lines. The executed text shows the address bound as a quoted string and the profile
    // as the bare number 3.
    bool executed = false;
    for (const QByteArray& line : counts) {
        prepared = prepared
            || line.endsWith("SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(IP_ADDR) = ?) AND (AUDIO_PROFILE = ?)");
        executed = executed
            || line.endsWith(
                "SELECT COUNT(*) FROM JOURNALIST_PANEL_LOOKUP WHERE (TRIM(IP_ADDR) = '10.0.0.1') AND (AUDIO_PROFILE = 3)");
    }
    EXPECT_TRUE(prepared) << counts.join("\n").toStdString();
    EXPECT_TRUE(executed) << counts.join("\n").toStdString();
    TdlgSpeedDialAdd* dialog = form.AddDialog();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->UpdateMode, 0);
    ASSERT_NE(form.LookUpObj, nullptr);
    EXPECT_EQ(form.LookUpObj->Entry.IP_ADDR, "10.0.0.1");
    EXPECT_EQ(form.LookUpObj->Entry.AUDIO_PROFILE, 3);
    // Once per call: the flags are spent.
    EXPECT_FALSE(form.CallPlaced);
    EXPECT_FALSE(form.DestinationEntered);
}

TEST_F(WizardOffer, AKnownDestinationAndAStoredProfileAreNotOffered)
{
    ASSERT_TRUE(TMariaDB_Server::Shared().Sql("USE " + Database()
        + ";\nINSERT INTO JOURNALIST_PANEL_LOOKUP (NAME, IP_ADDR, AUDIO_PROFILE) VALUES ('Leeds', ' 10.0.0.1 ', 3);\n"))
        << TMariaDB_Server::Shared().Error().toStdString();
    Call("149", "10.0.0.1", "3");
    form.OfferDirectoryEntry(0);
    EXPECT_FALSE(form.AddDialog()->isVisible());

    // Another profile: a new destination.
    Call("149", "10.0.0.1", "4");
    // The address still matches but profile 4 does not. Both conditions must hold for a row to
    // count, so the result is 0 and the dialog opens.
    form.OfferDirectoryEntry(0);
    EXPECT_TRUE(form.AddDialog()->isVisible());

    // A stored IP profile: no statement at all.
    Call("7", "10.0.0.1", "4");
    const qint64 mark = TMariaDB_Server::Shared().LogMark();
    form.OfferDirectoryEntry(0);
    EXPECT_FALSE(form.AddDialog()->isVisible());
    EXPECT_TRUE(CountsLogged(mark).isEmpty());
}

TEST_F(WizardOffer, ALookedUpEntryIsOfferedForUpdateOnlyWhenItsAddressChanged)
{
    const struct {
        QByteArray Called;
        bool Update;
    } cases[] = { { "10.0.0.5", false }, { "10.0.0.6", true } };
    for (const auto& c : cases) {
        Call("149", c.Called, "2");
        ClearLookUpEntry(form.LookUpEntry);
        form.LookUpEntry.Valid = 1;
        form.LookUpEntry.ID = 12;
        form.LookUpEntry.NAME = "Leeds";
        form.LookUpEntry.IP_ADDR = "10.0.0.5";
        const qint64 mark = TMariaDB_Server::Shared().LogMark();
        form.OfferDirectoryEntry(0);
        // With a valid looked-up entry the addresses alone decide, and the database is not asked.
        EXPECT_TRUE(CountsLogged(mark).isEmpty());
        EXPECT_EQ(form.AddDialog()->isVisible(), c.Update) << c.Called.toStdString();
        if (c.Update) {
            EXPECT_EQ(form.AddDialog()->UpdateMode, 1);
            EXPECT_EQ(form.AddDialog()->EntryID, 12);
        }
        // The entry is cleared whether or not an update was offered, so it cannot be taken for the
        // look-up of the next call.
        EXPECT_EQ(form.LookUpEntry.Valid, 0);
        EXPECT_TRUE(form.LookUpEntry.NAME.isEmpty());
    }
}

TEST(WizardDualDestination, ThePageControlAppearsInDualModeAndTabsChangeOnlyWhileConnected)
{
    // Declared before the form, which is given its address, so that it is destroyed after the
    // form.
    TFakeUnitCalls calls;
    TfrmQVSpeedConnect form;
    form.SetUnitCalls(&calls);
    form.CreateMachines();
    form.show();
    EXPECT_EQ(form.panMain->height(), 471);
    EXPECT_TRUE(form.pgcDualDest->isHidden());
    form.SetDualDestinationMode(true);
    EXPECT_EQ(form.panMain->height(), 502);
    EXPECT_FALSE(form.pgcDualDest->isHidden());
    EXPECT_EQ(form.pnlMostControls->parentWidget(), form.tshISDN1);
    EXPECT_EQ(form.pgcDualDest->tabText(0), "ISDN Connect 1");
    EXPECT_EQ(form.pgcDualDest->tabText(1), "Dual Destination");

    form.SetConnectionType(3);
    form.pgcDualDest->setCurrentIndex(1);
    EXPECT_EQ(form.pgcDualDest->currentIndex(), 0); // not connected
    // The tab rule reads the dial machine's state, so setting it here is enough and no dial has to
    // be played.
    form.DialMachine()->State = dcsConnected;
    form.pgcDualDest->setCurrentIndex(1);
    EXPECT_EQ(form.pgcDualDest->currentIndex(), 1);
    EXPECT_TRUE(form.IsManualDestination()); // the Dual Destination tab is active

    // Leaving dual mode with the second tab active must also bring back tab 0 and move the
    // controls to pnlHolder, or they would stay on a page that is now hidden.
    form.SetDualDestinationMode(false);
    EXPECT_EQ(form.panMain->height(), 471);
    EXPECT_TRUE(form.pgcDualDest->isHidden());
    EXPECT_EQ(form.pnlMostControls->parentWidget(), form.pnlHolder);
    EXPECT_EQ(form.pgcDualDest->currentIndex(), 0);
}

} // namespace
