/*
 * Appends a record by reading the file whole, adding to it in memory and replacing it in one
 * commit; an existing file that cannot be opened is left alone.
 */
#include "kova/Kova_Performance_Autosave.h"

#include "util/Console.h"

#include <QFile>
#include <QSaveFile>

bool TKova_Performance_Autosave::Append(const QString& path, const QList<QByteArrayList>& rows)
{
    if (path.isEmpty())
        return true;
    QByteArray contents;
    QFile existing(path);
    bool ok = true;
    if (existing.exists()) {
        ok = existing.open(QIODevice::ReadOnly);
        if (ok)
            contents = existing.readAll();
    }
    if (ok) {
        // Ends an unfinished last line first, so the new header does not join an old row. A new or
        // empty file gets no blank line.
        if (!contents.isEmpty() && !contents.endsWith('\n'))
            contents += '\n';
        contents += QByteArray(Header) + '\n';
        for (const QByteArrayList& row : rows)
            contents += row.join(',') + '\n';
        QSaveFile file(path);
        ok = file.open(QIODevice::WriteOnly) && file.write(contents) == contents.size() && file.flush()
            && file.commit();
    }
    if (ok) {
        m_errorReported = false;
        return true;
    }
    if (!m_errorReported) {
        m_errorReported = true;
        Console().AddWarning("E1/T1 performance could not be saved to " + path.toLocal8Bit()
            + "; the grids stay on the window and the next save tries again");
    }
    return false;
}
