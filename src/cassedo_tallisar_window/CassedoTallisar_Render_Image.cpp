/*
 * Composes the unit's front panel in an off-screen canvas and turns mouse input into a hovered and
 * a selected button. Most setters store a state and ask for a repaint; paintEvent then has
 * RenderFrame rebuild the canvas from the stored states and copies it to the widget. Clicks go
 * through OnTileSelection, whose answer can keep the selection where it was. The button, LED and
 * meter pictures are one set shared by the tiles, loaded by the first tile that finds them
 * missing, while the panel and fourth-button pictures belong to each tile.
 */
#include "cassedo_tallisar_window/CassedoTallisar_Render_Image.h"

#include "cassedo_tallisar/CassedoTallisar_Pictures.h"
#include "cassedo_tallisar/CassedoTallisar_Utils.h"
#include "settings/KCS_Global.h"
#include "ui/pictures/Graphics_Pictures.h"
#include "util/Console.h"

#include <QDir>
#include <QMouseEvent>
#include <QPainter>
#include <cstring>

using namespace CassedoTallisarPictures;

namespace {

// The static is made on first use and is the one set behind LoadTileBitmaps, FreeTileBitmaps and
// TilePicture.
TSharedPictures<TilePictureCount>& SharedPictures()
{
    static TSharedPictures<TilePictureCount> pictures;
    return pictures;
}

// The LEDs are drawn with the colour of their bottom-left pixel left out.
bool DrawnTransparent(int picture) { return picture == GreenLed || picture == RedLed; }


// The buttons' rectangles: left, top, right, bottom.
struct TButtonBox {
    int Button;
    int Left, Top, Right, Bottom;
};
// In the order the hover test tries them.
constexpr TButtonBox ButtonBoxes[4] = {
    {9, 320, 26, 376, 82},
    {1, 385, 26, 441, 82},
    {8, 450, 26, 506, 82},
    {6, 515, 26, 571, 82},
};

// Null for a number outside the table, which callers must test before using the box.
const TButtonBox* BoxOf(int button)
{
    for (const TButtonBox& box : ButtonBoxes)
        if (box.Button == button)
            return &box;
    return nullptr;
}

// Left edges of the meters, in the order DrawLevelMeters unpacks its counts; they share one bottom
// line.
constexpr int MeterXs[4] = {598, 627, 686, 715};
constexpr int MeterBottomY = 76;

} // namespace

// A failed read is reported on the console and returned as a null image. The drawing code tests
// for null and leaves the picture out or paints a plain fill.
QImage LoadCodecGraphic(const QByteArray& name)
{
    QImage image(QDir(GetGraphicsFolder()).filePath(QString::fromLatin1(name)));
    if (image.isNull())
        Console().AddError("Tile picture \"" + name + "\" could not be read from " + GetGraphicsFolder().toLatin1());
    return image;
}

// Without an LED picture a size of 7 by 3 still gives the geometry a bar to work out, so the
// background is painted even when no LED can be. Overload runs parallel to Leds and picks the
// picture for each position.
void DrawLevelMeter(QPainter& painter, int count, const QImage& overloadLed, const QImage& led, int x, int bottomY)
{
    const int w = led.isNull() ? 7 : led.width();
    const int h = led.isNull() ? 3 : led.height();
    // The background colour is a Windows colour value (blue in the high byte).
    const QColor background(int(MeterBackground & 0xFF), int((MeterBackground >> 8) & 0xFF),
        int((MeterBackground >> 16) & 0xFF));
    const TLevelMeterGeometry bar = LevelMeterGeometry(count, w, h, x, bottomY);
    painter.fillRect(bar.Background, background);
    for (int i = 0; i < bar.Leds.size(); ++i) {
        const QImage& picture = bar.Overload[i] ? overloadLed : led;
        if (!picture.isNull())
            painter.drawImage(bar.Leds[i], picture);
    }
}

// Each byte packs two meters, the low four bits first: levelsA 0x5C gives 12 for the first meter
// and 5 for the second. A count therefore stays within 0 to 15.
void DrawLevelMeters(QPainter& painter, quint8 levelsA, quint8 levelsB, const QImage& overloadLed,
    const QImage& led, const int (&xs)[4], int bottomY)
{
    const int counts[4] = { levelsA & 0x0F, levelsA >> 4, levelsB & 0x0F, levelsB >> 4 };
    for (int i = 0; i < 4; ++i)
        DrawLevelMeter(painter, counts[i], overloadLed, led, xs[i], bottomY);
}

// ---- TCassedoTallisar_Render_Button -------------------------------------------------------

TCassedoTallisar_Render_Button::TCassedoTallisar_Render_Button(bool reconfigure, QWidget* parent)
    : TPanel_Commit_Button(reconfigure, reconfigure ? CommitButtonFile : RevertButtonFile, parent)
{
    setObjectName(reconfigure ? QStringLiteral("CommitButton") : QStringLiteral("RevertButton"));
}

// ---- TCassedoTallisar_Render_Image: pictures ---------------------------------------------

int TCassedoTallisar_Render_Image::LoadTileBitmaps()
{
    auto& pictures = SharedPictures();
    int missing = 0;
    for (int i = 0; i < TilePictureCount; ++i) {
        QImage image = LoadCodecGraphic(TilePictureFile(i));
        if (image.isNull())
            ++missing;
        pictures.Images[size_t(i)] = DrawnTransparent(i) ? WithTransparentCorner(image) : image;
    }
    // The set counts as loaded even with pictures missing, so the next tile does not read the
    // files again. The returned count is how a caller learns of the gaps.
    pictures.SetLoaded();
    return missing;
}

// Drops the pictures for every tile at once, since none holds its own copy.
void TCassedoTallisar_Render_Image::FreeTileBitmaps()
{
    SharedPictures().Free();
}

bool TCassedoTallisar_Render_Image::TileBitmapsLoaded() { return SharedPictures().Loaded(); }

const QImage& TCassedoTallisar_Render_Image::TilePicture(int picture)
{
    return SharedPictures().Picture(picture);
}

// ---- TCassedoTallisar_Render_Image --------------------------------------------------------

TCassedoTallisar_Render_Image::TCassedoTallisar_Render_Image(QWidget* parent, TQelUnitType model)
    : QWidget(parent), m_model(model), m_canvas(TileWidth, TileHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("RenderImage"));
    setFixedSize(TileWidth, TileHeight);
    // Without tracking, Qt sends move events only while a mouse button is held, and hovering would
    // go unnoticed.
    setMouseTracking(true);
    // paintEvent covers the whole widget with the canvas, so Qt need not erase the background
    // first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A new QImage holds undefined pixels; black is what shows if painting is disabled before the
    // first frame.
    m_canvas.fill(Qt::black);
    if (!TileBitmapsLoaded())
        LoadTileBitmaps();
    // The fourth button is the Connection Wizard's with SpeedConnectPanel "999".
    m_wizardMode = ReadConfigOption(QStringLiteral("ConfigOptions"), QStringLiteral("SpeedConnectPanel")).trimmed()
        == QLatin1String("999");
    // The option is read once, so a later change to it reaches only tiles built afterwards.
    m_fourthPicture = LoadCodecGraphic(FourthButtonFile(m_wizardMode, false));
    m_fourthSelectedPicture = LoadCodecGraphic(FourthButtonFile(m_wizardMode, true));
    SetModel(model);
}

// The parent may have destroyed the buttons first; the guarded pointers are then null and deleting
// them does nothing.
TCassedoTallisar_Render_Image::~TCassedoTallisar_Render_Image()
{
    // The buttons belong to the parent window.
    delete m_commitButton.data();
    delete m_revertButton.data();
}

// Set these before ShowCommitButtons, which hands them to the buttons as it makes them; a pair
// already shown keeps its earlier handlers.
void TCassedoTallisar_Render_Image::SetButtonHandlers(TCassedoTallisar_Button_Event revert,
    TCassedoTallisar_Button_Event commit)
{
    m_revertHandler = std::move(revert);
    m_commitHandler = std::move(commit);
}

// No repaint is requested here, so the new panel appears with the next one.
void TCassedoTallisar_Render_Image::SetModel(TQelUnitType model)
{
    m_model = model;
    m_panelPicture = LoadCodecGraphic(PanelPictureFile(model));
}

// The two-corner QRect includes both corners, so button 9 gives 57 by 57 pixels (320 to 376), one
// more each way than DrawButton fills. An unknown button gives an empty rectangle.
QRect TCassedoTallisar_Render_Image::ButtonRect(int button)
{
    const TButtonBox* box = BoxOf(button);
    return box ? QRect(QPoint(box->Left, box->Top), QPoint(box->Right, box->Bottom)) : QRect();
}

// The edges themselves do not count: button 9 answers for x from 321 to 375. 0 means no button.
int TCassedoTallisar_Render_Image::ButtonAt(int x, int y)
{
    for (const TButtonBox& box : ButtonBoxes)
        if (x > box.Left && x < box.Right && y > box.Top && y < box.Bottom)
            return box.Button;
    return 0;
}

// True when the hovered button changed. Movement inside one button returns early and costs no
// repaint.
bool TCassedoTallisar_Render_Image::MouseMove(int x, int y)
{
    const int hovered = ButtonAt(x, y);
    if (hovered == m_hovered)
        return false;
    m_hovered = hovered;
    Redraw();
    return true;
}

void TCassedoTallisar_Render_Image::MouseDown(int x, int y, bool leftButton)
{
    if (!leftButton)
        return;
    const int button = ButtonAt(x, y);
    if (button == 6 && m_wizardMode) {
        // The wizard's button is chosen whatever the unit answers: the
        // answer only tells whether the aux page could be shown. A click
        // the unit ignores opens nothing and moves no frame.
        if (!ClickIgnored || !ClickIgnored())
            m_selected = 6;
        // The selection is set before this call, so a selection made from within the callback
        // stands. Select does the reverse and assigns after the answer.
        if (OnTileSelection)
            OnTileSelection(6);
    } else if (button != 0) {
        Select(button);
    }
}

// A false answer keeps the previous selection and its frame; with no callback set, each choice is
// accepted.
void TCassedoTallisar_Render_Image::Select(int button)
{
    if (!OnTileSelection || OnTileSelection(button))
        m_selected = button;
}

void TCassedoTallisar_Render_Image::Redraw() { update(); }

// For a choice made by code: the callback is told, but its answer is ignored, unlike in Select.
void TCassedoTallisar_Render_Image::SelectButton(int slot)
{
    if (OnTileSelection)
        OnTileSelection(slot);
    m_selected = slot;
    Redraw();
}

void TCassedoTallisar_Render_Image::LeaveSlotPage()
{
    // No button has the number 0, so DrawFrame finds nothing to frame.
    m_selected = 0;
    Redraw();
}

// While painting is off, paintEvent keeps showing the last composed canvas. Turning it on repaints
// with the states stored meanwhile.
void TCassedoTallisar_Render_Image::SetPaintingEnabled(bool enabled)
{
    m_paintingEnabled = enabled;
    if (enabled)
        Redraw();
}

void TCassedoTallisar_Render_Image::SetFourthButtonVisible(bool visible)
{
    m_fourthButtonVisible = visible;
    Redraw();
}

void TCassedoTallisar_Render_Image::SetAudioButtonState(int state)
{
    if (state == m_audioState)
        return;
    m_audioState = state;
    Redraw();
}

void TCassedoTallisar_Render_Image::SetIPButtonState(int state)
{
    if (state == m_ipState)
        return;
    m_ipState = state;
    Redraw();
}

// Copies a whole record, so the caller's buffer must hold that many bytes. A slot out of range or
// a null pointer is ignored, and no repaint is requested.
void TCassedoTallisar_Render_Image::SetStatusRecord(int slot, const quint8* bytes12)
{
    if (slot < 0 || slot >= int(m_statusRecords.size()) || !bytes12)
        return;
    std::memcpy(m_statusRecords[size_t(slot)].data(), bytes12, m_statusRecords[size_t(slot)].size());
}

void TCassedoTallisar_Render_Image::ShowCommitButtons()
{
    if (CommitButtonsShown())
        return;
    // The buttons sit above the tile, outside its own area, where a child of the tile would be
    // clipped; hence the parent as host.
    QWidget* host = parentWidget() ? parentWidget() : this;
    auto* commit = new TCassedoTallisar_Render_Button(true, host);
    auto* revert = new TCassedoTallisar_Render_Button(false, host);
    commit->OnMouseDown = m_commitHandler;
    revert->OnMouseDown = m_revertHandler;
    // Laid out from the right: with both buttons 80 wide, revert starts at 920 and commit at 820,
    // leaving 20 pixels between them.
    const int revertLeft = 1000 - revert->width();
    const int commitLeft = revertLeft - (commit->width() + 20);
    const int top = y() - (commit->height() + 6);
    commit->move(commitLeft, top);
    revert->move(revertLeft, top);
    commit->show();
    revert->show();
    m_commitButton = commit;
    m_revertButton = revert;
}

void TCassedoTallisar_Render_Image::HideCommitButtons()
{
    if (!CommitButtonsShown())
        return;
    // A button may be removed from inside its own click.
    for (QPointer<TCassedoTallisar_Render_Button>* button : {&m_commitButton, &m_revertButton}) {
        // Hiding acts at once while deletion waits for the event loop; clearing the pointer
        // detaches the tile from a button about to go.
        if (*button) {
            (*button)->hide();
            (*button)->deleteLater();
        }
        *button = nullptr;
    }
}

// ---- Drawing -------------------------------------------------------------------------------

QColor TCassedoTallisar_Render_Image::RevisionColour() const
{
    switch (m_model) {
    case utPellaro: return QColor(95, 113, 79);
    case utMivane: return Qt::white;
    default: return QColor(61, 66, 0);
    }
}

QPoint TCassedoTallisar_Render_Image::RevisionAnchor() const
{
    return m_model == utMivane ? QPoint(155, 81) : QPoint(287, 70);
}

void TCassedoTallisar_Render_Image::DrawButton(QPainter& painter, int button, const QImage& picture) const
{
    // The picture is scaled to the box, 56 by 56 for each entry in the table. A null picture
    // leaves the panel visible there.
    const TButtonBox* box = BoxOf(button);
    if (box && !picture.isNull())
        painter.drawImage(QRect(box->Left, box->Top, box->Right - box->Left, box->Bottom - box->Top), picture);
}

void TCassedoTallisar_Render_Image::DrawFrame(QPainter& painter, int button) const
{
    const TButtonBox* box = BoxOf(button);
    if (!box || m_selected != button)
        return;
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // The first point starts a pixel left of the corner and the last ends a pixel above it, so the
    // open line's ends cross and close the frame.
    const QPoint frame[5] = {{box->Left - 1, box->Top}, {box->Right, box->Top}, {box->Right, box->Bottom - 1},
        {box->Left, box->Bottom - 1}, {box->Left, box->Top - 1}};
    painter.drawPolyline(frame, 5);
}

void TCassedoTallisar_Render_Image::RenderFrame()
{
    // Later steps paint over earlier ones. The panel, or the grey fill in its place, comes first
    // because it also wipes the previous frame.
    QPainter p(&m_canvas);
    // 1. the model's front panel
    if (m_panelPicture.isNull())
        p.fillRect(m_canvas.rect(), QColor(0x40, 0x40, 0x40));
    else
        p.drawImage(QRect(0, 0, TileWidth, TileHeight), m_panelPicture);
    // 2. the audio card's four levels
    DrawLevelMeters(p, m_statusRecords[1][5], m_statusRecords[1][6], TilePicture(LevelRed), TilePicture(LevelGreen),
        MeterXs, MeterBottomY);
    // 3. the MCU's link state
    const quint8 linkState = m_statusRecords[9][9];
    // A value of 1, or one above 3, draws the mark; 0, 2 and 3 leave the bare panel.
    if (linkState != 0 && linkState != 2 && linkState != 3 && !TilePicture(LocalActive).isNull())
        p.drawImage(173, 27, TilePicture(LocalActive));
    // 4-5. MCU
    if (m_mcuState == 0)
        DrawButton(p, 9, TilePicture(m_hovered == 9 ? McuSelected : McuButton));
    else if (m_mcuState == 2)
        DrawButton(p, 9, TilePicture(McuAlarm));
    // Drawn after the picture, which would otherwise cover it, and also when the state drew no
    // picture.
    DrawFrame(p, 9);
    // 6. Audio, 7. IP
    const struct {
        int Button, State, Normal, Hovered, Warning, Alarm;
    } cards[2] = {{1, m_audioState, AudioButton, AudioSelected, AudioWarning, AudioAlarm},
        {8, m_ipState, IPButton, IPSelected, IPWarning, IPAlarm}};
    // Only state 0 follows the pointer; states 1 and 2 look the same hovered or not, and other
    // values draw no picture.
    for (const auto& card : cards) {
        if (card.State == 0)
            DrawButton(p, card.Button, TilePicture(m_hovered == card.Button ? card.Hovered : card.Normal));
        else if (card.State == 1)
            DrawButton(p, card.Button, TilePicture(card.Warning));
        else if (card.State == 2)
            DrawButton(p, card.Button, TilePicture(card.Alarm));
        DrawFrame(p, card.Button);
    }
    // 8. the fourth button
    if (m_fourthButtonVisible) {
        DrawButton(p, 6, m_hovered == 6 ? m_fourthSelectedPicture : m_fourthPicture);
        DrawFrame(p, 6);
    }
    // 9. a Pellaro's or Mivane's LEDs
    if ((m_model == utPellaro || m_model == utMivane) && m_mcuRecordHeld) {
        // A dark LED is simply not drawn, and the panel shows through.
        if (m_connectionActive > 0 && !TilePicture(GreenLed).isNull())
            p.drawImage(865, 45, TilePicture(GreenLed));
        if (m_statusRecords[9][4] != 0 && !TilePicture(RedLed).isNull())
            p.drawImage(865, 75, TilePicture(RedLed));
    }
    // 10. the revision text, its right edge at the anchor
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(7);
    font.setStyleStrategy(QFont::NoAntialias);
    p.setFont(font);
    p.setPen(RevisionColour());
    const QString text = QString::fromLatin1(m_revisionText);
    const QPoint anchor = RevisionAnchor();
    const int width = p.fontMetrics().horizontalAdvance(text);
    // drawText takes the baseline, so adding the ascent makes the anchor the text's top right
    // corner: a text 40 wide at anchor 287 starts at 247.
    p.drawText(anchor.x() - width, anchor.y() + p.fontMetrics().ascent(), text);
}

void TCassedoTallisar_Render_Image::paintEvent(QPaintEvent*)
{
    // RenderFrame's painter on the canvas has ended by the time it returns, so the canvas can be
    // read as an image below.
    if (m_paintingEnabled)
        RenderFrame();
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas);
}

void TCassedoTallisar_Render_Image::mousePressEvent(QMouseEvent* event)
{
    // The base handler leaves the event ignored, so the press also travels on to the parent.
    QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton);
}

void TCassedoTallisar_Render_Image::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint at = event->position().toPoint();
    MouseMove(at.x(), at.y());
}

void TCassedoTallisar_Render_Image::leaveEvent(QEvent* event)
{
    // Outside the tile no button is under the pointer.
    QWidget::leaveEvent(event);
    // This point lies outside each box, so ButtonAt gives 0 and a repaint follows only if a button
    // was hovered.
    MouseMove(-1, -1);
}
