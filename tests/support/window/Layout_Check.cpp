/*
 * Measures the widgets of a shown window and returns one line of text for each thing that does not
 * fit, such as a cut caption, an overlap, an elided cell, a squeezed layout or a tab that cannot
 * be reached. The single checks look at the window as it stands, so pages that are not chosen go
 * unmeasured. WalkPages closes that gap: it chooses the visible tabs one after another, nested
 * page controls included, and runs the caller's check at each stop. There it also tries the tab
 * strip's arrows, keys, wheel, mnemonics and accessible actions. These trials send real events, so
 * the chosen tab has to be put back before the walk goes down into its page.
 */
#include "Layout_Check.h"

#include "ui/widgets/Page_Control.h"
#include "ui/widgets/Text_Fit.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QWindow>
#include <QWheelEvent>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QListView>
#include <QMdiArea>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QStyleOptionToolButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QToolBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>

// QtGui's entry for a key as the window system delivers it (shortcuts are
// tried first); Qt's own test library presses keys through it.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
    const QString& text = QString(), bool autorep = false, ushort count = 1);

namespace {

// Controls whose own children are their inner parts (the edit of a spin
// box, the extension button of a tool bar), checked by their owner.
bool Composite(const QWidget* w)
{
    // The classes given by name are matched through the meta-object chain, which also finds
    // subclasses and needs no header of the modules they come from. A plain scroll area is absent
    // from the list, so its contents are still walked.
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const QComboBox*>(w)
        || qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QLineEdit*>(w)
        || qobject_cast<const QTabBar*>(w) || qobject_cast<const QAbstractSlider*>(w)
        || qobject_cast<const QProgressBar*>(w) || qobject_cast<const QMenuBar*>(w)
        || qobject_cast<const QToolBar*>(w) || qobject_cast<const QAbstractItemView*>(w)
        || w->inherits("QTextEdit") || w->inherits("QPlainTextEdit") || w->inherits("QCalendarWidget")
        || w->inherits("QWebEngineView") || w->inherits("QChartView");
}

// A plain frame with nothing in it is a drawn shape (a bevel, the box that
// marks a chosen row, a highlight the mouse goes through): it lies over
// other controls by design.
bool Decoration(const QWidget* w)
{
    const auto* frame = qobject_cast<const QFrame*>(w);
    // The exact class is compared because QLabel and the scroll areas derive from QFrame too; a
    // cast alone would excuse overlapping captions. A frame without a shape counts only if the
    // mouse goes through it, and one child widget of any kind makes it a container.
    return frame && frame->metaObject() == &QFrame::staticMetaObject
        && (frame->frameShape() != QFrame::NoFrame || frame->testAttribute(Qt::WA_TransparentForMouseEvents))
        && frame->findChildren<QWidget*>(Qt::FindDirectChildrenOnly).isEmpty();
}

// Names a widget for a report. Qt's internal "qt_" names give way to the class name, and a caption
// is added, cut to 40 characters, so an unnamed label reading Port becomes: QLabel "Port".
QString Name(const QWidget* w)
{
    QString name = w->objectName();
    if (name.isEmpty() || name.startsWith(QLatin1String("qt_")))
        name = QString::fromLatin1(w->metaObject()->className());
    if (const auto* label = qobject_cast<const QLabel*>(w); label && !label->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    else if (const auto* button = qobject_cast<const QAbstractButton*>(w); button && !button->text().isEmpty())
        name += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    return name;
}

QString Rect(const QRect& r)
{
    return QStringLiteral("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

// A plain-text caption with a mnemonic marker ("&P") but no buddy: the
// label shows the ampersand itself.
bool ShowsMnemonicMarker(const QLabel* label)
{
    // With a buddy the ampersand is taken as a mnemonic and not drawn, and in rich text it starts
    // an entity, so neither case can show a stray marker.
    if (label->buddy() || label->textFormat() == Qt::RichText
        || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text())))
        return false;
    const QString text = label->text();
    // The loop stops one short of the end because a marker needs a character after it. "&Port" is
    // caught at its first character, "A & B" passes because a space follows, and "R&&D" passes
    // because the pair is stepped over as one escaped ampersand.
    for (int i = 0; i + 1 < text.size(); ++i) {
        if (text[i] != QLatin1Char('&'))
            continue;
        if (text[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        if (text[i + 1].isLetterOrNumber())
            return true;
    }
    return false;
}

// A tool button whose caption is drawn (no picture, or the caption beside
// or under it) narrower than the caption; a button that drops a menu down
// draws its arrow in its right corner, so its centred caption needs the
// arrow's room on both sides and four pixels of edge clear of it.
QString CutToolButtonCaption(const QToolButton* tool)
{
    if (tool->text().isEmpty() || tool->arrowType() != Qt::NoArrow)
        return {};
    const bool picture = !tool->icon().isNull();
    Qt::ToolButtonStyle look = tool->toolButtonStyle();
    // The button may leave its look to the style; the hint turns that into a concrete look,
    // without which the comparisons below would not match what is drawn.
    if (look == Qt::ToolButtonFollowStyle)
        look = Qt::ToolButtonStyle(tool->style()->styleHint(QStyle::SH_ToolButtonStyle, nullptr, tool));
    if (picture && look == Qt::ToolButtonIconOnly)
        return {};
    const int text = tool->fontMetrics().horizontalAdvance(StripMnemonic(tool->text()));
    int need = text + 4;
    if (picture && look == Qt::ToolButtonTextBesideIcon)
        need += tool->iconSize().width() + 4;
    // A button in MenuButtonPopup mode has a separate part for its arrow and keeps the simpler
    // sum. For the others the need is set afresh: a 40 pixel caption with a 12 pixel arrow needs
    // 40 + 2 * 7 + 8 = 62.
    if (tool->menu() && tool->popupMode() != QToolButton::MenuButtonPopup) {
        QStyleOptionToolButton option;
        option.initFrom(tool);
        const int arrow = tool->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, &option, tool);
        need = text + 2 * qMax(2, arrow - 5) + 8;
    }
    if (need > tool->width())
        return QStringLiteral("caption needs %1, has %2").arg(need).arg(tool->width());
    return {};
}

// An edit box whose text is shown scrolled: its first characters out of
// sight (QLineEdit::setText leaves the cursor at the end of the text, and
// the box scrolls to it).
QString EditScrolledFromStart(const QLineEdit* edit)
{
    // The displayed text is measured and not the stored one, since a password box draws other
    // characters. Right-aligned and centred boxes are left out because their text does not start
    // at the left edge, which the sum below relies on.
    const QString shown = edit->displayText();
    if (shown.isEmpty() || edit->alignment().testFlag(Qt::AlignRight) || edit->alignment().testFlag(Qt::AlignHCenter))
        return {};
    // Where the text starts unscrolled: inside the frame, the text margins
    // and the box's own two pixels.
    QStyleOptionFrame option;
    option.initFrom(edit);
    option.rect = edit->rect();
    option.lineWidth = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, edit) : 0;
    const QRect contents = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
    const int start = contents.left() + edit->textMargins().left() + 2;
    // The cursor's rectangle starts 5 pixels left of the cursor.
    const int cursor = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().left() + 5;
    // Unscrolled, the cursor would stand at the start plus the width of the text before it;
    // whatever is missing from that is the scroll. With a start of 4, 200 pixels before the cursor
    // and the cursor seen at 104, the text is 100 pixels out of sight.
    const int before = edit->fontMetrics().horizontalAdvance(shown.left(edit->cursorPosition()));
    const int scrolled = start + before - cursor;
    // One pixel is let through for rounding, as the font's advance and the cursor's place are
    // worked out separately.
    if (scrolled > 1)
        return QStringLiteral("text \"%1\" shown %2 pixels scrolled: its start is out of sight")
            .arg(shown.left(40))
            .arg(scrolled);
    return {};
}

// A caption wider or taller than the room its control gives it.
QString CutCaption(const QWidget* w)
{
    // Labels are dealt with completely here and return. One that shows a picture has no caption to
    // measure.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        if (label->text().isEmpty() || !label->pixmap().isNull())
            return {};
        if (ShowsMnemonicMarker(label))
            return QStringLiteral("shows its mnemonic marker: the caption has no buddy");
        // A wrapped label has no single needed width, so it is not judged here; its height for a
        // given width comes into SqueezedLayouts through the layout.
        if (label->wordWrap())
            return {};
        QSize need;
        // Markup has to be laid out to know its size, since measuring the source would count the
        // tags. The document's own margin is set to zero because it would otherwise be added to
        // the need.
        if (Qt::mightBeRichText(label->text()) && label->textFormat() != Qt::PlainText) {
            QTextDocument doc;
            doc.setDefaultFont(label->font());
            doc.setDocumentMargin(0);
            doc.setHtml(label->text());
            need = doc.size().toSize();
        } else {
            // The marker takes no room when a buddy makes it a mnemonic; without a buddy the text
            // is measured as it stands.
            const QString text = label->buddy() ? StripMnemonic(label->text()) : label->text();
            need = label->fontMetrics().boundingRect(QRect(), Qt::AlignLeft | Qt::TextExpandTabs, text).size();
        }
        const QRect room = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
            -label->margin());
        // A pixel of slack for rounding of the font's measures.
        if (need.width() > room.width() + 1 || need.height() > room.height() + 2)
            return QStringLiteral("text needs %1x%2, has %3x%4")
                .arg(need.width())
                .arg(need.height())
                .arg(room.width())
                .arg(room.height());
        return {};
    }
    // This must come before the general button test: a QToolButton is a QAbstractButton as well
    // and would be measured there without regard to its button style or menu arrow.
    if (const auto* tool = qobject_cast<const QToolButton*>(w))
        return CutToolButtonCaption(tool);
    if (const auto* edit = qobject_cast<const QLineEdit*>(w))
        return EditScrolledFromStart(edit);
    if (const auto* button = qobject_cast<const QAbstractButton*>(w)) {
        if (button->text().isEmpty())
            return {};
        int need = 0;
        // A push button's size hint holds the style's padding, which may shrink without cutting
        // anything, so its caption and icon are added up instead. Check boxes and radio buttons
        // need room for their indicator, which their hint includes; two pixels less than the hint
        // still pass.
        if (qobject_cast<const QPushButton*>(w)) {
            need = button->fontMetrics().horizontalAdvance(StripMnemonic(button->text())) + 4;
            if (!button->icon().isNull())
                need += button->iconSize().width() + 4;
        } else {
            need = button->sizeHint().width() - 2;
        }
        if (need > button->width())
            return QStringLiteral("caption needs %1, has %2").arg(need).arg(button->width());
    }
    return {};
}

// The first item of a list whose text is cut short or cut off by the list's
// edge: narrower in sight than the list's own hint for it.
QString ElidedListItem(const QListView* list)
{
    const QAbstractItemModel* model = list->model();
    if (!model)
        return {};
    const QModelIndex root = list->rootIndex();
    // At most 50 rows are looked at, which bounds the work on long lists; a fault that first
    // occurs further down is not reported.
    const int rows = qMin(model->rowCount(root), 50);
    for (int r = 0; r < rows; ++r) {
        if (list->isRowHidden(r))
            continue;
        const QModelIndex index = model->index(r, list->modelColumn(), root);
        const QString text = index.data(Qt::DisplayRole).toString();
        // Clipping to the viewport makes an item that runs past the right edge count as narrower,
        // so it is reported. An item scrolled wholly out of sight becomes empty and is skipped.
        const QRect item = list->visualRect(index).intersected(list->viewport()->rect());
        if (text.isEmpty() || item.isEmpty())
            continue;
        const int need = list->sizeHintForIndex(index).width();
        if (need > item.width() + 1)
            return QStringLiteral("item \"%1\" (row %2) needs %3, has %4").arg(text.left(40)).arg(r).arg(need).arg(item.width());
    }
    return {};
}

// The first cell of a tree or table view whose text is cut short ("Au..."):
// narrower than the view's own hint for it.
QString ElidedCell(const QWidget* w)
{
    const auto* view = qobject_cast<const QAbstractItemView*>(w);
    const auto* tree = qobject_cast<const QTreeView*>(w);
    const auto* table = qobject_cast<const QTableView*>(w);
    // A list in icon mode does not go this way and, being neither tree nor table, ends with an
    // empty result at the next test.
    if (const auto* list = qobject_cast<const QListView*>(w); list && list->viewMode() == QListView::ListMode)
        return ElidedListItem(list);
    if (!view || (!tree && !table) || !view->model() || view->textElideMode() == Qt::ElideNone)
        return {};
    const QAbstractItemModel* model = view->model();
    const QModelIndex root = view->rootIndex();
    // The first rows tell: a column too narrow for them is too narrow.
    const int rows = qMin(model->rowCount(root), 50);
    // Columns are the outer loop and the first cut cell ends the search, so a view gives at most
    // one line, for its leftmost faulty column in model order.
    for (int c = 0; c < model->columnCount(root); ++c) {
        if (tree ? tree->isColumnHidden(c) : table->isColumnHidden(c))
            continue;
        for (int r = 0; r < rows; ++r) {
            const QModelIndex index = model->index(r, c, root);
            const QString text = index.data(Qt::DisplayRole).toString();
            const QRect cell = view->visualRect(index);
            if (text.isEmpty() || cell.isEmpty())
                continue;
            // Unlike a list item, the cell is not clipped to the viewport: a column scrolled
            // partly out of sight is judged by its full width. For a need of 80, a width of 79
            // passes and 78 is reported.
            const int need = view->sizeHintForIndex(index).width();
            if (need > cell.width() + 1)
                return QStringLiteral("cell \"%1\" (row %2, column %3) needs %4, has %5")
                    .arg(text.left(40))
                    .arg(r)
                    .arg(c)
                    .arg(need)
                    .arg(cell.width());
        }
    }
    return {};
}

// Checks the visible children of one widget against it and against each other, then goes down into
// each child. The parent itself is not judged, and lines are appended to the list in the order of
// the walk.
void Check(const QWidget* parent, QStringList& out)
{
    // Child windows such as dialogs are dropped because their geometry is in screen coordinates
    // and cannot be compared with the parent's. Hidden children are dropped as well, which is why
    // pages not chosen are missed.
    QList<const QWidget*> shown;
    for (const QObject* o : parent->children()) {
        const auto* w = qobject_cast<const QWidget*>(o);
        if (w && !w->isWindow() && w->isVisible())
            shown << w;
    }
    // The parent is the viewport of a scroll area. Its contents may reach beyond it by design,
    // since scrolling brings them in, so they are not reported as cut.
    const bool scrolled = parent->parentWidget()
        && qobject_cast<const QAbstractScrollArea*>(parent->parentWidget())
        && static_cast<const QAbstractScrollArea*>(parent->parentWidget())->viewport() == parent;
    // Subwindows of an MDI area may lie over each other, so overlap is not tested among them;
    // their contents are still walked.
    const bool mdi = scrolled && qobject_cast<const QMdiArea*>(parent->parentWidget());
    for (int i = 0; i < shown.size(); ++i) {
        const QWidget* w = shown[i];
        const QRect g = w->geometry();
        // A widget with an empty geometry draws nothing and is let through, even when it lies
        // outside the parent.
        if (!scrolled && !parent->rect().contains(g) && !g.isEmpty())
            out << QStringLiteral("%1 %2 is cut by its parent %3").arg(ControlPath(w), Rect(g), Rect(parent->rect()));
        if (const QString cut = CutCaption(w); !cut.isEmpty())
            out << QStringLiteral("%1 %2: %3").arg(ControlPath(w), Rect(g), cut);
        // Buttons that do not fit on a tool bar are moved behind Qt's own extension button, which
        // is found by its internal object name. Its being visible is the sign that some are
        // hidden.
        if (const auto* bar = qobject_cast<const QToolBar*>(w)) {
            const auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
            if (more && more->isVisible())
                out << QStringLiteral("%1 hides buttons behind its extension button").arg(ControlPath(w));
        }
        // Starting at the next sibling reports each pair once. Controls that merely touch do not
        // overlap: one covering x 0 to 9 and one starting at 10 share no pixel.
        if (!mdi && !Decoration(w))
            for (int j = i + 1; j < shown.size(); ++j)
                if (!Decoration(shown[j]) && g.intersects(shown[j]->geometry()))
                    out << QStringLiteral("%1 %2 overlaps %3 %4")
                               .arg(ControlPath(w), Rect(g), Name(shown[j]), Rect(shown[j]->geometry()));
        if (!Composite(w))
            Check(w, out);
    }
}

// The page control that holds W most closely inside Scope (null: none).
const QTabWidget* OwnerPages(const QWidget* w, const QWidget* scope)
{
    // The search stops at the scope, so a page control outside it, such as the one whose page is
    // being walked, is not taken as an owner.
    for (const QWidget* p = w->parentWidget(); p && p != scope; p = p->parentWidget())
        if (const auto* pages = qobject_cast<const QTabWidget*>(p))
            return pages;
    return nullptr;
}

// Chooses the visible tabs of each page control under the scope in turn and calls Each at every
// one. The scope itself is not among its own children, so a page control passed as the scope is
// not walked.
void Walk(QWidget* scope, QSet<QTabWidget*>& done, const std::function<void(QTabWidget*)>& each)
{
    for (QTabWidget* pages : scope->findChildren<QTabWidget*>()) {
        // A nested page control is left to the inner call, made when its page is up. A control
        // that is not visible is passed over without being marked as done, so a later call can
        // still take it.
        if (done.contains(pages) || !pages->isVisible() || OwnerPages(pages, scope))
            continue;
        done.insert(pages);
        // The index is kept so that the control ends on the page it began with; otherwise the
        // checks that follow would see a window changed by the walk.
        const int kept = pages->currentIndex();
        for (int i = 0; i < pages->count(); ++i) {
            if (!pages->isTabVisible(i))
                continue;
            // Chosen on the tab bar, as a click chooses it.
            pages->tabBar()->setCurrentIndex(i);
            // Each runs before the nested controls are walked, so it sees the page with their
            // initial tabs. It must leave this page chosen, as the inner walk skips controls that
            // are not visible.
            each(pages);
            Walk(pages->widget(i), done, each);
        }
        pages->setCurrentIndex(kept);
    }
}

} // namespace

// Builds the path from the widget up to its window, which is left out. An unnamed label reading
// Port inside a box named Lines gives: Lines/QLabel "Port". For a window the path is empty, so
// callers that may report one use its class name.
QString ControlPath(const QWidget* widget)
{
    QStringList names;
    for (const QWidget* w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        // Unnamed containers add nothing to a path but length.
        if (w == widget || !w->objectName().isEmpty())
            names.prepend(Name(w));
    }
    return names.join(QLatin1Char('/'));
}

// Visibility needs the ancestors shown too, so a null root, or one not yet shown, gives an empty
// list just as a faultless one does. The root must be shown before the result means anything.
QStringList LayoutOffenders(QWidget* root)
{
    QStringList out;
    if (root && root->isVisible())
        Check(root, out);
    return out;
}

// Looks at the visible views below the root wherever they sit; a root that is itself a view is not
// examined.
QStringList ElidedCells(QWidget* root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    for (const QAbstractItemView* view : root->findChildren<QAbstractItemView*>())
        if (view->isVisible())
            if (const QString cut = ElidedCell(view); !cut.isEmpty())
                out << QStringLiteral("%1 %2: %3").arg(ControlPath(view), Rect(view->geometry()), cut);
    return out;
}

// Complements the caption check made by LayoutOffenders, which measures a button's width but not
// its height. A caption 17 pixels high in a button of 16 is reported; tool buttons are left out.
QStringList SqueezedButtons(QWidget* root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisible() || button->text().isEmpty() || qobject_cast<const QToolButton*>(button))
            continue;
        const int height = button->fontMetrics().height();
        if (height > button->height())
            out << QStringLiteral("%1 %2: caption needs %3 high, has %4")
                       .arg(ControlPath(button), Rect(button->geometry()))
                       .arg(height)
                       .arg(button->height());
    }
    return out;
}

namespace {

// What holds W's size, or empty: a fixed width or height, or a maximum.
QString HeldSize(const QWidget* w)
{
    // Equal minimum and maximum mean the size is fixed in that direction, as setFixedWidth(300)
    // leaves both at 300.
    QStringList held;
    const bool width = w->minimumWidth() == w->maximumWidth();
    const bool height = w->minimumHeight() == w->maximumHeight();
    if (width && height)
        held << QStringLiteral("fixed at %1 x %2").arg(w->minimumWidth()).arg(w->minimumHeight());
    else if (width)
        held << QStringLiteral("fixed at %1 wide").arg(w->minimumWidth());
    else if (height)
        held << QStringLiteral("fixed at %1 high").arg(w->minimumHeight());
    // QWIDGETSIZE_MAX is Qt's default and stands for no limit. A maximum is mentioned only when
    // neither direction is fixed, so a limit beside a fixed width is not listed.
    if (!width && !height && (w->maximumWidth() < QWIDGETSIZE_MAX || w->maximumHeight() < QWIDGETSIZE_MAX))
        held << QStringLiteral("at most %1 x %2").arg(w->maximumWidth()).arg(w->maximumHeight());
    return held.join(QLatin1String(", "));
}

// Calls Each on the visible widgets under Root that are not inner parts
// of a control (the check's own rule, Composite), Root first.
void EachShown(QWidget* root, const std::function<void(QWidget*)>& each)
{
    // The call comes before the Composite test, so a spin box or tree is visited itself while its
    // inner parts are not. The root's own visibility is not tested here and is up to the caller.
    each(root);
    if (Composite(root))
        return;
    for (QObject* o : root->children())
        if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow() && w->isVisible())
            EachShown(w, each);
}

} // namespace

// Works from the size limits and not from geometry, so unlike the other checks it does not need
// the window to be shown.
QStringList HeldSizes(QWidget* window)
{
    QStringList out;
    if (!window)
        return out;
    const QString own = HeldSize(window);
    const bool fixed
        = window->minimumWidth() == window->maximumWidth() || window->minimumHeight() == window->maximumHeight();
    // A window with a fixed direction is reported whether or not it has a layout; one with just a
    // maximum only if a layout manages its contents.
    if (!own.isEmpty() && (fixed || window->layout()))
        out << QStringLiteral("%1: %2").arg(QString::fromLatin1(window->metaObject()->className()), own);
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // Widgets without a layout are passed over, so a button or edit box of fixed size is not
        // reported; the check is for containers that keep their layout from growing.
        if (w->isWindow() || !w->layout() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        // The inner parts of a control (its scroll bars' holders) are the
        // control's own.
        bool inner = false;
        // Every ancestor below the window is looked at, since an inner part may sit several levels
        // inside its control.
        for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            inner = inner || Composite(p) || p->objectName().startsWith(QLatin1String("qt_"));
        if (inner)
            continue;
        if (const QString held = HeldSize(w); !held.isEmpty())
            out << QStringLiteral("%1: %2").arg(ControlPath(w), held);
    }
    return out;
}

QStringList SqueezedLayouts(QWidget* root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    EachShown(root, [&out, root](QWidget* w) {
        const QLayout* layout = w->layout();
        // A disabled layout does not place its widgets, so its minimum says nothing about the room
        // they have.
        if (!layout || !layout->isEnabled())
            return;
        QSize need = layout->totalMinimumSize();
        // Wrapped text needs more height the narrower it is, so the height is asked for at the
        // present width. A label that takes one line at 300 pixels may need three at 100.
        if (layout->hasHeightForWidth())
            need.setHeight(layout->totalMinimumHeightForWidth(w->width()));
        if (w->width() < need.width() || w->height() < need.height())
            out << QStringLiteral("%1 %2 is %3 x %4, its layout needs at least %5 x %6")
                       .arg(w == root ? QString::fromLatin1(w->metaObject()->className()) : ControlPath(w),
                           Rect(w->geometry()))
                       .arg(w->width())
                       .arg(w->height())
                       .arg(need.width())
                       .arg(need.height());
    });
    return out;
}

namespace {

// Lays the bar's tabs out again, as a polled page does when it sets a
// caption, and lets the deferred work of the paint and resize run.
void Relayout(QTabBar* bar)
{
    // With no current tab the index is -1 and the caption step is left out; the resize and repaint
    // still run.
    const int current = bar->currentIndex();
    if (current >= 0)
        bar->setTabText(current, bar->tabText(current));
    // Qt sends no resize event when the size stays the same, so one is made by hand to run the
    // bar's handler.
    QResizeEvent resize(bar->size(), bar->size());
    QApplication::sendEvent(bar, &resize);
    bar->repaint();
    QApplication::processEvents();
}

} // namespace

// Tests that the chosen tab is on the strip and that the arrows can bring in each other visible
// tab. The strip is not scrolled back between tabs, so each search starts where the last one
// ended.
QStringList UnreachableTabs(QTabWidget* pages)
{
    QStringList out;
    auto* bar = qobject_cast<TPageTabBar*>(pages->tabBar());
    if (!bar) {
        out << QStringLiteral("%1 is not the program's page control").arg(ControlPath(pages));
        return out;
    }
    // A hidden bar has no strip to scroll, so it is not held against the control.
    if (!bar->isVisible())
        return out;
    const int chosen = pages->currentIndex();
    // The whole tab has to lie on the strip; one that is partly in view counts as off it.
    const auto onStrip = [bar](int index) { return bar->StripRect().contains(bar->TabRect(index)); };
    if (!onStrip(chosen))
        out << QStringLiteral("%1: the chosen tab \"%2\" is off the strip").arg(ControlPath(pages), pages->tabText(chosen));
    for (int i = 0; i < pages->count(); ++i) {
        if (i == chosen || !pages->isTabVisible(i))
            continue;
        // The arrow toward the tab, pressed until the tab is on the strip
        // (each press brings at least one more tab in, and the strip stays
        // there through a relayout).
        for (int press = 0; press <= pages->count() && !onStrip(i); ++press) {
            // A tab reaching past the strip's right edge needs the right arrow, any other the
            // left. With a strip from 0 to 199, a tab from 180 to 259 ends beyond 199 and takes
            // the right one.
            const bool right = bar->TabRect(i).right() > bar->StripRect().right();
            QToolButton* arrow = bar->ScrollArrow(right);
            if (!arrow->isVisible() || !arrow->isEnabled())
                break;
            // The tab's left edge is read before the click, after it and after a relayout. 220,
            // 140, 140 is a good press; 220, 220 means the arrow did nothing; 220, 140, 220 means
            // the relayout undid it. The last two end the presses for this tab.
            const int before = bar->TabRect(i).left();
            arrow->click();
            const int moved = bar->TabRect(i).left();
            Relayout(bar);
            const int after = bar->TabRect(i).left();
            if (moved == before || after != moved) {
                out << QStringLiteral("%1: after \"%2\" was chosen, the %3 arrow %4")
                           .arg(ControlPath(pages), pages->tabText(chosen), right ? QStringLiteral("right") : QStringLiteral("left"),
                               moved == before ? QStringLiteral("does not move the strip")
                                               : QStringLiteral("moves the strip, which a relayout moves back"));
                break;
            }
        }
        if (!onStrip(i))
            out << QStringLiteral("%1: after \"%2\" was chosen, tab \"%3\" is off the strip and no arrow brings it")
                       .arg(ControlPath(pages), pages->tabText(chosen), pages->tabText(i));
    }
    return out;
}

// The events go straight to the widget and are handled before this returns. Shortcuts are not
// tried on this road; PressMnemonic is the one that goes through the window for them.
void PressKey(QWidget* to, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers);
    QApplication::sendEvent(to, &release);
}

// Ctrl's own press carries no modifier and its release carries Ctrl, as the state from before each
// event is given. The modifiers for the key between them are passed on unchanged, so Ctrl has to
// be among them if the receiver looks for it.
void CtrlChord(QWidget* to, int key, Qt::KeyboardModifiers modifiers)
{
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    QApplication::sendEvent(to, &down);
    PressKey(to, key, modifiers);
    QKeyEvent up(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(to, &up);
}

void TurnWheel(QWidget* to, bool up)
{
    // A wheel event needs the position in both widget and global coordinates. 120 is one notch of
    // an ordinary wheel, positive when turned away from the user.
    const QPointF centre = QRectF(to->rect()).center();
    QWheelEvent wheel(centre, to->mapToGlobal(centre), QPoint(), QPoint(0, up ? 120 : -120), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    QApplication::sendEvent(to, &wheel);
}

// Tries the ways a user, an assistive tool or the program could choose a tab and reports those
// that land on a hidden or disabled one. General inputs come first, then the ways that aim at one
// tab.
QStringList HiddenPagesChosen(QTabWidget* pages)
{
    QStringList out;
    QTabBar* bar = pages->tabBar();
    if (!bar->isVisible())
        return out;
    const int chosen = pages->currentIndex();
    // Each input is a name for the report and the action itself. Shift+Tab reaches a Qt widget as
    // Key_Backtab, so the backward chord sends that key and not Key_Tab.
    const struct {
        const char* Name;
        std::function<void()> Press;
    } inputs[] = {
        {"Left", [bar] { PressKey(bar, Qt::Key_Left); }},
        {"Right", [bar] { PressKey(bar, Qt::Key_Right); }},
        {"Home", [bar] { PressKey(bar, Qt::Key_Home); }},
        {"End", [bar] { PressKey(bar, Qt::Key_End); }},
        {"Ctrl+Tab", [bar] { PressKey(bar, Qt::Key_Tab, Qt::ControlModifier); }},
        {"Ctrl+Shift+Tab", [bar] { PressKey(bar, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier); }},
        {"Ctrl+PageDown", [bar] { PressKey(bar, Qt::Key_PageDown, Qt::ControlModifier); }},
        {"Ctrl+PageUp", [bar] { PressKey(bar, Qt::Key_PageUp, Qt::ControlModifier); }},
        {"the wheel up", [bar] { TurnWheel(bar, true); }},
        {"the wheel down", [bar] { TurnWheel(bar, false); }},
    };
    // A wrapped bar leaves the wheel to the page.
    const auto* own = qobject_cast<const TPageTabBar*>(bar);
    const bool wheel = !own || own->Rows() == TTabRows::Scroll;
    for (const auto& input : inputs) {
        if (!wheel && QByteArray(input.Name).startsWith("the wheel"))
            continue;
        input.Press();
        const int now = pages->currentIndex();
        // An index of -1 means no page is chosen and is not a fault here. Landing on another
        // usable tab is fine, as is staying put.
        if (now >= 0 && (!pages->isTabVisible(now) || !pages->isTabEnabled(now)))
            out << QStringLiteral("%1: from \"%2\", %3 chooses the %4 tab \"%5\"")
                       .arg(ControlPath(pages), pages->tabText(chosen), QLatin1String(input.Name),
                           pages->isTabVisible(now) ? QStringLiteral("disabled") : QStringLiteral("hidden"), pages->tabText(now));
        // Going back makes every input start from the same tab; otherwise a result would depend on
        // the inputs tried before it.
        if (pages->currentIndex() != chosen)
            bar->setCurrentIndex(chosen);
    }
    // The roads aimed at one tab.
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(bar);
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->isTabVisible(i) && pages->isTabEnabled(i))
            continue;
        const QString kind = pages->isTabVisible(i) ? QStringLiteral("disabled") : QStringLiteral("hidden");
        const QString tab = QStringLiteral("%1: from \"%2\", the %3 tab \"%4\"")
                                .arg(ControlPath(pages), pages->tabText(chosen), kind, pages->tabText(i));
        QWidget* page = pages->widget(i);
        // Three signs are tested because they can disagree: the index, the current widget, and the
        // page being visible although the index says otherwise. The chosen tab is then restored
        // for the next attempt.
        const auto chose = [&](const char* road) {
            const int now = pages->currentIndex();
            if (now == i || pages->currentWidget() == page || page->isVisible())
                out << QStringLiteral("%1 is chosen by %2").arg(tab, QLatin1String(road));
            if (now != chosen)
                bar->setCurrentIndex(chosen);
        };
        // The bar's accessible children are taken in tab order, so child i stands for tab i.
        // Without an accessible interface these trials are skipped and the others still run.
        QAccessibleInterface* item = list ? list->child(i) : nullptr;
        if (QAccessibleActionInterface* actions = item ? item->actionInterface() : nullptr) {
            // Offering the action and obeying it are separate faults: a tab may list a press that
            // does nothing, or leave it unlisted and still react. The press is therefore tried
            // either way.
            if (actions->actionNames().contains(QAccessibleActionInterface::pressAction()))
                out << QStringLiteral("%1 offers a press to assistive tools").arg(tab);
            actions->doAction(QAccessibleActionInterface::pressAction());
            chose("its accessible press");
        }
        // A disabled tab may be shown to assistive tools as it is on screen; a hidden one has to
        // be marked invisible.
        if (!pages->isTabVisible(i) && item && !item->state().invisible)
            out << QStringLiteral("%1 shows to assistive tools").arg(tab);
        if (PressMnemonic(bar, pages->tabText(i)))
            chose("its mnemonic");
        // The program's own call is tried as well, so a control that lets it show a hidden or
        // disabled page is reported too.
        pages->setCurrentIndex(i);
        chose("setCurrentIndex");
    }
    return out;
}

// Returns whether the keys were sent, not whether anything reacted. It is false for a caption
// without a marker and for a window that has no native handle yet.
bool PressMnemonic(QWidget* to, const QString& caption)
{
    const QKeySequence mnemonic = QKeySequence::mnemonic(caption);
    QWindow* window = to->window()->windowHandle();
    if (mnemonic.isEmpty() || !window)
        return false;
    // The mnemonic of "&Port" is Alt+P. A letter's key code is its capital's character code, so
    // the text sent with it is made lower case, as typing without Shift gives.
    const int key = mnemonic[0].key();
    const QString text = QString(QChar(key)).toLower();
    qt_handleKeyEvent(window, QEvent::KeyPress, key, Qt::AltModifier, text);
    qt_handleKeyEvent(window, QEvent::KeyRelease, key, Qt::AltModifier, text);
    return true;
}

// Returns the distinct lines in the order first found. Lines are compared as whole text, so a
// fault whose numbers differ from one page to another is listed more than once.
QStringList WalkPages(QWidget* root, const std::function<QStringList()>& check, const std::function<void()>& settle)
{
    QStringList found;
    auto collect = [&] {
        // Settling comes before each check so that pending layout work can finish before anything
        // is measured. It may be left empty; the check itself must be callable.
        if (settle)
            settle();
        for (const QString& line : check())
            if (!found.contains(line))
                found << line;
    };
    // The window is checked once as it stands, which also covers a window without page controls.
    collect();
    QSet<QTabWidget*> done;
    // The callback runs with a page just chosen. The caller's check comes first, while the page is
    // untouched, and the tab trials follow because they scroll the strip and switch pages.
    Walk(root, done, [&](QTabWidget* pages) {
        collect();
        for (const QString& line : UnreachableTabs(pages) + HiddenPagesChosen(pages))
            if (!found.contains(line))
                found << line;
    });
    return found;
}
