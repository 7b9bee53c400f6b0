/*
 * Runs the render_graphics tool as a child process and checks the pictures it writes against the
 * table it prints with --list. That table is read once and shared by the tests, which hold it
 * against the files for name, size and real format. One test looks at the table itself, one at a
 * folder named on the command line and one at the folder used without arguments. The tool has to
 * be built beforehand.
 */
#include "Test_Environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QProcess>
#include <QTemporaryDir>

namespace {

const QString Tool = QStringLiteral(QNMS_BINARY_DIR "/tools/render_graphics");

struct Listed {
    QString name;
    int width, height;
};

// Runs the pictures tool; returns its standard output.
QByteArray RunTool(const QStringList& args, int* exitCode = nullptr)
{
    // A tool that hangs or cannot start fails the test after at most 30 s, but without ending it:
    // the caller still gets whatever output there is.
    QProcess process;
    process.start(Tool, args);
    EXPECT_TRUE(process.waitForFinished(30000)) << "render_graphics did not finish";
    if (exitCode)
        *exitCode = process.exitCode();
    return process.readAllStandardOutput();
}

std::vector<Listed> ReadList()
{
    std::vector<Listed> list;
    for (const QByteArray& line : RunTool({"--list"}).split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        // A picture is a name, a width and a height between tabs. Other lines are passed over,
        // such as the empty piece that split leaves after the last line end.
        if (fields.size() == 3)
            list.push_back({QString::fromLatin1(fields[0]), fields[1].toInt(), fields[2].toInt()});
    }
    return list;
}

// The tool's table, asked once per test program.
const std::vector<Listed>& ListedPictures()
{
    static const std::vector<Listed> list = ReadList();
    return list;
}

void ExpectPicturesIn(const QString& folder, const std::vector<Listed>& list)
{
    // An empty list would pass without a check; the list test rules that out by requiring the
    // computer picture.
    for (const Listed& picture : list) {
        const QString path = QDir(folder).filePath(picture.name);
        QImageReader reader(path);
        // The format comes from the file's bytes and not from its ending, so a JPEG saved under a
        // .bmp name is caught below. It is asked for before read(), while the reader still has an
        // image ahead.
        reader.setDecideFormatFromContent(true);
        const QByteArray actualFormat = reader.format();
        const QImage image = reader.read();
        // A failed ASSERT leaves only this function; the calling test goes on with its own checks.
        ASSERT_FALSE(image.isNull()) << path.toStdString() << ": " << reader.errorString().toStdString();
        EXPECT_EQ(image.size(), QSize(picture.width, picture.height)) << picture.name.toStdString();
        const QByteArray format = picture.name.endsWith(".bmp", Qt::CaseInsensitive) ? "bmp" : "jpeg";
        EXPECT_EQ(actualFormat, format) << picture.name.toStdString();
    }
}

} // namespace

TEST(RenderGraphics, ListHoldsTheComputerAndFullBranchSets)
{
    ASSERT_TRUE(QFileInfo::exists(Tool)) << "build the render_graphics tool first";
    const std::vector<Listed>& list = ListedPictures();
    QStringList names;
    for (const Listed& picture : list)
        names << picture.name;
    ASSERT_TRUE(names.contains("Computer - 32x32.bmp"));
    for (const Listed& picture : list) {
        if (picture.name == "Computer - 32x32.bmp") {
            EXPECT_EQ(QSize(picture.width, picture.height), QSize(32, 32));
        }
    }
    // Every branch picture prefix has all four alarm looks.
    int prefixes = 0;
    for (const QString& name : names) {
        if (!name.endsWith("_Standard.jpg"))
            continue;
        ++prefixes;
        // X_Standard.jpg gives the prefix X, and then X_Minor.jpg, X_Major.jpg and X_Critical.jpg
        // must be listed as well.
        const QString prefix = name.chopped(int(strlen("_Standard.jpg")));
        for (const char* suffix : {"_Minor.jpg", "_Major.jpg", "_Critical.jpg"})
            EXPECT_TRUE(names.contains(prefix + suffix)) << (prefix + suffix).toStdString();
    }
    EXPECT_GE(prefixes, 1);
    // removeDuplicates returns how many names it took out, and it changes the list, so it comes
    // last.
    EXPECT_EQ(names.removeDuplicates(), 0);
}

TEST(RenderGraphics, WritesEveryListedPictureWithItsSize)
{
    ASSERT_TRUE(QFileInfo::exists(Tool));
    QTemporaryDir out;
    // Neither nested nor Graphics exists yet, so the tool has to make the whole path.
    const QString folder = out.filePath("nested/Graphics");
    int exitCode = -1;
    RunTool({folder}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    const std::vector<Listed>& list = ListedPictures();
    ExpectPicturesIn(folder, list);
    // Each listed picture was found above, so an equal count means that no other file was written.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), qsizetype(list.size()));

    // The branch view treats light grey (192, 192, 192) as transparent: no
    // picture may hold it.
    for (const Listed& picture : list) {
        // RGB32 gives each pixel full opacity, as qRgb does; otherwise a differing alpha could
        // hide a grey pixel from the comparison.
        const QImage image = QImage(QDir(folder).filePath(picture.name)).convertToFormat(QImage::Format_RGB32);
        int grey = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                grey += image.pixel(x, y) == qRgb(192, 192, 192);
        EXPECT_EQ(grey, 0) << picture.name.toStdString();
    }
}

TEST(RenderGraphics, DefaultsToTheProgramsGraphicsFolder)
{
    ASSERT_TRUE(QFileInfo::exists(Tool));
    TempProgramFolders folders; // the child inherits QUINTARA_DATA_DIR
    int exitCode = -1;
    // Run only after the temporary folders are set up, because a child takes its environment when
    // it starts.
    RunTool({}, &exitCode);
    EXPECT_EQ(exitCode, 0);
    ExpectPicturesIn(folders.DataFolder() + "Graphics/", ListedPictures());
}
