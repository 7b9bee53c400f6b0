/*
 * Keeps the boxes of the hierarchical view in step with the nodes below them and with the
 * operator's mouse and menu actions. The tree has no child lists: a branch finds its children by
 * scanning the engine's nodes for those whose parent is itself, so without an engine it has none.
 * Alarm states and acknowledgements enter at a node and climb from parent to parent, each branch
 * working out its own value before passing it on. The factory creates, numbers, selects and frees
 * the branches in a packed table. A new branch needs both CreateBranch and its own Init, because
 * only Init ties it to the factory that supplies design mode, selection and deletion.
 */
#include "hierarchy/Branch_Object.h"

#include "hierarchy/Hierarchy_Nodes.h"
#include "settings/KCS_Global.h"
#include "util/uIPUtils.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <algorithm>

namespace {
// Deepest chain of parent branches followed when a state or an
// acknowledgement travels up; a parent loop in a damaged profile ends there.
constexpr int MaxPropagationDepth = 64;
} // namespace

// The hooks are built on the first call, so code that runs during static initialisation can fill
// them in too. Each hook may be empty and has to be tested before it is called.
TBranchUi& BranchUi()
{
    static TBranchUi ui;
    return ui;
}

// Indexed by TBranchPicture, so the order here must match the enum.
const char* const TBranchObj::PictureSuffixes[4] = {"_Standard.jpg", "_Minor.jpg", "_Major.jpg", "_Critical.jpg"};

// Empty until the window layer sets it; SetStandardBitmapName tests it before use.
std::function<bool(const QString&, int&, int&)> TBranchObj::PictureSizeReader;

TBranchObj::TBranchObj(QObject* owner)
    : THierarchical_Render(owner)
{
    SetBounds(0, 0, DefaultWidth, DefaultHeight);
}

TBranchObj::~TBranchObj() = default;

// Places the branch at a random left of 0 to 699 and 70 units down per level, so level 2 starts at
// top 140. The default size is set before the picture is looked up, because a picture that can't
// be measured leaves the size alone. The alarm state is written directly, not through
// SetAlarmState, so nothing climbs to a parent.
void TBranchObj::Init(TBranch_Factory* factory, int level, const QByteArray& prefix)
{
    m_factory = factory;
    SetLeft(int(QRandomGenerator::global()->bounded(700)));
    SetTop(level * 70);
    SetWidth(DefaultWidth);
    SetHeight(DefaultHeight);
    SetStandardBitmapName(prefix);
    m_alarmState = 3;
    SetVisible(true);
}

// The standard picture decides everything: without its file the branch becomes a plain box of
// default size, even if pictures for the alarm severities exist. The prefix is remembered in both
// cases, so the name is not lost while the file is absent.
void TBranchObj::SetStandardBitmapName(const QByteArray& prefix)
{
    const QString folder = GetHierarchicalGraphicsFolder();
    const QString name = QString::fromLatin1(prefix);
    const QString standard = folder + name + QLatin1String(PictureSuffixes[bpStandard]);
    if (!prefix.isEmpty() && QFileInfo::exists(standard)) {
        m_bitmapName = prefix;
        int w = 0;
        int h = 0;
        // A picture that cannot be read leaves the size as it was.
        if (PictureSizeReader && PictureSizeReader(standard, w, h) && w > 0 && h > 0) {
            SetWidth(w);
            SetHeight(h);
        }
        m_pictureFiles[bpStandard] = standard;
        for (int kind = bpMinor; kind <= bpCritical; ++kind) {
            const QString file = folder + name + QLatin1String(PictureSuffixes[kind]);
            m_pictureFiles[size_t(kind)] = QFileInfo::exists(file) ? file : QString();
        }
    } else {
        // Clearing all four entries also makes HasPicture false.
        m_bitmapName = prefix;
        m_pictureFiles = {};
        SetWidth(DefaultWidth);
        SetHeight(DefaultHeight);
    }
    RequestRepaint();
}

// Starting a placement drops the old anchor; ending it by this call leaves the anchor as it is.
// Otherwise placement ends with a left click in MouseDown, which stores the new anchor.
void TBranchObj::SetLinePlacing(bool v)
{
    m_linePlacing = v;
    if (v) {
        m_lineTargetX = 0;
        m_lineTargetY = 0;
    }
}

void TBranchObj::SetPosition(int left, int top)
{
    bool changed = false;
    if (left != Left()) {
        SetLeft(left);
        changed = true;
    }
    if (top != Top()) {
        SetTop(top);
        changed = true;
    }
    if (changed)
        RequestRepaint();
}

bool TBranchObj::GetDesignMode() const { return m_factory && m_factory->DesignMode(); }

THierarchical_Render* TBranchObj::ChildAt(int index) const
{
    TRenderHost* host = Engine();
    return host ? host->NodeAt(index) : nullptr;
}

// MenuDelete and DeleteBranch rely on this count to refuse a branch that still has nodes below it.
int TBranchObj::ChildCount() const
{
    TRenderHost* host = Engine();
    if (!host)
        return 0;
    int count = 0;
    for (int i = 0, n = host->NodeCount(); i < n; ++i)
        if (host->NodeAt(i)->ParentNode() == this)
            ++count;
    return count;
}

// Appends to what the list already holds and skips branches that are in it. The search stops at a
// level-1 branch, so nothing below one is looked at.
void TBranchObj::CollectLevelOneBranches(QList<TBranchObj*>& list) const
{
    if (Level() == 1) {
        if (!list.contains(this))
            list.append(const_cast<TBranchObj*>(this));
        return;
    }
    TRenderHost* host = Engine();
    if (!host)
        return;
    // Walk the subtree breadth first with a visited list, so that a parent
    // loop cannot recurse without end.
    QList<const TBranchObj*> queue {this};
    // The queue grows while it is walked and is never shortened, so it also serves as the visited
    // list.
    for (int q = 0; q < queue.size(); ++q) {
        const TBranchObj* b = queue[q];
        for (int i = 0, n = host->NodeCount(); i < n; ++i) {
            auto* child = qobject_cast<TBranchObj*>(host->NodeAt(i));
            if (!child || child->ParentNode() != b || queue.contains(child))
                continue;
            if (child->Level() == 1) {
                if (!list.contains(child))
                    list.append(child);
            } else {
                queue.append(child);
            }
        }
    }
}

// Example: state 6, not acknowledged, gives bpMajor in other flash phases and bpStandard in phase
// 1. With FlashMajorAlarms off, or once acknowledged, it stays bpMajor.
TBranchObj::TBranchPicture TBranchObj::PictureToDraw() const
{
    TBranchPicture picture = bpStandard;
    switch (m_alarmState) {
    case 5: picture = bpMinor; break;
    case 6: picture = bpMajor; break;
    case 7: picture = bpCritical; break;
    default: break;
    }
    if (FlashPhase() == 1 && !m_acknowledged) {
        const bool keep = (m_alarmState == 5 && !FlashMinorAlarms) || (m_alarmState == 6 && !FlashMajorAlarms)
            || (m_alarmState == 7 && !FlashCriticalAlarms);
        if (!keep)
            picture = bpStandard;
    }
    return picture;
}

// The stored anchor is an offset, so the line follows when the point passed in moves.
void TBranchObj::LinkStart(int x, int y, int& sx, int& sy) const
{
    if (m_linePlacing) {
        sx = x;
        sy = y;
    } else {
        sx = x + m_lineTargetX;
        sy = y + m_lineTargetY;
    }
}

// The depth is above zero only while this branch is calling its parent, so a call that comes back
// round a parent loop stops here. The caller must raise the depth before the call and lower it
// afterwards.
bool TBranchObj::PropagationGuard()
{
    // True while the call may go on up the chain.
    return m_propagationDepth < 1 && ParentNode() && ParentNode() != this;
}

// The new state is the highest of the given one and those of the direct children. If one child
// drops from 7 to 3 and passes 3 up while another stands at 5, this branch becomes 5, not 3. A
// child must therefore store its own state before calling its parent, as is done below.
void TBranchObj::SetAlarmState(quint8 state)
{
    if (m_propagationDepth > 0)
        return; // reached again through a parent loop
    qint8 worst = qint8(state);
    if (TRenderHost* host = Engine()) {
        for (int i = 0, n = host->NodeCount(); i < n; ++i) {
            THierarchical_Render* node = host->NodeAt(i);
            if (node->ParentNode() == this)
                worst = std::max(worst, qint8(node->GetAlarmState()));
        }
    }
    const bool changed = m_alarmState != quint8(worst);
    m_alarmState = quint8(worst);
    if (changed)
        RequestRepaint();
    // The climb goes on even when this state did not change.
    if (PropagationGuard()) {
        ++m_propagationDepth;
        ParentNode()->SetAlarmState(m_alarmState);
        --m_propagationDepth;
    }
}

// An acknowledgement is taken only when no direct child is in alarm and unacknowledged; a
// withdrawal is always taken. Example: with two children in alarm, acknowledging the first leaves
// this branch unacknowledged, and acknowledging the second then sets it.
void TBranchObj::SetAlarmAcknowledged(bool value)
{
    if (m_propagationDepth > 0)
        return;
    if (value != m_acknowledged) {
        if (value) {
            bool allAcknowledged = true;
            if (TRenderHost* host = Engine()) {
                for (int i = 0, n = host->NodeCount(); i < n; ++i) {
                    THierarchical_Render* node = host->NodeAt(i);
                    if (node->ParentNode() == this && IsAlarmState(node->GetAlarmState())
                        && !node->GetAlarmAcknowledged()) {
                        allAcknowledged = false;
                        break;
                    }
                }
            }
            if (allAcknowledged)
                m_acknowledged = true;
        } else {
            m_acknowledged = false;
        }
    }
    // The requested value is passed up, not the one stored here. A parent asked to acknowledge
    // checks its own children, so a branch that is in alarm and had to refuse holds its parent
    // back as well.
    if (PropagationGuard()) {
        ++m_propagationDepth;
        ParentNode()->SetAlarmAcknowledged(value);
        --m_propagationDepth;
    }
}

// All four edges count as inside. A miss also ends a drag in progress.
bool TBranchObj::HitTest(int x, int y)
{
    if (x >= Left() && x <= Left() + Width() && y >= Top() && y <= Top() + Height())
        return true;
    m_dragging = false;
    return false;
}

// A left click starts a drag and may also finish placing a link line. The second click of a double
// click is ignored before any state changes. The result is false in every case.
bool TBranchObj::MouseDown(TMouseButton button, int shift, int x, int y)
{
    if (shift & ssDouble)
        return false;
    if (button == mbLeft) {
        m_dragging = true;
        if (TRenderHost* host = Engine()) {
            // Clicking the parent fixes the anchor of any child branch being placed, measured from
            // this box's corner: with the box at left 200, a click at x 230 stores 30.
            for (int i = 0, n = host->NodeCount(); i < n; ++i) {
                auto* child = qobject_cast<TBranchObj*>(host->NodeAt(i));
                if (child && child != this && child->ParentNode() == this && child->LinePlacing()) {
                    child->m_lineTargetX = x - Left();
                    child->m_lineTargetY = y - Top();
                    child->m_linePlacing = false;
                }
            }
        }
        // The line can also be fixed by clicking the branch being placed; the offset is still
        // measured from the parent's corner, so both ways store the same kind of value.
        if (m_linePlacing) {
            if (auto* parent = qobject_cast<TBranchObj*>(ParentNode())) {
                m_lineTargetX = x - parent->Left();
                m_lineTargetY = y - parent->Top();
                m_linePlacing = false;
            }
        }
    } else if (button == mbRight) {
        if (GetDesignMode()) {
            if (BranchUi().PopupMenu)
                BranchUi().PopupMenu(this, x, y);
        } else if (BranchUi().Beep) {
            BranchUi().Beep();
        }
    }
    m_pressX = x;
    m_pressY = y;
    if (m_factory)
        m_factory->SelectBranch(this);
    return false;
}

// The box moves by the distances given, and only while a left press is held in design mode. Only
// then is the move reported as handled.
bool TBranchObj::MouseMove(int, int dx, int dy)
{
    m_lastDX = dx;
    m_lastDY = dy;
    if (GetDesignMode() && m_dragging) {
        MoveBy(dx, dy);
        ScheduleProfileSave();
        return true;
    }
    return false;
}

bool TBranchObj::MouseUp(TMouseButton, int, int, int)
{
    m_dragging = false;
    return true;
}

// ---- Menu ---------------------------------------------------------------------------

QStringList TBranchObj::MenuCaptions()
{
    return {"Bitmap Name", "IP Base Address", "Rename", "Place Line", "Adjust Position", "-", "Delete"};
}

// The suffix is searched for without regard to case, so "Site_STANDARD.JPG" also yields "Site".
QStringList TBranchObj::AvailablePicturePrefixes()
{
    const QString suffix = QLatin1String(PictureSuffixes[bpStandard]);
    QStringList prefixes;
    const QDir dir(GetHierarchicalGraphicsFolder());
    const QStringList files = dir.entryList({"*" + suffix}, QDir::Files);
    for (const QString& file : files) {
        const qsizetype at = file.toUpper().indexOf(suffix.toUpper());
        if (at >= 0)
            prefixes.append(file.left(at));
    }
    std::sort(prefixes.begin(), prefixes.end(),
        [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Added after sorting so that it stays first; choosing it gives the branch no picture.
    prefixes.prepend(QString());
    return prefixes;
}

std::array<bool, 4> TBranchObj::PicturesAvailable(const QString& prefix)
{
    std::array<bool, 4> result {};
    if (prefix.isEmpty())
        return result;
    const QString folder = GetHierarchicalGraphicsFolder();
    for (int kind = 0; kind < 4; ++kind)
        result[size_t(kind)] = QFileInfo::exists(folder + prefix + QLatin1String(PictureSuffixes[kind]));
    return result;
}

void TBranchObj::MenuBitmapName()
{
    if (!BranchUi().ChoosePicturePrefix)
        return;
    QString chosen = QString::fromLatin1(m_bitmapName);
    if (BranchUi().ChoosePicturePrefix(this, AvailablePicturePrefixes(), chosen)) {
        SetStandardBitmapName(chosen.toLatin1());
        ScheduleProfileSave();
    }
}

// A missing InputQuery hook counts as cancelled. The answer is stored only if
// ValidateBaseIPAddress returns an empty text; otherwise that text is shown and the old address
// stays.
void TBranchObj::MenuIPBaseAddress()
{
    auto& ui = BranchUi();
    if (Level() != 1) {
        if (ui.Message)
            ui.Message("An IP Base address is only required for parent objects of Qel units");
        return;
    }
    QByteArray value = m_ipBaseAddress.isEmpty() ? QByteArray("NOT SET") : m_ipBaseAddress;
    const QByteArray prompt = "The current IP base address is " + value
        + ". Enter a new IP base address for this object. (Format XXX.XXX.XXX.XXX)";
    if (!ui.InputQuery || !ui.InputQuery("Enter an IP base address", prompt, value))
        return;
    const QByteArray error = ValidateBaseIPAddress(value);
    if (!error.isEmpty()) {
        if (ui.Message)
            ui.Message("IP Address input " + value + ". " + error);
        return;
    }
    m_ipBaseAddress = value;
}

void TBranchObj::MenuRename()
{
    auto& ui = BranchUi();
    QByteArray value = m_shortDescription;
    if (!ui.InputQuery || !ui.InputQuery("Rename Object (" + m_shortDescription + ")", "Please enter new name...", value))
        return;
    if (value.size() >= 2) {
        m_shortDescription = value;
        RequestRepaint();
        ScheduleProfileSave();
    } else if (ui.Message) {
        ui.Message("Could not rename the object, please supply a name that is over 2 characters long!");
    }
}

// Only switches placing on; the anchor comes from the next left click on this branch or its
// parent. A parent that is not a branch is refused, since the anchor is measured from a parent
// branch.
void TBranchObj::MenuPlaceLine()
{
    if (qobject_cast<TBranchObj*>(ParentNode())) {
        SetLinePlacing(true);
        return;
    }
    if (BranchUi().Beep)
        BranchUi().Beep();
    if (BranchUi().Warning)
        BranchUi().Warning("This object has no parent object in the hirearchy");
}

void TBranchObj::MenuAdjustPosition()
{
    if (BranchUi().AdjustPosition)
        BranchUi().AdjustPosition(this);
    ScheduleProfileSave();
}

void TBranchObj::MenuDelete()
{
    auto& ui = BranchUi();
    if (ChildCount() > 0) {
        if (ui.Beep)
            ui.Beep();
        if (ui.Warning)
            ui.Warning("This object has descendents, which must be deleted before it");
        return;
    }
    // Without a Question hook the answer counts as No, so nothing is deleted unasked.
    if (!ui.Question || !ui.Question("Are you sure you want to delete this object ?", "Deleting an object"))
        return;
    // On success this object has been freed when DeleteBranch returns, so no member may be used
    // after it. The failure path uses only the shared hooks.
    if (!m_factory || !m_factory->DeleteBranch(this)) {
        if (ui.Message)
            ui.Message("Unable to delete this object. (It may have descendent objects ?)");
    }
}

// ---- Factory ------------------------------------------------------------------------

TBranch_Factory::~TBranch_Factory()
{
    // Clearing still calls the engine, so the engine given to Init must outlive the factory.
    ClearBranches();
    // Unregisters only if the nodes still refer to this factory, so that another one set since
    // then is left in place.
    if (auto* nodes = dynamic_cast<THierarchy_Nodes*>(m_engine); nodes && nodes->BranchFactory() == this)
        nodes->SetBranchFactory(nullptr);
}

// Empties the table without freeing anything, so call it before the first CreateBranch.
void TBranch_Factory::Init(TRenderHost* engine)
{
    m_count = 0;
    m_engine = engine;
}

// Returns null once the table holds MaxBranches entries. The new branch has id 0 and no factory
// yet: the caller has to give it an id, for example from NextBranchId, and call its Init.
TBranchObj* TBranch_Factory::CreateBranch(int level)
{
    if (m_count >= MaxBranches)
        return nullptr;
    auto* branch = new TBranchObj(dynamic_cast<QObject*>(m_engine));
    m_branches[size_t(m_count)] = branch;
    branch->SetLevel(level);
    branch->SetNodeId(0);
    if (m_engine)
        m_engine->AddNode(branch);
    ++m_count;
    return branch;
}

int TBranch_Factory::IndexOf(const TBranchObj* branch) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_branches[size_t(i)] == branch)
            return i;
    return -1;
}

// Refuses a null or unknown branch and one that still has children. Otherwise it frees the branch,
// so the caller's pointer is dead after true.
bool TBranch_Factory::DeleteBranch(TBranchObj* branch)
{
    const int index = IndexOf(branch);
    if (index < 0 || branch->ChildCount() > 0)
        return false;
    // Called while the branch is still whole and in both the engine and the table, so the hook can
    // still read it.
    if (OnBranchDeleting)
        OnBranchDeleting(branch);
    if (m_engine)
        m_engine->RemoveNode(branch);
    // Nothing keeps pointing at the branch once it is gone.
    if (m_engine)
        for (int i = 0, n = m_engine->NodeCount(); i < n; ++i)
            if (m_engine->NodeAt(i)->ParentNode() == branch)
                m_engine->NodeAt(i)->SetParentNode(nullptr);
    // Closes the gap and keeps the order. With four branches, deleting index 1 moves 2 and 3 down
    // to 1 and 2, so indexes kept from before no longer fit.
    for (int i = index; i < m_count - 1; ++i)
        m_branches[size_t(i)] = m_branches[size_t(i + 1)];
    --m_count;
    m_branches[size_t(m_count)] = nullptr;
    delete branch;
    if (m_engine)
        m_engine->RepaintNodes();
    ScheduleProfileSave();
    return true;
}

// Frees the branches whatever children they have, last created first. Unlike DeleteBranch it
// schedules no profile save.
void TBranch_Factory::ClearBranches()
{
    // Units keep a pointer to their branch: clear those first.
    if (m_engine) {
        // The set tells branches from other nodes: here only the others lose their parent, and the
        // branches follow in the next loop, which also works without an engine.
        QSet<THierarchical_Render*> branches;
        for (int i = 0; i < m_count; ++i)
            branches.insert(m_branches[size_t(i)]);
        for (int i = 0, n = m_engine->NodeCount(); i < n; ++i) {
            THierarchical_Render* node = m_engine->NodeAt(i);
            if (!branches.contains(node) && branches.contains(node->ParentNode()))
                node->SetParentNode(nullptr);
        }
    }
    // All branches go: none may become current through its parent on the way.
    for (int i = 0; i < m_count; ++i)
        m_branches[size_t(i)]->SetParentNode(nullptr);
    for (int i = m_count - 1; i >= 0; --i) {
        TBranchObj* branch = m_branches[size_t(i)];
        if (OnBranchDeleting)
            OnBranchDeleting(branch);
        if (m_engine)
            m_engine->RemoveNode(branch);
        m_branches[size_t(i)] = nullptr;
        delete branch;
    }
    m_count = 0;
    if (m_engine)
        m_engine->RepaintNodes();
}

// At most one branch ends up selected; null clears the selection.
void TBranch_Factory::SelectBranch(TBranchObj* branch)
{
    for (int i = 0; i < m_count; ++i)
        m_branches[size_t(i)]->SetSelected(m_branches[size_t(i)] == branch);
}

TBranchObj* TBranch_Factory::GetBranch(int index) const
{
    return index >= 0 && index < m_count ? m_branches[size_t(index)] : nullptr;
}

// Position is the caller's cursor: start at 0 and pass it back unchanged. With levels 1, 2, 1,
// asking for level 1 returns index 0 (cursor 1), then index 2 (cursor 3), then null. Creating or
// deleting branches between calls shifts what the cursor points at or adds to what it will find.
TBranchObj* TBranch_Factory::NextBranchAtLevel(int level, int& position) const
{
    while (position < m_count) {
        TBranchObj* b = m_branches[size_t(position)];
        ++position;
        if (b->Level() == level)
            return b;
    }
    return nullptr;
}

// Gives 1 for an empty table. Gaps are not filled: ids 1, 2 and 5 give 6. If the branch with the
// highest id is deleted, that id can be given out again.
int TBranch_Factory::NextBranchId() const
{
    int highest = 0;
    for (int i = 0; i < m_count; ++i)
        highest = std::max(highest, int(m_branches[size_t(i)]->NodeId()));
    return highest + 1;
}

// With equal ids the first in table order is returned; branches not yet numbered all match 0.
TBranchObj* TBranch_Factory::FindBranchById(int id) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_branches[size_t(i)]->NodeId() == id)
            return m_branches[size_t(i)];
    return nullptr;
}
