#ifndef BPTSEG_TREE_ZONEFILL_H
#define BPTSEG_TREE_ZONEFILL_H

#include <cstdint>
#include <memory>
#include <vector>

#include "tree/cbinarytree.h"

// The root-to-leaf pass of a complete tree, in one sweep from the root down
// the node array instead of one subtree walk per zone. A parent always has a
// larger index than its children, so in decreasing index order each node
// meets its parent already settled: a non-mixed node under a mixed parent
// tops a zone, any other non-mixed node takes its parent's zone and label.
// Tops met in decreasing index take the zone numbers from the highest down,
// which numbers them in increasing index as the subtree walks do. Mixed nodes
// are not touched.
//
// `zones` is what countZonesOfCompleteTree() found; zoneLabels receives the
// label of each zone's top. Every leaf, once settled, is handed to
// visitLeaf(node), from the last leaf to the first.
// Returns false when the tree turns out not to be complete and closed upwards
// in its mixed labels. Nodes settled by then carry the zone number and label
// that the subtree walks write into them as well (each lies below a zone top
// reached through parents of larger index), so the walks still give the same
// result from that state.
template <class LeafVisitor>
bool fillZonesOfCompleteTree(CBinaryTree& tree, int zones, std::vector<int>& zoneLabels,
                             LeafVisitor&& visitLeaf) {
    constexpr std::uint16_t kMixed = 0xFFFF;
    STreeNode* nodes = tree.m_pNodes;
    const int leaves = tree.m_iNumberOfLeaves;
    const int count = tree.m_iNumberOfNodes;
    if (zones < 0 || zones >= kMixed || count <= leaves) {
        return false;
    }
    // Zone of each internal node (parents are internal), compact so that the
    // scattered look-ups of parents stay in cache.
    std::unique_ptr<std::uint16_t[]> zoneOf(new std::uint16_t[count - leaves]);
    std::vector<int>& zoneLabel = zoneLabels;
    zoneLabel.assign(zones, -1);
    int next = zones;
    auto settle = [&](int i, STreeNode& node) -> int {
        const int parent = node.m_iParent;
        if (parent <= i || parent >= count) {
            return -1;
        }
        const std::uint16_t above = zoneOf[parent - leaves];
        if (node.m_iLabel == -2) {
            return above == kMixed ? kMixed : -1;
        }
        if (above == kMixed) {
            if (next == 0) {
                return -1;
            }
            --next;
            zoneLabel[next] = node.m_iLabel;
            node.m_iZone = next;
            return next;
        }
        node.m_iZone = above;
        node.m_iLabel = zoneLabel[above];
        return above;
    };
    zoneOf[count - 1 - leaves] = kMixed;  // the root, mixed
    for (int i = count - 2; i >= leaves; --i) {
        const int zone = settle(i, nodes[i]);
        if (zone < 0) {
            return false;
        }
        zoneOf[i - leaves] = static_cast<std::uint16_t>(zone);
    }
    for (int i = leaves - 1; i >= 0; --i) {
        const int zone = settle(i, nodes[i]);
        if (zone < 0 || zone == kMixed) {
            return false;
        }
        visitLeaf(nodes[i]);
    }
    if (next != 0) {
        return false;
    }
    tree.m_iNumberOfZones = zones;
    return true;
}

#endif
