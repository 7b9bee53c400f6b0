/*
 * Checks the table of pictures that the program loads by file name, and the code that draws them.
 * The names are first compared with those that unit objects and the panel and button functions
 * hand out. Drawing is then tried on an empty, a partly filled and a blocked folder, on the
 * default folder and through the command-line tool. Written files are read back and compared with
 * the table, which serves as the common reference. Other tests look at pixels, for reserved
 * colours, clear areas and pictures that must differ.
 */
#include "Test_Environment.h"
#include "cassedo_tallisar/CassedoTallisar.h"
#include "dunmore_lite/DLite.h"
#include "kova/Kova_Front_Panel.h"
#include "kova/Kova_Object.h"
#include "settings/KCS_Global.h"
#include "ui/pictures/Program_Pictures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QImage>
#include <QImageReader>
#include <QMap>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <algorithm>
#include <initializer_list>

namespace {

// QNMS_BINARY_DIR has to expand to a string literal, since it is joined with the rest of the path
// at compile time. The tool is run from the build tree and must be built before the last test.
const QString Tool = QStringLiteral(QNMS_BINARY_DIR "/tools/render_graphics");

// Compares each file with its table entry and stops at the first one that cannot be read. The
// assertion leaves only this function, so the calling test goes on after it.
void ExpectPicturesIn(const QString& folder)
{
    for (const TProgramPicture& picture : ProgramPictures()) {
        const QString path = QDir(folder).filePath(picture.FileName);
        QImageReader reader(path);
        // The content decides the format and not the extension, so a bitmap stored under a .jpg
        // name is noticed.
        reader.setDecideFormatFromContent(true);
        const QByteArray actualFormat = reader.format();
        const QImage image = reader.read();
        ASSERT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(picture.Width, picture.Height)) << picture.FileName.toStdString();
        // A name that does not end in .jpg is expected to be a BMP; a third kind of picture in the
        // table would need a case here.
        const QByteArray format = picture.FileName.endsWith(".jpg", Qt::CaseInsensitive) ? "jpeg" : "bmp";
        EXPECT_EQ(actualFormat, format) << picture.FileName.toStdString();
    }
}

// A set collapses repeated names, so its size falls below the table's when a name is listed twice.
QSet<QString> TableNames()
{
    QSet<QString> names;
    for (const TProgramPicture& picture : ProgramPictures())
        names.insert(picture.FileName);
    return names;
}

} // namespace

TEST(ProgramPictures, TableHoldsEveryPictureTheProgramLoadsByName)
{
    const QSet<QString> names = TableNames();
    EXPECT_EQ(names.size(), qsizetype(ProgramPictures().size())); // no name twice
    QStringList wanted = { "Computer - 32x32.bmp", "Inband Icon - Next Tx - 32x32.bmp",
        QString::fromLatin1(NetworkWizardPicture), QString::fromLatin1(NetworkWizardBriscaPicture) };
    TKova rack(nullptr);
    // The names come from the unit itself, so a picture renamed there but not in the table fails
    // here.
    for (const QByteArray& name : { rack.GetFullBitmap(), rack.GetFullCriticalBitmap(), rack.GetFullMinorBitmap(),
             rack.GetFullSearchBitmap(), rack.GetFullUnavailableBitmap(), rack.GetFullFailureBitmap(),
             rack.GetBasicBitmap(), rack.GetBasicAlertBitmap(), rack.GetBasicCriticalBitmap(),
             rack.GetBasicMinorBitmap(), rack.GetBasicUnavailableBitmap() })
        wanted << QString::fromLatin1(name);
    for (int i = 0; i < kpPictureCount; ++i)
        wanted << QString::fromLatin1(KovaPanelPictureFile(i));
    for (bool configure : { true, false })
        for (bool large : { true, false })
            wanted << QString::fromLatin1(KovaSlotButtonPictureFile(configure, large));
    for (const QString& name : wanted)
        EXPECT_TRUE(names.contains(name)) << name.toStdString();
    // Every branch picture prefix has all four alarm looks.
    int prefixes = 0;
    for (const QString& name : names) {
        if (!name.endsWith("_Standard.jpg"))
            continue;
        ++prefixes;
        // Cuts the ending off to get the part that the four looks share: "X_Standard.jpg" gives
        // "X", and then X_Minor.jpg, X_Major.jpg and X_Critical.jpg have to be in the table.
        const QString prefix = name.chopped(int(strlen("_Standard.jpg")));
        for (const char* suffix : { "_Minor.jpg", "_Major.jpg", "_Critical.jpg" })
            EXPECT_TRUE(names.contains(prefix + suffix)) << (prefix + suffix).toStdString();
    }
    // With no prefix found, the loop would have checked nothing and still passed.
    EXPECT_GE(prefixes, 1);
}

TEST(ProgramPictures, CompactUnitsHaveTheirNodePictures)
{
    // Sizes by file name, so that one lookup answers both whether a picture is in the table and
    // how large it is.
    QMap<QString, QSize> sizes;
    for (const TProgramPicture& picture : ProgramPictures())
        sizes.insert(picture.FileName, QSize(picture.Width, picture.Height));
    TDLite dlite(nullptr);
    TCassedoTallisar codec(nullptr, utCassedo);
    for (TAbstractQelUnit* unit : std::initializer_list<TAbstractQelUnit*> { &dlite, &codec }) {
        for (const QByteArray& name : { unit->GetFullBitmap(), unit->GetFullCriticalBitmap(),
                 unit->GetFullMinorBitmap(), unit->GetFullSearchBitmap(), unit->GetFullUnavailableBitmap(),
                 unit->GetFullFailureBitmap(), unit->GetBasicBitmap(), unit->GetBasicAlertBitmap(),
                 unit->GetBasicCriticalBitmap(), unit->GetBasicMinorBitmap(), unit->GetBasicUnavailableBitmap() }) {
            // An empty name means that the unit has no picture for that state.
            if (name.isEmpty())
                continue;
            const QString file = QString::fromLatin1(name);
            ASSERT_TRUE(sizes.contains(file)) << name.toStdString();
            // The ending of the name selects the expected size: 153x23 where the name says so,
            // otherwise 238x87.
            EXPECT_EQ(sizes.value(file), name.endsWith("153x23.bmp") ? QSize(153, 23) : QSize(238, 87))
                << name.toStdString();
        }
    }
}

TEST(ProgramPictures, EmptyFolderGetsEveryPictureWithItsSizeAndFormat)
{
    QTemporaryDir out;
    // Neither "nested" nor "Graphics" exists yet, so drawing has to create the whole path.
    const QString folder = out.filePath("nested/Graphics");
    const TPictureDrawReport report = DrawMissingPictures(folder);
    EXPECT_EQ(report.Drawn, int(ProgramPictures().size()));
    EXPECT_EQ(report.Present, 0);
    EXPECT_TRUE(report.Failed.isEmpty());
    ExpectPicturesIn(folder);
    // No leftovers (some pictures sit in subfolders).
    qsizetype files = 0;
    for (QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories); it.hasNext(); it.next())
        ++files;
    EXPECT_EQ(files, qsizetype(ProgramPictures().size()));

    // The branch view treats light grey (192, 192, 192) as transparent: no
    // picture may hold it.
    for (const TProgramPicture& picture : ProgramPictures()) {
        // The pixels are taken from the written file because JPEG compression can shift colours.
        // RGB32 makes them comparable with qRgb, whatever format the file was stored in.
        const QImage image = QImage(QDir(folder).filePath(picture.FileName)).convertToFormat(QImage::Format_RGB32);
        int grey = 0;
        // Each comparison adds 0 or 1, so the sum is the number of matching pixels.
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += image.pixel(x, y) == qRgb(192, 192, 192);
        EXPECT_EQ(grey, 0) << picture.FileName.toStdString();
    }
}

TEST(ProgramPictures, OnlyMissingPicturesAreDrawn)
{
    QTemporaryDir out;
    const QString folder = out.path() + "/";
    QFile own(folder + "Computer - 32x32.bmp");
    ASSERT_TRUE(own.open(QIODevice::WriteOnly));
    // This is no valid bitmap: the file's presence alone decides that it is kept, not whether it
    // can be read as a picture.
    own.write("the operator's own picture");
    own.close();
    const TPictureDrawReport first = DrawMissingPictures(folder);
    EXPECT_EQ(first.Present, 1);
    EXPECT_EQ(first.Drawn, int(ProgramPictures().size()) - 1);
    ASSERT_TRUE(own.open(QIODevice::ReadOnly));
    EXPECT_EQ(own.readAll(), "the operator's own picture");
    own.close();

    // Nothing is missing after the first run, so removing one file leaves exactly one to draw.
    ASSERT_TRUE(QFile::remove(folder + "Green LED.bmp"));
    const TPictureDrawReport second = DrawMissingPictures(folder);
    EXPECT_EQ(second.Drawn, 1);
    EXPECT_FALSE(QImage(folder + "Green LED.bmp").isNull());
}

TEST(ProgramPictures, UnwritableFolderNamesEveryPictureItCouldNotDraw)
{
    QTemporaryDir out;
    // A file of that name prevents the folder from being created even when the tests run with
    // administrator rights, which could override a write-protected folder.
    const QString blocker = out.filePath("Graphics");
    QFile file(blocker); // a file where the folder should be
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const TPictureDrawReport report = DrawMissingPictures(blocker);
    EXPECT_EQ(report.Drawn, 0);
    ASSERT_EQ(report.Failed.size(), qsizetype(ProgramPictures().size()));
    // Failed entries begin with the folder's path, not with the bare name from the table.
    EXPECT_TRUE(report.Failed.first().startsWith(blocker));
}

TEST(ProgramPictures, DefaultsToTheProgramsGraphicsFolder)
{
    TempProgramFolders folders;
    // The data folder's path is cached. Dropping it here lets the temporary folders take effect,
    // and dropping it again at the end keeps their path from later tests.
    ResetDataFolderCache();
    DrawMissingPictures();
    ExpectPicturesIn(folders.DataFolder() + "Graphics/");
    ResetDataFolderCache();
}

// The basic view writes the address and the name right-aligned over the
// picture's right-hand part: that part is clear in every state.
TEST(ProgramPictures, BasicViewKeepsTheTextBandClear)
{
    TKova rack(nullptr);
    for (const QByteArray& name : { rack.GetBasicBitmap(), rack.GetBasicAlertBitmap(), rack.GetBasicCriticalBitmap(),
             rack.GetBasicMinorBitmap(), rack.GetBasicUnavailableBitmap() }) {
        const auto it = std::find_if(ProgramPictures().begin(), ProgramPictures().end(),
            [&](const TProgramPicture& p) { return p.FileName == QString::fromLatin1(name); });
        // Asserted before the iterator is dereferenced below.
        ASSERT_NE(it, ProgramPictures().end()) << name.toStdString();
        const QImage image = RenderPicture(*it).convertToFormat(QImage::Format_RGB32);
        // Columns 0 to 47 may hold drawing and are not looked at. From column 48 on, each pixel
        // has to be pure white, since one of another colour could show behind the text.
        int marked = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 48; x < image.width(); ++x)
                marked += image.pixel(x, y) != qRgb(255, 255, 255);
        EXPECT_EQ(marked, 0) << name.toStdString();
    }
}

TEST(ProgramPictures, WindowPicturesDifferByModelAndState)
{
    // Holds the raw pixel bytes of each normal picture. Equal pictures collapse into one entry, so
    // the final size matches the number of models only if they all differ.
    QSet<QByteArray> seen;
    for (int type = 0; type < QelUnitTypeCount; ++type) {
        const QImage normal = UnitModelPicture(TQelUnitType(type), false);
        const QImage selected = UnitModelPicture(TQelUnitType(type), true);
        EXPECT_EQ(normal.size(), QSize(128, 64));
        EXPECT_NE(normal, selected) << type;
        seen.insert(QByteArray(reinterpret_cast<const char*>(normal.constBits()), normal.sizeInBytes()));
        EXPECT_EQ(UnitModelIcon(TQelUnitType(type)).size(), QSize(32, 16));
    }
    EXPECT_EQ(seen.size(), QelUnitTypeCount); // each model its own picture
    for (int index = 0; index < 16; ++index) {
        // Of the indexes 0 to 15 these four have a picture; the others must give a null one.
        const bool listed = index == 4 || index == 6 || index == 9 || index == 13;
        EXPECT_EQ(ClockStatusPicture(index).isNull(), !listed) << index;
    }
    EXPECT_EQ(PrinterPicture().size(), QSize(16, 16));
}

TEST(RenderGraphics, ToolListsAndWritesTheProgramsTable)
{
    ASSERT_TRUE(QFileInfo::exists(Tool)) << "build the render_graphics tool first";
    QProcess list;
    list.start(Tool, { "--list" });
    // The wait is limited to 30 seconds, so a tool that hangs fails the test and does not block
    // the run.
    ASSERT_TRUE(list.waitForFinished(30000));
    // Without trimming, the newline at the end would count as one more, empty line.
    const QList<QByteArray> lines = list.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), qsizetype(ProgramPictures().size()));
    const TProgramPicture& first = ProgramPictures().front();
    // A line holds name, width and height, separated by tabs. Only the first is compared in full;
    // for the others the count has to do.
    EXPECT_EQ(lines.first(), (first.FileName + '\t' + QString::number(first.Width) + '\t'
                                 + QString::number(first.Height)).toLatin1());

    QTemporaryDir out;
    QProcess write;
    write.start(Tool, { out.path() });
    ASSERT_TRUE(write.waitForFinished(30000));
    EXPECT_EQ(write.exitCode(), 0);
    // The tool's files pass the same check as those drawn in-process, so both must follow the same
    // table.
    ExpectPicturesIn(out.path());
}
