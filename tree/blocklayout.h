#ifndef BPTSEG_TREE_BLOCKLAYOUT_H
#define BPTSEG_TREE_BLOCKLAYOUT_H

#include "storage/runtime/buildcontrol.h"
#include "tree/cbinarytree.h"

// The engine creates the leaves block by block: 2 x 2 pixel blocks down the
// image rows (x) within each pair of columns (y), and in each block the
// pixels (x, y), (x + 1, y), (x, y + 1), (x + 1, y + 1). Where a tree is known
// to be laid out so, a leaf's pixel follows from its index and back, and the
// leaf records need not be read to find it.
struct BlockLayout {
    int halfRows;  // 2 x 2 blocks in one pair of columns

    int leafOf(int x, int y) const {
        return 4 * ((y >> 1) * halfRows + (x >> 1)) + 2 * (y & 1) + (x & 1);
    }
    void pixelOf(int leaf, int& x, int& y) const {
        const int block = leaf >> 2;
        const int pairOfColumns = block / halfRows;
        x = 2 * (block - pairOfColumns * halfRows) + (leaf & 1);
        y = 2 * pairOfColumns + ((leaf >> 1) & 1);
    }
};

// True when `tree` is one tree of 2n - 1 nodes over n leaves in block order
// covering the rows x columns image cut to even extents: every leaf has the
// pixel of its index and no children, every internal node two distinct
// children of smaller index whose parent it is, the last node is the root
// (parent -1), and so every other node has exactly one parent, of larger
// index.
//
// The check reads every node of the tree: on a large photograph it takes a
// noticeable moment, so it is a pass of the build (BuildPass::TreeCheck)
// with a checkpoint per piece of kTreeCheckNodes nodes; the build's control,
// if given, follows it and can stop it (BuildStopped).
bool isCompleteBlockTree(const CBinaryTree& tree, int rows, int columns,
                         bptseg::BuildControl* control = nullptr);

namespace bptseg {
constexpr int kTreeCheckNodes = 1 << 16;
}

#endif
