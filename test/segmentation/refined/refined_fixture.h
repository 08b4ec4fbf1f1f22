#ifndef BPTSEG_TEST_SEGMENTATION_REFINED_REFINED_FIXTURE_H
#define BPTSEG_TEST_SEGMENTATION_REFINED_REFINED_FIXTURE_H

#include <array>
#include <utility>
#include <vector>

#include "segmentation/refined/pixelview.h"
#include "tree/cbinarytree.h"

// A small photo and a tree over it laid out by hand: leaf i is pixel
// (i / columns, i % columns), then one internal node per merge (first
// child, second child) in order, so the answer of the refined query can be
// worked out on paper.
struct HandPhoto {
    int rows = 0;
    int columns = 0;
    std::vector<E_RgbPel> pels;  // row-major
    std::vector<const E_RgbPel*> rowTable;
    CBinaryTree tree;

    HandPhoto(int rows, int columns, const std::vector<std::pair<int, int>>& merges)
        : rows(rows), columns(columns), pels(static_cast<std::size_t>(rows) * columns) {
        const int leaves = rows * columns;
        tree.allocateTree(leaves);
        for (int i = 0; i < leaves; ++i) {
            tree.m_pNodes[i] = STreeNode{-1, -1, -1, i / columns, i % columns, -1, 0};
        }
        int next = leaves;
        for (const auto& m : merges) {
            tree.m_pNodes[next] = STreeNode{m.first, m.second, -1, -1, -1, -1, 0};
            tree.m_pNodes[m.first].m_iParent = next;
            tree.m_pNodes[m.second].m_iParent = next;
            ++next;
        }
        tree.m_iNumberOfNodes = next;
        for (int x = 0; x < rows; ++x) {
            rowTable.push_back(pels.data() + static_cast<std::size_t>(x) * columns);
        }
    }
    HandPhoto(const HandPhoto&) = delete;
    HandPhoto& operator=(const HandPhoto&) = delete;

    void paint(int x, int y, unsigned char r, unsigned char g, unsigned char b) {
        pels[static_cast<std::size_t>(x) * columns + y] = E_RgbPel{r, g, b};
    }
    bptseg::refined::PixelView view() const { return {rowTable.data(), rows, columns}; }
};

// Merges that make each run of `size` consecutive leaves from `first` a
// chain (leaf first + 1 into first, the next into that, ...); returns the
// chain's top node. `next` is the number the next merge gets.
inline int chain(std::vector<std::pair<int, int>>& merges, int& next,
                 const std::vector<int>& nodes) {
    int top = nodes[0];
    for (std::size_t i = 1; i < nodes.size(); ++i) {
        merges.emplace_back(nodes[i], top);
        top = next++;
    }
    return top;
}

#endif
