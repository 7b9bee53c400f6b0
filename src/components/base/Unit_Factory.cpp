/*
 * Owns the units in a packed table: entries 0 to m_count - 1 are filled, which is why the lookups
 * walk them without null tests. CreateUnit appends through the class table, and DeleteUnit removes
 * a unit with its subtree, cuts links to it, tells observers and closes the gap before FreeUnit
 * destroys it now or once its running code has ended. Parent and master links between units form
 * the in-band tree that the descendant, ancestor and hop walks follow. Selection, views and poll
 * phases are applied by passing over the whole table.
 */
#include "base/Unit_Factory.h"

#include "base/Computer.h"
#include "base/Computer_Factory.h"
#include "base/Unit_Identity.h"
#include "settings/Unit_Class_Table.h"
#include "platform/Wait_Helper.h"
#include "util/Console.h"
#include "util/uIPUtils.h"

#include <algorithm>
#include <vector>

TUnit_Factory::TUnit_Factory(QObject* owner)
    : QObject(owner)
{
}

bool UnansweredCommitPrompt(const QByteArray& unitAddress, const TUnit_Commit_Prompt& prompt)
{
    // A notice counts as acknowledged and lets the commit go on, while a question gets No, so
    // nothing that needs a Yes happens unattended.
    if (!prompt.IsQuestion()) {
        Console().AddWarning(unitAddress + ": " + prompt.Text);
        return true;
    }
    Console().AddWarning(unitAddress + ": \"" + prompt.Text + "\" answered No: no window can ask the operator");
    return false;
}

bool TUnit_Factory::ShowCommitPrompt(TAbstractQelUnit* unit, const TUnit_Commit_Prompt& prompt) const
{
    if (m_commitPrompt)
        return m_commitPrompt(unit, prompt);
    // The unit may be null here; the console line then has no address in front.
    return UnansweredCommitPrompt(unit ? unit->IPAddress() : QByteArray(), prompt);
}

TUnit_Factory::~TUnit_Factory()
{
    // In-band children first, with their master links cleared, then the rest.
    for (int i = 0; i < m_count; ++i) {
        TAbstractQelUnit* u = m_units[size_t(i)];
        // Clearing the master link first means no child still points at a master that the second
        // loop frees.
        if (u && UnitTypeHas(u->QelUnitType(), ucInBand) && u->IsInBandChild()) {
            u->SetMasterIPQelUnit(nullptr);
            FreeUnit(u);
            m_units[size_t(i)] = nullptr;
        }
    }
    for (int i = 0; i < m_count; ++i) {
        if (TAbstractQelUnit* u = m_units[size_t(i)]) {
            FreeUnit(u);
            m_units[size_t(i)] = nullptr;
        }
    }
    m_count = 0;
    // Works on a copy of the list, because an observer may remove itself while it is being told.
    for (IUnitFactoryObserver* observer : std::vector<IUnitFactoryObserver*>(m_observers))
        observer->UnitFactoryGoing();
}

void TUnit_Factory::RepaintView()
{
    if (m_engine)
        m_engine->RepaintNodes();
}

// ---- Creation and deletion --------------------------------------------------

TAbstractQelUnit* TUnit_Factory::CreateUnit(int unitType)
{
    // Tested before the unit is built, so a full table leaves nothing to undo.
    if (m_count >= MaxUnits)
        return nullptr;
    const TUnitClass* unitClass = FindUnitClass(unitType);
    if (!unitClass)
        return nullptr;
    TAbstractQelUnit* unit = unitClass->Create(this);
    // The slot is filled but m_count is raised only further down, so table walks made during
    // initialisation do not yet meet the unfinished unit.
    m_units[size_t(m_count)] = unit;
    unit->InitialiseUnit(this);
    unit->SetBasicView(m_kovaView);
    if (m_engine) {
        unit->SetEngine(m_engine);
        m_engine->AddNode(unit);
    }
    ScheduleProfileSave();
    ++m_count;
    // Comes after the count has grown, so whoever looks units up in response finds the new one.
    UnitIdentityChanged();
    return unit;
}

void TUnit_Factory::FreeUnit(TAbstractQelUnit* unit)
{
    // A unit whose code is still on the stack (a reply handler, a wait, a
    // pause, a pump or a running operation of it) stops now and is freed
    // once the last of them has ended. Inside any other pump it is freed
    // from the event loop, after the code that pumps has gone on.
    if (platform::TWaitHelper::IsHeld(unit) || platform::TWaitHelper::PumpDepth() > 0) {
        // The mark goes on before the release is awaited, so the code of the unit still on the
        // stack can see that it has to stop.
        unit->MarkForDeletion();
        platform::TWaitHelper::WhenReleased(unit, this, [unit] { delete unit; });
    } else {
        delete unit;
    }
}

void TUnit_Factory::DeleteUnit(TAbstractQelUnit* unit)
{
    // m_deleting holds the units whose removal is under way; a second request for one of them,
    // made from an observer for example, ends here instead of removing it twice.
    if (!unit || m_deleting.contains(unit))
        return;
    // The recursion runs in the inner method, so the profile save and the repaint are requested
    // once for a whole subtree.
    DeleteUnitInner(unit);
    ScheduleProfileSave();
    if (OnRepaintWindow)
        OnRepaintWindow();
}

void TUnit_Factory::DeleteUnitInner(TAbstractQelUnit* unit)
{
    m_deleting.insert(unit);
    // 1. Whole in-band subtrees go before their parent.
    for (;;) {
        // Searched afresh each round, because removing a child shifts the table and may take
        // several units with it.
        TAbstractQelUnit* child = FirstChildOf(unit);
        if (!child)
            break;
        DeleteUnitInner(child);
        if (FirstChildOf(unit) == child) // could not be removed: stop
            child->SetParentQelUnit(nullptr);
    }
    // 2. Nothing keeps pointing at the unit.
    for (int i = 0; i < m_count; ++i) {
        TAbstractQelUnit* u = m_units[size_t(i)];
        // A unit can have this one as master without being its direct child, so both links are
        // checked separately.
        if (u->MasterIPQelUnit() == unit)
            u->SetMasterIPQelUnit(nullptr);
        if (u->ParentQelUnit() == unit)
            u->SetParentQelUnit(nullptr);
    }
    // The observers forget it (the backup groups: their unit states and unit
    // lists).
    for (IUnitFactoryObserver* observer : std::vector<IUnitFactoryObserver*>(m_observers))
        observer->UnitRemoved(unit);
    // Its Current Alarms entries go with it.
    if (UnitEventSinks().RemoveUnitAlarms)
        UnitEventSinks().RemoveUnitAlarms(unit);

    // 3. Not in the table: stop here.
    int index = -1;
    for (int i = 0; i < m_count; ++i)
        if (m_units[size_t(i)] == unit) {
            index = i;
            break;
        }
    // A unit that is not in the table is not freed here; its links, observers and alarms have been
    // dealt with by now.
    if (index < 0) {
        m_deleting.remove(unit);
        return;
    }
    // 4. - 5.
    THierarchical_Render* parent = unit->ParentId() >= 1 ? unit->ParentNode() : nullptr;
    if (TComputer* computer = unit->Computer())
        computer->UnregisterUnit(unit);
    // The factory's computer may differ from the one the unit names, so it is asked to forget the
    // unit as well.
    if (m_computerFactory && m_computerFactory->GetComputer())
        m_computerFactory->GetComputer()->UnregisterUnit(unit);
    if (m_engine)
        m_engine->RemoveNode(unit);
    // 7. Close the gap before the unit goes, so no lookup can find it.
    for (int i = index; i < m_count - 1; ++i)
        m_units[size_t(i)] = m_units[size_t(i + 1)];
    --m_count;
    m_units[size_t(m_count)] = nullptr;
    UnitIdentityChanged();
    // The entry has to go before the memory does: a later unit created at the same address would
    // otherwise be refused by DeleteUnit.
    m_deleting.remove(unit);
    // The unit may be gone after this call, which is why its parent was fetched earlier and only
    // that is used below.
    FreeUnit(unit);
    // 6. The branch takes the worst state of the children that remain.
    if (parent)
        parent->SetAlarmState(3);
}

void TUnit_Factory::RemoveAllUnits()
{
    while (m_count > 0) {
        const int before = m_count;
        DeleteUnit(m_units[size_t(m_count - 1)]);
        // DeleteUnit does nothing for a unit already being deleted. The count then stays the same,
        // and without this exit the loop would never end.
        if (m_count >= before)
            break;
    }
}

// ---- Lookups ----------------------------------------------------------------

TAbstractQelUnit* TUnit_Factory::GetUnit(int index) const
{
    return index >= 0 && index < m_count ? m_units[size_t(index)] : nullptr;
}

// Compares the text exactly, so two spellings of one address do not match; the two address lookups
// further down are more lenient.
TAbstractQelUnit* TUnit_Factory::FindUnitByIPAddress(const QByteArray& text) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_units[size_t(i)]->IPAddress() == text)
            return m_units[size_t(i)];
    return nullptr;
}

TAbstractQelUnit* TUnit_Factory::FindUnitMatchingIPAddress(const QByteArray& text) const
{
    if (text.isEmpty())
        return nullptr;
    for (int i = 0; i < m_count; ++i)
        if (SameIPAddress(m_units[size_t(i)]->IPAddress(), text))
            return m_units[size_t(i)];
    return nullptr;
}

bool TUnit_Factory::IPAddressInUse(const QByteArray& text) const
{
    for (int i = 0; i < m_count; ++i)
        if (SameIPAddress(m_units[size_t(i)]->IPAddress(), text))
            return true;
    return false;
}

QByteArray TUnit_Factory::NormaliseAddressText(const QByteArray& text)
{
    QList<QByteArray> parts;
    for (const QByteArray& p : text.split('.'))
        for (const QByteArray& q : p.split(' '))
            if (!q.isEmpty())
                parts.append(q);
    // Text that does not have four fields comes back unchanged, so a lookup can still match it
    // letter for letter.
    if (parts.size() != 4)
        return text;
    QByteArray out;
    for (int i = 0; i < 4; ++i) {
        // Fields are read as every address text is (uIPUtils); values are
        // written as they stand, not checked against 255.
        const int v = IPFieldToInt(parts[i], -1);
        if (v < 0)
            return text;
        if (i)
            out += '.';
        out += QByteArray::number(v);
    }
    return out;
}

TAbstractQelUnit* TUnit_Factory::FindUnitByNormalisedIPAddress(const QByteArray& text) const
{
    // The wanted text is normalised once, and each unit's address on the fly; the stored addresses
    // stay as they are.
    const QByteArray wanted = NormaliseAddressText(text);
    for (int i = 0; i < m_count; ++i)
        if (NormaliseAddressText(m_units[size_t(i)]->IPAddress()) == wanted)
            return m_units[size_t(i)];
    return nullptr;
}

TAbstractQelUnit* TUnit_Factory::FindUnitBySerialNumber(const QByteArray& text) const
{
    for (int i = 0; i < m_count; ++i)
        if (m_units[size_t(i)]->SerialNumber() == text)
            return m_units[size_t(i)];
    return nullptr;
}

TAbstractQelUnit* TUnit_Factory::FindInBandChild(quint32 serial) const
{
    for (int i = 0; i < m_count; ++i) {
        TAbstractQelUnit* u = m_units[size_t(i)];
        if (u->IsInBandChild() && u->InBandSerialNumber() == serial)
            return u;
    }
    return nullptr;
}

TAbstractQelUnit* TUnit_Factory::FirstChildOf(TAbstractQelUnit* unit) const
{
    for (int i = 0; i < m_count; ++i) {
        TAbstractQelUnit* u = m_units[size_t(i)];
        // Skipping units under deletion ends a parent loop: if A and B are each other's parent,
        // deleting A goes to B, which no longer finds A as a child.
        if (u->ParentQelUnit() == unit && !m_deleting.contains(u))
            return u;
    }
    return nullptr;
}

// An iterator over the table: the caller starts with position 0 and passes it back unchanged. A
// match at index 4 sets it to 5, and the end sets it to m_count. Positions are table indexes, so
// removing units between calls shifts what comes next.
TAbstractQelUnit* TUnit_Factory::NextInBandChild(TAbstractQelUnit* master, int& position) const
{
    for (int i = qMax(0, position); i < m_count; ++i)
        if (m_units[size_t(i)]->MasterIPQelUnit() == master) {
            position = i + 1;
            return m_units[size_t(i)];
        }
    position = m_count;
    return nullptr;
}

TAbstractQelUnit* TUnit_Factory::NextInBandDescendant(TAbstractQelUnit* unit, int& position) const
{
    for (int i = qMax(0, position); i < m_count; ++i) {
        TAbstractQelUnit* e = m_units[size_t(i)];
        if (!UnitTypeHas(e->QelUnitType(), ucInBand))
            continue;
        // Follow the parents while they are in-band children; the walk is
        // bounded so that a parent loop cannot hold it.
        TAbstractQelUnit* p = e->ParentQelUnit();
        for (int steps = 0; p && steps <= m_count; ++steps) {
            // The target is compared before the in-band test, so the unit itself need not be an
            // in-band child to have descendants found.
            if (p == unit) {
                position = i + 1;
                return e;
            }
            if (!p->IsInBandChild())
                break;
            p = p->ParentQelUnit();
        }
    }
    position = m_count;
    return nullptr;
}

bool TUnit_Factory::IsInBandAncestor(TAbstractQelUnit* ancestor, TAbstractQelUnit* unit) const
{
    // The walk starts at the parent, so outside a parent loop a unit is not its own ancestor. A
    // null unit gives false.
    TAbstractQelUnit* p = unit ? unit->ParentQelUnit() : nullptr;
    for (int steps = 0; p && steps <= m_count; ++steps) {
        if (p == ancestor)
            return true;
        p = p->ParentQelUnit();
    }
    return false;
}

void TUnit_Factory::RenumberInBandHops(TAbstractQelUnit* root)
{
    for (int i = 0; i < m_count; ++i) {
        TAbstractQelUnit* u = m_units[size_t(i)];
        if (u == root)
            continue;
        // Depth counts the links up to root: a direct child has 1, a grandchild 2. With root at
        // hop count 2, the grandchild gets 4.
        int depth = 1;
        TAbstractQelUnit* p = u->ParentQelUnit();
        for (; p && depth <= m_count; ++depth) {
            if (p == root)
                break;
            p = p->ParentQelUnit();
        }
        // False when the walk ran out of parents or steps, so units outside this subtree keep
        // their count.
        if (p == root)
            u->SetInBandHopCount(root->InBandHopCount() + depth);
    }
}

TAbstractQelUnit* TUnit_Factory::GetSelectedUnit() const
{
    for (int i = 0; i < m_count; ++i)
        if (m_units[size_t(i)]->CurrentView())
            return m_units[size_t(i)];
    return nullptr;
}

quint16 TUnit_Factory::CountUnitsWithParentId(qint32 parentId) const
{
    quint16 n = 0;
    for (int i = 0; i < m_count; ++i)
        if (m_units[size_t(i)]->ParentId() == parentId)
            ++n;
    return n;
}

// ---- Selection and views ----------------------------------------------------

void TUnit_Factory::SelectUnit(TAbstractQelUnit* unit)
{
    // Sets the flag on the match and clears it on the others, which keeps at most one unit
    // selected; null clears the selection.
    for (int i = 0; i < m_count; ++i)
        m_units[size_t(i)]->SetCurrentView(m_units[size_t(i)] == unit);
    RepaintView();
}

void TUnit_Factory::SetKovaView(bool value)
{
    if (value == m_kovaView)
        return;
    // Kept in the factory as well, because CreateUnit hands it to units made later.
    m_kovaView = value;
    for (int i = 0; i < m_count; ++i)
        m_units[size_t(i)]->SetBasicView(value);
}

void TUnit_Factory::SetAutoClearAlarms(bool value)
{
    for (int i = 0; i < m_count; ++i)
        m_units[size_t(i)]->SetAutoClearAlarms(value);
}

// Moves the selection through the drawn units in order of position, wrapping at both ends. The
// answer is false when nothing is drawn or the selected unit is the only one drawn.
bool TUnit_Factory::SelectNextUnit(bool backwards)
{
    struct Entry {
        QByteArray Key;
        TAbstractQelUnit* Unit;
    };
    std::vector<Entry> entries;
    TAbstractQelUnit* selected = nullptr;
    for (int i = 0; i < m_count; ++i) {
        TAbstractQelUnit* u = m_units[size_t(i)];
        // A selected unit that is not drawn is passed over too, so the move then starts as if
        // nothing were selected.
        if (!u->DrawnInView())
            continue;
        // Padding to 12 characters makes text order follow number order for positions that are not
        // negative: without it "1000" would sort before "950".
        entries.push_back({ QByteArray::number(u->Top() * 100 + u->Left()).rightJustified(12, ' '), u });
        if (u->CurrentView())
            selected = u;
    }
    if (entries.empty())
        return false;
    // A stable sort keeps units at equal positions in table order, so repeated moves visit them in
    // the same sequence.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.Key < b.Key; });
    if (!selected) {
        (backwards ? entries.back() : entries.front()).Unit->Select();
        return true;
    }
    if (entries.size() < 2)
        return false;
    int at = 0;
    for (int i = 0; i < int(entries.size()); ++i)
        if (entries[size_t(i)].Unit == selected)
            at = i;
    const int n = int(entries.size());
    // Adding n - 1 steps back without going negative: with 4 units, going back from 0 gives 3, and
    // going on from 3 gives 0.
    const int next = backwards ? (at + n - 1) % n : (at + 1) % n;
    entries[size_t(next)].Unit->Select();
    return true;
}

bool TUnit_Factory::CanAddUnit(qint32 parentId, bool warn) const
{
    // Counts direct children of the parent only, so deeper levels do not use up this view's limit.
    if (CountUnitsWithParentId(parentId) < MaxUnitsPerView)
        return true;
    if (warn && UnitEventSinks().ShowMessage) {
        const QByteArray limit = QByteArray::number(MaxUnitsPerView);
        if (parentId <= 0)
            UnitEventSinks().ShowMessage("A maximum number of units (" + limit
                + "), supported by the NMS in a single view has been reached.\r\n"
                  "You have to use hierarchical views to control more units");
        else
            UnitEventSinks().ShowMessage("A maximum number of units per hierarchical object (" + limit
                + "), supported by the NMS has been reached.\r\n"
                  "No more units can be added to this hierarchical object");
    }
    return false;
}

void TUnit_Factory::StaggerPolls()
{
    const int p = PollRate;
    const int n = m_count;
    if (n == 0 || p <= 0) // a poll rate of 0 polls nothing: nothing to spread
        return;
    // Spreads the units over one poll period: a rate of 100 with 4 units gives phases 0, 25, 50
    // and 75.
    int step = p / n;
    // With more units than the rate, the division gives 0 and all would share phase 0. A step of 1
    // with the modulo below gives 0, 1, 0 for rate 2 and 3 units.
    if (step == 0)
        step = 1;
    for (int i = 0; i < n; ++i)
        m_units[size_t(i)]->SetPollPhase((step * i) % p);
}

// ---- Observers ---------------------------------------------------------------

void TUnit_Factory::AddObserver(IUnitFactoryObserver* observer)
{
    // A second registration is ignored, so an observer is not told twice of the same event.
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void TUnit_Factory::RemoveObserver(IUnitFactoryObserver* observer)
{
    // Does nothing for an observer that is not in the list.
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}
