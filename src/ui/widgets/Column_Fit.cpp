/*
 * Compares each column's width with the larger of its cells' hint and its heading's hint, and
 * resizes only when narrower.
 */
#include "ui/widgets/Column_Fit.h"

#include <QAbstractItemView>
#include <QHeaderView>

void WidenColumnsToContents(const QAbstractItemView& view, QHeaderView& header, int first)
{
    for (int c = first; c < header.count(); ++c) {
        const int need = qMax(view.sizeHintForColumn(c), header.sectionSizeHint(c));
        if (header.sectionSize(c) < need)
            header.resizeSection(c, need);
    }
}
