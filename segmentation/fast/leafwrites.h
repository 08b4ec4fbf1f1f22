#ifndef BPTSEG_SEGMENTATION_FAST_LEAFWRITES_H
#define BPTSEG_SEGMENTATION_FAST_LEAFWRITES_H

#include <algorithm>
#include <cstddef>

#include "segmentation/fast/leaftiles.h"
#include "tree/blocklayout.h"
#include "tree/cbinarytree.h"

namespace bptseg::fastquery {

// Stores the records of a contiguous run of leaves, made beforehand in
// `made`: the cache lines that lie wholly inside the run by streaming stores,
// which do not read a line before writing it over, the ends of the run
// (lines it shares with the runs beside it, which other threads may be
// writing) by plain stores. The caller fences once its runs are stored.
void storeLeafRun(STreeNode* nodes, int first, int count, const STreeNode* made);
void fenceLeafRuns();

// Whether the final write streams whole leaf records past the caches. A
// tree of a small photograph (under 256K leaves, 14 MB of records) stays in
// the caches from one query to the next if only the label and zone of each
// leaf are written into its record, whose line the pass over the leaves has
// just read (at 0.15 MP, the pass over the leaves took 2.8 instead of
// 4 ms/MP the next time, and the write did not need the leaves' parents); a
// larger one only pushes everything else out.
bool streamLeafRecords(int leaves);

// Every leaf record written whole and every covered mask element set, from
// the zone map and the decided label of each zone (`zoneLabels`), in the
// tiles of forEachLeafTile. The rest of a leaf's record is what the check of
// the block layout found when the tree was made (no children, the pixel of
// its index) and its parent (`parents`, read from the records by this
// query), so the records of each run of leaves down a pair of columns in a
// tile are made on the stack and stored without being read first: half the
// memory traffic of writing two fields into each, when the records are not
// in the caches anyway.
template <class Zone, class Grids>
void writeLeavesAndMask(BlockLayout layout, int evenColumns, const int* parents, STreeNode* nodes,
                        const Zone* map, std::size_t columns, const int* zoneLabels,
                        const Grids& grids) {
    constexpr int kRunBlocks = 32;
    forEachLeafTile(layout, evenColumns, [=, &grids](const LeafTile& tile) {
        const Grids mask = grids;
        const int* const labelOf = zoneLabels;
        const int* const parentOf = parents;
        const std::size_t step = columns;
        STreeNode made[4 * kRunBlocks];
        for (int pair = tile.firstPair; pair < tile.lastPair; ++pair) {
            const int y = 2 * pair;
            for (int runBlock = tile.firstBlock; runBlock < tile.lastBlock;
                 runBlock += kRunBlocks) {
                const int runEnd = std::min(runBlock + kRunBlocks, tile.lastBlock);
                const int first = 4 * (pair * layout.halfRows + runBlock);
                STreeNode* record = made;
                const Zone* cell = map + static_cast<std::size_t>(2 * runBlock) * step + y;
                for (int x = 2 * runBlock; x < 2 * runEnd; x += 2, cell += 2 * step, record += 4) {
                    const int zone[4] = {static_cast<int>(cell[0]), static_cast<int>(cell[step]),
                                         static_cast<int>(cell[1]),
                                         static_cast<int>(cell[step + 1])};
                    for (int k = 0; k < 4; ++k) {
                        const int px = x + (k & 1);
                        const int py = y + (k >> 1);
                        const int label = labelOf[zone[k]];
                        mask.set(px, py, label);
                        const int leaf = first + static_cast<int>(record - made) + k;
                        record[k] = STreeNode{-1, -1, parentOf[leaf], px, py, label, zone[k]};
                    }
                }
                storeLeafRun(nodes, first, static_cast<int>(record - made), made);
            }
        }
        fenceLeafRuns();
    });
}

// The same for a tree that stays in the caches: the label and zone of each
// leaf written into its record, the rest of which holds what it held.
template <class Zone, class Grids>
void writeLeafLabelsAndMask(BlockLayout layout, int evenColumns, STreeNode* nodes, const Zone* map,
                            std::size_t columns, const int* zoneLabels, const Grids& grids) {
    forEachLeafTile(layout, evenColumns, [=, &grids](const LeafTile& tile) {
        const Grids mask = grids;
        const int* const labelOf = zoneLabels;
        STreeNode* const records = nodes;
        const std::size_t step = columns;
        for (int pair = tile.firstPair; pair < tile.lastPair; ++pair) {
            const int y = 2 * pair;
            int leaf = 4 * (pair * layout.halfRows + tile.firstBlock);
            const Zone* cell = map + static_cast<std::size_t>(2 * tile.firstBlock) * step + y;
            for (int x = 2 * tile.firstBlock; x < 2 * tile.lastBlock;
                 x += 2, cell += 2 * step, leaf += 4) {
                const int zone[4] = {static_cast<int>(cell[0]), static_cast<int>(cell[step]),
                                     static_cast<int>(cell[1]), static_cast<int>(cell[step + 1])};
                for (int k = 0; k < 4; ++k) {
                    const int label = labelOf[zone[k]];
                    mask.set(x + (k & 1), y + (k >> 1), label);
                    records[leaf + k].m_iLabel = label;
                    records[leaf + k].m_iZone = zone[k];
                }
            }
        }
    });
}

}  // namespace bptseg::fastquery

#endif
