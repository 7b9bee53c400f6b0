// The codec unit window's preset and line-settings pages: the IP profile
// and speed-dial editors (pending edits, QoS, hardware lists, rows), the
// ISDN settings (inverted layer 1 flag, reboot notes, SPIDs, country and
// network, redial attempts), the SIP settings and route (the refusals of
// typed text), the address book and the panic-dial table; read-only users
// and remote lock-outs are refused in the unit, and a fill never marks the
// unit modified.
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_Line_Pages.h"
#include "cassedo_tallisar_window/CassedoTallisar_Preset_Pages.h"

#include "cassedo_tallisar/CassedoTallisar_Presets.h"
#include "cassedo_tallisar/CassedoTallisar_Status.h"
#include "cassedo_tallisar/CassedoTallisar_Calls.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "platform/System_Info.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>

#include <gtest/gtest.h>
#include <memory>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;
using TFlag = TCassedoTallisar_Presets::TIsdnFlag;

// The fixture couples one codec unit to one window. A test acts on the page widgets, or calls the
// unit directly, and then reads the outcome from the unit's records, the captured message boxes,
// the beep counts or the console lines. Open builds the pair and may be called again inside a test
// to get another model or a fresh state. It replaces both objects, so a page reference or widget
// pointer taken before the call must not be used after it.
class CodecPresetPages : public ::testing::Test {
protected:
    void SetUp() override { Open(utCassedo); }
    // The handler set in Open captures this fixture, so it is taken out before the fixture is
    // destroyed. Left in place, a later beep would call into a dead object.
    void TearDown() override { platform::SetBeepHandler({}); }

    // Builds the pair in a fixed order: the unit is initialised and given its received records
    // first, then the window is built on it and opened. The access level goes back to
    // administrator on each call, so a test that wants a read-only user must set the level after
    // Open.
    void Open(TQelUnitType type)
    {
        // The window was built on the old unit, so it has to go before the unit is replaced below.
        form.reset();
        boxes.clear();
        unit = std::make_unique<TCodec>(nullptr, type);
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
        unit->Open("10.1.1.1");
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = 2;
        unit->StoreReceivedMcuConfiguration(mcu);
        TCassedoTallisar_CODEC_Configuration codec;
        // These starting values let a test see a change. SpeedDialRedial starts at 1 so that
        // clearing its check box has something to turn to 0, and RedialAttempts 3 is the value
        // later expected to show as "2 Attempts".
        codec.RedialAttempts = 3;
        codec.SpeedDialRedial = 1;
        unit->StoreReceivedCodecConfiguration(codec);
        TCassedoTallisar_IP_Card_Configuration ip;
        // The SIP values start away from the results expected later: a packet size of 256 against
        // 128, a latency of 60 against 20 and a QoS of 46 against 63. A row that stored nothing
        // would therefore be noticed.
        ip.SipPacketSize = 256;
        ip.SipLatency = 60;
        ip.SipQos = 46;
        ip.SipIPPort = 5004;
        unit->StoreReceivedIPCardConfiguration(ip);
        form = std::make_unique<TCassedoTallisar_Form>(*unit, TUnit_Window_Host {});
        // Stands in for the modal message box, which would stop the test until someone answered.
        // Each text is recorded and answered with Ok. It is set before the window opens, so that a
        // box raised while opening is recorded too.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return QMessageBox::Ok;
        };
        form->Open();
        form->CreateTile();
        // Open does not reset the beep count, and after a second Open the earlier handler has been
        // counting during the opening. Tests therefore compare the count before and after one
        // action instead of expecting an absolute number.
        platform::SetBeepHandler([this] { ++beeps; });
    }
    TCassedoTallisar_Preset_Pages& P() { return *form->PresetPages; }
    // Reads a fresh copy on each call, so a record kept from before an edit does not follow it. A
    // failed read is reported but does not stop the test, and the comparison after it then sees a
    // default record.
    TCassedoTallisar_CODEC_Configuration Codec() const
    {
        TCassedoTallisar_CODEC_Configuration rec;
        EXPECT_TRUE(unit->GetCodecConfiguration(rec));
        return rec;
    }
    TCassedoTallisar_IP_Card_Configuration IPCard() const
    {
        TCassedoTallisar_IP_Card_Configuration rec;
        EXPECT_TRUE(unit->GetIPCardConfiguration(rec));
        return rec;
    }
    // Chooses an item as the operator does.
    static void Choose(QComboBox* box, const QString& text)
    {
        // The match is exact and case sensitive. If the item is absent, the assertion ends this
        // helper alone; the calling test goes on with the old selection and will usually report a
        // second failure.
        const int index = box->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        box->setCurrentIndex(index);
        // Qt emits activated for a choice made by the user and not for setCurrentIndex, so it is
        // emitted here by hand. Without it the selection would change while a handler tied to
        // activated stayed silent.
        emit box->activated(index);
    }
    // The box must be editable, since a box that is not has no line edit. Setting the text does
    // not count as finishing the edit, which Qt signals on Return or on loss of focus, so that
    // signal is emitted by hand.
    static void Type(QComboBox* box, const QString& text)
    {
        box->setEditText(text);
        emit box->lineEdit()->editingFinished();
    }
    // Writes straight into the profile the unit holds, past its edit methods. The audio profile is
    // thus set up without a pending edit or a modified mark that could disturb what the test
    // checks afterwards.
    void NameAudioProfile(int number, const char* name, quint8 rate, bool isdn)
    {
        TAudioProfile* a = unit->AudioProfileAt(number);
        a->Number = number;
        a->Name = name;
        a->Algorithm = 1;
        a->Rate = rate;
        a->IsdnApplicable = isdn ? 1 : 0;
    }

    // Beeps of the window and of the unit.
    int Beeps() const { return beeps + sinks.Beeps; }

    // Declaration order matters here. Members are destroyed from the last to the first, so the
    // window goes before the unit it was built on, and the unit before the factory whose address
    // it was given.
    SinkRecorder sinks;
    TUnit_Factory factory;
    std::unique_ptr<TCodec> unit;
    std::unique_ptr<TCassedoTallisar_Form> form;
    QStringList boxes;
    int beeps = 0;
};

// The search covers all descendants of the window and expects exactly one hit, so a missing name
// and a name used twice both fail. Numbered rows are sampled by their ends, such as edtISDNDial1
// and edtISDNDial8, so a wrong name in between would not show here.
TEST_F(CodecPresetPages, EveryNamedControlOfThePresetPagesIsFoundOnceByItsName)
{
    // The unit's page fills and the window's lock-down find them by name.
    const char* const names[] = { "speIPProfileNo", "edtIPProfileName", "GroupBox7", "gpxEnableTx", "GroupBox14",
        "cbxIPProfilePort", "ckxIPProfileEnableRx", "ckxIPSlaveRxMode", "ckxIPProfileMCastRx", "edtIPProfileMCastRx",
        "labMulticastRx", "cbxIPProfileRxLatency", "ckxAutoDetectHardware", "cbxRemoteRxHardwareType",
        "lblRemoteRxHardwareType", "ckxIPProfileEnableTx", "edtIPProfileIPAddrTx", "cbxIPProfilePktSz",
        "speIPProfileQos", "ckxIPProfileMCastTx", "cbxRemoteTxHardwareType", "panTxR2", "panTxR8",
        "ckxIPProfileTxRoute2", "edtIPProfileIPAddrTxRoute8", "cbxIPProfileAudioProfile", "staIPProfileAlgo",
        "btnIPProfileInvalid", "labIpPresetNo", "labIpProfilesDesc", "speISDNSpeedDialNo", "edtISDNDestName",
        "cbxSpeedDialsAudio", "sbtISDNSpeedDialClr", "panSpeedDialNumbers", "edtISDNDial1", "edtISDNDial8",
        "lblAudioNonISDN", "staSDAlgo", "staSDIMux", "labDialPresetNo", "labDialPresetsName", "cmbIsdnCountry",
        "cmbIsdnNetwork", "edtDialTimeOut", "cmbIsdnRedialAttempts", "chkIsdnPanicDial", "chkIsdnSdRedial",
        "chkIsdnLayer1TeiDrop", "chkIsdnDov", "chkIsdnCallingOn", "chkIsdnFixedIsdn", "chkIsdnDiagnosticsEnabled",
        "edtIsdnB1", "edtIsdnB8", "edtIsdnSpidB1", "edtIsdnSpidB8", "pnlSetupLinesCassedo", "pnlSetupSpidsCassedo",
        "pnlIsdnSettingsSDRedial", "pnlIsdnSettingsTop", "chkPeerToPeer", "edtSipServerAddress", "edtSipReregTime",
        "pnlSipreregTime", "edtLocalSipUserName", "edtLocalSipPassword", "edtFromRtp", "edtToFec", "cmbSipIpPort",
        "cmbSipPacketSize", "cmbSipLatencyCombobox", "cmbSipQosComboBox", "cmbRouteDirection", "sedSipUserIndex",
        "edtSipUserName", "chkPanicDialEnabled", "cmbPanicDialNumber", "cmbPanicDialIF1", "cmbPanicDialISDN8",
        "cmbPanicDialIP4", "cmbPanicDialMS8", "lblPanicDialMS", "lblPanicDialEntry" };
    for (const char* name : names)
        EXPECT_EQ(form->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    // The password is masked.
    EXPECT_EQ(P().Sip->edtLocalSipPassword->echoMode(), QLineEdit::Password);
}

// Toggles each check box through its page and reads the one record field it should change,
// together with the messages it should raise. The last two rows belong together: the box on the
// ISDN page sets the panic dial byte to 1, then the box on the other page clears the same byte to
// 0.
TEST_F(CodecPresetPages, IsdnCheckBoxesStoreTheirFieldWithTheRebootNotes)
{
    struct Case {
        const char* Box; // the check box by name
        bool Check;
        // A pointer to member lets one loop read a different byte of the record for each row.
        uint8_t TCassedoTallisar_CODEC_Configuration::*Field;
        uint8_t Stored;
        const char* Note;
    };
    // Layer1TeiDrop is stored inverted: a checked box gives 0 and an unchecked box gives 1. The
    // other rows store 1 for checked and 0 for unchecked. A row whose note is null expects no
    // message at all.
    const Case cases[] = {
        { "chkIsdnLayer1TeiDrop", true, &TCassedoTallisar_CODEC_Configuration::Layer1TeiDrop,
            0, TCassedoTallisar_Presets::Layer1TeiDropNote },
        { "chkIsdnLayer1TeiDrop", false,
            &TCassedoTallisar_CODEC_Configuration::Layer1TeiDrop, 1, TCassedoTallisar_Presets::Layer1TeiDropNote },
        { "chkIsdnFixedIsdn", true, &TCassedoTallisar_CODEC_Configuration::FixedIsdn, 1,
            TCassedoTallisar_Presets::FixedIsdnNote },
        { "chkIsdnDov", true, &TCassedoTallisar_CODEC_Configuration::DataOverVoice, 1,
            nullptr },
        { "chkIsdnCallingOn", true, &TCassedoTallisar_CODEC_Configuration::CallingOn, 1,
            nullptr },
        { "chkIsdnSdRedial", false,
            &TCassedoTallisar_CODEC_Configuration::SpeedDialRedial, 0, nullptr },
        { "chkIsdnDiagnosticsEnabled", true,
            &TCassedoTallisar_CODEC_Configuration::IsdnDiagnosticsEnabled, 1, nullptr },
        // "Panic Dial" on both pages is one byte.
        { "chkIsdnPanicDial", true,
            &TCassedoTallisar_CODEC_Configuration::PanicDialEnabled, 1, nullptr },
        { "chkPanicDialEnabled", false,
            &TCassedoTallisar_CODEC_Configuration::PanicDialEnabled, 0, nullptr },
    };
    for (const Case& c : cases) {
        QCheckBox* box = form->findChild<QCheckBox*>(QString::fromLatin1(c.Box));
        boxes.clear();
        // Start from the other state without storing.
        {
            // A check box emits nothing when it is set to the state it already has, so the box is
            // first turned the other way or the edit under test might never run. The blocker keeps
            // that preparation from storing a value, and it ends with this scope so that the next
            // setChecked is heard.
            QSignalBlocker quiet(box);
            box->setChecked(!c.Check);
        }
        box->setChecked(c.Check);
        EXPECT_EQ(Codec().*c.Field, c.Stored) << box->objectName().toStdString() << " " << c.Check;
        // Comparing the whole list also catches a note shown twice or a second, different one.
        EXPECT_EQ(boxes, c.Note ? QStringList { QString::fromLatin1(c.Note) } : QStringList())
            << box->objectName().toStdString();
    }
    EXPECT_TRUE(unit->CodecModified);
    EXPECT_EQ(QString::fromLatin1(TCassedoTallisar_Presets::Layer1TeiDropNote),
        QStringLiteral("Please note: changes to the layer 1 && TEI drop will cause the unit to reboot for the changes to "
                       "take effect"));
}

// Both kinds of line edit reach the codec record, but SpidChanged follows the SPIDs alone. That is
// why the number is edited first, while the flag can still be seen to be false.
TEST_F(CodecPresetPages, ASpidEditSetsSpidChangedALineNumberDoesNot)
{
    // Calling setText emits textChanged but neither textEdited nor editingFinished, so this page
    // stores on any change of text. A fill from the unit changes the text as well and must be kept
    // from counting as an edit.
    P().Isdn->edtIsdnB[2]->setText(QStringLiteral("0207555"));
    EXPECT_EQ(Codec().IsdnNumbers[2], QByteArray("0207555"));
    EXPECT_FALSE(unit->SpidChanged);
    P().Isdn->edtIsdnSpidB[7]->setText(QStringLiteral("0123"));
    EXPECT_EQ(Codec().IsdnSpids[7], QByteArray("0123"));
    EXPECT_TRUE(unit->SpidChanged);
    // A line outside 1-8 (a Tag gone wrong) changes nothing.
    EXPECT_FALSE(unit->Presets().EditIsdnNumber(9, "1"));
    EXPECT_FALSE(unit->Presets().EditIsdnSpid(0, "1"));
}

// The networks on offer depend on the country and on the model: the USA gives two on utCassedo and
// three on utPellaro. Choosing a country also stores the first network of the new list, so "Nortel
// DMS100" is stored as 8 and "Japan NTT" as 9 without the operator touching that list.
TEST_F(CodecPresetPages, CountryRefillsTheNetworksAndStoresTheFirstWithItsNote)
{
    struct Case {
        TQelUnitType Model;
        const char* Country;
        QStringList Networks;
        int Code;
        int Network;
    };
    const Case cases[] = {
        { utCassedo, "USA", { "Nortel DMS100", "National ISDN 1" }, 24, 8 },
        { utPellaro, "USA", { "Nortel DMS100", "National ISDN 1", "AT&T 5ESS5" }, 24, 8 },
        { utCassedo, "United Kingdom", { "Japan NTT", "EuroISDN ETSI" }, 23, 9 },
        { utPellaro, "Australia", { "Japan NTT", "EuroISDN ETSI" }, 1, 9 },
    };
    for (const Case& c : cases) {
        // A new unit and window for each row, so neither the network list nor the recorded
        // messages of the previous country remain.
        Open(c.Model);
        Choose(P().Isdn->cmbIsdnCountry, QString::fromLatin1(c.Country));
        QStringList networks;
        for (int i = 0; i < P().Isdn->cmbIsdnNetwork->count(); ++i)
            networks << P().Isdn->cmbIsdnNetwork->itemText(i);
        EXPECT_EQ(networks, c.Networks) << c.Country;
        EXPECT_EQ(Codec().IsdnCountry, c.Code) << c.Country;
        EXPECT_EQ(Codec().IsdnNetwork, c.Network) << c.Country;
        // One message and no more: the network changes along with the country, yet its own note
        // must not appear on top of the country's.
        EXPECT_EQ(boxes, QStringList { QString::fromLatin1(TCassedoTallisar_Presets::CountryNote) });
    }
    EXPECT_EQ(TCassedoTallisar_Status::IsdnCountries().size(), 24u);
    boxes.clear();
    // This works on the unit left open by the last row above, whose country offers "EuroISDN
    // ETSI". Ending the table with a USA row would leave nothing to choose here.
    Choose(P().Isdn->cmbIsdnNetwork, QStringLiteral("EuroISDN ETSI"));
    EXPECT_EQ(Codec().IsdnNetwork, 11);
    EXPECT_EQ(boxes, QStringList { QString::fromLatin1(TCassedoTallisar_Presets::NetworkNote) });
    // A name the table lacks stores National ISDN 1.
    EXPECT_TRUE(unit->Presets().EditIsdnNetwork("Nowhere"));
    EXPECT_EQ(Codec().IsdnNetwork, 13);
}

// The stored byte is the number of attempts plus one, so "1 Attempt" gives 2 and "5 Attempts"
// gives 6. "Keep Trying" falls outside that pattern and stores 255.
TEST_F(CodecPresetPages, RedialAttemptsStoreTheItemPlusTwoOrKeepTrying)
{
    const std::pair<const char*, int> cases[] = { { "1 Attempt", 2 }, { "3 Attempts", 4 }, { "5 Attempts", 6 },
        { "Keep Trying", 255 } };
    for (const auto& [item, stored] : cases) {
        Choose(P().Isdn->cmbIsdnRedialAttempts, QString::fromLatin1(item));
        EXPECT_EQ(Codec().RedialAttempts, stored) << item;
    }
    // A refused item leaves the record alone, so the 255 of the last row must still be there.
    EXPECT_FALSE(unit->Presets().EditRedialAttempts(6));
    EXPECT_EQ(Codec().RedialAttempts, 255);
}

// Typed text has three outcomes. A usable value is stored, a number below the minimum is raised
// and the list rewritten, as with packet size 100 becoming 128, and text that cannot be used is
// refused while it stays visible in the list. "Auto" is accepted in either case and stored as 0.
TEST_F(CodecPresetPages, SipRouteTextsAreStoredRaisedOrRefusedWithAMessage)
{
    struct Case {
        QComboBox* TCassedoTallisar_Sip_Settings_Page::*Box;
        const char* Text;
        uint16_t Stored;
        const char* Shown;    // the list's text afterwards
        const char* Refusal;  // part of the message, empty: none
    };
    // The rows run in order on one unit, and a refused row expects what the row before it stored.
    // "big" and "70000" both expect the 512 typed just above them, and "x5" expects the 20 that
    // came from raising 0. Moving or removing a row changes what later rows must expect.
    const Case cases[] = {
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "100", 128, "128", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "Auto", 0, "Auto", "" },
        // Only "Auto" stores 0: a typed 0 is a number below the minimum.
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "0", 128, "128", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "-5", 128, "128", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "auto", 0, "Auto", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "512", 512, "512", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "big", 512, "big", "SIP packet size" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipPacketSize, "70000", 512, "70000", "128 to 65535" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipLatencyCombobox, "10", 20, "20", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipLatencyCombobox, "Auto", 0, "Auto", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipLatencyCombobox, "0", 20, "20", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipLatencyCombobox, "x5", 20, "x5", "SIP latency" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipQosComboBox, "63", 63, "63", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipQosComboBox, "300", 63, "300", "SIP QoS" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipIpPort, "Auto", 0, "Auto", "" },
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipIpPort, "5060", 5060, "5060", "" },
        // A port that is no port stays as it was, without a message.
        { &TCassedoTallisar_Sip_Settings_Page::cmbSipIpPort, "port", 5060, "port", "" },
    };
    for (const Case& c : cases) {
        boxes.clear();
        const int beepsBefore = Beeps();
        Type(P().Sip->*c.Box, QString::fromLatin1(c.Text));
        const TCassedoTallisar_IP_Card_Configuration ip = IPCard();
        const QComboBox* box = P().Sip->*c.Box;
        // Picks the record field that belongs to the box of this row; a box that is none of the
        // first three is the port list. A new list in the table needs its own branch here, or it
        // would be compared with SipIPPort.
        const uint16_t stored = box == P().Sip->cmbSipPacketSize ? ip.SipPacketSize
            : box == P().Sip->cmbSipLatencyCombobox             ? ip.SipLatency
            : box == P().Sip->cmbSipQosComboBox                 ? ip.SipQos
                                                           : ip.SipIPPort;
        EXPECT_EQ(stored, c.Stored) << c.Text;
        EXPECT_EQ(box->currentText(), QString::fromLatin1(c.Shown)) << c.Text;
        // A refusal must give exactly one message that names the setting or its range, and exactly
        // one beep. Rows without a refusal are checked for the absence of a message, not for
        // beeps.
        if (*c.Refusal) {
            ASSERT_EQ(boxes.size(), 1) << c.Text;
            EXPECT_TRUE(boxes[0].contains(QString::fromLatin1(c.Refusal))) << boxes[0].toStdString();
            EXPECT_EQ(Beeps(), beepsBefore + 1) << c.Text;
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << c.Text;
        }
    }
    // The route direction is chosen from a list rather than typed: "Bi" stores 2 here, and
    // "Receive" is expected to store 1 in a later test.
    Choose(P().Sip->cmbRouteDirection, QStringLiteral("Bi"));
    EXPECT_EQ(IPCard().RouteDirection, 2);
}

// Covers the SIP fields that store as their widgets change, then the handling of the password. The
// server text is 84 characters long, the prefix of 4 and 80 letters, and must be cut to 63 on its
// way into the record.
TEST_F(CodecPresetPages, SipSettingsAreCutToTheirFieldsAndThePasswordNeverReachesTheConsole)
{
    const QByteArray longText(80, 'a');
    P().Sip->edtSipServerAddress->setText(QString::fromLatin1("SIP:" + longText));
    TCassedoTallisar_SIP_Server_Address_Configuration server;
    unit->GetSipServer(server);
    EXPECT_EQ(server.ServerAddress.size(), 63);
    P().Sip->chkPeerToPeer->setChecked(true);
    unit->GetSipServer(server);
    EXPECT_EQ(server.PeerToPeer, 1);
    P().Sip->edtLocalSipPassword->setText(QStringLiteral("s3cretPassw0rd"));
    TCassedoTallisar_Local_SIP_Users user;
    unit->GetLocalSipUserRecord(user);
    EXPECT_EQ(user.Password, QByteArray("s3cretPassw0rd"));
    P().Sip->edtSipReregTime->setText(QStringLiteral("600"));
    EXPECT_EQ(IPCard().SipReregTime, 600);
    // The index of the port edit is also the index into the ranges, so changing edit 1 must change
    // element 1.
    P().Sip->PortEdits[1]->setValue(5100);
    TCassedoTallisar_Port_Ranges ranges {};
    unit->GetPortRanges(ranges);
    EXPECT_EQ(ranges[1], 5100);
    // Refused in a read-only view: the console names the edit, never the text.
    unit->SetReadOnlyView(true);
    P().Sip->edtLocalSipPassword->setText(QStringLiteral("an0therSecret"));
    unit->GetLocalSipUserRecord(user);
    EXPECT_EQ(user.Password, QByteArray("s3cretPassw0rd"));
    // The refusal has to be in the console first. Without that line the two counts of 0 below
    // would also pass if nothing had been logged. The first password is checked too, because it
    // was accepted by an edit rather than refused.
    EXPECT_GE(ConsoleLinesContaining("Local SIP password edit"), 1);
    EXPECT_EQ(ConsoleLinesContaining("s3cretPassw0rd"), 0);
    EXPECT_EQ(ConsoleLinesContaining("an0therSecret"), 0);
}

// Calls the unit's edit methods directly instead of using the widgets. The refusal thus has to
// come from the unit and cannot be the effect of a disabled input.
TEST_F(CodecPresetPages, ReadOnlyUsersAndLockOutsAreRefusedInTheUnit)
{
    // The lambdas reach the unit through the fixture's member, so they act on whichever unit the
    // latest Open created, although the array is built before the loop opens a new one.
    const std::function<bool()> edits[] = {
        [&] { return unit->Presets().EditIsdnFlag(TFlag::FixedIsdn, true); },
        [&] { return unit->Presets().EditIsdnCountry(24); },
        [&] { return unit->Presets().EditRedialAttempts(5); },
        [&] { return unit->Presets().EditPanicDialInterface(1, 2); },
        [&] { return unit->Presets().EditSipServerAddress("SIP:x"); },
        [&] { return unit->Presets().EditLocalSipPassword("p"); },
        [&] { return unit->Presets().EditPortRange(0, 5072); },
        [&] {
            QByteArray shown, error;
            return unit->Presets().EditSipPacketSize("256", shown, error);
        },
    };
    // Each way is tried alone. Open restores the administrator level, so in the second pass the
    // read-only view is the sole ground for refusing.
    for (int way = 0; way < 2; ++way) {
        Open(utCassedo);
        if (way == 0)
            factory.SetUserAccessLevel(utReadOnly); // a read-only user
        else
            unit->SetReadOnlyView(true);            // a lock-out marks the view
        for (const auto& edit : edits)
            EXPECT_FALSE(edit()) << way;
        // These two calls give no result to test, so the refusal is read from the pending numbers,
        // where -1 stands for no pending edit.
        unit->Calls().SpeedDialEdited(3);
        unit->Calls().SipAddressBookEntryEdited(4);
        EXPECT_EQ(unit->PendingSpeedDialEdit, -1);
        EXPECT_EQ(unit->PendingSipEntryEdit, -1);
        EXPECT_FALSE(unit->Modified()) << way;
        // The first lambda tried to set this flag to 1.
        EXPECT_EQ(Codec().FixedIsdn, 0);
    }
}

// Filling a widget can emit the same change signals as an operator's edit. If the fill were taken
// for one, the unit would end up modified, SpidChanged would be set by the SPID text, and the
// country and reboot notes would pop up. The test gives those fields values to show and expects
// none of these effects.
TEST_F(CodecPresetPages, TheUnitsFillOfTheSettingsPagesNeverMarksItModified)
{
    TCassedoTallisar_CODEC_Configuration codec = Codec();
    codec.IsdnCountry = 24;
    codec.IsdnNetwork = 13;
    codec.Layer1TeiDrop = 1;
    codec.FixedIsdn = 1;
    codec.PanicDialEnabled = 1;
    codec.IsdnNumbers[0] = "111";
    codec.IsdnSpids[0] = "222";
    codec.PanicDialInterface[2] = 2;
    unit->StoreReceivedCodecConfiguration(codec);
    unit->Status().ShowInterfaceSettings();
    unit->Calls().ShowPanicDialSettingsQuietly();
    EXPECT_FALSE(unit->Modified());
    EXPECT_FALSE(unit->SpidChanged);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('|').toStdString();
    // What was shown reads as the record.
    EXPECT_EQ(P().Isdn->cmbIsdnCountry->currentText(), QStringLiteral("USA"));
    EXPECT_EQ(P().Isdn->cmbIsdnNetwork->currentText(), QStringLiteral("National ISDN 1"));
    // The inverted flag again: the record holds 1, so the box must be unchecked.
    EXPECT_FALSE(P().Isdn->chkIsdnLayer1TeiDrop->isChecked());
    EXPECT_TRUE(P().Isdn->chkIsdnFixedIsdn->isChecked());
    EXPECT_TRUE(P().PanicDial->chkPanicDialEnabled->isChecked());
    EXPECT_EQ(P().Isdn->edtIsdnSpidB[0]->text(), QStringLiteral("222"));
    EXPECT_EQ(P().PanicDial->cmbPanicDialIF[2]->currentText(), QStringLiteral("IP"));
    // The record still holds the 3 set in Open, which is one more than the number shown.
    EXPECT_EQ(P().Isdn->cmbIsdnRedialAttempts->currentText(), QStringLiteral("2 Attempts"));
}

// The interface chosen in a row decides which of its lists can be seen and which column headings
// are needed. IP shows the IP and master/slave lists, ISDN shows the ISDN list alone, and "Off"
// hides all three together with the headings. The test changes row 3 alone, so the headings follow
// that row.
TEST_F(CodecPresetPages, APanicDialRowShowsTheListsOfItsInterfaceAndStoresItsEntry)
{
    // The feature has to be stored before the entries are added. Without it the fillers leave the
    // ISDN and IP lists of the rows empty, and the choices further down would find no item.
    unit->StoreFeatures("430", 1u << 12, 0, 0, 0); // panic dial
    form->ClearSpeedDialLists();
    form->AddSpeedDialEntry("7. Studio");
    form->ClearIPProfileLists();
    form->AddIPProfileEntry("5. Paris");
    struct Case {
        const char* Interface;
        bool Isdn, Ip, Ms, EntryHeading, MsHeading;
        uint8_t Stored;
    };
    const Case cases[] = {
        { "IP", false, true, true, true, true, 2 },
        { "ISDN", true, false, false, true, false, 1 },
        { "Off", false, false, false, false, false, 0 },
    };
    for (const Case& c : cases) {
        Choose(P().PanicDial->cmbPanicDialIF[3], QString::fromLatin1(c.Interface));
        // isHidden reads the widget's own state. isVisible would also depend on the window and the
        // tab being on show, and so would be false on a page that is not the current one.
        EXPECT_EQ(!P().PanicDial->cmbPanicDialISDN[3]->isHidden(), c.Isdn) << c.Interface;
        EXPECT_EQ(!P().PanicDial->cmbPanicDialIP[3]->isHidden(), c.Ip) << c.Interface;
        EXPECT_EQ(!P().PanicDial->cmbPanicDialMS[3]->isHidden(), c.Ms) << c.Interface;
        EXPECT_EQ(!P().PanicDial->lblPanicDialEntry->isHidden(), c.EntryHeading) << c.Interface;
        EXPECT_EQ(!P().PanicDial->lblPanicDialMS->isHidden(), c.MsHeading) << c.Interface;
        EXPECT_EQ(Codec().PanicDialInterface[3], c.Stored) << c.Interface;
    }
    // The IP and the ISDN list write the same PanicDialEntry element, so the 5 stored here is
    // replaced by the 7 of the next choice. The value is the number in front of the dot, not the
    // position: "7. Studio" stores 7 although it is the first entry added.
    Choose(P().PanicDial->cmbPanicDialIP[3], QStringLiteral("5. Paris"));
    EXPECT_EQ(Codec().PanicDialEntry[3], 5);
    Choose(P().PanicDial->cmbPanicDialISDN[3], QStringLiteral("7. Studio"));
    EXPECT_EQ(Codec().PanicDialEntry[3], 7);
    Choose(P().PanicDial->cmbPanicDialMS[3], QStringLiteral("Master"));
    EXPECT_EQ(Codec().PanicDialMasterSlave[3], 1);
    Choose(P().PanicDial->cmbPanicDialNumber, QStringLiteral("7. Studio"));
    EXPECT_EQ(Codec().PanicDialNumber, 7);
    // A number outside the unit's table is refused with a beep.
    P().PanicDial->cmbPanicDialNumber->addItem(QStringLiteral("200. Far"));
    // The item really is in the list and can be chosen, so the refusal has to rest on its number.
    // The earlier 7 must survive and exactly one beep must follow.
    const int beepsBefore = Beeps();
    Choose(P().PanicDial->cmbPanicDialNumber, QStringLiteral("200. Far"));
    EXPECT_EQ(Codec().PanicDialNumber, 7);
    EXPECT_EQ(Beeps(), beepsBefore + 1);
}

// Runs the same steps with and without the read-only view. The fill must show the record in both
// passes, while enabled inputs, a stored route direction and the modified mark belong to the pass
// that may edit.
TEST_F(CodecPresetPages, AReadOnlyViewKeepsThePanicDialInputsOffAndTheRouteDirectionAsStored)
{
    TCassedoTallisar_CODEC_Configuration codec = Codec();
    codec.PanicDialInterface[0] = 1;
    unit->StoreReceivedCodecConfiguration(codec);
    for (const bool readOnly : { false, true }) {
        Open(utCassedo);
        unit->StoreReceivedCodecConfiguration(codec);
        unit->SetReadOnlyView(readOnly);
        unit->Calls().ShowPanicDialSettingsQuietly();
        // Filled from the record either way; a read-only view keeps the inputs off.
        EXPECT_EQ(P().PanicDial->cmbPanicDialIF[0]->currentText(), QStringLiteral("ISDN")) << readOnly;
        EXPECT_EQ(P().PanicDial->cmbPanicDialIF[0]->isEnabled(), !readOnly);
        EXPECT_EQ(P().PanicDial->chkPanicDialEnabled->isEnabled(), !readOnly);
        // Console lines add up over the passes and tests, so the refusals are counted as a
        // difference.
        const int refusals = ConsoleLinesContaining("SIP route edit");
        Choose(P().Sip->cmbRouteDirection, QStringLiteral("Receive"));
        // "Receive" stores 1; after a refusal the direction keeps its 0.
        EXPECT_EQ(IPCard().RouteDirection, readOnly ? 0 : 1) << readOnly;
        EXPECT_EQ(ConsoleLinesContaining("SIP route edit"), refusals + (readOnly ? 1 : 0)) << readOnly;
        EXPECT_EQ(unit->Modified(), !readOnly);
    }
}

// ---- Preset editors ----------------------------------------------------------------------------------

TEST_F(CodecPresetPages, QosAboveSixtyThreeComesBackAsSixtyThreeAndMarksTheShownProfile)
{
    // Choosing the number comes first because a pending edit is recorded under the profile shown.
    // ShownIPProfile is -1 until a profile has been shown.
    P().IPProfiles->speIPProfileNo->setValue(5);
    ASSERT_EQ(unit->Calls().ShownIPProfile, 5);
    P().IPProfiles->speIPProfileQos->setValue(70);
    EXPECT_EQ(P().IPProfiles->speIPProfileQos->value(), 63);
    EXPECT_EQ(unit->PendingIPProfileEdit, 5);
    // A pending edit is enough to make the unit count as modified, before anything is committed.
    EXPECT_TRUE(unit->Modified());
}

// "Auto" is offered as a packet size when the remote transmitter is "IP DEZUV" and taken away for
// both legacy types. Two sizes are loaded, so the list has three entries with "Auto" and two
// without.
TEST_F(CodecPresetPages, RemoteTransmitHardwareDecidesTheAutoPacketSize)
{
    form->SetRemoteHardwareTypes({ "IP DEZUV", "IP Legacy", "IP 3rd Party Legacy" });
    form->SetPacketSizeList({ "128", "256" });
    struct Case {
        const char* Hardware;
        QString First;
        int Count;
    };
    // The repeated first row checks that "Auto" is not inserted twice, and the last row that it
    // returns after having been removed.
    const Case cases[] = { { "IP DEZUV", "Auto", 3 }, { "IP DEZUV", "Auto", 3 }, { "IP Legacy", "128", 2 },
        { "IP 3rd Party Legacy", "128", 2 }, { "IP DEZUV", "Auto", 3 } };
    for (const Case& c : cases) {
        Choose(P().IPProfiles->cbxRemoteTxHardwareType, QString::fromLatin1(c.Hardware));
        EXPECT_EQ(P().IPProfiles->cbxIPProfilePktSz->itemText(0), c.First) << c.Hardware;
        EXPECT_EQ(P().IPProfiles->cbxIPProfilePktSz->count(), c.Count) << c.Hardware;
    }
}

// Autodetection hides the list of receive hardware types. Multicast receive unchecks and hides
// autodetection, so the type list has to come back, along with the multicast address. Multicast
// transmit in turn hides the additional routes.
TEST_F(CodecPresetPages, MulticastReceiveUnchecksAndHidesAutodetect)
{
    P().IPProfiles->ckxAutoDetectHardware->setChecked(true);
    EXPECT_TRUE(P().IPProfiles->cbxRemoteRxHardwareType->isHidden());
    P().IPProfiles->ckxIPProfileMCastRx->setChecked(true);
    EXPECT_FALSE(P().IPProfiles->ckxAutoDetectHardware->isChecked());
    EXPECT_TRUE(P().IPProfiles->ckxAutoDetectHardware->isHidden());
    EXPECT_FALSE(P().IPProfiles->cbxRemoteRxHardwareType->isHidden());
    EXPECT_FALSE(P().IPProfiles->edtIPProfileMCastRx->isHidden());
    P().IPProfiles->ckxIPProfileMCastTx->setChecked(true);
    EXPECT_TRUE(P().IPProfiles->panTxR[0]->isHidden());
    EXPECT_TRUE(P().IPProfiles->lblAdditionalTxRoutes->isHidden());
}

// Each editor holds one pending edit, tied to the number shown. Selecting another number drops
// that edit without storing it, so the pending number returns to -1. The same rule is tried on the
// IP profiles, the speed dials and the address book.
TEST_F(CodecPresetPages, MovingToAnotherNumberDiscardsThePendingEdit)
{
    unit->IPProfileAt(3)->Name = "Three";
    P().IPProfiles->speIPProfileNo->setValue(3);
    P().IPProfiles->edtIPProfileName->setText(QStringLiteral("Edited"));
    // Qt emits textEdited for typing and not for setText, so the signal is sent by hand with the
    // same text.
    emit P().IPProfiles->edtIPProfileName->textEdited(QStringLiteral("Edited"));
    EXPECT_EQ(unit->PendingIPProfileEdit, 3);
    P().IPProfiles->speIPProfileNo->setValue(4);
    EXPECT_EQ(unit->PendingIPProfileEdit, -1);
    // Coming back shows the profile as the unit holds it.
    P().IPProfiles->speIPProfileNo->setValue(3);
    EXPECT_EQ(P().IPProfiles->edtIPProfileName->text(), QStringLiteral("Three"));

    P().SpeedDials->speISDNSpeedDialNo->setValue(7);
    P().SpeedDials->edtISDNDial[0]->setText(QStringLiteral("0123"));
    EXPECT_EQ(unit->PendingSpeedDialEdit, 7);
    P().SpeedDials->speISDNSpeedDialNo->setValue(8);
    EXPECT_EQ(unit->PendingSpeedDialEdit, -1);

    P().AddressBook->sedSipUserIndex->setValue(2);
    P().AddressBook->edtSipUserName->setText(QStringLiteral("sip:a@b.c"));
    EXPECT_EQ(unit->PendingSipEntryEdit, 2);
    P().AddressBook->sedSipUserIndex->setValue(3);
    EXPECT_EQ(unit->PendingSipEntryEdit, -1);
    // None of the three edits was committed, so dropping them must also clear the modified state.
    EXPECT_FALSE(unit->Modified());
}

// Follows one edit through its copies: the held profile fills the editor's record when its number
// is chosen, widget changes go into that record, and the held profile keeps its old values
// meanwhile. The port shows it, with 6000 in the editor while the held profile still has 5004.
TEST_F(CodecPresetPages, TheIPProfilesPageEditsTheProfileShownAsTheUnitsRecord)
{
    form->SetRemoteHardwareTypes({ "IP DEZUV", "IP Legacy", "IP 3rd Party Legacy" });
    TIPProfile* held = unit->IPProfileAt(3);
    held->Name = "Three";
    held->UdpPort = 5004;
    TCassedoTallisar_IP_Profile_Page& page = *P().IPProfiles;
    page.speIPProfileNo->setValue(3);
    EXPECT_EQ(page.edtIPProfileName->text(), QStringLiteral("Three"));
    EXPECT_EQ(unit->Presets().IPProfileEdit().UdpPort, 5004);
    // Showing a profile fills the widgets but must not start an edit.
    EXPECT_EQ(unit->PendingIPProfileEdit, -1);

    // Typed numbers, flags, routes and the hardware chosen go into the record.
    page.cbxIPProfilePort->setEditText(QStringLiteral("6000"));
    emit page.cbxIPProfilePort->lineEdit()->textEdited(QStringLiteral("6000"));
    page.ckxIPProfileEnableTx->setChecked(true);
    // The widget arrays leave out the first route, so their index is one lower than the record's:
    // widget 1 edits TxRoutes[2].
    page.ckxIPProfileTxRoute[1]->setChecked(true);
    page.edtIPProfileIPAddrTxRoute[1]->setText(QStringLiteral("10.0.0.3"));
    Choose(page.cbxRemoteTxHardwareType, QStringLiteral("IP 3rd Party Legacy"));
    TIPProfile edited;
    ASSERT_TRUE(form->ReadIPProfileEditor(edited));
    EXPECT_EQ(edited.UdpPort, 6000);
    EXPECT_EQ(edited.TransmitEnabled, 1);
    // No box of this route was checked in the test; its flag is expected on once transmission is
    // enabled.
    EXPECT_EQ(edited.TxRoutes[0].Enabled, 1);
    EXPECT_EQ(edited.TxRoutes[2].Enabled, 1);
    EXPECT_EQ(edited.TxRoutes[2].Address, QByteArray("10.0.0.3"));
    // The one text "IP 3rd Party Legacy" stands for two flags, so both must be set.
    EXPECT_EQ(edited.RemoteTxThirdParty, 1);
    EXPECT_EQ(edited.RemoteTxLegacy, 1);
    EXPECT_EQ(unit->PendingIPProfileEdit, 3);
    // The held profile changes when the edit is committed.
    EXPECT_EQ(held->UdpPort, 5004);

    // A read-only view: the unit refuses the edit and the page shows its
    // record again; a fill keeps the inputs off but the number as it was.
    unit->SetReadOnlyView(true);
    page.edtIPProfileName->setText(QStringLiteral("Other"));
    EXPECT_EQ(page.edtIPProfileName->text(), QStringLiteral("Three"));
    EXPECT_EQ(unit->Presets().IPProfileEdit().Name, QByteArray("Three"));
    page.Fill(unit->Presets().IPProfileEdit());
    EXPECT_FALSE(page.edtIPProfileName->isEnabled());
    EXPECT_FALSE(page.cbxIPProfilePort->isEnabled());
    EXPECT_TRUE(page.speIPProfileNo->isEnabled());
}

// Follows a speed dial through the same path as an IP profile: choosing the number loads the
// editor's record, widget changes go into it and mark the number as pending, and the held dial
// stays as it was.
TEST_F(CodecPresetPages, TheSpeedDialPageEditsTheSpeedDialShownAsTheUnitsRecord)
{
    NameAudioProfile(4, "Music", 6, true);
    TISDN_SpeedDial* held = unit->SpeedDialAt(7);
    held->Name = "Studio";
    held->DialNumbers[0] = "0123";
    held->AudioProfile = 4;
    TCassedoTallisar_Speed_Dial_Page& page = *P().SpeedDials;
    // The item is added by hand so that the number 4 held by the speed dial has an entry to select
    // when the dial is shown.
    page.cbxSpeedDialsAudio->addItem(QStringLiteral("4. Music"));
    page.speISDNSpeedDialNo->setValue(7);
    EXPECT_EQ(page.edtISDNDestName->text(), QStringLiteral("Studio"));
    EXPECT_EQ(page.edtISDNDial[0]->text(), QStringLiteral("0123"));
    EXPECT_EQ(unit->Presets().SpeedDialEdit().Number, 7);
    EXPECT_EQ(unit->Presets().SpeedDialEdit().AudioProfile, 4);
    EXPECT_EQ(unit->PendingSpeedDialEdit, -1);

    page.edtISDNDial[1]->setText(QStringLiteral("0456"));
    page.edtISDNDestName->setText(QStringLiteral("Studio B"));
    TISDN_SpeedDial edited;
    ASSERT_TRUE(form->ReadSpeedDialEditor(edited));
    EXPECT_EQ(edited.Name, QByteArray("Studio B"));
    EXPECT_EQ(edited.DialNumbers[0], QByteArray("0123"));
    EXPECT_EQ(edited.DialNumbers[1], QByteArray("0456"));
    EXPECT_EQ(unit->PendingSpeedDialEdit, 7);
    // The held speed dial changes when the edit is committed.
    EXPECT_EQ(held->Name, QByteArray("Studio"));
    // The operator's audio profile goes into the record.
    NameAudioProfile(9, "Web", 6, true);
    page.cbxSpeedDialsAudio->addItem(QStringLiteral("9. Web"));
    Choose(page.cbxSpeedDialsAudio, QStringLiteral("9. Web"));
    EXPECT_EQ(unit->Presets().SpeedDialEdit().AudioProfile, 9);
    EXPECT_EQ(held->AudioProfile, 4);

    // A read-only view: the unit refuses the edit and the page shows its
    // record again; a fill keeps the inputs off but the number as it was
    // (a read-only user still browses the speed dials).
    unit->SetReadOnlyView(true);
    page.edtISDNDestName->setText(QStringLiteral("Other"));
    EXPECT_EQ(page.edtISDNDestName->text(), QStringLiteral("Studio B"));
    EXPECT_EQ(unit->Presets().SpeedDialEdit().Name, QByteArray("Studio B"));
    page.Fill(unit->Presets().SpeedDialEdit());
    EXPECT_FALSE(page.edtISDNDestName->isEnabled());
    EXPECT_FALSE(page.edtISDNDial[0]->isEnabled());
    EXPECT_TRUE(page.speISDNSpeedDialNo->isEnabled());
}

// The editor works on a copy of the entry selected. Typing changes that copy and sets the pending
// number, while the address in the book keeps its old text.
TEST_F(CodecPresetPages, TheAddressBookPageEditsTheEntrySelectedAsTheUnitsRecord)
{
    // Puts the address into the book itself, before the entry is selected, so that selecting it
    // has a text to show and starts with no pending edit.
    ASSERT_TRUE(unit->EditSipAddressBookEntry(5, QByteArray("sip:held@10.0.0.1")));
    TCassedoTallisar_Address_Book_Page& book = *P().AddressBook;
    book.sedSipUserIndex->setValue(5);
    EXPECT_EQ(book.edtSipUserName->text(), QStringLiteral("sip:held@10.0.0.1"));
    EXPECT_EQ(unit->PendingSipEntryEdit, -1);

    book.edtSipUserName->setText(QStringLiteral("sip:new@10.0.0.2"));
    EXPECT_EQ(unit->Presets().AddressBookEdit().Index, 5);
    EXPECT_EQ(unit->Presets().AddressBookEdit().Address, QByteArray("sip:new@10.0.0.2"));
    EXPECT_EQ(form->SipUserNameText(), QByteArray("sip:new@10.0.0.2"));
    EXPECT_EQ(unit->PendingSipEntryEdit, 5);
    // The held entry changes when the edit is committed.
    EXPECT_EQ(unit->SipAddressBook()[5].Address, QByteArray("sip:held@10.0.0.1"));

    // A read-only view: the unit refuses the edit and the page shows its
    // record again; the page's fill keeps its inputs off.
    unit->SetReadOnlyView(true);
    book.edtSipUserName->setText(QStringLiteral("sip:other@10.0.0.3"));
    EXPECT_EQ(book.edtSipUserName->text(), QStringLiteral("sip:new@10.0.0.2"));
    EXPECT_EQ(unit->Presets().AddressBookEdit().Address, QByteArray("sip:new@10.0.0.2"));
    book.SelectEntry();
    EXPECT_FALSE(book.edtSipUserName->isEnabled());
    // Unlike the number boxes of the IP profile and speed dial pages, the index box of this page
    // is disabled as well in a read-only view.
    EXPECT_FALSE(book.sedSipUserIndex->isEnabled());
}

// Each action asks for a number the unit's table does not have. The refusal must be one beep with
// no pending edit and no modified mark, because the rows share one unit and anything left behind
// would spoil the checks of the next row.
TEST_F(CodecPresetPages, AListNumberOutsideTheTableIsRefusedWithABeep)
{
    struct Case {
        std::function<void()> Act;
        const char* What;
    };
    const Case cases[] = {
        { [&] { unit->Calls().ShowIPProfileNumber(unit->MaxIPProfiles()); }, "IP profile" },
        { [&] {
              P().IPProfiles->cbxIPProfileAudioProfile->addItem(QStringLiteral("25. Far"));
              Choose(P().IPProfiles->cbxIPProfileAudioProfile, QStringLiteral("25. Far"));
          },
            "IP profile audio" },
        { [&] {
              P().SpeedDials->cbxSpeedDialsAudio->addItem(QStringLiteral("30. Far"));
              Choose(P().SpeedDials->cbxSpeedDialsAudio, QStringLiteral("30. Far"));
          },
            "speed dial audio" },
        { [&] {
              P().PanicDial->cmbPanicDialNumber->addItem(QStringLiteral("150. Far"));
              Choose(P().PanicDial->cmbPanicDialNumber, QStringLiteral("150. Far"));
          },
            "panic dial number" },
        { [&] { unit->Presets().EditPanicDialEntry(1, 256); }, "panic dial entry" },
    };
    for (const Case& c : cases) {
        const int before = Beeps();
        c.Act();
        EXPECT_EQ(Beeps(), before + 1) << c.What;
        EXPECT_FALSE(unit->Modified()) << c.What;
        EXPECT_EQ(unit->PendingIPProfileEdit, -1) << c.What;
        EXPECT_EQ(unit->PendingSpeedDialEdit, -1) << c.What;
    }
    // The first row tried to show a profile; after its refusal no profile may count as shown.
    EXPECT_EQ(unit->Calls().ShownIPProfile, -1);
}

// Shows a profile and reads the editor back without an edit in between. The value must survive the
// trip through the widgets even when the list lacks it, as with packet size 1024, and "Auto" must
// read back as 0.
TEST_F(CodecPresetPages, IPProfilesShowAndReadBackTheirFields)
{
    form->SetRemoteHardwareTypes({ "IP DEZUV", "IP Legacy", "IP 3rd Party Legacy" });
    form->SetPacketSizeList({ "128", "256" });
    struct Case {
        uint8_t TxThird, TxLegacy, RxThird, RxLegacy;
        const char* TxText;
        const char* RxText;
        int PacketSize;
        const char* PacketText;
    };
    // The third-party flag decides the text by itself: 1 with legacy 0 still shows "IP 3rd Party
    // Legacy". The row with size 0 pairs it with "IP DEZUV" as the transmit type, the type for
    // which "Auto" is on offer.
    const Case cases[] = {
        { 1, 0, 0, 1, "IP 3rd Party Legacy", "IP Legacy", 256, "256" },
        { 0, 0, 1, 1, "IP DEZUV", "IP 3rd Party Legacy", 0, "Auto" },
        { 0, 1, 0, 0, "IP Legacy", "IP DEZUV", 1024, "1024" },
    };
    for (const Case& c : cases) {
        TIPProfile p;
        p.Number = 5;
        p.Name = "Paris";
        p.UdpPort = 5004;
        p.ReceiveEnabled = 1;
        p.TransmitEnabled = 1;
        p.RxLatency = 60;
        p.PacketSize = c.PacketSize;
        p.Qos = 46;
        // Routes 0 and 3 are set with a gap between them, so the comparison of the whole array
        // also proves that each route keeps its position.
        p.TxRoutes[0] = { 1, "10.0.0.9" };
        p.TxRoutes[3] = { 1, "10.0.0.4" };
        p.RemoteTxThirdParty = c.TxThird;
        p.RemoteTxLegacy = c.TxLegacy;
        p.RemoteRxThirdParty = c.RxThird;
        p.RemoteRxLegacy = c.RxLegacy;
        TAudioProfile audio;
        audio.Number = 2;
        audio.Name = "Voice";
        form->ShowIPProfile(p, audio);
        EXPECT_EQ(P().IPProfiles->cbxRemoteTxHardwareType->currentText(), QString::fromLatin1(c.TxText));
        EXPECT_EQ(P().IPProfiles->cbxRemoteRxHardwareType->currentText(), QString::fromLatin1(c.RxText));
        EXPECT_EQ(P().IPProfiles->cbxIPProfilePktSz->currentText(), QString::fromLatin1(c.PacketText));
        EXPECT_EQ(P().IPProfiles->cbxIPProfileAudioProfile->currentText(), QStringLiteral("2. Voice"));
        TIPProfile back;
        ASSERT_TRUE(form->ReadIPProfileEditor(back));
        EXPECT_EQ(back.Name, p.Name);
        // The number comes from the audio profile passed beside p, whose own AudioProfile was not
        // set in this test.
        EXPECT_EQ(back.AudioProfile, 2);
        EXPECT_EQ(back.UdpPort, 5004);
        EXPECT_EQ(back.RxLatency, 60);
        EXPECT_EQ(back.PacketSize, c.PacketSize);
        EXPECT_EQ(back.Qos, 46);
        EXPECT_EQ(back.TxRoutes, p.TxRoutes);
        // "IP 3rd Party Legacy" reads back as 1/1: the legacy byte 0 of the
        // first case is not a text of the list.
        EXPECT_EQ(back.RemoteTxThirdParty, c.TxThird);
        EXPECT_EQ(back.RemoteRxLegacy, c.RxLegacy);
        EXPECT_FALSE(unit->Modified());
    }
    // A latency typed as letters reads as 0.
    P().IPProfiles->cbxIPProfileRxLatency->setEditText(QStringLiteral("abc"));
    emit P().IPProfiles->cbxIPProfileRxLatency->lineEdit()->textEdited(QStringLiteral("abc"));
    TIPProfile back;
    form->ReadIPProfileEditor(back);
    EXPECT_EQ(back.RxLatency, 0);
}

// The number of channels decides how many dial rows are seen: 3 shows three, while 0 shows all
// eight. An audio profile missing from the list still appears by number and name, and one that is
// not applicable to ISDN also raises the warning label.
TEST_F(CodecPresetPages, SpeedDialsShowTheirRowsAndTheProfileNotSetText)
{
    NameAudioProfile(4, "Music", 6, true);
    NameAudioProfile(9, "Web", 6, false);
    P().SpeedDials->cbxSpeedDialsAudio->addItem(QStringLiteral("4. Music"));
    struct Case {
        int Channels;
        int AudioNumber;
        int RowsShown;
        const char* ListText;
        bool Warning;
    };
    const Case cases[] = {
        { 0, 0, 8, CassedoTallisarPresetPages::ProfileNotSetText, false },
        { 3, 4, 3, "4. Music", false },
        // Not in the list and not ISDN-applicable: the note shows.
        { 3, 9, 3, "9. Web", true },
    };
    for (const Case& c : cases) {
        TISDN_SpeedDial dial;
        dial.Number = 7;
        dial.Name = "Studio";
        dial.DialNumbers[0] = "0123";
        // The result is dereferenced below, so the unit must hold a profile for each number in the
        // table, 0 included.
        const TAudioProfile* audio = unit->GetAudioProfile(c.AudioNumber);
        form->ShowSpeedDial(dial, *audio, c.Channels);
        int shown = 0;
        for (QLineEdit* e : P().SpeedDials->edtISDNDial)
            shown += e->isHidden() ? 0 : 1;
        EXPECT_EQ(shown, c.RowsShown) << c.Channels;
        EXPECT_EQ(P().SpeedDials->cbxSpeedDialsAudio->currentText(), QString::fromLatin1(c.ListText));
        EXPECT_EQ(!P().SpeedDials->lblAudioNonISDN->isHidden(), c.Warning) << c.ListText;
        TISDN_SpeedDial back;
        ASSERT_TRUE(form->ReadSpeedDialEditor(back));
        EXPECT_EQ(back.Name, dial.Name);
        EXPECT_EQ(back.DialNumbers, dial.DialNumbers);
    }
    EXPECT_FALSE(unit->Modified());
}

// One name supplies both the tab and its labels. The tab shows it as given, and the labels drop
// the plural ending, so "Presets" becomes "Preset :" and "Destinations" becomes "Destination :".
TEST_F(CodecPresetPages, PresetNamesCaptionThePagesAndTheirLabels)
{
    form->SetIPProfileCaption("Presets");
    form->SetSpeedDialCaption("Destinations");
    const QTabWidget* pages = form->pgcConnectionSetup;
    EXPECT_EQ(pages->tabText(pages->indexOf(form->tshIPProfiles)), QStringLiteral("Presets"));
    EXPECT_EQ(P().IPProfiles->labIpPresetNo->text(), QStringLiteral("Preset :"));
    EXPECT_EQ(P().IPProfiles->labIpProfilesDesc->text(), QStringLiteral("Preset Description :"));
    EXPECT_EQ(pages->tabText(pages->indexOf(form->tshSpeedDials)), QStringLiteral("Destinations"));
    EXPECT_EQ(P().SpeedDials->labDialPresetNo->text(), QStringLiteral("Destination :"));
    // An empty name changes nothing.
    form->SetIPProfileCaption("");
    EXPECT_EQ(pages->tabText(pages->indexOf(form->tshIPProfiles)), QStringLiteral("Presets"));
}

} // namespace

namespace {

// The number list of the panic dial page is filled with or without the feature, which is why its
// count is 2 in both passes. The ISDN and IP lists of the rows receive entries when the feature
// bit is set and stay empty otherwise.
TEST_F(CodecPresetPages, ListFillersReachThePanicDialListsOnlyWithPanicDial)
{
    for (const bool panic : { false, true }) {
        Open(utCassedo);
        unit->StoreFeatures("430", panic ? 1u << 12 : 0u, 0, 0, 0);
        form->ClearSpeedDialLists();
        form->AddSpeedDialEntry("3. Rome");
        form->AddSpeedDialEntry("7. Studio");
        form->ClearIPProfileLists();
        form->AddIPProfileEntry("5. Paris");
        EXPECT_EQ(P().PanicDial->cmbPanicDialNumber->count(), 2) << panic;
        EXPECT_EQ(P().PanicDial->cmbPanicDialISDN[7]->count(), panic ? 2 : 0) << panic;
        EXPECT_EQ(P().PanicDial->cmbPanicDialIP[0]->count(), panic ? 1 : 0) << panic;
        // Entries are mapped back by their number, never their position.
        if (panic) {
            Choose(P().PanicDial->cmbPanicDialISDN[0], QStringLiteral("7. Studio"));
            // "7. Studio" is the second entry, at index 1, so a mapping by position could not give
            // 7.
            EXPECT_EQ(Codec().PanicDialEntry[0], 7);
        }
    }
}

} // namespace
