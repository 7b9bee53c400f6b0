// The six models in the tree (type codes, node sizes, texts, display names)
// and the unit's side of its web windows: the desktop browser when the
// embedded one is off, the two-window limit, ViewOpen, the close of every
// window, the captions and the windows of a unit being freed.
#include "Ombrell_Fixture.h"

#include "settings/KCS_Global.h"
#include "settings/Unit_Class_Table.h"
#include "util/Console.h"

#include <QSize>
#include <gtest/gtest.h>

#include <memory>

using namespace Ombrell;

namespace {

// Connected with a known serial, so the unit can open its view.
template <class Model>
void Connect(TCapturing<Model>& unit, const QByteArray& address, const QByteArray& serial)
{
    // The templated helper serves different models, such as the Ferrowick and the Zenthar. Without
    // the serial, names would show "Not Available" in its place.
    unit.Open(address);
    unit.SetSerialNumber(serial);
    unit.SetConnectionState(TAbstractQelUnit::csConnected);
}

TEST(OmbrellModels, EachModelHasItsTypeTextCodeAndPictures)
{
    const struct {
        TQelUnitType Type;
        const char* Text;
        const char* Code;
        const char* Full;
        const char* BasicMinor;
    } cases[] = {
        { utZentharNG, "Zenthar Ombrell", "ZTHR", "Ombrell/Zenthar/Zenthar_Ombrell_ICO.bmp",
            "Ombrell/Zenthar/Rack/Zenthar_Ombrell_Minor_Alarm_Rack_ICO.bmp" },
        { utFerrowick, "Ferrowick", "FRWIK", "Ombrell/Ferrowick/Ferrowick_ICO.bmp",
            "Ombrell/Ferrowick/Rack/Ferrowick_Minor_Alarm_Rack_ICO.bmp" },
        { utPewtraStreamIn, "Pewtra In", "PSI", "Ombrell/Pewtra/StreamIn/Pewtra_In_ICO.bmp",
            "Ombrell/Pewtra/StreamIn/Rack/Pewtra_In_Minor_Alarm_Rack_ICO.bmp" },
        { utPewtraStreamOut, "Pewtra Out", "PSO", "Ombrell/Pewtra/StreamOut/Pewtra_Out_ICO.bmp",
            "Ombrell/Pewtra/StreamOut/Rack/Pewtra_Out_Minor_Alarm_Rack_ICO.bmp" },
        { utKovaAoIP, "Kova AoIP Card", "KOVAAOIP", "Ombrell/AoIP/AoIP_ICO.bmp",
            "Ombrell/AoIP/Rack/AoIP_Minor_Alarm_Rack_ICO.bmp" },
        { utBraidcaster, "Braidcaster", "BRAIDCASTER", "Ombrell/Braidcaster/Braidcaster_ICO.bmp",
            "Ombrell/Braidcaster/Rack/Braidcaster_Minor_Alarm_Rack_ICO.bmp" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        // Create hands back an owning pointer to the abstract type, so unique_ptr frees the unit
        // at the end of each pass. The qobject_cast below only gives a second view of the same
        // object and yields null if the class table made something that is no TOmbrell.
        std::unique_ptr<TAbstractQelUnit> made(FindUnitClass(c.Type)->Create(nullptr));
        auto* unit = qobject_cast<TOmbrell*>(made.get());
        ASSERT_NE(unit, nullptr);
        EXPECT_EQ(unit->QelUnitType(), c.Type);
        EXPECT_EQ(unit->ModelText, c.Text);
        EXPECT_EQ(TOmbrell::TypeCode(c.Type), c.Code);
        EXPECT_EQ(unit->GetFullBitmap(), c.Full);
        EXPECT_EQ(unit->GetBasicMinorBitmap(), c.BasicMinor);
        // The basic view has no alert picture of its own: it shares the minor alarm file, so the
        // same column is compared twice.
        EXPECT_EQ(unit->GetBasicAlertBitmap(), c.BasicMinor);
        EXPECT_EQ(unit->GetClassTag(), 0);
    }
    // A type outside the six models has no code and yields an empty text.
    EXPECT_TRUE(TOmbrell::TypeCode(utKova).isEmpty());
}

TEST(OmbrellNode, SizesAndTextPlacesFollowTheModel)
{
    // Declared before the units, so it is destroyed after them.
    ScopedUnitSinks sinks;
    TCapturing<TZentharNG> zenthar;
    TCapturing<TPewtraIn> pewtra;
    TCapturing<TBraidcaster> braidcaster;
    const struct {
        TOmbrell* Unit;
        QSize Basic, Full;
        int AddressY, StatusTop;
        QByteArray AddressText;
    } cases[] = {
        { &zenthar, { 148, 44 }, { 262, 100 }, 15, 50, "10.0.0.7" },
        { &pewtra, { 148, 29 }, { 262, 114 }, 2, 64, "IP: 10.0.0.7" },
        { &braidcaster, { 148, 44 }, { 262, 114 }, 15, 64, "10.0.0.7" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Unit->ModelText.constData());
        c.Unit->SetIPAddress("10.0.0.7");
        c.Unit->SetBasicView(true);
        EXPECT_EQ(QSize(c.Unit->Width(), c.Unit->Height()), c.Basic);
        QList<TNodeMark> marks = c.Unit->NodeMarks();
        ASSERT_EQ(marks.size(), 2);
        EXPECT_EQ(marks[0].Text, c.AddressText);
        EXPECT_EQ(marks[0].Y, c.AddressY);
        EXPECT_EQ(marks[0].Align, TNodeMark::AlignRight);
        EXPECT_EQ(marks[0].X, 6);
        EXPECT_EQ(marks[0].Colour, 0xFF0000FFu);
        EXPECT_EQ(marks[1].Text, "10.0.0.7 CODEC");
        c.Unit->SetBasicView(false);
        EXPECT_EQ(QSize(c.Unit->Width(), c.Unit->Height()), c.Full);
        // The marks must be fetched again after the view changes, because the basic view has two
        // and the full view three.
        marks = c.Unit->NodeMarks();
        ASSERT_EQ(marks.size(), 3);
        for (int i = 0; i < 3; ++i) {
            // The full view's lines are 15 apart from StatusTop: 50, 65 and 80 on the Zenthar, 64,
            // 79 and 94 on the two taller nodes.
            EXPECT_EQ(marks[i].Y, c.StatusTop + 15 * i);
            EXPECT_EQ(marks[i].Align, TNodeMark::AlignCentre);
            EXPECT_EQ(marks[i].PointSize, 8);
        }
    }
}

TEST(OmbrellNode, DisplayNamesCarryTheInterfaceLabelAndTheTypeCode)
{
    ScopedUnitSinks sinks;
    TCapturing<TZentharNG> zenthar;
    zenthar.Open("10.0.0.7");
    // Even when the label is asked for, none appears yet, as no status reply has told the unit its
    // interfaces.
    EXPECT_EQ(zenthar.GetDisplayName(true), "10.0.0.7 (Not Available - ZTHR)");
    zenthar.SetSerialNumber("H123456789");
    TStatusFields fields;
    fields.Interfaces[0] = "192.168.1.4";
    fields.Interfaces[1] = "10.0.0.7";
    Deliver(zenthar, Frame(2, StatusPayload(fields)));
    EXPECT_EQ(zenthar.GetDisplayName(true), "ETH1: 10.0.0.7 (H123456789 - ZTHR)");
    EXPECT_EQ(zenthar.GetDisplayName(false), "10.0.0.7 (H123456789 - ZTHR)");
    EXPECT_EQ(zenthar.GetInterfaceLabel("192.168.1.4"), "ETH0: 192.168.1.4");
    // An address found on no interface comes back unchanged, without a label.
    EXPECT_EQ(zenthar.GetInterfaceLabel("10.9.9.9"), "10.9.9.9");
    // The full view's second line, and the Pewtra's without the label.
    zenthar.SetBasicView(false);
    EXPECT_EQ(zenthar.NodeMarks()[1].Text, "ETH1: 10.0.0.7 (H123456789 - ZTHR)");

    TCapturing<TBraidcaster> braidcaster;
    braidcaster.Open("10.0.0.7");
    EXPECT_EQ(braidcaster.GetDisplayName(true), "10.0.0.7 (Not Available - BRAIDCASTER)");
    TCapturing<TPewtraOut> pewtra;
    pewtra.Open("10.0.0.7");
    pewtra.SetSerialNumber("PR1");
    // The same interfaces are delivered as to the Zenthar, so ETH1 could be matched here too; its
    // absence below is the model's choice and not a lack of data.
    Deliver(pewtra, Frame(2, StatusPayload(fields)));
    pewtra.SetBasicView(false);
    EXPECT_EQ(pewtra.NodeMarks()[1].Text, "10.0.0.7 (PR1 - PSO)");
}

TEST(OmbrellNode, TheTextGroundIsLightGreenWhileTheUnitReportsAConnection)
{
    ScopedUnitSinks sinks;
    TCapturing<TFerrowick> unit;
    Connect(unit, "10.0.0.7", "J1");
    unit.SetBasicView(false);
    // The order alternates between green and white (2, 1, 3, 0), so each reply has to change the
    // ground left by the one before it. A unit that ignored a reply would fail on the next check.
    for (const auto& [state, ground] : { std::pair { 2, 0xFF8FFF8Fu }, std::pair { 1, 0xFFFFFFFFu },
             std::pair { 3, 0xFF8FFF8Fu }, std::pair { 0, 0xFFFFFFFFu } }) {
        SCOPED_TRACE(state);
        Deliver(unit, Frame(42, QByteArray(1, char(state))));
        for (const TNodeMark& mark : unit.NodeMarks())
            EXPECT_EQ(mark.Ground, ground);
    }
}

// Each web test starts with a connected Zenthar named "Studio 3" with serial H123456789, the two
// parts a window caption is built from.
class OmbrellWeb : public ::testing::Test {
protected:
    OmbrellWeb()
    {
        Connect(unit, "10.0.0.7", "H123456789");
        unit.SetShortDescription("Studio 3");
    }
    // The setting is not a member and would outlast the fixture, so it is switched off again for
    // the tests that follow.
    ~OmbrellWeb() override { EmbeddedBrowser = false; }
    ScopedUnitSinks sinks;
    FakeWebHooks hooks;
    TSilentMenuHost menuHost;
    // Kept last, so the unit is destroyed first, while the hooks and the menu host it was used
    // with still exist.
    TCapturing<TZentharNG> unit;
};

TEST_F(OmbrellWeb, WithTheEmbeddedBrowserOffTheDesktopBrowserOpensTheUnit)
{
    EmbeddedBrowser = false;
    unit.CreateUnitWindow();
    unit.RunModelMenuItem(TOmbrell::OpenFreeViewCaption, menuHost);
    // One address from each route: the unit window and the free view menu item both end at the
    // same page.
    EXPECT_EQ(hooks.Urls, (QList<QByteArray> { "https://10.0.0.7", "https://10.0.0.7" }));
    EXPECT_TRUE(hooks.Windows.empty());
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_FALSE(unit.IsViewOpen());
}

// With the option on but no window to be made, the page goes to the
// desktop's browser and the unit's view does not count as open (a lock
// query is not answered as viewed).
TEST_F(OmbrellWeb, WithoutAnEmbeddedBrowserTheViewDoesNotCountAsOpen)
{
    EmbeddedBrowser = true;
    hooks.NoBrowser = true;
    unit.CreateUnitWindow();
    unit.RunModelMenuItem(TOmbrell::OpenFreeViewCaption, menuHost);
    EXPECT_EQ(hooks.Urls, (QList<QByteArray> { "https://10.0.0.7", "https://10.0.0.7" }));
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_FALSE(unit.IsViewOpen());
}

// Neither an embedded nor a desktop browser, with the option on: the
// console says the page could not be opened and why.
TEST_F(OmbrellWeb, WithNeitherBrowserTheConsoleSaysTheBuildHasNoEmbeddedOne)
{
    EmbeddedBrowser = true;
    hooks.NoBrowser = true;
    hooks.NoDesktopBrowser = true;
    // The console may already hold lines from earlier, so only those added from here on are
    // searched.
    const qsizetype from = Console().Lines().size();
    unit.CreateUnitWindow();
    // The hook records the address even though no browser opens it, which shows that the desktop
    // was tried before the message was written.
    EXPECT_EQ(hooks.Urls, QList<QByteArray> { "https://10.0.0.7" });
    EXPECT_TRUE(Console().Lines().mid(from).join('\n').contains(
        "Ombrell 10.0.0.7: no desktop browser opened https://10.0.0.7, and this build has no embedded browser for "
        "the EmbeddedBrowser setting"))
        << Console().Lines().mid(from).join('\n').constData();
    EXPECT_FALSE(unit.IsViewOpen());
}

TEST_F(OmbrellWeb, AtMostTwoWindowsAndViewOpenUntilTheLastCloses)
{
    EmbeddedBrowser = true;
    // This makes the ordinary window, the one that marks the view as open; OpenWebWindow(true)
    // makes free ones.
    unit.CreateUnitWindow();
    EXPECT_TRUE(unit.IsViewOpen());
    unit.OpenWebWindow(true);
    unit.OpenWebWindow(true); // a third is refused silently
    // Three requests leave two windows. The check is an ASSERT because the lines below index both
    // entries.
    ASSERT_EQ(hooks.Windows.size(), 2u);
    EXPECT_FALSE(hooks.Windows[0]->Free);
    EXPECT_TRUE(hooks.Windows[1]->Free);
    EXPECT_EQ(hooks.Windows[0]->Caption, "Studio 3 - H123456789");
    hooks.Windows[0]->Close();
    // Closing the ordinary window does not end the view while the free one remains; only when the
    // list runs empty does IsViewOpen turn false.
    EXPECT_TRUE(unit.IsViewOpen());
    EXPECT_EQ(unit.WebWindows.size(), 1);
    hooks.Windows[1]->Close();
    EXPECT_FALSE(unit.IsViewOpen());
    // One restore is counted for each window closed.
    EXPECT_EQ(hooks.Restores, 2);
}

TEST_F(OmbrellWeb, CloseViewClosesEveryWindowAlsoASingleFreeOne)
{
    EmbeddedBrowser = true;
    unit.RunModelMenuItem(TOmbrell::OpenFreeViewCaption, menuHost);
    ASSERT_EQ(unit.WebWindows.size(), 1);
    // A free window on its own does not mark the view as open. CloseView therefore has to go by
    // the window list: if it stopped at IsViewOpen, this window would stay.
    EXPECT_FALSE(unit.IsViewOpen());
    // Set by hand so that the check below can show CloseView also ends the busy state.
    unit.SetBusy(true);
    unit.CloseView();
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    // The hooks still hold the window after the unit has dropped it from its list, so its closing
    // mark can be read here.
    EXPECT_TRUE(hooks.Windows[0]->IsClosing);
    EXPECT_FALSE(unit.GetBusy());
    // Two windows close in one batch.
    unit.CreateUnitWindow();
    unit.OpenWebWindow(true);
    // The first CloseView may have counted a batch already, so the difference is what is compared.
    const int before = hooks.Batches;
    unit.CloseView();
    EXPECT_EQ(hooks.Batches, before + 1);
    EXPECT_TRUE(unit.WebWindows.isEmpty());
    EXPECT_FALSE(unit.IsViewOpen());
}

TEST_F(OmbrellWeb, CaptionsFollowRenamesAndStatusReplies)
{
    EmbeddedBrowser = true;
    unit.CreateUnitWindow();
    unit.OpenWebWindow(true);
    Deliver(unit, Frame(3, MaskPayload({ 7 }, {}, {}))); // the rename sends the unit's block back
    unit.SetShortDescription("Studio 4");
    unit.DescriptionChanged();
    // The rename as a whole sends the mask block exactly once, even with two windows to retitle.
    EXPECT_EQ(unit.Count(SetAlarmMasksType), 1);
    for (const auto& window : hooks.Windows)
        EXPECT_EQ(window->Caption, "Studio 4 - H123456789");
    // A name arriving in a status reply replaces the one set locally, and the captions of open
    // windows follow; the serial part stays.
    Deliver(unit, Frame(2, StatusPayload({ "Booth" })));
    for (const auto& window : hooks.Windows)
        EXPECT_EQ(window->Caption, "Booth - H123456789");
}

TEST_F(OmbrellWeb, AUnitBeingFreedHandsItsWindowsOver)
{
    EmbeddedBrowser = true;
    // A second unit on the heap can be freed in mid-test, while the fixture and its hooks live on.
    // The fixture's own unit opens nothing here, so the hooks hold just this unit's two windows.
    auto gone = std::make_unique<TCapturing<TZentharNG>>();
    Connect(*gone, "10.0.0.9", "H2");
    gone->CreateUnitWindow();
    gone->OpenWebWindow(true);
    gone.reset();
    EXPECT_EQ(hooks.Released, 2);
    // The windows outlive their unit, so each must have let go of its pointer; otherwise a later
    // use would reach a destroyed object.
    for (const auto& window : hooks.Windows)
        EXPECT_EQ(window->Unit, nullptr);
}

} // namespace
