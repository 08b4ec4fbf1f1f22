#include "tree/cbinarytree.h"

#include <cstdlib>
#include <vector>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "storage/runtime/bigblock.h"
#include "tree/blocklayout.h"

// Exported by the JNI library, for programs that read the counter.
#ifdef _WIN32
#define BPTSEG_EXPORTED __declspec(dllexport)
#else
#define BPTSEG_EXPORTED __attribute__((visibility("default")))
#endif
extern "C" {
BPTSEG_EXPORTED int glob_NumberOfNodeUpdated = 0;
}

CBinaryTree::~CBinaryTree() {
    deallocateTree();
}

void CBinaryTree::allocateTree(int n) {
    if (n < 0) {
        ErrorMsg("CBinaryTree::allocateTree, Allocation error! (wrong dimensions)");
    }
    if (m_pNodes != nullptr) {
        deallocateTree();
    }
    m_iNumberOfNodes = 0;
    m_iNumberOfZones = 0;
    m_iBlockRows = 0;
    m_iBlockColumns = 0;
    m_iNumberOfLeaves = n;
    m_iCapacity = 2 * n;
    // Counted in size_t: 2n nodes of 28 bytes pass 2^31 bytes long before n does.
    const std::size_t capacity = 2 * static_cast<std::size_t>(n);
    // malloc(0) may return null; a tree of capacity 0 still counts as allocated.
    const std::size_t slots = capacity > 0 ? capacity : 1;
    // The node array is read at scattered places by every query and by the
    // checks of a built or loaded tree: on huge pages its translations fit
    // the TLB. The leaf lists hold only the scribbled leaves of a query, at
    // their start: sparse blocks, resident only as far as they are written.
    m_pNodes = static_cast<STreeNode*>(allocateBigBlock(slots * sizeof(STreeNode)));
    if (m_pNodes != nullptr) {
        m_piFgLeaves = static_cast<int*>(allocateSparseBlock(slots * sizeof(int)));
    }
    if (m_piFgLeaves != nullptr) {
        m_piBgLeaves = static_cast<int*>(allocateSparseBlock(slots * sizeof(int)));
    }
    if (m_pNodes == nullptr || m_piFgLeaves == nullptr || m_piBgLeaves == nullptr) {
        MemoryErrorMsg("CBinaryTree::allocateTree, Memory allocation error!");
    }
}

void CBinaryTree::deallocateTree() {
    releaseBigBlock(m_pNodes);
    releaseBigBlock(m_piFgLeaves);
    releaseBigBlock(m_piBgLeaves);
    m_pNodes = nullptr;
    m_piFgLeaves = nullptr;
    m_piBgLeaves = nullptr;
    m_iNumberOfNodes = 0;
    m_iNumberOfFgLeaves = 0;
    m_iNumberOfBgLeaves = 0;
    m_iNumberOfLeaves = 0;
    m_iCapacity = 0;
    m_iNumberOfZones = 0;
    m_iBlockRows = 0;
    m_iBlockColumns = 0;
}

void CBinaryTree::updateParentsLabel(int leaf) {
    addNodeUpdates(carryLabelUp(leaf));
}

int CBinaryTree::carryLabelUp(int leaf) {
    int written = 0;
    int carry = m_pNodes[leaf].m_iLabel;
    int p = m_pNodes[leaf].m_iParent;
    while (p >= 0 && m_pNodes[p].m_iLabel != carry) {
        if (m_pNodes[p].m_iLabel != -1) {
            carry = -2;
        }
        m_pNodes[p].m_iLabel = carry;
        ++written;
        p = m_pNodes[p].m_iParent;
    }
    return written;
}

namespace {

// Most walks end at the first or second parent, a node far away in the array;
// asking for the parents of the walks a few steps ahead lets those fetches
// overlap instead of waiting one after another. A hint only: the walks and
// their order are unchanged.
constexpr int kPrefetchDistance = 16;

void prefetchParent(const STreeNode* nodes, const int* leaves, int count, int i) {
    if (i < count) {
        const int parent = nodes[leaves[i]].m_iParent;
        if (parent >= 0) {
            __builtin_prefetch(&nodes[parent].m_iLabel, 1);
        }
    }
}

}  // namespace

void CBinaryTree::propagateLabelsFromLeafes2Root() {
    resetNodeUpdateCount();
    int written = 0;
    for (int i = 0; i < m_iNumberOfFgLeaves; ++i) {
        prefetchParent(m_pNodes, m_piFgLeaves, m_iNumberOfFgLeaves, i + kPrefetchDistance);
        written += carryLabelUp(m_piFgLeaves[i]);
    }
    for (int i = 0; i < m_iNumberOfBgLeaves; ++i) {
        prefetchParent(m_pNodes, m_piBgLeaves, m_iNumberOfBgLeaves, i + kPrefetchDistance);
        written += carryLabelUp(m_piBgLeaves[i]);
    }
    addNodeUpdates(written);
}

void CBinaryTree::propagateLabel2Children(STreeNode* node, int zone) {
    // Every node below takes the zone and the label of the top node. Chains of
    // second children (the surviving region's side of each merge) are followed
    // in a loop; first children wait on an explicit stack instead of the call
    // stack, so no shape of tree can overflow it.
    node->m_iZone = zone;
    const int label = node->m_iLabel;
    std::vector<int> pending;
    for (;;) {
        while (node != nullptr) {
            STreeNode* next = nullptr;
            if (node->m_iLeftChild >= 0) {
                STreeNode& child = m_pNodes[node->m_iLeftChild];
                child.m_iZone = zone;
                child.m_iLabel = label;
                pending.push_back(node->m_iLeftChild);
            }
            if (node->m_iRightChild >= 0) {
                next = &m_pNodes[node->m_iRightChild];
                next->m_iZone = zone;
                next->m_iLabel = label;
            }
            node = next;
        }
        if (pending.empty()) {
            return;
        }
        node = &m_pNodes[pending.back()];
        pending.pop_back();
    }
}

void CBinaryTree::propagateLabelsFromRoot2Leafes() {
    m_iNumberOfZones = 0;
    for (int i = 0; i < m_iNumberOfNodes; ++i) {
        const STreeNode& node = m_pNodes[i];
        if (node.m_iLabel != -2 && node.m_iParent >= 0 && m_pNodes[node.m_iParent].m_iLabel == -2) {
            propagateLabel2Children(&m_pNodes[i], m_iNumberOfZones);
            ++m_iNumberOfZones;
        }
    }
}

bool CBinaryTree::checkBlockLayout(int rows, int columns, bptseg::BuildControl* control) {
    m_iBlockRows = 0;
    m_iBlockColumns = 0;
    if (isCompleteBlockTree(*this, rows, columns, control)) {
        m_iBlockRows = rows & ~1;
        m_iBlockColumns = columns & ~1;
    }
    return m_iBlockRows > 0;
}
