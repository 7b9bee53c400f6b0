// Draws the program's pictures into a folder, replacing what is there (the
// program itself draws only the missing ones at start-up). The drawing code
// is the program's own (ui/pictures/Program_Pictures.h).
//
// Usage: render_graphics [output-folder] [--list] [--sheet contact-sheet.png]
//   output-folder  defaults to the program's graphics folder
//   --list         prints "name<TAB>width<TAB>height" for every picture and
//                  writes nothing
//   --sheet FILE   also writes a PNG showing every picture at twice its size
#include "Family_Windows.h"
#include "families/Unit_Families.h"
#include "settings/KCS_Global.h"
#include "ui/pictures/Program_Pictures.h"

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QPainter>
#include <QTextStream>

namespace {

QImage ContactSheet(const std::vector<TProgramPicture>& table)
{
    constexpr int scale = 2, columns = 4, cellW = 240, cellH = 160;
    const int rows = int((table.size() + columns - 1) / columns);
    QImage sheet(columns * cellW, rows * cellH, QImage::Format_RGB32);
    sheet.fill(QColor(0x9a, 0xa5, 0xb1));
    QPainter p(&sheet);
    QFont font = p.font();
    font.setPixelSize(11);
    p.setFont(font);
    for (size_t i = 0; i < table.size(); ++i) {
        const QImage image = RenderPicture(table[i]);
        const int x = int(i % columns) * cellW, y = int(i / columns) * cellH;
        QSize shown = image.size() * scale;
        if (shown.width() > cellW - 8 || shown.height() > cellH - 40) // large pictures fit their cell
            shown = image.size().scaled(cellW - 8, cellH - 40, Qt::KeepAspectRatio);
        p.drawImage(QRect(QPoint(x + (cellW - shown.width()) / 2, y + 10), shown), image);
        p.setPen(Qt::black);
        p.drawText(QRect(x, y + cellH - 24, cellW, 20), Qt::AlignCenter, table[i].FileName);
    }
    return sheet;
}

} // namespace

int main(int argc, char** argv)
{
    RegisterUnitFamilies();
    AddFamilyPictures();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QTextStream out(stdout);
    QTextStream err(stderr);

    QString folder;
    QString sheetPath;
    bool listOnly = false;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        if (args[i] == "--list") {
            listOnly = true;
        } else if (args[i] == "--sheet" && i + 1 < args.size()) {
            sheetPath = args[++i];
        } else if (args[i].startsWith("-")) {
            err << "Usage: render_graphics [output-folder] [--list] [--sheet contact-sheet.png]\n";
            return 2;
        } else {
            folder = args[i];
        }
    }

    const std::vector<TProgramPicture>& table = ProgramPictures();
    if (listOnly) {
        for (const TProgramPicture& picture : table)
            out << picture.FileName << '\t' << picture.Width << '\t' << picture.Height << '\n';
        return 0;
    }

    if (folder.isEmpty())
        folder = GetGraphicsFolder();
    if (!QDir().mkpath(folder)) {
        err << "Cannot create the folder " << folder << '\n';
        return 1;
    }
    const QDir dir(folder);
    int failures = 0;
    for (const TProgramPicture& picture : table) {
        const QString path = dir.filePath(picture.FileName);
        if (!SavePicture(RenderPicture(picture), path)) {
            err << "Cannot write " << path << '\n';
            ++failures;
        }
    }
    out << "Wrote " << (table.size() - failures) << " pictures to " << QDir::toNativeSeparators(dir.absolutePath())
        << '\n';
    if (!sheetPath.isEmpty() && !ContactSheet(table).save(sheetPath, "PNG")) {
        err << "Cannot write " << sheetPath << '\n';
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
