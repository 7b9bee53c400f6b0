// Release files with large texts: a 256 KB header and a 1 MB package
// description read whole and right, directly and through the release
// fuzz target's entry point, and damaged texts full of start tags (which
// once took seconds) read in one pass.
#include "Firmware_Package_Support.h"
#include "firmware/Firmware_Release.h"

#include "../../../fuzz/fuzz_firmware_release.cpp"

#include <gtest/gtest.h>

namespace {

int Fuzz(const QByteArray& bytes)
{
    return LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

} // namespace

TEST(ReleaseFileSize, A256KBHeaderAndA1MBDescriptionAreReadWhole)
{
    const QByteArray notes = RepeatedText("Spring release notes. ", 256 * 1024 - 50);
    constexpr int images = 5000;
    QByteArray description = "<Version>7.3</Version><UnitType>Kova</UnitType><SubType>MCU</SubType><ImageFiles>";
    for (int i = 0; i < images; ++i)
        description += "<Image><FileName>part" + QByteArray::number(i) + ".bin</FileName><Compression>"
            + (i % 2 ? "Yes" : "No") + "</Compression></Image>";
    description += "</ImageFiles><RequiredVersions><RequiredVersion><CardType>MCU</CardType><Version>6.0</Version>"
                   "</RequiredVersion></RequiredVersions><ContentDescription>";
    description += RepeatedText("Changes. ", 1024 * 1024 - description.size() - 21) + "</ContentDescription>";
    ASSERT_GE(description.size(), 1000 * 1000);
    const QByteArray bytes = ReleaseFileBytes("<ContentDescription>" + notes + "</ContentDescription>", {description}, images);

    TSystemReleaseRead release;
    ReadSystemRelease(bytes, release);
    ASSERT_EQ(release.Error, QByteArray());
    EXPECT_EQ(TSystemReleaseInfo::Create(release.HeaderText).ContentDescription, notes);
    ASSERT_EQ(release.Packages.Count(), 1);
    const TFirmwarePackage& package = *release.Packages.GetPackage(0);
    EXPECT_EQ(package.Info.Version, "7.3");
    EXPECT_EQ(package.Info.UnitType, "Kova");
    EXPECT_EQ(package.Info.ContentDescription.size(), description.size() - description.indexOf("Changes. ") - 21);
    ASSERT_EQ(package.Info.ImageFiles.size(), images);
    EXPECT_EQ(package.Info.ImageFiles[4321].FileName, "part4321.bin");
    EXPECT_TRUE(package.Info.ImageFiles[4321].Compression);
    EXPECT_FALSE(package.Info.ImageFiles[4320].Compression);
    ASSERT_EQ(package.Info.RequiredVersions.size(), 1);
    EXPECT_EQ(package.Info.RequiredVersions[0].Version, "6.0");
    ASSERT_EQ(package.Images.Count(), images);
    EXPECT_EQ(package.Images.GetItem(4321)->FileName, "part4321.bin");
    EXPECT_EQ(package.Images.GetItem(4321)->Data, "img1");

    EXPECT_EQ(Fuzz(bytes), 0);
}

TEST(ReleaseFileSize, TextsFullOfStartTagsAreReadInOnePass)
{
    // Each of these made the reader search to the end, or copy the rest of
    // the text, once per start tag.
    const QByteArray unclosed = RepeatedText("<ContentDescription>x", 256 * 1024);
    const QByteArray closedOnce = RepeatedText("<ImageFiles><Image><FileName>", 64 * 1024) + "</FileName></Image></ImageFiles>";
    const QByteArray versions = RepeatedText("<Version>", 64 * 1024) + "</Version>";
    EXPECT_EQ(TSystemReleaseInfo::Create(unclosed).ContentDescription, QByteArray());
    // A list nested in itself lists its items once.
    const TFirmwarePackageInfo nested = TFirmwarePackageInfo::Create(closedOnce);
    ASSERT_EQ(nested.ImageFiles.size(), 1);
    EXPECT_EQ(nested.ImageFiles[0].FileName, QByteArray()); // the last FileName start: right before the end tag
    // Every Version start reaches to the one end tag; the first is the version.
    EXPECT_EQ(TFirmwarePackageInfo::Create(versions).Version.size(), versions.size() - 9 - 10);
    for (const QByteArray& text : {unclosed, closedOnce, versions}) {
        EXPECT_EQ(Fuzz(ReleaseFileBytes(text)), 0);
        EXPECT_EQ(Fuzz(ReleaseFileBytes("", {text})), 0);
    }
}

TEST(ReleaseFileSize, ListsNestedInThemselvesListTheirItemsOnce)
{
    const TFirmwarePackageInfo info = TFirmwarePackageInfo::Create(
        "<ImageFiles><ImageFiles><Image><FileName>a.bin</FileName></Image></ImageFiles></ImageFiles>"
        "<RequiredVersions><RequiredVersions><RequiredVersion><Version>1</Version></RequiredVersion>"
        "</RequiredVersions></RequiredVersions>");
    ASSERT_EQ(info.ImageFiles.size(), 1);
    EXPECT_EQ(info.ImageFiles[0].FileName, "a.bin");
    ASSERT_EQ(info.RequiredVersions.size(), 1);
    EXPECT_EQ(info.RequiredVersions[0].Version, "1");
}
