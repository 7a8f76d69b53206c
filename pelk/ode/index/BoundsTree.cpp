/*
 * Keeps a balanced tree of boxes in one vector of nodes addressed by index, with freed nodes
 * chained into a free list for reuse. Insertion puts a new leaf beside the sibling that adds the
 * least surface, then walks up, refitting boxes and heights and rotating wherever two children
 * differ in height by more than one. Removal splices out the leaf's parent and refits from the
 * grandparent. An update is a removal plus an insertion of the same node, so a leaf keeps its
 * proxy id.
 */
#include "pelk/ode/index/BoundsTree.h"

#include <algorithm>

namespace pelk {

int BoundsTree::allocateNode() {
    // Free nodes are linked through their parent field. An empty free list grows the vector, which
    // may move every node, so references are taken only after this returns.
    if (freeList_ == kNullProxy) {
        nodes_.emplace_back();
        Node& node = nodes_.back();
        node.height = 0;
        return static_cast<int>(nodes_.size()) - 1;
    }
    const int id = freeList_;
    Node& node = nodes_[id];
    freeList_ = node.parent;
    node = Node();
    node.height = 0;
    return id;
}

void BoundsTree::freeNode(int node) {
    // The reset gives the node height -1, so isLeaf and isValid no longer treat it as a leaf.
    nodes_[node] = Node();
    nodes_[node].parent = freeList_;
    freeList_ = node;
}

bool BoundsTree::isLeaf(int proxy) const {
    // The range and height tests let remove and update ignore stale or freed ids.
    return proxy >= 0 && proxy < static_cast<int>(nodes_.size()) && nodes_[proxy].height == 0;
}

int BoundsTree::insert(const Bounds& bounds, void* userData) {
    const int leaf = allocateNode();
    nodes_[leaf].bounds = bounds;
    nodes_[leaf].userData = userData;
    insertLeaf(leaf);
    ++proxyCount_;
    // The node index is the proxy id; a removed leaf's id may be handed out again.
    return leaf;
}

void BoundsTree::remove(int proxy) {
    if (!isLeaf(proxy)) {
        return;
    }
    removeLeaf(proxy);
    freeNode(proxy);
    --proxyCount_;
}

void BoundsTree::update(int proxy, const Bounds& bounds) {
    if (!isLeaf(proxy)) {
        return;
    }
    // The leaf keeps its node and its id; only its place in the tree changes.
    removeLeaf(proxy);
    nodes_[proxy].bounds = bounds;
    insertLeaf(proxy);
}

int BoundsTree::getHeight() const {
    // Heights count edges up from the leaves, so one is added.
    return root_ == kNullProxy ? 0 : nodes_[root_].height + 1;
}

// Walks down to the node beside which the new box adds the least surface to
// the tree: at each level, stopping here costs a new parent over this whole
// subtree; going on costs the growth of this node plus the best below.
int BoundsTree::pickSibling(const Bounds& bounds) const {
    // For example, a node [0,2]^3 (half area 12) and a new box [2,3]x[0,1]x[0,1] merge to a half
    // area of 16, so here is 32 and inherited is 8. A leaf child [1,2]^3 grows to a half area of
    // 12 and costs 20, which is less than 32, so the walk goes down.
    int index = root_;
    // A leaf ends the walk, so a tree of one leaf returns its root.
    while (nodes_[index].height > 0) {
        const Node& node = nodes_[index];
        const float area = node.bounds.halfArea();
        const float combinedArea = Bounds::merged(node.bounds, bounds).halfArea();
        const float here = 2.0f * combinedArea;
        const float inherited = 2.0f * (combinedArea - area);
        auto descendCost = [&](int child) {
            const Node& c = nodes_[child];
            const float grown = Bounds::merged(c.bounds, bounds).halfArea();
            return (c.height == 0 ? grown : grown - c.bounds.halfArea()) + inherited;
        };
        const float cost1 = descendCost(node.child1);
        const float cost2 = descendCost(node.child2);
        if (here < cost1 && here < cost2) {
            break;
        }
        index = cost1 < cost2 ? node.child1 : node.child2;
    }
    return index;
}

void BoundsTree::insertLeaf(int leaf) {
    nodes_[leaf].parent = kNullProxy;
    if (root_ == kNullProxy) {
        root_ = leaf;
        return;
    }
    const int sibling = pickSibling(nodes_[leaf].bounds);
    const int oldParent = nodes_[sibling].parent;
    const int newParent = allocateNode();
    Node& parent = nodes_[newParent];
    parent.parent = oldParent;
    parent.bounds = Bounds::merged(nodes_[leaf].bounds, nodes_[sibling].bounds);
    // The height is provisional; refitUpwards sets the exact height and box of every ancestor.
    parent.height = nodes_[sibling].height + 1;
    parent.child1 = sibling;
    parent.child2 = leaf;
    // The new parent takes the sibling's slot under the old parent, or becomes the root.
    if (oldParent == kNullProxy) {
        root_ = newParent;
    } else if (nodes_[oldParent].child1 == sibling) {
        nodes_[oldParent].child1 = newParent;
    } else {
        nodes_[oldParent].child2 = newParent;
    }
    nodes_[sibling].parent = newParent;
    nodes_[leaf].parent = newParent;
    refitUpwards(newParent);
}

void BoundsTree::removeLeaf(int leaf) {
    // Removing a lone root leaf leaves an empty tree.
    if (leaf == root_) {
        root_ = kNullProxy;
        return;
    }
    const int parent = nodes_[leaf].parent;
    const int grandParent = nodes_[parent].parent;
    const int sibling =
        nodes_[parent].child1 == leaf ? nodes_[parent].child2 : nodes_[parent].child1;
    nodes_[sibling].parent = grandParent;
    if (grandParent == kNullProxy) {
        root_ = sibling;
    } else {
        if (nodes_[grandParent].child1 == parent) {
            nodes_[grandParent].child1 = sibling;
        } else {
            nodes_[grandParent].child2 = sibling;
        }
    }
    // Only the parent node is freed; remove frees the leaf itself, and update reinserts it.
    freeNode(parent);
    nodes_[leaf].parent = kNullProxy;
    if (grandParent != kNullProxy) {
        refitUpwards(grandParent);
    }
}

void BoundsTree::refit(int node) {
    Node& n = nodes_[node];
    const Node& c1 = nodes_[n.child1];
    const Node& c2 = nodes_[n.child2];
    n.bounds = Bounds::merged(c1.bounds, c2.bounds);
    n.height = 1 + std::max(c1.height, c2.height);
}

void BoundsTree::refitUpwards(int node) {
    int index = node;
    while (index != kNullProxy) {
        // A rotation may put another node at this place. Refitting and climbing go on from that
        // node, whose parent is the old one.
        index = rotate(index);
        refit(index);
        index = nodes_[index].parent;
    }
}

// Lifts the taller grandchild of a when a's children differ in height by
// more than one, and returns the node now at a's place.
int BoundsTree::rotate(int a) {
    if (nodes_[a].height < 2) {
        return a;
    }
    const int b = nodes_[a].child1;
    const int c = nodes_[a].child2;
    // For example, b of height 0 and c of height 2 give a balance of 2, so c rises. If c's
    // children have heights 1 and 0, a keeps b and takes the child of height 0, and a and c end at
    // heights 1 and 2.
    const int balance = nodes_[c].height - nodes_[b].height;
    if (balance >= -1 && balance <= 1) {
        return a;
    }
    // up: the child that rises to a's place; stay: a's other child.
    const int up = balance > 1 ? c : b;
    const int f = nodes_[up].child1;
    const int g = nodes_[up].child2;
    const int parent = nodes_[a].parent;
    nodes_[up].child1 = a;
    nodes_[up].parent = parent;
    nodes_[a].parent = up;
    if (parent == kNullProxy) {
        root_ = up;
    } else if (nodes_[parent].child1 == a) {
        nodes_[parent].child1 = up;
    } else {
        nodes_[parent].child2 = up;
    }
    // The taller of up's children stays with up; the other goes to a, in
    // the place up left.
    const int keep = nodes_[f].height > nodes_[g].height ? f : g;
    const int give = keep == f ? g : f;
    nodes_[up].child2 = keep;
    if (up == c) {
        nodes_[a].child2 = give;
    } else {
        nodes_[a].child1 = give;
    }
    nodes_[give].parent = a;
    // a is refitted first, because up's box and height are built from a's.
    refit(a);
    refit(up);
    return up;
}

bool BoundsTree::isValidNode(int node) const {
    const Node& n = nodes_[node];
    // The recursion reaches every node below, to the depth of the tree's height.
    if (n.height == 0) {
        return true;
    }
    if (n.child1 == kNullProxy || n.child2 == kNullProxy) {
        return false;
    }
    const Node& c1 = nodes_[n.child1];
    const Node& c2 = nodes_[n.child2];
    if (c1.parent != node || c2.parent != node) {
        return false;
    }
    if (n.height != 1 + std::max(c1.height, c2.height)) {
        return false;
    }
    if (!n.bounds.contains(c1.bounds) || !n.bounds.contains(c2.bounds)) {
        return false;
    }
    return isValidNode(n.child1) && isValidNode(n.child2);
}

bool BoundsTree::isValid() const {
    if (root_ == kNullProxy) {
        return proxyCount_ == 0;
    }
    if (nodes_[root_].parent != kNullProxy) {
        return false;
    }
    int leaves = 0;
    // Free nodes have height -1, so only live leaves are counted.
    for (const Node& n : nodes_) {
        leaves += n.height == 0 ? 1 : 0;
    }
    return leaves == proxyCount_ && isValidNode(root_);
}

}  // namespace pelk
