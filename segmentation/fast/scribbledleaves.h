#ifndef BPTSEG_SEGMENTATION_FAST_SCRIBBLEDLEAVES_H
#define BPTSEG_SEGMENTATION_FAST_SCRIBBLEDLEAVES_H

#include <algorithm>
#include <cstddef>
#include <vector>

#include "segmentation/fast/leaftiles.h"
#include "storage/runtime/threadpool.h"
#include "tree/blocklayout.h"
#include "tree/cbinarytree.h"

namespace bptseg::fastquery {

// The scribbled leaves into their lists, in increasing leaf index: chunks of
// 32 pairs of columns (a contiguous run of leaves each, and 64 bytes of each
// row of a byte grid), each with lists of its own that are then joined in
// chunk order. A chunk first marks its blocks that hold a scribble, reading
// the grid row by row, then lists the leaves of the marked blocks pair by
// pair: most blocks hold none, and reading the grid down each pair of
// columns would fetch every line of it 32 times. The leaf records are not
// touched.
template <class Grids>
bool listScribbledLeaves(CBinaryTree& tree, const Grids& grids) {
    const int halfRows = tree.blockRows() / 2;
    const int pairs = tree.blockColumns() / 2;
    constexpr std::size_t kPairsPerChunk = 32;
    const std::size_t chunks = poolChunkCount(pairs, kPairsPerChunk);
    std::vector<std::vector<int>> fg(chunks);
    std::vector<std::vector<int>> bg(chunks);
    parallelFor(chunks, [&](int, std::size_t chunk) {
        const int firstPair = static_cast<int>(poolChunkBegin(pairs, kPairsPerChunk, chunk));
        const int width =
            static_cast<int>(poolChunkBegin(pairs, kPairsPerChunk, chunk + 1)) - firstPair;
        std::vector<unsigned char> marked(static_cast<std::size_t>(halfRows) * width);
        for (int block = 0; block < halfRows; ++block) {
            const auto* upper = grids.labelRow(2 * block) + 2 * firstPair;
            const auto* lower = grids.labelRow(2 * block + 1) + 2 * firstPair;
            unsigned char* marks = marked.data() + static_cast<std::size_t>(block) * width;
            for (int k = 0; k < width; ++k) {
                marks[k] =
                    (upper[2 * k] & lower[2 * k] & upper[2 * k + 1] & lower[2 * k + 1]) != -1;
            }
        }
        std::vector<int>& fgList = fg[chunk];
        std::vector<int>& bgList = bg[chunk];
        auto append = [&](int leaf, int label) {
            if (label == 1) {
                fgList.push_back(leaf);
            } else if (label == 0) {
                bgList.push_back(leaf);
            }
        };
        for (int k = 0; k < width; ++k) {
            const int pair = firstPair + k;
            const int y = 2 * pair;
            const unsigned char* marks = marked.data() + k;
            for (int block = 0; block < halfRows; ++block) {
                if (marks[static_cast<std::size_t>(block) * width] == 0) {
                    continue;
                }
                const int leaf = 4 * (pair * halfRows + block);
                const auto* upper = grids.labelRow(2 * block) + y;
                const auto* lower = grids.labelRow(2 * block + 1) + y;
                append(leaf, upper[0]);
                append(leaf + 1, lower[0]);
                append(leaf + 2, upper[1]);
                append(leaf + 3, lower[1]);
            }
        }
    });
    tree.m_iNumberOfFgLeaves = 0;
    tree.m_iNumberOfBgLeaves = 0;
    for (std::size_t c = 0; c < chunks; ++c) {
        std::copy(fg[c].begin(), fg[c].end(), tree.m_piFgLeaves + tree.m_iNumberOfFgLeaves);
        tree.m_iNumberOfFgLeaves += static_cast<int>(fg[c].size());
        std::copy(bg[c].begin(), bg[c].end(), tree.m_piBgLeaves + tree.m_iNumberOfBgLeaves);
        tree.m_iNumberOfBgLeaves += static_cast<int>(bg[c].size());
    }
    return tree.m_iNumberOfFgLeaves > 0 && tree.m_iNumberOfBgLeaves > 0;
}

// A query that has fewer than two kinds of scribbles decides nothing: the
// leaves keep their scribbles, internal nodes are unlabelled and every mask
// element is undecided; zones are left as they were.
template <class Grids>
void answerUndecided(CBinaryTree& tree, const Grids& grids, int rows, int columns) {
    STreeNode* nodes = tree.m_pNodes;
    const BlockLayout layout{tree.blockRows() / 2};
    forEachLeafInParallelTiles(layout, tree.blockColumns(), [&](int leaf, int x, int y) {
        nodes[leaf].m_iLabel = grids.label(x, y);
    });
    const int leaves = tree.m_iNumberOfLeaves;
    parallelForRange(static_cast<std::size_t>(tree.m_iNumberOfNodes - leaves), std::size_t{1} << 16,
                     [&](int, std::size_t begin, std::size_t end) {
                         for (std::size_t k = begin; k < end; ++k) {
                             nodes[leaves + k].m_iLabel = -1;
                         }
                     });
    grids.fill(rows, columns, -1);
}

}  // namespace bptseg::fastquery

#endif
