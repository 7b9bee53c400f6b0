// A rack's own name: the name its control card reports labels the unit (its
// node, the profile and the log), whether it was set at the rack or typed into the
// rack's window and applied. The rack is added and polled over the
// program's sockets, a fake rack on the test's own network behind it.
#include "Fake_Kova_Rack.h"
#include "Kova_Polled_Rack.h"
#include "Unit_Menu_Test_Support.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "stores/Log_Object_Global.h"
#include "kova_window/Kova_Render_Image.h"
#include "kova_window/Kova_Unit_Windows.h"
#include "kova_window/Kova_Window.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMouseEvent>
#include <QTabWidget>
#include <gtest/gtest.h>
#include <utility>

namespace {

// The unit name field of the control card's block as the rack sends it.
constexpr int UnitNameAt = 9 + 70;
constexpr int UnitNameLength = 20;
constexpr int RackAddressAt = 9 + 24;

QByteArray ProfileText()
{
    QFile f(TXML_Configuration::ProfileFileName());
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct ProfileSaveCounter {
    int Count = 0;
    ProfileSaveCounter() { SetScheduleProfileSaveHandler([this] { ++Count; }); }
    ~ProfileSaveCounter() { SetScheduleProfileSaveHandler({}); }
};

// The data folder the program reads is this test's own while it lives.
struct ScopedDataFolderCache {
    ScopedDataFolderCache() { ResetDataFolderCache(); }
    ~ScopedDataFolderCache() { ResetDataFolderCache(); }
};

TEST(KovaUnitName, TheRacksNameLabelsTheUnitAndAnAppliedNameComesBackFromTheRack)
{
    ScopedDataFolderCache dataFolder;
    TKovaPolledRack polled;
    ResetDataFolderCache();
    ASSERT_TRUE(polled.Session.ComputerMessage.isEmpty()) << polled.Session.ComputerMessage.constData();
    polled.Session.LoadProfile();
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair("10.86.0.1", "10.86.0.2", &error)) << error.constData();
    polled.Session.ComputerFactory()->GetComputer()->StopEmulator(); // the rack's port
    QMdiArea area;
    RegisterKovaWindows({ &area, {}, {}, {}, {} });
    TFakeUnit rackSocket("10.86.0.2", "Named Kova");
    ASSERT_TRUE(rackSocket.Bound());
    TFakeKovaRack rack;
    QByteArray rackName; // what the control card reports
    rack.EditConfigurationReply = [&rackName](int slot, QByteArray& reply) {
        if (slot != 9 || reply.size() < UnitNameAt + UnitNameLength)
            return;
        reply.replace(UnitNameAt, UnitNameLength, rackName.leftJustified(UnitNameLength, '\0', true));
        // The rack's own address in its control card's block (the
        // emulator's is a loopback one, which a commit refuses).
        reply.replace(RackAddressAt, 4, QByteArray::fromHex("0A560002"));
    };
    rack.Serve(rackSocket);
    ProfileSaveCounter saves;
    ASSERT_TRUE(polled.Add("10.86.0.2", nullptr, error)) << error.constData();
    TKova& kova = *polled.Unit;
    ASSERT_TRUE(polled.RunUntil([&] { return polled.Configured({ 9 }); }));
    // An empty name leaves the label as it is.
    const QByteArray firstLabel = kova.ShortDescription();
    EXPECT_EQ(firstLabel, "10.86.0.2 CODEC");

    // Named at the rack: the next reading of the control card labels the
    // unit, and the profile is saved with it.
    rackName = "Studio Rack";
    saves.Count = 0;
    kova.OpenView(); // reads every card again
    auto* form = qobject_cast<TKova_Form*>(TUnit_Window_Frame::OpenFor(kova));
    ASSERT_NE(form, nullptr);
    QStringList boxes;
    form->ShowBox = [&boxes](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
        boxes.append(text);
        return QMessageBox::Yes;
    };
    ASSERT_TRUE(polled.RunUntil([&] { return kova.ShortDescription() == "Studio Rack"; }))
        << kova.ShortDescription().constData();
    EXPECT_EQ(kova.ReceivedUnitName, "Studio Rack");
    EXPECT_EQ(saves.Count, 1) << "once, when the label changed";
    polled.Session.SaveProfile(0, 0, 1024, 768);
    EXPECT_TRUE(ProfileText().contains("Studio Rack"));
    EXPECT_FALSE(ProfileText().contains(firstLabel));

    // Typed into the window's "Unit Name" box and applied with the control
    // card's configure button: the rack takes it, and its next reply brings
    // it back as the label.
    form->SelectSlot(9);
    auto* name = form->findChild<QLineEdit*>(QStringLiteral("edtUnitName"));
    ASSERT_NE(name, nullptr);
    // The tab that holds it, chosen.
    for (QWidget* w = name; w && w != form; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr))
            if (tabs->indexOf(w) >= 0)
                tabs->setCurrentWidget(w);
    ASSERT_TRUE(name->isVisibleTo(form) && name->isEnabled());
    EXPECT_EQ(name->text(), "Studio Rack");
    name->setText(QStringLiteral("Control Room"));
    TRenderImage_Button* configure = form->FrontPanel()->SlotButton(9, true);
    ASSERT_NE(configure, nullptr);
    rackSocket.Requests.clear();
    // The rack keeps the name it is sent.
    rackSocket.ReplyHooks[5] = [&rackName](const QByteArray& frame) {
        if (frame.size() >= UnitNameAt + UnitNameLength && quint8(frame[8]) == 9)
            rackName = frame.mid(UnitNameAt, UnitNameLength).split('\0').front();
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), configure->mapToGlobal(QPointF(5, 5)), Qt::LeftButton,
        Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(configure, &press);
    EXPECT_TRUE(boxes.contains("Changing the unit name should only be done when absolutely necessary as it effects "
                               "many areas including Logging, Alarms etc. Continue?"))
        << boxes.join('|').toStdString();
    EXPECT_EQ(rackName, "Control Room");
    ASSERT_TRUE(polled.RunUntil([&] { return kova.ShortDescription() == "Control Room"; }))
        << kova.ShortDescription().constData();
    EXPECT_EQ(kova.ReceivedUnitName, "Control Room");
    polled.Session.SaveProfile(0, 0, 1024, 768);
    EXPECT_TRUE(ProfileText().contains("Control Room"));

    // The rack falls silent: the program's own log record names it so.
    rack.SetSilent(rackSocket, true);
    TLog& log = *polled.Session.EventLog();
    const int before = log.Count();
    ASSERT_TRUE(polled.RunUntil([&] { return log.Count() > before; }));
    EXPECT_EQ(log.Record(log.Count() - 1).Description.Text(), "Connection Lost");
    EXPECT_EQ(log.Record(log.Count() - 1).Source.Text(), "Control Room");

    kova.CloseView();
    UnregisterKovaWindows();
}

// A rename from the unit menu writes the new name into the control card's
// record. A read of that record sent before the write, which the rack
// answers only after the write arrived, holds the old name: it is not taken
// (the label keeps the new name) and the record is read again.
TEST(KovaUnitName, AControlCardReadAnsweredAfterARenameWasWrittenLeavesTheNewName)
{
    TKovaPolledRack polled;
    ASSERT_TRUE(polled.Session.ComputerMessage.isEmpty()) << polled.Session.ComputerMessage.constData();
    polled.Session.LoadProfile();
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair("10.86.1.1", "10.86.1.2", &error)) << error.constData();
    polled.Session.ComputerFactory()->GetComputer()->StopEmulator(); // the rack's port
    TFakeUnit rackSocket("10.86.1.2", "Renamed Kova");
    ASSERT_TRUE(rackSocket.Bound());
    TFakeKovaRack rack;
    QByteArray rackName = "Studio Rack";
    rack.EditConfigurationReply = [&rackName](int slot, QByteArray& reply) {
        if (slot == 9 && reply.size() >= UnitNameAt + UnitNameLength)
            reply.replace(UnitNameAt, UnitNameLength, rackName.leftJustified(UnitNameLength, '\0', true));
    };
    rack.Serve(rackSocket);
    ASSERT_TRUE(polled.Add("10.86.1.2", nullptr, error)) << error.constData();
    TKova& kova = *polled.Unit;
    ASSERT_TRUE(polled.RunUntil([&] { return polled.Configured({ 9 }) && kova.ShortDescription() == "Studio Rack"; }))
        << kova.ShortDescription().constData();
    ASSERT_TRUE(kova.HasFeature(9, 56));

    // The next answer for the control card waits for the rack's next write.
    bool holdNext = true;
    QByteArray held;
    int controlCardReads = 0;
    rackSocket.ReplyHooks[3] = [&](const QByteArray& frame) {
        const QByteArray reply = rack.Answer(frame);
        if (frame.size() > 8 && quint8(frame[8]) == 9) {
            ++controlCardReads;
            if (std::exchange(holdNext, false)) {
                held = reply;
                return;
            }
        }
        if (!reply.isEmpty())
            rackSocket.Send(reply);
    };
    rackSocket.ReplyHooks[5] = [&](const QByteArray& frame) {
        if (frame.size() >= UnitNameAt + UnitNameLength && quint8(frame[8]) == 9)
            rackName = frame.mid(UnitNameAt, UnitNameLength).split('\0').front();
        if (!held.isEmpty())
            rackSocket.Send(std::exchange(held, QByteArray()));
    };
    kova.RequestSlotConfiguration(9);
    ASSERT_TRUE(polled.RunUntil([&] { return !held.isEmpty(); }, 20));

    const TUser_Type level = CurrentUserLevel;
    CurrentUserLevel = utAdmin;
    ScriptedHost host;
    host.Inputs = { "Control Room" };
    RunCaption(kova, "Rename...", host);
    CurrentUserLevel = level;
    ASSERT_EQ(kova.ShortDescription(), "Control Room") << host.LastText().constData();
    const int reads = controlCardReads;
    // The write reaches the rack, which then sends the held answer.
    ASSERT_TRUE(polled.RunUntil([&] { return held.isEmpty(); }, 10));
    EXPECT_EQ(rackName, "Control Room");
    polled.RunUntil([] { return false; }, 2); // the held answer arrives
    EXPECT_EQ(kova.ShortDescription(), "Control Room");
    EXPECT_TRUE(polled.RunUntil([&] { return controlCardReads > reads && kova.ReceivedUnitName == "Control Room"; }, 40))
        << "the control card's record is read again; the rack names it " << kova.ReceivedUnitName.constData();
    EXPECT_EQ(kova.ShortDescription(), "Control Room");
}

} // namespace
