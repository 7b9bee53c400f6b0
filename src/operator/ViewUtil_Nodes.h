#pragma once
// The hierarchy's nodes and tables as the placement helper sees them: a
// node of the render engine (computer, unit or branch box), the unit
// factory's and the branch factory's tables, and a fixed client area.
#include "operator/ViewUtil.h"

#include <deque>

class THierarchical_Render;
class TUnit_Factory;
class TBranch_Factory;

class TRenderViewNode : public TViewNode {
public:
    explicit TRenderViewNode(THierarchical_Render* node) : m_node(node) { }
    int Left() const override;
    int Top() const override;
    int Width() const override;
    int Height() const override;
    void SetLeft(int left) override;
    void SetTop(int top) override;
    int NodeId() const override;
    int ParentId() const override;
    QString IPAddress() const override;

private:
    THierarchical_Render* m_node;
};

// The nodes of a table, wrapped once when the list is made.
class TRenderViewNodeList : public TViewNodeList {
public:
    static TRenderViewNodeList Units(const TUnit_Factory& factory);
    static TRenderViewNodeList Branches(const TBranch_Factory& factory);
    int Count() const override { return int(m_nodes.size()); }
    TViewNode* Item(int index) const override { return const_cast<TRenderViewNode*>(&m_nodes[size_t(index)]); }
    void Append(THierarchical_Render* node) { m_nodes.emplace_back(node); }

private:
    std::deque<TRenderViewNode> m_nodes;
};

class TFixedViewArea : public TViewArea {
public:
    TFixedViewArea(int width, int height) : m_width(width), m_height(height) { }
    int ClientWidth() const override { return m_width; }
    int ClientHeight() const override { return m_height; }

private:
    int m_width;
    int m_height;
};
