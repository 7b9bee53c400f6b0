#pragma once
// The layout helpers of the Dunmore Lite window's panels: named controls in
// a page's grid, radio groups chosen by position, lamps and alarm pictures.
#include "ui/widgets/Status_Indicators.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>
#include <type_traits>

namespace DLiteLayout {

// A page of a page control with a grid the builders below fill.
inline QWidget* NewPage(QTabWidget* pages, const char* name, const char* caption)
{
    auto* page = new QWidget;
    page->setObjectName(QString::fromLatin1(name));
    new QGridLayout(page);
    pages->addTab(page, QString::fromLatin1(caption));
    return page;
}

inline QGridLayout* Grid(QWidget* page)
{
    if (auto* grid = qobject_cast<QGridLayout*>(page->layout()))
        return grid;
    return new QGridLayout(page);
}

// A named control in Page's grid at (Row, Column), spanning Span columns.
template <class W> W* Put(QWidget* page, int row, int column, const char* name, const QString& text = QString(),
    int span = 1)
{
    auto* w = new W(page);
    w->setObjectName(QString::fromLatin1(name));
    if constexpr (std::is_base_of_v<QLabel, W> || std::is_base_of_v<QAbstractButton, W>)
        w->setText(text);
    else if constexpr (std::is_base_of_v<QGroupBox, W>)
        w->setTitle(text);
    Grid(page)->addWidget(w, row, column, 1, span);
    return w;
}

// A caption and a control in one row.
template <class W> W* Row(QWidget* page, int row, int column, const char* caption, const char* name)
{
    Grid(page)->addWidget(new QLabel(QString::fromLatin1(caption), page), row, column);
    return Put<W>(page, row, column + 1, name);
}

// Names the caption a builder above put at (Row, Column) of Page's grid.
inline void NameCaption(QWidget* page, int row, int column, const char* name)
{
    if (QLayoutItem* item = Grid(page)->itemAtPosition(row, column); item && item->widget())
        item->widget()->setObjectName(QString::fromLatin1(name));
}

// A group box of radio buttons named Name_0, Name_1, ... (chosen by
// position: the group's "currentIndex").
inline QGroupBox* RadioGroup(QWidget* page, int row, int column, const char* name, const char* title,
    std::initializer_list<const char*> items, int span = 1)
{
    auto* group = Put<QGroupBox>(page, row, column, name, QString::fromLatin1(title), span);
    auto* layout = new QVBoxLayout(group);
    int n = 0;
    for (const char* item : items) {
        auto* button = new QRadioButton(QString::fromLatin1(item), group);
        button->setObjectName(QString::fromLatin1(name) + '_' + QString::number(n++));
        layout->addWidget(button);
    }
    return group;
}

inline QComboBox* Combo(QWidget* page, int row, int column, const char* caption, const char* name, const QStringList& items,
    bool editable = false)
{
    auto* box = Row<QComboBox>(page, row, column, caption, name);
    box->addItems(items);
    box->setEditable(editable);
    return box;
}

// A status picture (a small lamp) with a caption.
inline void Lamp(QWidget* page, int row, int column, const char* caption, const char* name)
{
    Grid(page)->addWidget(new QLabel(QString::fromLatin1(caption), page), row, column);
    Put<TStatusIndicator>(page, row, column + 1, name)->setFixedSize(24, 24);
}

// An OK / failed / disabled picture group: three lamps of which the fills
// show one.
inline void AlarmPictures(QWidget* page, int row, const char* caption, const char* ok, const char* failed,
    const char* disabled)
{
    Grid(page)->addWidget(new QLabel(QString::fromLatin1(caption), page), row, 0);
    auto* okLamp = Put<TStatusIndicator>(page, row, 1, ok);
    okLamp->SetStatus(siGreen);
    auto* failedLamp = Put<TStatusIndicator>(page, row, 2, failed);
    failedLamp->SetStatus(siRed);
    if (disabled)
        Put<TStatusIndicator>(page, row, 3, disabled)->SetStatus(siGray);
}

// Hides every control of a row of Page's grid.
inline void HideRow(QWidget* page, int row)
{
    QGridLayout* grid = Grid(page);
    for (int column = 0; column < grid->columnCount(); ++column)
        if (QLayoutItem* item = grid->itemAtPosition(row, column); item && item->widget())
            item->widget()->hide();
}

inline QStringList Numbers(std::initializer_list<int> values)
{
    QStringList texts;
    for (int v : values)
        texts << QString::number(v);
    return texts;
}

} // namespace DLiteLayout
