/*
 * Keeps a small button at the top right of a form and turns its presses and releases into signals
 * that carry the form. The button watches the form's events and places itself again on each resize
 * or show. Buttons of one group find each other among the form's direct children and pass notices
 * that put the others up or copy the all-up setting. The down state kept here is separate from the
 * base class's own, so the two are set together.
 */
#include "ui/widgets/Title_Button.h"
#include "ui/pictures/Program_Pictures.h"

#include <QEvent>
#include <QHelpEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QPixmap>
#include <QLayout>
#include <QToolTip>

const char* const TTitleButton::PrintTipText = "Print current screen";

TTitleButton::TTitleButton(QWidget* form) : QToolButton(form), m_form(form)
{
    setObjectName(QStringLiteral("TitleButton1"));
    setAutoRaise(false);
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(StandardWidth() - 6, StandardWidth() - 6));
    // Lets eventFilter see the form's resize and show events. The form is used here and later
    // without a check, so it must not be null.
    form->installEventFilter(this);
    Place();
}

// The classic caption-button width.
int TTitleButton::StandardWidth()
{
    return 18;
}

void TTitleButton::SetButtonWidth(int width)
{
    m_width = qMax(0, width);
    Place();
}

void TTitleButton::SetPosition(int position)
{
    if (position <= 0)
        return;
    m_position = position;
    Place();
}

QRect TTitleButton::ButtonRect() const
{
    const int width = m_width > 0 ? m_width : StandardWidth();
    // Never past the right edge of the client area.
    const int position = qMax(m_position > 0 ? m_position : width + 1, width + 1);
    const int height = StandardWidth() - 2;
    // On a form 400 wide, position 20 with the standard width 18 puts the left edge at 380.
    // Position 0 counts as 19, which leaves one pixel free at the right.
    return QRect(m_form->width() - position, 1, width, height);
}

void TTitleButton::Place()
{
    setGeometry(ButtonRect());
    raise();
    // The button keeps a strip of its own at the top, as a caption bar
    // would: the form's controls start below it.
    if (QLayout* layout = m_form->layout()) {
        QMargins margins = layout->contentsMargins();
        const int below = ButtonRect().bottom() + 3;
        // The margin is only ever raised, so repeated calls do not add up. The standard rectangle
        // ends at row 16, which asks for a top margin of 19. A layout given to the form later is
        // adjusted at the next resize or show.
        if (margins.top() < below) {
            margins.setTop(below);
            layout->setContentsMargins(margins);
        }
    }
}

bool TTitleButton::eventFilter(QObject* watched, QEvent* e)
{
    if (watched == m_form && (e->type() == QEvent::Resize || e->type() == QEvent::Show))
        Place();
    return QToolButton::eventFilter(watched, e);
}

bool TTitleButton::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::ToolTip: {
        // A blank tip shows nothing; after a click the tip waits until the
        // pointer has left the button.
        if (!m_tipText.trimmed().isEmpty() && !m_hintSuppressed)
            QToolTip::showText(static_cast<QHelpEvent*>(e)->globalPos(), m_tipText, this);
        else
            QToolTip::hideText();
        return true;
    }
    case QEvent::Leave:
        m_hintSuppressed = false;
        QToolTip::hideText();
        break;
    default:
        break;
    }
    return QToolButton::event(e);
}

void TTitleButton::mousePressEvent(QMouseEvent* e)
{
    QToolTip::hideText();
    if (e->button() == Qt::LeftButton && hitButton(e->position().toPoint())) {
        m_form->activateWindow();
        // The base class handles the press before the signal, so receivers already find the button
        // down.
        QToolButton::mousePressEvent(e);
        emit MouseDown(m_form);
        return;
    }
    QToolButton::mousePressEvent(e);
}

void TTitleButton::mouseMoveEvent(QMouseEvent* e)
{
    QToolButton::mouseMoveEvent(e);
    // Receivers get the position in form coordinates, while the test below is made in the button's
    // own, with one pixel to spare on each side.
    const QPoint p = mapTo(m_form, e->position().toPoint());
    if (rect().adjusted(-1, -1, 1, 1).contains(e->position().toPoint()))
        emit MouseMove(m_form, p.x(), p.y());
}

void TTitleButton::mouseReleaseEvent(QMouseEvent* e)
{
    if (e->button() != Qt::LeftButton) {
        QToolButton::mouseReleaseEvent(e);
        return;
    }
    QToolTip::hideText();
    m_hintSuppressed = true;
    // Has to be read before the base class handles the release, which clears the down state.
    const bool click = isDown() && hitButton(e->position().toPoint());
    // The base class puts the button up; a click then tells its group.
    QToolButton::mouseReleaseEvent(e);
    if (click && m_groupIndex != 0)
        GroupNotice(0);
    m_down = false;
    update();
    if (click)
        emit MouseUp(m_form);
}

void TTitleButton::SetDown(bool down)
{
    if (down == m_down)
        return;
    if (m_groupIndex == 0)
        m_down = false;
    else
        m_down = m_allowAllUp ? down : true;
    setDown(m_down);
    GroupNotice(0);
}

void TTitleButton::SetAllowAllUp(bool allow)
{
    if (m_groupIndex == 0)
        return;
    m_allowAllUp = allow;
    GroupNotice(1);
}

void TTitleButton::SetGroupIndex(int group)
{
    if (group < 0)
        return;
    // Numbers above 65534 count as 0, no group. Leaving a group also clears the down and all-up
    // states, which only grouped buttons keep.
    m_groupIndex = group > 65534 ? 0 : group;
    if (m_groupIndex == 0) {
        m_allowAllUp = false;
        m_down = false;
        setDown(false);
    }
    // The newcomer's all-up setting is copied to the other members, not theirs to it.
    GroupNotice(2);
}

void TTitleButton::GroupNotice(int reason)
{
    if (m_groupIndex == 0)
        return;
    for (TTitleButton* other : m_form->findChildren<TTitleButton*>(Qt::FindDirectChildrenOnly))
        if (other != this && other->m_groupIndex == m_groupIndex)
            other->GroupNoticed(this, reason);
}

// Only reason 0, a click or SetDown, puts this button up; any reason copies the sender's all-up
// setting. No notice is sent on from here, so members cannot call each other in a circle.
void TTitleButton::GroupNoticed(TTitleButton* sender, int reason)
{
    if (reason == 0 && m_down) {
        m_down = false;
        setDown(false);
        update();
    }
    m_allowAllUp = sender->m_allowAllUp;
}

TTitleButton* AddPrintButton(QWidget* form, std::function<bool(QWidget*)> print)
{
    auto* button = new TTitleButton(form);
    button->SetTipText(QString::fromLatin1(TTitleButton::PrintTipText));
    button->setAccessibleName(button->TipText());
    button->setIcon(QIcon(QPixmap::fromImage(PrinterPicture())));
    // Every print button: the standard width, its left edge 20 pixels in
    // from the window's right edge.
    button->SetPosition(PrintButtonPosition);
    // The group has to come first: SetAllowAllUp does nothing while the group index is 0.
    button->SetGroupIndex(1);
    button->SetAllowAllUp(true);
    // With the form as context, the connection ends when the form is destroyed. An empty print
    // function makes a click do nothing, and the result of a print is not used.
    QObject::connect(button, &TTitleButton::MouseUp, form, [print = std::move(print)](QWidget* owner) {
        if (print)
            print(owner);
    });
    return button;
}
