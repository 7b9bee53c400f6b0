/*
 * Forwards geometry and ids straight to the wrapped node, so a move made through a wrapper lands
 * on the node itself. The list builders walk a factory once by index and skip null entries; a list
 * index can therefore differ from the factory's, and units or branches added later do not appear.
 */
#include "operator/ViewUtil_Nodes.h"

#include "base/Abstract_Qel_Unit.h"
#include "hierarchy/Branch_Object.h"
#include "base/Unit_Factory.h"

int TRenderViewNode::Left() const { return m_node->Left(); }
int TRenderViewNode::Top() const { return m_node->Top(); }
int TRenderViewNode::Width() const { return m_node->Width(); }
int TRenderViewNode::Height() const { return m_node->Height(); }
void TRenderViewNode::SetLeft(int left) { m_node->SetLeft(left); }
void TRenderViewNode::SetTop(int top) { m_node->SetTop(top); }
int TRenderViewNode::NodeId() const { return m_node->NodeId(); }
int TRenderViewNode::ParentId() const { return m_node->ParentId(); }

QString TRenderViewNode::IPAddress() const
{
    // A node that is not a unit gives null here and so an empty address.
    const auto* unit = qobject_cast<const TAbstractQelUnit*>(m_node);
    return unit ? QString::fromLatin1(unit->IPAddress()) : QString();
}

TRenderViewNodeList TRenderViewNodeList::Units(const TUnit_Factory& factory)
{
    TRenderViewNodeList list;
    for (int i = 0; i < factory.Kova_Unit_Count(); ++i)
        if (TAbstractQelUnit* unit = factory.GetUnit(i))
            list.Append(unit);
    return list;
}

TRenderViewNodeList TRenderViewNodeList::Branches(const TBranch_Factory& factory)
{
    TRenderViewNodeList list;
    for (int i = 0; i < factory.GetCount(); ++i)
        if (TBranchObj* branch = factory.GetBranch(i))
            list.Append(branch);
    return list;
}
