#pragma once
// The two receive buffer bars of a unit window's Performance Monitoring
// page: a "Buffer Levels..." group with the audio bar and the aux bar, each
// a framed panel whose lime shape rises from the panel's bottom, its caption
// above and the buffer's size below. The families' pages place the group
// and set the bars from their statistics.
class QFrame;
class QGroupBox;
class QLabel;
class QWidget;

struct TBufferLevelBar {
    QFrame* Panel = nullptr;
    QFrame* Shape = nullptr;
    QLabel* Size = nullptr;
};

// The group ("gbxBufferLevels") on Parent: the audio bar
// (Receive_Buffer_Level_Panel, Receive_Buffer_Level_Shape, labRxBufSz) and
// the aux bar (Receive_Aux_Buffer_Level_Panel,
// Receive_Aux_Buffer_Level_Shape, labAuxRxBufSz), both panels PanelHeight
// pixels high and empty, the sizes "?".
QGroupBox* MakeBufferLevelBars(QWidget* parent, int panelHeight, TBufferLevelBar& audio, TBufferLevelBar& aux);

// The shape Height pixels high (0: empty) from the bottom of its panel,
// which is repainted.
void SetBufferLevelShape(QFrame* shape, int height);
