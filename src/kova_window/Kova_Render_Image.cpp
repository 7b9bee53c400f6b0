/*
 * Paints the front panel of a Kova rack and places the configure and revert buttons of a slot
 * above and below it. The pictures are loaded once into a static store that the panels share.
 * Status replies, mouse events and the flash timer go to the panel model, and a repaint is asked
 * for when the picture may have changed. Painting turns the model's list of steps into an
 * off-screen image and copies that to the widget. The button handlers must be set before the
 * buttons are shown, because each button takes its copy when it is made.
 */
#include "kova_window/Kova_Render_Image.h"

#include "settings/KCS_Global.h"
#include "ui/pictures/Graphics_Pictures.h"
#include "util/Console.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Both sets are indexed by the same picture number. Pictures that are not drawn transparent keep a
// null entry in the second set.
struct TPanelPictures {
    TSharedPictures<kpPictureCount> Opaque;
    // The lamps and the remove-alarm icon as drawn at a point: the colour of
    // the bottom-left pixel is transparent.
    std::array<QImage, kpPictureCount> Transparent;
};

TPanelPictures& Pictures()
{
    static TPanelPictures pictures;
    return pictures;
}

// Loading and drawing both ask this, so a transparent copy exists for the pictures drawn that way.
// The lamp test needs the lamp numbers to stay contiguous from kpGreenLed to kpYellowLed.
bool DrawnTransparent(int picture) { return picture == kpRemoveAlarm || (picture >= kpGreenLed && picture <= kpYellowLed); }

QImage LoadGraphic(const char* name)
{
    return QImage(QDir(GetGraphicsFolder()).filePath(QString::fromLatin1(name)));
}

} // namespace

// ---- TRenderImage_Button ----------------------------------------------------------------------

TRenderImage_Button::TRenderImage_Button(bool reconfigure, int slot, QWidget* parent)
    : QWidget(parent), m_reconfigure(reconfigure), m_slot(slot),
      m_picture(LoadGraphic(KovaSlotButtonPictureFile(reconfigure, false))),
      m_largePicture(LoadGraphic(KovaSlotButtonPictureFile(reconfigure, true)))
{
    setObjectName(reconfigure ? QStringLiteral("Configure_Button_%1").arg(slot)
                              : QStringLiteral("Revert_Button_%1").arg(slot));
    resize(57, 18);
    setCursor(Qt::PointingHandCursor);
}

void TRenderImage_Button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    // Red stays visible wherever the picture does not cover the button, and over the whole button
    // when the picture could not be read.
    p.fillRect(rect(), Qt::red);
    // A button 77 pixels wide still takes the small picture, one of 78 the large. Neither is
    // scaled.
    const QImage& picture = width() < 78 ? m_picture : m_largePicture;
    if (!picture.isNull())
        p.drawImage(0, 0, picture);
}

void TRenderImage_Button::mousePressEvent(QMouseEvent*)
{
    // The handler may hide the buttons of this slot, this one included, so nothing is done here
    // after the call.
    if (OnMouseDown)
        OnMouseDown(m_slot, true);
}

// ---- TRenderImage ------------------------------------------------------------------------------

int TRenderImage::LoadPanelBitmaps()
{
    TPanelPictures& pictures = Pictures();
    int missing = 0;
    for (int i = 0; i < kpPictureCount; ++i) {
        QImage image = LoadGraphic(KovaPanelPictureFile(i));
        if (image.isNull()) {
            ++missing;
            Console().AddError(QByteArray("Front panel picture \"") + KovaPanelPictureFile(i)
                + "\" could not be read from " + GetGraphicsFolder().toLatin1());
        }
        // An unreadable picture is stored as a null image, which keeps the numbering intact and
        // lets RenderFrame skip it.
        pictures.Opaque.Images[size_t(i)] = image.convertToFormat(QImage::Format_RGB32);
        pictures.Transparent[size_t(i)] = DrawnTransparent(i) ? WithTransparentCorner(image) : QImage();
    }
    // The set counts as loaded even when some pictures failed; the returned number tells how many.
    pictures.Opaque.SetLoaded();
    return missing;
}

void TRenderImage::FreePanelBitmaps()
{
    TPanelPictures& pictures = Pictures();
    pictures.Opaque.Free();
    pictures.Transparent.fill(QImage());
}

bool TRenderImage::PanelBitmapsLoaded() { return Pictures().Opaque.Loaded(); }

const QImage& TRenderImage::PanelPicture(int picture) { return Pictures().Opaque.Picture(picture); }

TRenderImage::TRenderImage(TKova* kova, QWidget* parent)
    : QWidget(parent), m_panel(kova), m_buffer(TKova_Front_Panel::Width, TKova_Front_Panel::Height, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("RenderImage"));
    setFixedSize(TKova_Front_Panel::Width, TKova_Front_Panel::Height);
    setMouseTracking(true);
    // The opaque buffer has the widget's fixed size and covers it whole, so Qt need not erase the
    // background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_panel.DisplaySlotNumbers = ReadRegistryBool("Kova", "Display Slot Numbers", false);
    m_panel.DisplayBusAssignment = ReadRegistryBool("Kova", "Display Bus Assignment", false);
    m_flashTimer.setInterval(TKova_Front_Panel::FlashIntervalMs);
    connect(&m_flashTimer, &QTimer::timeout, this, &TRenderImage::FlashTimerTimer);
    m_flashTimer.start();
}

TRenderImage::~TRenderImage()
{
    // The buttons normally belong to the parent widget and would outlive this panel. A button
    // already destroyed reads as null through its QPointer, and deleting null does nothing.
    for (auto& pair : m_buttons)
        for (auto& button : pair)
            delete button.data();
}

void TRenderImage::SetPhaseLockEnabled(bool value)
{
    if (m_panel.SetPhaseLockEnabled(value))
        update();
}

void TRenderImage::SetButtonHandlers(TSlotStandardEvent configure, TSlotStandardEvent revert)
{
    m_configure = std::move(configure);
    m_revert = std::move(revert);
}

void TRenderImage::StatusReceived(const uint8_t* wire)
{
    m_panel.StatusReceived(wire);
    update();
}

void TRenderImage::SelectControlCardTile()
{
    m_panel.SelectControlCardTile();
    update();
}

void TRenderImage::ShowSlotButtons(int slot)
{
    if (!m_panel.ShowSlotButtons(slot))
        return;
    // The buttons lie outside the panel's own rectangle, where children of the panel would be
    // clipped, so the parent hosts them when there is one.
    QWidget* host = parentWidget() ? parentWidget() : this;
    for (int i = 0; i < 2; ++i) {
        const bool configure = i == 0;
        auto* button = new TRenderImage_Button(configure, slot, host);
        button->OnMouseDown = configure ? m_configure : m_revert;
        // With the panel at y 40 and 247 high, configure goes to 22 and revert to 287, both
        // touching the panel's edge.
        const int top = configure ? y() - 18 : y() + height();
        button->setGeometry(TKova_Front_Panel::ButtonLeft(slot), top, TKova_Front_Panel::ButtonWidth(slot), 18);
        button->show();
        m_buttons[size_t(slot)][size_t(i)] = button;
    }
}

void TRenderImage::HideSlotButtons(int slot)
{
    if (!m_panel.HideSlotButtons(slot))
        return;
    for (auto& button : m_buttons[size_t(slot)]) {
        // A button may be removed from inside its own click.
        if (button)
            button->deleteLater();
        // Cleared at once, so SlotButton answers null although the widget itself lives until the
        // event loop deletes it.
        button = nullptr;
    }
}

TRenderImage_Button* TRenderImage::SlotButton(int slot, bool configure) const
{
    // Configure is entry 0 and revert entry 1, as ShowSlotButtons stores them. The slot is not
    // range checked and must be 0 to 9.
    return m_buttons[size_t(slot)][configure ? 0 : 1].data();
}

void TRenderImage::FlashTimerTimer()
{
    if (m_panel.FlashTick())
        update();
}

void TRenderImage::RenderFrame()
{
    const TPanelPictures& pictures = Pictures();
    QPainter p(&m_buffer);
    // Arial 12 points at 96 dots per inch, whatever the screen says.
    QFont font("Arial");
    // 12 points x 96 / 72 = 16 pixels.
    font.setPixelSize(16);
    font.setBold(true);
    p.setFont(font);
    for (const TKova_Panel_Step& step : m_panel.Compose()) {
        // Looked up for each step, frames and captions too, so Picture must be a valid index in
        // those steps as well.
        const QImage& image = pictures.Opaque.Images[size_t(step.Picture)];
        switch (step.What) {
        case TKova_Panel_Step::Stretch:
            if (!image.isNull())
                p.drawImage(step.Rect, image);
            break;
        case TKova_Panel_Step::AtPoint: {
            const QImage& shown = DrawnTransparent(step.Picture) ? pictures.Transparent[size_t(step.Picture)] : image;
            if (!shown.isNull())
                p.drawImage(step.Rect.topLeft(), shown);
            break;
        }
        case TKova_Panel_Step::Icon29:
            if (!image.isNull())
                p.drawImage(step.Rect, image, QRect(0, 0, 29, 29));
            break;
        case TKova_Panel_Step::DarkenAnd:
            if (!image.isNull()) {
                // A bitwise AND with what is already painted: white source pixels leave it
                // unchanged, black ones turn it black. The normal mode must come back afterwards,
                // or later steps would be ANDed too.
                p.setCompositionMode(QPainter::RasterOp_SourceAndDestination);
                p.drawImage(step.Rect, image);
                p.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            break;
        case TKova_Panel_Step::Frame: {
            const int l = step.Rect.left(), t = step.Rect.top();
            // QRect::right() is one less than left plus width, so the edges are computed: left 10
            // and width 50 give 60, not 59.
            const int r = l + step.Rect.width(), b = t + step.Rect.height();
            p.setPen(QPen(Qt::white, 2));
            const QPoint frame[5] = {{l - 1, t + 1}, {r, t + 1}, {r, b - 1}, {l, b - 1}, {l, t + 1}};
            p.drawPolyline(frame, 5);
            break;
        }
        case TKova_Panel_Step::Caption:
            p.setPen(QColor(107, 127, 187));
            p.drawText(QRect(step.Rect.left(), step.Rect.top(), step.Rect.width(), 24), Qt::AlignHCenter | Qt::AlignTop,
                step.Text);
            break;
        }
    }
}

void TRenderImage::paintEvent(QPaintEvent*)
{
    RenderFrame();
    QPainter p(this);
    p.drawImage(0, 0, m_buffer);
}

void TRenderImage::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    // Widget and panel coordinates are the same, because the panel is drawn unscaled at the
    // origin.
    const QPoint at = event->position().toPoint();
    if (m_panel.MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton))
        update();
}

void TRenderImage::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    if (m_panel.MouseMove(at.x(), at.y()))
        update();
}
