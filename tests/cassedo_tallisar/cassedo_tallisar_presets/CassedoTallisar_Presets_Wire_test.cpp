// The preset pages and the channel lamps against a unit on the test's own
// network: an edited IP profile, speed dial and SIP address-book entry reach
// the unit byte for byte when committed, and a scripted ISDN call walks the B-channel lamps, the
// unit polled on the manual clock.
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"

#include "Test_Environment.h"
#include "Unit_On_The_Wire.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Status_Indicators.h"

#include <algorithm>
#include <QLineEdit>
#include <QSpinBox>

#include <gtest/gtest.h>
#include <memory>
#include "cassedo_tallisar/CassedoTallisar_Status.h"

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

constexpr const char* HostAddress = "10.77.40.1";
constexpr const char* UnitAddress = "10.77.40.2";

// A status reply of ten 12-byte records with slot 9's mode and ISDN line bytes.
QByteArray IsdnStatusFrame(quint8 line1)
{
    QByteArray payload(120, '\0');
    for (int slot = 0; slot < 10; ++slot)
        payload[slot * 12 + 1] = char(0xFF);
    // The unit's wire order puts entry byte 5 (the mode, 3 ISDN) at 8 and
    // entry byte 7 (line 1's channel states) at 10.
    payload[9 * 12 + 8] = 3;
    payload[9 * 12 + 10] = char(line1);
    return Frame(2, payload);
}

class CodecPresetsOnTheWire : public TWireNetwork<TManualSteps> {
protected:
    CodecPresetsOnTheWire() : TWireNetwork(HostAddress, UnitAddress) { }
    void SetUp() override
    {
        TWireNetwork::SetUp();
        if (HasFatalFailure())
            return;
        StartFake();
        unit = std::make_unique<TCodec>(nullptr, utCassedo);
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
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
        form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Ok; };
        form->Open();
        form->CreateTile();
    }
    void TearDown() override
    {
        form.reset();
        unit.reset();
    }
    QList<QByteArray> OnWire(quint8 type) const
    {
        QList<QByteArray> out;
        for (const QByteArray& request : fake->Requests)
            if (request.size() > 5 && quint8(request.at(5)) == type)
                out.append(request);
        return out;
    }

    std::unique_ptr<TCodec> unit;
    std::unique_ptr<TCassedoTallisar_Form> form;
};

TEST_F(CodecPresetsOnTheWire, AnEditedIPProfileSpeedDialAndAddressBookEntryReachTheUnitWhenCommitted)
{
    fake->AnswerNothing();
    TCassedoTallisar_Preset_Pages& pages = *form->PresetPages;
    pages.IPProfiles->speIPProfileNo->setValue(5);
    pages.IPProfiles->edtIPProfileName->setText(QStringLiteral("Paris"));
    emit pages.IPProfiles->edtIPProfileName->textEdited(QStringLiteral("Paris"));
    pages.IPProfiles->edtIPProfileIPAddrTx->setText(QStringLiteral("10.77.40.9"));
    pages.SpeedDials->speISDNSpeedDialNo->setValue(7);
    pages.SpeedDials->edtISDNDestName->setText(QStringLiteral("Studio"));
    pages.SpeedDials->edtISDNDial[0]->setText(QStringLiteral("0207555"));
    pages.AddressBook->sedSipUserIndex->setValue(4);
    pages.AddressBook->edtSipUserName->setText(QStringLiteral("sip:studio@10.77.40.9"));
    ASSERT_EQ(unit->PendingIPProfileEdit, 5);
    ASSERT_EQ(unit->PendingSpeedDialEdit, 7);
    ASSERT_EQ(unit->PendingSipEntryEdit, 4);

    unit->CommitConfiguration(false);

    ASSERT_TRUE(ProcessUntil(
        [&] { return !OnWire(30).isEmpty() && !OnWire(22).isEmpty() && !OnWire(41).isEmpty(); }));
    const QByteArray ip = OnWire(30).first();
    EXPECT_EQ(ip.size(), 93);
    EXPECT_EQ(Hex(ip.mid(6, 2)), "00 55");
    EXPECT_EQ(quint8(ip.at(8)), 5);
    EXPECT_TRUE(ip.contains("Paris"));
    // Addresses go as four bytes in text order.
    EXPECT_TRUE(ip.contains(QByteArray::fromHex("0a4d2809")));
    const QByteArray dial = OnWire(22).first();
    EXPECT_EQ(dial.size(), 200);
    EXPECT_EQ(Hex(dial.mid(6, 2)), "00 c0");
    EXPECT_EQ(quint8(dial.at(8)), 7);
    EXPECT_TRUE(dial.contains("Studio"));
    EXPECT_TRUE(dial.contains("0207555"));
    // What went out is what the unit sent, byte for byte.
    EXPECT_EQ(Hex(ip), Hex(unit->OfType(30).front()));
    EXPECT_EQ(Hex(dial), Hex(unit->OfType(22).front()));
    const QByteArray entry = OnWire(41).first();
    EXPECT_TRUE(entry.contains("sip:studio@10.77.40.9"));
    EXPECT_EQ(Hex(entry), Hex(unit->OfType(41).front()));
    EXPECT_EQ(unit->SipAddressBook()[4].Address, QByteArray("sip:studio@10.77.40.9"));
    EXPECT_EQ(unit->PendingIPProfileEdit, -1);
    EXPECT_EQ(unit->PendingSpeedDialEdit, -1);
    EXPECT_EQ(unit->PendingSipEntryEdit, -1);
}

TEST_F(CodecPresetsOnTheWire, AScriptedIsdnCallWalksTheChannelLamps)
{
    form->show();
    form->ShowSlotPanel(TCassedoTallisar::IPCardSlot);
    // The unit's answers, one step of the call after another: B1 waiting,
    // connecting, active with B2 connecting.
    const quint8 script[] = { 0x01, 0x02, 0x0B };
    int step = 0;
    fake->ReplyHooks[2] = [&](const QByteArray&) { fake->Send(IsdnStatusFrame(script[std::min(step, 2)])); };
    fake->ReplyHooks[24] = [&](const QByteArray&) { fake->Send(Frame(24, QByteArray(8, '\0'))); };
    auto* b1 = form->findChild<TKWLed*>(QStringLiteral("ledB1"));
    auto* b2 = form->findChild<TKWLed*>(QStringLiteral("ledB2"));
    ASSERT_NE(b1, nullptr);
    ASSERT_NE(b2, nullptr);
    auto pollUntil = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 400 && !done(); ++i) {
            clock.Advance(quint64(TickRate));
            unit->Tick();
            ProcessUntil([] { return false; }, 1);
        }
        return done();
    };
    struct Expect {
        TTallyState B1, B2;
        QColor B1Colour;
    };
    const Expect expected[] = { { tsFlash, tsOff, QColor(255, 0, 0) }, { tsFlash, tsOff, QColor(0, 255, 0) },
        { tsOn, tsFlash, QColor(0, 255, 0) } };
    for (step = 0; step < 3; ++step) {
        const Expect& e = expected[step];
        EXPECT_TRUE(pollUntil([&] {
            return b1->TallyState() == e.B1 && b2->TallyState() == e.B2 && b1->LedColor() == e.B1Colour;
        })) << step;
    }
    // The flashing lamp turns dark and lit again on the fast-poll ticks.
    bool sawDark = false, sawLit = false;
    for (int i = 0; i < 12; ++i) {
        clock.Advance(quint64(TickRate));
        unit->Tick();
        ProcessUntil([] { return false; }, 1);
        (b2->Lit() ? sawLit : sawDark) = true;
    }
    EXPECT_TRUE(sawDark);
    EXPECT_TRUE(sawLit);
    EXPECT_TRUE(unit->Status().IsdnCallUp);
}

} // namespace
