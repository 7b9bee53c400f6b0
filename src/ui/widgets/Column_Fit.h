#pragma once
// Column widths of the report lists: a column its rows' texts or its heading
// need more of widens to them; none gets narrower, so a width set before (or
// dragged by the operator) stays.
class QAbstractItemView;
class QHeaderView;

// Widens the columns of View from First on, measured against Header.
void WidenColumnsToContents(const QAbstractItemView& view, QHeaderView& header, int first = 0);
