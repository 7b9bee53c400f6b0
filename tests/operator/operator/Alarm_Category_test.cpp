/*
 * Tests the window that sorts a Kova's alarms into Critical, Major and Minor. A move between the
 * lists changes the category in the event log's alarm types at once, while the unit's
 * configuration changes only on Configure. Moves that were not written are undone on closing or on
 * choosing another unit. The fixture builds units that hold a ready configuration, and catches
 * message boxes in a list, answering them from a field. One test instead adds an emulated rack and
 * waits for its data.
 */
#include "operator/Alarm_Category_Modification_Window.h"

#include "Session_Fixture.h"
#include "Test_Environment.h"
#include "base/Computer_Factory.h"
#include "operator_tools/New_Unit.h"
#include "kova/Kova_Alarm_Catalogue.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "platform/Wait_Helper.h"
#include "stores/Log_Object_Global.h"
#include "ui/pictures/Program_Pictures.h"
#include "ui/widgets/Title_Button.h"

#include <gtest/gtest.h>

#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

namespace {

// One message the window wanted to show, kept by the hook that Editor() installs.
struct Box {
    QMessageBox::Icon Icon;
    QString Text;
};

class AlarmCategoryEditor : public ::testing::Test {
protected:
    // Declared before the session, so the folders are there when it starts and are removed after
    // it ends.
    TempProgramFolders folders;
    TestSession session { utNormal };
    std::vector<Box> boxes;
    // Returned for every message box. A test may change it between two clicks, since the hook
    // reads it at each call.
    QMessageBox::StandardButton answer = QMessageBox::Yes;

    // The step hook is shared by the whole process, so it must not stay set for the next test.
    void TearDown() override { platform::TWaitHelper::SetStepHook(nullptr); }

    // A rack with a control-card configuration of its own that asks nothing
    // of the network (its commits are answered No: the lists stay in the
    // model).
    TKova* OfflineRack(const TKova_MCU_Configuration& mcu, const QByteArray& name = "Rack A")
    {
        platform::TWaitHelper::SetStepHook([](int) { });
        auto* unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        unit->SetIPAddress("10.9.0.5");
        unit->SetSerialNumber("K0001");
        unit->SetShortDescription(name);
        // An active unit with a serial number counts as running; without one the window warns and
        // closes itself.
        unit->SetActive(true);
        unit->Model().StoreConfiguration(9, mcu);
        unit->OnCommitPrompt = [](const TUnit_Commit_Prompt&) { return false; };
        return unit;
    }

    std::unique_ptr<TAlarm_Category_Modification_Form> Editor()
    {
        // The hook is set before show(), because the warning about missing units has already
        // arrived when this function returns. It captures the fixture, so the form must not
        // outlive the test.
        auto form = std::make_unique<TAlarm_Category_Modification_Form>(session.EventLog(), session.UnitFactory());
        form->MessageHook = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.push_back({ icon, text });
            return answer;
        };
        form->SetPrintHandler(nullptr);
        form->show();
        return form;
    }

    TAlarm_Category CategoryOf(const QByteArray& name)
    {
        for (const TAlarmEntry& e : session.EventLog()->AlarmTypes())
            if (e.Name == name)
                return e.Category;
        // cNone is also a valid category, so an unknown name has to be reported as a failure of
        // its own.
        ADD_FAILURE() << name.constData() << " is not an alarm type";
        return cNone;
    }

    static QStringList Items(const QListWidget* box)
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->item(i)->text();
        return texts;
    }
    static void Select(QListWidget* box, const QStringList& texts)
    {
        // Replaces the selection by exactly these texts. A text that is not found ends this
        // function only, and the calling test goes on with what was selected so far.
        box->clearSelection();
        for (const QString& text : texts) {
            const auto found = box->findItems(text, Qt::MatchExactly);
            ASSERT_FALSE(found.isEmpty()) << text.toStdString();
            found.first()->setSelected(true);
        }
    }
};

// The first n card-specific alarms of the rack's catalogue as codes and texts.
void CardAlarms(const TKova& unit, int n, QList<quint16>& codes, QStringList& texts)
{
    const TCardSpecificAlarmCollection catalogue(unit);
    for (int i = 0; i < catalogue.Count() && codes.size() < n; ++i) {
        const TCardSpecificAlarmItem& item = catalogue.GetItem(i);
        QByteArray text;
        item.GetDisplayText(text);
        // The list boxes are searched by text, so a repeated text could not be told apart and is
        // skipped. A short catalogue gives fewer than n; the caller checks the count.
        if (texts.contains(QString::fromLatin1(text)))
            continue;
        // Slot and id share one number: id 5 in slot 3 gives 5 + 768 = 773.
        codes << quint16(item.AlarmId + 256 * item.Slot);
        texts << QString::fromLatin1(text);
    }
}

} // namespace

TEST_F(AlarmCategoryEditor, WithoutARunningUnitItWarnsAndClosesItself)
{
    auto* idle = session.UnitFactory()->CreateUnit(utKova); // not active, no serial number
    ASSERT_NE(idle, nullptr);
    auto form = Editor();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].Text, TAlarm_Category_Modification_Form::NoUnitsText);
    EXPECT_FALSE(form->ListView->isEnabled());
    EXPECT_FALSE(form->btnAssignCritical->isEnabled());
    // The window closes later from the event loop, not within show(), so events must be handled
    // until it is gone.
    ASSERT_TRUE(ProcessUntil([&] { return !form->isVisible(); }));
}

TEST_F(AlarmCategoryEditor, TheCategoryLimitIsTwentyAndARefusedMoveMovesNothing)
{
    TKova_MCU_Configuration mcu;
    mcu.CardSpecificAlarms = true;
    TKova* unit = OfflineRack(mcu);
    QList<quint16> codes;
    QStringList texts;
    CardAlarms(*unit, 21, codes, texts);
    ASSERT_EQ(codes.size(), 21);
    // 18 of the 21 alarms start as Critical, which leaves 3 to select: 18 + 3 = 21 is over the
    // limit of 20, 18 + 2 = 20 just reaches it.
    for (int i = 0; i < 18; ++i)
        mcu.WideAlarmCategories[0][size_t(i)] = codes[i];
    // Stored a second time because the codes come from the catalogue of a unit that must exist
    // first.
    unit->Model().StoreConfiguration(9, mcu);

    const struct {
        int Selected;
        bool Moves;
    } cases[] = { { 3, false }, { 2, true } };
    // The refused case runs first and must leave everything as it was, since the next pass expects
    // 18 again in a new window.
    for (const auto& c : cases) {
        boxes.clear();
        auto form = Editor();
        ASSERT_EQ(form->Critical_Alarms_ListBox->count(), 18) << form->labNotConfigurable->text().toStdString();
        Select(form->Available_Alarms_ListBox, texts.mid(18, c.Selected));
        form->btnAssignCritical->click();
        EXPECT_EQ(form->Critical_Alarms_ListBox->count(), c.Moves ? 20 : 18) << c.Selected;
        EXPECT_EQ(form->Configure_Unit_Button->isEnabled(), c.Moves) << c.Selected;
        if (c.Moves)
            EXPECT_TRUE(boxes.empty());
        else
            EXPECT_EQ(boxes.size() == 1 ? boxes[0].Text : QString(), CategoryLimitText);
        // Each selected alarm must still be available after a refusal and gone after a move, so a
        // partial move would show up here.
        for (const QString& text : texts.mid(18, c.Selected))
            EXPECT_EQ(form->Available_Alarms_ListBox->findItems(text, Qt::MatchExactly).isEmpty(), c.Moves);
        form->Configure_Unit_Button->setEnabled(false); // leave without the question
    }
}

TEST_F(AlarmCategoryEditor, CardSpecificAlarmsShowTheirSlotAndAreWrittenAsIdPlusSlotTimes256)
{
    TKova_MCU_Configuration mcu;
    mcu.CardSpecificAlarms = true;
    TKova* unit = OfflineRack(mcu);
    const TCardSpecificAlarmCollection catalogue(*unit);
    // Looks up the first alarm in slot 3, so the test does not depend on its place in the
    // catalogue.
    int slot3 = -1;
    for (int i = 0; i < catalogue.Count() && slot3 < 0; ++i)
        if (catalogue.GetItem(i).Slot == 3)
            slot3 = i;
    ASSERT_GE(slot3, 0);
    const quint8 id = catalogue.GetItem(slot3).AlarmId;
    const QString text = QString::fromLatin1(AlarmTypeName(id)) + " [Slot 3]";

    auto form = Editor();
    Select(form->Available_Alarms_ListBox, { text });
    form->btnAssignMajor->click();
    EXPECT_EQ(Items(form->Major_Alarms_ListBox), QStringList { text });
    // The alarm types carry the plain name, so the lookup leaves out " [Slot 3]".
    EXPECT_EQ(CategoryOf(AlarmTypeName(id)), cMajor); // the store's entry, slot cut off
    form->Configure_Unit_Button->click();
    EXPECT_FALSE(form->Configure_Unit_Button->isEnabled());
    TKova_MCU_Configuration written;
    ASSERT_TRUE(unit->Model().GetMCUConfiguration(written));
    // Row 1 holds the Major alarms. Slot 3 adds 3 * 256 = 768 to the id, and the 0 after it shows
    // that nothing else was written.
    EXPECT_EQ(written.WideAlarmCategories[1][0], id + 768);
    EXPECT_EQ(written.WideAlarmCategories[1][1], 0);

    // Written moves stay when the window closes, without a question.
    form->btnCancel->click();
    EXPECT_FALSE(form->isVisible());
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(CategoryOf(AlarmTypeName(id)), cMajor);
}

TEST_F(AlarmCategoryEditor, UnitsShowTheirModelsPictureAndThePrintButtonStandsTwentyPixelsIn)
{
    OfflineRack(TKova_MCU_Configuration {});
    auto form = Editor();
    ASSERT_EQ(form->ListView->count(), 1);
    EXPECT_EQ(form->ListView->iconSize(), QSize(128, 64));
    const QIcon icon = form->ListView->item(0)->icon();
    // A device pixel ratio of 1.0 gives exactly 128 by 64 pixels on any screen. Both sides are
    // converted to one format because the comparison of images takes the format into account.
    const auto shown = [&](QIcon::Mode mode) {
        return icon.pixmap(QSize(128, 64), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
    };
    // The normal picture, and the selected one while the item is selected.
    EXPECT_EQ(shown(QIcon::Normal), UnitModelPicture(utKova, false).convertToFormat(QImage::Format_ARGB32));
    EXPECT_EQ(shown(QIcon::Selected), UnitModelPicture(utKova, true).convertToFormat(QImage::Format_ARGB32));

    const QRect button = form->TitleButton1->geometry();
    EXPECT_EQ(button.left(), form->width() - 20);
    EXPECT_EQ(button.width(), TTitleButton::StandardWidth());
    // QRect::right() is the last column inside the rectangle, so the limit is width() - 1.
    // Starting 20 pixels from the edge, the button can be at most 20 wide.
    EXPECT_LE(button.right(), form->width() - 1);
    EXPECT_FALSE(form->TitleButton1->icon().isNull());
}

TEST_F(AlarmCategoryEditor, StandardAlarmsAreReadAndWrittenAsEightBitCodes)
{
    const auto& standard = KovaStandardAlarmCodes();
    TKova_MCU_Configuration mcu;
    // Row 2 holds the Minor alarms. The code stands at place 5 behind empty places, so reading
    // must skip zeros and not stop at the first one.
    mcu.AlarmCategories[2][5] = standard[0];
    TKova* unit = OfflineRack(mcu);
    auto form = Editor();
    EXPECT_EQ(Items(form->Minor_Alarms_ListBox), QStringList { QString::fromLatin1(AlarmTypeName(standard[0])) });
    // Each standard alarm is available except the one already in Minor.
    EXPECT_EQ(form->Available_Alarms_ListBox->count(), int(standard.size()) - 1);

    const QString critical = QString::fromLatin1(AlarmTypeName(standard[1]));
    Select(form->Available_Alarms_ListBox, { critical });
    form->btnAssignCritical->click();
    Select(form->Minor_Alarms_ListBox, { QString::fromLatin1(AlarmTypeName(standard[0])) });
    form->btnDeAssignMinor->click();
    form->Configure_Unit_Button->click();
    TKova_MCU_Configuration written;
    ASSERT_TRUE(unit->Model().GetMCUConfiguration(written));
    // Writing fills a row from place 0, wherever the codes stood before.
    EXPECT_EQ(written.AlarmCategories[0][0], standard[1]);
    // Row 2 must be empty throughout: place 5, where the code was read, has to be cleared as well.
    EXPECT_EQ(written.AlarmCategories[2], (std::array<uint8_t, 20> {}));
}

// An emulated rack: its configuration is fetched while the window waits,
// writing is refused, and closing without writing puts the local
// categories back, whichever way the window is closed.
TEST_F(AlarmCategoryEditor, AnEmulatedRackIsShownWhenItsConfigurationArrivesAndUnwrittenMovesAreUndone)
{
    // Added the way the operator adds one.
    const TUser_Type level = CurrentUserLevel;
    // The user level is a global, set for the adding of the unit only and put back before the
    // first assertion can leave the test.
    CurrentUserLevel = utNormal;
    auto* unit = qobject_cast<TKova*>(AddNewUnit(*session.UnitFactory(), session.ComputerFactory(), utKova,
        "127.0.0.5", nullptr, nullptr, 800, 600, nullptr));
    CurrentUserLevel = level;
    ASSERT_NE(unit, nullptr);
    unit->RequestIdentity();
    // The identity arrives through the event loop; the serial number shows that it is there.
    ASSERT_TRUE(ProcessUntil([&] { return !unit->SerialNumber().isEmpty(); }, 5000));
    // Drops the configuration if one is already held, so that the window has to fetch it.
    unit->Model().ReleaseConfiguration(9);

    enum class Close { Button, CloseBox };
    for (Close how : { Close::Button, Close::CloseBox }) {
        boxes.clear();
        auto form = Editor();
        ASSERT_EQ(form->SelectedUnit(), unit);
        // Only the first window finds no configuration. The second pass may already have it from
        // the first, so the waiting state is not checked there.
        if (how == Close::Button) {
            EXPECT_EQ(form->labNotConfigurable->text(), TAlarm_Category_Modification_Form::CannotRetrieveText);
            EXPECT_EQ(form->Available_Alarms_ListBox->count(), 0);
        }
        ASSERT_TRUE(ProcessUntil([&] { return form->Available_Alarms_ListBox->count() > 0; }, 5000));
        EXPECT_TRUE(form->labNotConfigurable->isHidden());
        // Once the data are shown the window takes its callback off the unit again.
        EXPECT_FALSE(unit->OnMCUConfigurationProcessEvent);

        const QStringList moved = Items(form->Available_Alarms_ListBox).mid(0, 2);
        // The category of the first alarm serves as the expected value for both after the undo.
        const TAlarm_Category before = CategoryOf(moved[0].toLatin1());
        Select(form->Available_Alarms_ListBox, moved);
        form->btnAssignCritical->click();
        EXPECT_EQ(CategoryOf(moved[0].toLatin1()), cCritical);
        EXPECT_EQ(CategoryOf(moved[1].toLatin1()), cCritical);

        form->Configure_Unit_Button->click();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].Text, TAlarm_Category_Modification_Form::EmulatedUnitText);
        // The button stays enabled because a refused write leaves the moves unwritten.
        EXPECT_TRUE(form->Configure_Unit_Button->isEnabled());

        if (how == Close::Button) {
            // No keeps the window open with its moves in place; Yes, further down, closes it and
            // undoes them.
            answer = QMessageBox::No;
            form->btnCancel->click();
            EXPECT_TRUE(form->isVisible());
            ASSERT_EQ(boxes.size(), 2u);
            EXPECT_EQ(boxes[1].Text, TAlarm_Category_Modification_Form::AbortQuestionText);
            EXPECT_EQ(CategoryOf(moved[0].toLatin1()), cCritical);
            answer = QMessageBox::Yes;
            form->btnCancel->click();
        } else {
            form->close();
            EXPECT_EQ(boxes.size(), 1u); // the close box asks nothing
        }
        EXPECT_FALSE(form->isVisible());
        EXPECT_EQ(CategoryOf(moved[0].toLatin1()), before);
        EXPECT_EQ(CategoryOf(moved[1].toLatin1()), before);
    }
    // Both windows are gone by now, as each lived for one pass of the loop.
    session.UnitFactory()->DeleteUnit(unit);
}

TEST_F(AlarmCategoryEditor, LeavingAUnitWithUnwrittenMovesPutsThemBackAndItsLateCallbackChangesNothing)
{
    TKova_MCU_Configuration mcu;
    TKova* first = OfflineRack(mcu, "Rack A");
    TKova* second = OfflineRack(mcu, "Rack B");
    second->SetIPAddress("10.9.0.6");
    // Takes away the configuration OfflineRack stored, so choosing this rack makes the window wait
    // for data.
    second->Model().ReleaseConfiguration(9);
    auto form = Editor();
    ASSERT_EQ(form->SelectedUnit(), first);
    const QString name = form->Available_Alarms_ListBox->item(0)->text();
    Select(form->Available_Alarms_ListBox, { name });
    form->btnAssignMinor->click();
    EXPECT_EQ(CategoryOf(name.toLatin1()), cMinor);

    // Leaving the first rack undoes its move without a message box being expected, and leaves
    // nothing to write.
    form->ListView->setCurrentRow(1); // the second rack has no configuration yet
    EXPECT_EQ(CategoryOf(name.toLatin1()), cNone);
    EXPECT_FALSE(form->Configure_Unit_Button->isEnabled());
    EXPECT_EQ(form->labNotConfigurable->text(), TAlarm_Category_Modification_Form::CannotRetrieveText);
    ASSERT_TRUE(second->OnMCUConfigurationProcessEvent);

    // Back on the first rack with a new move; the second rack's data arrive.
    form->ListView->setCurrentRow(0);
    Select(form->Available_Alarms_ListBox, { name });
    form->btnAssignMajor->click();
    // A copy is called, so the function stays alive even if the window clears the unit's member
    // during the call.
    const auto callback = second->OnMCUConfigurationProcessEvent;
    ASSERT_TRUE(callback);
    callback();
    EXPECT_EQ(form->SelectedUnit(), first);
    // The late data belong to a rack that is no longer selected, so the new move on the first one
    // must survive.
    EXPECT_EQ(Items(form->Major_Alarms_ListBox), QStringList { name });
    EXPECT_TRUE(form->Configure_Unit_Button->isEnabled());

    form->close();
    EXPECT_FALSE(second->OnMCUConfigurationProcessEvent); // no unit calls a closed window
    EXPECT_EQ(CategoryOf(name.toLatin1()), cNone);
}
