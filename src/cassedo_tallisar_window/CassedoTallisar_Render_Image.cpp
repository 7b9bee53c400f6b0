#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"

#include <QMouseEvent>
#include <QPainter>
#include <cstring>

// ---- TCassedoTallisar_Render_Button ---------------------------------------------------------

TCassedoTallisar_Render_Button::TCassedoTallisar_Render_Button(bool reconfigure, QWidget* parent)
    : QWidget(parent), m_reconfigure(reconfigure)
{
    resize(100, 24);
}

void TCassedoTallisar_Render_Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::red);
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
}

void TCassedoTallisar_Render_Button::mousePressEvent(QMouseEvent*)
{
    if (OnMouseDown)
        OnMouseDown(Slot_ID(), true);
}

// ---- TCassedoTallisar_Render_Image ----------------------------------------------------------

TCassedoTallisar_Render_Image::TCassedoTallisar_Render_Image(QWidget* parent, TQelUnitType model)
    : QWidget(parent), m_model(model), m_canvas(937, 97, QImage::Format_RGB32)
{
    resize(937, 97);
    setMouseTracking(true);
    m_canvas.fill(Qt::black);
}

TCassedoTallisar_Render_Image::~TCassedoTallisar_Render_Image()
{
    HideCommitButtons();
}

void TCassedoTallisar_Render_Image::SetButtonHandlers(TCassedoTallisar_Button_Event revert,
    TCassedoTallisar_Button_Event commit)
{
    m_revertHandler = std::move(revert);
    m_commitHandler = std::move(commit);
}

void TCassedoTallisar_Render_Image::SetModel(TQelUnitType model) { m_model = model; }

void TCassedoTallisar_Render_Image::Redraw() { update(); }

void TCassedoTallisar_Render_Image::SelectButton(int slot)
{
    if (OnTileSelection)
        OnTileSelection(slot);
    m_selected = slot;
    Redraw();
}

void TCassedoTallisar_Render_Image::SetPaintingEnabled(bool enabled) { m_paintingEnabled = enabled; }

void TCassedoTallisar_Render_Image::SetFourthButtonVisible(bool visible)
{
    m_fourthButtonVisible = visible;
    Redraw();
}

void TCassedoTallisar_Render_Image::SetAudioButtonState(int state)
{
    if (state != m_audioState) {
        m_audioState = state;
        Redraw();
    }
}

void TCassedoTallisar_Render_Image::SetIPButtonState(int state)
{
    if (state != m_ipState) {
        m_ipState = state;
        Redraw();
    }
}

void TCassedoTallisar_Render_Image::SetStatusRecord(int slot, const quint8* bytes12)
{
    if (slot < 0 || slot >= int(m_statusRecords.size()) || !bytes12)
        return;
    std::memcpy(m_statusRecords[slot].data(), bytes12, 12);
}

void TCassedoTallisar_Render_Image::ShowCommitButtons() { }

void TCassedoTallisar_Render_Image::HideCommitButtons()
{
    delete m_commitButton.data();
    delete m_revertButton.data();
}

void TCassedoTallisar_Render_Image::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas);
}

void TCassedoTallisar_Render_Image::mousePressEvent(QMouseEvent*) { }

void TCassedoTallisar_Render_Image::mouseMoveEvent(QMouseEvent*) { }
