/*
 * Runs the window that shows one unit: attaching to it and leaving it, the read-only and lock-out
 * timers, and a set of card panels keyed by id. Showing a panel runs its fills under the unit's
 * loading flag, and later status or configuration arrivals refresh it only while it is on display.
 * The unit pointer may be null, so most paths test it first. RegisterUnitWindow ties this to the
 * registry: it brings a unit's existing window forward, or makes, places, shows and then opens a
 * new one.
 */
#include "ui/unit_window/Unit_Window_Frame.h"

#include "base/Abstract_Qel_Unit.h"
#include "base/Unit_Window_Registry.h"
#include "platform/Wait_Helper.h"
#include "settings/KCS_Global.h"
#include "ui/widgets/Commit_Prompt_Box.h"
#include "ui/widgets/KCS_Global_Widget.h"
#include "ui/widgets/Page_Control.h"
#include "ui/widgets/Wait_Cursor.h"
#include "ui/widgets/Work_Area.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTabWidget>
#include <QTextDocument>
#include <QVBoxLayout>
#include <utility>

TUnit_Window_Frame::TUnit_Window_Frame(TAbstractQelUnit& unit, TUnit_Window_Host host, QWidget* parent)
    : QWidget(parent), m_unitBase(&unit), m_host(std::move(host))
{
    ShowBox = MessageBoxFunction(this);
    ReadOnlyTimer.setInterval(100);
    tmrUnitLockOut.setInterval(100);
    connect(&ReadOnlyTimer, &QTimer::timeout, this, &TUnit_Window_Frame::ReadOnlyTimerTimer);
    connect(&tmrUnitLockOut, &QTimer::timeout, this, &TUnit_Window_Frame::tmrUnitLockOutTimer);
}

TUnit_Window_Frame::~TUnit_Window_Frame() = default;

// The cast gives null both for a unit without a view and for a view of another class;
// RegisterUnitWindow then makes a new window.
TUnit_Window_Frame* TUnit_Window_Frame::OpenFor(const TAbstractQelUnit& unit)
{
    // A family's window is the unit's view from its opening (AttachToUnit)
    // until it leaves the unit (DetachFromUnit).
    return dynamic_cast<TUnit_Window_Frame*>(unit.View());
}

// ---- Opening and closing ------------------------------------------------------------------------

void TUnit_Window_Frame::Open()
{
    if (!m_unitBase)
        return;
    AttachToUnit();
    if (m_host.ShowHierarchyNavigation)
        m_host.ShowHierarchyNavigation(false);
    if (m_host.SetCaption)
        m_host.SetCaption(ViewingCaptionText());
    OpenContents();
}

// Closing comes here twice, from Close() and again from closeEvent; the flag makes the second call
// do nothing. It is set before DetachFromUnit, so a call made from there returns too. With
// restoreMainWindow false, the navigation and caption stay as they are.
void TUnit_Window_Frame::Detach(bool restoreMainWindow)
{
    if (m_detached)
        return;
    m_detached = true;
    if (m_unitBase)
        DetachFromUnit();
    if (!restoreMainWindow)
        return;
    if (m_host.ShowHierarchyNavigation)
        m_host.ShowHierarchyNavigation(true);
    if (m_host.SetCaption)
        m_host.SetCaption(MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild));
}

void TUnit_Window_Frame::Rebind(TAbstractQelUnit& unit)
{
    if (m_unitBase == &unit)
        return;
    // The old unit is left while m_unitBase still points to it; a window already detached does not
    // leave it a second time.
    if (m_unitBase && !m_detached)
        DetachFromUnit();
    m_unitBase = &unit;
    // Cleared so that a later close detaches from the new unit as well.
    m_detached = false;
    AttachToUnit();
    if (m_host.SetCaption)
        m_host.SetCaption(ViewingCaptionText());
}

void TUnit_Window_Frame::ShowWindow()
{
    ShowInFront(this);
}

void TUnit_Window_Frame::Close()
{
    Detach();
    // Inside the work area the frame closes (and frees) the window.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        frame->close();
    else
        close();
}

void TUnit_Window_Frame::closeEvent(QCloseEvent* event)
{
    Detach();
    QWidget::closeEvent(event);
}

void TUnit_Window_Frame::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A show event comes again after each hide and show, but FormShow must run just once.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TUnit_Window_Frame::SetBounds(int left, int top, int width, int height)
{
    QWidget* frame = qobject_cast<QMdiSubWindow*>(parentWidget()) ? parentWidget() : this;
    // Compared before setGeometry, since afterwards the frame already has the new size.
    const bool larger = width > frame->width() || height > frame->height();
    frame->setGeometry(left, top, width, height);
    GrowToMinimumSize();
    if (larger)
        update();
}

void TUnit_Window_Frame::GrowToMinimumSize()
{
    auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget());
    if (!frame)
        return;
    // The minimum size is for the window, so the frame's own borders are added. With a frame of
    // 500x400 whose contents are 496x396 and a minimum of 600x300, need is 604x304 and the frame
    // becomes 604x400: expandedTo takes the larger value per side.
    const QSize need = minimumSize() + (frame->size() - frame->contentsRect().size());
    frame->resize(frame->size().expandedTo(need));
}

bool TUnit_Window_Frame::AskCommitPrompt(const TUnit_Commit_Prompt& prompt)
{
    return ShowCommitPromptBox(prompt, ShowBox);
}

// ---- Read-only view and lock-out ----------------------------------------------------------------

void TUnit_Window_Frame::FormShow()
{
    // A read-only user sees every page but changes nothing: the unit refuses
    // edits and sends, and the input controls stay disabled.
    if (m_unitBase && m_unitBase->UserAccessLevel() == utReadOnly) {
        SetViewReadOnly(true);
        // Other code may enable an input later; the timer disables it again at its next tick, 100
        // ms apart.
        ReadOnlyTimer.start();
        DisableInputControls(this);
    }
}

void TUnit_Window_Frame::ReadOnlyTimerTimer() { DisableInputControls(this); }

void TUnit_Window_Frame::RemoteLockDetected()
{
    // The unit has made its records read-only already; the window follows.
    ReadOnlyTimer.start();
    // The timer serves as a delayed call: the box opens from the event loop, not inside the call
    // that detected the lock.
    tmrUnitLockOut.start();
}

void TUnit_Window_Frame::tmrUnitLockOutTimer()
{
    // Stopped before the box opens, because the box runs its own event loop and further ticks
    // would stack up more boxes.
    tmrUnitLockOut.stop();
    if (!m_unitBase)
        return;
    ShowBox(QMessageBox::Information, LockOutBoxText(m_unitBase->LockedByMachine(), m_unitBase->LockedByUser()),
        QMessageBox::Ok);
}

QString TUnit_Window_Frame::LockOutBoxText(const QByteArray& machine, const QByteArray& user)
{
    if (machine.isEmpty())
        return QString::fromLatin1(LockOutAnonymousText);
    // The names come from an unauthenticated broadcast: each is cut to its
    // field, control characters become "?", and the box shows the text as
    // plain text whatever markup the names hold.
    const auto plain = [](const QByteArray& name, int width) {
        // In Latin-1 one byte is one character, so the cut in bytes is also the cut in characters.
        // A name "PC", line feed, "1" comes out as "PC?1".
        QString text = QString::fromLatin1(name.left(width));
        for (QChar& c : text)
            if (c.unicode() < 0x20 || c.unicode() == 0x7F)
                c = QLatin1Char('?');
        return text;
    };
    // Both names go in with a single replacement, so a "%s" inside the machine name is not taken
    // for the user's place. Machine PC1 and user ann give PC1\ann.
    const QString text = QString::fromLatin1(QByteArray(LockOutText))
                             .replace(QStringLiteral("%s\\%s"),
                                 plain(machine, LockOutMachineChars) + '\\' + plain(user, LockOutUserChars));
    // A message box in its automatic text format guesses rich text with this same test. Only text
    // that passes it is escaped; other text would show the escapes literally.
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

void TUnit_Window_Frame::AddFtpProgressLabel(QLabel* label)
{
    m_ftpLabels.push_back(label);
}

void TUnit_Window_Frame::IdFTPWork(qint64 workCount)
{
    const QString text = QStringLiteral("Uploaded %1 Bytes").arg(workCount);
    // A label deleted since it was added reads as null here and is skipped.
    for (const QPointer<QLabel>& label : m_ftpLabels)
        if (label)
            label->setText(text);
    // The labels repaint while the transfer runs; a progress event raised
    // while the pending messages run only updates the texts.
    if (m_inFtpWork)
        return;
    m_inFtpWork = true;
    platform::TWaitHelper::ProcessMessages();
    m_inFtpWork = false;
}

// ---- Panels -------------------------------------------------------------------------------------

QFrame* TUnit_Window_Frame::MakePanelAt(int id, const char* name, const char* pages, const char* status,
    const QRect& geometry, QWidget* statusPage, bool multiRowTabs)
{
    // Creates the entry for this id when there is none; PanelAt and the panel loops find it from
    // then on.
    TPanel& p = m_panels[id];
    p.Frame = new QFrame(this);
    p.Frame->setObjectName(QString::fromLatin1(name));
    p.Frame->setFrameShape(QFrame::StyledPanel);
    p.Frame->setGeometry(geometry);
    auto* layout = new QVBoxLayout(p.Frame);
    layout->setContentsMargins(2, 2, 2, 2);
    p.Pages = new TPageControl(p.Frame, multiRowTabs ? TTabRows::Wrap : TTabRows::Scroll);
    p.Pages->setObjectName(QString::fromLatin1(pages));
    layout->addWidget(p.Pages);
    p.Status = statusPage ? statusPage : new QWidget;
    p.Status->setObjectName(QString::fromLatin1(status));
    // A status page passed in may bring its own layout, and a widget can hold only one.
    if (!p.Status->layout())
        new QVBoxLayout(p.Status);
    p.Pages->addTab(p.Status, QStringLiteral("Status"));
    p.Frame->hide();
    return p.Frame;
}

TUnit_Window_Frame::TPanel& TUnit_Window_Frame::PanelAt(int id)
{
    return m_panels[id];
}

// An unknown id answers a shared empty panel, whereas the non-const overload adds an entry to the
// map.
const TUnit_Window_Frame::TPanel& TUnit_Window_Frame::PanelAt(int id) const
{
    static const TPanel none;
    const auto it = m_panels.find(id);
    return it == m_panels.end() ? none : it->second;
}

// MakePanelAt must have run for this id, as it creates Pages.
void TUnit_Window_Frame::AddPageAt(int id, QWidget* page, const QString& title)
{
    PanelAt(id).Pages->addTab(page, title);
}

bool TUnit_Window_Frame::VisiblePanelAt(int& id) const
{
    for (const auto& [at, p] : m_panels) {
        // isHidden() tells whether the panel itself was hidden, so a shown panel still counts
        // while the whole window is out of sight. When nothing matches, id is left unchanged.
        if (p.Frame && !p.Frame->isHidden()) {
            id = at;
            return true;
        }
    }
    return false;
}

void TUnit_Window_Frame::HideAllPanels()
{
    for (auto& [at, p] : m_panels)
        if (p.Frame)
            p.Frame->hide();
}

// Other panels are not hidden here, only covered by raise(); HideAllPanels clears them. An id
// without a frame does nothing.
void TUnit_Window_Frame::ShowPanel(int id, int slot)
{
    TPanel& p = PanelAt(id);
    if (!p.Frame)
        return;
    p.Frame->show();
    p.Frame->raise();
    p.Pages->setCurrentWidget(p.Status);
    RunFills(p, slot);
}

void TUnit_Window_Frame::RunFills(TPanel& p, int slot)
{
    // The former value is kept for the end, so a fill started while the unit was already loading
    // does not switch the flag off early.
    const bool loading = SetLoading(true);
    for (const auto& fill : p.Fills)
        fill(slot);
    // A fill may end with the window having no unit; there is then no flag to restore.
    if (!m_unitBase)
        return;
    SetLoading(loading);
    // A fill enables what the card allows; a read-only view keeps every
    // input disabled.
    if (ViewReadOnly())
        DisableInputControls(p.Frame);
}

// ---- The front panel's tile ----

std::function<bool(int)> TUnit_Window_Frame::TileSelection(TAbstractQelUnit& unit)
{
    // The callback holds a guarded pointer, not the reference, so after the unit is destroyed it
    // answers false instead of reaching into freed memory. TileRevert and TileCommit rely on the
    // same.
    return [shown = QPointer<TAbstractQelUnit>(&unit)](int slot) { return shown && shown->IsSlotOccupied(slot); };
}

std::function<void(int, bool)> TUnit_Window_Frame::TileRevert(TAbstractQelUnit& unit)
{
    return [shown = QPointer<TAbstractQelUnit>(&unit)](int slot, bool) {
        if (shown)
            shown->RefreshSlot(slot);
    };
}

std::function<void(int, bool)> TUnit_Window_Frame::TileCommit(TAbstractQelUnit& unit)
{
    // The slot is ignored: the commit goes to the unit as a whole.
    return [shown = QPointer<TAbstractQelUnit>(&unit)](int, bool confirm) {
        if (shown)
            shown->CommitConfiguration(confirm);
    };
}

void TUnit_Window_Frame::PlaceTile(QWidget* tile, const QRect& geometry)
{
    tile->setObjectName(QStringLiteral("RenderImage"));
    tile->setGeometry(geometry);
    // A child added to a parent already on screen stays hidden until it is shown.
    tile->show();
}

void TUnit_Window_Frame::DropTileWidget(QWidget* tile)
{
    tile->hide();
    // Deletion waits for the event loop, as the tile may still be inside one of its own handlers.
    tile->deleteLater();
}

void TUnit_Window_Frame::RefillPanel(int slot)
{
    int id = 0;
    // PanelForSlot supplies id, so the panel is looked up only after it answered true.
    if (!m_unitBase || slot != SelectedSlot() || !PanelForSlot(slot, id))
        return;
    TPanel& p = PanelAt(id);
    if (p.Frame && !p.Frame->isHidden())
        RunFills(p, slot);
}

void TUnit_Window_Frame::RefreshPanelStatus(int id, int slot, bool anySlot)
{
    const TPanel& p = PanelAt(id);
    // With anySlot the selection is not compared, but the panel must still be on display.
    if (p.Refresher && p.Frame && !p.Frame->isHidden() && (anySlot || slot == SelectedSlot()))
        p.Refresher(slot);
}

void TUnit_Window_Frame::ConfigurationReceived(int slot, bool countersOnly)
{
    int id = 0;
    if (slot != SelectedSlot() || !VisiblePanelAt(id))
        return;
    // A panel with its own refresher handles both kinds of arrival, under the loading flag.
    // Without one, a full configuration refills the panel and a counters-only arrival changes
    // nothing.
    if (const auto& refresher = PanelAt(id).ConfigurationRefresher) {
        const bool loading = SetLoading(true);
        refresher(slot, countersOnly);
        if (m_unitBase)
            SetLoading(loading);
    } else if (!countersOnly)
        RefillPanel(slot);
}

bool TUnit_Window_Frame::SetLoading(bool on)
{
    if (!m_unitBase)
        return false;
    const bool was = m_unitBase->Configuration_Loading();
    m_unitBase->SetConfiguration_Loading(on);
    return was;
}

bool TUnit_Window_Frame::ViewReadOnly() const
{
    return m_unitBase && m_unitBase->ReadOnlyView();
}

void TUnit_Window_Frame::SetViewReadOnly(bool on)
{
    if (m_unitBase)
        m_unitBase->SetReadOnlyView(on);
}

// ---- Opening through the unit window registry ---------------------------------------------------

void RegisterUnitWindow(TUnitFamily family, TUnit_Window_Host host, TUnit_Window_Maker make)
{
    UnitWindows().Register(family, [host, make = std::move(make)](TAbstractQelUnit& unit) {
        if (TUnit_Window_Frame* open = TUnit_Window_Frame::OpenFor(unit)) {
            open->show();
            ShowInFront(open);
            return;
        }
        TWait_Cursor busy;
        TUnit_Window_Frame* form = make(unit, host);
        if (!form)
            return;
        if (host.Area) {
            QMdiSubWindow* frame = host.Area->addSubWindow(form, Qt::SubWindow | Qt::FramelessWindowHint);
            // A box of the window may be open when the window closes.
            DeleteOnCloseAfterLoops(frame);
            const QSize area = host.Area->viewport()->size();
            // A 1000x700 viewport gives 996x638. qMax keeps at least 1 in a tiny area, and
            // GrowToMinimumSize then enlarges the frame; it needs addSubWindow to have made the
            // frame the parent.
            frame->setGeometry(0, 0, qMax(area.width() - 4, 1), qMax(area.height() - 62, 1));
            form->GrowToMinimumSize();
            frame->show();
        } else {
            DeleteOnCloseAfterLoops(form);
            form->show();
        }
        // Opened after showing: in a visible work area the first show event has run FormShow by
        // now, so a read-only user's view is marked before the contents open.
        form->Open();
    });
}

void UnregisterUnitWindow(TUnitFamily family)
{
    UnitWindows().Register(family, {});
}

QString MainCaption(const QString& appName, const QString& buildNumber, bool preRelease)
{
    // For "App" and "12" this gives "App (Build #12)", or "App (Build #12 Pre-release)" when
    // preRelease is set.
    return appName + QStringLiteral(" (Build #") + buildNumber + (preRelease ? QStringLiteral(" Pre-release") : QString())
        + QStringLiteral(")");
}
