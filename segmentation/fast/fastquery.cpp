#include <algorithm>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "segmentation/fast/compactlabels.h"
#include "segmentation/fast/leafwrites.h"
#include "segmentation/fast/neighbourbands.h"
#include "segmentation/fast/querygrids.h"
#include "segmentation/fast/scribbledleaves.h"
#include "segmentation/fast/zonedecisions.h"
#include "segmentation/fast/zonemap.h"
#include "segmentation/zonecolour.h"
#include "storage/runtime/threadpool.h"
#include "tree/blocklayout.h"

using namespace bptseg::fastquery;

namespace {

// Zones in a chunk of the passes over zones.
constexpr std::size_t kZoneGrain = 1 << 14;

// The mean colour of every zone, on the pool (each on its own), converted
// in runs whose lightness powers are taken together.
void meanColours(const std::vector<ZoneSums>& sums, ZoneDecisions& decisions) {
    const double* const linear = linearByteTable();
    parallelForRange(sums.size(), kZoneGrain, [&](int, std::size_t begin, std::size_t end) {
        constexpr std::size_t kRun = 256;
        E_RgbPel means[kRun];
        LuvColour colours[kRun];
        for (std::size_t first = begin; first < end; first += kRun) {
            const std::size_t n = std::min(kRun, end - first);
            for (std::size_t i = 0; i < n; ++i) {
                const ZoneSums& z = sums[first + i];
                means[i] = zoneMeanBytes(static_cast<double>(z.red), static_cast<double>(z.green),
                                         static_cast<double>(z.blue), z.pixels);
            }
            luvOfByteRun(linear, means, n, colours);
            for (std::size_t i = 0; i < n; ++i) {
                decisions.colour(static_cast<int>(first + i)) = colours[i];
            }
        }
    });
}

// The zone records as the step-by-step road leaves them, but without
// neighbour lists (those of an earlier query freed), written once, on the
// pool; and each zone's final label into zoneLabels.
void writeZoneRecords(const std::vector<ZoneSums>& sums, const ZoneDecisions& decisions,
                      std::vector<int>& zoneLabels, SNeighbourhood* records) {
    parallelForRange(zoneLabels.size(), kZoneGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            SNeighbourhood& record = records[k];
            if (record.m_pFirstNeighbour != nullptr) {
                ZoneTable::clean(record);
            }
            const int zone = static_cast<int>(k);
            const bool open = zoneLabels[k] == -1;
            record.m_iLabel = open ? decisions.label(zone) : zoneLabels[k];
            record.m_iNumberOfPixels = sums[k].pixels;
            const LuvColour& colour = decisions.colour(zone);
            record.m_dL = colour.l;
            record.m_dU = colour.u;
            record.m_dV = colour.v;
            record.m_dMinDistFg = open ? decisions.fgDistance(zone) : ZoneTable::kCleanDistance;
            record.m_dMinDistBg = open ? decisions.bgDistance(zone) : ZoneTable::kCleanDistance;
            zoneLabels[k] = record.m_iLabel;
        }
    });
}

// The neighbours of each zone of one pixel at `pixels[zone]`, as the scan
// of a zone map would find them (scanZoneNeighbours): the zones of the four
// pixels around it in the scan's order, if it lies in the scan's window and
// is undecided.
template <class Zone>
void aroundOnePixelZones(const ZoneMap<Zone>& map, const std::vector<std::uint32_t>& pixels,
                         const std::vector<int>& zoneLabels, std::vector<std::int32_t>& around) {
    constexpr int kAround = ZoneAdjacency::kAround;
    around.resize(pixels.size() * kAround);
    const std::uint32_t columns = static_cast<std::uint32_t>(map.columns);
    const Zone* zones = map.zones.get();
    parallelForRange(pixels.size(), kZoneGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t k = begin; k < end; ++k) {
            std::int32_t* out = &around[k * kAround];
            const int x = static_cast<int>(pixels[k] / columns);
            const int y = static_cast<int>(pixels[k] % columns);
            int count = 0;
            if (zoneLabels[k] == -1 && x >= 1 && x <= map.rows - 3 && y >= 1 &&
                y <= map.columns - 3) {
                const Zone* here = zones + pixels[k];
                const Zone ring[kAround] = {here[-static_cast<std::ptrdiff_t>(columns)],
                                            here[columns], here[-1], here[1]};
                for (const Zone n : ring) {
                    if (static_cast<std::size_t>(n) != k) {
                        out[count++] = static_cast<std::int32_t>(n);
                    }
                }
            }
            for (; count < kAround; ++count) {
                out[count] = -1;
            }
        }
    });
}

}  // namespace

template <class Grids>
bool CSemiAutImgSeg::answerOnBlockTreeWith(const Grids& grids) {
    const PoolThreadCap cap(queryThreads());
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
    LeafTops leafTops(tree.m_iNumberOfLeaves);
    const int zones = labels.countZones(leafTops);
    resetNodeUpdateCount();
    addNodeUpdates(written);
    std::vector<int> zoneLabels(zones);
    labels.fillZones(zoneLabels);
    stepDone("zones");
    labels.writeInternalRecords(zoneLabels);
    stepDone("records");
    tree.m_iNumberOfZones = zones;
    switch (CompactLabels::zoneBytes(zones)) {
        case 1:
            answerZones<std::uint8_t>(grids, labels, leafTops, zoneLabels);
            break;
        case 2:
            answerZones<std::uint16_t>(grids, labels, leafTops, zoneLabels);
            break;
        default:
            answerZones<std::uint32_t>(grids, labels, leafTops, zoneLabels);
            break;
    }
    grids.edges(rows, columns);
    stepDone("edges");
    return true;
}

// From the zones of the internal nodes on: the zone map from the leaves,
// zone records, decisions, and every leaf and mask element.
template <class Zone, class Grids>
void CSemiAutImgSeg::answerZones(const Grids& grids, const CompactLabels& labels,
                                 const LeafTops& leafTops, std::vector<int>& zoneLabels) {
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
    // Zones below leafTopZones are one pixel each, where they are.
    const int leafTopZones = leafTops.count();
    std::vector<std::uint32_t> leafTopPixels(static_cast<std::size_t>(leafTopZones));
    auto leafTop = [&](int leaf, int x, int y) {
        const int zone = leafTops.zoneOf(leaf);
        zoneLabels[zone] = grids.label(x, y);
        leafTopPixels[zone] = static_cast<std::uint32_t>(x) * static_cast<std::uint32_t>(columns) +
                              static_cast<std::uint32_t>(y);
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
    ZoneDecisions decisions(m_zoneLines.reach(zones), zoneLabels.data(), zones);
    meanColours(sums, decisions);
    stepDone("sums");
    ZoneAdjacency adjacency;
    if (rows > 3 && columns > 3) {
        adjacency = NeighbourBands::scan(
            rows, columns, zones, leafTopZones, [&map](int x) { return map.row(x); },
            [&zoneLabels, leafTopZones](int c) {
                return c >= leafTopZones && zoneLabels[c] == -1;
            });
    }
    adjacency.firstListed = leafTopZones;
    aroundOnePixelZones(map, leafTopPixels, zoneLabels, adjacency.around);
    stepDone("neighbours");
    decisions.decide(std::move(adjacency), NO_DISTANCE);
    stepDone("decide");

    writeZoneRecords(sums, decisions, zoneLabels, m_neighbourhoods.records(zones));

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
