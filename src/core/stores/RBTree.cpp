/*
 * Keeps a binary search tree balanced by colour, with parent links so that walks need no stack.
 * Add descends by the comparison, hangs a red node where the path ends and lets InsertFixup repair
 * the colours; Delete splices a node out and calls DeleteFixup when a black place was lost. Both
 * repairs turn subtrees with Rotate, and Transplant moves the root pointer when the topmost node
 * is replaced. A side is passed as a pointer to member, so one body serves the left and right
 * cases. Rotations keep the in-order sequence, so the cached ends need no care in the repairs.
 */
#include "stores/RBTree.h"

#include <functional>
#include <vector>

namespace {

bool IsBlack(const TRBNode* node)
{
    return node == nullptr || node->Black;
}

} // namespace

int CompareIdentity(const void* a, const void* b)
{
    // std::less gives a total order even over unrelated objects, which the built-in < on pointers
    // does not promise.
    const std::less<const void*> less;
    if (less(a, b))
        return -1;
    return less(b, a) ? 1 : 0;
}

TRBTree::TRBTree(TRBCompare compare)
    : m_compare(std::move(compare))
{
}

TRBTree::~TRBTree()
{
    Clear();
}

void TRBTree::Clear()
{
    // Post-order walk with an explicit stack: children before their parent.
    std::vector<TRBNode*> pending;
    if (m_root)
        pending.push_back(m_root);
    while (!pending.empty()) {
        TRBNode* node = pending.back();
        // The link is cleared before the child is freed, so when the walk comes back to this node
        // it does not descend into freed memory.
        if (node->Left) {
            pending.push_back(node->Left);
            node->Left = nullptr;
        } else if (node->Right) {
            pending.push_back(node->Right);
            node->Right = nullptr;
        } else {
            pending.pop_back();
            delete node;
        }
    }
    m_root = m_leftmost = m_rightmost = nullptr;
    m_count = 0;
}

TRBNode* TRBTree::Find(const void* key) const
{
    TRBNode* node = m_root;
    while (node) {
        // The node's key comes first here, so a negative result sends the search right; Add passes
        // the arguments the other way round and goes left.
        const int c = m_compare(node->Key, key);
        if (c == 0)
            return node;
        node = c < 0 ? node->Right : node->Left;
    }
    return nullptr;
}

TRBNode* TRBTree::Add(void* key)
{
    TRBNode* parent = nullptr;
    TRBNode* place = m_root;
    int c = 0;
    while (place) {
        parent = place;
        c = m_compare(key, place->Key);
        if (c == 0)
            return place;
        place = c < 0 ? place->Left : place->Right;
    }

    auto* node = new TRBNode;
    node->Key = key;
    node->Parent = parent;
    // c still holds the last comparison, made against parent, and so names its empty side.
    if (!parent)
        m_root = node;
    else if (c < 0)
        parent->Left = node;
    else
        parent->Right = node;
    if (!m_leftmost || m_compare(key, m_leftmost->Key) < 0)
        m_leftmost = node;
    if (!m_rightmost || m_compare(m_rightmost->Key, key) < 0)
        m_rightmost = node;
    ++m_count;
    InsertFixup(node);
    return node;
}

void TRBTree::InsertFixup(TRBNode* node)
{
    // The node is red on each pass, and the one rule that can be broken is a red node under a red
    // parent.
    while (node->Parent && !node->Parent->Black) {
        TRBNode* parent = node->Parent;
        TRBNode* grand = parent->Parent; // exists: a red parent is never the root
        // near: the side of the grandparent the parent hangs on; far: the other.
        const TRBSide near = parent == grand->Left ? &TRBNode::Left : &TRBNode::Right;
        const TRBSide far = near == &TRBNode::Left ? &TRBNode::Right : &TRBNode::Left;
        TRBNode* uncle = grand->*far;
        // With a red uncle, recolouring keeps the black count of each path and moves the possible
        // conflict two levels up.
        if (!IsBlack(uncle)) {
            parent->Black = true;
            uncle->Black = true;
            grand->Black = false;
            node = grand;
        } else {
            // An inner grandchild is first turned to the outside. Adding 10, 20, 15 rotates 20
            // below 15, then 10 below 15, leaving 15 black over red 10 and 20.
            if (node == parent->*far) {
                node = parent;
                Rotate(node, near);
                parent = node->Parent;
            }
            parent->Black = true;
            grand->Black = false;
            Rotate(grand, far);
        }
    }
    // The root may be a new red node or have been reddened by the recolouring above.
    m_root->Black = true;
}

void TRBTree::Delete(TRBNode* node)
{
    if (!node)
        return;
    const TRBNode* top = node;
    while (top->Parent)
        top = top->Parent;
    if (top != m_root)
        return;

    // The ends move while the node is still linked, because Next and Prev follow its links.
    if (node == m_leftmost)
        m_leftmost = Next(node);
    if (node == m_rightmost)
        m_rightmost = Prev(node);

    bool removedBlack = node->Black;
    TRBNode* moved;       // the node that moved up into the removed position
    TRBNode* movedParent; // its parent afterwards (moved may be nil)
    if (!node->Left) {
        moved = node->Right;
        movedParent = node->Parent;
        Transplant(node, node->Right);
    } else if (!node->Right) {
        moved = node->Left;
        movedParent = node->Parent;
        Transplant(node, node->Left);
    } else {
        // The successor takes the node's place and colour; its right child
        // moves up into the successor's old place.
        TRBNode* successor = Minimum(node->Right);
        // The successor takes over the node's colour, so the colour lost is the one at the
        // successor's old place.
        removedBlack = successor->Black;
        moved = successor->Right;
        if (successor->Parent == node) {
            movedParent = successor;
        } else {
            movedParent = successor->Parent;
            Transplant(successor, successor->Right);
            successor->Right = node->Right;
            successor->Right->Parent = successor;
        }
        Transplant(node, successor);
        successor->Left = node->Left;
        successor->Left->Parent = successor;
        successor->Black = node->Black;
    }
    // Losing a red place changes no black count, so no repair is needed.
    if (removedBlack)
        DeleteFixup(moved, movedParent);
    delete node;
    --m_count;
}

void TRBTree::DeleteFixup(TRBNode* node, TRBNode* parent)
{
    // Paths through node are one black short; a red node ends the loop and absorbs the missing
    // black below.
    while (node != m_root && IsBlack(node)) {
        // near: the side of the parent the node is on (a nil node is on the
        // parent's empty side, its sibling exists); far: the other.
        const TRBSide near = node == parent->Left ? &TRBNode::Left : &TRBNode::Right;
        const TRBSide far = near == &TRBNode::Left ? &TRBNode::Right : &TRBNode::Left;
        TRBNode* sibling = parent->*far;
        // A red sibling is rotated above the parent, which gives node a black sibling for the
        // cases that follow.
        if (!IsBlack(sibling)) {
            sibling->Black = true;
            parent->Black = false;
            Rotate(parent, near);
            sibling = parent->*far;
        }
        // Reddening the sibling shortens its side too, so the shortage passes up to the parent.
        if (IsBlack(sibling->Left) && IsBlack(sibling->Right)) {
            sibling->Black = false;
            node = parent;
            parent = node->Parent;
        } else {
            if (IsBlack(sibling->*far)) {
                (sibling->*near)->Black = true;
                sibling->Black = false;
                Rotate(sibling, far);
                sibling = parent->*far;
            }
            sibling->Black = parent->Black;
            parent->Black = true;
            (sibling->*far)->Black = true;
            Rotate(parent, near);
            // The last rotation has restored the black counts; naming the root ends the loop.
            node = m_root;
            parent = nullptr;
        }
    }
    if (node)
        node->Black = true;
}

void TRBTree::Transplant(TRBNode* from, TRBNode* to)
{
    if (!from->Parent)
        m_root = to;
    else if (from == from->Parent->Left)
        from->Parent->Left = to;
    else
        from->Parent->Right = to;
    // A nil child cannot record its parent, which is why Delete carries movedParent separately.
    if (to)
        to->Parent = from->Parent;
}

void TRBTree::Rotate(TRBNode* node, TRBSide down)
{
    const TRBSide up = down == &TRBNode::Left ? &TRBNode::Right : &TRBNode::Left;
    TRBNode* pivot = node->*up;
    node->*up = pivot->*down;
    if (pivot->*down)
        (pivot->*down)->Parent = node;
    // This must precede the change of node->Parent, which Transplant reads to find the place to
    // fill.
    Transplant(node, pivot);
    pivot->*down = node;
    node->Parent = pivot;
}

TRBNode* TRBTree::Minimum(TRBNode* node)
{
    if (!node)
        return nullptr;
    while (node->Left)
        node = node->Left;
    return node;
}

TRBNode* TRBTree::Maximum(TRBNode* node)
{
    if (!node)
        return nullptr;
    while (node->Right)
        node = node->Right;
    return node;
}

TRBNode* TRBTree::Step(TRBNode* node, TRBSide forward)
{
    if (!node)
        return nullptr;
    const TRBSide back = forward == &TRBNode::Right ? &TRBNode::Left : &TRBNode::Right;
    if (node->*forward) {
        // The outermost node on the back side of the forward subtree.
        node = node->*forward;
        while (node->*back)
            node = node->*back;
        return node;
    }
    // Climb while coming from the forward side; the first ancestor reached from its back side is
    // the neighbour, and running out of ancestors means the end.
    TRBNode* parent = node->Parent;
    while (parent && node == parent->*forward) {
        node = parent;
        parent = parent->Parent;
    }
    return parent;
}

TRBNode* TRBTree::Next(TRBNode* node)
{
    return Step(node, &TRBNode::Right);
}

TRBNode* TRBTree::Prev(TRBNode* node)
{
    return Step(node, &TRBNode::Left);
}
