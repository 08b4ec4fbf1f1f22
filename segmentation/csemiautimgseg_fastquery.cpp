#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <limits>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "segmentation/neighbourbands.h"
#include "segmentation/oddedges.h"
#include "storage/threadpool.h"
#include "tree/blocklayout.h"
#include "tree/compactlabels.h"

namespace {

// The scribble labels and the mask of one query: either the row tables of
// int grids, or one row-major byte grid (labels and mask may then share the
// buffer: every label is read before the first mask element is written).
struct IntGrids {
    int** labels;
    int** mask;
    int label(int x, int y) const { return labels[x][y]; }
    const int* labelRow(int x) const { return labels[x]; }
    void set(int x, int y, int value) const { mask[x][y] = value; }
    void fill(int rows, int columns, int value) const {
        for (int r = 0; r < rows; ++r) {
            std::fill(mask[r], mask[r] + columns, value);
        }
    }
    void edges(int rows, int columns) const { copyIntoOddEdges(mask, rows, columns); }
};

struct ByteGrids {
    const signed char* labels;
    signed char* mask;
    int columns;
    int label(int x, int y) const { return labels[static_cast<std::size_t>(x) * columns + y]; }
    const signed char* labelRow(int x) const {
        return labels + static_cast<std::size_t>(x) * columns;
    }
    void set(int x, int y, int value) const {
        mask[static_cast<std::size_t>(x) * columns + y] = static_cast<signed char>(value);
    }
    void fill(int rows, int, int value) const {
        const std::size_t n = static_cast<std::size_t>(rows) * columns;
        parallelForRange(n, std::size_t{1} << 20, [&](int, std::size_t begin, std::size_t end) {
            std::memset(mask + begin, value, end - begin);
        });
    }
    void edges(int rows, int) const { copyIntoOddEdges(mask, rows, columns); }
};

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

// Stores the records of a contiguous run of leaves, made beforehand in
// `made`: the cache lines that lie wholly inside the run by streaming stores,
// which do not read a line before writing it over, the ends of the run
// (lines it shares with the runs beside it, which other threads may be
// writing) by plain stores. The caller fences once its runs are stored.
void storeLeafRun(STreeNode* nodes, int first, int count, const STreeNode* made) {
    unsigned char* to = reinterpret_cast<unsigned char*>(nodes + first);
    const unsigned char* from = reinterpret_cast<const unsigned char*>(made);
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(STreeNode);
    std::size_t done = 0;
#if defined(__SSE2__)
    constexpr std::size_t kLine = 64;
    done = std::min(bytes, (kLine - reinterpret_cast<std::uintptr_t>(to) % kLine) % kLine);
    std::memcpy(to, from, done);
    for (; done + kLine <= bytes; done += kLine) {
        for (std::size_t k = 0; k < kLine; k += 16) {
            _mm_stream_si128(reinterpret_cast<__m128i*>(to + done + k),
                             _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + done + k)));
        }
    }
#endif
    std::memcpy(to + done, from + done, bytes - done);
}

void fenceLeafRuns() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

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

// What the pixels of one zone add up to. The colour sums are integers, exact
// in any order, and far below 2^53, so they turn into the same doubles as
// the sums of the record's own loop over the leaves, for any split of the
// image among threads.
struct ZoneSums {
    int pixels = 0;
    std::int64_t red = 0;
    std::int64_t green = 0;
    std::int64_t blue = 0;
};

// The zone of every pixel, in the narrowest type that holds every zone
// number and a mark for pixels without leaf.
template <class Zone>
struct ZoneMap {
    static constexpr Zone kNone = std::numeric_limits<Zone>::max();
    int rows;
    int columns;
    QueryScratch<Zone> zones;

    ZoneMap(int rows, int columns)
        : rows(rows),
          columns(columns),
          zones(allocateQueryScratch<Zone>(static_cast<std::size_t>(rows) * columns)) {}
    Zone* row(int x) const { return zones.get() + static_cast<std::size_t>(x) * columns; }
    // Pixels of an odd last row or column carry no leaf.
    void markUncovered(int evenRows, int evenColumns) const {
        for (int x = 0; x < rows; ++x) {
            std::fill(row(x) + evenColumns, row(x) + columns, kNone);
        }
        if (evenRows < rows) {
            std::fill(row(rows - 1), row(rows - 1) + columns, kNone);
        }
    }
};

// The zone of every leaf into the zone map and, if kKeepParents, its parent
// into `leafParents`, tile by tile: `internalZones` holds the zone of every
// internal node (node i at i - leaves) or `mixed`; a leaf under a mixed parent
// tops a zone of its own, which leafTop(leaf, x, y) gives. Everything the
// loop reads is held in locals: the zone map's stores are bytes, which may
// alias anything, and would otherwise make the compiler fetch every pointer
// and bound again after each store.
template <class Zone, bool kKeepParents, class LeafTop>
void mapLeafZones(BlockLayout layout, int evenColumns, const STreeNode* nodes, int leaves,
                  const Zone* internalZones, Zone mixed, int* leafParents, Zone* map,
                  std::size_t columns, LeafTop&& leafTop) {
    forEachLeafTile(layout, evenColumns, [=, &leafTop](const LeafTile& tile) {
        // The parents are scattered over the internal nodes: asking for the
        // zones of the parents a few blocks ahead lets those misses overlap.
        constexpr int kAhead = 24;
        // The records themselves, further ahead: a tile reads them in runs
        // of 512, each of which the hardware's prefetch would start cold.
        constexpr int kRecordsAhead = 96;
        const STreeNode* const records = nodes;
        const Zone* const zoneOf = internalZones;
        const int firstInternal = leaves;
        int* const parentOf = leafParents;
        const std::size_t step = columns;
        for (int pair = tile.firstPair; pair < tile.lastPair; ++pair) {
            const int y = 2 * pair;
            int x = 2 * tile.firstBlock;
            const int first = 4 * (pair * layout.halfRows + tile.firstBlock);
            const int end = first + 4 * (tile.lastBlock - tile.firstBlock);
            Zone* cell = map + static_cast<std::size_t>(x) * step + y;
            for (int leaf = first; leaf < end; leaf += 4, x += 2, cell += 2 * step) {
                if (leaf + kRecordsAhead < firstInternal) {
                    __builtin_prefetch(&records[leaf + kRecordsAhead]);
                    __builtin_prefetch(&records[leaf + kRecordsAhead + 2]);
                }
                if (leaf + kAhead + 3 < firstInternal) {
                    for (int k = 0; k < 4; ++k) {
                        __builtin_prefetch(
                            &zoneOf[records[leaf + kAhead + k].m_iParent - firstInternal]);
                    }
                }
                Zone zone[4];
                for (int k = 0; k < 4; ++k) {
                    const int parent = records[leaf + k].m_iParent;
                    if constexpr (kKeepParents) {
                        parentOf[leaf + k] = parent;
                    }
                    zone[k] = zoneOf[parent - firstInternal];
                }
                if ((zone[0] == mixed) | (zone[1] == mixed) | (zone[2] == mixed) |
                    (zone[3] == mixed)) {
                    for (int k = 0; k < 4; ++k) {
                        if (zone[k] == mixed) {
                            zone[k] =
                                static_cast<Zone>(leafTop(leaf + k, x + (k & 1), y + (k >> 1)));
                        }
                    }
                }
                cell[0] = zone[0];
                cell[step] = zone[1];
                cell[1] = zone[2];
                cell[step + 1] = zone[3];
            }
        }
    });
}

// Whether the final write streams whole leaf records past the caches. A
// tree of a small photograph (under 256K leaves, 14 MB of records) stays in
// the caches from one query to the next if only the label and zone of each
// leaf are written into its record, whose line the pass over the leaves has
// just read (at 0.15 MP, the pass over the leaves took 2.8 instead of
// 4 ms/MP the next time, and the write did not need the leaves' parents); a
// larger one only pushes everything else out.
bool streamLeafRecords(int leaves) {
    constexpr int kLeavesThatStayInCache = 1 << 18;
    return leaves >= kLeavesThatStayInCache;
}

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
                    const int zone[4] = {cell[0], cell[step], cell[1], cell[step + 1]};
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
                const int zone[4] = {cell[0], cell[step], cell[1], cell[step + 1]};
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

// Sizes and colour sums of all zones, in bands of rows spread over the pool,
// adding each run of pixels of one zone in registers; one table per worker.
template <class Zone>
std::vector<ZoneSums> sumZones(const ZoneMap<Zone>& map, E_RgbPel** rgb, int zones) {
    std::vector<std::vector<ZoneSums>> perWorker(kPoolMaxThreads);
    parallelForRange(map.rows, 16, [&](int worker, std::size_t begin, std::size_t end) {
        std::vector<ZoneSums>& sums = perWorker[worker];
        sums.resize(zones);
        for (std::size_t x = begin; x < end; ++x) {
            const Zone* row = map.row(static_cast<int>(x));
            const E_RgbPel* pels = rgb[x];
            int y = 0;
            while (y < map.columns) {
                const Zone k = row[y];
                if (k == ZoneMap<Zone>::kNone) {
                    ++y;
                    continue;
                }
                int count = 0;
                std::int64_t red = 0;
                std::int64_t green = 0;
                std::int64_t blue = 0;
                for (; y < map.columns && row[y] == k; ++y, ++count) {
                    red += pels[y].r;
                    green += pels[y].g;
                    blue += pels[y].b;
                }
                sums[k].pixels += count;
                sums[k].red += red;
                sums[k].green += green;
                sums[k].blue += blue;
            }
        }
    });
    std::vector<ZoneSums> total(zones);
    for (const std::vector<ZoneSums>& sums : perWorker) {
        for (std::size_t k = 0; k < sums.size(); ++k) {
            total[k].pixels += sums[k].pixels;
            total[k].red += sums[k].red;
            total[k].green += sums[k].green;
            total[k].blue += sums[k].blue;
        }
    }
    return total;
}

}  // namespace

// The whole query on a tree checked by checkBlockLayout (every tree the engine
// builds), leaving the state the step-by-step road leaves: the labels of the
// internal nodes are settled in a byte array and written into the records
// once, when every zone is known; the leaf records are written once, at the
// end, with their zone and final label (the decided label of their zone,
// which is what the fill gives every leaf: a leaf holding a label of its own
// lies in a zone of that label). The passes over leaves, records and pixels
// run on the pool in pieces fixed by the image alone; only the walks up from
// the scribbled leaves, the numbering of zones and the decisions run in order.
template <class Grids>
bool CSemiAutImgSeg::answerOnBlockTreeWith(const Grids& grids) {
    CBinaryTree& tree = m_tree;
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    if (tree.blockRows() != (rows & ~1) || tree.blockColumns() != (columns & ~1) ||
        tree.blockRows() == 0) {
        return false;
    }
    const bool bothKinds = listScribbledLeaves(tree, grids);
    stepDone("lists");
    if (!bothKinds) {
        answerUndecided(tree, grids, rows, columns);
        stepDone("write");
        return true;
    }
    CompactLabels labels(tree);
    const int written = labels.propagateFromListedLeaves();
    stepDone("up");
    std::vector<int> leafTops;
    const int zones = labels.countZones(leafTops);
    if (zones > std::numeric_limits<std::uint16_t>::max()) {
        return false;  // more than two-byte zone numbers hold
    }
    resetNodeUpdateCount();
    addNodeUpdates(written);
    std::vector<int> zoneLabels(zones);
    labels.fillZones(zoneLabels);
    stepDone("zones");
    labels.writeInternalRecords(zoneLabels);
    stepDone("records");
    tree.m_iNumberOfZones = zones;
    if (CompactLabels::narrowZones(zones)) {
        answerZones<std::uint8_t>(grids, labels, leafTops, zoneLabels);
    } else {
        answerZones<std::uint16_t>(grids, labels, leafTops, zoneLabels);
    }
    grids.edges(rows, columns);
    stepDone("edges");
    return true;
}

// From the zones of the internal nodes on: the zone map from the leaves,
// zone records, decisions, and every leaf and mask element.
template <class Zone, class Grids>
void CSemiAutImgSeg::answerZones(const Grids& grids, const CompactLabels& labels,
                                 const std::vector<int>& leafTops, std::vector<int>& zoneLabels) {
    CBinaryTree& tree = m_tree;
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    const int zones = static_cast<int>(zoneLabels.size());
    const BlockLayout layout{tree.blockRows() / 2};
    ZoneMap<Zone> map(rows, columns);
    map.markUncovered(tree.blockRows(), tree.blockColumns());
    // Leaves under a mixed parent top zones of their own, numbered first.
    STreeNode* nodes = tree.m_pNodes;
    const int leaves = tree.m_iNumberOfLeaves;
    int* leafParents = labels.parentsOfLeaves();
    // A tree small enough to stay in the caches gets the label and zone of
    // each leaf written into its record, whose line the pass over the leaves
    // has just read; a larger one gets whole records streamed past the
    // caches, made from the parents this pass keeps.
    const bool streamed = streamLeafRecords(leaves);
    auto leafTop = [&](int leaf, int x, int y) {
        const int zone = static_cast<int>(std::lower_bound(leafTops.begin(), leafTops.end(), leaf) -
                                          leafTops.begin());
        zoneLabels[zone] = grids.label(x, y);
        return zone;
    };
    auto mapZones = [&](auto keepParents) {
        mapLeafZones<Zone, decltype(keepParents)::value>(
            layout, tree.blockColumns(), nodes, leaves, labels.zonesOfInternalNodes<Zone>(),
            CompactLabels::kMixed<Zone>, leafParents, map.zones.get(),
            static_cast<std::size_t>(columns), leafTop);
    };
    if (streamed) {
        mapZones(std::true_type{});
    } else {
        mapZones(std::false_type{});
    }
    stepDone("leaves");

    const std::vector<ZoneSums> sums = sumZones(map, m_image.getRgbArray(), zones);
    SNeighbourhood* records = m_neighbourhoods.records(zones);
    for (int k = 0; k < zones; ++k) {
        neighbourhoods_Clean(static_cast<unsigned int>(k));
        records[k].m_iLabel = zoneLabels[k];
        records[k].m_iNumberOfPixels = sums[k].pixels;
        records[k].m_dL = static_cast<double>(sums[k].red);
        records[k].m_dU = static_cast<double>(sums[k].green);
        records[k].m_dV = static_cast<double>(sums[k].blue);
    }
    summariseZoneColours(zones);
    stepDone("sums");
    if (rows > 3 && columns > 3) {
        NeighbourBands::scan(
            rows, columns, zones, [&map](int x) { return map.row(x); },
            [records](int c) { return records[c].m_iLabel == -1; },
            [this](int c, int n, int count) { addNeighbour(c, n, count); });
    }
    stepDone("neighbours");
    calcMinFGBGDistances();
    assignRegions();
    stepDone("decide");

    for (int k = 0; k < zones; ++k) {
        zoneLabels[k] = records[k].m_iLabel;
    }
    if (streamed) {
        writeLeavesAndMask(layout, tree.blockColumns(), leafParents, nodes, map.zones.get(),
                           static_cast<std::size_t>(columns), zoneLabels.data(), grids);
    } else {
        writeLeafLabelsAndMask(layout, tree.blockColumns(), nodes, map.zones.get(),
                               static_cast<std::size_t>(columns), zoneLabels.data(), grids);
    }
    stepDone("write");
}

int CSemiAutImgSeg::queryThreads() const {
    // Measured on photographs of 0.25 and 0.5 MP: one thread answered in
    // 60-80 % of the time of eight at 0.25 MP and about as fast at 0.5 MP;
    // at 1 MP eight took half the time of one.
    constexpr int kLeavesForThePool = 400000;
    return m_tree.m_iNumberOfLeaves < kLeavesForThePool ? 1 : kPoolMaxThreads;
}

bool CSemiAutImgSeg::answerOnBlockTree(int** scribbleLabels, int** mask) {
    return answerOnBlockTreeWith(IntGrids{scribbleLabels, mask});
}

bool CSemiAutImgSeg::answerOnBlockTree(const signed char* scribbleLabels, signed char* mask) {
    return answerOnBlockTreeWith(ByteGrids{scribbleLabels, mask, m_image.getHeight()});
}
