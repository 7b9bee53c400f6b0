/*
 * Turns the header's plain section resize notices into a begin, step and end sequence for drags
 * only. The event filter on the header's viewport sets and clears the button state, and
 * SectionResized reads it, so resizes made by code with no button held go unreported. Both
 * translate the section to a column index by its caption.
 */
#include "ui/widgets/ListViewEx.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScrollBar>

TListViewEx::TListViewEx(QWidget* parent)
    : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setAllColumnsShowFocus(true);

    QHeaderView* head = header();
    head->setSectionsMovable(true);
    // The header is a scroll area, so its mouse events arrive at the viewport, not at the header.
    head->viewport()->installEventFilter(this);
    connect(head, &QHeaderView::sectionResized, this, &TListViewEx::SectionResized);
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit OnScroll(this); });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { emit OnScroll(this); });
}

int TListViewEx::ColumnIndexForHeader(const QStringList& columnCaptions, int headerIndex, const QString& headerText)
{
    const QString text = headerText.left(127);
    // The own index is tried first so that repeated captions keep apart: with Name, State, State,
    // header 2 gives 2, while a plain search would give 1.
    if (headerIndex >= 0 && headerIndex < columnCaptions.size() && columnCaptions[headerIndex].left(127) == text)
        return headerIndex;
    for (int i = 0; i < columnCaptions.size(); ++i)
        if (columnCaptions[i].left(127) == text)
            return i;
    return -1;
}

QStringList TListViewEx::ColumnCaptions() const
{
    QStringList captions;
    const QTreeWidgetItem* head = headerItem();
    for (int i = 0; i < columnCount(); ++i)
        captions << (head ? head->text(i) : QString());
    return captions;
}

int TListViewEx::IndexForSection(int logicalIndex) const
{
    const QTreeWidgetItem* head = headerItem();
    const QString text = head ? head->text(logicalIndex) : QString();
    return ColumnIndexForHeader(ColumnCaptions(), logicalIndex, text);
}

void TListViewEx::SectionResized(int logicalIndex, int oldSize, int newSize)
{
    // Only the operator's drags are reported, as the header reports them:
    // begin, every step, end.
    if (!m_mouseDown)
        return;
    const int index = IndexForSection(logicalIndex);
    // The first step of a drag also opens it, with the width from before the drag.
    if (m_trackedSection < 0) {
        m_trackedSection = logicalIndex;
        emit OnBeginColumnResize(this, index, oldSize);
    }
    emit OnColumnResize(this, index, newSize);
}

bool TListViewEx::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == header()->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            m_mouseDown = true;
            m_trackedSection = -1;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            m_mouseDown = false;
            // A press that resized nothing opened no sequence, so it gets no end.
            if (m_trackedSection >= 0) {
                const int section = m_trackedSection;
                m_trackedSection = -1;
                emit OnEndColumnResize(this, IndexForSection(section), header()->sectionSize(section));
            }
        }
    }
    return QTreeWidget::eventFilter(watched, event);
}
