#ifndef BPTSEG_TREE_CBINARYTREE_H
#define BPTSEG_TREE_CBINARYTREE_H

namespace bptseg {
class BuildControl;
}

// Labels used in the tree: 1 foreground, 0 background, -1 unlabelled, -2 mixed
// (the subtree holds both foreground and background scribbles).
struct STreeNode {
    int m_iLeftChild;   // node of the absorbed region; -1 for a leaf
    int m_iRightChild;  // node of the surviving region; -1 for a leaf
    int m_iParent;      // -1 until merged (the root at the end)
    int m_iRow;         // leaf: image row of its pixel; internal node: -1
    int m_iColumn;      // leaf: image column of its pixel; internal node: -1
    int m_iLabel;
    int m_iZone;  // set by the root-to-leaf pass; meaningless on mixed nodes
};

// Number of node labels written by the latest leaf-to-root propagation, for
// observers outside the library. Nothing inside the library reads it.
extern "C" int glob_NumberOfNodeUpdated;

// The counter is shared by every tree of the process, and separate objects may
// run queries on separate threads at once: it is only ever touched through
// these relaxed atomic operations, so that such queries do not race on it.
// A propagation sets it to 0 when it starts and adds its writes once when it
// is done, which leaves a single object's count exactly as one increment per
// write would.
inline void resetNodeUpdateCount() {
    __atomic_store_n(&glob_NumberOfNodeUpdated, 0, __ATOMIC_RELAXED);
}
inline void addNodeUpdates(int written) {
    __atomic_fetch_add(&glob_NumberOfNodeUpdated, written, __ATOMIC_RELAXED);
}

// The merge hierarchy of one image: leaves first (one per pixel), then one
// internal node per merge, so children always precede their parent and the
// last node is the root. The engine and the segmentation object write nodes
// and counts directly.
class CBinaryTree {
public:
    CBinaryTree() = default;
    ~CBinaryTree();
    CBinaryTree(const CBinaryTree&) = delete;
    CBinaryTree& operator=(const CBinaryTree&) = delete;

    void allocateTree(int n);
    void deallocateTree();

    void updateParentsLabel(int leaf);
    void propagateLabelsFromLeafes2Root();
    void propagateLabel2Children(STreeNode* node, int zone);
    void propagateLabelsFromRoot2Leafes();

    // Checks once that the tree is what the engine builds for an image of
    // rows x columns pixels: a single tree of 2n - 1 nodes whose children and
    // parents agree, over leaves in 2 x 2 block order covering the image cut
    // to even extents (see tree/blocklayout.h). Remembers the answer until
    // the tree is allocated or freed again, so that queries may rely on it.
    // The check is the last pass of a build: its control, if any, follows it
    // and can stop it (BuildStopped).
    bool checkBlockLayout(int rows, int columns, bptseg::BuildControl* control = nullptr);
    // Even extents of a tree checked by checkBlockLayout, else 0.
    int blockRows() const { return m_iBlockRows; }
    int blockColumns() const { return m_iBlockColumns; }

    STreeNode* m_pNodes = nullptr;
    int* m_piFgLeaves = nullptr;
    int* m_piBgLeaves = nullptr;
    int m_iNumberOfNodes = 0;
    int m_iNumberOfFgLeaves = 0;
    int m_iNumberOfBgLeaves = 0;
    int m_iNumberOfLeaves = 0;
    int m_iCapacity = 0;
    int m_iNumberOfZones = 0;

private:
    // The walk of updateParentsLabel; returns the number of labels written.
    int carryLabelUp(int leaf);

    int m_iBlockRows = 0;
    int m_iBlockColumns = 0;
};

#endif
