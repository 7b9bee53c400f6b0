/*
 * Shows one row of contribution cards and joins it to its holder, which keeps the cards and the
 * scroll state. Button clicks go to the holder; it answers through hooks that the constructor
 * installs, and these add or remove tiles, scroll the panel and enable the buttons. m_tiles holds
 * one tile pointer per position, null where there is no tile. Hooks that may already be set by
 * someone else are only filled when empty, and a flag records each such case so that the
 * destructor clears just what this widget installed.
 */
#include "kova_window/tsa/TSA_Holder_Widget.h"

#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "kova_window/tsa/TSA_Contribution_Object_Selection_Form.h"
#include "kova_window/tsa/TSA_Contribution_Tiles.h"
#include "kova_window/tsa/TSA_IP2E1Bridge_Config_Form.h"
#include "kova_window/tsa/TSA_CrossConnection_Form.h"
#include "kova_window/tsa/TSA_DropAndInsert_Form.h"
#include "ui/widgets/Modal_Loop.h"

#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

using namespace tsa;

namespace {
const QColor Face(64, 64, 64);

// A button with the picture of the graphics folder, or a text when the
// picture is not there.
QToolButton* MakeButton(QWidget* parent, const QString& picture, const QString& fallback)
{
    auto* button = new QToolButton(parent);
    const QString path = QDir(GetGraphicsFolder()).filePath(picture);
    if (QFileInfo::exists(path)) {
        // A scroll picture is cut only when it is wider than tall: 32 x 16 becomes the left 16 x
        // 16, while a square picture is used whole.
        QPixmap pixmap(path);
        // Two glyphs side by side: the first is the enabled one.
        if (picture.startsWith(QLatin1String("Scroll")) && pixmap.width() > pixmap.height())
            pixmap = pixmap.copy(0, 0, pixmap.width() / 2, pixmap.height());
        button->setIcon(QIcon(pixmap));
    } else {
        button->setText(fallback);
    }
    return button;
}
} // namespace

// Builds the children first, then installs the hooks, and lays out and fills the row last, because
// the layout and the hook targets use the buttons, the panel and the watermark.
TTSA_Holder_Widget::TTSA_Holder_Widget(TTSA_Contribution_Holder& holder, QWidget* parent)
    : QWidget(parent), m_holder(holder)
{
    const bool transmit = holder.Contribution_Holder_Mode() == cmTransmit;
    setObjectName(transmit ? QStringLiteral("Transmit_Holder") : QStringLiteral("Receive_Holder"));
    setGeometry(TTSA_Master::StripLeft, transmit ? TTSA_Master::TransmitTop : TTSA_Master::ReceiveTop,
        TTSA_Master::StripWidth, TTSA_Master::HolderHeight);

    m_scrollBox = new QScrollArea(this);
    m_scrollBox->setObjectName(QStringLiteral("ScrollBox"));
    m_scrollBox->setFrameShape(QFrame::NoFrame);
    // The bars are hidden but still do the work: ApplyScroll moves the panel by setting the
    // horizontal bar's value.
    m_scrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Made without a parent because setWidget below hands the panel to the scroll area, which then
    // deletes it.
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("CardPanel"));
    m_panel->setAutoFillBackground(true);
    QPalette palette = m_panel->palette();
    palette.setColor(QPalette::Window, Face);
    m_panel->setPalette(palette);
    m_scrollBox->setWidget(m_panel);
    // The watermark is made before the tiles, and later siblings are stacked on top, so cards
    // cover it.
    m_watermark = new QLabel(transmit ? QStringLiteral("T R A N S M I T") : QStringLiteral("R E C E I V E"), m_panel);
    m_watermark->setObjectName(QStringLiteral("Watermark"));
    m_watermark->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    QFont mark(QStringLiteral("Tahoma"));
    mark.setPointSize(60);
    mark.setBold(true);
    m_watermark->setFont(mark);
    m_watermark->setStyleSheet(QStringLiteral("color: rgb(48, 48, 48);"));

    m_scrollLeft = MakeButton(this, QStringLiteral("Scroll Left.bmp"), QStringLiteral("<"));
    m_scrollLeft->setObjectName(QStringLiteral("ScrollLeft"));
    m_scrollRight = MakeButton(this, QStringLiteral("Scroll Right.bmp"), QStringLiteral(">"));
    m_scrollRight->setObjectName(QStringLiteral("ScrollRight"));
    connect(m_scrollLeft, &QToolButton::clicked, this, [this] { m_holder.ScrollLeftClick(); });
    connect(m_scrollRight, &QToolButton::clicked, this, [this] { m_holder.ScrollRightClick(); });
    // Without these buttons m_add and m_remove stay null, so callers of AddButton and RemoveButton
    // must test the result.
    if (holder.HasAddRemoveButtons()) {
        m_add = MakeButton(this, QStringLiteral("Add Contribution Card Icon - 12x12.bmp"), QStringLiteral("+"));
        m_add->setObjectName(QStringLiteral("AddCard"));
        m_add->setGeometry(10, 25, 18, 18);
        m_add->setToolTip(QStringLiteral("Add a contribution card (ie. Audio, Aux Data, X.21, etc.)"));
        m_remove = MakeButton(this, QStringLiteral("Remove Contribution Card Icon - 12x12.bmp"), QStringLiteral("-"));
        m_remove->setObjectName(QStringLiteral("RemoveCard"));
        m_remove->setGeometry(10, 58, 18, 18);
        m_remove->setToolTip(QStringLiteral("Remove currently selected contribution card"));
        connect(m_add, &QToolButton::clicked, this, [this] { m_holder.AddCardButtonClick(); });
        connect(m_remove, &QToolButton::clicked, this, [this] { m_holder.RemoveCardButtonClick(); });
    }

    // The hooks capture this widget, so the destructor has to empty them before the holder can
    // call again.
    m_holder.OnCardAdded = [this](int position) { AddTile(position); };
    m_holder.OnCardRemoved = [this](int position) { RemoveTile(position); };
    m_holder.OnScrolled = [this] { ApplyScroll(); };
    m_holder.OnScrollStep = [] { platform::TWaitHelper::ProcessMessages(); };
    m_holder.OnScrollButtons = [this] { UpdateButtons(); };
    if (!m_holder.ShowError) {
        m_ownsShowError = true;
        // ShowBox is read when an error comes up, not here, so it can be set after construction.
        m_holder.ShowError = [this](const QByteArray& text) {
            if (ShowBox)
                ShowBox(QMessageBox::Critical, QString::fromLatin1(text), QMessageBox::Ok);
            else
                ShowMessageBox(this, QMessageBox::Critical, QStringLiteral("Error"), QString::fromLatin1(text));
        };
    }
    // The add button asks the selection dialog.
    if (!m_holder.ChooseContribution) {
        m_ownsChooseContribution = true;
        m_holder.ChooseContribution = [this](TTSA_Contribution_Holder& row) {
            return TTSA_Contribution_Object_Selection_Form::ChooseFor(row, this, ShowBox);
        };
    }
    // A card being added gets the dialogs of its kind, with this row's boxes.
    m_holder.PrepareCard = [this](TTSA_Contribution_Card& card) { PrepareBridgeCard(card, this, ShowBox); };
    // A new drop-and-insert or cross connection asks for its time slots; their refusals are boxes.
    if (!m_holder.PickTimeSlots) {
        // One flag stands for both hooks of this block: whoever sets PickTimeSlots beforehand
        // keeps its own ShowInformation as well.
        m_ownsPickTimeSlots = true;
        m_holder.PickTimeSlots = [this](uint8_t kind) {
            return kind == ckDropAndInsert ? TTSA_DropAndInsert_Form::PickFor(this)
                                           : TTSA_CrossConnection_Form::PickFor(this);
        };
        m_holder.ShowInformation = [this](const QByteArray& text) {
            if (ShowBox)
                ShowBox(QMessageBox::Information, QString::fromLatin1(text), QMessageBox::Ok);
            else
                ShowMessageBox(this, QMessageBox::Information, QStringLiteral("Information"), QString::fromLatin1(text));
        };
    }
    // Qt holds back the resize event of a hidden widget until it is shown, so the layout is run by
    // hand to give the holder its VisibleWidth now. The handler does not use its argument, so null
    // is fine. It comes before SyncTiles because scrolling needs the panel and the box at their
    // sizes.
    resizeEvent(nullptr);
    SyncTiles();
}

// Cuts the holder's links to this widget before anything is torn down, so that no hook can reach a
// dead tile or button. Hooks found already set at construction are left in place for their owner.
TTSA_Holder_Widget::~TTSA_Holder_Widget()
{
    m_holder.OnCardAdded = nullptr;
    m_holder.OnCardRemoved = nullptr;
    m_holder.OnScrolled = nullptr;
    m_holder.OnScrollStep = nullptr;
    m_holder.OnScrollButtons = nullptr;
    m_holder.PrepareCard = nullptr;
    if (m_ownsShowError)
        m_holder.ShowError = nullptr;
    if (m_ownsChooseContribution)
        m_holder.ChooseContribution = nullptr;
    if (m_ownsPickTimeSlots) {
        m_holder.PickTimeSlots = nullptr;
        m_holder.ShowInformation = nullptr;
    }
    // The tiles are children of the panel; deleting them here takes them out of it, so the panel
    // does not delete them again.
    for (TTSA_Card_Tile* tile : m_tiles)
        delete tile;
}

// A position outside 0 to Positions - 1 gives nullptr, as does a position without a tile; the test
// comes before the cast, which would turn -1 into a huge index.
TTSA_Card_Tile* TTSA_Holder_Widget::TileAt(int position) const
{
    return position >= 0 && position < TTSA_Contribution_Holder::Positions ? m_tiles[size_t(position)] : nullptr;
}

// Compares card addresses, so a tile stays when its position still holds the same card object and
// is replaced when another object stands there. It can be called repeatedly: positions that
// already match are not touched.
void TTSA_Holder_Widget::SyncTiles()
{
    for (int p = 0; p < TTSA_Contribution_Holder::Positions; ++p) {
        TTSA_Contribution_Card* card = m_holder.CardAt(p);
        if (m_tiles[size_t(p)] && (!card || &m_tiles[size_t(p)]->Card() != card))
            RemoveTile(p);
        if (card && !m_tiles[size_t(p)])
            AddTile(p);
    }
    ApplyScroll();
    UpdateButtons();
}

void TTSA_Holder_Widget::AddTile(int position)
{
    // Any tile still at this position goes first, so it is not leaked and the entry is null when
    // the position turns out to have no card.
    RemoveTile(position);
    TTSA_Contribution_Card* card = m_holder.CardAt(position);
    if (!card)
        return;
    // Each card class gets its own tile (the audio card its setting lists, ...).
    TTSA_Card_Tile* tile = MakeCardTile(*card, m_panel);
    // Qt keeps a child hidden when it is added to a parent that is already visible, so it must be
    // shown explicitly.
    tile->show();
    m_tiles[size_t(position)] = tile;
}

// Deleting null does nothing, so an empty position is fine; the entry is then cleared so that
// TileAt never returns a deleted tile. The position itself is not checked here and must be in
// range.
void TTSA_Holder_Widget::RemoveTile(int position)
{
    delete m_tiles[size_t(position)];
    m_tiles[size_t(position)] = nullptr;
}

void TTSA_Holder_Widget::ApplyScroll()
{
    // The holder counts scrolling as a negative offset. At -200 the bar goes to 200 and the panel
    // slides left by that much, while the watermark moves to x 200 inside the panel and so stands
    // still in the view.
    m_scrollBox->horizontalScrollBar()->setValue(-m_holder.ScrollOffset);
    m_watermark->move(-m_holder.ScrollOffset, 0);
}

void TTSA_Holder_Widget::UpdateButtons()
{
    m_scrollLeft->setEnabled(m_holder.ScrollLeftEnabled());
    m_scrollRight->setEnabled(m_holder.ScrollRightEnabled());
}

// Fits the scroll box between the two scroll buttons and reports its width to the holder.
void TTSA_Holder_Widget::resizeEvent(QResizeEvent*)
{
    // The box shows whole card places only, as the integer division drops the rest: with a pitch
    // of 100, a width of 1000 gives 935 / 100 = 9 places and a box of 900. A widget too narrow for
    // one place gets a box of width 0.
    const int boxWidth = std::max(0, (width() - 65) / TTSA_Contribution_Holder::Pitch) * TTSA_Contribution_Holder::Pitch;
    m_scrollBox->setGeometry(53, 2, boxWidth, std::max(0, height() - 4));
    m_panel->resize(TTSA_Contribution_Holder::PanelWidth, m_scrollBox->height());
    m_watermark->setGeometry(-m_holder.ScrollOffset, 0, boxWidth, m_scrollBox->height());
    m_scrollLeft->setGeometry(35, 2, 17, std::max(0, height() - 4));
    m_scrollRight->setGeometry(53 + boxWidth, 2, 17, std::max(0, height() - 4));
    // The new width is stored before the holder works out its buttons, so that they are not judged
    // by the old one.
    m_holder.VisibleWidth = boxWidth;
    m_holder.UpdateScrollButtons();
}

void TTSA_Holder_Widget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Face);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Qt::black);
    // The black edges are drawn after the white ones and take the two corners they share, top
    // right and bottom left.
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
}
