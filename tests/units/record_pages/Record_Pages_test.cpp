// The families' record pages as one table: a text, a number and a choice
// row of one settings page per family, each through the fill from the
// unit's stored record (the window's own refill), the operator's edit
// reaching the record, the commit carrying it to the unit, and a read-only
// view whose fill leaves every input disabled.
#include "Kova_Window_Test_Support.h"
#include "Unit_Test_Support.h"
// After the rack's support: its status reply is a type, this one's a function.
#include "DLite_Unit_Fixture.h"

#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"
#include "dunmore_lite/DLite.h"
#include "dunmore_lite_window/DunmoreLite_Form.h"
#include "kova/Kova_Records.h"
#include "kova_window/Kova_MCU_Network_Pages.h"
#include "kova_window/Kova_MCU_Pages.h"
#include "settings/KCS_Global.h"

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>
#include <gtest/gtest.h>
#include <memory>

namespace {

// What the table asks of a family: its window with the page, the unit's
// record refilled into it, the read-only view, and the commit.
class TFamilyBench {
public:
    virtual ~TFamilyBench() = default;
    virtual QWidget* Window() const = 0;
    virtual bool Modified() const = 0;
    virtual void SetReadOnly() = 0;
    // Commits the unit; the record frame the unit received and the one its
    // stored record encodes to.
    virtual void Commit(QByteArray& sent, QByteArray& expected) = 0;
};

// A rack of the session, fed by the emulator, its window open on the
// control card; commits go to a fake rack on the test's own network.
class TKovaBench : public TFamilyBench {
public:
    static constexpr const char* HostAddress = "10.86.0.1";
    static constexpr const char* RackAddress = "10.86.0.2";

    TKovaBench()
    {
        unit = qobject_cast<TKova*>(session.UnitFactory()->CreateUnit(utKova));
        unit->SetIPAddress("127.0.0.31");
        FeedEmulatedRack(*unit);
        form.reset(OpenKovaWindow(*unit, host, boxes));
    }
    TKova_MCU_Configuration Record() const
    {
        TKova_MCU_Configuration rec;
        unit->Model().GetMCUConfiguration(rec);
        return rec;
    }
    void Store(const std::function<void(TKova_MCU_Configuration&)>& change)
    {
        TKova_MCU_Configuration rec = Record();
        change(rec);
        unit->Model().StoreConfiguration(9, rec);
        form->RefillPanel(9);
    }
    QWidget* Window() const override { return form.get(); }
    bool Modified() const override { return unit->Modified(); }
    void SetReadOnly() override
    {
        unit->SetReadOnlyView(true);
        form->RefillPanel(9);
    }
    void Commit(QByteArray& sent, QByteArray& expected) override
    {
        QByteArray error;
        TComputer* computer = session.ComputerFactory()->GetComputer();
        ASSERT_NE(computer, nullptr);
        rack = MoveToFakeRack(*unit, *computer, HostAddress, RackAddress, error);
        ASSERT_NE(rack, nullptr) << error.constData();
        // The rack keeps its address.
        KovaMCUPages(*form).Network->IP_Address_EditBox->setText(RackAddress);
        TKova_MCU_Configuration rec = Record();
        QByteArray block;
        ASSERT_TRUE(EncodeMCUBlock(rec, block));
        expected = BuildConfigurationMessage(TKova_Block_Kind::MCU, 9, block);
        rack->Requests.clear();
        unit->CommitConfiguration(9, true);
        // An identity request after the commit marks its end.
        unit->RequestIdentity();
        ASSERT_TRUE(ProcessUntil([this] {
            for (const QByteArray& f : rack->Requests)
                if (f.size() > 5 && quint8(f[5]) == 0)
                    return true;
            return false;
        }));
        for (const QByteArray& f : rack->Requests)
            if (f.size() > 5 && quint8(f[5]) == 5)
                sent = f;
    }

    TempProgramFolders folders;
    TestSession session { utAdmin };
    TUnit_Window_Host host;
    TBoxRecorder boxes;
    TKova* unit = nullptr;
    std::unique_ptr<TKova_Form> form;
    std::unique_ptr<TFakeUnit> rack;
    // The commit's pauses run on the manual clock.
    TManualSteps steps;
};

// The record of the last configuration write (message 5) for Slot that a
// unit sent (empty: none).
template <class Sent> QByteArray WrittenRecord(const Sent& sent, int slot)
{
    QByteArray record;
    for (const SentDatagram& d : sent)
        if (d.Type() == 5 && d.Bytes.size() > 9 && d.Bytes.at(8) == slot)
            record = d.Bytes.mid(9);
    return record;
}

// A codec unit holding an MCU record, its window open; what it sends is
// caught by the unit itself.
class TCodecBench : public TFamilyBench {
public:
    TCodecBench()
    {
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
        unit->Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = "10.1.1.1";
        mcu.SubnetMask = "255.255.255.0";
        mcu.Gateway = "10.1.1.254";
        mcu.PrimaryMode = 2;
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedCodecConfiguration({});
        form = std::make_unique<TCassedoTallisar_Form>(*unit, TUnit_Window_Host {});
        form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
        form->Open();
        form->CreateTile();
    }
    TCassedoTallisar_MCU_Configuration Record() const { return *unit->McuConfiguration(); }
    // The unit's record as received, then the unit's own fill of its pages.
    void Store(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& change)
    {
        TCassedoTallisar_MCU_Configuration rec = Record();
        change(rec);
        unit->StoreReceivedMcuConfiguration(rec);
        unit->Status().ShowSystemSettings();
    }
    QWidget* Window() const override { return form.get(); }
    bool Modified() const override { return unit->Modified(); }
    void SetReadOnly() override
    {
        unit->SetReadOnlyView(true);
        unit->Status().ShowSystemSettings();
    }
    void Commit(QByteArray& sent, QByteArray& expected) override
    {
        ASSERT_TRUE(unit->Messages().BuildMcuRecord(expected));
        unit->Sent.clear();
        unit->CommitConfiguration(true);
        sent = WrittenRecord(unit->Sent, TCassedoTallisar::McuSlot);
    }

    ScopedUnitSinks sinks;
    TManualSteps steps;
    TUnit_Factory factory;
    std::unique_ptr<TCapturing<TCassedoTallisar>> unit = std::make_unique<TCapturing<TCassedoTallisar>>(nullptr, utCassedo);
    std::unique_ptr<TCassedoTallisar_Form> form;
};

// A Dunmore Lite unit holding its four records, its window open on the
// audio panel; what it sends is caught by the unit itself.
class TDLiteBench : public TFamilyBench {
public:
    TDLiteBench()
    {
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
        unit->Open("10.1.1.1");
        TDLite_MCU_Configuration mcu;
        mcu.IPAddress = "10.1.1.1";
        mcu.SubnetMask = "255.255.255.0";
        mcu.FirmwareVersion = "1.40";
        EXPECT_TRUE(GiveMcuRecord(*unit, mcu));
        EXPECT_TRUE(GiveIPRecord(*unit, IPRecord(false, false)));
        EXPECT_TRUE(GiveAuxRecord(*unit, {}));
        form = std::make_unique<TDunmoreLite_Form>(*unit, TUnit_Window_Host {});
        form->ShowBox = [](QMessageBox::Icon, const QString&, QMessageBox::StandardButtons) { return QMessageBox::Yes; };
        form->Open();
        Store([](auto&) { });
    }
    // The window is closed, as the operator closes it, before the unit goes.
    ~TDLiteBench() override
    {
        form->close();
        form.reset();
    }
    TDLite_Audio_Configuration Record() const { return *unit->GetAudioCardRecord(); }
    // The unit's audio record as received (an analogue encoder), then the
    // unit's own fill of its panel.
    void Store(const std::function<void(TDLite_Audio_Configuration&)>& change)
    {
        TDLite_Audio_Configuration rec;
        if (const TDLite_Audio_Configuration* stored = unit->GetAudioCardRecord())
            rec = *stored;
        else {
            rec.CardType = 4;
            rec.Algorithm = 1;
            rec.BandwidthCode = 3;
            rec.SilenceTimeout = 10;
            rec.SwitchoverSeconds = 5;
        }
        change(rec);
        // As a unit that offers the backup switchover sends it.
        ASSERT_TRUE(unit->DecodeAudioRecord(TDLite::AudioSlot, TDLite_Audio_Record::Encode(rec, { true, true })));
        unit->ShowSlotPanel(TDLite::AudioSlot, -1);
    }
    QWidget* Window() const override { return form.get(); }
    bool Modified() const override { return unit->Modified(); }
    void SetReadOnly() override
    {
        unit->SetReadOnlyView(true);
        unit->ShowSlotPanel(TDLite::AudioSlot, -1);
    }
    void Commit(QByteArray& sent, QByteArray& expected) override
    {
        expected = unit->BuildAudioRecord();
        unit->Sent.clear();
        unit->CommitConfiguration(true);
        sent = WrittenRecord(unit->Sent, TDLite::AudioSlot);
    }

    TempProgramFolders folders;
    ScopedUnitSinks sinks;
    TManualSteps steps;
    TUnit_Factory factory;
    std::unique_ptr<TCapturedDLite> unit = std::make_unique<TCapturedDLite>(nullptr);
    std::unique_ptr<TDunmoreLite_Form> form;
};

// What a control shows, and the operator's change of it.
QVariant Shown(QWidget* control)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* spin = qobject_cast<QSpinBox*>(control))
        return spin->value();
    if (auto* list = qobject_cast<QComboBox*>(control))
        return list->currentIndex();
    return {};
}

void Operate(QWidget* control, const QVariant& value)
{
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(value.toString());
    else if (auto* spin = qobject_cast<QSpinBox*>(control))
        spin->setValue(value.toInt());
    else if (auto* list = qobject_cast<QComboBox*>(control)) {
        list->setCurrentIndex(value.toInt());
        Q_EMIT list->activated(value.toInt());
    }
}

struct TRowCase {
    const char* Row; // the control's name
    // Puts the filled value into the unit's record (and the window refills).
    std::function<void(TFamilyBench&)> Store;
    QVariant Filled;   // what the control shows then
    QVariant Typed;    // the operator's value
    std::function<QVariant(TFamilyBench&)> Field; // the record's field
    QVariant Edited;   // the field after the operator's change
};

struct TFamilyCase {
    const char* Family;
    std::function<std::unique_ptr<TFamilyBench>()> Open;
    std::vector<TRowCase> Rows;
};

TKovaBench& Kova(TFamilyBench& b) { return static_cast<TKovaBench&>(b); }
TCodecBench& Codec(TFamilyBench& b) { return static_cast<TCodecBench&>(b); }
TDLiteBench& DLite(TFamilyBench& b) { return static_cast<TDLiteBench&>(b); }

TEST(RecordPages, TextNumberAndChoiceRowsFillEditCommitAndTurnReadOnly)
{
    const TFamilyCase families[] = {
        { "Kova", [] { return std::make_unique<TKovaBench>(); },
            {
                { "edtNTPServerPrimary",
                    [](TFamilyBench& b) {
                        // The NTP controls take input while the clock follows NTP.
                        Kova(b).Store([](auto& r) {
                            r.NtpEnabled = true;
                            r.NtpServer1 = "10.2.3.4";
                        });
                    }, "10.2.3.4",
                    "10.5.6.7", [](TFamilyBench& b) { return QVariant(QString::fromLatin1(Kova(b).Record().NtpServer1)); },
                    "10.5.6.7" },
                { "sedNTPSyncRate", [](TFamilyBench& b) { Kova(b).Store([](auto& r) { r.NtpSyncRate = 120; }); }, 120, 900,
                    [](TFamilyBench& b) { return QVariant(int(Kova(b).Record().NtpSyncRate)); }, 900 },
                { "Log_File_Constrants_ComboBox",
                    [](TFamilyBench& b) { Kova(b).Store([](auto& r) { r.LogFileConstraint = 500; }); }, 1, 5,
                    [](TFamilyBench& b) { return QVariant(int(Kova(b).Record().LogFileConstraint)); }, 10000 },
            } },
        { "codec", [] { return std::make_unique<TCodecBench>(); },
            {
                { "IP_Address_EditBox",
                    [](TFamilyBench& b) { Codec(b).Store([](auto& r) { r.UnitIPAddress = "10.1.1.2"; }); }, "10.1.1.2",
                    "10.1.1.3",
                    [](TFamilyBench& b) { return QVariant(QString::fromLatin1(Codec(b).Record().UnitIPAddress)); },
                    "10.1.1.3" },
                { "edtNtpSyncTime", [](TFamilyBench& b) { Codec(b).Store([](auto& r) { r.NtpSyncTime = 90; }); }, 90,
                    3600, [](TFamilyBench& b) { return QVariant(int(Codec(b).Record().NtpSyncTime)); }, 3600 },
                // A setting is chosen under a manual port speed.
                { "cmbCurrent",
                    [](TFamilyBench& b) {
                        Codec(b).Store([](auto& r) {
                            r.PortControl = 2;
                            r.PortSetting = 1;
                        });
                    },
                    1, 3, [](TFamilyBench& b) { return QVariant(int(Codec(b).Record().PortSetting)); }, 3 },
            } },
        { "Dunmore Lite", [] { return std::make_unique<TDLiteBench>(); },
            {
                // The silence time-out as hours, minutes and seconds.
                { "edtExtendedSilenceDetectTimeout",
                    [](TFamilyBench& b) { DLite(b).Store([](auto& r) { r.SilenceTimeout = 90; }); }, SecondsToText(90),
                    SecondsToText(150), [](TFamilyBench& b) { return QVariant(int(DLite(b).Record().SilenceTimeout)); },
                    150 },
                { "jseSwitchoverSecs", [](TFamilyBench& b) { DLite(b).Store([](auto& r) { r.SwitchoverSeconds = 10; }); },
                    10, 20, [](TFamilyBench& b) { return QVariant(int(DLite(b).Record().SwitchoverSeconds)); }, 20 },
                { "cbxAudioActivityLeft",
                    [](TFamilyBench& b) { DLite(b).Store([](auto& r) { r.LeftInputThreshold = 3; }); }, 3, 5,
                    [](TFamilyBench& b) { return QVariant(int(DLite(b).Record().LeftInputThreshold)); }, 5 },
            } },
    };
    for (const TFamilyCase& family : families) {
        SCOPED_TRACE(family.Family);
        const std::unique_ptr<TFamilyBench> bench = family.Open();
        auto control = [&](const TRowCase& row) {
            return bench->Window()->findChild<QWidget*>(QString::fromLatin1(row.Row));
        };
        for (const TRowCase& row : family.Rows) {
            SCOPED_TRACE(row.Row);
            ASSERT_NE(control(row), nullptr);
            row.Store(*bench);
            EXPECT_EQ(Shown(control(row)), row.Filled);
            EXPECT_TRUE(control(row)->isEnabled());
            EXPECT_FALSE(bench->Modified());
        }
        for (const TRowCase& row : family.Rows) {
            SCOPED_TRACE(row.Row);
            Operate(control(row), row.Typed);
            EXPECT_EQ(row.Field(*bench), row.Edited);
            EXPECT_TRUE(bench->Modified());
        }
        QByteArray sent, expected;
        ASSERT_NO_FATAL_FAILURE(bench->Commit(sent, expected));
        EXPECT_FALSE(sent.isEmpty());
        EXPECT_EQ(sent.toHex(), expected.toHex());
        EXPECT_FALSE(bench->Modified());
        bench->SetReadOnly();
        for (const TRowCase& row : family.Rows)
            EXPECT_FALSE(control(row)->isEnabled()) << row.Row;
    }
}

} // namespace
