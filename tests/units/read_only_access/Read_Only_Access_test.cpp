// Every family's changes that reach the unit (commit, upload, reprogram,
// restore, delete) ask the signed-in user's access in the unit itself, with
// no window open: a read-only user is refused with one console line and
// nothing goes to the unit; a normal user passes that rule, and a lock
// answer of another copy heard for the unit changes nothing of the run (it
// makes only the unit's window read-only): the same console lines, the
// same frames.
#include "Test_Environment.h"
#include "Unit_Test_Support.h"

#include "base/Unit_Factory.h"
#include "base/Unit_SignIn_Records.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "cassedo_tallisar/CassedoTallisar_Maintenance.h"
#include "dunmore_lite/DLite.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "ftp/Unit_Log_Files.h"
#include "kova/Kova_Card_Firmware_Upload.h"
#include "kova/Kova_MCU_Firmware.h"
#include "kova/Kova_Object.h"
#include "kova/Kova_Presets.h"
#include "kova/Kova_Records.h"
#include "ombrell/Ombrell.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "util/Console.h"
#include "wire/Datagram_Stream.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr const char* RefusedForAccess = " refused: a read-only user";

// One unit of each family, made by a factory whose signed-in user has the
// given level, none of them with a window; what they send is caught.
struct TFamilies {
    TFamilies(TUser_Type level, bool lockHeard)
    {
        factory.SetUserAccessLevel(level);
        kova.InitialiseUnit(&factory);
        kova.Open("127.0.0.31");
        codec.InitialiseUnit(&factory);
        codec.Open("127.0.0.32");
        dlite.InitialiseUnit(&factory);
        dlite.Open("127.0.0.33");
        ombrell.InitialiseUnit(&factory);
        ombrell.Open("127.0.0.34");
        // A voice card with its settings stored: a commit would send them.
        TKova_Card_Status& voice = kova.Model().CardStatus(5);
        voice.SlotNumber = 5;
        voice.Present = 255;
        voice.CardType = 23;
        kova.Model().StoreConfiguration(5, TKova_Voice_Configuration {});
        if (lockHeard)
            for (TAbstractQelUnit* unit : std::initializer_list<TAbstractQelUnit*> { &kova, &codec, &dlite, &ombrell })
                HearLockAnswer(*unit);
    }
    // Another copy answers a query for the unit (a third copy's, say): its
    // answer names the unit's serial number.
    static void HearLockAnswer(TAbstractQelUnit& unit)
    {
        unit.SetSerialNumber("S" + unit.IPAddress().right(2));
        const QByteArray answer
            = LockRecord::MakeAnswer(LockRecord::BuildQuery(unit.SerialNumber()), "STUDIO7", "anna");
        TDatagramStream stream(answer.constData(), int(answer.size()), 8);
        unit.HandleLockBroadcast(QHostAddress("10.77.38.7"), 7778, stream);
        EXPECT_TRUE(unit.RemoteLock());
    }
    // The types of the frames sent, family by family.
    std::vector<int> Frames() const
    {
        std::vector<int> frames;
        for (const std::vector<quint8>& sent : { kova.Types(), codec.Types(), dlite.Types(), ombrell.Types() })
            frames.insert(frames.end(), sent.begin(), sent.end());
        return frames;
    }

    TUnit_Factory factory;
    TCapturing<TKova> kova;
    TCapturing<TCassedoTallisar> codec { nullptr, utCassedo };
    TCapturing<TDLite> dlite;
    TCapturing<TZentharNG> ombrell;
};

struct TPath {
    const char* Family;
    const char* Operation; // as the console line names it
    // A normal user's run sends frames to the unit; the other runs stop at
    // a later check (an emulated unit, another transfer running, no image),
    // past the access rule, so that nothing connects anywhere.
    bool Reaches;
    std::function<void(TFamilies&)> Run;
};

// The Kova rack's FTP operations of a normal user stop at the next check
// (another transfer runs), so nothing connects anywhere.
void WithTransferRunning(TKova& kova, const std::function<void()>& run)
{
    platform::TOperationGuard transfer(&kova, TKova::TransferOperation);
    run();
}

// The preset operations' boxes go nowhere; a question is answered no.
struct TSilentPresetHost : IKova_Preset_Host {
    void Message(TBox, const QByteArray&) override { }
    bool Question(TBox, const QByteArray&) override { return false; }
};

const TPath Paths[] = {
    { "Kova", "Commit", false, [](TFamilies& f) { f.kova.CommitConfiguration(5, false); } },
    { "Kova", "Restore defaults", true, [](TFamilies& f) { f.kova.RestoreDefaults(); } },
    { "Kova", "Card reprogramming", true, [](TFamilies& f) { f.kova.ReprogramCard(5); } },
    { "Kova", "Firmware upload", false,
        [](TFamilies& f) {
            WithTransferRunning(f.kova, [&] { UploadFirmwareFiles(f.kova, UnitFtpOptions("127.0.0.31"), {}); });
        } },
    { "Kova", "Deleting card settings", false,
        [](TFamilies& f) {
            WithTransferRunning(f.kova, [&] {
                TKova_Settings_Deletes deletes;
                deletes.Codec = true;
                DeleteCardSettings(f.kova, UnitFtpOptions("127.0.0.31"), deletes);
            });
        } },
    { "Kova", "Card settings", true, [](TFamilies& f) { f.kova.SendCardConfiguration(5); } },
    { "Kova", "Stream table upload", false,
        [](TFamilies& f) { WithTransferRunning(f.kova, [&] { f.kova.UploadStreamTable(7); }); } },
    { "Kova", "SIP address book upload", false,
        [](TFamilies& f) { WithTransferRunning(f.kova, [&] { f.kova.UploadSipAddressBook(7); }); } },
    { "Kova", "Preset operation", true,
        [](TFamilies& f) {
            TSilentPresetHost host;
            TKova_Presets(f.kova, host).ApplyPresetToRemoteUnits(3);
        } },
    { "Kova", "IP card firmware update", false,
        [](TFamilies& f) {
            // A normal user's upload stops at the folder, which holds no images.
            struct : IKova_Card_Firmware_Host {
                void Error(const QByteArray&) override { }
            } host;
            UploadCardFirmware(f.kova, 7, "127.0.0.1", QString(), host, 0);
        } },
    { "Cassedo/Tallisar", "Commit", false, [](TFamilies& f) { f.codec.CommitConfiguration(false); } },
    { "Cassedo/Tallisar", "SendRestoreDefaults", true, [](TFamilies& f) { f.codec.RestoreDefaults(); } },
    { "Cassedo/Tallisar", "Restoring factory defaults", false,
        [](TFamilies& f) { f.codec.Maintenance().RestoreFactoryDefaults(); } },
    { "Cassedo/Tallisar", "Firmware upload", false,
        [](TFamilies& f) { f.codec.Maintenance().PrepareFirmwareUpload({}, nullptr); } },
    { "Dunmore Lite", "Commit", false, [](TFamilies& f) { f.dlite.CommitConfiguration(false); } },
    { "Dunmore Lite", "Factory defaults", false, [](TFamilies& f) { f.dlite.RestoreDefaults(); } },
    { "Dunmore Lite", "Firmware upload", false, [](TFamilies& f) { f.dlite.QueueFirmwareUpload({}, nullptr); } },
    { "Ombrell", "Firmware upload", true, [](TFamilies& f) { f.ombrell.PrepareFirmwareUpload(); } },
    { "Ombrell", "Firmware upgrade", false,
        [](TFamilies& f) {
            TUpgradeUnitCollection batch;
            f.ombrell.StartFirmwareUpgrade(*batch.Add(&f.ombrell));
        } },
};

// One run of the path: what the console told and the frames sent.
struct TRun {
    QByteArray Told; // one line each
    std::vector<int> Frames;
};

TRun RunPath(const TPath& path, TUser_Type level, bool lockHeard)
{
    TFamilies families(level, lockHeard);
    const qsizetype consoleFrom = Console().Lines().size();
    path.Run(families);
    return { Console().Lines().mid(consoleFrom).join('\n'), families.Frames() };
}

TEST(ReadOnlyAccess, EveryFamilysChangesToTheUnitAskTheSignedInUsersAccessWithNoWindowOpen)
{
    ScopedUnitSinks sinks;
    TManualSteps steps;
    for (const TUser_Type level : { utReadOnly, utNormal })
    for (const TPath& path : Paths) {
        const bool readOnly = level == utReadOnly;
        const TRun runs[] = { RunPath(path, level, false), RunPath(path, level, true) };
        for (const bool lockHeard : { false, true }) {
            SCOPED_TRACE(std::string(path.Family) + ": " + path.Operation + (readOnly ? ", read-only" : ", normal")
                + (lockHeard ? ", a lock heard" : ""));
            const TRun& run = runs[lockHeard];
            int refused = 0;
            int named = 0;
            for (const QByteArray& line : run.Told.split('\n')) {
                refused += line.contains(RefusedForAccess) ? 1 : 0;
                named += line.contains(QByteArray(path.Operation) + " to 127.0.0.3") && line.contains(RefusedForAccess);
            }
            EXPECT_EQ(refused, readOnly ? 1 : 0) << run.Told.constData();
            EXPECT_EQ(named, readOnly ? 1 : 0) << run.Told.constData();
            if (readOnly)
                EXPECT_TRUE(run.Frames.empty());
            else
                EXPECT_EQ(!run.Frames.empty(), path.Reaches);
        }
        if (!readOnly) {
            // The lock heard with no window open refuses nothing.
            SCOPED_TRACE(std::string(path.Family) + ": " + path.Operation + ", normal");
            EXPECT_EQ(runs[1].Told.toStdString(), runs[0].Told.toStdString());
            EXPECT_EQ(runs[1].Frames, runs[0].Frames);
        }
    }
}

} // namespace
