#include "segmentation/refined/finelevel.h"

#include <algorithm>
#include <atomic>

#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

namespace {

// Regions per chunk of the pool when their leaves are written into the map.
constexpr std::size_t kRegionGrain = 32;

// Writes `region` into the map at every leaf below `top`; returns the number
// of leaves, or -1 when a leaf lies outside the image.
int paintSubtree(const STreeNode* nodes, int top, std::uint16_t region, int rows, int columns,
                 std::uint16_t* map, std::vector<int>& stack) {
    int leaves = 0;
    stack.clear();
    stack.push_back(top);
    while (!stack.empty()) {
        const STreeNode& node = nodes[stack.back()];
        stack.pop_back();
        if (node.m_iLeftChild < 0) {
            if (node.m_iRow < 0 || node.m_iRow >= rows || node.m_iColumn < 0 ||
                node.m_iColumn >= columns) {
                return -1;
            }
            map[static_cast<std::size_t>(node.m_iRow) * columns + node.m_iColumn] = region;
            ++leaves;
            continue;
        }
        stack.push_back(node.m_iRightChild);
        stack.push_back(node.m_iLeftChild);
    }
    return leaves;
}

}  // namespace

FineLevel::FineLevel(const CBinaryTree& tree, int rows, int columns, int regions)
    : m_iRows(rows), m_iColumns(columns) {
    const int leaves = tree.m_iNumberOfLeaves;
    const int nodes = tree.m_iNumberOfNodes;
    if (leaves <= 0 || nodes != 2 * leaves - 1 || rows <= 0 || columns <= 0) {
        return;
    }
    const int count = std::max(1, std::min({regions, leaves, kMaxFineRegions}));
    const int firstUpper = nodes - (count - 1);
    const STreeNode* tn = tree.m_pNodes;
    // The regions are the children below the cut of the upper nodes, or the
    // root alone.
    std::vector<int> tops;
    tops.reserve(count);
    if (count == 1) {
        tops.push_back(nodes - 1);
    }
    for (int j = firstUpper; j < nodes; ++j) {
        for (int child : {tn[j].m_iLeftChild, tn[j].m_iRightChild}) {
            if (child >= 0 && child < firstUpper) {
                tops.push_back(child);
            }
        }
    }
    std::sort(tops.begin(), tops.end());
    if (static_cast<int>(tops.size()) != count) {
        return;  // not one tree
    }
    m_vMap.assign(static_cast<std::size_t>(rows) * columns, kNoRegion);
    m_vRegionSize.assign(count, 0);
    std::atomic<bool> outside{false};
    parallelForRange(tops.size(), kRegionGrain, [&](int, std::size_t begin, std::size_t end) {
        std::vector<int> stack;
        for (std::size_t r = begin; r < end; ++r) {
            m_vRegionSize[r] = paintSubtree(tn, tops[r], static_cast<std::uint16_t>(r), rows,
                                            columns, m_vMap.data(), stack);
            if (m_vRegionSize[r] < 0) {
                outside.store(true, std::memory_order_relaxed);
            }
        }
    });
    if (outside.load()) {
        *this = FineLevel();
        return;
    }
    auto upperOf = [&](int node) {
        return tn[node].m_iParent < 0 ? -1 : tn[node].m_iParent - firstUpper;
    };
    m_vRegionParent.resize(count);
    for (int r = 0; r < count; ++r) {
        m_vRegionParent[r] = upperOf(tops[r]);
    }
    m_vUpperParent.resize(count - 1);
    for (int u = 0; u < count - 1; ++u) {
        m_vUpperParent[u] = upperOf(firstUpper + u);
    }
    // The engine's layout: every pixel of the image cut to even extents, and
    // no other.
    const int evenRows = rows & ~1;
    const int evenColumns = columns & ~1;
    bool even = static_cast<long long>(leaves) == static_cast<long long>(evenRows) * evenColumns;
    for (int x = 0; even && x < rows; ++x) {
        for (int y = (x < evenRows ? evenColumns : 0); y < columns; ++y) {
            if (m_vMap[static_cast<std::size_t>(x) * columns + y] != kNoRegion) {
                even = false;
                break;
            }
        }
    }
    m_bEvenCut = even;
}

std::size_t FineLevel::heldBytes() const {
    return m_vMap.capacity() * sizeof(std::uint16_t) +
           (m_vRegionParent.capacity() + m_vUpperParent.capacity() + m_vRegionSize.capacity()) *
               sizeof(int);
}

}  // namespace bptseg::refined
