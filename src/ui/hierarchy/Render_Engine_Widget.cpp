/*
 * Shows a THierarchy_Nodes model in a widget. Mouse events go to the model with button and
 * modifiers translated, the model's OnRepaint queues a paint, and the paint event draws the
 * model's paint plan on m_canvas and copies that to the screen. The constructor wires these
 * callbacks and the tick timer; the destructor unhooks them, because a model passed in can outlive
 * the widget. The last part fills the shared BranchUi() hooks with message boxes, dialogs and the
 * branch menu.
 */
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "ui/widgets/Modal_Loop.h"

#include "hierarchy/Branch_Object.h"
#include "settings/KCS_Global.h"
#include "base/Unit_Factory.h"
#include "ui/hierarchy/Unit_Popup_Menu.h"

#include <QApplication>
#include <QImageReader>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Every button other than right and middle counts as left, the extra side buttons included.
TMouseButton ButtonOf(Qt::MouseButton button)
{
    switch (button) {
    case Qt::RightButton: return mbRight;
    case Qt::MiddleButton: return mbMiddle;
    default: return mbLeft;
    }
}

// The modifiers combine as bits: Ctrl+Shift gives ssShift | ssCtrl. ssDouble is not set here;
// mouseDoubleClickEvent adds it.
int ShiftOf(const QMouseEvent* event)
{
    int shift = 0;
    const Qt::KeyboardModifiers m = event->modifiers();
    if (m & Qt::ShiftModifier)
        shift |= ssShift;
    if (m & Qt::AltModifier)
        shift |= ssAlt;
    if (m & Qt::ControlModifier)
        shift |= ssCtrl;
    return shift;
}

} // namespace

// m_ownModel must stay declared before m_model in the class: members are initialised in
// declaration order, and m_model may take its pointer from m_ownModel.
THierarchical_Render_Engine::THierarchical_Render_Engine(THierarchy_Nodes* model, QWidget* owner)
    : QWidget(owner)
    , m_ownModel(model ? nullptr : std::make_unique<THierarchy_Nodes>())
    , m_model(model ? model : m_ownModel.get())
{
    // Qt no longer erases the background before a paint, which avoids flicker; PaintCanvas fills
    // in the background colour itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events would arrive only while a button is held.
    setMouseTracking(true);
    EnsureCanvas();
    // The reader is static, so the first widget sets it for all. An unreadable file gives an
    // invalid QSize: width and height become -1 and the result is false.
    if (!TBranchObj::PictureSizeReader)
        TBranchObj::PictureSizeReader = [](const QString& file, int& width, int& height) {
            const QSize size = QImageReader(file).size();
            width = size.width();
            height = size.height();
            return size.isValid();
        };
    // Beep stands for the whole set of hooks: once it is set, a later widget leaves the installed
    // ones alone.
    if (!BranchUi().Beep)
        InstallBranchUi(this);
    InstallUnitMenuUi(this);
    // update() only queues a paint, so several requests in a row end in one paint event.
    m_model->OnRepaint = [this] { update(); };
    m_model->OnErrorMessage = [this](const QByteArray& text) {
        ShowMessageBox(this, QMessageBox::Critical, QApplication::applicationName(), QString::fromLatin1(text));
    };
    // A rate of zero or less falls back to 100 ms; an interval of 0 would make the timer fire on
    // every pass of the event loop.
    m_timer.setInterval(TickRate > 0 ? TickRate : 100);
    connect(&m_timer, &QTimer::timeout, this, [this] { m_model->TimerTick(); });
    m_timer.start();
}

THierarchical_Render_Engine::~THierarchical_Render_Engine()
{
    // The callbacks capture this, so they must be gone before the widget is.
    m_timer.stop();
    m_model->OnRepaint = nullptr;
    m_model->OnErrorMessage = nullptr;
}

void THierarchical_Render_Engine::EnsureCanvas()
{
    // The setters only record a size; the bitmap is reallocated here, at the next paint. A new
    // QImage holds undefined pixels until PaintCanvas fills it.
    if (m_canvas.width() != m_canvasWidth || m_canvas.height() != m_canvasHeight)
        m_canvas = QImage(m_canvasWidth, m_canvasHeight, QImage::Format_RGB32);
}

void THierarchical_Render_Engine::SetCanvasWidth(int value)
{
    // The stored width includes the margin: 1600 becomes 1856. A value of -300 would give -44 and
    // is raised to 1, so the bitmap is never empty.
    m_canvasWidth = std::max(1, value + CanvasMargin);
}

void THierarchical_Render_Engine::SetCanvasHeight(int value)
{
    m_canvasHeight = std::max(1, value + CanvasMargin);
}

void THierarchical_Render_Engine::PaintCanvas()
{
    if (m_model->Loading())
        return;
    EnsureCanvas();
    const QList<THierarchy_Nodes::TPaintStep> steps = m_model->PaintPlan();
    const QWidget* parent = parentWidget() ? parentWidget() : this;
    m_canvas.fill(parent->palette().color(parent->backgroundRole()));
    m_painter.BeginPaint();
    QPainter p(&m_canvas);
    p.setFont(font());
    // Steps are drawn in plan order, so later ones lie over earlier ones. FlushLinks needs the
    // same painter and therefore runs before p goes out of scope.
    for (const THierarchy_Nodes::TPaintStep& step : steps) {
        if (step.Kind == THierarchy_Nodes::TPaintStep::Link)
            m_painter.PaintLink(p, *step.Node, step.LinkParent, step.X, step.Y);
        else
            m_painter.PaintNode(p, *step.Node);
    }
    m_painter.FlushLinks(p);
}

void THierarchical_Render_Engine::paintEvent(QPaintEvent*)
{
    if (m_model->Loading())
        return;
    PaintCanvas();
    QPainter p(this);
    const QWidget* parent = parentWidget() ? parentWidget() : this;
    // Copied unscaled from the top-left corner, with the size taken from the parent rather than
    // from this widget.
    p.drawImage(QPoint(0, 0), m_canvas, QRect(0, 0, parent->width(), parent->height()));
}

void THierarchical_Render_Engine::mousePressEvent(QMouseEvent* event)
{
    // The canvas is drawn at (0, 0) without scaling, so widget coordinates serve as canvas
    // coordinates.
    const QPoint at = event->position().toPoint();
    m_model->NodesMouseDown(ButtonOf(event->button()), ShiftOf(event), at.x(), at.y());
}

void THierarchical_Render_Engine::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_model->NodesMouseMove(ShiftOf(event), at.x(), at.y());
}

void THierarchical_Render_Engine::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    m_model->NodesMouseUp(ButtonOf(event->button()), ShiftOf(event), at.x(), at.y());
}

void THierarchical_Render_Engine::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The double click first, then the press that is part of it.
    const QPoint at = event->position().toPoint();
    m_model->NodesDoubleClick();
    // Qt sends a double click in place of the second press, so the model would miss that press if
    // it were not passed on here.
    m_model->NodesMouseDown(ButtonOf(event->button()), ShiftOf(event) | ssDouble, at.x(), at.y());
}

// ---- The operator side of the branches --------------------------------------------------

#include "ui/hierarchy/Branch_Bitmap_Select_Form.h"
#include "ui/hierarchy/Branch_Position_Adjust_Form.h"

#include <QApplication>
#include <QInputDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>

void InstallBranchUi(QWidget* owner)
{
    // The hooks stay installed after the window is gone; the QPointer then reads as null instead
    // of dangling.
    QPointer<QWidget> window(owner);
    TBranchUi& ui = BranchUi();
    ui.Beep = [] { QApplication::beep(); };
    ui.Message = [window](const QByteArray& text) {
        ShowMessageBox(window, QMessageBox::Information, QApplication::applicationName(), QString::fromLatin1(text));
    };
    ui.Warning = [window](const QByteArray& text) {
        ShowMessageBox(window, QMessageBox::Warning, QApplication::applicationName(), QString::fromLatin1(text));
    };
    ui.Question = [window](const QByteArray& text, const QByteArray& caption) {
        return ShowMessageBox(window, QMessageBox::Question, QString::fromLatin1(caption), QString::fromLatin1(text),
                   QMessageBox::Yes | QMessageBox::No)
            == QMessageBox::Yes;
    };
    ui.InputQuery = [window](const QByteArray& caption, const QByteArray& prompt, QByteArray& value) {
        return InputQueryBox(window, caption, prompt, value);
    };
    // The prefix in chosen is handed to the form and replaced only on acceptance; a cancelled
    // dialog leaves it unchanged.
    ui.ChoosePicturePrefix = [window](TBranchObj* branch, const QStringList& prefixes, QString& chosen) {
        TBranch_Bitmap_Select_Form form(window);
        form.Setup(branch->ShortDescription(), prefixes, chosen);
        if (ExecModal(form) != QDialog::Accepted)
            return false;
        chosen = form.SelectedPrefix();
        return true;
    };
    ui.AdjustPosition = [window](TBranchObj* branch) {
        TBranch_Posiition_Adjust_Form form(window);
        form.AttachBranch(branch);
        ExecModal(form);
        // Detached whatever way the dialog was closed, before the form is destroyed.
        form.DetachBranch();
    };
    ui.PopupMenu = [window](TBranchObj* branch, int x, int y) {
        // The branch can be deleted while the menu is open; the guard then turns the command into
        // a no-op.
        QPointer<TBranchObj> target(branch);
        // Parentless: the menu lives on this stack frame, so the window going
        // under its loop must not free it a second time.
        QMenu menu;
        const QStringList captions = TBranchObj::MenuCaptions();
        // Paired with MenuCaptions() by position, separators not counted: in "A", "-", "B" the
        // caption B runs commands[1]. Captions and commands must keep the same order, with at most
        // six captions besides separators.
        const std::array<void (TBranchObj::*)(), 6> commands {&TBranchObj::MenuBitmapName,
            &TBranchObj::MenuIPBaseAddress, &TBranchObj::MenuRename, &TBranchObj::MenuPlaceLine,
            &TBranchObj::MenuAdjustPosition, &TBranchObj::MenuDelete};
        size_t command = 0;
        for (const QString& caption : captions) {
            if (caption == QLatin1String("-")) {
                menu.addSeparator();
                continue;
            }
            const auto run = commands[command++];
            QObject::connect(menu.addAction(caption), &QAction::triggered, &menu, [target, run] {
                if (target)
                    (target.data()->*run)();
            });
        }
        const QPoint at = window ? window->mapToGlobal(QPoint(x, y)) : QPoint(x, y);
        ExecMenu(menu, at);
    };
}
