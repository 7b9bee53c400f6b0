#pragma once
// The geometry check of the window tests: a window is readable when no
// visible control overlaps a visible sibling, none sticks out of its parent
// and no caption is wider than its control (a label that shows its
// mnemonic marker for want of a buddy counts as a cut caption, a tool
// button's caption counts where the button draws it, beside the arrow of a
// drop-down menu, and an edit box's text counts as cut when the box shows
// it scrolled, its first characters out of sight). LayoutOffenders lists what breaks that, one line
// per offender naming the controls by their path of object names (class
// names where a control has none); WalkPages shows every page of every page
// control in turn, choosing its tab on the tab bar, and collects the
// offenders of each, with the tabs the choice left out of reach
// (UnreachableTabs).
#include <QStringList>
#include <Qt>
#include <functional>

class QTabWidget;
class QWidget;

// The offenders of the visible controls under Root (Root itself is not
// checked against its own parent).
QStringList LayoutOffenders(QWidget* root);

// The tree and table views under Root with a cell whose text is cut short
// ("Au..."), the first such cell of each: a column narrower than its values;
// and the lists with an item cut short or cut off by the list's edge.
QStringList ElidedCells(QWidget* root);

// The visible captioned buttons under Root (check boxes, radio buttons,
// push buttons) lower than their caption's text: rows laid out in less
// room than they need, drawn over each other.
QStringList SqueezedButtons(QWidget* root);

// What holds Window's size: Window itself held to a fixed width or height
// or to a maximum size, or a widget of it with a layout held so (a panel
// of fixed height); one line for each, empty when nothing does. The
// window sweep walks the windows that have one.
QStringList HeldSizes(QWidget* window);

// The visible widgets under Root, Root too, that are smaller than their
// layout needs (its least size, less than which the layout squeezes what
// it lays out below their own least size): a size held too small for
// the rows.
QStringList SqueezedLayouts(QWidget* root);

// The tabs of Pages, after its current tab was chosen, that are neither on
// the strip nor brought there by pressing the scroll arrow toward them
// (the arrows are pressed); a page control that is not the program's own
// is an offender itself. After every arrow press the bar's tabs are laid
// out again, as a polled page's changing captions lay them out: an arrow
// that leaves the strip where it was, or a strip that goes back after the
// relayout, is an offender too.
QStringList UnreachableTabs(QTabWidget* pages);

// The roads that, from Pages' current tab, choose a hidden or disabled tab
// or show its page: the keys and wheel turns on its bar (Left, Right, Home,
// End, Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown, Ctrl+PageUp, the wheel up
// and down), and aimed at each hidden or disabled tab its press through
// the accessibility interface (a press it offers is an offender too), its
// caption's mnemonic and code's setCurrentIndex. The current tab is chosen
// again after each.
QStringList HiddenPagesChosen(QTabWidget* pages);

// A caption's mnemonic (Alt and its marked letter) pressed as the window
// system delivers a key to To's window: the shortcuts are tried first.
// False when the caption marks no letter.
bool PressMnemonic(QWidget* to, const QString& caption);

// A key pressed and released on To, as the keyboard sends it to the focus.
void PressKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// Key pressed with Ctrl held, as the keyboard sends it: Ctrl goes down, the
// key is pressed and released, Ctrl comes up (the stock work area's window
// cycling switches on Ctrl's release).
void CtrlChord(QWidget* to, int key, Qt::KeyboardModifiers modifiers = Qt::ControlModifier);
// One notch of the mouse wheel over To's centre (Up: away from the user).
void TurnWheel(QWidget* to, bool up);

// Shows every page of every page control under Root, nested ones too, and
// runs Check on each view (first the view as it stands); the offenders
// Check answers, each once. The pages shown before are shown again at the
// end. Settle runs after each page change (the pages' own handlers and
// timers get their turn there).
QStringList WalkPages(QWidget* root, const std::function<QStringList()>& check,
    const std::function<void()>& settle = {});

// A control's path of names under its window, for the offenders' lines.
QString ControlPath(const QWidget* widget);
