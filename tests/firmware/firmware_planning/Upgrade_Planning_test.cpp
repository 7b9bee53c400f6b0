// The batch firmware update's plan: which package goes to which slot of
// which unit, under which names, and what is recommended, for Kova racks
// and their cards, Dunmore Lite, Cassedo/Tallisar, Pellaro and Ombrell
// units; the per-unit sizes files; the file lists of the processing page.
#include "firmware/Upgrade_Planning.h"

// Kova's StatusReply type before the Dunmore Lite StatusReply() that hides it.
#include "Kova_Test_Support.h"
#include "DLite_Unit_Fixture.h"
#include "Firmware_Package_Support.h"
#include "Unit_Test_Support.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "firmware/Upgrade_Unit_Item.h"
#include "ombrell/Ombrell.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace {

// Expected where a Codec or E1/T1 card cannot be matched by its dates. The tests pair it with no
// package, a recommendation of uaDoNothing and a force rule of uaNoFirmware.
constexpr const char* CardVersionText =
    "Card version not recognised. This card cannot be automatically identified for upgrade. It may be an old "
    "revision, or may be running custom code.";

using TImages = QList<std::pair<QByteArray, QByteArray>>; // file name, bytes

// A test fills the release, makes units whose tables are written directly, and plans either one
// slot with Plan or whole units with Add and PlanAll. It then checks the action and also the names
// and skip lists that planning leaves on the package's images.
class Planning : public ::testing::Test {
protected:
    // The pointer returned is the release's own entry, so a test can tell by identity whether an
    // action got that package or a copy made for one unit.
    TFirmwarePackage* AddPackage(const QByteArray& unitType, const QByteArray& subType, const QByteArray& version,
        const TImages& images)
    {
        return release.AddPackage(MakeReleasePackage(unitType, subType, version, images));
    }

    // Slot 9 is fitted with kind 0 and an empty controller record, so a rack starts with a
    // controller whose version was never set. The unique_ptr keeps the returned reference valid
    // when the vector grows.
    TCapturingKova& NewKova(const QByteArray& address)
    {
        kovas.push_back(std::make_unique<TCapturingKova>());
        kovas.back()->SetIPAddress(address);
        Fit(*kovas.back(), 9, 0);
        kovas.back()->Model().StoreConfiguration(9, TKova_MCU_Configuration {});
        return *kovas.back();
    }
    // Marks a slot as occupied without storing any card record; a version to compare has to come
    // from Card.
    static void Fit(TKova& unit, int slot, quint8 kind)
    {
        TKova_Card_Status& status = unit.Model().CardStatus(slot);
        status.SlotNumber = quint8(slot);
        status.Present = 255;
        status.CardType = kind;
    }
    // The kind goes into the status table and the record is stored apart from it. The caller must
    // choose the record type that belongs to the kind, because nothing here checks that they
    // agree.
    template <class R> static void Card(TKova& unit, int slot, quint8 kind, const R& record)
    {
        Fit(unit, slot, kind);
        unit.Model().StoreConfiguration(slot, record);
    }
    // Dates are day first: "31/05/07" could not be read as month first.
    static void CodecCard(TKova& unit, int slot, const QByteArray& date)
    {
        TKova_Codec_Configuration codec;
        codec.CardType = 1;
        codec.DateText = date;
        Card(unit, slot, 1, codec);
    }

    TCapturing<TCassedoTallisar>& NewCodecUnit(TQelUnitType type, const QByteArray& address)
    {
        codecs.push_back(std::make_unique<TCapturing<TCassedoTallisar>>(nullptr, type));
        TCassedoTallisar& unit = *codecs.back();
        unit.SetIPAddress(address);
        // Byte 1 of a slot's row set to 0xFF marks it as occupied; byte 2 is the card kind and is
        // left alone for the controller.
        unit.CardTable[9][1] = 0xFF;
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = address;
        // The installed version that the package versions in these tests are compared with, for
        // example 1.10 against an offered 1.20.
        mcu.UnitRevision = "1.10";
        unit.StoreReceivedMcuConfiguration(mcu);
        return *codecs.back();
    }

    // The audio record of a Dunmore Lite whose card reports Interface.
    static bool GiveAudioInterface(TDLite& unit, quint8 interfaceKind)
    {
        // Encodes a default record and overwrites its first byte, so the interface reaches the
        // unit through its own decoder. An empty encoding has no byte to overwrite, hence the
        // check before the write.
        QByteArray wire = TDLite_Audio_Record::Encode(TDLite_Audio_Configuration {}, TDLite_Audio_Write {});
        if (wire.isEmpty())
            return false;
        wire[0] = char(interfaceKind);
        return unit.DecodeAudioRecord(TDLite::AudioSlot, wire);
    }

    // Plans one slot on a fresh action.
    TUpgradeActionItem& Plan(TAbstractQelUnit& unit, int slot)
    {
        // A new action for each call keeps one plan's results out of the next, and the unique_ptr
        // keeps references from earlier calls valid. The packages are still shared, so names set
        // on the release's own images carry over from call to call.
        actions.push_back(std::make_unique<TUpgradeActionItem>());
        EXPECT_TRUE(planner.PrepareCardAction(unit, slot, *actions.back(), release));
        return *actions.back();
    }
    TUpgradeUnitItem& Add(TAbstractQelUnit& unit) { return *batch.Add(&unit); }
    void PlanAll()
    {
        QByteArray error;
        // A failed ASSERT leaves only this helper; the calling test carries on with whatever was
        // planned.
        ASSERT_TRUE(planner.PlanActions(batch, release, &error)) << error.constData();
    }

    // The name must match byte for byte, so "IMAGE.BIN" is not found as "image.bin". A null
    // package and an unknown name both give null.
    static const TFirmwareImageItem* Image(const TFirmwarePackage* package, const QByteArray& name)
    {
        if (package)
            for (const auto& image : package->Images)
                if (image->FileName == name)
                    return image.get();
        return nullptr;
    }
    // An empty result can mean no package, no sizes.ini or an empty one.
    static QByteArray SizesOf(const TFirmwarePackage* package)
    {
        const TFirmwareImageItem* image = Image(package, "sizes.ini");
        return image ? image->Data : QByteArray();
    }
    // A new plan preselects what it recommends, so UserAction must equal RecommendedAction. The
    // force rule is checked separately because it tells a blocked card (uaDoNothing, uaNoFirmware)
    // from one that is up to date (uaDoNothing twice).
    static void ExpectOutcome(const TUpgradeActionItem& action, TUpgradeAction recommended, TUpgradeAction force)
    {
        EXPECT_EQ(action.RecommendedAction, recommended);
        EXPECT_EQ(action.UserAction, recommended);
        EXPECT_EQ(action.ForceRule, force);
    }

    ScopedUnitSinks sinks;
    TFirmwarePackageCollection release;
    TUpgradeUnitCollection batch;
    TUpgradePlanner planner;
    std::vector<std::unique_ptr<TCapturingKova>> kovas;
    std::vector<std::unique_ptr<TCapturing<TCassedoTallisar>>> codecs;
    std::vector<std::unique_ptr<TUpgradeActionItem>> actions;
};

// ---- Kova cards --------------------------------------------------------------

TEST_F(Planning, ACodecCardTakesThePackageOfItsGenerationOrIsBlockedWhenItsDateIsUnknown)
{
    // The version text holds a date and, after the comma, the card generation; the action's
    // NewVersion keeps only "01/02/08". The two sub-types differ in case to show that case does
    // not matter.
    TFirmwarePackage* third = AddPackage("KOVA", "CODEC", "01/02/08, 3", { { "codec.bin", "3333" } });
    TFirmwarePackage* fourth = AddPackage("KOVA", "Codec", "01/02/08, 4", { { "codec.bin", "4444" } });
    struct Row {
        const char* Date;
        TFirmwarePackage* Package;
        TUpgradeAction Recommended;
        TUpgradeAction Force;
        const char* UploadName;
        const char* Message;
    };
    // The card's own date picks the generation: 31/05/07 leads to 3 and is older than 01/02/08, so
    // it is upgraded; 12/07/08 leads to 4 and is newer, so it is left; 01/01/06 leads to neither.
    // The first two rows share one message, so only the actions tell them apart.
    const Row rows[] = {
        { "31/05/07", third, uaUpgrade, uaUpgrade, "Codec\\Codec3.bin",
            "Warning: A newer version of the firmware exists on the Codec card in slot 2. Updating with the selected "
            "version will perform a downgrade." },
        { "12/07/08", fourth, uaDoNothing, uaDoNothing, "Codec\\Codec4.bin",
            "Warning: A newer version of the firmware exists on the Codec card in slot 2. Updating with the selected "
            "version will perform a downgrade." },
        { "01/01/06", nullptr, uaDoNothing, uaNoFirmware, nullptr, CardVersionText },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Date);
        TKova& rack = NewKova("10.0.0.1");
        CodecCard(rack, 2, row.Date);
        const TUpgradeActionItem& action = Plan(rack, 2);
        EXPECT_TRUE(action.CardPresent);
        EXPECT_EQ(action.CurrentVersion, row.Date);
        EXPECT_EQ(action.Package, row.Package);
        ExpectOutcome(action, row.Recommended, row.Force);
        EXPECT_EQ(action.Message, row.Message);
        if (row.Package) {
            EXPECT_EQ(action.NewVersion, "01/02/08");
            // Planning writes these names on the release's image. The upload name carries the
            // generation and the final name does not, so the file goes up beside the running image
            // and replaces it by a rename.
            EXPECT_EQ(row.Package->Images.GetItem(0)->UploadName, row.UploadName);
            EXPECT_EQ(row.Package->Images.GetItem(0)->FinalName, "Codec\\Codec.bin");
        }
    }
}

TEST_F(Planning, OnlyTheFirstImageOfACodecPackageIsNamedAndTheOthersStayOffTheUnit)
{
    // The second image has no place on a codec card; it is there to show that planning does not
    // send it along.
    TFirmwarePackage* package = AddPackage("KOVA", "CODEC", "01/02/08, 3", { { "codec.bin", "1" }, { "notes.txt", "2" } });
    TKova& rack = NewKova("10.0.0.1");
    CodecCard(rack, 1, "31/05/07");
    const TUpgradeActionItem& action = Plan(rack, 1);
    ASSERT_EQ(action.Package, package);
    const TFirmwareImageItem* second = package->Images.GetItem(1);
    EXPECT_TRUE(second->UploadName.isEmpty());
    EXPECT_TRUE(second->FinalName.isEmpty());
    // The skip list holds unit addresses because one package can serve several units: the image is
    // held back for this rack by its address, not removed from the package.
    EXPECT_EQ(second->SkipHosts, QList<QByteArray> { "10.0.0.1" });
    EXPECT_TRUE(package->Images.GetItem(0)->SkipHosts.isEmpty());
    EXPECT_EQ(action.UserAction, uaUpgrade);
}

TEST_F(Planning, ACodecPackageWithoutItsGenerationBlocksTheCardAndTheRestIsPlanned)
{
    // The version has no ", 3" after its date, so the package fits no generation, although a card
    // dated 31/05/07 is otherwise matched with generation 3.
    AddPackage("KOVA", "CODEC", "01/02/08", { { "codec.bin", "1" } });
    TFirmwarePackage* aux = AddPackage("KOVA", "10CHAUX", "01/01/09", { { "aux.bin", "2" } });
    TKova& rack = NewKova("10.0.0.1");
    CodecCard(rack, 1, "31/05/07");
    TKova_Aux_Configuration auxCard;
    auxCard.DateText = "01/01/08";
    Card(rack, 4, 11, auxCard);
    TUpgradeUnitItem& item = Add(rack);
    PlanAll();
    // A rack gets nine actions whatever is fitted; here only slots 1, 4 and 9 hold a card.
    ASSERT_EQ(item.Actions.Count(), 9);
    // The blocked card does not make PlanActions fail: PlanAll has already asserted that it
    // returned true, and slot 4 below is planned as usual.
    const TUpgradeActionItem* codec = item.ActionOfSlot(1);
    EXPECT_EQ(codec->Package, nullptr);
    ExpectOutcome(*codec, uaDoNothing, uaNoFirmware);
    EXPECT_EQ(codec->Message, CardVersionText);
    const TUpgradeActionItem* auxAction = item.ActionOfSlot(4);
    EXPECT_EQ(auxAction->Package, aux);
    EXPECT_EQ(auxAction->CardType, "10 Channel Aux");
    ExpectOutcome(*auxAction, uaUpgrade, uaUpgrade);
    EXPECT_EQ(aux->Images.GetItem(0)->UploadName, "Aux\\Aux11.bin");
    // An empty slot keeps the action as it was made.
    EXPECT_FALSE(item.ActionOfSlot(5)->CardPresent);
    // No card was looked at in this slot, so the message is the one a new action starts with.
    EXPECT_EQ(item.ActionOfSlot(5)->Message, "No firmware found for this card type");
}

TEST_F(Planning, AuxAndVoiceCardsTakeThePackageOfTheirSubTypeUnderTheirNames)
{
    struct Row {
        quint8 Kind;
        const char* Key;
        const char* Installed;
        const char* Offered;
        const char* UploadName;
        const char* FinalName;
        const char* Word;
        TUpgradeAction Recommended;
    };
    // Aux images are renamed after the card kind (card.bin becomes Aux11.bin for kind 11), while
    // voice images keep their file name under Codec. Only the 22 row has a newer installed date,
    // 03/01/08 against 02/01/08, and so is left alone. "10chaux" is in lower case to show that
    // case is ignored.
    const Row rows[] = {
        { 11, "10chaux", "01/01/08", "02/01/08", "Aux\\Aux11.bin", "Aux\\Aux11.bin", "10 Channel Aux", uaUpgrade },
        { 20, "5CHAUX", "01/01/08", "02/01/08", "Aux\\Aux20.bin", "Aux\\Aux20.bin", "5 Channel Aux", uaUpgrade },
        { 22, "VOICECOMMS", "03/01/08", "02/01/08", "Codec\\card.bin", "Codec\\card.bin", "Voice Comms", uaDoNothing },
        { 23, "4WIRE", "01/01/08", "02/01/08", "Codec\\card.bin", "Codec\\card.bin", "4 Wire Voice", uaUpgrade },
        { 25, "2WIRE", "01/01/08", "02/01/08", "Codec\\card.bin", "Codec\\card.bin", "2 Wire Voice", uaUpgrade },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Word);
        // Without this the packages of the earlier rows would stay on offer, and the check of
        // which package was chosen would say less.
        release.Clear();
        // Added first, so a search that looked only at the unit type would pick this package and
        // fail the row.
        AddPackage("KOVA", "MCU", "9.9", { { "card.bin", "0" } }); // another sub-type
        TFirmwarePackage* package = AddPackage("KOVA", row.Key, row.Offered, { { "card.bin", "1" } });
        TKova& rack = NewKova("10.0.0.1");
        // The installed version sits in a different record by kind: 22 reads the codec record's
        // date, 23 and above the voice record's first version text, and 11 and 20 the aux record's
        // date.
        if (row.Kind == 22) {
            TKova_Codec_Configuration codec;
            codec.CardType = 22;
            codec.DateText = row.Installed;
            Card(rack, 4, row.Kind, codec);
        } else if (row.Kind >= 23) {
            TKova_Voice_Configuration voice;
            voice.CardType = row.Kind;
            voice.VersionText1 = row.Installed;
            Card(rack, 4, row.Kind, voice);
        } else {
            TKova_Aux_Configuration aux;
            aux.CardType = row.Kind;
            aux.DateText = row.Installed;
            Card(rack, 4, row.Kind, aux);
        }
        const TUpgradeActionItem& action = Plan(rack, 4);
        EXPECT_EQ(action.CurrentVersion, row.Installed);
        EXPECT_EQ(action.Package, package);
        // In these rows the force rule equals the recommendation, so one column serves for both.
        ExpectOutcome(action, row.Recommended, row.Recommended);
        EXPECT_EQ(action.Message, "Warning: A newer version of the firmware exists on the " + QByteArray(row.Word)
                + " card in slot 4. Updating with the selected version will perform a downgrade.");
        EXPECT_EQ(package->Images.GetItem(0)->UploadName, row.UploadName);
        EXPECT_EQ(package->Images.GetItem(0)->FinalName, row.FinalName);
    }
}

TEST_F(Planning, E1AndT1CardsCompareTheirThreeDates)
{
    // An E1 version is three dates separated by commas. The middle one is a day later than the
    // others, so a comparison that looked at the first date alone would miss the update.
    TFirmwarePackage* e1 = AddPackage("KOVA", "E1", "01/01/07,02/01/07,01/01/07", { { "e1.bin", "1" } });
    struct Row {
        quint8 Kind;
        std::array<const char*, 3> Dates;
        TFirmwarePackage* Package;
        TUpgradeAction Recommended;
        TUpgradeAction Force;
        const char* Message;
    };
    // In the first row only the middle date is older, 01/01/07 against 02/01/07, and that is
    // enough for an upgrade. In the second all three are equal. The last row is a T1 card with
    // only an E1 package on offer, which counts as no firmware rather than as a blocked card. The
    // space that ends its message is part of the text compared.
    const Row rows[] = {
        { 7, { "01/01/07", "01/01/07", "01/01/07" }, e1, uaUpgrade, uaUpgrade,
            "Warning: A newer version of the firmware exists on the E1 card in slot 3. Updating with the selected "
            "version will perform a downgrade." },
        { 15, { "01/01/07", "02/01/07", "01/01/07" }, e1, uaDoNothing, uaDoNothing,
            "Warning: This version of the firmware is already present on the E1 card in slot 3" },
        // A card that reports fewer than three dates cannot be compared.
        { 16, { "01/01/07", "", "" }, nullptr, uaDoNothing, uaNoFirmware, CardVersionText },
        { 8, { "01/01/07", "01/01/07", "01/01/07" }, nullptr, uaNoFirmware, uaNoFirmware,
            "No firmware update found for T1 card in slot 3. " },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Kind);
        TKova& rack = NewKova("10.0.0.1");
        TKova_E1T1_Configuration card;
        card.CardType = row.Kind;
        for (int i = 0; i < 3; ++i)
            card.VersionDates[size_t(i)] = row.Dates[size_t(i)];
        Card(rack, 3, row.Kind, card);
        const TUpgradeActionItem& action = Plan(rack, 3);
        EXPECT_EQ(action.Package, row.Package);
        ExpectOutcome(action, row.Recommended, row.Force);
        EXPECT_EQ(action.Message, row.Message);
        if (row.Package) {
            // The commas of the package's version become spaces in the text shown.
            EXPECT_EQ(action.NewVersion, "01/01/07 02/01/07 01/01/07");
        }
    }
    // The upload name tells E1 from T1, while the final name is shared by both card types.
    EXPECT_EQ(e1->Images.GetItem(0)->UploadName, "E1T1\\E1.bin");
    EXPECT_EQ(e1->Images.GetItem(0)->FinalName, "E1T1\\E1T1.bin");
}

TEST_F(Planning, AnE1PackageOfTwoDatesBlocksTheCard)
{
    // Both dates are newer than the card's, so only the missing third date can be the reason for
    // the block.
    AddPackage("KOVA", "E1", "01/01/08,02/01/08", { { "e1.bin", "1" } });
    TKova& rack = NewKova("10.0.0.1");
    TKova_E1T1_Configuration card;
    card.CardType = 7;
    card.VersionDates = { "01/01/07", "01/01/07", "01/01/07" };
    Card(rack, 3, 7, card);
    const TUpgradeActionItem& action = Plan(rack, 3);
    EXPECT_EQ(action.Package, nullptr);
    ExpectOutcome(action, uaDoNothing, uaNoFirmware);
}

TEST_F(Planning, AnIPCardNeedsTheControllersAndItsOwnFeature)
{
    struct Row {
        bool WithPackage;
        bool Feature15;
        bool Feature28;
        TUpgradeAction Recommended;
        TUpgradeAction Force;
        const char* Message;
    };
    const char* blocked = "This IP card cannot be automatically upgraded with the current IP and MCU firmwares. The MCU "
                          "and / or IP cards need to be upgraded before the batch firmware can automatically upgrade "
                          "this card.";
    // Feature 15 belongs to the controller in slot 9 and feature 28 to the IP card in slot 7. If
    // either is missing the card is blocked although a package exists; with both but no package
    // the outcome is uaNoFirmware with a text of its own. Only the last row meets all three
    // conditions and upgrades 2.01 to 2.05.
    const Row rows[] = {
        { true, false, true, uaDoNothing, uaNoFirmware, blocked },
        { true, true, false, uaDoNothing, uaNoFirmware, blocked },
        { false, true, true, uaNoFirmware, uaNoFirmware, "No firmware update found for IP card in slot 7. " },
        { true, true, true, uaUpgrade, uaUpgrade,
            "Warning: A newer version of the firmware exists on the IP card in slot 7. Updating with the selected "
            "version will perform a downgrade." },
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Message);
        // The row without a package needs an empty release, not one that still holds the package
        // of the row before.
        release.Clear();
        TFirmwarePackage* package = row.WithPackage ? AddPackage("KOVA", "IP", "2.05", { { "ipcard.bin", "1" } }) : nullptr;
        TKova& rack = NewKova("10.0.0.1");
        TKova_IP_Configuration ip;
        ip.VersionText1 = "2.01";
        Card(rack, 7, 9, ip);
        if (row.Feature15)
            rack.SetFeature(9, 15);
        if (row.Feature28)
            rack.SetFeature(7, 28);
        const TUpgradeActionItem& action = Plan(rack, 7);
        EXPECT_EQ(action.CurrentVersion, "2.01");
        ExpectOutcome(action, row.Recommended, row.Force);
        EXPECT_EQ(action.Message, row.Message);
        // A blocked card must not keep the package that was found for it, or its files could be
        // picked up later for the upload.
        EXPECT_EQ(action.Package, row.Recommended == uaUpgrade ? package : nullptr);
        if (action.Package) {
            EXPECT_EQ(package->Images.GetItem(0)->UploadName, "IP\\ipcard.bin");
        }
    }
}

TEST_F(Planning, AnImageNameThatIsNoPlainPathOnTheUnitBlocksTheCard)
{
    // Joined to the card's folder this name gives "IP\..", which points out of the folder instead
    // of at a file in it.
    TFirmwarePackage* package = AddPackage("KOVA", "IP", "2.05", { { "..", "1" } });
    TKova& rack = NewKova("10.0.0.1");
    TKova_IP_Configuration ip;
    ip.VersionText1 = "2.01";
    Card(rack, 7, 9, ip);
    // Both features are set and 2.05 is newer than 2.01, so the image name is the only thing left
    // that can block the card.
    rack.SetFeature(9, 15);
    rack.SetFeature(7, 28);
    TUpgradeUnitItem& item = Add(rack);
    PlanAll();
    const TUpgradeActionItem* action = item.ActionOfSlot(7);
    EXPECT_EQ(action->Package, nullptr);
    ExpectOutcome(*action, uaDoNothing, uaNoFirmware);
    // The message quotes the whole path on the unit, so the operator can see which name was
    // refused.
    EXPECT_TRUE(action->Message.contains("\"IP\\..\"")) << action->Message.constData();
    // Building the lists as well shows that the refused package does not reach the upload.
    planner.BuildFileLists(batch);
    EXPECT_FALSE(item.Files.ContainsPackage(package));
}

// ---- Kova controller ---------------------------------------------------------

TEST_F(Planning, AKovaControllerGetsItsOwnSizesFileWhenItAsksForOne)
{
    // The contents are chosen for their lengths, 1234 and 3 bytes, which reappear as kova=1234 and
    // boot=3 in the sizes file.
    TFirmwarePackage* mcu = AddPackage("KOVA", "MCU", "2.10", { { "kova.bin", QByteArray(1234, 'k') }, { "boot.rom", "xyz" } });
    TKova& sized = NewKova("10.0.0.1");
    // Feature 53 on the controller's slot is what makes a rack ask for a sizes file; the second
    // rack does not have it.
    sized.SetFeature(9, 53);
    TKova& plain = NewKova("10.0.0.2");
    TUpgradeUnitItem& first = Add(sized);
    TUpgradeUnitItem& second = Add(plain);
    PlanAll();

    const TUpgradeActionItem* own = first.ActionOfSlot(9);
    EXPECT_EQ(own->CardType, "System Control");
    ASSERT_NE(own->Package, nullptr);
    // The sizes file is added to a copy made for this unit. Added to the shared package, it would
    // also go to the rack that did not ask for it.
    EXPECT_NE(own->Package, mcu);
    EXPECT_EQ(own->Package->Info.Version, "2.10");
    EXPECT_EQ(SizesOf(own->Package), "[Ftp File Sizes]\r\nkova=1234\r\nboot=3\r\n");
    const TFirmwareImageItem* sizes = Image(own->Package, "sizes.ini");
    EXPECT_EQ(sizes->UploadName, "Control\\sizes.ini");
    // Here the final name has no folder, although the upload name has one; the Dunmore Lite's
    // sizes file has the folder in its final name.
    EXPECT_EQ(sizes->FinalName, "sizes.ini");
    // The copy shares the release's bytes and names.
    EXPECT_EQ(Image(own->Package, "kova.bin")->Data.constData(), mcu->Images.GetItem(0)->Data.constData());
    EXPECT_EQ(Image(own->Package, "kova.bin")->UploadName, "Control\\kova.bin");
    // The copy is kept apart in UnitCopies, so the release still lists only what was loaded.
    EXPECT_EQ(release.Count(), 1);
    EXPECT_EQ(release.UnitCopies.Count(), 1);

    EXPECT_EQ(second.ActionOfSlot(9)->Package, mcu);
    EXPECT_EQ(Image(mcu, "sizes.ini"), nullptr);

    // A new plan drops the copies of the last one.
    PlanAll();
    // Still one copy, not two. The pointers own and sizes belong to the first plan and must not be
    // used from here on.
    EXPECT_EQ(release.UnitCopies.Count(), 1);
}

TEST_F(Planning, AKovaControllerWithAnIPCardItCannotServeIsHeld)
{
    AddPackage("KOVA", "MCU", "2.10", { { "kova.bin", "1" } });
    TKova& rack = NewKova("10.0.0.1");
    // The controller has feature 15, but the IP card added in slot 8 has no feature 28, and that
    // pairing holds the controller back.
    rack.SetFeature(9, 15);
    Card(rack, 8, 9, TKova_IP_Configuration {});
    const TUpgradeActionItem& held = Plan(rack, 9);
    // Both values are uaDoNothing, as for a controller that is up to date: it is held, not
    // blocked, and the message carries the reason.
    ExpectOutcome(held, uaDoNothing, uaDoNothing);
    EXPECT_EQ(held.Message, "Warning: Upgrading this MCU might result in undesired IP card operation. Please ensure the "
                            "MCU and IP card code versions are compatible before proceeding.");
    // Giving the card its feature is the only change, so the second plan shows that the card alone
    // held the controller back. That plan fills a new action and leaves held as it was.
    rack.SetFeature(8, 28);
    ExpectOutcome(Plan(rack, 9), uaUpgrade, uaUpgrade);
}

// ---- Dunmore Lite --------------------------------------------------------------

TEST_F(Planning, ADunmoreLiteTakesThePackageOfItsAudioInterface)
{
    // The packages share unit type and version, so only the sub-type can decide between them.
    // "Zenthar" and "AnaLogue" are in mixed case to show that matching ignores it.
    TFirmwarePackage* digital = AddPackage("ZENTHAR", "DIGITAL", "3.00", { { "image.bin", "1" } });
    TFirmwarePackage* analogue = AddPackage("Zenthar", "AnaLogue", "3.00",
        { { "rom.bin", "12" }, { "IMAGE.BIN", "12345" }, { "main.bit", "123" }, { "dsp.bin", "1234" } });
    struct Row {
        quint8 Interface;
        TFirmwarePackage* Package;
    };
    // Interface 5 leads to the analogue package, 2 to the digital one and 0 to none. The zero row
    // expects uaNoFirmware even though both packages are on offer.
    for (const Row& row : { Row { 5, analogue }, Row { 2, digital }, Row { 0, nullptr } }) {
        SCOPED_TRACE(int(row.Interface));
        TCapturedDLite lite;
        lite.SetIPAddress("10.0.0.5");
        lite.CardStatus[9][1] = 0xFF;
        TDLite_MCU_Configuration mcu;
        mcu.FirmwareVersion = "2.50";
        ASSERT_TRUE(GiveMcuRecord(lite, mcu));
        ASSERT_TRUE(GiveAudioInterface(lite, row.Interface));
        TUpgradeActionItem action;
        planner.PrepareCardAction(lite, 9, action, release);
        EXPECT_EQ(action.CurrentVersion, "2.50");
        if (!row.Package) {
            ExpectOutcome(action, uaNoFirmware, uaNoFirmware);
            EXPECT_EQ(action.Message, "No firmware update found for this Zenthar.");
            continue;
        }
        ASSERT_NE(action.Package, nullptr);
        // Comparing the sub-type and not the pointer lets a copy made for this unit pass too.
        EXPECT_EQ(action.Package->Info.SubType, row.Package->Info.SubType);
        ExpectOutcome(action, uaUpgrade, uaUpgrade);
        if (row.Package == analogue) {
            // The keys are fixed and differ from the file names: rom.bin counts as boot (2),
            // IMAGE.BIN as image (5), main.bit as xil (3) and dsp.bin as dsp (4). There is no ISDN
            // image, so its line stays with 0.
            EXPECT_EQ(SizesOf(action.Package), "[Ftp File Sizes]\r\nboot=2\r\nimage=5\r\nxil=3\r\ndsp=4\r\nisdn=0\r\n");
            EXPECT_EQ(Image(action.Package, "rom.bin")->UploadName, "Control\\rom.bin");
            // The .bit file goes to the top of the unit's file system, whereas rom.bin goes under
            // Control.
            EXPECT_EQ(Image(action.Package, "main.bit")->UploadName, "main.bit");
            EXPECT_EQ(Image(action.Package, "sizes.ini")->FinalName, "Control\\sizes.ini");
        }
    }
}

TEST_F(Planning, ADunmoreLitePackageWithItsOwnSizesFileKeepsIt)
{
    // "given" is not a sizes list at all, so any rewriting of the file would show.
    TFirmwarePackage* package = AddPackage("ZENTHAR", "DIGITAL", "3.00", { { "image.bin", "1" }, { "sizes.ini", "given" } });
    TCapturedDLite lite;
    lite.SetIPAddress("10.0.0.5");
    lite.CardStatus[9][1] = 0xFF;
    ASSERT_TRUE(GiveAudioInterface(lite, 1));
    TUpgradeActionItem action;
    planner.PrepareCardAction(lite, 9, action, release);
    // The same pointer as in the release: nothing has to be added for this unit, so no copy is
    // made.
    EXPECT_EQ(action.Package, package);
    EXPECT_EQ(SizesOf(action.Package), "given");
    EXPECT_EQ(Image(package, "sizes.ini")->UploadName, "Control\\sizes.ini");
}

// ---- Cassedo/Tallisar and Pellaro ------------------------------------------------

TEST_F(Planning, EachCodecUnitGetsTheISDNImageOfItsInterfaceAndItsOwnSizes)
{
    // The two ISDN images have different lengths, 7 and 3 bytes, so the isdn line of a sizes file
    // shows which of them was counted.
    TFirmwarePackage* package = AddPackage("Cassedo/Tallisar", "", "1.20",
        { { "ROM.BIN", "12" }, { "ISDN.S", "1234567" }, { "ISDN.U", "123" }, { "sizes.ini", "stale" } });
    // Serves a unit that does not report its ISDN settings; of the three below, the first Cassedo
    // relies on it to get the S image.
    planner.FallbackIsdnProtocol = "European";
    TCassedoTallisar& european = NewCodecUnit(utCassedo, "10.0.1.1");
    TCassedoTallisar& american = NewCodecUnit(utCassedo, "10.0.1.2");
    // Without this bit the country stored below would not count and the fallback would apply.
    american.FeatureWord1 |= 1u << 6; // reports its ISDN settings
    TCassedoTallisar_CODEC_Configuration codec;
    // Country 24 leads to the U image, against the European fallback, so the unit's own setting is
    // seen to win.
    codec.IsdnCountry = 24;
    american.StoreReceivedCodecConfiguration(codec);
    // A Tallisar takes neither ISDN image, whatever the fallback says.
    TCassedoTallisar& tallisar = NewCodecUnit(utTallisar, "10.0.1.3");
    Add(european);
    Add(american);
    Add(tallisar);
    PlanAll();

    struct Row {
        TAbstractQelUnit* Unit;
        bool GetsS;
        bool GetsU;
        const char* Sizes;
    };
    // ROM.BIN gives boot=2 for all three units. The isdn line follows the image the unit receives:
    // 7 for S, 3 for U and 0 for neither. Images the release lacks are listed with 0, not left
    // out.
    const Row rows[] = {
        { &european, true, false, "[Ftp File Sizes]\r\nboot=2\r\nimage=0\r\nxil=0\r\ndsp=0\r\nisdn=7\r\n" },
        { &american, false, true, "[Ftp File Sizes]\r\nboot=2\r\nimage=0\r\nxil=0\r\ndsp=0\r\nisdn=3\r\n" },
        { &tallisar, false, false, "[Ftp File Sizes]\r\nboot=2\r\nimage=0\r\nxil=0\r\ndsp=0\r\nisdn=0\r\n" },
    };
    // Collects the packages given out so far: the sizes and the skipped images differ by unit, so
    // no two units may share one.
    QList<const TFirmwarePackage*> seen;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.Unit->IPAddress().constData());
        const TUpgradeActionItem* action = batch.FirstItemOf(row.Unit)->ActionOfSlot(9);
        ExpectOutcome(*action, uaUpgrade, uaUpgrade);
        EXPECT_EQ(action->CurrentVersion, "1.10");
        EXPECT_EQ(action->NewVersion, "1.20");
        const TFirmwarePackage* own = action->Package;
        ASSERT_NE(own, nullptr);
        EXPECT_NE(own, package);
        EXPECT_FALSE(seen.contains(own));
        seen.append(own);
        EXPECT_EQ(SizesOf(own), row.Sizes);
        EXPECT_EQ(Image(own, "sizes.ini")->UploadName, "Control\\sizes.ini");
        const TFirmwareImageItem* s = Image(own, "ISDN.S");
        const TFirmwareImageItem* u = Image(own, "ISDN.U");
        // Both images go up under the same name, so a unit that received both would have one
        // written over the other. The skip lists checked below leave it at most one.
        EXPECT_EQ(s->UploadName, "Control\\isdn.s");
        EXPECT_EQ(u->UploadName, "Control\\isdn.s");
        EXPECT_EQ(!s->SkipHosts.contains(row.Unit->IPAddress()), row.GetsS);
        EXPECT_EQ(!u->SkipHosts.contains(row.Unit->IPAddress()), row.GetsU);
        EXPECT_EQ(Image(own, "ROM.BIN")->UploadName, "Control\\ROM.BIN");
        // The release brought a sizes.ini of its own. The unit's copy must replace it, because a
        // second file of that name would compete for the same place on the unit.
        int sizesFiles = 0;
        for (const auto& image : own->Images)
            sizesFiles += image->FileName == "sizes.ini";
        EXPECT_EQ(sizesFiles, 1);
    }
    // The release itself is left as it was read.
    EXPECT_EQ(SizesOf(package), "stale");
    // Had the skip lists been written on the release's images, one unit's exclusions would be
    // carried into later plans.
    EXPECT_TRUE(Image(package, "ISDN.S")->SkipHosts.isEmpty());

    planner.BuildFileLists(batch);
    // Rows begin with the European unit, so seen[0] is its package, and its list holds neither the
    // other units' copies nor the release's package.
    EXPECT_EQ(batch.FirstItemOf(&european)->Files.Packages(), QList<const TFirmwarePackage*> { seen[0] });
}

TEST_F(Planning, TheFallbackISDNProtocolComesFromTheSettings)
{
    // The setting is read when a planner is made, so a new one is built after each change; the
    // fixture's planner already exists by now and would not show it.
    IsdnProtocols = QStringLiteral("USA");
    EXPECT_EQ(TUpgradePlanner().FallbackIsdnProtocol, QStringLiteral("USA"));
    IsdnProtocols = QStringLiteral("European");
    EXPECT_EQ(TUpgradePlanner().FallbackIsdnProtocol, QStringLiteral("European"));
}

TEST_F(Planning, APellaroTakesTheISDNImageOfItsCardVariant)
{
    // The lengths 1, 2 and 3 tell the images apart in the sizes file.
    AddPackage("PELLARO", "", "1.20", { { "PLISDN0.S", "1" }, { "PLISDN1.S", "22" }, { "image.bin", "333" } });
    for (int variant : { 0, 1, 2 }) {
        SCOPED_TRACE(variant);
        // The three units have the same address and the release is not cleared between them. Skip
        // lists kept on the release's images would hold back variant 1's image because of the
        // variant 0 run.
        TCassedoTallisar& unit = NewCodecUnit(utPellaro, "10.0.2.1");
        // This byte of slot 7 selects the image: 0 takes PLISDN0.S, 1 takes PLISDN1.S, and 2 takes
        // neither.
        unit.CardTable[7][10] = quint8(variant);
        const TUpgradeActionItem& action = Plan(unit, 9);
        ExpectOutcome(action, uaUpgrade, uaUpgrade);
        ASSERT_NE(action.Package, nullptr);
        // Splitting at the line feed puts the section heading at 0, then boot, image, xil, dsp,
        // and isdn at 5. The carriage return stays at the end of the piece, hence the "\r" in the
        // expected text.
        EXPECT_EQ(SizesOf(action.Package).split('\n').at(5), variant == 0 ? "isdn=1\r" : variant == 1 ? "isdn=2\r" : "isdn=0\r");
        EXPECT_EQ(!Image(action.Package, "PLISDN0.S")->SkipHosts.contains("10.0.2.1"), variant == 0);
        EXPECT_EQ(!Image(action.Package, "PLISDN1.S")->SkipHosts.contains("10.0.2.1"), variant == 1);
        EXPECT_EQ(Image(action.Package, "image.bin")->UploadName, "Control\\image.bin");
    }
}

TEST_F(Planning, AQX40IsUpgradedOnlyThroughItsEnhancedControlInterface)
{
    // Such a unit draws on two packages: the plain Pellaro one for the controller in slot 9 and
    // the QX40 one for the enhanced interface in slot 10.
    TFirmwarePackage* pellaro = AddPackage("PELLARO", "", "1.10", { { "image.bin", "1" } });
    TFirmwarePackage* qx40 = AddPackage("Pellaro QX40", "", "4.2.1", { { "eci.bin", "2" } });
    TCassedoTallisar& viaEnhanced = NewCodecUnit(utPellaro, "10.0.3.2");
    TCassedoTallisar& viaAudio = NewCodecUnit(utPellaro, "10.0.3.1");
    for (TCassedoTallisar* unit : { &viaEnhanced, &viaAudio }) {
        // This bit marks the unit as a QX40, which gives it a tenth action.
        unit->FeatureWord4 |= 1u << 24;
        // Replaces the record stored by NewCodecUnit. Both units report the same pair of addresses
        // and differ only in the one they were reached by: the second address is the enhanced
        // interface, the first the audio and control one.
        TCassedoTallisar_MCU_Configuration mcu;
        mcu.UnitIPAddress = "10.0.3.1";
        mcu.IPAddress2 = "10.0.3.2";
        mcu.UnitRevision = "1.10";
        // The enhanced interface's version, compared for slot 10 (4.1.9 against 4.2.1);
        // UnitRevision is still what slot 9 compares.
        mcu.ReportedText = "4.1.9";
        unit->StoreReceivedMcuConfiguration(mcu);
    }
    TUpgradeUnitItem& good = Add(viaEnhanced);
    TUpgradeUnitItem& refused = Add(viaAudio);
    PlanAll();

    ASSERT_EQ(good.Actions.Count(), 10);
    const TUpgradeActionItem* controller = good.ActionOfSlot(9);
    const TUpgradeActionItem* enhanced = good.ActionOfSlot(10);
    EXPECT_EQ(controller->Package->Info.Version, "1.10");
    // Installed and offered are both 1.10, so the controller has nothing to do until the file
    // lists are built.
    ExpectOutcome(*controller, uaDoNothing, uaDoNothing);
    EXPECT_TRUE(enhanced->CardPresent);
    EXPECT_EQ(enhanced->CardType, "QX40");
    EXPECT_EQ(enhanced->CurrentVersion, "4.1.9");
    EXPECT_EQ(enhanced->Package, qx40);
    // The files are only uploaded for this slot; the restart is left to the controller's action.
    EXPECT_TRUE(enhanced->UploadOnly);
    ExpectOutcome(*enhanced, uaUpgrade, uaUpgrade);
    // This upload name starts with a backslash, unlike the controller images of the other units.
    EXPECT_EQ(qx40->Images.GetItem(0)->UploadName, "\\Control\\eci.bin");

    const char* refusal = "Unable to upgrade unit through audio / control interface. This unit must be upgraded "
                          "through the enhanced control interface.";
    ASSERT_EQ(refused.Actions.Count(), 10);
    // The refusal covers the controller too, although its version is current, so no slot of this
    // unit can start an upgrade.
    for (int slot : { 9, 10 }) {
        ExpectOutcome(*refused.ActionOfSlot(slot), uaDoNothing, uaNoFirmware);
        EXPECT_EQ(refused.ActionOfSlot(slot)->Message, refusal);
    }

    // The enhanced interface's files go up alone and the controller step
    // reboots the unit afterwards.
    planner.BuildFileLists(batch);
    EXPECT_EQ(good.Files.Packages(), QList<const TFirmwarePackage*> { qx40 });
    // BuildFileLists changes the controller's action from uaDoNothing to uaUpgrade, so the
    // outcomes above have to be checked before it runs.
    EXPECT_EQ(good.ActionOfSlot(9)->UserAction, uaUpgrade);
    EXPECT_TRUE(refused.Files.IsEmpty());
    EXPECT_NE(refused.ActionOfSlot(9)->UserAction, uaUpgrade);
    (void)pellaro;
}

TEST_F(Planning, AQX40WhoseEnhancedFilesStayDoesNotReboot)
{
    AddPackage("Pellaro QX40", "", "4.2.1", { { "eci.bin", "2" } });
    TCassedoTallisar& unit = NewCodecUnit(utPellaro, "10.0.3.2");
    unit.FeatureWord4 |= 1u << 24;
    TCassedoTallisar_MCU_Configuration mcu;
    mcu.UnitIPAddress = "10.0.3.1";
    mcu.IPAddress2 = "10.0.3.2";
    // Equal to the offered version, so the enhanced files are not due and the controller has no
    // upload to follow with a reboot.
    mcu.ReportedText = "4.2.1";
    unit.StoreReceivedMcuConfiguration(mcu);
    TUpgradeUnitItem& item = Add(unit);
    PlanAll();
    EXPECT_EQ(item.ActionOfSlot(10)->UserAction, uaDoNothing);
    planner.BuildFileLists(batch);
    EXPECT_TRUE(item.Files.IsEmpty());
    // No plain Pellaro package was added, so slot 9 was planned as uaNoFirmware; building the
    // lists must leave it so.
    EXPECT_EQ(item.ActionOfSlot(9)->UserAction, uaNoFirmware);
}

// ---- Ombrell ---------------------------------------------------------------------

TEST_F(Planning, AnOmbrellUnitTakesThePackageOfItsModel)
{
    // Both packages hold a file of the same name, so the version and the package pointer are what
    // show which model was matched.
    TFirmwarePackage* zenthar = AddPackage("Zenthar Ombrell", "", "2.1.5", { { "fw_update.zip", "1" } });
    AddPackage("Ferrowick", "", "9.9.9", { { "fw_update.zip", "2" } });
    TCapturing<TZentharNG> unit { nullptr };
    unit.SetIPAddress("10.0.4.1");
    // The unit has to receive a status record before it is planned; the test then expects its card
    // to count as present.
    Deliver(unit, Frame(2, QByteArray(Ombrell::StatusRecordSize, '\0')));
    const TUpgradeActionItem& action = Plan(unit, 9);
    EXPECT_TRUE(action.CardPresent);
    EXPECT_EQ(action.Package, zenthar);
    EXPECT_EQ(action.NewVersion, "2.1.5");
    EXPECT_EQ(action.CardType, "Ombrell Unit");

    TCapturing<TFerrowick> other { nullptr };
    other.SetIPAddress("10.0.4.2");
    Deliver(other, Frame(2, QByteArray(Ombrell::StatusRecordSize, '\0')));
    EXPECT_EQ(Plan(other, 9).NewVersion, "9.9.9");

    // Emptying the release leaves the unit itself unchanged, so the new outcome comes from the
    // missing package alone. The package pointer in the first action is not to be followed after
    // this.
    release.Clear();
    const TUpgradeActionItem& none = Plan(unit, 9);
    ExpectOutcome(none, uaNoFirmware, uaNoFirmware);
    EXPECT_EQ(none.Message, "No firmware update found for this unit");
}

// ---- Other families' slots ---------------------------------------------------------

TEST_F(Planning, OnlyAKovaRackHasItsCardsPlanned)
{
    // This package would suit a codec card in a Kova rack, so the unit's family is what keeps it
    // from slot 1.
    AddPackage("KOVA", "CODEC", "01/02/08, 3", { { "codec.bin", "1" } });
    TCassedoTallisar& unit = NewCodecUnit(utCassedo, "10.0.1.1");
    unit.CardTable[1][1] = 0xFF;
    unit.CardTable[1][2] = 1;  // a codec card
    unit.CardTable[3][1] = 0xFF; // kind 0 outside the controller slot
    // Both slots are occupied and must be reported as present, yet they end with no package and
    // uaNoFirmware, one with a codec card and one with a kind known only in the controller's slot.
    for (int slot : { 1, 3 }) {
        const TUpgradeActionItem& action = Plan(unit, slot);
        EXPECT_TRUE(action.CardPresent);
        EXPECT_EQ(action.Package, nullptr);
        ExpectOutcome(action, uaNoFirmware, uaNoFirmware);
    }
}

} // namespace
