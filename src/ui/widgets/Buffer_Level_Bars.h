#pragma once
// The two receive buffer bars of a unit window's Performance Monitoring
// page: a "Buffer Levels..." group with the audio bar and the aux bar, each
// a framed panel whose lime shape rises from the panel's bottom, its caption
// above and the buffer's size below. The families' pages place the group
// and hand each bar the buffer's size and level; the bar writes its size
// text and sets its height.
#include <QString>

class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

struct TBufferLevelBar {
    QFrame* Panel = nullptr;
    QFrame* Shape = nullptr;
    QLabel* Size = nullptr;

    // "2k3" for 2,350 bytes: the size in hundreds of bytes around a "k"
    // (a negative size counts as 0).
    static QString SizeText(qint64 bytes);
    // The bar's height for Level bytes in a buffer of Size bytes in a panel
    // PanelHeight pixels high, to the nearest pixel, a half to the even one;
    // 0 for a size of 0 or less.
    static int Height(qint64 level, qint64 size, int panelHeight);

    // The size text and the bar at Level of Size.
    void Show(qint64 size, qint64 level) const;
    // The size text only; the bar stays as it is. The size label widens
    // for a text it has no room for.
    void ShowSize(qint64 size) const;
    // The size label at least as wide as Text needs.
    void FitSizeText(const QString& text) const;
    // The bar empty; the size text "?".
    void Clear() const;
    // The bar Height pixels high (0: empty) from the bottom of its panel,
    // which is repainted.
    void SetHeight(int height) const;
};

struct TBufferLevelBars {
    QGroupBox* Group = nullptr;
    TBufferLevelBar Audio;
    TBufferLevelBar Aux;
};

// The group ("gbxBufferLevels") on Parent: the audio bar
// (Receive_Buffer_Level_Panel, Receive_Buffer_Level_Shape, labRxBufSz) and
// the aux bar (Receive_Aux_Buffer_Level_Panel,
// Receive_Aux_Buffer_Level_Shape, labAuxRxBufSz), both panels PanelHeight
// pixels high and empty, the sizes "?".
TBufferLevelBars MakeBufferLevelBars(QWidget* parent, int panelHeight);
