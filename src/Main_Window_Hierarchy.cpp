// The family-tree child window, the render engine widget that shows the
// session's model, and moving through the hierarchy (levels, branches, history).
#include "Main_Window.h"
#include "ui/widgets/Modal_Loop.h"
#include "ui/widgets/Work_Area.h"

#include "stores/Alarm_Object_Global.h"
#include "hierarchy/Branch_Object.h"
#include "hierarchy/Hierarchy_Nodes.h"
#include "base/Unit_Factory.h"
#include "ui/hierarchy/Kova_View_MDIChild_Form.h"
#include "ui/widgets/Commit_Prompt_Box.h"
#include "ui/hierarchy/Render_Engine_Widget.h"
#include "stores/Log_Object_Global.h"
#include "platform/System_Info.h"
#include "hierarchy/XML_Configuration_Object.h"
#include "session/Nms_Session.h"
#include "ui/hierarchy/XML_Configuration_Widget.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "operator/ViewUtil_Nodes.h"
#include "settings/KCS_Global.h"
#include "platform/Wait_Helper.h"

#include <QApplication>
#include <QGuiApplication>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <optional>
#include <QInputDialog>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

// Creates the frameless child window of the MDI area and the form in it. CreateHierarchy hands
// m_familyTreeForm to the engine widget and attaches the widget to it, so this has to run first.
// The form takes the viewport's size at creation.
void TMain_Form::CreateFamilyTreeWindow()
{
    m_familyTreeForm = new TKova_View_MDIChild_Form(MdiArea->viewport()->size());
    m_familyTreeForm->OnOpenSelected = [this] { OpenSelectedUnit(); };
    m_familyTreeForm->SetDeleteAction(actDeleteUnit);
    m_familyTree = MdiArea->addSubWindow(m_familyTreeForm, Qt::SubWindow | Qt::FramelessWindowHint);
    m_familyTree->setWindowTitle(QStringLiteral("Family Tree"));
    m_familyTree->show();
    // Called by hand with no event to lay the window out again, so the resize handler has to
    // accept a null event.
    resizeEvent(nullptr);
}

// The session makes the render model, the computer, unit and branch
// factories and the profile object; the family-tree window shows the model.
void TMain_Form::CreateHierarchy()
{
    // The session has to build the hierarchy before its model is read for the widget on the next
    // line. The callbacks further down are set on objects that the same call makes.
    m_session->CreateHierarchy(CurrentUserLevel, std::make_unique<TXML_Configuration_Dialogs>(this));
    auto* engine = new THierarchical_Render_Engine(m_session->Model(), m_familyTreeForm);
    m_familyTreeForm->AttachEngine(engine);
    Engine()->OnLevelChange = [this] { LevelChanged(); };
    Engine()->OnStatusBarRefresh = [this] { tmrUpdateStatusBarTimer(); };
    // The engine reports a visited branch here. The history is tested on each call, so a report
    // that comes while there is none is dropped.
    Engine()->OnRecordHistory = [this](TBranchObj* branch) {
        if (m_browsingHistory)
            m_browsingHistory->Add(branch);
    };
    ShowHierarchyNavigation(true);
    resizeEvent(nullptr);

    // The commit boxes of units whose own window does not ask (alarm
    // category changes from the alarm configuration, for one).
    m_session->UnitFactory()->SetCommitPrompt([this](TAbstractQelUnit*, const TUnit_Commit_Prompt& prompt) {
        return ShowCommitPrompt(prompt);
    });
    // A branch on its way out leaves the history too. Otherwise Back or Forward could hand
    // GoToHistoryEntry a pointer to a branch that is gone.
    BranchFactory()->OnBranchDeleting = [this](TBranchObj* branch) {
        if (m_browsingHistory)
            m_browsingHistory->Remove(branch);
    };
    WatchDisplayChanges();
}

// The box gets ShowMessageBox as its way to ask, so a commit question goes through the same path
// as the main window's other messages.
bool TMain_Form::ShowCommitPrompt(const TUnit_Commit_Prompt& prompt)
{
    return ShowCommitPromptBox(prompt, [this](QMessageBox::Icon icon, const QString& text,
                                           QMessageBox::StandardButtons buttons) {
        return ShowMessageBox(icon, text, buttons);
    });
}

// Connects the geometry signal of each present screen and arranges the same for screens added
// later. Running it a second time would connect everything twice, and DisplayChanged would then
// run twice for one change. The connections are queued, so the handler runs from the event loop
// and not in the middle of Qt's own screen update.
void TMain_Form::WatchDisplayChanges()
{
    const auto watch = [this](QScreen* screen) {
        connect(screen, &QScreen::geometryChanged, this, &TMain_Form::DisplayChanged, Qt::QueuedConnection);
    };
    for (QScreen* screen : QGuiApplication::screens())
        watch(screen);
    // The lambda outlives this method, so it holds its own copy of watch. A new screen is first
    // watched for later changes, then counted as a change itself.
    connect(qApp, &QGuiApplication::screenAdded, this, [this, watch](QScreen* screen) {
        watch(screen);
        QMetaObject::invokeMethod(this, &TMain_Form::DisplayChanged, Qt::QueuedConnection);
    });
    connect(qApp, &QGuiApplication::screenRemoved, this, &TMain_Form::DisplayChanged, Qt::QueuedConnection);
}

// Builds a TViewUtil over the computer, the units and, if there are levels, the branches, and runs
// the action on it at once. The area, nodes and lists are locals of this call, so the action must
// not keep the util or anything it points to. Returns false without running the action while the
// window closes or when a needed object is missing.
bool TMain_Form::WithViewUtil(const std::function<void(TViewUtil&)>& action)
{
    TUnit_Factory* units = UnitFactory();
    TComputer_Factory* computers = ComputerFactory();
    THierarchy_Nodes* engine = Engine();
    if (m_closing || !engine || !units || !computers || !computers->GetComputer())
        return false;
    // The client area below the menu: tool bars (top margin), the family
    // tree and the status bar (bottom margin).
    const int menu = menuBar() && menuBar()->isVisible() ? menuBar()->height() : 0;
    // Example: a menu 20 high, a tree at top 80 with height 600 and a window 720 high give a top
    // margin of 60. QRect::bottom() is 679, the last row inside the tree, so the bottom margin is
    // 720 - 679 - 1 = 40 and the area's height is 60 + 600 + 40 = 700.
    const QRect tree = MdiArea->geometry();
    const int topMargin = std::max(0, tree.top() - menu);
    const int bottomMargin = std::max(0, height() - tree.bottom() - 1);
    const TFixedViewArea area(width(), topMargin + tree.height() + bottomMargin);
    TRenderViewNode computer(computers->GetComputer());
    const TRenderViewNodeList unitNodes = TRenderViewNodeList::Units(*units);
    TRenderViewNodeList branches;
    // Holds the current branch's node outside the block below, so that the address stored in util
    // stays valid until the action has run.
    std::optional<TRenderViewNode> current;
    TViewUtil util;
    util.Setup(&area, &computer, &unitNodes, topMargin, bottomMargin);
    // Without levels, or without a branch factory, the util keeps its own defaults for the
    // branches and the current branch.
    if (engine->NumberOfLevels() > 0 && BranchFactory()) {
        branches = TRenderViewNodeList::Branches(*BranchFactory());
        util.BranchFactory = &branches;
        if (auto* branch = qobject_cast<TBranchObj*>(engine->CurrentBranch()))
            util.CurrentBranch = &current.emplace(branch);
    }
    action(util);
    return true;
}

// Moves the nodes only when automatic organising is on and at least one object counts as off
// screen. A placement other than 0 or 1 moves nothing but still repaints. If WithViewUtil cannot
// run the action, the change is passed over.
void TMain_Form::DisplayChanged()
{
    WithViewUtil([this](TViewUtil& util) {
        if (!AutoOrganise || util.CountObjectsOffScreen(15, 15) <= 0)
            return;
        if (AutoOrganisePlacement == 0)
            util.ArrangeRowsColumns();
        else if (AutoOrganisePlacement == 1)
            util.ArrangeCircular();
        RepaintFamilyTree();
    });
}

void TMain_Form::RepaintFamilyTree()
{
    if (Engine())
        Engine()->RepaintNodes();
}

// The family-tree window and the engine widget in it; the model stays with
// the session.
void TMain_Form::FreeFamilyTreeWindow()
{
    // The model outlives this window, and these callbacks hold the main window's pointer. They are
    // cleared before the delete so that the model cannot call back into a window being taken down.
    if (Engine()) {
        Engine()->OnLevelChange = nullptr;
        Engine()->OnStatusBarRefresh = nullptr;
        Engine()->OnRecordHistory = nullptr;
    }
    delete m_familyTree;
}

void TMain_Form::LevelChanged()
{
    if (!Engine())
        return;
    StatusPanels[3]->setText(LevelPanelText(Engine()->GetLevelName(Engine()->CurrentLevel())));
}

void TMain_Form::ShowHierarchyNavigation(bool show)
{
    // Before the engine exists, the number of levels comes from the settings function instead. The
    // tool bar and menu need more than one level: with one level they stay hidden even when show
    // is true.
    const int levels = Engine() ? Engine()->NumberOfLevels() : GetNumberOfLevels();
    const bool visible = show && levels > 1;
    tbrNavigationHierarchies->setVisible(visible);
    mniHierarchies->menuAction()->setVisible(visible);
}

bool TMain_Form::HasHierarchyLevels() const
{
    return Engine() && Engine()->NumberOfLevels() > 1;
}

// True only when the engine and the branch factory both exist, so code that has passed this test
// can use them without testing again.
bool TMain_Form::IsDesignMode() const
{
    return HasHierarchyLevels() && BranchFactory() && BranchFactory()->DesignMode();
}

// ---- What the work area shows ---------------------------------------------------------

bool TMain_Form::TimeSlotEditorShown() const
{
    // The editor pointer is tested first, since with no editor a null Shown() would compare equal
    // to it.
    return m_timeSlotEditor && m_workArea->Shown() == m_timeSlotEditor;
}

// Any window in the work area other than the tree and the time-slot editor counts as a unit's.
// isHidden() tells whether the window itself was hidden, so one that is merely covered, or whose
// parent is not showing, still counts.
bool TMain_Form::UnitWindowInWorkArea() const
{
    const QList<QMdiSubWindow*> windows = m_workArea->subWindowList();
    return std::any_of(windows.cbegin(), windows.cend(), [this](QMdiSubWindow* window) {
        return !window->isHidden() && window != m_familyTree && window != m_timeSlotEditor;
    });
}

bool TMain_Form::NodeViewOpen() const
{
    // The engine's open view (a unit's window, its Connection Wizard, a web
    // unit's own window), or a unit's window the work area holds, shown or
    // under the time-slot editor.
    return (Engine() && Engine()->OpenViewIndex() >= 0) || UnitWindowInWorkArea();
}

// Once no unit window is left, the stored caption is dropped, so that the title of a closed view
// does not stay on the main window.
void TMain_Form::ShowWorkAreaCaption()
{
    if (!m_familyTree)
        return;
    // A view that names no caption of its own shows the program's.
    if (!UnitWindowInWorkArea())
        m_viewCaption.clear();
    setWindowTitle(m_viewCaption.isEmpty() ? MainCaption(GetAppName(), BuildNumberText, IsPreReleaseBuild)
                                           : m_viewCaption);
}

// ToggleView also closes an open view, so it is called here only when none is open. With several
// levels, units open at level 1 alone: with three levels, a call at level 2 does nothing.
void TMain_Form::OpenSelectedUnit()
{
    if (!Engine() || NodeViewOpen() || !UnitFactory())
        return;
    if (Engine()->NumberOfLevels() <= 1 || Engine()->CurrentLevel() == 1)
        Engine()->ToggleView();
}

void TMain_Form::actTreeExecute()
{
    // "Tree" leaves what the work area shows: the time-slot editor closes as
    // by its close button (the window under it is in front again), a unit's
    // view closes, and on the tree the selected node's view opens.
    if (TimeSlotEditorShown()) {
        sbToggleTSAClick();
        // Without this return, the same click would go on to toggle the view under the editor as
        // well.
        return;
    }
    if (Engine())
        Engine()->ToggleView();
}

namespace {
// A null node, or one that is not a branch, fails the cast and is ignored, so callers pass the
// current node untested.
void SetMarker(THierarchical_Render* node, bool on)
{
    if (auto* branch = qobject_cast<TBranchObj*>(node))
        branch->SetSelected(on);
}
} // namespace

// Below the top level this goes to the current node's parent; at the top it leaves the current
// branch altogether. With three levels, a branch at level 2 gives way to its parent, while at
// level 3 no branch remains current. Below the top with no current node or no parent, the position
// stays and only the repaint and status update follow.
void TMain_Form::actUpLevelExecute()
{
    if (!HasHierarchyLevels())
        return;
    THierarchical_Render* current = Engine()->CurrentBranch();
    if (Engine()->CurrentLevel() < Engine()->NumberOfLevels()) {
        if (current && current->ParentNode()) {
            THierarchical_Render* parent = current->ParentNode();
            SetMarker(current, false);
            SetMarker(parent, true);
            Engine()->SetCurrentBranch(parent);
            m_browsingHistory->Add(qobject_cast<TBranchObj*>(parent));
        }
    } else {
        SetMarker(current, false);
        Engine()->SetCurrentBranch(nullptr);
        Engine()->SetCurrentLevel(Engine()->NumberOfLevels());
        // A null entry records the top view with no branch. GoToHistoryEntry reads it back the
        // same way.
        m_browsingHistory->Add(nullptr);
    }
    RepaintFamilyTree();
    tmrUpdateStatusBarTimer();
}

// Shows a history entry without adding one itself, so that going back does not lengthen the
// history. The old mark is cleared before the new one is set; if both are the same branch, it ends
// up marked.
void TMain_Form::GoToHistoryEntry(TBranchObj* branch)
{
    if (!Engine())
        return;
    SetMarker(Engine()->CurrentBranch(), false);
    if (branch) {
        Engine()->SetCurrentBranch(branch);
        SetMarker(branch, true);
    } else {
        Engine()->SetCurrentBranch(nullptr);
        Engine()->SetCurrentLevel(Engine()->NumberOfLevels());
    }
    RepaintFamilyTree();
}

void TMain_Form::actBackExecute()
{
    if (!m_browsingHistory->CanGoBack()) {
        QApplication::beep();
        return;
    }
    GoToHistoryEntry(m_browsingHistory->GoBack());
}

void TMain_Form::actForwardExecute()
{
    if (!m_browsingHistory->CanGoForward()) {
        QApplication::beep();
        return;
    }
    GoToHistoryEntry(m_browsingHistory->GoForward());
}

// The design-mode actions run in design mode from the family-tree view only.
bool TMain_Form::DesignActionReady()
{
    if (!IsDesignMode())
        return false;
    // Outside design mode the refusal above is silent. Here the user is in design mode and only
    // has the wrong view in front, so a message says where to go.
    if (NodeViewOpen()) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("Please go to the Family Tree View to perform this operation"));
        return false;
    }
    return true;
}

void TMain_Form::actDesModAddChildExecute()
{
    if (!DesignActionReady())
        return;
    auto* current = qobject_cast<TBranchObj*>(Engine()->CurrentBranch());
    if (!current) {
        ShowMessageBox(QMessageBox::Warning, QStringLiteral("No parent object is selected for the new child object"));
        return;
    }
    // Levels count down towards the units: a child of a branch at level 3 gets level 2. At level 1
    // the result is 0, which AddBranch turns down without a message.
    AddBranch(Engine()->CurrentLevel() - 1, current);
}

void TMain_Form::actDesModAddParallelExecute()
{
    if (!DesignActionReady())
        return;
    // A sibling shares the current node's level and parent. With no current node or no parent, the
    // new branch is added without a parent.
    THierarchical_Render* current = Engine()->CurrentBranch();
    AddBranch(Engine()->CurrentLevel(), qobject_cast<TBranchObj*>(current ? current->ParentNode() : nullptr));
}

// The incoming value is the text first shown in the box. It is overwritten only on OK; after
// Cancel it keeps what the caller passed in.
bool TMain_Form::InputQuery(const QString& caption, const QString& prompt, QString& value)
{
    bool ok = false;
    const QString answer = InModalLoop([&] { return QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, value, &ok); });
    if (ok)
        value = answer;
    return ok;
}

void TMain_Form::AddBranch(int level, TBranchObj* parent)
{
    if (!BranchFactory() || !Engine())
        return;
    // Tested before the name is asked for, so that the user does not type a name for a branch that
    // cannot be added.
    if (BranchFactory()->GetCount() >= TBranch_Factory::MaxBranches) {
        ShowMessageBox(QMessageBox::Critical, BranchLimitText());
        return;
    }
    if (level <= 0)
        return;
    QString name;
    if (!InputQuery(QStringLiteral("Add New Branch"), QStringLiteral("Enter the name for this ") + Engine()->GetLevelName(level),
            name)
        || name.isEmpty())
        return;
    TBranchObj* branch = BranchFactory()->CreateBranch(level);
    if (!branch)
        return;
    branch->SetShortDescription(name.toLatin1());
    branch->Init(BranchFactory(), level, QByteArray());
    branch->SetNodeId(BranchFactory()->NextBranchId());
    // The parent is kept both as a pointer and as an id, and the two have to agree. An id of 0
    // means no parent.
    branch->SetParentNode(parent);
    branch->SetParentId(parent ? parent->NodeId() : 0);
    RepaintFamilyTree();
    RestartSaveTimer();
}
