#pragma once
// An ordered index of object references, balanced as a red-black tree, with
// a comparison chosen by its owner. The tree owns its nodes, never the keys:
// clearing or freeing the tree frees every node and leaves the keys alone,
// so an owner that owns its keys frees them itself (walk Leftmost/Next
// before clearing). Keys are unique under the comparison. Find, Add and
// Delete take logarithmic time; the smallest and largest nodes are kept.
// Not locked: main thread only.
#include <cstddef>
#include <functional>

struct TRBNode {
    void* Key = nullptr;
    TRBNode* Left = nullptr;
    TRBNode* Right = nullptr;
    TRBNode* Parent = nullptr;
    bool Black = false; // a new node is red; nil children count as black
};

// Negative when A orders before B, 0 when equal, positive after.
using TRBCompare = std::function<int(const void* a, const void* b)>;

// Orders keys by their identity (their address).
int CompareIdentity(const void* a, const void* b);

class TRBTree {
public:
    explicit TRBTree(TRBCompare compare);
    ~TRBTree();
    TRBTree(const TRBTree&) = delete;
    TRBTree& operator=(const TRBTree&) = delete;

    // Frees every node (children before their parent), no key.
    void Clear();
    // The node holding a key equal to key, nullptr when there is none.
    TRBNode* Find(const void* key) const;
    // Inserts a node for key and answers it; when a node with an equal key
    // exists, answers that node and leaves the tree unchanged.
    TRBNode* Add(void* key);
    // Unlinks the node, rebalances and frees it (not its key). Every other
    // node keeps its key and its identity. A null node, or a node of
    // another tree, is ignored.
    void Delete(TRBNode* node);

    // Leftmost / rightmost node under a node (nullptr for nullptr).
    static TRBNode* Minimum(TRBNode* node);
    static TRBNode* Maximum(TRBNode* node);
    // In-order neighbours, nullptr past the ends.
    static TRBNode* Next(TRBNode* node);
    static TRBNode* Prev(TRBNode* node);

    TRBNode* Root() const { return m_root; }
    TRBNode* Leftmost() const { return m_leftmost; }
    TRBNode* Rightmost() const { return m_rightmost; }
    bool IsEmpty() const { return m_root == nullptr; }
    std::size_t Count() const { return m_count; }

private:
    using TRBSide = TRBNode* TRBNode::*;
    // The rotations of the balancing (left: down = Left, right: down =
    // Right): node moves one level down to its `down` side and its child on
    // the other side takes its place.
    void Rotate(TRBNode* node, TRBSide down);
    // The in-order neighbour in the direction of `forward`.
    static TRBNode* Step(TRBNode* node, TRBSide forward);
    void Transplant(TRBNode* from, TRBNode* to);
    void InsertFixup(TRBNode* node);
    void DeleteFixup(TRBNode* node, TRBNode* parent);

    TRBCompare m_compare;
    TRBNode* m_root = nullptr;
    TRBNode* m_leftmost = nullptr;
    TRBNode* m_rightmost = nullptr;
    std::size_t m_count = 0;
};

// The same tree with typed keys.
template <class T>
class TRBTreeOf : public TRBTree {
public:
    explicit TRBTreeOf(std::function<int(const T*, const T*)> compare)
        : TRBTree([c = std::move(compare)](const void* a, const void* b) {
              return c(static_cast<const T*>(a), static_cast<const T*>(b));
          })
    {
    }

    TRBNode* Find(const T* key) const { return TRBTree::Find(key); }
    TRBNode* Add(T* key) { return TRBTree::Add(key); }
    static T* KeyOf(const TRBNode* node) { return node ? static_cast<T*>(node->Key) : nullptr; }
};
