// The preset pages and the channel lamps against a unit on the test's own
// network: an edited IP profile and speed dial reach the unit byte for byte
// when committed.
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>
#include <memory>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

constexpr const char* HostAddress = "10.77.40.1";
constexpr const char* UnitAddress = "10.77.40.2";

class CodecPresetsOnTheWire : public ::testing::Test {
protected:
    void SetUp() override
    {
        QByteArray error;
        // The pair must exist before the fake is made, since a socket can only bind to an address
        // the system has.
        ASSERT_TRUE(AddPrivateVethPair(HostAddress, UnitAddress, &error)) << error.constData();
        ASSERT_TRUE(computer.OpenServers());
        // The emulator holds the command port, so it stops before the fake binds.
        computer.StopEmulator();
        fake = std::make_unique<TFakeUnit>(UnitAddress);
        ASSERT_TRUE(fake->Bound());
        unit = std::make_unique<TCodec>(nullptr, utCassedo);
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
        // Requests now go out to the network as well as into the unit's own record, which lets the
        // test compare the two at its end.
        unit->CaptureOnly = false;
        unit->AttachToComputer(&computer, true);
        unit->Open(UnitAddress);
        unit->OnCommitPrompt = [](const TUnit_Commit_Prompt&) { return true; };
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = UnitAddress;
        mcu.SubnetMask = "255.255.255.0";
        mcu.PrimaryMode = 3;
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedIPCardConfiguration({});
        unit->StoreReceivedCodecConfiguration({});
        unit->StoreReceivedAuxConfiguration({});
        form = std::make_unique<TCassedoTallisar_Form>(*unit, TUnit_Window_Host {});
        // Message boxes are answered at once, as a modal one would hold up the test.
        form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
        form->Open();
        form->CreateTile();
    }
    void TearDown() override
    {
        // The form was built on a reference to the unit, so it goes first.
        form.reset();
        unit.reset();
    }
    // Picks the requests whose sixth byte is the given type, in the order the fake keeps them.
    // Requests of five bytes or fewer have no type byte and are skipped.
    QList<QByteArray> OnWire(quint8 type) const
    {
        QList<QByteArray> out;
        for (const QByteArray& request : fake->Requests)
            if (request.size() > 5 && quint8(request.at(5)) == type)
                out.append(request);
        return out;
    }

    ScopedUnitSinks sinks;
    TManualSteps steps;
    TUnit_Factory factory;
    TComputer computer;
    std::unique_ptr<TFakeUnit> fake;
    std::unique_ptr<TCodec> unit;
    std::unique_ptr<TCassedoTallisar_Form> form;
};

TEST_F(CodecPresetsOnTheWire, AnEditedIPProfileAndSpeedDialReachTheUnitWhenCommitted)
{
    fake->AnswerNothing();
    TCassedoTallisar_Preset_Pages& pages = *form->PresetPages;
    pages.speIPProfileNo->setValue(5);
    pages.edtIPProfileName->setText(QStringLiteral("Paris"));
    // QLineEdit::setText does not emit textEdited, so the signal is sent by hand to stand for
    // typing.
    emit pages.edtIPProfileName->textEdited(QStringLiteral("Paris"));
    pages.edtIPProfileIPAddrTx->setText(QStringLiteral("10.77.40.9"));
    pages.speISDNSpeedDialNo->setValue(7);
    pages.edtISDNDestName->setText(QStringLiteral("Studio"));
    pages.edtISDNDial[0]->setText(QStringLiteral("0207555"));
    ASSERT_EQ(unit->PendingIPProfileEdit, 5);
    ASSERT_EQ(unit->PendingSpeedDialEdit, 7);

    unit->CommitConfiguration(false);

    // Waiting for both types also keeps first() below from being called on an empty list.
    ASSERT_TRUE(ProcessUntil([&] { return !OnWire(30).isEmpty() && !OnWire(22).isEmpty(); }));
    const QByteArray ip = OnWire(30).first();
    EXPECT_EQ(ip.size(), 93);
    // The length field counts what follows it: 0x55 is 85, and 6 + 2 + 85 gives the 93 bytes
    // above.
    EXPECT_EQ(Hex(ip.mid(6, 2)), "00 55");
    EXPECT_EQ(quint8(ip.at(8)), 5);
    EXPECT_TRUE(ip.contains("Paris"));
    // Addresses go as four bytes in text order.
    EXPECT_TRUE(ip.contains(QByteArray::fromHex("0a4d2809")));
    const QByteArray dial = OnWire(22).first();
    EXPECT_EQ(dial.size(), 200);
    // Likewise 0xc0 is 192, and 8 + 192 gives 200.
    EXPECT_EQ(Hex(dial.mid(6, 2)), "00 c0");
    EXPECT_EQ(quint8(dial.at(8)), 7);
    EXPECT_TRUE(dial.contains("Studio"));
    EXPECT_TRUE(dial.contains("0207555"));
    // What went out is what the unit sent, byte for byte.
    EXPECT_EQ(Hex(ip), Hex(unit->OfType(30).front()));
    EXPECT_EQ(Hex(dial), Hex(unit->OfType(22).front()));
    // The commit clears both pending numbers, 5 and 7 before it, back to -1.
    EXPECT_EQ(unit->PendingIPProfileEdit, -1);
    EXPECT_EQ(unit->PendingSpeedDialEdit, -1);
}

} // namespace
