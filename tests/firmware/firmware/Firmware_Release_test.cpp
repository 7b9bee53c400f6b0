// Release files and firmware packages: the layouts, the tag rules of the
// descriptions, and untrusted lengths and names.
#include "firmware/Firmware_Release.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The shifts run on an unsigned copy so that a negative length keeps its two's complement bits:
// Le32(-2) gives the bytes fe ff ff ff, lowest byte first, which the damaged-length rows below
// rely on.
QByteArray Le32(qint32 value)
{
    const quint32 v = quint32(value);
    const char bytes[] = { char(v & 0xff), char(v >> 8 & 0xff), char(v >> 16 & 0xff), char(v >> 24 & 0xff) };
    // The explicit count of 4 keeps zero bytes. Built as a C string, Le32(3) would end after its
    // first byte.
    return QByteArray(bytes, 4);
}

// The length counts only the bytes behind it, not its own four. An empty array becomes four zero
// bytes, which is how an empty header or a zero-length package is written.
QByteArray Sized(const QByteArray& bytes)
{
    return Le32(qint32(bytes.size())) + bytes;
}

// One image of a test package. The two halves end up in different places: Name goes into the
// description's image list and Data into the package body, which carries no names. Only the order
// joins them, so Description and Package have to be given the same list.
struct TImage {
    QByteArray Name;
    QByteArray Data;
};

// The text is put together without any escaping, so a name holding odd characters reaches the
// reader exactly as written; the image name test depends on that. Version comes before the image
// list, and no required versions are written, so the first Version tag is the package's own.
QByteArray Description(const QByteArray& version, const QList<TImage>& images, const QByteArray& unitType = "Kova",
    const QByteArray& subType = "MCU")
{
    QByteArray text = "<ContentDescription>Test firmware</ContentDescription><Version>" + version
        + "</Version><UnitType>" + unitType + "</UnitType><SubType>" + subType + "</SubType><ImageFiles>";
    for (const TImage& image : images)
        text += "<Image><FileName>" + image.Name + "</FileName><Compression>No</Compression></Image>";
    return text + "</ImageFiles>";
}

// A package: the magic, the description and each image's length and bytes.
QByteArray Package(const QByteArray& description, const QList<TImage>& images, const QByteArray& tail = {})
{
    // The description's length is the only one written before the images. There is no image count
    // in the body, so a reader has to take the number of images from the description's list.
    QByteArray bytes = "qelimage" + Sized(description);
    for (const TImage& image : images)
        bytes += Sized(image.Data);
    return bytes + tail;
}

// Builds a release: the magic, the sized header text, then each package behind its own length. No
// package count is stored, so the list of packages ends where the bytes end. That is why a cut
// exactly between two packages is still a valid release.
QByteArray Release(const QList<QByteArray>& packages, const QByteArray& header = "<ContentDescription>Spring "
                                                                                 "release</ContentDescription>")
{
    QByteArray bytes = "qelkovar" + Sized(header);
    for (const QByteArray& package : packages)
        bytes += Sized(package);
    return bytes;
}

// The common good package: two images of 3 and 2 bytes, so its DataSize is 5, plus 12 bytes of
// tail that belong to no image. Inside a release the tail is counted in the package's length, so a
// reader that moved on from the last image instead of the package's end would take tail bytes for
// the next length.
QByteArray TwoImagePackage()
{
    const QList<TImage> images { { "a.bin", "abc" }, { "b.bin", "de" } };
    return Package(Description("2.1", images), images, "ignored tail");
}

} // namespace

TEST(FirmwarePackage, ListedImagesAreReadWithTheirBytes)
{
    TFirmwarePackage package;
    QByteArray error;
    ASSERT_TRUE(TFirmwarePackage::Read(TwoImagePackage(), package, error)) << error.constData();
    EXPECT_EQ(package.Info.Version, "2.1");
    EXPECT_EQ(package.Info.UnitType, "Kova");
    EXPECT_EQ(package.Info.SubType, "MCU");
    EXPECT_EQ(package.Info.ContentDescription, "Test firmware");
    ASSERT_EQ(package.Images.Count(), 2);
    EXPECT_EQ(package.Images.GetItem(0)->FileName, "a.bin");
    EXPECT_EQ(package.Images.GetItem(0)->Data, "abc");
    EXPECT_EQ(package.Images.GetItem(1)->FileName, "b.bin");
    EXPECT_EQ(package.Images.GetItem(1)->Data, "de");
    // Reading fills in only the name and the bytes. The upload fields stay at their starting
    // values until other code sets them.
    for (const auto& image : package.Images) {
        EXPECT_EQ(image->Position, 0);
        EXPECT_TRUE(image->UploadName.isEmpty());
        EXPECT_TRUE(image->SkipHosts.isEmpty());
    }
    // 3 bytes of "abc" and 2 of "de"; the 12 tail bytes are not counted.
    EXPECT_EQ(package.DataSize(), 5);
}

TEST(FirmwarePackage, ShortOrForeignBytesGiveAnEmptyPackage)
{
    // Too few bytes for the magic, the magic in the wrong case, and the magic of a release instead
    // of a package. None of these is an error: Read returns true and leaves the package empty, so
    // a caller has to look at the contents to tell such a package from a real one.
    for (const QByteArray& bytes : { QByteArray(), QByteArray("qelima"), QByteArray("QELIMAGE") + Le32(0),
             QByteArray("qelkovar") + Le32(0) }) {
        TFirmwarePackage package;
        QByteArray error;
        EXPECT_TRUE(TFirmwarePackage::Read(bytes, package, error)) << bytes.toHex().constData();
        EXPECT_TRUE(error.isEmpty());
        EXPECT_TRUE(package.Images.IsEmpty());
        EXPECT_TRUE(package.Info.Version.isEmpty());
    }
}

TEST(FirmwarePackageInfo, DescriptionFollowsTheTagRules)
{
    const QByteArray required = "<RequiredVersions><RequiredVersion><CardType>MCU</CardType><Version>1.5</Version>"
                                "</RequiredVersion></RequiredVersions>";
    struct Row {
        const char* what;
        QByteArray text;
        QByteArray version;
        QByteArray unitType;
        int required;
    };
    // The first Version tag in the text wins, however deeply it is nested. With the required
    // versions in front, the package's version becomes 1.5 from the nested entry and not its own
    // 2.1. An opened tag that is not closed gives an empty value, and neither blanks nor entities
    // such as &amp; are changed.
    const Row rows[] = {
        { "own version first", "<Version>2.1</Version>" + required + "<UnitType>Kova</UnitType>", "2.1", "Kova", 1 },
        { "required versions first", required + "<Version>2.1</Version>", "1.5", "", 1 },
        { "tags in any case", "<version>3.0</VERSION><UNITTYPE>Ombrell</unittype>", "3.0", "Ombrell", 0 },
        { "attributes after the name", "<Version build=\"7\">4.2</Version>", "4.2", "", 0 },
        { "start tag without end tag", "<Version>5</Version><UnitType>Kova", "5", "", 0 },
        { "content kept raw", "<Version> 6.0 &amp;</Version>", " 6.0 &amp;", "", 0 },
        { "empty text", "", "", "", 0 },
    };
    for (const Row& row : rows) {
        const TFirmwarePackageInfo info = TFirmwarePackageInfo::Create(row.text);
        EXPECT_EQ(info.Version, row.version) << row.what;
        EXPECT_EQ(info.UnitType, row.unitType) << row.what;
        ASSERT_EQ(info.RequiredVersions.size(), row.required) << row.what;
        if (row.required) {
            EXPECT_EQ(info.RequiredVersions[0].CardType, "MCU") << row.what;
            EXPECT_EQ(info.RequiredVersions[0].Version, "1.5") << row.what;
        }
    }
}

// Tag names match in any case, but the Compression value does not: "yes", "YES " with its blank,
// and a missing tag all mean not compressed. The second image is written with a lower-case image
// tag and still counts, which makes four.
TEST(FirmwarePackageInfo, CompressionIsExactlyYes)
{
    const TFirmwarePackageInfo info = TFirmwarePackageInfo::Create(
        "<ImageFiles><Image><FileName>a.bin</FileName><Compression>Yes</Compression></Image>"
        "<image><FileName>b.bin</FileName><Compression>yes</Compression></image>"
        "<Image><FileName>c.bin</FileName><Compression>YES </Compression></Image>"
        "<Image><FileName>d.bin</FileName></Image></ImageFiles>");
    ASSERT_EQ(info.ImageFiles.size(), 4);
    const bool expected[] = { true, false, false, false };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(info.ImageFiles[i].Compression, expected[i]) << info.ImageFiles[i].FileName.constData();
    // A self-closing tag in front does not hide the description behind it, and the start and end
    // tags may differ in case.
    EXPECT_EQ(TSystemReleaseInfo::Create("<ImageFiles/><contentdescription>Hello</ContentDescription>")
                  .ContentDescription,
        "Hello");
}

TEST(SystemRelease, ZeroLengthPackageIsEmptyAndReadingGoesOn)
{
    const QList<TImage> third { { "c.bin", "xyz" } };
    TSystemReleaseRead release;
    // The second package is four zero bytes of length and nothing more; the fourth is 13 bytes
    // without the package magic. Both take a place in the list, so the good third package keeps
    // index 2 and the release still reads without error.
    ReadSystemRelease(Release({ TwoImagePackage(), QByteArray(), Package(Description("3.0", third), third),
                          "not a package" }),
        release);
    ASSERT_TRUE(release.Ok()) << release.Error.constData();
    EXPECT_EQ(TSystemReleaseInfo::Create(release.HeaderText).ContentDescription, "Spring release");
    ASSERT_EQ(release.Packages.Count(), 4);
    EXPECT_EQ(release.Packages.GetPackage(0)->Images.Count(), 2);
    EXPECT_TRUE(release.Packages.GetPackage(1)->Images.IsEmpty());
    EXPECT_TRUE(release.Packages.GetPackage(1)->Info.Version.isEmpty());
    EXPECT_EQ(release.Packages.GetPackage(2)->Info.Version, "3.0");
    EXPECT_EQ(release.Packages.GetPackage(2)->Images.GetItem(0)->Data, "xyz");
    EXPECT_TRUE(release.Packages.GetPackage(3)->Images.IsEmpty());
}

// Every cut of a release either reads whole packages or says where it is
// damaged; the sanitizer build checks that nothing is read past the cut.
TEST(SystemRelease, CuttingTheFileAtEveryByteNeverOverReads)
{
    const QByteArray whole = Release({ TwoImagePackage(), TwoImagePackage() });
    // The two ends are found by walking back from the end of the file: each package takes its own
    // size plus 4 bytes of length. firstEnd is the end of package 1 and headerEnd the end of the
    // header text.
    const qsizetype firstEnd = whole.size() - TwoImagePackage().size() - 4;
    const qsizetype headerEnd = firstEnd - TwoImagePackage().size() - 4;
    for (qsizetype cut = 0; cut <= whole.size(); ++cut) {
        const QByteArray bytes = whole.left(cut);
        TSystemReleaseRead release;
        ReadSystemRelease(bytes, release);
        // With fewer than the 8 bytes of the magic the file counts as empty, not damaged. At cut 8
        // the magic is whole but the header's length is missing, and that is already an error.
        if (cut < 8) {
            EXPECT_TRUE(release.Ok());
            EXPECT_TRUE(release.Packages.IsEmpty());
        } else if (cut == whole.size() || cut == firstEnd || cut == headerEnd) {
            EXPECT_TRUE(release.Ok()) << cut;
            EXPECT_EQ(release.Packages.Count(), cut == headerEnd ? 0 : cut == firstEnd ? 1 : 2) << cut;
        } else {
            EXPECT_FALSE(release.Ok()) << cut;
            EXPECT_TRUE(release.Error.startsWith("The release file")) << release.Error.constData();
            // A package that is cut short is not kept, even when the cut falls in its unused tail
            // and both images are complete, because its stated length runs past the end. Packages
            // read before it stay.
            EXPECT_EQ(release.Packages.Count(), cut < firstEnd ? 0 : 1) << cut;
        }
        for (const auto& item : release.Packages)
            EXPECT_EQ(item->Package->DataSize(), 5);
    }
}

TEST(SystemRelease, UntrustedLengthsEndThePackageAsDamaged)
{
    const QList<TImage> images { { "a.bin", "abc" }, { "b.bin", "de" } };
    const QByteArray description = Description("2.1", images);
    const QByteArray good = TwoImagePackage();
    struct Row {
        const char* what;
        QByteArray release;
        QByteArray message;
        int keptPackages;
    };
    // Each row breaks one length and leaves the rest intact. The message names the unit and
    // version only once the description has been read; when the description's own length is wrong,
    // just the package number is given. In the second row b.bin claims 3 bytes where 2 are left.
    // 0x7fffffff is the largest qint32, so adding an offset to it in 32 bits would overflow. The
    // count is the number of good packages ahead of the damage, which are kept.
    const Row rows[] = {
        { "negative image length", Release({ good, "qelimage" + Sized(description) + Sized("abc") + Le32(-2) }),
            "package 2 (Kova MCU 2.1) is damaged or refused: the image \"b.bin\" is damaged: its length -2 is "
            "negative",
            1 },
        { "image length past the package",
            Release({ good, "qelimage" + Sized(description) + Sized("abc") + Le32(3) + "de" }),
            "the image \"b.bin\" is damaged: its length 3 runs past the end (2 bytes left)", 1 },
        { "image listed but not carried", Release({ "qelimage" + Sized(description) + Sized("abc") }),
            "package 1 (Kova MCU 2.1) is damaged or refused: the image \"b.bin\" is missing", 0 },
        { "description length past the package", Release({ "qelimage" + Le32(1000) + description }),
            "package 1 is damaged or refused: its description is damaged: its length 1000 runs past the end", 0 },
        { "negative package length", "qelkovar" + Sized("") + Sized(good) + Le32(-1) + good,
            "package 2 is unreadable, its length -1 is negative", 1 },
        { "header length past the file", "qelkovar" + Le32(0x7fffffff) + "short",
            "its header is unreadable, its length 2147483647 runs past the end", 0 },
        { "bytes left over where a length is due", Release({ good }) + "xy", "it ends inside the length of package 2",
            1 },
    };
    for (const Row& row : rows) {
        TSystemReleaseRead release;
        ReadSystemRelease(row.release, release);
        EXPECT_TRUE(release.Error.startsWith("The release file")) << row.what;
        EXPECT_TRUE(release.Error.contains(row.message)) << row.what << ": " << release.Error.constData();
        EXPECT_EQ(release.Packages.Count(), row.keptPackages) << row.what;
    }
}

// Image names become folders and a file on the unit.
TEST(SystemRelease, PackagesWithImageNamesThatAreNotPlainAreRefused)
{
    struct Row {
        QByteArray name;
        bool plain;
    };
    // A backslash divides folders, and each part between backslashes needs a plain name. So a
    // leading, doubled or trailing backslash is refused for its empty part, and ".." wherever it
    // stands. Forward slashes, blanks, line breaks and bytes outside ASCII are refused too.
    const Row rows[] = { { "E1T1\\E1.bin", true }, { "Control\\ROM_2-1.BIN", true }, { "a.bin", true },
        { "..\\x.bin", false }, { "E1T1\\..\\..\\x.bin", false }, { "\\Control\\ROM.BIN", false },
        { "a\\\\b.bin", false }, { "a\\", false }, { "a/b.bin", false }, { "a b.bin", false }, { "", false },
        { ".", false }, { "x\r\nDELE y", false }, { "caf\xe9.bin", false } };
    for (const Row& row : rows) {
        EXPECT_EQ(TFirmwarePackage::IsPlainImageName(row.name), row.plain) << row.name.constData();
        const QList<TImage> images { { row.name, "abc" } };
        TSystemReleaseRead release;
        // The name under test sits in the second package, so a refusal has to leave the first one
        // in the list: 2 packages for a plain name, 1 for any other.
        ReadSystemRelease(Release({ TwoImagePackage(), Package(Description("9.9", images, "Kova", "E1T1"), images) }),
            release);
        EXPECT_EQ(release.Packages.Count(), row.plain ? 2 : 1) << row.name.constData();
        if (!row.plain) {
            EXPECT_TRUE(release.Error.contains("package 2 (Kova E1T1 9.9) is damaged or refused: the image file name"))
                << release.Error.constData();
        }
    }
}

// CreateCopy takes over the images with their names and skipped hosts, but not the package's Info,
// and it sets Position back to 0. Every field is given a value other than its default first, so
// that a field left out of the copy shows up.
TEST(FirmwarePackage, CopiesShareTheImageBytes)
{
    TFirmwarePackage source;
    QByteArray error;
    ASSERT_TRUE(TFirmwarePackage::Read(TwoImagePackage(), source, error));
    TFirmwareImageItem* first = source.Images.GetItem(0);
    first->UploadName = "E1T1\\a.bin";
    first->FinalName = "E1T1\\A.BIN";
    first->SkipHosts = { "10.0.0.7" };
    first->Position = 2;

    const std::unique_ptr<TFirmwarePackage> copy = TFirmwarePackage::CreateCopy(source);
    EXPECT_TRUE(copy->Info.Version.isEmpty());
    ASSERT_EQ(copy->Images.Count(), 2);
    const TFirmwareImageItem* copied = copy->Images.GetItem(0);
    EXPECT_EQ(copied->FileName, "a.bin");
    EXPECT_EQ(copied->UploadName, "E1T1\\a.bin");
    EXPECT_EQ(copied->FinalName, "E1T1\\A.BIN");
    EXPECT_EQ(copied->SkipHosts, QList<QByteArray> { "10.0.0.7" });
    EXPECT_EQ(copied->Position, 0);
    // Comparing addresses needs constData: a call of data() on the non-const source would detach
    // it from the shared buffer and the two pointers would differ.
    EXPECT_EQ(copied->Data.constData(), first->Data.constData()); // one buffer for both

    // Assigning onto an image that holds bytes appends.
    TFirmwareImageItem target;
    // Starting with "xy" shows the difference between appending and replacing: the result is
    // "xyabc". An image that is to hold only the source's bytes therefore has to be empty before
    // Assign.
    target.Data = "xy";
    target.Assign(*first);
    EXPECT_EQ(target.Data, "xyabc");
    EXPECT_EQ(first->Data, "abc");
}

TEST(SystemRelease, FilesAreReadFromDisk)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("spring.kvr");
    TSystemReleaseRead release;
    // The file does not exist yet. Loading it gives an empty release without an error, so Ok()
    // alone does not tell that a file was there.
    LoadSystemRelease(path, release);
    EXPECT_TRUE(release.Ok());
    EXPECT_TRUE(release.Packages.IsEmpty());

    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Release({ TwoImagePackage() }));
    // Closing writes out what QFile still buffers; without it the load could find a short or empty
    // file.
    file.close();
    LoadSystemRelease(path, release);
    ASSERT_TRUE(release.Ok()) << release.Error.constData();
    EXPECT_EQ(release.Packages.Count(), 1);
    EXPECT_EQ(ReadSystemReleaseHeader(path).ContentDescription, "Spring release");
    EXPECT_EQ(ReadSystemReleaseHeader(dir.filePath("none.kvr")).ContentDescription, "");
}

// A file is read block by block straight from the disk: every cut of a
// release, and lengths that lie, read from a file exactly as from memory.
TEST(SystemRelease, AFileReadsAsTheSameBytesInMemory)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("cut.kvr");
    // Both good packages carry a tail, so the cuts also fall in bytes that belong to no image and
    // that a block-wise reader has to skip.
    const QByteArray whole = Release({ TwoImagePackage(), TwoImagePackage() });
    QList<QByteArray> cases;
    for (qsizetype cut = 0; cut <= whole.size(); ++cut)
        cases.append(whole.left(cut));
    // The cuts only shorten good data. These three add a negative package length, a header length
    // far past the end, and two stray bytes where a four-byte length is due.
    cases.append("qelkovar" + Sized("") + Sized(TwoImagePackage()) + Le32(-1) + TwoImagePackage());
    cases.append("qelkovar" + Le32(0x7fffffff) + "short");
    cases.append(Release({ TwoImagePackage() }) + "xy");
    for (const QByteArray& bytes : cases) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        file.close();
        TSystemReleaseRead memory;
        ReadSystemRelease(bytes, memory);
        TReleaseLoadProgress progress;
        TSystemReleaseRead disk;
        LoadSystemRelease(path, disk, &progress);
        // The size names the failing case in the test output; for the cuts it equals the cut
        // position.
        SCOPED_TRACE(bytes.size());
        EXPECT_EQ(disk.Error, memory.Error);
        EXPECT_EQ(disk.HeaderText, memory.HeaderText);
        // The counts have to match before the loop, since it uses the disk release's index on both
        // lists.
        ASSERT_EQ(disk.Packages.Count(), memory.Packages.Count());
        for (int p = 0; p < disk.Packages.Count(); ++p) {
            const TFirmwarePackage& d = *disk.Packages.GetPackage(p);
            const TFirmwarePackage& m = *memory.Packages.GetPackage(p);
            EXPECT_EQ(d.Info.Version, m.Info.Version);
            ASSERT_EQ(d.Images.Count(), m.Images.Count());
            for (int i = 0; i < d.Images.Count(); ++i) {
                EXPECT_EQ(d.Images.GetItem(i)->FileName, m.Images.GetItem(i)->FileName);
                EXPECT_EQ(d.Images.GetItem(i)->Data, m.Images.GetItem(i)->Data);
            }
        }
        // Total is the file's size even when the content is damaged. Done is only bounded by it,
        // as a read may stop before the end.
        EXPECT_EQ(progress.Total.load(), bytes.size());
        EXPECT_LE(progress.Done.load(), bytes.size());
    }
}

TEST(SystemRelease, ACancelledReadHoldsNoPackagesAndSaysSo)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("spring.kvr");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(Release({ TwoImagePackage() }));
    file.close();
    TReleaseLoadProgress progress;
    // Cancel is set before the load starts, so the outcome does not hang on timing. The file
    // itself is good and holds one package; the empty list comes from the cancelling alone, and
    // the error text carries the path in the local 8-bit encoding.
    progress.Cancel = true;
    TSystemReleaseRead release;
    LoadSystemRelease(path, release, &progress);
    EXPECT_TRUE(release.Packages.IsEmpty());
    EXPECT_EQ(release.Error, "Reading the release file \"" + path.toLocal8Bit() + "\" was cancelled.");
}
