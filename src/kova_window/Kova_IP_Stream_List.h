#pragma once
// The pieces of the stream list of the IP card's Stream Table page: its
// rows (sorted by the column's id in the layout, whatever list position it
// has), the drawing of edited, deleted and paired streams, the check-box
// images, and the mouse and key events that toggle streams.
#include "kova/Kova_Stream_Rules.h"

#include <QIcon>
#include <QObject>
#include <QStyledItemDelegate>
#include <QTreeWidgetItem>
#include <functional>

class QTreeWidget;

// One stream's row; its data (column 0, user role) is the stream's number
// and user role + 1 its image index (0 unticked, 1 ticked).
class TStreamListItem : public QTreeWidgetItem {
public:
    static constexpr int ImageRole = Qt::UserRole + 1;
    // ColumnId answers the layout id of a list column (-1 for the check
    // column, -2 for none).
    TStreamListItem(QTreeWidget* list, const std::function<int(int listColumn)>* columnId);
    bool operator<(const QTreeWidgetItem& other) const override;
    int Number() const { return data(0, Qt::UserRole).toInt(); }
    void SetImage(int index);
    int Image() const { return data(0, ImageRole).toInt(); }

private:
    const std::function<int(int)>* m_columnId;
};

// The images of the check column (0 an empty check box, 1 a ticked one).
const QIcon& StreamCheckImage(int index);

// How one cell of a stream's row looks.
struct TStreamCellLook {
    bool Edited = false;
    bool Deleted = false;
    // The dual-stream marker at the cell's right edge (colour index 1..6).
    int PairColour = 0;
};

class TStreamListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    TStreamListDelegate(QObject* parent, std::function<TStreamCellLook(int number, int listColumn)> look);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    std::function<TStreamCellLook(int, int)> m_look;
};

// The mouse and key events of the list, passed on as the page's actions.
class TStreamListEvents : public QObject {
    Q_OBJECT
public:
    TStreamListEvents(QTreeWidget* list, std::function<void(QTreeWidgetItem*)> imageClick,
        std::function<void()> characterKey, std::function<void()> doubleClick);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QTreeWidget* m_list;
    QObject* m_viewport = nullptr;
    std::function<void(QTreeWidgetItem*)> m_imageClick;
    std::function<void()> m_characterKey;
    std::function<void()> m_doubleClick;
};
