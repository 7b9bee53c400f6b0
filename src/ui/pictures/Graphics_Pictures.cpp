/*
 * Loads pictures from the graphics folder by file name, falling back to a search that ignores
 * letter case, and makes a picture's background transparent.
 */
#include "ui/pictures/Graphics_Pictures.h"

#include "settings/KCS_Global.h"

#include <QDir>
#include <QFileInfo>

QImage LoadGraphicsPicture(const QByteArray& name, QByteArray* failure)
{
    const QDir folder(GetGraphicsFolder());
    const QString wanted = QString::fromLatin1(name);
    QString path = folder.filePath(wanted);
    if (!QFileInfo::exists(path)) {
        // The graphics folder came from a system whose file names ignore
        // letter case; the pictures' own names differ in case.
        const QStringList files = folder.entryList(QDir::Files);
        for (const QString& file : files)
            if (file.compare(wanted, Qt::CaseInsensitive) == 0) {
                path = folder.filePath(file);
                break;
            }
    }
    // With no match the path still names the missing file, so the image is null and the failure
    // text is filled in.
    QImage image(path);
    if (failure)
        *failure = image.isNull() ? "\"" + name + "\" could not be read from " + GetGraphicsFolder().toLatin1()
                                  : QByteArray();
    return image;
}

QImage WithTransparentCorner(const QImage& image)
{
    if (image.isNull())
        return image;
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Read before the loop overwrites that pixel. Only exact matches of this colour become 0,
    // fully transparent; near shades stay.
    const QRgb key = out.pixel(0, out.height() - 1);
    for (int y = 0; y < out.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if (line[x] == key)
                line[x] = 0;
    }
    return out;
}

QString CurrentGraphicsFolder()
{
    return GetGraphicsFolder();
}
