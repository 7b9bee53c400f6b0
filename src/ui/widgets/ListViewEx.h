#pragma once
// Report-style list view that reports the start, progress and end of a
// column resize by column index and width, and every scroll.
#include <QTreeWidget>

class TListViewEx : public QTreeWidget {
    Q_OBJECT

public:
    explicit TListViewEx(QWidget* parent = nullptr);

    // Index of the list column a header item stands for: the column with the
    // same index when its caption equals the header text, else the first
    // column with that caption, else -1. Captions are compared up to 127
    // characters.
    static int ColumnIndexForHeader(const QStringList& columnCaptions, int headerIndex, const QString& headerText);

signals:
    // Each with the column index (-1 when unknown) and the width (-1 when the
    // notification carries none).
    void OnBeginColumnResize(TListViewEx* sender, int columnIndex, int columnWidth);
    void OnColumnResize(TListViewEx* sender, int columnIndex, int columnWidth);
    void OnEndColumnResize(TListViewEx* sender, int columnIndex, int columnWidth);
    void OnScroll(TListViewEx* sender);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QStringList ColumnCaptions() const;
    int IndexForSection(int logicalIndex) const;
    void SectionResized(int logicalIndex, int oldSize, int newSize);

    bool m_mouseDown = false;   // a button is held on the header
    int m_trackedSection = -1;  // section being resized by the operator, -1 when none
};
