#include "dunmore_lite_window/DLite_Front_Panel.h"

#include <QMouseEvent>
#include <QPainter>

namespace DunmoreLite {

const char* PanelPictureFile(int) { return ""; }
QByteArray BackgroundPictureFile(TQelUnitType) { return {}; }

TRenderImage_Button::TRenderImage_Button(bool reconfigure, QWidget* parent)
    : QWidget(parent), m_reconfigure(reconfigure)
{
    resize(ButtonWidth, ButtonHeight);
}
QImage TRenderImage_Button::Render() const { return {}; }
void TRenderImage_Button::paintEvent(QPaintEvent*) { }
void TRenderImage_Button::mousePressEvent(QMouseEvent*) { }

TRenderImage::TRenderImage(QWidget* parent, TQelUnitType model)
    : QWidget(parent), m_model(model), m_canvas(PanelWidth, PanelHeight, QImage::Format_RGB32)
{
}
TRenderImage::~TRenderImage() = default;
int TRenderImage::LoadPanelButtonBitmaps() { return 0; }
void TRenderImage::FreePanelButtonBitmaps() { }
bool TRenderImage::PanelButtonBitmapsLoaded() { return false; }
const QImage& TRenderImage::PanelPicture(int)
{
    static const QImage none;
    return none;
}
void TRenderImage::SetAudioAlarm(TRenderBtnAlarmType value) { m_audioAlarm = value; }
void TRenderImage::SetConnectionAlarm(TRenderBtnAlarmType value) { m_connectionAlarm = value; }
void TRenderImage::SetUnitFirmware(const QByteArray& text) { m_unitFirmware = text; }
void TRenderImage::SetViewActive(bool value) { m_viewActive = value; }
void TRenderImage::SetCardStatus(const std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots>& table)
{
    m_cardStatus = table;
}
void TRenderImage::SetApplyHandlers(TSlotStandardEvent revert, TSlotStandardEvent apply)
{
    m_revertHandler = std::move(revert);
    m_applyHandler = std::move(apply);
}
void TRenderImage::ShowApplyButtons() { }
void TRenderImage::HideApplyButtons() { }
void TRenderImage::SetSelectedTile(int slot) { m_selected = slot; }
void TRenderImage::SelectSystemTile() { m_selected = 9; }
QRect TRenderImage::TileRect(int) { return {}; }
int TRenderImage::TileAt(int, int) { return 0; }
bool TRenderImage::MouseMove(int, int) { return false; }
void TRenderImage::MouseDown(int, int, bool) { }
void TRenderImage::RenderFrame() { }
void TRenderImage::paintEvent(QPaintEvent*) { }
void TRenderImage::mousePressEvent(QMouseEvent*) { }
void TRenderImage::mouseMoveEvent(QMouseEvent*) { }
void TRenderImage::leaveEvent(QEvent*) { }
void TRenderImage::Repaint() { }

} // namespace DunmoreLite
