#include <algorithm>
#include <cstdint>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "segmentation/oddedges.h"
#include "storage/s_imagestorage.h"
#include "tree/blocklayout.h"
#include "tree/compactlabels.h"

namespace {

// What the pixels of one zone add up to. The colour sums are integers, exact
// in any order, and far below 2^53, so they turn into the same doubles as
// the sums of the record's own loop over the leaves.
struct ZoneSums {
    int pixels = 0;
    std::int64_t red = 0;
    std::int64_t green = 0;
    std::int64_t blue = 0;
};

// Sizes and colour sums of all zones in one pass along the image rows,
// adding each run of pixels of one zone in registers.
void sumZones(int** zoneMap, E_RgbPel** rgb, int rows, int columns, std::vector<ZoneSums>& sums) {
    for (int x = 0; x < rows; ++x) {
        const int* zones = zoneMap[x];
        const E_RgbPel* pels = rgb[x];
        int y = 0;
        while (y < columns) {
            const int k = zones[y];
            if (k < 0) {
                ++y;
                continue;
            }
            int count = 0;
            std::int64_t red = 0;
            std::int64_t green = 0;
            std::int64_t blue = 0;
            for (; y < columns && zones[y] == k; ++y, ++count) {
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
}

void append(CBinaryTree& tree, int leaf, int label) {
    if (label == 1) {
        tree.m_piFgLeaves[tree.m_iNumberOfFgLeaves++] = leaf;
    } else if (label == 0) {
        tree.m_piBgLeaves[tree.m_iNumberOfBgLeaves++] = leaf;
    }
}

// The scribbled leaves into their lists, in increasing leaf index: block by
// block, each pair of columns read down the rows, so that the stripe of the
// grid being read stays in cache. The leaf records are not touched.
bool listScribbledLeaves(CBinaryTree& tree, int** scribbleLabels) {
    tree.m_iNumberOfBgLeaves = 0;
    tree.m_iNumberOfFgLeaves = 0;
    const int rows = tree.blockRows();
    const int columns = tree.blockColumns();
    int leaf = 0;
    for (int y = 0; y < columns; y += 2) {
        for (int x = 0; x < rows; x += 2, leaf += 4) {
            const int* upper = scribbleLabels[x] + y;
            const int* lower = scribbleLabels[x + 1] + y;
            if ((upper[0] & lower[0] & upper[1] & lower[1]) == -1) {
                continue;  // no scribble in the block
            }
            append(tree, leaf, upper[0]);
            append(tree, leaf + 1, lower[0]);
            append(tree, leaf + 2, upper[1]);
            append(tree, leaf + 3, lower[1]);
        }
    }
    return tree.m_iNumberOfFgLeaves > 0 && tree.m_iNumberOfBgLeaves > 0;
}

}  // namespace

// The whole query on a tree checked by checkBlockLayout (every tree the engine
// builds), leaving the state the step-by-step road leaves: the labels of the
// internal nodes are settled in a byte array and written into the records
// once, by the sweep that numbers the zones; the leaf records are written
// once, at the end, with their zone and final label (the decided label of
// their zone, which is what the fill gives every leaf: a leaf holding a label
// of its own lies in a zone of that label). Zone sizes and colour sums come
// from the zone map along the image rows.
bool CSemiAutImgSeg::answerOnBlockTree(int** scribbleLabels, int** mask) {
    CBinaryTree& tree = m_tree;
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    if (tree.blockRows() != (rows & ~1) || tree.blockColumns() != (columns & ~1) ||
        tree.blockRows() == 0 || !listScribbledLeaves(tree, scribbleLabels)) {
        return false;
    }
    CompactLabels labels(tree);
    const int written = labels.propagateFromListedLeaves();
    std::vector<int> leafTops;
    const int zones = labels.countZones(leafTops);
    if (zones > NEIGHBOURHOOD_CAPACITY - 1) {
        return false;  // the step-by-step road fails on it
    }
    resetNodeUpdateCount();
    addNodeUpdates(written);

    S_ImageStorage zoneStorage(static_cast<short>(rows), static_cast<short>(columns), TYPE_INT);
    int** zoneMap = zoneStorage.getIntArray();
    const int evenRows = tree.blockRows();
    const int evenColumns = tree.blockColumns();
    for (int x = 0; x < rows; ++x) {
        for (int y = evenColumns; y < columns; ++y) {
            zoneMap[x][y] = -1;
        }
    }
    if (evenRows < rows) {
        std::fill(zoneMap[rows - 1], zoneMap[rows - 1] + columns, -1);
    }
    const BlockLayout layout{evenRows / 2};
    std::vector<int> zoneLabels(zones);
    labels.fillZones(zoneLabels);
    // Leaves under a mixed parent top zones of their own, numbered first.
    STreeNode* nodes = tree.m_pNodes;
    forEachLeafInBands(layout, evenColumns, [&](int leaf) {
        const STreeNode& node = nodes[leaf];
        int zone = labels.zoneOf(node.m_iParent);
        if (zone == CompactLabels::kMixed) {
            zone = static_cast<int>(std::lower_bound(leafTops.begin(), leafTops.end(), leaf) -
                                    leafTops.begin());
            zoneLabels[zone] = scribbleLabels[node.m_iRow][node.m_iColumn];
        }
        zoneMap[node.m_iRow][node.m_iColumn] = zone;
    });
    tree.m_iNumberOfZones = zones;

    std::vector<ZoneSums> sums(zones);
    sumZones(zoneMap, m_image.getRgbArray(), rows, columns, sums);
    SNeighbourhood* records = m_neighbourhoods;
    for (int k = 0; k < zones; ++k) {
        neighbourhoods_Clean(static_cast<unsigned int>(k));
        records[k].m_iLabel = zoneLabels[k];
        records[k].m_iNumberOfPixels = sums[k].pixels;
        records[k].m_dL = static_cast<double>(sums[k].red);
        records[k].m_dU = static_cast<double>(sums[k].green);
        records[k].m_dV = static_cast<double>(sums[k].blue);
    }
    summariseZoneColours(zones);
    if (rows > 3 && columns > 3) {
        collectNeighbours(zoneMap, rows, columns);
    }
    calcMinFGBGDistances();
    assignRegions();

    for (int k = 0; k < zones; ++k) {
        zoneLabels[k] = records[k].m_iLabel;
    }
    forEachLeafInBands(layout, evenColumns, [&](int i) {
        STreeNode& leaf = nodes[i];
        const int zone = zoneMap[leaf.m_iRow][leaf.m_iColumn];
        const int label = zoneLabels[zone];
        leaf.m_iZone = zone;
        leaf.m_iLabel = label;
        mask[leaf.m_iRow][leaf.m_iColumn] = label;
    });
    copyIntoOddEdges(mask, rows, columns);
    return true;
}
