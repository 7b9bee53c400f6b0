// The render engine window, its painters, the branch chooser and the
// Family Tree window (offscreen).
#include "ui/hierarchy/Branch_Bitmap_Select_Form.h"
#include "Hierarchy_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "kova/Kova_Object.h"
#include "ui/hierarchy/Kova_View_MDIChild_Form.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "Test_Environment.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <gtest/gtest.h>

namespace {

// Fixture for tests that paint or open real windows. Pictures go to a temporary data folder, and
// the operator's dialogs are replaced so that no test waits for input.
class EngineTest : public ::testing::Test {
protected:
    EngineTest()
    {
        ResetDataFolderCache();
        // QImage::save does not create folders, so the target must exist before a picture is
        // written.
        QDir().mkpath(folders.DataFolder() + "Graphics");
    }
    ~EngineTest() override { ResetDataFolderCache(); }
    // JPEG loses some colour accuracy, so tests with these pictures compare a channel with a
    // threshold and not an exact colour.
    void WriteJpeg(const QString& name, int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        image.save(folders.DataFolder() + "Graphics/" + name, "JPEG");
    }
    // An engine of 400 x 300 with a branch factory.
    struct Window {
        // The link is made in both directions: the factory needs the model to register its
        // branches, and the model needs the factory to reach them for clean-up and design mode.
        Window()
        {
            engine.resize(400, 300);
            factory.Init(&engine.Model());
            engine.Model().SetBranchFactory(&factory);
        }
        // The position is set after Init because Init places the branch itself and would overwrite
        // it.
        TBranchObj* Branch(const QByteArray& prefix, int left, int top)
        {
            TBranchObj* b = factory.CreateBranch(1);
            b->Init(&factory, 1, prefix);
            b->SetPosition(left, top);
            return b;
        }
        TBranch_Factory factory; // outlives the engine's clean-up
        THierarchical_Render_Engine engine;
    };
    TempProgramFolders folders;
    ScopedBranchUi ui;
};

TEST_F(EngineTest, CreationSetsTimerAndCanvas)
{
    // Must stand before the engine is created, since the timer takes its interval at that moment.
    ScopedTickRate rate(40);
    THierarchical_Render_Engine engine;
    EXPECT_TRUE(engine.Timer().isActive());
    EXPECT_EQ(engine.Timer().interval(), 40);
    EXPECT_EQ(engine.Canvas().width(), 1856);
    EXPECT_EQ(engine.Canvas().height(), 1456);
    engine.SetCanvasWidth(100);
    engine.SetCanvasHeight(50);
    engine.PaintCanvas();
    // The canvas is 256 pixels larger than the set size in each direction: 100 + 256 = 356 and 50
    // + 256 = 306.
    EXPECT_EQ(engine.Canvas().width(), 356);
    EXPECT_EQ(engine.Canvas().height(), 306);
}

TEST_F(EngineTest, PaintDrawsBranchesWithTheirPicturesAndMarksThem)
{
    // The two pictures differ in size as well as colour. The standard one gives the box its 80 x
    // 40, and the smaller critical one must not shrink it.
    WriteJpeg("Box_Standard.jpg", 80, 40, Qt::blue);
    WriteJpeg("Box_Critical.jpg", 20, 10, Qt::red);
    Window w;
    TBranchObj* b = w.Branch("Box", 10, 10);
    b->SetShortDescription("Box one");
    THierarchical_Render_Engine& engine = w.engine;
    EXPECT_EQ(b->Width(), 80); // the picture's size
    EXPECT_EQ(b->Height(), 40);
    engine.PaintCanvas();
    EXPECT_TRUE(b->DrawnInView());
    // The point lies 5 pixels inside the box, clear of its edge and of the description text.
    const QColor inside = engine.Canvas().pixelColor(15, 15);
    EXPECT_GT(inside.blue(), 200);
    // Critical: the critical picture stretched to the box.
    b->SetAlarmState(7);
    engine.PaintCanvas();
    EXPECT_GT(engine.Canvas().pixelColor(15, 15).red(), 200);
}

TEST_F(EngineTest, TopLevelKovaUnitsAndTheComputerAreDrawnWithTheirTexts)
{
    // Pictures of one colour each: the full panel green, the basic one
    // yellow, the in-band mark magenta, the computer cyan.
    const auto picture = [&](const QString& name, int w, int h, QColor colour) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        // BMP keeps colours exactly, which the comparisons with whole colours below depend on. A
        // failed assertion here leaves only the lambda, but the test is still marked as failed.
        ASSERT_TRUE(image.save(folders.DataFolder() + "Graphics/" + name, "BMP"));
    };
    // Both pictures of a pair have the same colour, so the checks hold whichever of the two the
    // unit's status selects.
    picture("Kova Front Panel - 238x87.bmp", 238, 87, Qt::green);
    picture("Kova Front Panel - Search - 238x87.bmp", 238, 87, Qt::green);
    picture("Kova Front Panel - 148x42.bmp", 148, 42, Qt::yellow);
    picture("Kova Front Panel - Unavailable - 148x42.bmp", 148, 42, Qt::yellow);
    picture("Inband Icon - Next Tx - 32x32.bmp", 32, 32, Qt::magenta);
    picture("Computer - 32x32.bmp", 32, 32, Qt::cyan);

    TUnit_Factory units;
    THierarchical_Render_Engine engine;
    engine.resize(1200, 700);
    units.SetRenderEngine(&engine.Model());
    engine.Model().SetUnitFactory(&units);
    TComputer computer;
    computer.SetBounds(1000, 10, 100, 100);
    engine.Model().AddNode(&computer);
    engine.Model().SetRootNode(&computer);
    QList<TKova*> racks;
    for (int i = 0; i < 5; ++i) {
        auto* kova = qobject_cast<TKova*>(units.CreateUnit(utKova));
        ASSERT_NE(kova, nullptr);
        kova->SetIPAddress("127.0.0." + QByteArray::number(i + 1));
        kova->SetShortDescription("Rack " + QByteArray::number(i + 1));
        // Three racks to a row: rack index 4 lands at 10 + 300 * 1 = 310 and 150 + 200 * 1 = 350.
        // The size is passed as 0 because the view decides it: 262 x 140 for the full panel and
        // 148 x 42 for the basic one.
        kova->SetBounds(10 + 300 * (i % 3), 150 + 200 * (i / 3), 0, 0);
        kova->SetBasicView(i == 4);
        racks.append(kova);
    }
    TKova_MCU_Configuration mcu; // takes in-band presets
    // Only the first rack gets a configuration, which leaves the second as the counter-check for
    // the mark at the end.
    racks[0]->Model().StoreConfiguration(9, mcu);
    engine.PaintCanvas();
    const QImage& canvas = engine.Canvas();
    EXPECT_TRUE(computer.DrawnInView());
    // The 32-pixel icon is centred in the width of 100, so it starts (100 - 32) / 2 = 34 pixels in
    // and 10 pixels down. Another 5 pixels lead safely into its area.
    EXPECT_EQ(canvas.pixelColor(1000 + 34 + 5, 10 + 10 + 5), QColor(Qt::cyan));
    // Where the strokes of a text fall depends on the font, so one matching pixel in the area
    // counts as proof of the text. QRect's bottom and right are the last row and column inside it,
    // hence the inclusive loops.
    const auto anyPixel = [&](QRect area, const std::function<bool(QColor)>& wanted) {
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (wanted(canvas.pixelColor(x, y)))
                    return true;
        return false;
    };
    // The limits leave room for smoothed letter edges, which are not pure black or pure blue.
    const auto dark = [](QColor c) { return c.red() < 80 && c.green() < 80 && c.blue() < 80; };
    const auto blue = [](QColor c) { return c.blue() > 150 && c.red() < 80 && c.green() < 80; };
    for (TKova* kova : racks) {
        // All racks share the checks below, so a failure needs the name to show which one it was.
        SCOPED_TRACE(kova->ShortDescription().constData());
        EXPECT_TRUE(kova->DrawnInView());
        const int l = kova->Left();
        const int t = kova->Top();
        if (kova->BasicView()) {
            EXPECT_EQ(QSize(kova->Width(), kova->Height()), QSize(148, 42));
            EXPECT_EQ(canvas.pixelColor(l + 3, t + 30), QColor(Qt::yellow));
            // "IP: ..." and the name in blue at the right edge.
            EXPECT_TRUE(anyPixel(QRect(l + 60, t + 4, 82, 14), blue));
            EXPECT_TRUE(anyPixel(QRect(l + 60, t + 24, 82, 14), blue));
        } else {
            EXPECT_EQ(QSize(kova->Width(), kova->Height()), QSize(262, 140));
            EXPECT_EQ(canvas.pixelColor(l + 5, t + 5), QColor(Qt::green));
            // Status, address and name below the panel, in black.
            EXPECT_TRUE(anyPixel(QRect(l + 40, t + 105, 180, 12), dark));
            EXPECT_TRUE(anyPixel(QRect(l + 40, t + 120, 180, 12), dark));
        }
    }
    // The in-band preset mark in the bottom-right corner, 3 pixels in.
    EXPECT_EQ(canvas.pixelColor(racks[0]->Left() + 262 - 3 - 16, racks[0]->Top() + 140 - 3 - 16), QColor(Qt::magenta));
    // The point is the middle of the 32-pixel mark: 3 pixels of margin and half the mark, 16, in
    // from the right and bottom edges. A rack without in-band presets shows something else there.
    EXPECT_NE(canvas.pixelColor(racks[1]->Left() + 262 - 3 - 16, racks[1]->Top() + 140 - 3 - 16), QColor(Qt::magenta));
    units.RemoveAllUnits();
    // The computer is a local object that the engine does not own, so it is taken out before it
    // goes out of scope.
    engine.Model().RemoveNode(&computer);
}

TEST_F(EngineTest, MouseEventsReachTheNodes)
{
    Window w;
    TBranchObj* b = w.Branch("", 10, 10);
    THierarchical_Render_Engine& engine = w.engine;
    // Painting comes first because it marks the branch as drawn, and a press is matched against
    // the nodes in view.
    engine.PaintCanvas();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 20), QPointF(20, 20), Qt::LeftButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(&engine, &press);
    EXPECT_EQ(engine.Model().CurrentBranch(), b);
    EXPECT_TRUE(b->Selected());
}

TEST_F(EngineTest, DestroyingTheEngineLeavesNoDanglingBranchOrEngine)
{
    // Both factories are declared outside the block, so they outlive the engine and show what its
    // destructor leaves behind.
    TBranch_Factory factory;
    TUnit_Factory units;
    QPointer<TBranchObj> branch;
    {
        THierarchical_Render_Engine engine;
        factory.Init(&engine.Model());
        engine.Model().SetBranchFactory(&factory);
        units.SetRenderEngine(&engine.Model());
        engine.Model().SetUnitFactory(&units);
        branch = factory.CreateBranch(1);
        units.CreateUnit(utKova);
    }
    EXPECT_EQ(factory.GetCount(), 0);
    // QPointer turns null when its object is destroyed, so this shows that the branch itself was
    // freed and not just dropped from the table.
    EXPECT_TRUE(branch.isNull());
    EXPECT_EQ(units.RenderEngine(), nullptr);
    EXPECT_EQ(factory.Engine(), nullptr);
    units.RemoveAllUnits(); // no engine to reach any more
}

// The reverse order of destruction: the factory goes first and must take its branches out of the
// model and withdraw its pointer. The design mode it had passed on ends with it.
TEST_F(EngineTest, BranchFactoryFreedFirstTakesItsBranchesAlong)
{
    THierarchical_Render_Engine engine;
    {
        TBranch_Factory factory;
        factory.Init(&engine.Model());
        engine.Model().SetBranchFactory(&factory);
        factory.CreateBranch(1);
        factory.SetDesignMode(true);
        EXPECT_TRUE(engine.Model().DesignMode());
    }
    EXPECT_EQ(engine.Model().NodeCount(), 0);
    EXPECT_EQ(engine.Model().BranchFactory(), nullptr);
    EXPECT_FALSE(engine.Model().DesignMode());
}

TEST_F(EngineTest, BitmapChooserShowsWhichPicturesExist)
{
    WriteJpeg("Hall_Standard.jpg", 10, 10, Qt::white);
    WriteJpeg("Hall_Major.jpg", 10, 10, Qt::white);
    TBranch_Bitmap_Select_Form form;
    form.Setup("My hall", TBranchObj::AvailablePicturePrefixes(), "Hall");
    EXPECT_EQ(form.SelectedPrefix(), "Hall");
    EXPECT_TRUE(form.ckxStandard->isChecked());
    EXPECT_FALSE(form.ckxMinor->isChecked());
    EXPECT_TRUE(form.ckxMajor->isChecked());
    // The boxes only display which files exist; the operator cannot change them.
    EXPECT_FALSE(form.ckxStandard->isEnabled());
    form.cbxBitmapName->setCurrentIndex(0); // the empty entry
    EXPECT_FALSE(form.ckxStandard->isChecked());
}

// ---- Family Tree ---------------------------------------------------------------------------------

TEST(FamilyTree, GeometryAndBackground)
{
    TKova_View_MDIChild_Form form(QSize(1000, 800));
    // The size comes from the area passed in, 8 less in width and 100 less in height: 1000 x 800
    // gives 992 x 700.
    EXPECT_EQ(form.geometry(), QRect(0, 0, 992, 700));
    EXPECT_EQ(form.palette().color(QPalette::Window), QColor(0, 78, 152));
    form.SetPosition(0, 0, 996, 650);
    EXPECT_EQ(form.geometry(), QRect(0, 0, 996, 650));
}

TEST(FamilyTree, KeysRunTheMainWindowsCommands)
{
    TKova_View_MDIChild_Form form(QSize(1000, 800));
    QAction remove;
    int deletes = 0;
    QObject::connect(&remove, &QAction::triggered, [&] { ++deletes; });
    form.SetDeleteAction(&remove);
    int opens = 0;
    form.OnOpenSelected = [&] { ++opens; };
    const auto release = [&](Qt::KeyboardModifiers modifiers) {
        QKeyEvent event(QEvent::KeyRelease, Qt::Key_Delete, modifiers);
        QApplication::sendEvent(&form, &event);
    };
    // Delete together with Ctrl or Alt must not run the command, so the count stays at 0 until the
    // plain key.
    release(Qt::ControlModifier);
    release(Qt::AltModifier);
    EXPECT_EQ(deletes, 0);
    release(Qt::NoModifier);
    EXPECT_EQ(deletes, 1);
    // The key goes through the action, so disabling the action also disables the key.
    remove.setEnabled(false);
    release(Qt::NoModifier);
    EXPECT_EQ(deletes, 1);
    // Return works on the press, while Delete above works on the release.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&form, &enter);
    EXPECT_EQ(opens, 1);
}

TEST(FamilyTree, EngineFillsTheWindow)
{
    ScopedBranchUi ui;
    TKova_View_MDIChild_Form form(QSize(1000, 800));
    // Not deleted here: attaching makes the form its parent, and a Qt parent deletes its children.
    auto* engine = new THierarchical_Render_Engine;
    form.AttachEngine(engine);
    EXPECT_EQ(engine->parentWidget(), &form);
    EXPECT_EQ(form.Engine(), engine);
}

} // namespace
