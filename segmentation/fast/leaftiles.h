#ifndef BPTSEG_SEGMENTATION_FAST_LEAFTILES_H
#define BPTSEG_SEGMENTATION_FAST_LEAFTILES_H

#include <algorithm>
#include <cstddef>

#include "storage/runtime/threadpool.h"
#include "tree/blocklayout.h"

namespace bptseg::fastquery {

// A tile of the leaves of a block-ordered tree: 2 x 2 blocks firstBlock ..
// lastBlock - 1 down the rows of the pairs of columns firstPair ..
// lastPair - 1. The leaves of one pair of columns in a tile are a run of
// consecutive indices.
struct LeafTile {
    int firstBlock;
    int lastBlock;
    int firstPair;
    int lastPair;
};

// visitTile(tile) for tiles of 256 rows by 256 columns, one tile per chunk
// of the pool. A pass over the leaves reads or writes their records in runs
// of 512 (14 KB) and every grid in pieces of 256 columns that stay in the
// caches while the tile goes down its pairs of columns: against bands of 64
// rows across the whole image (runs of 128 leaves) the leaf passes took
// half the time at one thread on a 12 MP photograph.
template <class TileVisit>
void forEachLeafTile(BlockLayout layout, int evenColumns, TileVisit&& visitTile) {
    constexpr int kTileBlocks = 128;
    constexpr int kTilePairs = 128;
    const int pairs = evenColumns / 2;
    const std::size_t bands = poolChunkCount(layout.halfRows, kTileBlocks);
    const std::size_t groups = poolChunkCount(pairs, kTilePairs);
    parallelFor(bands * groups, [&](int, std::size_t chunk) {
        const int band = static_cast<int>(chunk % bands);
        const int group = static_cast<int>(chunk / bands);
        LeafTile tile;
        tile.firstBlock = band * kTileBlocks;
        tile.lastBlock = std::min(tile.firstBlock + kTileBlocks, layout.halfRows);
        tile.firstPair = group * kTilePairs;
        tile.lastPair = std::min(tile.firstPair + kTilePairs, pairs);
        visitTile(tile);
    });
}

// Every leaf, tile by tile (forEachLeafTile), within a tile the leaves of
// each pair of columns in index order: visit(leaf, x, y) with the leaf's
// pixel, counted along instead of worked out from the index.
template <class Visit>
void forEachLeafInParallelTiles(BlockLayout layout, int evenColumns, Visit&& visit) {
    forEachLeafTile(layout, evenColumns, [&](const LeafTile& tile) {
        for (int pair = tile.firstPair; pair < tile.lastPair; ++pair) {
            const int y = 2 * pair;
            int leaf = 4 * (pair * layout.halfRows + tile.firstBlock);
            for (int x = 2 * tile.firstBlock; x < 2 * tile.lastBlock; x += 2, leaf += 4) {
                visit(leaf, x, y);
                visit(leaf + 1, x + 1, y);
                visit(leaf + 2, x, y + 1);
                visit(leaf + 3, x + 1, y + 1);
            }
        }
    });
}

}  // namespace bptseg::fastquery

#endif
