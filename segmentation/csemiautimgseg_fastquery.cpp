#include <algorithm>
#include <cstdint>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "storage/s_imagestorage.h"
#include "tree/zonefill.h"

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
// adding each run of pixels of one zone in registers. Returns the number of
// pixels that carry a zone.
long long sumZones(int** zoneMap, E_RgbPel** rgb, int rows, int columns,
                   std::vector<ZoneSums>& sums) {
    long long covered = 0;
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
            covered += count;
        }
    }
    return covered;
}

}  // namespace

// The steps of constructMaskWithFilling after the leaf-to-root pass, and the
// copy into the mask, for a tree that is complete (every tree the engine
// builds): the root-to-leaf pass runs as one sweep down the node array and
// enters each settled leaf into the zone map; the zones' sizes and colour
// sums then come from the zone map along the image rows instead of from the
// leaves in tree order, which is exact when every leaf has a pixel of its own
// (checked: as many pixels carry a zone as there are leaves). The last pass
// over the leaves fills the undecided ones and writes the mask.
bool CSemiAutImgSeg::constructMaskOfCompleteTree(int** mask) {
    const int zones = m_tree.countZonesOfCompleteTree();
    if (zones < 0 || zones > NEIGHBOURHOOD_CAPACITY - 1) {
        return false;
    }
    const int rows = m_image.getWidth();
    const int columns = m_image.getHeight();
    S_ImageStorage zoneStorage(static_cast<short>(rows), static_cast<short>(columns), TYPE_INT);
    int** zoneMap = zoneStorage.getIntArray();
    for (int x = 0; x < rows; ++x) {
        std::fill(zoneMap[x], zoneMap[x] + columns, -1);
    }
    std::vector<int> zoneLabels;
    const bool filled = fillZonesOfCompleteTree(
        m_tree, zones, zoneLabels,
        [zoneMap](const STreeNode& leaf) { zoneMap[leaf.m_iRow][leaf.m_iColumn] = leaf.m_iZone; });
    if (!filled) {
        return false;
    }
    std::vector<ZoneSums> sums(zones);
    if (sumZones(zoneMap, m_image.getRgbArray(), rows, columns, sums) != m_tree.m_iNumberOfLeaves) {
        return false;  // leaves sharing a pixel: only the leaves themselves count right
    }
    SNeighbourhood* records = m_neighbourhoods;
    for (int k = 0; k < zones; ++k) {
        neighbourhoods_Clean(static_cast<unsigned int>(k));
        if (sums[k].pixels > 0) {
            records[k].m_iLabel = zoneLabels[k];
        }
        records[k].m_iNumberOfPixels = sums[k].pixels;
        records[k].m_dL = static_cast<double>(sums[k].red);
        records[k].m_dU = static_cast<double>(sums[k].green);
        records[k].m_dV = static_cast<double>(sums[k].blue);
    }
    summariseZoneColours(zones);
    if (rows > 3 && columns > 3) {
        collectNeighbours(zoneMap, rows, columns);
    }
    zoneStorage.deallocateStorage();

    calcMinFGBGDistances();
    assignRegions();
    STreeNode* nodes = m_tree.m_pNodes;
    for (int i = 0; i < m_tree.m_iNumberOfLeaves; ++i) {
        STreeNode& leaf = nodes[i];
        if (leaf.m_iLabel == -1) {
            leaf.m_iLabel = records[leaf.m_iZone].m_iLabel;
        }
        mask[leaf.m_iRow][leaf.m_iColumn] = leaf.m_iLabel;
    }
    return true;
}
