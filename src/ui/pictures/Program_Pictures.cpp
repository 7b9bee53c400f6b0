/*
 * Turns registered drawing functions into a table of pictures and, from there, into image files on
 * disk. AddPictureSet collects the sets; ProgramPictures fills the table from the two shared parts
 * first and then from each set; DrawMissingPictures walks that table, rendering and saving the
 * entries whose files do not exist. A set added later makes the next ProgramPictures call rebuild
 * the table, so references to its entries must not be kept across that.
 */
#include "ui/pictures/Program_Pictures.h"
#include "ui/pictures/Picture_Drawing.h"

#include "settings/KCS_Global.h"

#include <QDir>
#include <QFileInfo>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>

using namespace pictures;

namespace {

std::vector<TPictureSet>& PictureSets()
{
    // Local to the function, so the list exists at first use, even when a set is added before this
    // file's globals are initialised.
    static std::vector<TPictureSet> sets;
    return sets;
}

// The table, made again when a set has been added since.
std::vector<TProgramPicture>& Table()
{
    static std::vector<TProgramPicture> table;
    return table;
}
// No real count equals this start value, so the first call fills the table even with no sets
// added. Sets are never removed, so comparing counts is enough to notice a change.
size_t TableSets = size_t(-1);

} // namespace

void AddPictureSet(TPictureSet set)
{
    std::vector<TPictureSet>& sets = PictureSets();
    if (set && std::find(sets.begin(), sets.end(), set) == sets.end())
        sets.push_back(set);
}

const std::vector<TProgramPicture>& ProgramPictures()
{
    std::vector<TProgramPicture>& table = Table();
    if (TableSets != PictureSets().size()) {
        table.clear();
        AddNodePictures(table);
        AddWizardPictures(table);
        for (TPictureSet set : PictureSets())
            set(table);
        TableSets = PictureSets().size();
    }
    return table;
}

QImage RenderPicture(const TProgramPicture& picture)
{
    QImage image(picture.Width, picture.Height, QImage::Format_RGB32);
    image.fill(Paper);
    QPainter painter(&image);
    picture.Draw(painter, image.size());
    painter.end();
    return image;
}

bool SavePicture(const QImage& image, const QString& path)
{
    // Some pictures sit in subfolders of the graphics folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written whole or not at all: a second copy of the program starting at
    // the same moment never loads half a file.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // Any other extension, ".jpeg" included, is written as BMP.
    const bool jpeg = path.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive);
    QImageWriter writer(&file, jpeg ? "JPEG" : "BMP");
    if (jpeg)
        writer.setQuality(95);
    if (!writer.write(image)) {
        // Drops the temporary data, so a file already at the path keeps its old content.
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

TPictureDrawReport DrawMissingPictures(const QString& folder)
{
    TPictureDrawReport report;
    const QString target = folder.isEmpty() ? GetGraphicsFolder() : folder;
    QDir().mkpath(target);
    const QDir dir(target);
    for (const TProgramPicture& picture : ProgramPictures()) {
        const QString path = dir.filePath(picture.FileName);
        if (QFileInfo::exists(path)) {
            ++report.Present;
            continue;
        }
        if (SavePicture(RenderPicture(picture), path))
            ++report.Drawn;
        else
            report.Failed << path;
    }
    return report;
}
