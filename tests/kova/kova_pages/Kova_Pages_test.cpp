// The control card's status page and the card firmware page on a Kova
// unit: the page follows the status replies of an emulated rack and of
// replies delivered by hand, shows the preset state, and the firmware page
// sends the reprogram and force-card-type commands to a fake rack on the
// loopback, never from a read-only view.
#include "kova_window/Kova_Card_Firmware_Page.h"
#include "kova_window/Kova_MCU_Status_Page.h"
#include "ui/widgets/Status_Indicators.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QUdpSocket>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Stands in for the unit's window: routes the control card's status and
// the preset names to the page, and holds the front panel's selection.
class TPageView : public TKova_View {
public:
    // Not owned. It stays null until a test sets it, so both notifications below check it before
    // use.
    TKovaControlCardStatusPage* Page = nullptr;
    // Slot 9 is the control card's own slot in these tests. The firmware tests change this field
    // directly to move the selection.
    int Slot = 9;
    bool PhaseLock = false;
    int SelectedSlot() const override { return Slot; }
    void SelectSlot(int slot) override { Slot = slot; }
    bool PhaseLockOn() const override { return PhaseLock; }
    // Only the MCU panel is passed on; a status change for another panel leaves the page
    // untouched.
    void ShowStatus(TKova_Status_Panel panel, int) override
    {
        if (Page && panel == TKova_Status_Panel::MCU)
            Page->ShowMCUStatus();
    }
    void PresetNamesRetrievedChanged() override
    {
        if (Page)
            Page->ShowPresetName();
    }
};

// One status reply: the ten wire records, codec cards in slots 1-6, with the
// rack flags of slot 9.
void ApplyStatus(TKova& unit, quint8 rackFlags)
{
    // Ten records of 20 bytes each, so the record of slot n starts at offset n * 20. Bytes not set
    // below stay zero, which means a value such as the frame temperature cannot come from this
    // reply.
    QByteArray payload(200, '\0');
    for (int slot = 0; slot < 10; ++slot) {
        payload[slot * 20] = char(slot);
        payload[slot * 20 + 1] = char(slot == 7 || slot == 8 ? 0 : 0xFF);
        payload[slot * 20 + 2] = char(slot >= 1 && slot <= 6 ? 3 : 0);
    }
    // Byte 4 of slot 9's record, offset 184. The tests show 0x08 driving the fan lamp, 0x40 the
    // backup lamp, and the five bits of 0x37 the critical, major, minor and two PSU lamps
    // together.
    payload[9 * 20 + 4] = char(rackFlags);
    TDatagramStream s(payload.constData(), int(payload.size()));
    unit.HandleStatusReply(s);
}

// Big-endian encoding, most significant byte first: U32(4) gives 00 00 00 04.
QByteArray U32(quint32 v)
{
    QByteArray b;
    for (int shift = 24; shift >= 0; shift -= 8)
        b += char((v >> shift) & 0xFF);
    return b;
}

// Members are destroyed in reverse order of declaration: the page goes first, then the view, then
// the factory. TearDown must therefore detach the view beforehand, or the unit would keep a view
// whose page is gone.
class KovaPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        unit = qobject_cast<TKova*>(factory.CreateUnit(utKova));
        ASSERT_NE(unit, nullptr);
        factory.SetUserAccessLevel(utAdmin);
        page = std::make_unique<TKovaControlCardStatusPage>(unit, nullptr);
        // Set before the view is attached, so that a notification arriving from then on finds the
        // page.
        view.Page = page.get();
        unit->AttachView(&view);
    }
    void TearDown() override
    {
        // GoogleTest runs TearDown even after a fatal failure in SetUp, where the unit may still
        // be null.
        if (unit)
            unit->DetachView(&view);
    }
    // Finds the lamp by its object name. A missing lamp is a non-fatal failure that names it and
    // yields siNone, so the remaining checks of the test still run.
    TStatusIndication Lamp(const char* name)
    {
        auto* lamp = page->findChild<TStatusIndicator*>(QLatin1String(name));
        EXPECT_NE(lamp, nullptr) << name;
        return lamp ? lamp->Status() : siNone;
    }
    QString Label(const char* name)
    {
        auto* label = page->findChild<QLabel*>(QLatin1String(name));
        EXPECT_NE(label, nullptr) << name;
        return label ? label->text() : QString();
    }
    ScopedUnitSinks sinks; // fresh settings folders
    TUnit_Factory factory;
    TKova* unit = nullptr;
    TPageView view;
    std::unique_ptr<TKovaControlCardStatusPage> page;
};

using KovaStatusPageTest = KovaPagesTest;

TEST_F(KovaStatusPageTest, StartsWithItsOwnTexts)
{
    // These texts come from construction alone, before any reply or fill. Several differ in
    // wording from the filled ones, for example "Card Serial No : ?" against "Card Serial Number :
    // K0001234", so a later check cannot pass on a leftover text.
    EXPECT_EQ(Label("MCU_Card_Code_Version_Label"), "Card Revision : V?");
    EXPECT_EQ(Label("MCU_Card_Serial_Number_Label"), "Card Serial No : ?");
    EXPECT_EQ(Label("lbPresetID"), "Number : 1");
    EXPECT_EQ(Label("lblPresetName"), "Name: N/A");
    EXPECT_EQ(Label("lblRemotePresetNo"), "Preset Number: N/A");
    EXPECT_EQ(Lamp("MCU_Preset_Status"), siRed);
    EXPECT_EQ(Lamp("MCU_Remote_Preset_Enabled"), siRed);
}

TEST_F(KovaStatusPageTest, LampsFollowEachStatusReplyOfItsOwnUnitOnly)
{
    TKova_MCU_Configuration mcu;
    // The backup lamp depends on this stored setting as well as on the reply's 0x40 flag. With it
    // on, the flag set gives red and the flag clear gives green; with it off, the lamp is gray
    // even when the flag is set.
    mcu.AutoBackup = true;
    mcu.FrameTemperature = 41;
    unit->Model().StoreConfiguration(9, mcu);

    ApplyStatus(*unit, 0x48); // fan alarm, backup active
    EXPECT_EQ(Lamp("MCU_Fan_Alarm_Status"), siRed);
    EXPECT_EQ(Lamp("MCU_Critical_Alarm_Status"), siGreen);
    EXPECT_EQ(Lamp("Backup_Alarm_Status"), siRed);
    EXPECT_EQ(Label("lblMCUBackup"), "Primary Mode Active:");
    // The temperature is taken from the stored configuration, but shown when a status reply
    // arrives.
    EXPECT_EQ(Label("Frame_Temperature_Label"), "41");

    ApplyStatus(*unit, 0x37); // everything but the fan and the backup
    for (const char* lamp : { "MCU_Critical_Alarm_Status", "MCU_Major_Alarm_Status", "MCU_Minor_Alarm_Status",
             "PSU_A_Alarm_Status", "PSU_B_Alarm_Status" })
        EXPECT_EQ(Lamp(lamp), siRed) << lamp;
    EXPECT_EQ(Lamp("MCU_Fan_Alarm_Status"), siGreen);
    EXPECT_EQ(Lamp("Backup_Alarm_Status"), siGreen);

    // Another unit's reply leaves this page alone.
    auto* other = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    ASSERT_NE(other, nullptr);
    // Flags of 0x00 would turn the critical lamp green if they reached this page. It is still red
    // from the 0x37 reply, so a leak between units would show.
    ApplyStatus(*other, 0x00);
    EXPECT_EQ(Lamp("MCU_Critical_Alarm_Status"), siRed);

    mcu.AutoBackup = false;
    unit->Model().StoreConfiguration(9, mcu);
    // The flag is the same 0x40 that counted as an active backup before. Only the stored setting
    // has changed, and the page picks it up with this reply.
    ApplyStatus(*unit, 0x40);
    EXPECT_EQ(Lamp("Backup_Alarm_Status"), siGray);
    EXPECT_EQ(Label("lblMCUBackup"), "Backup Not Active :");
}

TEST_F(KovaStatusPageTest, BoardAndPresetFieldsComeFromTheFillAndTheNamesFromTheirReply)
{
    page->ShowBoardStatus(); // no control card record yet: nothing changes
    EXPECT_EQ(Label("MCU_Card_Code_Version_Label"), "Card Revision : V?");

    TKova_MCU_Configuration mcu;
    mcu.FirmwareVersionText = "2.05";
    mcu.SecondVersionText = "K0001234";
    mcu.RemotePresetNumber = 7;
    unit->Model().StoreConfiguration(9, mcu);
    // The payload is nine bytes: slot 9, then the numbers 1 and 4. The last one is the preset
    // number that the page shows below.
    Deliver(*unit, SizedFrame(52, QByteArray(1, char(9)) + U32(1) + U32(4)));
    // The view does not route board status, so the test has to ask the page for this refresh
    // itself.
    page->ShowBoardStatus();
    EXPECT_FALSE(unit->Model().Configuration_Loading);
    EXPECT_EQ(Label("MCU_Card_Code_Version_Label"), "Card Revision : V2.05");
    EXPECT_EQ(Label("MCU_Card_Serial_Number_Label"), "Card Serial Number : K0001234");
    EXPECT_EQ(Lamp("MCU_Preset_Status"), siGreen);
    EXPECT_EQ(Label("lbPresetID"), "Preset Number : 4");
    EXPECT_EQ(Lamp("MCU_Remote_Preset_Enabled"), siGreen);
    EXPECT_EQ(Label("lblRemotePresetNo"), "Preset Number: 7");
    // A preset number is known by now but its name is not, which reads differently from the
    // initial "N/A".
    EXPECT_EQ(Label("lblPresetName"), "Preset Name: Not Retrieved");

    // The names arrive: the unit tells its window, which tells the page.
    QByteArray names;
    // Thirty fixed fields of 33 bytes, padded with NULs. Presets count from 1, so name 4 starts at
    // offset 99; every other field holds "x", so picking a neighbouring entry by mistake would
    // fail the check.
    for (int k = 1; k <= 30; ++k)
        names += QByteArray(k == 4 ? "Outside Broadcast" : "x").leftJustified(33, '\0');
    Deliver(*unit, SizedFrame(57, names));
    EXPECT_EQ(Label("lblPresetName"), "Preset Name: Outside Broadcast");
}

TEST_F(KovaStatusPageTest, ClockShowsTheRacksRunningTime)
{
    // Without a time from the rack the clock label stays empty.
    page->ShowUnitClock();
    EXPECT_EQ(Label("lblUnitDateTime"), "");
    const QDateTime time(QDate(2026, 12, 14), QTime(17, 1, 2));
    unit->UnitTimeReceived(time);
    page->ShowUnitClock();
    // Only the date part is compared, in the system locale's short format, so the test does not
    // depend on the machine's locale or on how the time is written.
    EXPECT_TRUE(Label("lblUnitDateTime").contains(QLocale::system().toString(time.date(), QLocale::ShortFormat)));
}

TEST(KovaStatusPageEmulated, FollowsTheStatusRepliesOfAnEmulatedRack)
{
    EnterPrivateNetwork();
    ScopedUnitSinks sinks;
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
    TUnit_Factory factory;
    auto* kova = qobject_cast<TKova*>(factory.CreateUnit(utKova));
    ASSERT_NE(kova, nullptr);
    TKovaControlCardStatusPage page(kova, nullptr);
    TPageView view;
    view.Page = &page;
    kova->AttachView(&view);
    auto lamp = [&](const char* name) { return page.findChild<TStatusIndicator*>(QLatin1String(name))->Status(); };
    auto label = [&](const char* name) { return page.findChild<QLabel*>(QLatin1String(name))->text(); };

    kova->AttachToComputer(&computer, true);
    kova->SetIPAddress("127.0.0.9");
    kova->SetActive(true);
    // The emulated rack reports no alarm; its first reply starts the fetch
    // of the control card's record.
    TKova_MCU_Configuration mcu;
    // Waits for both the control card's record and the lamp. The call also fills mcu, which
    // supplies the expected values for the rest of the test.
    ASSERT_TRUE(ProcessUntil([&] {
        return kova->Model().GetMCUConfiguration(mcu) && lamp("MCU_Critical_Alarm_Status") == siGreen;
    }, 5000)) << kova->Status().constData();

    // A reply with every alarm raised, then the rack's own next reply.
    ApplyStatus(*kova, 0x3F);
    // No events are processed between the hand-made reply and these checks, so a real reply cannot
    // overwrite it first. Seeing red here also proves that the green awaited below comes from a
    // newer reply.
    ASSERT_EQ(lamp("MCU_Critical_Alarm_Status"), siRed);
    ASSERT_EQ(lamp("PSU_B_Alarm_Status"), siRed);
    kova->RequestStatus(false);
    ASSERT_TRUE(ProcessUntil([&] { return lamp("MCU_Critical_Alarm_Status") == siGreen; }));
    for (const char* name : { "MCU_Major_Alarm_Status", "MCU_Minor_Alarm_Status", "MCU_Fan_Alarm_Status",
             "PSU_A_Alarm_Status", "PSU_B_Alarm_Status" })
        EXPECT_EQ(lamp(name), siGreen) << name;
    // Expected texts are built from the fetched record instead of fixed values, so the test holds
    // for whatever the emulated rack stores.
    EXPECT_EQ(label("Frame_Temperature_Label"), QString::number(mcu.FrameTemperature));
    EXPECT_EQ(label("lblMCUBackup"),
        (mcu.AutoBackup || mcu.IPAutoBackup) ? "Primary Mode Active:" : "Backup Not Active :");
    page.ShowBoardStatus();
    EXPECT_EQ(label("MCU_Card_Code_Version_Label"), "Card Revision : V" + QString::fromLatin1(mcu.FirmwareVersionText));
    EXPECT_EQ(label("MCU_Card_Serial_Number_Label"), "Card Serial Number : " + QString::fromLatin1(mcu.SecondVersionText));
    // A remote preset number of 99 is shown as "N/A"; another value, such as 7, is shown as the
    // number itself.
    EXPECT_EQ(label("lblRemotePresetNo"), mcu.RemotePresetNumber == 99 ? "Preset Number: N/A"
                                                                         : "Preset Number: " + QString::number(mcu.RemotePresetNumber));
    kova->SetActive(false);
    // The view and the page are declared after the factory and so die before it. Detaching here
    // keeps the unit from calling a destroyed view.
    kova->DetachView(&view);
}

// ---- Card firmware page ------------------------------------------------------------------------------

class KovaFirmwarePageTest : public KovaPagesTest {
protected:
    void SetUp() override
    {
        EnterPrivateNetwork();
        KovaPagesTest::SetUp();
        ASSERT_TRUE(computer.OpenServers()) << computer.ServerError().constData();
        computer.StopEmulator(); // the emulator's socket leaves the rack's port free
        // A rack on its own loopback address that only takes what it is
        // sent; its polls are left out.
        rack = std::make_unique<TFakeUnit>("127.0.0.31");
        ASSERT_TRUE(rack->Bound());
        rack->AnswerNothing();
        // Frames with command 2 or 13 are not kept in Requests. This lets the tests count frames
        // exactly, and keeps a poll from landing behind the marker.
        rack->Unrecorded = { 2, 13 };
        unit->AttachToComputer(&computer, true);
        unit->SetIPAddress("127.0.0.31");
        unit->SetActive(true);
        // Replaces the message box: it notes the icon and text, then returns the current answer.
        // It captures the fixture, so a test can change the answer after handing this to a page.
        ask = [this](QMessageBox::Icon icon, const QString& text, QMessageBox::StandardButtons) {
            asked.push_back({ icon, text });
            return answer;
        };
    }
    void TearDown() override
    {
        // Done while the computer and the fake rack still exist: members of this class are
        // destroyed before those of the base fixture, which holds the factory.
        unit->SetActive(false);
        KovaPagesTest::TearDown();
    }
    // Sends an identity request as a marker and waits for it: every frame
    // sent before it has arrived by then.
    std::vector<QByteArray> FramesUpToMarker()
    {
        unit->RequestIdentity();
        // Byte 5 of a frame is its command, and 0 is the identity request. The wait ends once the
        // marker is the last recorded frame.
        EXPECT_TRUE(ProcessUntil([&] { return !rack->Requests.empty() && quint8(rack->Requests.back()[5]) == 0; }));
        // Drops the marker itself; the empty check keeps the range valid when the wait timed out.
        std::vector<QByteArray> out(rack->Requests.begin(), rack->Requests.end() - (rack->Requests.empty() ? 0 : 1));
        rack->Requests.clear();
        return out;
    }
    TComputer computer;
    std::unique_ptr<TFakeUnit> rack;
    std::function<QMessageBox::StandardButton(QMessageBox::Icon, const QString&, QMessageBox::StandardButtons)> ask;
    std::vector<std::pair<QMessageBox::Icon, QString>> asked;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
};

TEST_F(KovaFirmwarePageTest, ReprogramGoesToTheSlotSelectedAtTheClick)
{
    TKovaCardFirmwarePage fw(unit, nullptr);
    fw.Ask = ask;
    // The page is built once and not refilled between clicks, so a slot remembered from
    // construction or from the first click would fail here.
    for (int slot : { 4, 7 }) {
        view.Slot = slot;
        fw.ReprogramButton()->click();
        const std::vector<QByteArray> frames = FramesUpToMarker();
        ASSERT_EQ(frames.size(), 1u);
        // Byte 5 carries the command, 12 for reprogram, and byte 8 the slot.
        EXPECT_EQ(quint8(frames[0][5]), 12);
        EXPECT_EQ(quint8(frames[0][8]), slot);
    }
    EXPECT_TRUE(asked.empty());
}

TEST_F(KovaFirmwarePageTest, ForceCardTypeSendsTheCodeOfTheChosenType)
{
    TKovaCardFirmwarePage fw(unit, nullptr, true);
    fw.Ask = ask;
    view.Slot = 2;
    struct Row {
        int Index;
        quint8 Code;
    };
    // List positions and codes do not run in step: position 4 sends 0 and position 7 sends 8.
    // Sending the bare index would fail on every row.
    for (const Row& r : { Row { 4, 0 }, Row { 7, 8 }, Row { 0, 2 }, Row { 6, 14 } }) {
        SCOPED_TRACE(r.Index);
        asked.clear();
        fw.CardTypeList()->setCurrentIndex(r.Index);
        fw.ForceButton()->click();
        // A confirmed change brings up two messages: the question, then the note about jumpers.
        ASSERT_EQ(asked.size(), 2u);
        EXPECT_EQ(asked[0].first, QMessageBox::Warning);
        EXPECT_EQ(asked[0].second, "Are you sure you wish change the codec card to the selected type?");
        EXPECT_EQ(asked[1].second,
            "Please note this is a firmware change only. Jumper settings may also need to be adjusted");
        const std::vector<QByteArray> frames = FramesUpToMarker();
        ASSERT_EQ(frames.size(), 1u);
        // Compares the command byte and everything from byte 8 on, so surplus bytes fail too. For
        // position 7 the expected bytes are 17 02 08: command, slot 2, code 8.
        EXPECT_EQ(Hex(frames[0].mid(5, 1) + frames[0].mid(8)), Hex(QByteArray("\x17\x02", 2) + char(r.Code)));
    }
}

TEST_F(KovaFirmwarePageTest, NoTypeChosenOrNoAnswerSendsNothing)
{
    TKovaCardFirmwarePage fw(unit, nullptr, true);
    fw.Ask = ask;
    view.Slot = 3;
    fw.ForceButton()->click();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].first, QMessageBox::Critical);
    EXPECT_EQ(asked[0].second, "You must select a card type!");
    fw.CardTypeList()->setCurrentIndex(1);
    answer = QMessageBox::No;
    fw.ForceButton()->click();
    // The count includes the earlier error message. Answering No adds just the question, since the
    // jumper note follows only a Yes.
    EXPECT_EQ(asked.size(), 2u);
    // Nothing has been drained before this point, so the check covers both clicks.
    EXPECT_TRUE(FramesUpToMarker().empty());
}

TEST_F(KovaFirmwarePageTest, ForceGroupShowsOnlyWhenTheCardCanTakeIt)
{
    TKovaCardFirmwarePage fw(unit, nullptr, true);
    view.Slot = 2;
    fw.Fill();
    // isHidden is used because the page is never shown: isVisible would be false for its widgets
    // in either case.
    EXPECT_TRUE(fw.CardTypeList()->isHidden());
    EXPECT_TRUE(fw.ForceButton()->isHidden());
    // The group appears once the codec card's slot has feature 67 and slot 9 has feature 66.
    unit->SetFeature(2, 67);
    unit->SetFeature(9, 66);
    fw.Fill();
    EXPECT_FALSE(fw.CardTypeList()->isHidden());
    EXPECT_FALSE(fw.ForceButton()->isHidden());
    EXPECT_TRUE(fw.ReprogramButton()->isEnabled());
    // A codec card of the phase-locked group is not reprogrammed alone.
    view.PhaseLock = true;
    fw.Fill();
    EXPECT_FALSE(fw.ReprogramButton()->isEnabled());
    // With the phase lock still on, slot 4 can be reprogrammed, so the restriction depends on the
    // slot and not on the lock alone.
    view.Slot = 4;
    fw.Fill();
    EXPECT_TRUE(fw.ReprogramButton()->isEnabled());
}

TEST_F(KovaFirmwarePageTest, AReadOnlyViewSendsNothing)
{
    struct Row {
        const char* Name;
        std::function<void()> MakeReadOnly;
    };
    const Row rows[] = {
        { "read-only user", [this] { factory.SetUserAccessLevel(utReadOnly); } },
        { "locked by another program", [this] { unit->RemoteLockDetected(); } },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.Name);
        // Restores the access level that the previous row lowered, so that each row is read-only
        // for its own reason.
        factory.SetUserAccessLevel(utAdmin);
        TKovaCardFirmwarePage fw(unit, nullptr, true);
        fw.Ask = ask;
        // With these features the force controls would be offered, so their disabled state comes
        // from the read-only view.
        unit->SetFeature(5, 67);
        unit->SetFeature(9, 66);
        view.Slot = 5;
        r.MakeReadOnly();
        fw.Fill();
        EXPECT_FALSE(fw.ReprogramButton()->isEnabled());
        EXPECT_FALSE(fw.CardTypeList()->isEnabled());
        EXPECT_FALSE(fw.ForceButton()->isEnabled());
        // The handlers refuse also when called past the disabled buttons.
        const int before = ConsoleLinesContaining("the view is read-only");
        fw.bbtReprogramCardClick();
        // A type is chosen so that the handler cannot stop merely because the selection is
        // missing.
        fw.CardTypeList()->setCurrentIndex(2);
        fw.bbtCodecForceCardTypeClick();
        EXPECT_TRUE(asked.empty());
        // One console line from each of the two handlers. Since no message was asked either, the
        // refusal comes before the confirmation.
        EXPECT_EQ(ConsoleLinesContaining("the view is read-only"), before + 2);
        // The marker still has to arrive, so the identity request goes out even from a read-only
        // view, and an empty result means that no command was sent.
        EXPECT_TRUE(FramesUpToMarker().empty());
    }
}

} // namespace
