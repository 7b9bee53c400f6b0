// The codec unit window's system setup pages: each edit copies the unit's
// record afresh and stores one field through the unit's setter (which the
// loading flag and a read-only view refuse), the NTP and fallback warnings,
// the Time page's clock messages, the firmware update's checks, the
// revision labels per model and the password typings.
#include "cassedo_tallisar_window/CassedoTallisar_Form.h"
#include "cassedo_tallisar_window/CassedoTallisar_System_Pages.h"

#include "Test_Environment.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "platform/System_Info.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimeEdit>
#include <QToolButton>

#include <gtest/gtest.h>
#include <memory>

namespace {

using TCodec = TCapturing<TCassedoTallisar>;

// Compared as a whole with the recorded box text, so a change of wording on the page has to be
// made here as well.
const char* const NtpWarning = "Please note: disabling NTP will cause the unit to reboot for the changes to take effect.";
const char* const FallbackWarning
    = "Please note: changes to the fallback mode will cause the unit to reboot for the changes to take effect.";

// A codec unit with an MCU and a codec record, its window open with every
// box recorded and answered by the test.
class CodecSystemPages : public ::testing::Test {
protected:
    void SetUp() override { Open(utCassedo, "10.1.1.1"); }
    // The handler captures this fixture and must not outlive it. The form and unit need no code
    // here: members are destroyed in reverse order, the form before the unit it refers to.
    void TearDown() override { platform::SetBeepHandler({}); }

    // Replaces unit and window by new ones; tests call it again for another model or address. The
    // recorded boxes and beeps are not cleared, so a test that compares them afterwards clears
    // them itself.
    void Open(TQelUnitType type, const QByteArray& address)
    {
        // The form refers to the old unit, which is destroyed by the next assignment.
        form.reset();
        unit = std::make_unique<TCodec>(nullptr, type);
        factory.SetUserAccessLevel(utAdmin);
        unit->InitialiseUnit(&factory);
        unit->Open(address);
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = "10.1.1.1";
        mcu.Gateway = "10.1.1.254";
        // The three mode fields start at values other than 0, so that switching to stand-by, or a
        // refusal to do so, can be seen in the record.
        mcu.PrimaryMode = 2;
        mcu.BackupMode = 3;
        mcu.PrimarySelection = 1;
        unit->StoreReceivedMcuConfiguration(mcu);
        unit->StoreReceivedCodecConfiguration({});
        form = std::make_unique<TCassedoTallisar_Form>(*unit, TUnit_Window_Host {});
        // Every box gets the same answer, unlike a queue: a test sets answer before the click.
        form->ShowBox = [this](QMessageBox::Icon, const QString& text, QMessageBox::StandardButtons) {
            boxes.append(text);
            return answer;
        };
        form->Open();
        // The unit's window shows it with its tile, as the unit's opening
        // steps make it.
        form->CreateTile();
        // Installed last, so that sounds made while the window opens are not counted.
        platform::SetBeepHandler([this] { ++beeps; });
    }
    TCassedoTallisar_System_Pages& Pages() { return *form->SystemPages; }
    // Returns a copy of the unit's current record. Take it again after an edit, because an earlier
    // copy does not follow. If the unit has no record the test is marked failed and a default one
    // comes back.
    TCassedoTallisar_MCU_Configuration Mcu() const
    {
        TCassedoTallisar_MCU_Configuration rec;
        EXPECT_TRUE(unit->GetMcuConfiguration(rec));
        return rec;
    }
    // Fills the window as the unit's page filler does.
    void Fill(const TCassedoTallisar_MCU_Configuration& rec)
    {
        // The flag makes the unit's setters refuse, so the change signals that the filling sets
        // off cannot write back to the record. It must be cleared again or later edits would be
        // refused too.
        unit->SetConfiguration_Loading(true);
        form->ShowMcuConfiguration(rec);
        unit->SetConfiguration_Loading(false);
    }
    // Keeps the order of sending and copies the bytes, so the result stays valid when the unit's
    // list changes.
    std::vector<QByteArray> SentOfType(quint8 type) const
    {
        std::vector<QByteArray> out;
        for (const SentDatagram& d : unit->Sent)
            if (d.Type() == type)
                out.push_back(d.Bytes);
        return out;
    }

    ScopedUnitSinks sinks;
    TUnit_Factory factory;
    std::unique_ptr<TCodec> unit;
    std::unique_ptr<TCassedoTallisar_Form> form;
    QStringList boxes;
    QMessageBox::StandardButton answer = QMessageBox::Yes;
    int beeps = 0;
};

TEST_F(CodecSystemPages, EveryNamedControlOfTheSystemPagesIsFoundOnceByItsName)
{
    // The unit's page fills and the window's lock-down find them by name.
    const char* const names[] = { "IP_Address_EditBox", "Submask_EditBox", "GateWay_EditBox", "staMACAddress",
        "pnlDnsSettings", "edtPreferredDNS", "edtAlternateDNS", "gbxNetwork2", "IP_Address2_EditBox",
        "Submask2_EditBox", "GateWay2_EditBox", "staMACAddress2", "gbxPortSpeed", "cmbControl", "cmbCurrent",
        "cmbFallback", "lblLinkActive", "lblLinkSpeed", "GroupBox2", "GroupBox19", "Date_Picker", "Time_Picker",
        "ckxSetFromPCClock", "imgClock", "Update_Time_Button", "Refresh_Time_Button", "gbxNtpSettings",
        "chkNtpEnabled", "edtNtpPrimaryAddress", "edtNtpSecondaryAddress", "edtNtpSyncTime", "edtNtpGmtOffset",
        "Edit1", "Edit2", "GroupBox17", "Firmware_Path_EditBox", "sbtTextPathOK", "btnFirmwarePathBrowse",
        "GroupBox18", "ckxBootLoader", "ckxMcuImage", "ckxXilinxImage", "ckxDSPImage", "ckxISDNImage",
        "labISDNImageSize", "bbtUpdateFirmware", "bbtSwitchToStandby", "Upload_Progress_Label",
        "grpFirmwareUpdatePkg", "edtFirmwarePackage", "btnUpgradePkg", "Restore_Defaults_Button",
        "btnDeleteConfigFiles", "gpxDeleteconfigFiles", "chkClearConfigFiles", "chkClearAudioProfiles",
        "chkClearIPProfiles", "chkClearISDNProfiles", "chkClearLogs", "btnDeleteConfigFilesOK", "BitBtn1",
        "eTrapDestination1", "eTrapDestination5", "cbxEnableTrap1", "cbxEnableTrap5", "gbxCommunityStrings",
        "edtSNMPReadCommunity", "edtSNMPWriteCommunity", "tshLogSettings", "gbxLogSettings", "chkLogsEnabled",
        "gbxAlarmSurpression", "pnlPsu2AlarmSuppression", "chkSurpressPSU2Alarms", "pnlFanAlarmSuppression",
        "chkSuppressFanAlarms", "pnlUnitPassword", "edtUnitPassword1", "edtUnitPassword2",
        "chkAuthenticationRequired", "MCU_Card_Code_Version_Label", "MCU_Card_Serial_Number_Label",
        "lblISDNRevision", "lblDspVersion", "CODEC_Xil_Version_Label", "gbxUnitStatus", "pnlUnitStatusFan2Speed",
        "pnlUnitStatusPsu1", "pnlUnitStatusPsu2", "pnlUnitStatusFan2", "siPsu1", "siPsu2", "siFan1Stall",
        "siFan2Stall" };
    // Exactly one match is asked for: 0 means a control is missing or renamed, and 2 would leave
    // it open which one a lookup by name returns.
    for (const char* name : names)
        EXPECT_EQ(form->findChildren<QWidget*>(QString::fromLatin1(name)).size(), 1) << name;
    // Also fixes the position of the log settings page among the tabs.
    EXPECT_EQ(form->PageControl2->indexOf(form->findChild<QWidget*>("tshLogSettings")), 7);
}

TEST_F(CodecSystemPages, OnlyDisablingNtpWarnsOfTheReboot)
{
    TCassedoTallisar_Time_Page& time = *Pages().Time;
    struct Case {
        bool Check;
        uint8_t Stored;
        QStringList Boxes;
    };
    // The rows must alternate, since setChecked raises a signal only when the state changes. The
    // last row shows that enabling again after a warning stays silent.
    const Case cases[] = { { true, 1, {} }, { false, 0, { NtpWarning } }, { true, 1, {} } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Check);
        boxes.clear();
        time.chkNtpEnabled->setChecked(c.Check);
        EXPECT_EQ(Mcu().NtpEnabled, c.Stored);
        EXPECT_EQ(boxes, c.Boxes);
    }
    EXPECT_TRUE(unit->McuModified);
}

TEST_F(CodecSystemPages, EachEditCopiesTheRecordAfreshSoTwoEditsOfOneRecordBothSurvive)
{
    TCassedoTallisar_Interfaces_Page& ip = *Pages().Interfaces;
    // If the second edit worked from a record copied before the first, storing the gateway would
    // put the old address back. The checks below would then find 10.1.1.1.
    ip.IP_Address_EditBox->setText("192.168.10.20");
    ip.GateWay_EditBox->setText("192.168.10.1");
    Pages().Snmp->eTrapDestination[3]->setText("10.9.9.4");
    Pages().Snmp->cbxEnableTrap[4]->setChecked(true);
    Pages().Time->edtNtpGmtOffset->setValue(-3);
    const TCassedoTallisar_MCU_Configuration rec = Mcu();
    EXPECT_EQ(rec.UnitIPAddress, "192.168.10.20");
    EXPECT_EQ(rec.Gateway, "192.168.10.1");
    EXPECT_EQ(rec.TrapDestinations[3], "10.9.9.4");
    // Ticking box 4 sets the last of the five flags and leaves its neighbours at 0.
    EXPECT_EQ(rec.TrapEnabled, (std::array<uint8_t, 5> { 0, 0, 0, 0, 1 }));
    EXPECT_EQ(rec.NtpGmtOffset, -3);
    EXPECT_TRUE(unit->McuModified);
    EXPECT_TRUE(unit->Modified());
    // The log switch is the codec record's.
    Pages().UnitSettings->chkLogsEnabled->setChecked(true);
    TCassedoTallisar_CODEC_Configuration codec;
    ASSERT_TRUE(unit->GetCodecConfiguration(codec));
    EXPECT_EQ(codec.LogsEnabled, 1);
    EXPECT_TRUE(unit->CodecModified);
    // A trap box whose Tag is outside 0-4 writes nothing.
    QLineEdit* edit = Pages().Snmp->eTrapDestination[0];
    // The box's handler takes its place in the list from this property, and 5 is one past the last
    // of the five destinations.
    edit->setProperty("Tag", 5);
    edit->setText("10.0.0.5");
    // Compares the whole list with the copy taken earlier, so a write to a wrong place would show
    // too.
    EXPECT_EQ(Mcu().TrapDestinations, rec.TrapDestinations);
}

TEST_F(CodecSystemPages, NothingIsStoredWhileAReceivedConfigurationIsStoredOrTheViewIsReadOnly)
{
    for (const char* why : { "loading", "read-only" }) {
        SCOPED_TRACE(why);
        unit->SetModified(false);
        unit->Sent.clear();
        const bool loading = QByteArray(why) == "loading";
        // Each round turns on just one of the two conditions, so each has to refuse by itself.
        unit->SetConfiguration_Loading(loading);
        unit->SetReadOnlyView(!loading);
        // The box keeps the text of the first round even though nothing was stored. Setting the
        // same text again would raise no signal, so the second round needs a different address.
        Pages().Interfaces->IP_Address_EditBox->setText(loading ? "10.2.2.2" : "10.3.3.3");
        Pages().Interfaces->cmbControlChange(2);
        // Ticked in the loading round and unticked in the read-only one, so the box really changes
        // both times.
        Pages().UnitSettings->chkSuppressFanAlarms->setChecked(loading);
        // Would set the primary mode to 0 if it were let through; the record must still say 2.
        Pages().Firmware->bbtSwitchToStandbyClick();
        Pages().Time->SetPcClockMode(true);
        Pages().Time->Update_Time_ButtonClick();
        EXPECT_EQ(Mcu().UnitIPAddress, "10.1.1.1");
        EXPECT_EQ(Mcu().PortControl, 0);
        EXPECT_EQ(Mcu().PrimaryMode, 2);
        EXPECT_FALSE(unit->Modified());
        // The time message is judged in the read-only round alone.
        if (!loading) {
            EXPECT_TRUE(SentOfType(4).empty());
        }
    }
}

// Calls the handlers directly, because a QSpinBox would hold the value within its own range before
// the handler saw it.
TEST_F(CodecSystemPages, ASpinValueTooWideForItsFieldIsARangeErrorAndNothingIsStored)
{
    TCassedoTallisar_Time_Page& time = *Pages().Time;
    // Good values go in first, so that the checks can tell a refused value from one that overwrote
    // the field.
    time.edtNtpSyncTimeChange(600);
    time.edtNtpGmtOffsetChange(5);
    const qsizetype lines = Console().Lines().size();
    // The sync time is unsigned and cannot take -1. The offset is a signed byte from -128 to 127,
    // so 200 and -129 both fall outside.
    time.edtNtpSyncTimeChange(-1);
    time.edtNtpGmtOffsetChange(200);
    time.edtNtpGmtOffsetChange(-129);
    EXPECT_EQ(Mcu().NtpSyncTime, 600u);
    EXPECT_EQ(Mcu().NtpGmtOffset, 5);
    // One console line for each refused value; the last names the field and the value.
    ASSERT_EQ(Console().Lines().size(), lines + 3);
    EXPECT_TRUE(Console().Lines().last().contains("Range check error: edtNtpGmtOffset value -129"));
}

TEST_F(CodecSystemPages, TheRevisionLabelsFollowTheModel)
{
    struct Case {
        TQelUnitType Type;
        bool Isdn;
        bool Dsp;
    };
    // The ISDN label belongs to the Cassedo and the Pellaro, the DSP label to the Mivane and the
    // Pellaro. The Tallisar shows neither.
    const Case cases[] = { { utTallisar, false, false }, { utCassedo, true, false }, { utMivane, false, true },
        { utPellaro, true, true } };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Type));
        Open(c.Type, "10.1.1.1");
        TCassedoTallisar_MCU_Configuration rec = Mcu();
        rec.IsdnRevision = "2.10";
        rec.DspRevision = "1.07";
        rec.UnitRevision = "4.30";
        // The texts are filled for each model, even into a label that the model hides, which is
        // why the text checks below have no condition.
        Fill(rec);
        const TCassedoTallisar_Status_Page& status = *Pages().Status;
        EXPECT_EQ(!status.lblISDNRevision->isHidden(), c.Isdn);
        EXPECT_EQ(!status.lblDspVersion->isHidden(), c.Dsp);
        EXPECT_EQ(status.lblISDNRevision->text(), "ISDN Revision : 2.10");
        EXPECT_EQ(status.lblDspVersion->text(), "DSP Revision : 1.07");
        EXPECT_EQ(status.MCU_Card_Code_Version_Label->text(), "Unit Revision : 4.30");
        // The power supply and fan status box follows a grouping of its own: the two models with a
        // DSP label.
        EXPECT_EQ(!status.gbxUnitStatus->isHidden(), c.Type == utPellaro || c.Type == utMivane);
    }
}

TEST_F(CodecSystemPages, TheFillShowsTheGmtOffsetSignedAndStoresNothing)
{
    TCassedoTallisar_MCU_Configuration rec = Mcu();
    // 0xFB is 251 as an unsigned byte and 251 - 256 = -5 as a signed one. Reading the field
    // unsigned would show 251.
    rec.NtpGmtOffset = int8_t(0xFB);
    rec.NtpSyncTime = 3600;
    rec.NtpEnabled = 0;
    rec.TrapDestinations[1] = "10.5.5.5";
    rec.PortControl = 2;
    // Called without the loading flag on purpose, unlike Fill: the form's own Updating flag has to
    // keep the control signals from storing.
    form->ShowMcuConfiguration(rec);
    EXPECT_EQ(Pages().Time->edtNtpGmtOffset->value(), -5);
    EXPECT_EQ(Pages().Time->edtNtpSyncTime->value(), 3600);
    EXPECT_EQ(Pages().Snmp->eTrapDestination[1]->text(), "10.5.5.5");
    EXPECT_EQ(Pages().Interfaces->cmbControl->currentIndex(), 2);
    // The window's own filling is no edit, and asks nothing.
    EXPECT_FALSE(unit->Modified());
    // Showing a record with NTP off must not raise the reboot warning meant for the operator's
    // click.
    EXPECT_TRUE(boxes.isEmpty());
    // Left set, the flag would make the form ignore the operator's edits afterwards.
    EXPECT_FALSE(form->Updating);
}

TEST_F(CodecSystemPages, PortControlAutoOffersTheFallbackAndManualTheSetting)
{
    TCassedoTallisar_Interfaces_Page& ip = *Pages().Interfaces;
    struct Case {
        int Control;
        bool Setting;
        bool Fallback;
    };
    // Control 0 is automatic and enables the fallback list; 1 and 2 are manual and enable the
    // setting list. Starting with 0 and then leaving it makes both lists switch.
    for (const Case& c : { Case { 0, false, true }, Case { 2, true, false }, Case { 1, true, false } }) {
        SCOPED_TRACE(c.Control);
        ip.cmbControl->setCurrentIndex(c.Control);
        // QComboBox raises activated for a choice by the user, not for setCurrentIndex, so the
        // signal is sent by hand.
        emit ip.cmbControl->activated(c.Control);
        EXPECT_EQ(Mcu().PortControl, c.Control);
        EXPECT_EQ(ip.cmbCurrent->isEnabled(), c.Setting);
        EXPECT_EQ(ip.cmbFallback->isEnabled(), c.Fallback);
    }
}

TEST_F(CodecSystemPages, TheFallbackChoiceWarnsOfTheRebootButNotWhileAConfigurationLoads)
{
    TCassedoTallisar_Interfaces_Page& ip = *Pages().Interfaces;
    unit->SetConfiguration_Loading(true);
    // A refused choice must not warn either, so the box list has to stay empty along with the
    // record.
    emit ip.cmbFallback->activated(1);
    EXPECT_EQ(Mcu().PortFallback, 0);
    EXPECT_TRUE(boxes.isEmpty());
    unit->SetConfiguration_Loading(false);
    emit ip.cmbFallback->activated(2);
    EXPECT_EQ(Mcu().PortFallback, 2);
    // Exactly one warning, and it belongs to the second choice.
    EXPECT_EQ(boxes, QStringList { FallbackWarning });
}

TEST_F(CodecSystemPages, UpdateUnitSendsThePcTimeOfTheClickNotThePickers)
{
    TCassedoTallisar_Time_Page& time = *Pages().Time;
    // The clock is a replaceable function, which lets the test move time on between ticking the
    // box and clicking the button.
    time.PcClock = [] { return QDateTime(QDate(2026, 3, 4), QTime(5, 6, 7)); };
    time.ckxSetFromPCClock->setChecked(true);
    EXPECT_EQ(time.Date_Picker->date(), QDate(2026, 3, 4));
    EXPECT_TRUE(time.Update_Time_Button->isEnabled());
    EXPECT_FALSE(time.imgClock->isHidden());
    // The pickers were filled with 2026 values; the message must carry this later time, read at
    // the click.
    time.PcClock = [] { return QDateTime(QDate(2027, 11, 12), QTime(13, 14, 15)); };
    time.Update_Time_Button->click();
    const std::vector<QByteArray> sent = SentOfType(4);
    ASSERT_EQ(sent.size(), 1u);
    // Eight bytes of header and seven of time, which is why the fields are cut out from offset 8.
    ASSERT_EQ(sent[0].size(), 15);
    const QByteArray fields = sent[0].mid(8, 7);
    // For 12 November 2027, 13:14:15 the bytes hold second 0f, minute 0e and hour 0d, then 01,
    // then day 0c, month 0b and year 1b, which is 27 without the century.
    EXPECT_EQ(fields, QByteArray::fromHex("0f0e0d010c0b1b"));
    // The button ends the PC clock mode.
    EXPECT_FALSE(time.ckxSetFromPCClock->isChecked());
    EXPECT_FALSE(time.Update_Time_Button->isEnabled());
    EXPECT_TRUE(time.imgClock->isHidden());
    EXPECT_FALSE(time.SetFromPcClock);
}

TEST_F(CodecSystemPages, TheUnitsClockFillsThePickersAndRefreshAsksForIt)
{
    TCassedoTallisar_Time_Page& time = *Pages().Time;
    const QDateTime kept = unit->KovaTime();
    // Filling the pickers from the unit must not look like a pick by the operator, so the update
    // button stays disabled.
    unit->UnitTimeReceived(QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5)));
    EXPECT_EQ(time.Date_Picker->date(), QDate(2025, 1, 2));
    EXPECT_EQ(time.Time_Picker->time(), QTime(3, 4, 5));
    EXPECT_FALSE(time.Update_Time_Button->isEnabled());
    // The operator's pick is the unit's time to send; nothing goes yet.
    time.Time_Picker->setTime(QTime(8, 9, 10));
    EXPECT_EQ(unit->KovaTime(), QDateTime(QDate(2025, 1, 2), QTime(8, 9, 10)));
    EXPECT_NE(unit->KovaTime(), kept);
    EXPECT_TRUE(time.Update_Time_Button->isEnabled());
    EXPECT_TRUE(SentOfType(4).empty());
    time.Refresh_Time_Button->click();
    // The refresh goes out as a type 1 request. It also withdraws the pending pick, so the update
    // button goes off again.
    EXPECT_EQ(SentOfType(1).size(), 1u);
    EXPECT_FALSE(time.Update_Time_Button->isEnabled());
}

TEST_F(CodecSystemPages, TheWindowShowsTheWaitingNoticeAndTheUploadAndOffersTheUpdateOnlyWhenIdle)
{
    form->ShowWaitingForStatus(true);
    EXPECT_FALSE(form->labWaitingStatus->isHidden());
    form->ShowWaitingForStatus(false);
    EXPECT_TRUE(form->labWaitingStatus->isHidden());
    form->ShowUploadProgress("Uploading main.bit");
    EXPECT_EQ(Pages().Firmware->Upload_Progress_Label->text(), "Uploading main.bit");
    // The byte count replaces the file name text in the same label.
    form->IdFTPWork(1234);
    EXPECT_EQ(Pages().Firmware->Upload_Progress_Label->text(), "Uploaded 1234 Bytes");
    QPushButton* update = Pages().Firmware->bbtUpdateFirmware;
    form->UpdateFirmwareButton();
    EXPECT_TRUE(update->isEnabled());
    // The running timer alone blocks the update. It is stopped again before the next step, so that
    // the disabled group is the sole reason there.
    form->ReadOnlyTimer.start();
    form->UpdateFirmwareButton();
    EXPECT_FALSE(update->isEnabled());
    form->ReadOnlyTimer.stop();
    Pages().Firmware->GroupBox18->setEnabled(false);
    form->UpdateFirmwareButton();
    EXPECT_FALSE(update->isEnabled());
}

TEST_F(CodecSystemPages, SwitchUnitToStandbyClearsPrimaryAndBackupModes)
{
    // The fixture opens the unit with primary mode 2, selection 1 and backup mode 3, so each of
    // the three zeros is a real change.
    Pages().Defaults->BitBtn1->click();
    const TCassedoTallisar_MCU_Configuration rec = Mcu();
    EXPECT_EQ(rec.PrimaryMode, 0);
    EXPECT_EQ(rec.PrimarySelection, 0);
    EXPECT_EQ(rec.BackupMode, 0);
    EXPECT_TRUE(unit->McuModified);
}

// The firmware update's checks, each refusal ending it.
class CodecFirmwareUpdate : public CodecSystemPages {
protected:
    // The size list of a queued upload goes to a data folder of the test's.
    void TearDown() override
    {
        // The base class takes out the beep handler first; the cached data folder is then dropped
        // so that a later test looks up its own.
        CodecSystemPages::TearDown();
        ResetDataFolderCache();
    }
    // Opens a unit with three image files in its folder and runs the page's folder check. Each
    // file is ten times as long as its name: 70 bytes for rom.bin, 90 for image.bin and 60 for
    // isdn.s.
    void Prepare(const QByteArray& address, bool standby)
    {
        ResetDataFolderCache();
        Open(utCassedo, address);
        // Starts from the record already stored and changes one field, so the addresses and other
        // settings survive.
        TCassedoTallisar_MCU_Configuration rec = Mcu();
        rec.PrimaryMode = standby ? 0 : 2;
        unit->StoreReceivedMcuConfiguration(rec);
        for (const char* name : { "rom.bin", "image.bin", "isdn.s" }) {
            QFile f(folder.filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(QByteArray(int(qstrlen(name)) * 10, 'x'));
        }
        // Entering a path only brings up the OK button; the folder is examined when that button is
        // clicked.
        Pages().Firmware->Firmware_Path_EditBox->setText(folder.path());
        EXPECT_FALSE(Pages().Firmware->sbtTextPathOK->isHidden());
        Pages().Firmware->sbtTextPathOK->click();
    }
    QTemporaryDir folder;
    TempProgramFolders data;
};

TEST_F(CodecFirmwareUpdate, TheFolderCheckFindsTheFilesAndNamesTheMissingOnes)
{
    Prepare("10.1.1.1", true);
    TCassedoTallisar_Firmware_Page& fw = *Pages().Firmware;
    // The list has its own order: image.bin comes first and rom.bin second, two files not found
    // count 0, and isdn.s is last.
    EXPECT_EQ(fw.FirmwareFileSizes, (std::array<qint64, 5> { 90, 70, 0, 0, 60 }));
    EXPECT_TRUE(fw.ckxBootLoader->isChecked());
    EXPECT_EQ(fw.FileSizeLabel(CassedoTallisarPages::RomBin)->text(), "70 Bytes");
    EXPECT_FALSE(fw.ckxXilinxImage->isEnabled());
    EXPECT_EQ(fw.FileSizeLabel(CassedoTallisarPages::MainBit)->text(), folder.filePath("main.bit") + " - file not found ");
}

TEST_F(CodecFirmwareUpdate, TheChecksRefuseInTheirOrder)
{
    struct Case {
        const char* Why;
        const char* Address;
        bool Standby;
        bool Waiting;
        bool ClearSizes;
        bool UncheckAll;
        QMessageBox::StandardButton Answer;
        QStringList Boxes;
        int Beeps;
    };
    // The confirmation names the files that would go, with their sizes.
    const QString confirm = "Are you sure you wish to update the unit with the supplied firmware upgrades?\r\n"
                            "\r\n   rom.bin : 70 Bytes\r\n   image.bin : 90 Bytes";
    // The early rows also break later rules: the waiting unit has no sizes and no ticked boxes,
    // and the one without files is not in stand-by. Seeing a single box therefore proves which
    // check comes first.
    const Case cases[] = {
        { "waiting", "10.1.1.1", true, true, true, true, QMessageBox::Yes,
            { "You cannot Update Firmware on a Unit while the system is waiting for its status" }, 0 },
        { "no files", "10.1.1.1", false, false, true, true, QMessageBox::Yes,
            { "No files have been found for upload" }, 1 },
        { "not in stand-by", "10.1.1.1", false, false, false, true, QMessageBox::Yes,
            { "Please switch unit to Standby mode before performing firmware updates" }, 1 },
        { "none selected", "10.1.1.1", true, false, false, true, QMessageBox::Yes,
            { "No files have been selected to upload!" }, 0 },
        { "declined", "10.1.1.1", true, false, false, false, QMessageBox::No, { confirm }, 0 },
        { "emulated", "127.0.0.5", true, false, false, false, QMessageBox::Yes,
            { confirm, "Firmware update cannot be performed on an emulated unit" }, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Why);
        // A new unit and window for each row, as a row changes the sizes, the ticks and the
        // waiting flag.
        Prepare(c.Address, c.Standby);
        TCassedoTallisar_Firmware_Page& fw = *Pages().Firmware;
        unit->WaitingForStatus = c.Waiting;
        if (c.ClearSizes)
            fw.FirmwareFileSizes.fill(0);
        if (c.UncheckAll)
            for (QCheckBox* box : { fw.ckxBootLoader, fw.ckxMcuImage, fw.ckxISDNImage })
                box->setChecked(false);
        // Unticked in every row, so the confirmation lists two files although isdn.s was found
        // with 60 bytes.
        fw.ckxISDNImage->setChecked(false);
        boxes.clear();
        beeps = 0;
        answer = c.Answer;
        // Taken after the row's own changes, so the comparison below sees just what the click did.
        const auto sizes = fw.FirmwareFileSizes;
        fw.bbtUpdateFirmware->click();
        EXPECT_EQ(boxes, c.Boxes);
        EXPECT_EQ(beeps, c.Beeps);
        // Confirming clears the sizes of the unchecked files before the
        // emulated unit is refused; declining leaves them.
        if (QByteArray(c.Why) == "emulated")
            EXPECT_EQ(fw.FirmwareFileSizes, (std::array<qint64, 5> { 90, 70, 0, 0, 0 }));
        else
            EXPECT_EQ(fw.FirmwareFileSizes, sizes);
    }
}

TEST_F(CodecFirmwareUpdate, AConfirmedUpdateOfARealUnitIsQueuedForTheFastPoll)
{
    Prepare("10.1.1.1", true);
    unit->Sent.clear();
    // Leaves two of the three found files ticked, matching the list at the end of the
    // confirmation.
    Pages().Firmware->ckxISDNImage->setChecked(false);
    Pages().Firmware->bbtUpdateFirmware->click();
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].endsWith("rom.bin : 70 Bytes\r\n   image.bin : 90 Bytes")) << boxes[0].toStdString();
    EXPECT_TRUE(unit->FirmwareUploadPending);
    // The transfer counts as active from the moment it is queued, which also keeps the update
    // button disabled.
    EXPECT_TRUE(unit->IsFtpTransferActive());
    EXPECT_FALSE(Pages().Firmware->bbtUpdateFirmware->isEnabled());
    // Nothing goes before the fast poll starts it.
    EXPECT_TRUE(unit->Sent.empty());
    // Takes the queued upload back, so none is left pending when the unit is destroyed.
    unit->AbortFtpTransfer();
    unit->FirmwareUploadPending = false;
}

TEST_F(CodecSystemPages, ATallisarLooksForNoIsdnImageAndHidesItsRow)
{
    Open(utTallisar, "10.1.1.1");
    form->SetUnitModel(utTallisar);
    EXPECT_EQ(form->windowTitle(), "Tallisar View ...");
    TCassedoTallisar_Firmware_Page& fw = *Pages().Firmware;
    EXPECT_TRUE(fw.ckxISDNImage->isHidden());
    QTemporaryDir folder;
    QFile f(folder.filePath("isdn.s"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file really exists with 4 bytes. A size of 0 below therefore means that the model does
    // not look for it, not that it was missing.
    f.write("1234");
    // Closing writes the bytes out before the folder is examined.
    f.close();
    fw.ExamineFirmwareFolder(folder.path());
    EXPECT_EQ(fw.FirmwareFileSizes[CassedoTallisarPages::IsdnS], 0);
    EXPECT_FALSE(fw.ckxISDNImage->isEnabled());
    EXPECT_EQ(form->UnitModel, int(utTallisar));
    EXPECT_FALSE(form->Updating);
}

TEST_F(CodecSystemPages, PasswordTypingsAreMaskedNeverLoggedAndForgottenWhenTheWindowCloses)
{
    TCassedoTallisar_Unit_Settings_Page& settings = *Pages().UnitSettings;
    EXPECT_EQ(settings.edtUnitPassword1->echoMode(), QLineEdit::Password);
    EXPECT_EQ(Pages().Passwords->Edit1->echoMode(), QLineEdit::Password);
    const qsizetype lines = Console().Lines().size();
    // QLineEdit raises textEdited for typing but not for setText, so the signal is sent by hand to
    // reach the unit. The setText calls that follow fill the boxes, so that their emptying on
    // close can be seen.
    emit settings.edtUnitPassword1->textEdited("s3cret-one");
    emit settings.edtUnitPassword2->textEdited("s3cret-two");
    settings.edtUnitPassword1->setText("s3cret-one");
    settings.edtUnitPassword2->setText("s3cret-two");
    EXPECT_TRUE(unit->HasUnitPasswordTyping(1));
    EXPECT_TRUE(unit->HasUnitPasswordTyping(2));
    EXPECT_TRUE(unit->UnitPasswordEntered);
    // Starts at the line count taken before the typing, so output from opening the window is left
    // out.
    for (qsizetype i = lines; i < Console().Lines().size(); ++i)
        EXPECT_FALSE(Console().Lines()[i].contains("s3cret"));
    Pages().Passwords->Edit1->setText("front-panel");
    // Closing must clear both places that hold a password: the boxes of the window and the typings
    // kept by the unit.
    form->close();
    EXPECT_TRUE(Pages().Passwords->Edit1->text().isEmpty());
    EXPECT_TRUE(settings.edtUnitPassword1->text().isEmpty());
    EXPECT_TRUE(settings.edtUnitPassword2->text().isEmpty());
    EXPECT_FALSE(unit->HasUnitPasswordTyping(1));
    EXPECT_FALSE(unit->HasUnitPasswordTyping(2));
}

TEST_F(CodecSystemPages, TheStandbyButtonMovesWithThePageShown)
{
    // The level is a global shared with other tests; it is put back at the end.
    const TUser_Type signedIn = CurrentUserLevel;
    CurrentUserLevel = utNormal;
    TCassedoTallisar_Firmware_Page& fw = *Pages().Firmware;
    TCassedoTallisar_Defaults_Page& defaults = *Pages().Defaults;
    fw.bbtSwitchToStandby->show();
    // Showing a page is what moves the button and sets the user's rights there, so the test works
    // by changing tabs.
    form->PageControl2->setCurrentWidget(form->TabSheet6);
    EXPECT_EQ(fw.bbtSwitchToStandby->parentWidget(), &defaults);
    EXPECT_EQ(fw.bbtSwitchToStandby->y(), 177);
    EXPECT_FALSE(defaults.btnDeleteConfigFiles->isEnabled());
    EXPECT_TRUE(defaults.gpxDeleteconfigFiles->isHidden());
    // Qt hides a widget when its parent changes, so the button has to be shown again after the
    // move.
    EXPECT_FALSE(fw.bbtSwitchToStandby->isHidden());
    form->PageControl2->setCurrentWidget(form->TabSheet5);
    const QRect update = fw.bbtUpdateFirmware->geometry();
    EXPECT_EQ(fw.bbtSwitchToStandby->parentWidget(), fw.GroupBox18);
    // QRect::right is left + width - 1, so adding 1 gives the first free column and 20 more the
    // gap between the buttons.
    EXPECT_EQ(fw.bbtSwitchToStandby->pos(), QPoint(update.right() + 1 + 20, update.top()));
    CurrentUserLevel = utAdmin;
    // The new level takes effect once the page is shown again, so the tab change is part of the
    // check.
    form->PageControl2->setCurrentWidget(form->TabSheet6);
    EXPECT_TRUE(defaults.btnDeleteConfigFiles->isEnabled());
    // Any of the five clearing boxes enables OK.
    EXPECT_FALSE(defaults.btnDeleteConfigFilesOK->isEnabled());
    defaults.chkClearLogs->setChecked(true);
    EXPECT_TRUE(defaults.btnDeleteConfigFilesOK->isEnabled());
    defaults.chkClearLogs->setChecked(false);
    EXPECT_FALSE(defaults.btnDeleteConfigFilesOK->isEnabled());
    CurrentUserLevel = signedIn;
}

} // namespace
