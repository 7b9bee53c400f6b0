/*
 * Draws the front panel into an off-screen image and turns mouse positions into tile numbers.
 * Setters such as SetAudioAlarm record the new state and call Repaint, which redraws the whole
 * frame through RenderFrame and asks Qt for a paint event that copies the image to the widget.
 * Pointer moves change the hovered tile the same way, while a left click on a tile is handed to
 * OnTileSelection and does not itself select anything. Tile and LED pictures are shared between
 * panels, but each panel has its own background. Nothing is rendered until SetViewActive(true),
 * though state set before then is kept.
 */
#include "dunmore_lite_window/DLite_Front_Panel.h"

#include "settings/KCS_Global.h"
#include "settings/Unit_Class_Table.h"
#include "ui/pictures/Graphics_Pictures.h"
#include "util/Console.h"

#include <QMouseEvent>
#include <QPainter>

namespace DunmoreLite {

namespace {

// Indexed by TPanelPicture, so the order must match that enum entry for entry. PanelPictureCount
// sizes the array, and an enum value added without a file name here would leave a null pointer at
// the end.
const char* const PictureFiles[PanelPictureCount] = {
    "Dunmore Lite Button - MCU.bmp",
    "Dunmore Lite Button - MCU - Selected.bmp",
    "Dunmore Lite Button - Audio.bmp",
    "Dunmore Lite Button - Audio - Selected.bmp",
    "Dunmore Lite Button - Audio - Warning.bmp",
    "Dunmore Lite Button - Audio - Alarm.bmp",
    "Dunmore Lite Button - IP.bmp",
    "Dunmore Lite Button - IP - Selected.bmp",
    "Dunmore Lite Button - IP - Warning.bmp",
    "Dunmore Lite Button - IP - Alarm.bmp",
    "Dunmore Lite Button - Aux.bmp",
    "Dunmore Lite Button - Aux - Selected.bmp",
    "Dunmore Lite Button - MCU - Alarm.bmp",
    "Level bar - green - 7x3.bmp",
    "Level bar - red - 7x3.bmp",
    "Remove Alarm State Icon - 30x30.bmp",
    "Green LED.bmp",
    "Red Led.bmp",
};

TSharedPictures<PanelPictureCount>& SharedPictures()
{
    // Created at the first call and kept from then on, so panels can come and go without reading
    // the files again.
    static TSharedPictures<PanelPictureCount> pictures;
    return pictures;
}

// A picture of the graphics folder; one that cannot be read is named on the
// console and gives a null picture.
QImage LoadPicture(const QByteArray& name)
{
    QByteArray failure;
    QImage image = LoadGraphicsPicture(name, &failure);
    if (image.isNull())
        Console().AddError("Front panel picture " + failure);
    return image;
}

// The tiles: slot, rectangle (left, top, right, bottom), in the order the
// hit test tries them.
struct TTile {
    int Slot;
    int Left, Top, Right, Bottom;
};
// Each tile is 56 x 54 pixels with 9 pixels to its neighbour. They do not overlap, so the order
// does not change which tile a point hits.
constexpr TTile Tiles[4] = {
    { 9, 233, 26, 289, 80 },
    { 8, 363, 26, 419, 80 },
    { 1, 298, 26, 354, 80 },
    { 6, 428, 26, 484, 80 },
};

const TTile* TileOf(int slot)
{
    for (const TTile& tile : Tiles)
        if (tile.Slot == slot)
            return &tile;
    return nullptr;
}

// A QRect built from two points includes the second one, hence the -1: slot 9 covers 233..288 by
// 26..79, which is 56 x 54 pixels.
QRect TileBox(const TTile& t) { return QRect(QPoint(t.Left, t.Top), QPoint(t.Right - 1, t.Bottom - 1)); }

// The level meters: 15 segments of 8 x 3, 4 pixels apart, from the bottom.
constexpr int SegmentWidth = 8;
constexpr int SegmentHeight = 3;
constexpr int SegmentPitch = 4;
// A level is one nibble, so 15 is its highest value and the red segment appears only at full
// level.
constexpr int RedSegment = 15;

} // namespace

const char* PanelPictureFile(int picture)
{
    return picture >= 0 && picture < PanelPictureCount ? PictureFiles[picture] : "";
}

QByteArray BackgroundPictureFile(TQelUnitType model)
{
    // The keys count from 1 and UnitModelNames from 0: model number 2 reads UnitType3 but falls
    // back to UnitModelNames[2]. A name made of blanks counts as missing.
    const QString key = QStringLiteral("UnitType%1").arg(int(model) + 1);
    QString name = ReadConfigOption(QStringLiteral("UnitNames"), key);
    if (IsNotFound(name) || name.trimmed().isEmpty())
        name = QString::fromLatin1(UnitModelNames[int(model)]);
    return name.toLatin1() + " Front Panel - Empty - 900 x 90.bmp";
}

// ---- TRenderImage_Button -----------------------------------------------------------------

TRenderImage_Button::TRenderImage_Button(bool reconfigure, QWidget* parent)
    : TPanel_Commit_Button(reconfigure, reconfigure ? "ConfigTick.bmp" : "RevertX.bmp", parent)
{
    setObjectName(reconfigure ? QStringLiteral("ApplyButton") : QStringLiteral("RevertButton"));
}

// ---- TRenderImage: pictures ---------------------------------------------------------------

int TRenderImage::LoadPanelButtonBitmaps()
{
    auto& pictures = SharedPictures();
    int failed = 0;
    for (int i = 0; i < PanelPictureCount; ++i) {
        QImage image = LoadPicture(PictureFiles[i]);
        if (image.isNull())
            ++failed;
        if (i == ppGreenLed || i == ppRedLed)
            image = WithTransparentCorner(image);
        pictures.Images[size_t(i)] = image;
    }
    // Marked as loaded even when files failed, so later panels do not try them again and repeat
    // the console messages. A failed picture stays null, and RenderFrame skips it.
    pictures.SetLoaded();
    return failed;
}

void TRenderImage::FreePanelButtonBitmaps()
{
    SharedPictures().Free();
}

bool TRenderImage::PanelButtonBitmapsLoaded() { return SharedPictures().Loaded(); }

const QImage& TRenderImage::PanelPicture(int picture)
{
    return SharedPictures().Picture(picture);
}

// ---- TRenderImage ------------------------------------------------------------------------------

TRenderImage::TRenderImage(QWidget* parent, TQelUnitType model)
    : QWidget(parent), m_model(model), m_canvas(PanelWidth, PanelHeight, QImage::Format_RGB32)
{
    setObjectName(QStringLiteral("FrontPanel"));
    if (!PanelButtonBitmapsLoaded())
        LoadPanelButtonBitmaps();
    m_background = LoadPicture(BackgroundPictureFile(model));
    // QImage leaves a new buffer uninitialised, so the canvas needs defined pixels before the
    // first RenderFrame.
    m_canvas.fill(Qt::black);
    setGeometry(PanelLeft, PanelTop, PanelWidth, PanelHeight);
    // Without tracking, Qt sends move events only while a button is held, and the hover pictures
    // would not follow the pointer.
    setMouseTracking(true);
}

TRenderImage::~TRenderImage()
{
    // When the panel has a parent, the buttons are children of that parent, so Qt would not delete
    // them with the panel. If the parent deleted them first, the QPointers are already null and
    // nothing happens.
    HideApplyButtons();
}

void TRenderImage::SetAudioAlarm(TRenderBtnAlarmType value)
{
    if (value == m_audioAlarm)
        return;
    m_audioAlarm = value;
    Repaint();
}

void TRenderImage::SetConnectionAlarm(TRenderBtnAlarmType value)
{
    if (value == m_connectionAlarm)
        return;
    m_connectionAlarm = value;
    Repaint();
}

void TRenderImage::SetUnitFirmware(const QByteArray& text)
{
    if (text == m_unitFirmware)
        return;
    m_unitFirmware = text;
    Repaint();
}

void TRenderImage::SetViewActive(bool value)
{
    // Stored before Repaint, which tests it. Switching on draws everything set in the meantime;
    // switching off keeps the last frame in the canvas but stops paintEvent from copying it.
    m_viewActive = value;
    Repaint();
}

void TRenderImage::SetCardStatus(const std::array<TDLite::TDLite_Card_Status, TDLite::CardSlots>& table)
{
    // Does not repaint; the new bytes appear with the next RenderFrame.
    m_cardStatus = table;
}

// ---- Apply and revert buttons ---------------------------------------------------------------

void TRenderImage::SetApplyHandlers(TSlotStandardEvent revert, TSlotStandardEvent apply)
{
    m_revertHandler = std::move(revert);
    m_applyHandler = std::move(apply);
}

void TRenderImage::ShowApplyButtons()
{
    if (ApplyButtonsShown())
        return;
    // The buttons stand above the panel, where its own children would be clipped, so they go into
    // its parent.
    QWidget* host = parentWidget() ? parentWidget() : this;
    m_applyButton = new TRenderImage_Button(true, host);
    // The handler is copied into the button, so a later SetApplyHandlers does not reach a pair
    // that is already up.
    m_applyButton->OnMouseDown = m_applyHandler;
    m_revertButton = new TRenderImage_Button(false, host);
    m_revertButton->OnMouseDown = m_revertHandler;
    // The revert button's right edge lines up with the panel's; both stand
    // 12 pixels above it.
    const QPoint origin = host == this ? QPoint(0, 0) : pos();
    // With the panel at (63, 450) and buttons of 100 x 24, revert starts at 63 + 900 - 100 = 863,
    // apply at 863 - 120 = 743, and both tops are at 450 - 36 = 414.
    const int revertLeft = origin.x() + PanelWidth - m_revertButton->width();
    const int applyLeft = revertLeft - (m_applyButton->width() + 20);
    const int top = origin.y() - (m_applyButton->height() + 12);
    m_applyButton->move(applyLeft, top);
    m_revertButton->move(revertLeft, top);
    m_applyButton->show();
    m_revertButton->show();
}

void TRenderImage::HideApplyButtons()
{
    // Deleting a button clears its QPointer, so ApplyButtonsShown turns false and the next
    // ShowApplyButtons builds a new pair.
    delete m_applyButton.data();
    delete m_revertButton.data();
}

// ---- Tiles and the mouse -------------------------------------------------------------------

void TRenderImage::SetSelectedTile(int slot)
{
    if (slot == m_selected)
        return;
    m_selected = slot;
    Repaint();
}

void TRenderImage::SelectSystemTile()
{
    // The handler runs first and may set a selection of its own; tile 9 is written afterwards and
    // wins, whatever the handler answers.
    if (OnTileSelection)
        OnTileSelection(9);
    m_selected = 9;
    Repaint();
}

QRect TRenderImage::TileRect(int slot)
{
    const TTile* tile = TileOf(slot);
    return tile ? QRect(QPoint(tile->Left, tile->Top), QPoint(tile->Right, tile->Bottom)) : QRect();
}

int TRenderImage::TileAt(int x, int y)
{
    // A point on a border is outside.
    for (const TTile& t : Tiles)
        if (x > t.Left && x < t.Right && y > t.Top && y < t.Bottom)
            return t.Slot;
    return 0;
}

bool TRenderImage::MouseMove(int x, int y)
{
    const int hovered = TileAt(x, y);
    // Moves within one tile end here, so the panel is redrawn only when the pointer enters or
    // leaves a tile.
    if (hovered == m_hovered)
        return false;
    m_hovered = hovered;
    Repaint();
    return true;
}

void TRenderImage::MouseDown(int x, int y, bool leftButton)
{
    if (!leftButton)
        return;
    const int tile = TileAt(x, y);
    if (tile != 0 && OnTileSelection)
        OnTileSelection(tile);
}

void TRenderImage::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseDown(at.x(), at.y(), event->button() == Qt::LeftButton);
}

void TRenderImage::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    MouseMove(at.x(), at.y());
}

void TRenderImage::leaveEvent(QEvent*)
{
    // No move event follows once the pointer is outside, so the hover picture has to be taken back
    // here.
    if (m_hovered == 0)
        return;
    m_hovered = 0;
    Repaint();
}

// ---- Painting ----------------------------------------------------------------------------------

void TRenderImage::Repaint()
{
    if (!m_viewActive)
        return;
    // The frame is finished before update(), which only queues a paint event; several changes in a
    // row may end in one copy to the screen.
    RenderFrame();
    update();
}

void TRenderImage::paintEvent(QPaintEvent*)
{
    if (!m_viewActive)
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, m_canvas);
}

void TRenderImage::RenderFrame()
{
    if (!m_viewActive)
        return;
    QPainter p(&m_canvas);
    const auto picture = [](int which) -> const QImage& { return PanelPicture(which); };

    // 1. The empty panel.
    if (m_background.isNull())
        m_canvas.fill(QColor(0x30, 0x30, 0x30));
    else
        p.drawImage(QRect(0, 0, PanelWidth, PanelHeight), m_background);

    // 2. Level meters: status bytes 5 and 6 of the audio slot, a nibble each.
    const TDLite::TDLite_Card_Status& audio = m_cardStatus[TDLite::AudioSlot];
    // The low nibble comes first: byte 5 = 0x3F gives level 15 on the first meter and 3 on the
    // second. Level 0 draws nothing. Segment 1 has its top at 76, segment 15 at 76 - 4 * 14 = 20.
    const int levels[4] = { audio[5] & 0x0F, audio[5] >> 4, audio[6] & 0x0F, audio[6] >> 4 };
    for (int m = 0; m < 4; ++m)
        for (int i = 1; i <= levels[m]; ++i) {
            const QImage& bar = picture(i == RedSegment ? ppLevelRed : ppLevelGreen);
            if (!bar.isNull())
                p.drawImage(QRect(MeterXs[m], MeterBottomTop - SegmentPitch * (i - 1), SegmentWidth, SegmentHeight),
                    bar, QRect(0, 0, 7, 2));
        }

    // 3..7. The tiles, each with the white frame while selected.
    const auto drawTile = [&](int slot, const QImage& image) {
        // The slot must be one of Tiles; the calls below pass 9, 1, 8 and 6.
        const TTile* tile = TileOf(slot);
        if (!image.isNull())
            p.drawImage(TileBox(*tile), image);
        if (m_selected != slot)
            return;
        p.setPen(QPen(Qt::white, 2));
        // The line starts one pixel left of the corner and ends one pixel above it, so the ends of
        // the 2-pixel strokes close the corner.
        const QPoint frame[5] = { { tile->Left - 1, tile->Top }, { tile->Right, tile->Top },
            { tile->Right, tile->Bottom - 1 }, { tile->Left, tile->Bottom - 1 }, { tile->Left, tile->Top - 1 } };
        p.drawPolyline(frame, 5);
    };
    const auto alarmed = [&](int slot, TRenderBtnAlarmType alarm, int normal, int hovered, int warning, int alarmPicture) {
        // Hovering changes the picture only in the OK state; a warning or alarm picture stays as
        // it is under the pointer.
        switch (alarm) {
        case TDLite::raOK: drawTile(slot, picture(m_hovered == slot ? hovered : normal)); break;
        case TDLite::raWarning: drawTile(slot, picture(warning)); break;
        case TDLite::raAlarm: drawTile(slot, picture(alarmPicture)); break;
        default: drawTile(slot, QImage()); break; // the background shows
        }
    };
    drawTile(9, picture(m_hovered == 9 ? ppMcuSelected : ppMcu));
    alarmed(1, m_audioAlarm, ppAudio, ppAudioSelected, ppAudioWarning, ppAudioAlarm);
    alarmed(8, m_connectionAlarm, ppIP, ppIPSelected, ppIPWarning, ppIPAlarm);
    drawTile(6, picture(m_hovered == 6 ? ppAuxSelected : ppAux));

    // 8. The LEDs, while the system-control record is there.
    if (const TDLite_MCU_Configuration* mcu = McuRecord ? McuRecord() : nullptr) {
        // Both LEDs need the record, even where the bit comes from the card status, as it does for
        // the green one and for the extended red one.
        const bool red = UseExtendedLedStatus ? (m_cardStatus[TDLite::McuSlot][4] & 0x04) != 0
                                              : (mcu->PanelLedFlags & 0x01) != 0;
        if (red && !picture(ppRedLed).isNull())
            p.drawImage(805, 70, picture(ppRedLed));
        if ((m_cardStatus[TDLite::IPSlot][4] & 0x02) != 0 && !picture(ppGreenLed).isNull())
            p.drawImage(805, 42, picture(ppGreenLed));
    }

    // 9. The firmware version, right-aligned at (191, 79).
    QFont font = p.font();
    font.setPointSize(7);
    p.setFont(font);
    p.setPen(Qt::white);
    const QString firmware = QString::fromLatin1(m_unitFirmware);
    // The text's own width sets its left edge: 40 pixels of text run from 151 to 191.
    const int width = p.fontMetrics().horizontalAdvance(firmware);
    p.drawText(QRect(191 - width, 79, width, p.fontMetrics().height()), Qt::AlignRight | Qt::AlignTop, firmware);
}

} // namespace DunmoreLite
