// The older units' firmware upgrade without its dialog: which package
// suits which unit, the checks in their order, the version question and
// the size list.
#include "cassedo_tallisar/CassedoTallisar.h"
#include "firmware/Firmware_Release.h"
#include "firmware/Package_Firmware_Upload.h"

#include "DLite_Unit_Fixture.h"
#include "Firmware_Package_Support.h"
#include "Program_Settings_Fixture.h"
#include "Unit_Test_Support.h"
#include "base/Unit_Factory.h"
#include "settings/KCS_Global.h"

#include <gtest/gtest.h>

namespace {

using namespace package_upload;
using TCodec = TCapturing<TCassedoTallisar>;

// Fixture for calling the planning functions directly: it holds one Zenthar and two codec units
// and starts no FTP server. SetUp gives the units no version or audio record. A test that needs
// one puts it in through CodecVersion, ZentharVersion or DecodeAudioRecord.
class PackageRules : public TProgramSettingsTest {
protected:
    void SetUp() override
    {
        // Starting with no options set matters to TheSettingChoosesTheDialog, whose first check
        // expects the answer for a missing FolderFirmwareDialog key.
        StartWithSettings({});
        factory.SetUserAccessLevel(utAdmin);
        zenthar.InitialiseUnit(&factory);
        zenthar.Open("10.1.1.1");
        for (TCodec* codec : { &tallisar, &cassedo }) {
            codec->InitialiseUnit(&factory);
            codec->Open("10.1.1.1");
        }
    }
    // Puts the revision straight into the unit's stored configuration, so no datagram has to be
    // built or decoded.
    void CodecVersion(TCodec& unit, const QByteArray& revision)
    {
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.PrimaryMode = 0;
        mcu.UnitRevision = revision;
        unit.StoreReceivedMcuConfiguration(mcu);
    }
    void ZentharVersion(const QByteArray& version)
    {
        TDLite_MCU_Configuration mcu;
        mcu.FirmwareVersion = version;
        // A failed ASSERT leaves only this helper, not the test that called it, so the caller's
        // later checks still run.
        ASSERT_TRUE(GiveMcuRecord(zenthar, mcu));
    }

    SinkRecorder sinks;
    // Declared before the units because members are destroyed in reverse order: the units, which
    // were handed this factory's address, go first.
    TUnit_Factory factory;
    TCapturedDLite zenthar { nullptr };
    // Both codecs are the same class and differ only in the unit type given here. That difference
    // matters for the ISDN image, which a Cassedo takes and a Tallisar does not.
    TCodec tallisar { nullptr, utTallisar };
    TCodec cassedo { nullptr, utCassedo };
};

// Each row must be refused with exactly its own message and flags. The final plan shows that the
// ISDN image refused for a Tallisar is accepted for a Cassedo.
TEST_F(PackageRules, ChecksRefuseInTheirOrder)
{
    const QByteArray isdn = "ISDN.S";
    TCodec waiting { nullptr, utPellaro };
    waiting.InitialiseUnit(&factory);
    waiting.Open("10.1.1.2");
    waiting.WaitingForStatus = true;
    TDLite_Audio_Configuration digital;
    digital.CardType = 2;
    const struct {
        const char* Name;
        // A reference, so that the loop's change to WaitingForStatus reaches the unit PlanUpgrade
        // is given.
        TAbstractQelUnit& Unit;
        // Passed separately from the unit, and it may differ from the type the unit was built
        // with: one row plans the Pellaro-built unit as utMivane, and the message still says
        // Pellaro.
        TQelUnitType Type;
        std::unique_ptr<TFirmwarePackage> Package;
        const char* Message;
        bool Warning;
        bool KeepOpen;
    } rows[] = {
        { "waiting for status", waiting, utPellaro, MakeReleasePackage("Pellaro", "", "", { { "image.bin", "i" } }),
            WaitingForStatusText, true, true },
        { "zenthar given a codec package", zenthar, utZenthar,
            MakeReleasePackage("Cassedo/Tallisar", "", "", { { "image.bin", "i" } }),
            "This Firmware package is not intended for a Zenthar unit and cannot be used", false, false },
        { "codec given a zenthar package", cassedo, utCassedo, MakeReleasePackage("Zenthar", "", "", { { "image.bin", "i" } }),
            "This Firmware package is not intended for an Cassedo/Tallisar unit and cannot be used", false, false },
        { "pellaro given a codec package", waiting, utMivane,
            MakeReleasePackage("CASSEDO/TALLISAR", "", "", { { "image.bin", "i" } }),
            "This Firmware package is not intended for an Pellaro unit and cannot be used", false, false },
        { "tallisar with only the isdn image", tallisar, utTallisar,
            MakeReleasePackage("cassedo/tallisar", "", "", { { "isdn.s", "s" } }), NoFilesText, true, false },
        { "empty package", cassedo, utCassedo, MakeReleasePackage("CASSEDO/TALLISAR", "", "", {}), NoFilesText, true, false },
        { "name that climbs out", cassedo, utCassedo,
            MakeReleasePackage("CASSEDO/TALLISAR", "", "", { { "..\\Control\\x.bin", "i" } }),
            "The Firmware package holds the image name \"..\\Control\\x.bin\", which cannot be used on the unit", false,
            false },
    };
    waiting.WaitingForStatus = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.Name);
        // KeepOpen serves as input as well as expectation here. The first row leaves the unit
        // waiting and is refused for that. The utMivane row has false, which clears the flag so
        // that planning gets as far as comparing the package type.
        if (&row.Unit == &waiting)
            waiting.WaitingForStatus = row.KeepOpen;
        const TUpgradePlan plan = PlanUpgrade(row.Unit, row.Type, *row.Package);
        EXPECT_EQ(plan.Outcome, TUpgradePlan::Refused);
        EXPECT_EQ(plan.Message, row.Message);
        EXPECT_EQ(plan.Warning, row.Warning);
        EXPECT_EQ(plan.KeepOpen, row.KeepOpen);
        // A refused plan lists no images, even where the package held some.
        EXPECT_TRUE(plan.Images.isEmpty());
    }
    // A Cassedo sends the ISDN image, into the control folder.
    const TUpgradePlan plan = PlanUpgrade(cassedo, utCassedo, *MakeReleasePackage("CASSEDO/TALLISAR", "", "", { { isdn, "ss" } }));
    // Fatal checks, because Images[0] below needs an entry to exist.
    ASSERT_EQ(plan.Outcome, TUpgradePlan::Ready);
    ASSERT_EQ(plan.FileCount(), 1);
    EXPECT_EQ(plan.Images[0].RemotePath, "Control/ISDN.S");
    EXPECT_EQ(plan.TotalBytes, 2);
}

// The plans without an audio record must come first, since the loop further down stores one in the
// same unit.
TEST_F(PackageRules, AZentharsAudioCardChoosesTheSubTypeWhenItIsKnown)
{
    const auto analogue = MakeReleasePackage("ZENTHAR", "Analogue", "", { { "image.bin", "i" } });
    const auto digital = MakeReleasePackage("Zenthar", "digital", "", { { "image.bin", "i" } });
    // No audio record: not compared.
    EXPECT_EQ(PlanUpgrade(zenthar, utZenthar, *analogue).Outcome, TUpgradePlan::Ready);
    EXPECT_EQ(PlanUpgrade(zenthar, utZenthar, *digital).Outcome, TUpgradePlan::Ready);
    // SuitablePackage answers with the index in the order added: 0 is the codec package, 1 the
    // analogue Zenthar and 2 the digital one, or -1 when none suits. With no audio record the
    // first Zenthar package wins, so the answer is 1.
    TFirmwarePackageCollection release;
    release.AddPackage(MakeReleasePackage("CASSEDO/TALLISAR", "", "", { { "image.bin", "i" } }));
    release.AddPackage(MakeReleasePackage("ZENTHAR", "Analogue", "", { { "image.bin", "i" } }));
    release.AddPackage(MakeReleasePackage("Zenthar", "digital", "", { { "image.bin", "i" } }));
    EXPECT_EQ(SuitablePackage(zenthar, utZenthar, release), 1);
    EXPECT_EQ(SuitablePackage(cassedo, utCassedo, release), 0);
    EXPECT_EQ(SuitablePackage(cassedo, utPellaro, release), -1);
    // A null message means the package is accepted. Types 1 and 3 refuse the analogue package and
    // pick index 2, while 4 and 6 refuse the digital one and pick 1. Type 7 refuses neither, so
    // the first Zenthar package is picked, as when no record is known.
    const struct {
        quint8 CardType;
        const char* AnalogueMessage;
        const char* DigitalMessage;
        int Suitable;
    } rows[] = {
        { 1, DigitalZentharText, nullptr, 2 },
        { 3, DigitalZentharText, nullptr, 2 },
        { 4, nullptr, AnalogueZentharText, 1 },
        { 6, nullptr, AnalogueZentharText, 1 },
        { 7, nullptr, nullptr, 1 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.CardType));
        // The record as the unit sends it, with the card type in byte 0.
        QByteArray wire = TDLite_Audio_Record::Encode(TDLite_Audio_Configuration {}, TDLite_Audio_Write { true });
        wire[0] = char(row.CardType);
        ASSERT_TRUE(zenthar.DecodeAudioRecord(TDLite::AudioSlot, wire));
        for (const auto& [package, message] :
            { std::pair { analogue.get(), row.AnalogueMessage }, std::pair { digital.get(), row.DigitalMessage } }) {
            const TUpgradePlan plan = PlanUpgrade(zenthar, utZenthar, *package);
            EXPECT_EQ(plan.Outcome, message ? TUpgradePlan::Refused : TUpgradePlan::Ready);
            EXPECT_EQ(plan.Message, message ? QByteArray(message) : QByteArray());
        }
        EXPECT_EQ(SuitablePackage(zenthar, utZenthar, release), row.Suitable);
    }
}

TEST_F(PackageRules, TheVersionQuestion)
{
    // The question is the reason, a line break and then the request to proceed. An empty question
    // in the table means there is nothing to ask.
    const QByteArray downgrade = QByteArray(DowngradeText) + "\r\n" + ProceedQuestion;
    const QByteArray same = QByteArray(SameVersionText) + "\r\n" + ProceedQuestion;
    const struct {
        const char* Unit;
        const char* Package;
        QByteArray Question;
    } rows[] = {
        { "2.10", "2.10", same },
        { "2.10", "2.05", downgrade },
        { "2.10", "2.20", {} },
        { "2.10", "", {} }, // a package without a version is never compared
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.Unit) + " <- " + row.Package);
        ZentharVersion(row.Unit);
        // The codec reports its version with a suffix, for example 2.10M07, yet must get the same
        // question as a Zenthar at 2.10. The suffix therefore must not count in the comparison.
        CodecVersion(cassedo, QByteArray(row.Unit) + "M07");
        const auto zp = MakeReleasePackage("ZENTHAR", "", row.Package, { { "image.bin", "i" } });
        const auto cp = MakeReleasePackage("CASSEDO/TALLISAR", "", row.Package, { { "image.bin", "i" } });
        EXPECT_EQ(PlanUpgrade(zenthar, utZenthar, *zp).Question, row.Question);
        EXPECT_EQ(PlanUpgrade(cassedo, utCassedo, *cp).Question, row.Question);
    }
    // The text is cut at the M in either case, so "3.14m2" gives "3.14", and "M1" leaves nothing
    // because the M comes first.
    EXPECT_EQ(StripVersionSuffix("3.14m2"), "3.14");
    EXPECT_EQ(StripVersionSuffix("3.14"), "3.14");
    EXPECT_EQ(StripVersionSuffix("M1"), "");
}

TEST_F(PackageRules, ImagesGoToTheirFoldersAndTheSizeListHasAllFiveKeys)
{
    const auto package = MakeReleasePackage("CASSEDO/TALLISAR", "", "",
        { { "rom.bin", "rr" }, { "IMAGE.BIN", "iii" }, { "Main.Bit", "x" }, { "ISDN.S", "ssss" },
            { "extra\\notes.txt", "nnnnn" } });
    const TUpgradePlan plan = PlanUpgrade(cassedo, utCassedo, *package);
    ASSERT_EQ(plan.Outcome, TUpgradePlan::Ready);
    QByteArrayList paths;
    for (const TImageUpload& image : plan.Images)
        paths.append(image.RemotePath);
    // The plan keeps the package's order and each name's own case. Boot, image and ISDN files go
    // under Control, Main.Bit stays at the top, and the backslash in extra\notes.txt becomes a
    // slash.
    EXPECT_EQ(paths,
        QByteArrayList({ "Control/rom.bin", "Control/IMAGE.BIN", "Main.Bit", "Control/ISDN.S", "extra/notes.txt" }));
    // 2 + 3 + 1 + 4 + 5 bytes: the notes file counts towards the upload total although it has no
    // key in the size list.
    EXPECT_EQ(plan.TotalBytes, 15);
    EXPECT_FALSE(plan.Emulated);
    // The comparison covers order as well as values. The package has no DSP image, yet its key is
    // still present with size 0.
    const QList<QPair<QByteArray, qint64>> sizes { { "boot", 2 }, { "image", 3 }, { "xil", 1 }, { "dsp", 0 },
        { "isdn", 4 } };
    EXPECT_EQ(SizesOf(plan.Images), sizes);
}

// The setting is read afresh after each write, so a change takes effect without a restart. A
// missing key gives the same answer as 0.
TEST_F(PackageRules, TheSettingChoosesTheDialog)
{
    EXPECT_FALSE(FolderFirmwareDialogChosen());
    ASSERT_TRUE(WriteConfigOption("ConfigOptions", "FolderFirmwareDialog", "1"));
    EXPECT_TRUE(FolderFirmwareDialogChosen());
    ASSERT_TRUE(WriteConfigOption("ConfigOptions", "FolderFirmwareDialog", "0"));
    EXPECT_FALSE(FolderFirmwareDialogChosen());
}

} // namespace
