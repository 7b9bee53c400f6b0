// A window of a family other than Kova on the unit window frame, opened
// through the unit window registry as every unit's view is: the work area,
// the main caption and navigation, one window per unit, the panels filled
// under the loading flag, the read-only sweep and the lock-out message.
#include "Session_Fixture.h"
#include "Test_Environment.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Factory.h"
#include "base/Unit_Window_Registry.h"
#include "settings/KCS_Global.h"
#include "ui/unit_window/Unit_Window_Frame.h"

#include <QApplication>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <utility>

namespace {

// Opens a stub family window through the registry and checks what the frame does to it and to the
// main window. SetUp registers a maker for the family, Open asks the registry and then looks the
// window up by its unit, and the tests read the counters and flags the stub's overrides leave
// behind. The maker and the host callbacks write into the fixture, so the registration must end
// before the fixture goes. The panel ids 3 and 5 differ from slots 1 and 2, so mixing up an id and
// a slot would show.
enum class TStubPanel { Audio = 3, Network = 5 };

// The smallest family window: two panels, one for each of two slots.
class TStubWindow : public TUnit_Window_Frame {
public:
    TStubWindow(TAbstractQelUnit& unit, TUnit_Window_Host host) : TUnit_Window_Frame(unit, std::move(host))
    {
        resize(600, 400);
        MakePanel(TStubPanel::Audio, "Audio_Panel", "Audio_PageControl", "Audio_Status", QRect(0, 0, 500, 300));
        MakePanel(TStubPanel::Network, "Network_Panel", "Network_PageControl", "Network_Status",
            QRect(0, 0, 500, 300));
        Level = new QLineEdit(StatusPage(TStubPanel::Audio));
        // A second page, index 1, lets a test leave the status page and see Select bring it back.
        AddPage(TStubPanel::Audio, new QWidget, QStringLiteral("Settings"));
        // Each fill notes the loading flag as it stands at that moment, so the list proves the
        // frame set it beforehand. Enabling Level works against the read-only sweep on purpose:
        // the input ends up disabled only if the sweep comes after the fill.
        AddFill(TStubPanel::Audio, [this](int slot) {
            Fills.append({slot, Loading});
            Level->setEnabled(true); // a fill enables what the card allows
        });
    }
    void Select(int slot)
    {
        Selected = slot;
        // Hiding comes first, so a slot without a panel, such as 0, leaves none shown.
        HideAllPanels();
        int id = 0;
        if (PanelForSlot(slot, id))
            ShowPanel(id, slot);
    }
    int SelectedSlot() const override { return Selected; }

    QLineEdit* Level = nullptr;
    int Selected = 0;
    int Attached = 0, Detached = 0;
    bool Loading = false;
    bool ReadOnly = false;
    QList<std::pair<int, bool>> Fills; // slot, loading flag during the fill

protected:
    void AttachToUnit() override
    {
        ++Attached;
        UnitBase()->AttachView(this);
    }
    void DetachFromUnit() override
    {
        ++Detached;
        UnitBase()->DetachView(this);
    }
    QString ViewingCaptionText() const override
    {
        return QStringLiteral("Viewing ") + QString::fromLatin1(UnitBase()->ShortDescription());
    }
    // Hands back the old value so the frame can restore it after a fill.
    bool SetLoading(bool on) override { return std::exchange(Loading, on); }
    bool ViewReadOnly() const override { return ReadOnly; }
    void SetViewReadOnly(bool on) override { ReadOnly = on; }
    // Slot 1 gives id 3 and slot 2 gives id 5. For other slots it returns false and leaves id
    // untouched.
    bool PanelForSlot(int slot, int& id) const override
    {
        if (slot != 1 && slot != 2)
            return false;
        id = int(slot == 1 ? TStubPanel::Audio : TStubPanel::Network);
        return true;
    }
};

class UnitWindowFrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = session.UnitFactory()->CreateUnit(utTallisar);
        ASSERT_NE(unit, nullptr);
        unit->SetShortDescription("Studio 4");
        area.resize(1000, 700);
        area.show();
        host.Area = &area;
        // Navigation keeps each call in order, so {false, true} reads as hidden on opening and
        // shown again on closing. Caption keeps just the last text.
        host.ShowHierarchyNavigation = [this](bool show) { Navigation.append(show); };
        host.SetCaption = [this](const QString& caption) { Caption = caption; };
        RegisterUnitWindow(TUnitFamily::CassedoTallisar, host,
            [this](TAbstractQelUnit& u, const TUnit_Window_Host& h) -> TUnit_Window_Frame* {
                auto* window = new TStubWindow(u, h);
                // Replaces the box before the window is handed over, so a message is noted and
                // answered at once instead of waiting for an operator.
                window->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
                    Boxes.append(text);
                    return QMessageBox::Ok;
                };
                return window;
            });
    }
    void TearDown() override
    {
        // The maker captures this fixture, so it is withdrawn before the members are destroyed.
        UnregisterUnitWindow(TUnitFamily::CassedoTallisar);
        area.closeAllSubWindows();
        // Windows that were closed with a deferred deletion are freed here, while the unit and the
        // session still exist.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    TStubWindow* Open()
    {
        // EXPECT is used because ASSERT cannot stand in a function that returns a value. A failed
        // opening yields null, which the callers assert on.
        EXPECT_TRUE(UnitWindows().Open(*unit));
        return dynamic_cast<TStubWindow*>(TUnit_Window_Frame::OpenFor(*unit));
    }

    // Members are destroyed in reverse order, so the folders are there before the session starts
    // and outlast it.
    TempProgramFolders folders;
    TestSession session;
    TAbstractQelUnit* unit = nullptr;
    QMdiArea area;
    TUnit_Window_Host host;
    QList<bool> Navigation;
    QString Caption;
    QStringList Boxes;
};

TEST_F(UnitWindowFrameTest, OpensOnceInTheWorkAreaAndGivesTheMainWindowBackWhenItCloses)
{
    TStubWindow* window = Open();
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(area.subWindowList().first()->widget(), window);
    EXPECT_TRUE(area.subWindowList().first()->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_EQ(window->Attached, 1);
    EXPECT_EQ(Navigation, QList<bool>{false});
    EXPECT_EQ(Caption, "Viewing Studio 4");

    // A second opening shows the same window.
    EXPECT_EQ(Open(), window);
    EXPECT_EQ(area.subWindowList().size(), 1);
    EXPECT_EQ(window->Attached, 1);

    // A QPointer turns null when the frame is destroyed, which the check after the deferred
    // deletions relies on.
    QPointer<QMdiSubWindow> frame = area.subWindowList().first();
    window->Close();
    EXPECT_EQ(window->Detached, 1);
    EXPECT_EQ(Navigation, (QList<bool>{false, true}));
    EXPECT_EQ(Caption, MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild));
    // The lookup is already empty here, before the deferred deletion has run.
    EXPECT_EQ(TUnit_Window_Frame::OpenFor(*unit), nullptr);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(frame.isNull());

    // Opened again, a new window.
    TStubWindow* again = Open();
    ASSERT_NE(again, nullptr);
    // The count belongs to the object, so a reused window would say 2. Comparing addresses would
    // prove nothing, as a freed one may be handed out again.
    EXPECT_EQ(again->Attached, 1);
}

TEST_F(UnitWindowFrameTest, PanelsFillUnderTheLoadingFlagOnTheirStatusPageAndRefillOnlyForTheShownSlot)
{
    TStubWindow* window = Open();
    ASSERT_NE(window, nullptr);
    window->ReadOnly = false;
    // Leaves the Settings page current, so the later check shows that selecting the slot went back
    // to the status page.
    window->PageControl(TStubPanel::Audio)->setCurrentIndex(1);
    window->Select(1);
    TStubPanel shown {};
    ASSERT_TRUE(window->VisiblePanel(shown));
    EXPECT_EQ(shown, TStubPanel::Audio);
    EXPECT_TRUE(window->Panel(TStubPanel::Network)->isHidden());
    EXPECT_EQ(window->PageControl(TStubPanel::Audio)->currentWidget(), window->StatusPage(TStubPanel::Audio));
    EXPECT_EQ(window->Fills, (QList<std::pair<int, bool>>{{1, true}}));
    EXPECT_FALSE(window->Loading);

    const struct {
        int Slot;
        bool CountersOnly;
        bool Refills;
    } replies[] = {{1, false, true}, {1, true, false}, {2, false, false}, {0, false, false}};
    // Slot 1 is shown, so only its full reply adds a fill. Its counters-only reply, the hidden
    // slot 2 and slot 0 must leave the list as long as it was.
    for (const auto& r : replies) {
        const auto before = window->Fills.size();
        window->ConfigurationReceived(r.Slot, r.CountersOnly);
        EXPECT_EQ(window->Fills.size() > before, r.Refills) << r.Slot << r.CountersOnly;
    }

    window->Select(2);
    ASSERT_TRUE(window->VisiblePanel(shown));
    EXPECT_EQ(shown, TStubPanel::Network);
    EXPECT_TRUE(window->Panel(TStubPanel::Audio)->isHidden());
}

TEST_F(UnitWindowFrameTest, AReadOnlyViewKeepsItsInputsDisabledAfterEveryFill)
{
    // The session's user is read-only: showing the window makes the view so.
    TStubWindow* window = Open();
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->ReadOnly);
    EXPECT_TRUE(window->ReadOnlyTimer.isActive());
    window->Select(1);
    // The fill has just enabled Level, so finding it disabled shows the sweep ran afterwards.
    EXPECT_FALSE(window->Level->isEnabled());
    window->Level->setEnabled(true);
    // Calls the timer's handler directly rather than waiting for it, after the input was enabled
    // outside a fill.
    window->ReadOnlyTimerTimer();
    EXPECT_FALSE(window->Level->isEnabled());
}

TEST_F(UnitWindowFrameTest, ARemoteLockOutNamesTheMachineAndUserWhenKnown)
{
    TStubWindow* window = Open();
    ASSERT_NE(window, nullptr);
    const struct {
        QByteArray Machine, User;
        QString Text;
    } cases[] = {
        {"STUDIO-PC", "anna",
            "STUDIO-PC\\anna is configuring this unit. You will not be able to modify any settings."},
        {"", "anna", "Another user is configuring this unit. You will not be able to modify any settings."},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so the list must hold exactly that case's one text.
        Boxes.clear();
        unit->SetLockedByMachine(c.Machine);
        unit->SetLockedByUser(c.User);
        // Detection starts the lock-out timer; the message comes from the timer's handler, called
        // by hand below, which also stops the timer. With the machine name empty, the text stays
        // anonymous although the user is known.
        window->RemoteLockDetected();
        EXPECT_TRUE(window->ReadOnlyTimer.isActive());
        ASSERT_TRUE(window->tmrUnitLockOut.isActive());
        window->tmrUnitLockOutTimer();
        EXPECT_FALSE(window->tmrUnitLockOut.isActive());
        EXPECT_EQ(Boxes, QStringList{c.Text});
    }
}

} // namespace
