/*
 * Exercises a red-black tree that stores untyped key pointers, both directly and through its typed
 * wrapper. Two orders are used: by address text, where different entries can be equal, and by
 * identity, where each pointer is its own key. Nodes belong to the tree and keys to the caller,
 * and a node pointer stays good until that node is deleted, which several tests rely on.
 * CheckTree() verifies the whole structure after changes, and the random test compares it with
 * standard containers.
 */
#include "stores/RBTree.h"

#include <QByteArray>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <vector>

namespace {

// An entry of an address index: ordered by its text, ordinal and case-sensitive.
struct TEntry {
    QByteArray Address;
};

// A result of 0 makes two entries the same key, even when they are different objects.
int CompareAddress(const TEntry* a, const TEntry* b)
{
    return a->Address.compare(b->Address, Qt::CaseSensitive);
}

// Walks the whole tree checking the red-black rules, the parent links, the
// order and the kept extremes; answers the keys in order.
std::vector<void*> CheckTree(const TRBTree& tree, const TRBCompare& compare)
{
    std::vector<void*> keys;
    // An empty tree must have dropped its kept extremes too, or Leftmost() would lead into a freed
    // node.
    if (!tree.Root()) {
        EXPECT_EQ(tree.Leftmost(), nullptr);
        EXPECT_EQ(tree.Rightmost(), nullptr);
        EXPECT_EQ(tree.Count(), 0u);
        return keys;
    }
    EXPECT_TRUE(tree.Root()->Black) << "root must be black";
    EXPECT_EQ(tree.Root()->Parent, nullptr);

    // Black height of every path; -1 marks a broken subtree.
    std::function<int(const TRBNode*)> blackHeight = [&](const TRBNode* n) -> int {
        // A missing child counts as a black leaf, so a node with one black child and one missing
        // child shows unequal heights.
        if (!n)
            return 1;
        if (!n->Black) {
            // EXPECT is used throughout because the fatal ASSERT forms of googletest cannot be
            // used in a function that returns a value.
            EXPECT_TRUE(!n->Left || n->Left->Black) << "red node with red child";
            EXPECT_TRUE(!n->Right || n->Right->Black) << "red node with red child";
        }
        if (n->Left) {
            EXPECT_EQ(n->Left->Parent, n);
        }
        if (n->Right) {
            EXPECT_EQ(n->Right->Parent, n);
        }
        const int l = blackHeight(n->Left);
        const int r = blackHeight(n->Right);
        EXPECT_EQ(l, r) << "unequal black heights";
        return l + (n->Black ? 1 : 0);
    };
    blackHeight(tree.Root());

    for (TRBNode* n = tree.Leftmost(); n; n = TRBTree::Next(n))
        keys.push_back(n->Key);
    // The comparison is strict, so a duplicate key fails here as well as a wrong order.
    for (size_t i = 1; i < keys.size(); ++i)
        EXPECT_LT(compare(keys[i - 1], keys[i]), 0) << "out of order at " << i;
    EXPECT_EQ(keys.size(), tree.Count());
    // The tree keeps its extremes while it changes, and here they are compared with a fresh
    // descent from the root.
    EXPECT_EQ(tree.Leftmost(), TRBTree::Minimum(tree.Root()));
    EXPECT_EQ(tree.Rightmost(), TRBTree::Maximum(tree.Root()));
    std::vector<void*> backwards;
    // The walk back uses Prev() and the right end, so it tests links that the forward walk does
    // not.
    for (TRBNode* n = tree.Rightmost(); n; n = TRBTree::Prev(n))
        backwards.push_back(n->Key);
    std::reverse(backwards.begin(), backwards.end());
    EXPECT_EQ(backwards, keys);
    return keys;
}

class RBTreeAddresses : public ::testing::Test {
protected:
    // The entry is held through a pointer, so the returned address stays valid when the vector
    // grows.
    TEntry* Make(const char* address)
    {
        m_entries.push_back(std::make_unique<TEntry>(TEntry{address}));
        return m_entries.back().get();
    }
    std::vector<QByteArray> Addresses() const
    {
        std::vector<QByteArray> out;
        for (TRBNode* n = tree.Leftmost(); n; n = TRBTree::Next(n))
            out.push_back(TRBTreeOf<TEntry>::KeyOf(n)->Address);
        return out;
    }

    // Declared before the tree so that it is destroyed after it, and the keys outlive the nodes
    // that point to them.
    std::vector<std::unique_ptr<TEntry>> m_entries; // the tree never frees keys
    TRBTreeOf<TEntry> tree{CompareAddress};
};

} // namespace

TEST_F(RBTreeAddresses, EqualKeysKeepOneNode)
{
    TEntry* first = Make("10.0.0.5");
    TEntry* again = Make("10.0.0.5");
    TRBNode* node = tree.Add(first);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->Key, first);
    EXPECT_EQ(tree.Add(again), node);   // the existing node, tree unchanged
    EXPECT_EQ(node->Key, first);
    EXPECT_EQ(tree.Count(), 1u);
    EXPECT_EQ(tree.Find(again), node);  // found by an equal key
    EXPECT_EQ(tree.Find(first), node);
    // A probe on the stack is enough, since Find() goes by the text and not by the object.
    TEntry probe{"10.0.0.6"};
    EXPECT_EQ(tree.Find(&probe), nullptr);
}

TEST_F(RBTreeAddresses, OrderAndExtremes)
{
    EXPECT_TRUE(tree.IsEmpty());
    for (const char* a : {"10.0.0.5", "10.0.0.10", "127.0.0.1", "1.1.1.1", "10.0.0.50", "10.0.0.5"})
        tree.Add(Make(a));
    // Ordinal text order, not numeric.
    const std::vector<QByteArray> expected = {"1.1.1.1", "10.0.0.10", "10.0.0.5", "10.0.0.50", "127.0.0.1"};
    EXPECT_EQ(Addresses(), expected);
    EXPECT_EQ(TRBTreeOf<TEntry>::KeyOf(tree.Leftmost())->Address, "1.1.1.1");
    EXPECT_EQ(TRBTreeOf<TEntry>::KeyOf(tree.Rightmost())->Address, "127.0.0.1");
    // CheckTree() takes the untyped comparison, so the typed one is wrapped with casts.
    CheckTree(tree, [](const void* a, const void* b) {
        return CompareAddress(static_cast<const TEntry*>(a), static_cast<const TEntry*>(b));
    });
    // Case-sensitive: upper case orders before lower case.
    tree.Add(Make("Host"));
    tree.Add(Make("host"));
    EXPECT_EQ(tree.Count(), 7u);
    EXPECT_EQ(TRBTreeOf<TEntry>::KeyOf(tree.Rightmost())->Address, "host");
}

TEST_F(RBTreeAddresses, DeletingExtremesMovesThem)
{
    std::vector<TRBNode*> nodes;
    for (const char* a : {"c", "a", "e", "b", "d"})
        nodes.push_back(tree.Add(Make(a)));
    tree.Delete(tree.Leftmost()); // "a"
    EXPECT_EQ(TRBTreeOf<TEntry>::KeyOf(tree.Leftmost())->Address, "b");
    tree.Delete(tree.Rightmost()); // "e"
    EXPECT_EQ(TRBTreeOf<TEntry>::KeyOf(tree.Rightmost())->Address, "d");
    EXPECT_EQ(Addresses(), (std::vector<QByteArray>{"b", "c", "d"}));
    // Taking the root each time makes the tree rebuild its top until the last node goes, and the
    // extremes must end as null.
    while (!tree.IsEmpty())
        tree.Delete(tree.Root());
    EXPECT_EQ(tree.Leftmost(), nullptr);
    EXPECT_EQ(tree.Rightmost(), nullptr);
    EXPECT_EQ(tree.Count(), 0u);
}

TEST_F(RBTreeAddresses, DeletingOnlyNodeEmptiesTree)
{
    TRBNode* node = tree.Add(Make("10.0.0.1"));
    tree.Delete(node);
    EXPECT_EQ(tree.Root(), nullptr);
    EXPECT_EQ(tree.Leftmost(), nullptr);
    EXPECT_EQ(tree.Rightmost(), nullptr);
    EXPECT_TRUE(tree.IsEmpty());
}

// A node with two children is commonly deleted by copying its successor's key into it. Here that
// would leave holders of the successor's node with a dead pointer, so the tree has to relink nodes
// instead.
TEST_F(RBTreeAddresses, DeleteWithTwoChildrenKeepsOtherNodes)
{
    std::map<QByteArray, TRBNode*> before;
    for (const char* a : {"m", "f", "t", "b", "h", "p", "w", "a", "c", "g", "i"})
        before[a] = tree.Add(Make(a));
    TRBNode* victim = tree.Find(TRBTreeOf<TEntry>::KeyOf(before["f"]));
    // The case only means something if "f" really has both children, so the test stops otherwise.
    ASSERT_NE(victim->Left, nullptr);
    ASSERT_NE(victim->Right, nullptr);
    tree.Delete(victim);
    before.erase("f");
    for (const auto& [address, node] : before) {
        TEntry probe{address};
        EXPECT_EQ(tree.Find(&probe), node) << address.constData();   // same node object
        EXPECT_EQ(TRBTreeOf<TEntry>::KeyOf(node)->Address, address); // with its own key
    }
    TEntry gone{"f"};
    EXPECT_EQ(tree.Find(&gone), nullptr);
}

TEST_F(RBTreeAddresses, NullAndForeignNodesAreIgnored)
{
    tree.Add(Make("a"));
    tree.Add(Make("b"));
    TRBTreeOf<TEntry> other(CompareAddress);
    // The foreign node's key equals one in the tree, so a Delete() that went by key would wrongly
    // remove the tree's own "a".
    TRBNode* foreign = other.Add(Make("a"));
    tree.Delete(nullptr);
    tree.Delete(foreign);
    EXPECT_EQ(tree.Count(), 2u);
    EXPECT_EQ(other.Count(), 1u);
    EXPECT_EQ(other.Root(), foreign);
}

TEST_F(RBTreeAddresses, ClearFreesNodesNotKeys)
{
    tree.Clear(); // empty: nothing happens
    EXPECT_TRUE(tree.IsEmpty());
    TEntry* kept = Make("10.0.0.1");
    for (int i = 0; i < 100; ++i)
        tree.Add(Make(QByteArray::number(i).constData()));
    tree.Add(kept);
    tree.Clear();
    EXPECT_TRUE(tree.IsEmpty());
    EXPECT_EQ(tree.Leftmost(), nullptr);
    EXPECT_EQ(tree.Rightmost(), nullptr);
    EXPECT_EQ(kept->Address, "10.0.0.1"); // keys belong to the owner
    EXPECT_EQ(tree.Add(kept)->Key, kept);  // usable again
}

TEST(RBTree, MinimumAndMaximumOfSubtrees)
{
    // The values are never set, because only the addresses of the elements serve as keys.
    int keys[7];
    TRBTree tree(CompareIdentity);
    for (int& k : keys)
        tree.Add(&k);
    EXPECT_EQ(TRBTree::Minimum(nullptr), nullptr);
    EXPECT_EQ(TRBTree::Maximum(nullptr), nullptr);
    TRBNode* root = tree.Root();
    EXPECT_EQ(TRBTree::Minimum(root), tree.Leftmost());
    EXPECT_EQ(TRBTree::Maximum(root), tree.Rightmost());
    // Seven nodes leave neither side of a balanced root empty.
    ASSERT_NE(root->Right, nullptr);
    // The smallest node right of the root is the root's successor.
    EXPECT_EQ(TRBTree::Minimum(root->Right), TRBTree::Next(root));
    EXPECT_EQ(TRBTree::Maximum(root->Left), TRBTree::Prev(root));
}

// Random adds and deletes against a reference set, with every red-black rule
// checked after each step; keys ordered by identity as in the alarm indexes.
TEST(RBTree, RandomOperationsKeepBalanceAndOrder)
{
    std::vector<int> storage(400);
    TRBTree tree(CompareIdentity);
    // std::less gives a total order over pointers, so the set can be compared element by element
    // with the tree's walk.
    std::set<void*, std::less<>> reference;
    std::map<void*, TRBNode*> nodeOf;
    // A fixed seed makes a failing run repeatable.
    std::mt19937 random(20261214);
    for (int step = 0; step < 3000; ++step) {
        void* key = &storage[random() % storage.size()];
        // About two steps in three add, so the tree fills up while deletes still meet both present
        // and absent keys.
        if (random() % 3 != 0) {
            TRBNode* node = tree.Add(key);
            ASSERT_EQ(node->Key, key);
            // When the set already held the key, Add() must have answered the node made earlier.
            if (reference.insert(key).second)
                nodeOf[key] = node;
            else {
                ASSERT_EQ(nodeOf[key], node);
            }
        } else {
            TRBNode* node = tree.Find(key);
            ASSERT_EQ(node != nullptr, reference.count(key) == 1);
            if (node) {
                tree.Delete(node);
                reference.erase(key);
                nodeOf.erase(key);
            }
        }
        // The full walk visits every node, so it runs at each 50th step and at each of the last
        // 49.
        if (step % 50 == 0 || step > 2950) {
            const std::vector<void*> keys = CheckTree(tree, CompareIdentity);
            ASSERT_EQ(keys, std::vector<void*>(reference.begin(), reference.end()));
            // Nodes must survive the deletion of others as the same objects, not just as equal
            // keys.
            for (const auto& [k, n] : nodeOf)
                ASSERT_EQ(tree.Find(k), n);
        }
    }
}

TEST(RBTree, HeightStaysLogarithmic)
{
    // Ascending inserts degrade an unbalanced tree to a list.
    std::vector<int> storage(4096);
    TRBTree tree(CompareIdentity);
    for (int& k : storage)
        tree.Add(&k);
    std::function<int(const TRBNode*)> height = [&](const TRBNode* n) {
        return n ? 1 + std::max(height(n->Left), height(n->Right)) : 0;
    };
    // log2(4097) is just over 12 and is rounded up to 13, giving a bound of 26 levels where a list
    // would have 4096.
    EXPECT_LE(height(tree.Root()), 2 * 13); // 2 log2(n + 1)
    CheckTree(tree, CompareIdentity);
    // Removing every second key leaves 2048 nodes spread over the whole range, and log2(2049)
    // rounds up to 12.
    for (size_t i = 0; i < storage.size(); i += 2)
        tree.Delete(tree.Find(&storage[i]));
    EXPECT_EQ(tree.Count(), storage.size() / 2);
    EXPECT_LE(height(tree.Root()), 2 * 12);
    CheckTree(tree, CompareIdentity);
}
