#pragma once
// A titled group of radio buttons chosen by position, as the codec unit
// window's choices are (IMUX, MPEG rates, primary mode, ...): the items are
// captions, ItemIndex the checked one (-1: none).
#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QRadioButton>
#include <QStringList>

class TCassedoTallisar_Radio_Group : public QGroupBox {
    Q_OBJECT
public:
    TCassedoTallisar_Radio_Group(const QString& title, const QStringList& items, QWidget* parent = nullptr);

    void SetItems(const QStringList& items);
    QStringList Items() const;
    int Count() const { return int(m_buttons.size()); }
    QRadioButton* Item(int index) const
    {
        return index >= 0 && index < m_buttons.size() ? m_buttons[index] : nullptr;
    }
    int ItemIndex() const;
    void SetItemIndex(int index);
    // For a group placed by hand at a set size: the items share its height
    // evenly, each caption centred in its share, with only a thin edge at
    // the top and bottom (the layout's own margins and spacing stack five
    // items lower than their captions in a group 125 pixels high).
    void SpreadItems();

signals:
    // The operator clicked an item.
    void clicked(int index);

private:
    QButtonGroup m_group;
    QList<QRadioButton*> m_buttons;
};
