/*
 * Supplies the row, drawing and input behaviour that a QTreeWidget needs to work as a stream list.
 * Rows keep a check state as data and as an icon, and sort by a column id looked up at compare
 * time. The delegate asks a callback how each cell should look and paints edits, deletions and
 * pair colours over the normal item. An event filter turns clicks on the check image, typed
 * characters and double clicks into callbacks, so the list's owner decides what they do.
 */
#include "kova_window/Kova_IP_Stream_List.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTreeWidget>

#include <array>

// ---- Rows ------------------------------------------------------------------------------------------

TStreamListItem::TStreamListItem(QTreeWidget* list, const std::function<int(int)>* columnId)
    : QTreeWidgetItem(list), m_columnId(columnId)
{
}

// The index is stored as data because sorting reads it back; the icon alone could not be compared.
// The isValid test lets the first call through whatever Image() gives for an unset role, so a new
// row does get its icon. Later calls with the same index return early and cause no repaint.
void TStreamListItem::SetImage(int index)
{
    if (data(0, ImageRole).isValid() && Image() == index)
        return;
    setData(0, ImageRole, index);
    setIcon(0, StreamCheckImage(index));
}

bool TStreamListItem::operator<(const QTreeWidgetItem& other) const
{
    const QTreeWidget* list = treeWidget();
    const int column = list ? list->sortColumn() : 0;
    // The lookup is held by pointer, so the function has to outlive the rows. Id -1 marks the
    // check image column, which has no text to compare and sorts by image index; -2 is passed on
    // when there is no lookup.
    const int id = m_columnId && *m_columnId ? (*m_columnId)(column) : -2;
    if (id == -1)
        return KovaStreamRules::CompareStreamTexts(-1, QByteArray::number(Image()),
                   QByteArray::number(other.data(0, ImageRole).toInt()))
            < 0;
    return KovaStreamRules::CompareStreamTexts(id, text(column).toLatin1(), other.text(column).toLatin1()) < 0;
}

const QIcon& StreamCheckImage(int index)
{
    // Kept for the program's run; never freed after the application.
    static const std::array<QIcon, 2>* icons = [] {
        // Drawn on the first call with the style in force then, so a QApplication must already
        // exist and a later style change does not alter the images.
        auto* out = new std::array<QIcon, 2>;
        for (int i = 0; i < 2; ++i) {
            QPixmap pixmap(13, 13);
            pixmap.fill(Qt::transparent);
            QPainter p(&pixmap);
            QStyleOptionButton option;
            option.rect = pixmap.rect();
            option.state = QStyle::State_Enabled | (i ? QStyle::State_On : QStyle::State_Off);
            QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &p);
            // Painting has to end before the pixmap is copied into the icon.
            p.end();
            (*out)[size_t(i)] = QIcon(pixmap);
        }
        return out;
    }();
    // Any index other than 1 gives the unchecked image, so the array is never read out of range.
    return (*icons)[index == 1 ? 1 : 0];
}

// ---- Drawing ---------------------------------------------------------------------------------------

TStreamListDelegate::TStreamListDelegate(QObject* parent, std::function<TStreamCellLook(int, int)> look)
    : QStyledItemDelegate(parent), m_look(std::move(look))
{
}

void TStreamListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // The row's number is stored in column 0 only, so it is fetched from there whichever column is
    // being painted.
    const int number = index.siblingAtColumn(0).data(Qt::UserRole).toInt();
    const TStreamCellLook look = m_look ? m_look(number, index.column()) : TStreamCellLook{};
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const bool selected = o.state & QStyle::State_Selected;
    if (look.Edited) {
        const KovaStreamRules::TRgb c = KovaStreamRules::EditedRowColour;
        o.backgroundBrush = QColor(c.Red, c.Green, c.Blue);
    } else {
        o.backgroundBrush = index.row() % 2 ? o.palette.button() : o.palette.base();
    }
    // Both text roles are grayed, so a deleted row stays gray while selected.
    if (look.Deleted) {
        o.palette.setColor(QPalette::Text, Qt::gray);
        o.palette.setColor(QPalette::HighlightedText, Qt::gray);
    }
    const QWidget* widget = o.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, widget);

    const QRect r = option.rect;
    if (look.Deleted) {
        int left = r.left();
        // In column 0 the line starts past the check image: a 13 pixel decoration moves it 19
        // pixels to the right.
        if (index.column() == 0)
            left += o.decorationSize.width() + 2 + 4;
        const int y = r.top() + r.height() / 2 + 1;
        painter->save();
        painter->setPen(selected ? o.palette.color(QPalette::WindowText) : QColor(Qt::gray));
        painter->drawLine(left, y, r.right(), y);
        painter->restore();
    }
    if (look.PairColour > 0) {
        const KovaStreamRules::TRgb c = KovaStreamRules::PairColour(look.PairColour);
        // QRect::right() is the last pixel inside the cell, so starting 5 before it fills exactly
        // the last 6 pixels. Painted last, the strip also covers the end of a deletion line.
        painter->fillRect(QRect(r.right() - 5, r.top(), 6, r.height()), QColor(c.Red, c.Green, c.Blue));
    }
}

// ---- Events ----------------------------------------------------------------------------------------

TStreamListEvents::TStreamListEvents(QTreeWidget* list, std::function<void(QTreeWidgetItem*)> imageClick,
    std::function<void()> characterKey, std::function<void()> doubleClick)
    : QObject(list), m_list(list), m_imageClick(std::move(imageClick)), m_characterKey(std::move(characterKey)),
      m_doubleClick(std::move(doubleClick))
{
    // Key events arrive at the list itself and mouse events at its viewport, so the filter is
    // installed on both.
    m_viewport = list->viewport();
    list->installEventFilter(this);
    m_viewport->installEventFilter(this);
}

bool TStreamListEvents::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const QString text = static_cast<QKeyEvent*>(event)->text();
        // Keys such as Enter or Ctrl+C give no printable text and pass through. A printable one is
        // consumed, which keeps the tree's own keyboard search from moving the selection.
        if (!text.isEmpty() && text.at(0).isPrint() && !m_list->selectedItems().isEmpty()) {
            m_characterKey();
            return true;
        }
    }
    // The viewport is compared as it was kept: while the list is being
    // destroyed its children still send events, and the list may no longer
    // be asked for anything.
    if (watched == m_viewport) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_doubleClick();
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            QTreeWidgetItem* item = m_list->itemAt(at);
            if (item && m_list->columnAt(at.x()) == 0) {
                const QRect cell = m_list->visualItemRect(item);
                // With a 16 pixel icon the limit is 24 pixels from the cell's left edge, the same
                // as the fallback for a list with no icon size set.
                const int iconRight = cell.left() + m_list->iconSize().width() + 8;
                if (at.x() <= (m_list->iconSize().isValid() ? iconRight : cell.left() + 24))
                    m_imageClick(item);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}
