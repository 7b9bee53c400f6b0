// The commit of a codec unit's edits: the refusals and questions before
// anything is sent, the fixed order of sends, the clamped time-outs, the
// settle after an audio change on the manual clock, the password first, the
// hot keys, and a whole commit checked on the wire against a fake unit on a
// veth address of the test's own network.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "Normal_User_Factory.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "cassedo_tallisar/CassedoTallisar_Commit.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "cassedo_tallisar/CassedoTallisar_Wizard.h"

#include "Record_Answering_Unit.h"
#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Computer.h"
#include "base/Unit_Object_Commit_Host.h"
#include "platform/Tick_Source.h"
#include "sip/Sip_Unit_Operations.h"
#include "util/Console.h"

#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// The window as the commit reads it: its preset editors and SIP user name.
class TCommitView : public ICassedoTallisar_View {
public:
    bool AudioEditor = false;
    TAudioProfile Audio;
    bool ImuxShown = false;
    bool IPEditor = false;
    TIPProfile IP;
    bool DialEditor = false;
    TISDN_SpeedDial Dial;
    QByteArray SipUserName;
    int Closes = 0;
    int ProfileInvalidHidden = 0;
    int TransportNotesCleared = 0;
    QList<TIPProfile> EditedIPProfiles;

    void Close() override { ++Closes; }
    bool ReadAudioProfileEditor(TAudioProfile& profile, bool& imuxShown) const override
    {
        profile = Audio;
        imuxShown = ImuxShown;
        return AudioEditor;
    }
    bool ReadIPProfileEditor(TIPProfile& profile) const override
    {
        profile = IP;
        return IPEditor;
    }
    bool ReadSpeedDialEditor(TISDN_SpeedDial& speedDial) const override
    {
        speedDial = Dial;
        return DialEditor;
    }
    QByteArray SipUserNameText() const override { return SipUserName; }
    void ShowEditedIPProfile(TIPProfile profile, TAudioProfile) override { EditedIPProfiles.append(profile); }
    void HideProfileInvalidButton() override { ++ProfileInvalidHidden; }
    void ClearTransportNoteShown() override { ++TransportNotesCleared; }
};

class TCommitTile : public ICassedoTallisar_Tile {
public:
    bool Buttons = false;
    void ShowCommitButtons() override { Buttons = true; }
    void HideCommitButtons() override { Buttons = false; }
    bool CommitButtonsShown() const override { return Buttons; }
};

// A captured codec unit whose card records a test may have answered late.
using TCommitCodec = TRecordAnswering<TCassedoTallisar>;

// The types that carry configuration (everything but the modified state).
constexpr quint8 ModifiedStateType = 28;
const std::set<quint8> ConfigurationTypes { 5, 20, 22, 30, 41, 46, 47, 73, 75, 78, 103 };

// A codec unit at Address, shown in a test window with its tile, holding
// the records it last sent; the commit's questions are recorded and
// answered from Answers (Yes once they run out).
struct TCommitBench {
    explicit TCommitBench(const QByteArray& address = "10.1.1.1", TQelUnitType type = utCassedo,
        TComputer* computer = nullptr)
        : unit(std::make_unique<TCommitCodec>(nullptr, type))
    {
        unit->InitialiseUnit(&NormalUserFactory());
        if (computer) {
            unit->CaptureOnly = false;
            unit->AttachToComputer(computer, true);
        }
        unit->Open(address);
        unit->AttachView(&view);
        unit->Tile = &tile;
        unit->OnCommitPrompt = [this](const TUnit_Commit_Prompt& prompt) {
            Prompts.append(prompt.Text);
            return Answers.isEmpty() ? true : Answers.takeFirst();
        };
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = address;
        mcu.SubnetMask = "255.255.255.0";
        mcu.Gateway = "10.1.1.254";
        mcu.PreferredDNS = "10.1.1.53";
        mcu.AlternateDNS = "10.1.1.54";
        mcu.PrimaryMode = 2;
        unit->StoreReceivedMcuConfiguration(mcu);
        TCassedoTallisar_IP_Card_Configuration card;
        card.UdpPort = 5000;
        unit->StoreReceivedIPCardConfiguration(card);
        TCassedoTallisar_CODEC_Configuration codec;
        codec.OutputActivityTimeout = 30;
        codec.InputSilenceTimeout = 30;
        unit->StoreReceivedCodecConfiguration(codec);
        unit->StoreReceivedAuxConfiguration(TCassedoTallisar_Aux_Configuration());
        unit->Sent.clear();
    }
    ~TCommitBench()
    {
        unit->Tile = nullptr;
        unit->DetachView(&view);
    }
    void EditMcu(const std::function<void(TCassedoTallisar_MCU_Configuration&)>& edit)
    {
        TCassedoTallisar_MCU_Configuration mcu;
        ASSERT_TRUE(unit->GetMcuConfiguration(mcu));
        edit(mcu);
        unit->SetMcuConfiguration(mcu);
    }
    void EditCodec(const std::function<void(TCassedoTallisar_CODEC_Configuration&)>& edit)
    {
        TCassedoTallisar_CODEC_Configuration codec;
        ASSERT_TRUE(unit->GetCodecConfiguration(codec));
        edit(codec);
        unit->SetCodecConfiguration(codec);
    }
    void EditAux(const std::function<void(TCassedoTallisar_Aux_Configuration&)>& edit)
    {
        TCassedoTallisar_Aux_Configuration aux;
        ASSERT_TRUE(unit->GetAuxConfiguration(aux));
        edit(aux);
        unit->SetAuxConfiguration(aux);
    }
    std::vector<SentDatagram> Configuration() const
    {
        std::vector<SentDatagram> sent;
        for (const SentDatagram& d : unit->Sent)
            if (ConfigurationTypes.count(d.Type()))
                sent.push_back(d);
        return sent;
    }

    TCommitView view;
    TCommitTile tile;
    std::unique_ptr<TCommitCodec> unit;
    QList<QByteArray> Prompts;
    QList<bool> Answers;
};

// The section flags and pending edits a refused commit must leave alone.
struct TEditState {
    bool Mcu, IPCard, Codec, Aux, Password, Modified;
    int Audio, IP;
    explicit TEditState(const TCassedoTallisar& u)
        : Mcu(u.McuModified), IPCard(u.IPCardModified), Codec(u.CodecModified), Aux(u.AuxModified),
          Password(u.UnitPasswordEntered), Modified(u.Modified()), Audio(u.PendingAudioProfileEdit),
          IP(u.PendingIPProfileEdit)
    {
    }
    bool operator==(const TEditState&) const = default;
};

class CodecCommit : public ::testing::Test {
protected:
    ScopedUnitSinks sinks;
    TManualSteps steps;
};

TEST_F(CodecCommit, ARefusalSendsNothingAndKeepsEveryEdit)
{
    struct Case {
        const char* Name;
        std::function<void(TCommitBench&)> Setup;
        QList<bool> Answers;
        QByteArray Text; // the refusal or the question answered No
    };
    auto codecEdit = [](TCommitBench& b) { b.EditCodec([](auto& c) { c.OutputActivityTimeout = 40; }); };
    const Case cases[] = {
        { "password typings differ",
            [&](TCommitBench& b) {
                codecEdit(b);
                b.unit->SetUnitPasswordEntry(1, "alpha-1");
                b.unit->SetUnitPasswordEntry(2, "alpha-2");
            },
            {}, TCassedoTallisar_Commit::PasswordMismatchText },
        { "subnet mask", [](TCommitBench& b) { b.EditMcu([](auto& m) { m.SubnetMask = "255.0.255.0"; }); }, {},
            "Invalid Network SubMask" },
        { "subnet broadcast address",
            [](TCommitBench& b) { b.EditMcu([](auto& m) {
                m.UnitIPAddress = "10.1.1.127";
                m.SubnetMask = "255.255.255.128";
            }); },
            {},
            "Unit IP Address cannot be set to the subnet broadcast address" },
        { "IP aux data in ISDN mode",
            [](TCommitBench& b) {
                b.EditMcu([](auto& m) { m.PrimaryMode = 3; });
                b.EditAux([](auto& a) { a.AuxDataMode = 1; });
            },
            {}, "IP Aux Data cannot be used when the Unit Primary Mode is not IP or SIP" },
        { "embedded aux baud rate", [](TCommitBench& b) { b.EditAux([](auto& a) {
                                         a.AuxDataMode = 2;
                                         a.BaudRate = 5;
                                     }); },
            {}, "The highest Baud Rate allowed for Embedded Aux Data is 9600" },
        { "DNS change answered No", [](TCommitBench& b) { b.EditMcu([](auto& m) { m.PreferredDNS = "8.8.8.8"; }); },
            { false },
            "DNS server addresses have been modified. The unit will need to reboot to apply the new settings. "
            "Continue?" },
        // The preset editors are checked before the first send: the MCU and
        // codec edits waiting beside them are not sent either.
        { "audio profile editor",
            [&](TCommitBench& b) {
                codecEdit(b);
                b.EditMcu([](auto& m) { m.Gateway = "10.1.1.253"; });
                b.unit->PendingAudioProfileEdit = 3;
                b.view.AudioEditor = true;
                b.view.Audio.Algorithm = 3;
                b.view.Audio.Rate = 17;
                b.view.Audio.IsdnApplicable = 1;
            },
            {}, "384 kbs bit rate not supported for MPEG algorithms and ISDN" },
        { "linear audio profile used by a speed dial",
            [&](TCommitBench& b) {
                codecEdit(b);
                TISDN_SpeedDial* dial = b.unit->SpeedDialAt(0);
                dial->Name = "Studio";
                dial->Number = 0;
                dial->AudioProfile = 4;
                b.unit->PendingAudioProfileEdit = 4;
                b.view.AudioEditor = true;
                b.view.Audio.Algorithm = 15;
            },
            {},
            "A Linear Audio Algorithm has been selected for Audio Profile 4.\r\nThis Audio Profile is used in 1 Speed "
            "Dial(s), but it is incompatible with ISDN" },
        { "IP profile editor",
            [&](TCommitBench& b) {
                b.EditMcu([](auto& m) { m.Gateway = "10.1.1.253"; });
                b.unit->PendingIPProfileEdit = 2;
                b.view.IPEditor = true;
                b.view.IP.RxLatency = 60;
                b.view.IP.TransmitEnabled = 1;
                b.view.IP.TxRoutes[0] = { 1, "224.1.1.1" };
            },
            {}, "Primary Transmit Route IP Address - " },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TCommitBench bench;
        c.Setup(bench);
        bench.Answers = c.Answers;
        bench.unit->Sent.clear();
        const TEditState before(*bench.unit);
        ASSERT_TRUE(before.Modified);

        bench.unit->CommitConfiguration(true);

        ASSERT_FALSE(bench.Prompts.isEmpty());
        EXPECT_TRUE(bench.Prompts.last().startsWith(c.Text)) << bench.Prompts.last().constData();
        EXPECT_TRUE(bench.Configuration().empty()) << Hex(bench.Configuration().front().Bytes);
        EXPECT_TRUE(TEditState(*bench.unit) == before);
        EXPECT_TRUE(bench.tile.Buttons);
        EXPECT_FALSE(bench.unit->IsConfiguring());
    }
}

TEST_F(CodecCommit, AnEmulatedUnitIsToldSoAndLeavesTheModifiedState)
{
    TCommitBench bench("127.0.0.5");
    bench.EditCodec([](auto& c) { c.OutputActivityTimeout = 40; });
    ASSERT_TRUE(bench.tile.Buttons);

    bench.unit->CommitConfiguration(true);

    EXPECT_EQ(bench.Prompts, QList<QByteArray> { TCassedoTallisar_Commit::EmulatedCommitText });
    EXPECT_TRUE(bench.Configuration().empty());
    EXPECT_FALSE(bench.unit->CodecModified);
    EXPECT_FALSE(bench.unit->Modified());
    EXPECT_FALSE(bench.tile.Buttons);
}

TEST_F(CodecCommit, ACodecOnlyCommitSendsOneCodecRecordWithBothTimeOutsClamped)
{
    struct Case {
        int Output, Input;
        int SentOutput, SentInput;
    };
    const Case cases[] = { { 1, 300, 4, 250 }, { 251, 3, 250, 4 }, { 4, 250, 4, 250 } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Output);
        TCommitBench bench;
        // Held aux settings the aux check would refuse: a codec-only commit
        // does not look at them, nor at the MCU record.
        bench.unit->StoreReceivedAuxConfiguration({ 0, 7, 0, 0, 2 });
        bench.EditCodec([&](auto& codec) {
            codec.OutputActivityTimeout = c.Output;
            codec.InputSilenceTimeout = c.Input;
        });

        bench.unit->CommitConfiguration(true);

        EXPECT_TRUE(bench.Prompts.isEmpty());
        const std::vector<SentDatagram> sent = bench.Configuration();
        ASSERT_EQ(sent.size(), 1u);
        const QByteArray& frame = sent[0].Bytes;
        EXPECT_EQ(sent[0].Type(), 5);
        EXPECT_EQ(frame.at(8), TCassedoTallisar::CodecSlot);
        EXPECT_EQ(quint8(frame.at(9 + 54)), c.SentOutput);
        EXPECT_EQ(quint8(frame.at(9 + 1083)), c.SentInput);
        EXPECT_EQ(bench.unit->CodecConfiguration()->OutputActivityTimeout, c.SentOutput);
        // Done: the modified state is left, the codec read again soon.
        EXPECT_FALSE(bench.unit->Modified());
        EXPECT_FALSE(bench.tile.Buttons);
        EXPECT_EQ(bench.unit->CodecRefreshCountdown, 5);
        EXPECT_TRUE(bench.unit->IsConfiguring());
        EXPECT_EQ(bench.unit->ConfiguringTimer.interval(), TCassedoTallisar_Commit::ConfiguringWaitMs);
        EXPECT_EQ(bench.view.TransportNotesCleared, 1);
    }
}

// The program's hourglass as the operator side shows it for the unit
// objects (UnitEventSinks().CreateHourglass, the main window's wait
// cursor): the tick of each show and of each drop.
class THourglassTicks {
public:
    THourglassTicks()
    {
        UnitEventSinks().CreateHourglass = [this]() -> std::shared_ptr<void> {
            Shown.append(platform::GetTickCount64());
            return std::shared_ptr<void>(nullptr, [this](void*) { Dropped.append(platform::GetTickCount64()); });
        };
    }
    ~THourglassTicks() { UnitEventSinks().CreateHourglass = nullptr; }
    THourglassTicks(const THourglassTicks&) = delete;
    THourglassTicks& operator=(const THourglassTicks&) = delete;
    QList<quint64> Shown;
    QList<quint64> Dropped;
};

TEST_F(CodecCommit, APendingAudioChangeSettlesElevenSecondsBeforeTheCodecIsReadAgain)
{
    TCommitBench bench;
    bench.EditCodec([](auto& c) { c.OutputActivityTimeout = 40; });
    bench.unit->AudioChangePending = true;
    bench.unit->CodecRefreshRequested = false;
    // A second commit asked for while the first one waits (a click or a hot
    // key meanwhile) is refused, not nested.
    QTimer::singleShot(0, bench.unit.get(), [&] { bench.unit->CommitConfiguration(true); });
    THourglassTicks hourglass;

    bench.unit->CommitConfiguration(true);
    const quint64 done = platform::GetTickCount64();

    const std::vector<SentDatagram> sent = bench.Configuration();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_GE(done - sent.back().At, quint64(TCassedoTallisar_Commit::SettleSteps * TCassedoTallisar_Commit::SettleStepMs));
    // The program's hourglass shows over the whole settling wait, after the
    // sends.
    ASSERT_EQ(hourglass.Shown.size(), 1);
    ASSERT_EQ(hourglass.Dropped.size(), 1);
    EXPECT_GE(hourglass.Shown[0], sent.back().At);
    EXPECT_GE(hourglass.Dropped[0] - hourglass.Shown[0],
        quint64(TCassedoTallisar_Commit::SettleSteps * TCassedoTallisar_Commit::SettleStepMs));
    EXPECT_TRUE(bench.unit->CodecRefreshRequested);
    EXPECT_FALSE(bench.unit->AudioChangePending);
    EXPECT_EQ(bench.unit->ConfiguringTimer.interval(), TCassedoTallisar_Commit::AudioConfiguringWaitMs);
    EXPECT_EQ(ConsoleLinesContaining("refused: a commit to the unit runs"), 1);
}

// The commit's hourglass is the program's, as every other wait of a unit
// shows it, also with no window of the unit open (the Connection Wizard
// commits after the audio profile it applied).
TEST_F(CodecCommit, TheSettlingWaitShowsTheProgramsHourglassWithNoWindowOpen)
{
    TCommitBench bench;
    bench.unit->DetachView(&bench.view);
    bench.unit->AudioChangePending = true;
    THourglassTicks hourglass;
    const quint64 start = platform::GetTickCount64();

    bench.unit->CommitConfiguration(true);

    ASSERT_EQ(hourglass.Shown.size(), 1);
    ASSERT_EQ(hourglass.Dropped.size(), 1);
    EXPECT_GE(hourglass.Dropped[0] - hourglass.Shown[0],
        quint64(TCassedoTallisar_Commit::SettleSteps * TCassedoTallisar_Commit::SettleStepMs));
    EXPECT_GE(hourglass.Shown[0], start);
    EXPECT_FALSE(bench.unit->AudioChangePending);
}

TEST_F(CodecCommit, APasswordCommitAsksTwiceSendsThePasswordFirstAndForgetsIt)
{
    TempProgramFolders folders;
    folders.WriteDataFile("ConfigOptions.ini", "[EditOptions]\r\nConfirmation=1\r\n");
    ResetDataFolderCache();
    TCommitBench bench;
    bench.EditMcu([](auto& m) {
        m.Gateway = "10.1.1.253";
        m.AuthenticationRequired = 1;
    });
    bench.unit->SetUnitPasswordEntry(1, "s3cret-pass");
    bench.unit->SetUnitPasswordEntry(2, "s3cret-pass");

    bench.unit->CommitConfiguration(true);

    ASSERT_EQ(bench.Prompts.size(), 2) << bench.Prompts.join("|").constData();
    EXPECT_EQ(bench.Prompts[0],
        "Enabling authentication should not be combined with other unit configuration changes as these will be "
        "ignored after the authentication comes into effect.\r\nPlease ensure you are using a secure network link "
        "before configuring the unit password.\r\nContinue?");
    EXPECT_EQ(bench.Prompts[1], TCassedoTallisar_Commit::ConfirmCommitText);
    const std::vector<SentDatagram> sent = bench.Configuration();
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(Hex(sent[0].Bytes.left(8)), Hex(FromHex("4b4f5641 00 67 00 29")));
    QByteArray password(32, '\0');
    password.replace(0, 11, "s3cret-pass");
    EXPECT_EQ(sent[0].Bytes.mid(8), password);
    EXPECT_EQ(sent[1].Type(), 5);
    EXPECT_EQ(sent[1].Bytes.at(8), TCassedoTallisar::McuSlot);
    EXPECT_FALSE(bench.unit->UnitPasswordEntered);
    EXPECT_FALSE(bench.unit->HasUnitPasswordTyping(1));
    EXPECT_FALSE(bench.unit->HasUnitPasswordTyping(2));
    EXPECT_EQ(ConsoleLinesContaining("s3cret-pass"), 0);
    // Switching the sign-in on ends the view: the changes after it need it.
    EXPECT_EQ(bench.view.Closes, 1);
    ResetDataFolderCache();
}

TEST_F(CodecCommit, ARefusedPresetEditKeepsItsPlaceWhenTheSendsAloneRun)
{
    // The Connection Wizard sends without the checks: a preset editor that
    // fails then keeps its edit and the modified state, the rest is sent.
    TCommitBench bench;
    bench.EditCodec([](auto& c) { c.OutputActivityTimeout = 40; });
    bench.unit->PendingIPProfileEdit = 7;
    bench.view.IPEditor = true;
    bench.view.IP.Qos = 99;
    bench.view.IP.PacketSize = 100;
    bench.view.IP.RxLatency = 5000;
    bench.view.IP.TransmitEnabled = 1;
    bench.view.IP.TxRoutes[0] = { 1, "10.9.9.9" };
    bench.view.IP.TxRoutes[3] = { 1, "10.9.9.9" };

    bench.unit->CommitChanges();

    ASSERT_EQ(bench.Configuration().size(), 1u);
    EXPECT_EQ(bench.unit->PendingIPProfileEdit, 7);
    EXPECT_TRUE(bench.unit->Modified());
    ASSERT_EQ(bench.view.EditedIPProfiles.size(), 1);
    const TIPProfile& shown = bench.view.EditedIPProfiles[0];
    EXPECT_EQ(shown.Qos, 63);
    EXPECT_EQ(shown.PacketSize, 128);
    EXPECT_EQ(shown.RxLatency, 4000);
    ASSERT_FALSE(bench.Prompts.isEmpty());
    EXPECT_TRUE(bench.Prompts.last().endsWith("Duplicate stream IP addresses found.")) << bench.Prompts.last().constData();
}

TEST_F(CodecCommit, IPAndAudioProfileCombinations)
{
    TCommitBench bench;
    TAudioProfile* audio = bench.unit->AudioProfileAt(2);
    audio->Rate = 12;
    const int minimum = MinimumPacketSize(12);
    ASSERT_GT(minimum, 128);
    struct Case {
        int IP, Audio, PacketSize;
        QByteArray Error;
    };
    const Case cases[] = {
        { -1, 2, 0, "No valid IP Profile selected" },
        { bench.unit->MaxIPProfiles(), 2, 0, "No valid IP Profile selected" },
        { 1, 25, 0, "No valid Audio Profile selected" },
        { 1, 2, 0, "" }, // automatic packet size goes with any audio profile
        { 1, 2, minimum - 1,
            "Selected Packet Size too small for the selected Audio Algorithm and Bit Rate (must be at least "
                + QByteArray::number(minimum) + ")" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.PacketSize);
        if (TIPProfile* ip = bench.unit->IPProfileAt(c.IP))
            ip->PacketSize = c.PacketSize;
        EXPECT_EQ(bench.unit->CheckIPAudioCombination(c.IP, c.Audio), c.Error);
    }
}

TEST_F(CodecCommit, TheAuxSettingsTravelInTheCodecRecord)
{
    struct Case {
        bool VersionText;
        TCassedoTallisar_Aux_Configuration Aux;
        quint8 AuxControl, Channel, RelayControl, RelayOutputs;
    };
    TCassedoTallisar_Aux_Configuration ip;
    ip.AuxDataMode = 1;
    ip.BaudRate = 9;
    ip.Re66x = 1;
    ip.ChannelSetup = 1;
    ip.RelayMode = 2;
    ip.OptoInputsActiveHigh = 1;
    ip.PulseStretching = 1;
    ip.Relays = { 1, 0, 1, 0, 0, 0, 1 };
    TCassedoTallisar_Aux_Configuration embedded;
    embedded.AuxDataMode = 2;
    embedded.BaudRate = 12; // no baud rate of the list: 0
    embedded.RelayMode = 1;
    embedded.RemoteControlMode = 1;
    const Case cases[] = {
        { true, ip, 0xA9, 0x10, 0x2A, 0x45 },
        { true, embedded, 0x10, 0x00, 0x05, 0x00 },
        // Older firmware knows only one aux data bit and no relay bytes.
        { false, ip, 0x99, 0x10, 0x00, 0x00 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.AuxControl));
        TCommitBench bench;
        if (c.VersionText)
            bench.unit->StoreFeatures("430", 0, 0, 0, 0);
        ASSERT_EQ(bench.unit->Commit().SendAuxSettings(c.Aux), TCassedoTallisar_Send::Sent);
        const std::vector<SentDatagram> sent = bench.Configuration();
        ASSERT_EQ(sent.size(), 1u);
        const QByteArray record = sent[0].Bytes.mid(9);
        EXPECT_EQ(sent[0].Bytes.at(8), TCassedoTallisar::CodecSlot);
        EXPECT_EQ(quint8(record.at(1034)), c.AuxControl);
        EXPECT_EQ(quint8(record.at(1037)), c.Channel);
        EXPECT_EQ(quint8(record.at(1053)), c.RelayControl);
        EXPECT_EQ(quint8(record.at(1069)), c.RelayOutputs);
    }
}

TEST_F(CodecCommit, TheHotKeysCommitOrReReadOnlyWhileTheTileShowsItsButtons)
{
    TCommitBench bench;
    bench.unit->ConfigHotKey(true);
    EXPECT_TRUE(bench.unit->Sent.empty());

    bench.EditCodec([](auto& c) { c.OutputActivityTimeout = 40; });
    bench.unit->ConfigHotKey(false);
    // Re-read: the codec record is asked for, the edit forgotten.
    EXPECT_TRUE(bench.Configuration().empty());
    EXPECT_FALSE(bench.unit->Modified());
    EXPECT_GE(bench.unit->Count(3), 1);

    bench.EditCodec([](auto& c) { c.OutputActivityTimeout = 41; });
    bench.unit->ConfigHotKey(true);
    ASSERT_EQ(bench.Configuration().size(), 1u);
    EXPECT_FALSE(bench.tile.Buttons);
}

// A commit on a host of its own: the boxes, the editors and the pauses are
// the host's; the unit's window is not asked.
class TCodecTestHost : public TUnit_Object_Commit_Host<TCassedoTallisar_Commit_Host> {
public:
    using TUnit_Object_Commit_Host::TUnit_Object_Commit_Host;
    bool Show(const TUnit_Commit_Prompt& prompt) override
    {
        Shown.append(prompt.Text);
        return true;
    }
    bool Pump(int stepMs, int steps) override
    {
        Pumped += stepMs * steps;
        return TUnit_Object_Commit_Host::Pump(stepMs, steps);
    }
    bool ReadIPProfileEditor(TIPProfile& profile) const override
    {
        profile = IP;
        return true;
    }
    bool ReadSipUserName(QByteArray& name) const override
    {
        name = SipUserName;
        return true;
    }
    void ShowEditedIPProfile(const TIPProfile& profile, const TAudioProfile&) override { Edited.append(profile); }
    void HideProfileInvalidButton() override { ++InvalidHidden; }
    void ClearTransportNoteShown() override { ++NotesCleared; }
    TIPProfile IP;
    QByteArray SipUserName;
    QByteArrayList Shown;
    QList<TIPProfile> Edited;
    int Pumped = 0;
    int InvalidHidden = 0;
    int NotesCleared = 0;
};

TEST_F(CodecCommit, ACommitRunsOnItsHost)
{
    // A refusal of the host's IP profile editor: shown by the host, nothing sent.
    {
        TCommitBench bench;
        TCodecTestHost host(*bench.unit);
        bench.unit->PendingIPProfileEdit = 2;
        host.IP.RxLatency = 60;
        host.IP.TransmitEnabled = 1;
        host.IP.TxRoutes[0] = { 1, "224.1.1.1" };
        bench.unit->SetModified(true);

        bench.unit->Commit().CommitWith(true, host);

        ASSERT_FALSE(host.Shown.isEmpty());
        EXPECT_TRUE(host.Shown.last().startsWith("Primary Transmit Route IP Address - ")) << host.Shown.last().constData();
        EXPECT_TRUE(bench.Prompts.isEmpty());
        EXPECT_TRUE(bench.Configuration().empty());
        EXPECT_EQ(bench.unit->PendingIPProfileEdit, 2);
    }
    // Accepted: the profile and the SIP entry come from the host, the
    // pauses run through it, the window is not asked.
    {
        TCommitBench bench;
        TCodecTestHost host(*bench.unit);
        bench.EditCodec([](auto& c) { c.OutputActivityTimeout = 40; });
        bench.unit->PendingIPProfileEdit = 2;
        host.IP.RxLatency = 60;
        host.IP.TransmitEnabled = 1;
        host.IP.TxRoutes[0] = { 1, "10.1.1.9" };
        bench.unit->PendingSipEntryEdit = 1;
        host.SipUserName = "sip:studio@10.1.1.9";

        bench.unit->Commit().CommitWith(true, host);

        EXPECT_TRUE(host.Shown.isEmpty()) << host.Shown.join('|').constData();
        EXPECT_TRUE(bench.Prompts.isEmpty());
        EXPECT_FALSE(bench.Configuration().empty());
        EXPECT_EQ(bench.unit->PendingIPProfileEdit, -1);
        ASSERT_EQ(host.Edited.size(), 1);
        EXPECT_EQ(host.Edited[0].TxRoutes[0].Address, QByteArray("10.1.1.9"));
        EXPECT_EQ(bench.unit->IPProfileAt(2)->TxRoutes[0].Address, QByteArray("10.1.1.9"));
        EXPECT_EQ(bench.unit->SipAddressBook()[1].Address, QByteArray("sip:studio@10.1.1.9"));
        EXPECT_EQ(host.InvalidHidden, 1);
        EXPECT_EQ(host.NotesCleared, 1);
        EXPECT_GE(host.Pumped, 50);
        EXPECT_TRUE(bench.view.EditedIPProfiles.isEmpty());
        EXPECT_EQ(bench.view.ProfileInvalidHidden, 0);
        EXPECT_FALSE(bench.unit->Modified());
    }
}

// ---- A record sent back right after a commit -------------------------------------------------

// The roads that send the unit's own record back with a few bytes changed,
// run at once after a commit that wrote the record, while the unit's
// answers to the reads after it are still on their way. The record they
// send carries the commit's change once the unit's record as committed has
// come; when it does not come within the second they wait, they send
// nothing and the operator is told so (their own message where they have
// one). Before, they sent the record from before the commit, with what the
// commit had changed put back.
// The roads that send the unit's own record back with a few bytes changed
// at once, and what each tells the operator when the record as last written
// does not come: a box, or the text the road raises.
struct TSendBackRoad {
    const char* Road;
    int Slot;
    QByteArray Told;
    std::function<void(TCassedoTallisar&)> Run;
};

const QByteArray NoRecordText = "Failed to obtain configuration information from the unit";
const QByteArray SipListenNotSentText = "The unit could not be switched to SIP: its MCU configuration could not be sent.";
const QByteArray SipDialNotSentText = "The SIP call could not be set up: the IP card configuration could not be sent.";
constexpr int McuGatewayByte = 32; // the gateway's four bytes in the MCU record
constexpr int FecByte = 108;       // the IP card's FEC

std::vector<TSendBackRoad> SendBackRoads()
{
    return {
        { "ISDN dial", TCassedoTallisar::McuSlot, NoRecordText,
            [](TCassedoTallisar& u) {
                u.Calls().CallSpeedDial = 4;
                u.Calls().DialIsdn();
            } },
        { "IP connect", TCassedoTallisar::McuSlot, NoRecordText,
            [](TCassedoTallisar& u) {
                u.Calls().CallIPProfile = 3;
                u.Calls().CallIPAudioProfile = 7;
                u.Calls().ConnectIP();
            } },
        { "speed dial choice", TCassedoTallisar::McuSlot, NoRecordText,
            [](TCassedoTallisar& u) { u.Calls().SetCallSpeedDial(9); } },
        { "alarm categories", TCassedoTallisar::McuSlot, NoRecordText,
            [](TCassedoTallisar& u) { u.SetAlarmCategoryLists(QByteArray(20, 1), QByteArray(20, 2), QByteArray(20, 3)); } },
        { "SIP listen", TCassedoTallisar::McuSlot, SipListenNotSentText,
            [](TCassedoTallisar& u) { u.Sip().SipListen(8, 1); } },
        { "SIP dial", TCassedoTallisar::IPCardSlot, SipDialNotSentText,
            [](TCassedoTallisar& u) { u.Sip().SipDial(8, 1, 3); } },
    };
}

// Runs Road on Unit, the unit answering its record reads or not. With the
// answers it sends the record of its slot once, byte Byte of the record
// holding Expected (the unit's record as the program last wrote it or as it
// became since), and tells nothing; without them it sends none of that
// slot, and the operator is told the road's text.
void ExpectSentBack(TCommitCodec& unit, const TSendBackRoad& road, bool answered, int byte, char expected)
{
    QList<QByteArray> told;
    UnitEventSinks().ShowMessage = [&](const QByteArray& text) { told.append(text); };
    unit.Sent.clear();
    unit.SetAnswering(answered);
    try {
        road.Run(unit);
    } catch (const ESipError& e) {
        told.append(e.what());
    }
    std::vector<QByteArray> sentBack;
    for (const QByteArray& d : unit.OfType(5))
        if (quint8(d.at(8)) == road.Slot)
            sentBack.push_back(d);
    if (answered) {
        ASSERT_EQ(sentBack.size(), 1u);
        EXPECT_EQ(sentBack[0].at(9 + byte), expected) << "the record as written is sent back with the change";
        EXPECT_TRUE(told.isEmpty()) << told.join('|').constData();
    } else {
        EXPECT_TRUE(sentBack.empty()) << "a record from before the last write is not sent";
        EXPECT_EQ(told.join('|').toStdString(), road.Told.toStdString());
    }
}

// The roads that send the unit's own record back with a few bytes changed,
// run at once after a commit that wrote the record, while the unit's
// answers to the reads after it are still on their way. The record they
// send carries the commit's change once the unit's record as committed has
// come; when it does not come within the second they wait, they send
// nothing and the operator is told so (their own message where they have
// one). Before, they sent the record from before the commit, with what the
// commit had changed put back.
TEST_F(CodecCommit, ARecordSentBackRightAfterACommitCarriesTheCommit)
{
    for (const TSendBackRoad& road : SendBackRoads()) {
        for (const bool answered : { true, false }) {
            SCOPED_TRACE((QByteArray(road.Road) + (answered ? ", the record comes" : ", no record comes")).constData());
            TCommitBench bench;
            TCommitCodec& unit = *bench.unit;
            unit.CardTable[TCassedoTallisar::IPCardSlot][2] = 9; // an IP card
            QByteArray record;
            ASSERT_TRUE(unit.Messages().BuildMcuRecord(record));
            unit.Hold(TCassedoTallisar::McuSlot, record);
            ASSERT_TRUE(unit.Messages().BuildIPCardRecord(TCassedoTallisar::IPCardSlot, record));
            unit.Hold(TCassedoTallisar::IPCardSlot, record);

            int byte = 0;
            char committed = 0;
            if (road.Slot == TCassedoTallisar::McuSlot) {
                bench.EditMcu([](auto& m) { m.Gateway = "10.1.1.250"; });
                byte = McuGatewayByte + 3;
                committed = char(250);
            } else {
                TCassedoTallisar_IP_Card_Configuration card;
                ASSERT_TRUE(unit.GetIPCardConfiguration(card));
                card.FecEnabled = 1;
                unit.SetIPCardConfiguration(card);
                byte = FecByte;
                committed = 1;
            }
            unit.CommitConfiguration(true);
            ASSERT_EQ(unit.OfType(5).size(), 1u);

            ExpectSentBack(unit, road, answered, byte, committed);
        }
    }
}

// Restore Defaults (message 39) changes the unit's records without a write
// of them: every road that sends a record built from the program's copy
// after it, the send-back roads and the Connection Wizard's commit of its
// connection type (built from the held record), reads the record again
// first. With the unit's answer it sends the defaults with its own change;
// without it nothing, and the operator is told. Before, they sent the
// records from before the restore at once (the MCU record's gateway, the IP
// card's FEC), undoing the restore the operator had confirmed twice.
TEST_F(CodecCommit, ARecordSentAfterRestoreDefaultsCarriesTheDefaults)
{
    std::vector<TSendBackRoad> roads = SendBackRoads();
    // A SIP dial sends the MCU record (SIP mode) before the IP card's: the
    // restore left both behind, and the first is the one it tells of.
    roads.back().Told = SipListenNotSentText;
    roads.push_back({ "Connection Wizard's connection type", TCassedoTallisar::McuSlot, NoRecordText,
        [](TCassedoTallisar& u) { u.Wizard().SetWizardOperatingMode(3); } });
    for (const TSendBackRoad& road : roads) {
        for (const bool answered : { true, false }) {
            SCOPED_TRACE((QByteArray(road.Road) + (answered ? ", the record comes" : ", no record comes")).constData());
            TCommitBench bench;
            TCommitCodec& unit = *bench.unit;
            unit.CardTable[TCassedoTallisar::IPCardSlot][2] = 9; // an IP card
            // The unit's records before the restore (FEC on), and its defaults.
            TCassedoTallisar_IP_Card_Configuration card;
            card.FecEnabled = 1;
            unit.StoreReceivedIPCardConfiguration(card);
            QByteArray record;
            ASSERT_TRUE(unit.Messages().BuildMcuRecord(record));
            unit.Hold(TCassedoTallisar::McuSlot, record);
            ASSERT_TRUE(unit.Messages().BuildIPCardRecord(TCassedoTallisar::IPCardSlot, record));
            unit.Hold(TCassedoTallisar::IPCardSlot, record);
            TCassedoTallisar_MCU_Configuration defaults = *unit.McuConfiguration();
            defaults.Gateway = "192.168.0.1";
            ASSERT_TRUE(unit.Messages().BuildMcuRecord(defaults, record));
            unit.ChangeOn(39, TCassedoTallisar::McuSlot, record);
            ASSERT_TRUE(unit.Messages().BuildIPCardRecord(TCassedoTallisar_IP_Card_Configuration(), record));
            unit.ChangeOn(39, TCassedoTallisar::IPCardSlot, record);
            const int byte = road.Slot == TCassedoTallisar::McuSlot ? McuGatewayByte + 3 : FecByte;
            const char restored = road.Slot == TCassedoTallisar::McuSlot ? char(1) : char(0);

            unit.RestoreDefaults();
            ASSERT_EQ(unit.OfType(39).size(), 1u);

            ExpectSentBack(unit, road, answered, byte, restored);
        }
    }
}

// After Restore Defaults the unit's records are read again by the ticks
// that follow, so that the window and the wizard show the defaults.
TEST_F(CodecCommit, RestoreDefaultsReadsTheRecordsItChangedAgain)
{
    TCommitBench bench;
    TCommitCodec& unit = *bench.unit;
    unit.CardTable[TCassedoTallisar::IPCardSlot][2] = 9;
    TCassedoTallisar_MCU_Configuration defaults = *unit.McuConfiguration();
    defaults.Gateway = "192.168.0.1";
    QByteArray record;
    ASSERT_TRUE(unit.Messages().BuildMcuRecord(defaults, record));
    unit.Hold(TCassedoTallisar::McuSlot, QByteArray(record.size(), '\0'));
    unit.ChangeOn(39, TCassedoTallisar::McuSlot, record);
    TCassedoTallisar_IP_Card_Configuration card;
    card.FecEnabled = 1;
    ASSERT_TRUE(unit.Messages().BuildIPCardRecord(card, record));
    unit.Hold(TCassedoTallisar::IPCardSlot, QByteArray(record.size(), '\0'));
    unit.ChangeOn(39, TCassedoTallisar::IPCardSlot, record);
    unit.SetAnswering(true);
    unit.RefreshAll = true;
    unit.RestoreDefaults();
    for (int tick = 0; tick < 20; ++tick) {
        steps.Advance(quint64(TickRate));
        unit.Tick();
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(unit.McuConfiguration()->Gateway, QByteArray("192.168.0.1"));
    ASSERT_TRUE(unit.ReceivedIPCardConfiguration());
    EXPECT_EQ(unit.ReceivedIPCardConfiguration()->FecEnabled, 1);
}

// ---- On the wire ---------------------------------------------------------------------------------

// The veth pair of this test program (one per process: the wire tests share it).
constexpr const char* CommitHostAddress = "10.77.33.1";
constexpr const char* CommitUnitAddress = "10.77.33.2";

TEST_F(CodecCommit, AFullCommitReachesAUnitOnTheNetworkInItsOrderByteForByte)
{
    QByteArray error;
    ASSERT_TRUE(AddPrivateVethPair(CommitHostAddress, CommitUnitAddress, &error)) << error.constData();
    TComputer computer;
    ASSERT_TRUE(computer.OpenServers());
    computer.StopEmulator();
    TFakeUnit fake(CommitUnitAddress);
    ASSERT_TRUE(fake.Bound());
    fake.AnswerNothing();
    fake.Unrecorded = { ModifiedStateType };
    TCommitBench bench(CommitUnitAddress, utTallisar, &computer);
    bench.unit->StoreFeatures("430", 0, 0, 0, 0);
    TCassedoTallisar& unit = *bench.unit;

    unit.SetUnitPasswordEntry(1, "on-the-wire");
    unit.SetUnitPasswordEntry(2, "on-the-wire");
    bench.EditMcu([](auto& m) { m.Gateway = "10.77.33.254"; });
    bench.EditCodec([](auto& c) { c.InputSilenceTimeout = 60; });
    TCassedoTallisar_IP_Card_Configuration card;
    ASSERT_TRUE(unit.GetIPCardConfiguration(card));
    card.Qos = 12;
    unit.SetIPCardConfiguration(card);
    unit.AlgorithmPreferencesModified = true;
    bench.EditAux([](auto& a) { a.BaudRate = 3; });
    unit.PendingAudioProfileEdit = 1;
    bench.view.AudioEditor = true;
    bench.view.Audio.Name = "Talk";
    unit.PendingX21Edit = 6;
    unit.PendingSpeedDialEdit = 2;
    bench.view.DialEditor = true;
    bench.view.Dial.Name = "Remote studio";
    bench.view.Dial.DialNumbers[0] = "0123456";
    unit.PendingIPProfileEdit = 3;
    bench.view.IPEditor = true;
    bench.view.IP.Name = "Link";
    bench.view.IP.RxLatency = 60;
    unit.PendingSipEntryEdit = 5;
    bench.view.SipUserName = "sip:desk@studio.example";
    unit.SetSipServer({ 0, "sip:registrar.example", "" });
    TCassedoTallisar_Local_SIP_Users user;
    user.UserAddress = "sip:desk@studio.example";
    user.Password = "line-secret";
    unit.SetLocalSipUserRecord(user);
    unit.SetPortRanges({ 6000, 6100, 7000, 7100, 8000, 8100 });
    bench.unit->Sent.clear();

    unit.CommitConfiguration(true);

    EXPECT_EQ(bench.Prompts, QList<QByteArray> { "Please ensure you are using a secure network link before "
                                                 "configuring the unit password.\r\nContinue?" });
    const std::vector<SentDatagram> sent = bench.Configuration();
    std::vector<quint8> types;
    for (const SentDatagram& d : sent)
        types.push_back(d.Type());
    EXPECT_EQ(types, (std::vector<quint8> { 103, 5, 5, 5, 75, 5, 20, 78, 22, 30, 41, 47, 46, 73 }));
    std::vector<int> cardSlots;
    for (const SentDatagram& d : sent)
        if (d.Type() == 5)
            cardSlots.push_back(d.Bytes.at(8));
    EXPECT_EQ(cardSlots, (std::vector<int> { 9, 1, 8, 1 }));
    // What reached the fake, its requests of the unit's start left out.
    QList<QByteArray> onWire;
    ASSERT_TRUE(ProcessUntil([&] {
        onWire.clear();
        for (const QByteArray& request : fake.Requests)
            if (request.size() > 5 && ConfigurationTypes.count(quint8(request.at(5))))
                onWire.append(request);
        return onWire.size() >= int(sent.size());
    }));
    ASSERT_EQ(onWire.size(), int(sent.size()));
    for (size_t i = 0; i < sent.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Hex(onWire[int(i)]), Hex(sent[i].Bytes));
    }
    EXPECT_EQ(onWire[0].mid(8, 11), "on-the-wire");
    EXPECT_EQ(quint8(onWire[7].at(8)), 6); // the X21 profile applied
    EXPECT_EQ(onWire[10].mid(14, 23), "sip:desk@studio.example");
    EXPECT_FALSE(unit.Modified());
    EXPECT_EQ(unit.PendingAudioProfileEdit, -1);
    EXPECT_EQ(unit.PendingIPProfileEdit, -1);
    EXPECT_EQ(unit.GetIPProfile(3)->Name, "Link");
    EXPECT_EQ(unit.GetSpeedDial(2)->Name, "Remote studio");
    EXPECT_EQ(bench.view.ProfileInvalidHidden, 1);
    EXPECT_EQ(ConsoleLinesContaining("on-the-wire"), 0);
}

} // namespace
