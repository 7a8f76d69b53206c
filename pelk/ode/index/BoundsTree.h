#pragma once

#include <vector>

#include "pelk/ode/index/Bounds.h"

namespace pelk {

// A dynamic bounding-volume tree over boxes, for finding the few objects
// near a place among many without looking at the others. Each object is a
// leaf (a proxy) with a box that its caller chooses, usually the object's
// bounds enlarged by a margin, so that small moves need no update at all.
// Inner nodes hold the union of their children; the tree keeps itself
// balanced by rotations, so a query costs about log n plus what it finds.
//
// Engine-neutral: it knows boxes and opaque user data, nothing of any
// physics engine. Not thread-safe; queries reuse one traversal stack.
class BoundsTree {
public:
    static constexpr int kNullProxy = -1;

    // A new leaf with the given box and data; returns its proxy id.
    int insert(const Bounds& bounds, void* userData);
    // Removes a leaf. Ids that are not live leaves are ignored.
    void remove(int proxy);
    // Gives a leaf a new box (re-inserts it where it now fits best).
    void update(int proxy, const Bounds& bounds);

    const Bounds& getBounds(int proxy) const { return nodes_[proxy].bounds; }
    void* getUserData(int proxy) const { return nodes_[proxy].userData; }
    bool isLeaf(int proxy) const;

    int getProxyCount() const { return proxyCount_; }
    // 0 for an empty tree, 1 for a single leaf.
    int getHeight() const;
    // Checks every structural rule (parents, heights, boxes enclosing their
    // children, the count of leaves); for tests.
    bool isValid() const;

    // Calls visit(userData) for every leaf whose box overlaps bounds.
    template <typename Visit>
    void query(const Bounds& bounds, Visit&& visit) const;

private:
    struct Node {
        Bounds bounds;
        void* userData = nullptr;
        // The parent, or the next free node while the node is free.
        int parent = kNullProxy;
        int child1 = kNullProxy;
        int child2 = kNullProxy;
        // 0 for a leaf, -1 for a free node.
        int height = -1;
    };

    int allocateNode();
    void freeNode(int node);
    void insertLeaf(int leaf);
    void removeLeaf(int leaf);
    int pickSibling(const Bounds& bounds) const;
    void refitUpwards(int node);
    int rotate(int a);
    void refit(int node);
    bool isValidNode(int node) const;

    std::vector<Node> nodes_;
    int root_ = kNullProxy;
    int freeList_ = kNullProxy;
    int proxyCount_ = 0;
    mutable std::vector<int> stack_;
};

template <typename Visit>
void BoundsTree::query(const Bounds& bounds, Visit&& visit) const {
    if (root_ == kNullProxy) {
        return;
    }
    stack_.clear();
    stack_.push_back(root_);
    while (!stack_.empty()) {
        const int id = stack_.back();
        stack_.pop_back();
        const Node& node = nodes_[id];
        if (!node.bounds.overlaps(bounds)) {
            continue;
        }
        if (node.height == 0) {
            visit(node.userData);
        } else {
            stack_.push_back(node.child1);
            stack_.push_back(node.child2);
        }
    }
}

}  // namespace pelk
