/*
 * Composes a red ground and a picture in an off-screen image and paints the widget from that
 * image, so Render gives the same pixels the screen gets. The picture is read once, in the
 * constructor; a press goes to the callback if one is set.
 */
#include "ui/widgets/Panel_Commit_Button.h"

#include "ui/pictures/Graphics_Pictures.h"
#include "util/Console.h"

#include <QPainter>

TPanel_Commit_Button::TPanel_Commit_Button(bool reconfigure, const QByteArray& picture, QWidget* parent)
    : QWidget(parent), m_reconfigure(reconfigure)
{
    QByteArray failure;
    m_picture = LoadGraphicsPicture(picture, &failure);
    if (m_picture.isNull())
        Console().AddError("Button picture " + failure);
    resize(ButtonWidth, ButtonHeight);
    setCursor(Qt::PointingHandCursor);
}

QImage TPanel_Commit_Button::Render() const
{
    // Drawn on a 128 x 32 picture, of which the button shows its size.
    QImage canvas(128, 32, QImage::Format_RGB32);
    QPainter painter(&canvas);
    painter.setPen(QPen(Qt::black, 1));
    painter.fillRect(canvas.rect(), Qt::red);
    if (!m_picture.isNull())
        painter.drawImage(0, 0, m_picture);
    painter.end();
    // The copy takes the widget's own size: at 100 x 24 the right 28 columns and the bottom 8 rows
    // are cut off.
    return canvas.copy(rect());
}

void TPanel_Commit_Button::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, Render());
}

void TPanel_Commit_Button::mousePressEvent(QMouseEvent*)
{
    if (OnMouseDown)
        OnMouseDown(Slot_ID(), true);
}
