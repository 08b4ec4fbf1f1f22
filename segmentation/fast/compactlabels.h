#ifndef BPTSEG_SEGMENTATION_FAST_COMPACTLABELS_H
#define BPTSEG_SEGMENTATION_FAST_COMPACTLABELS_H

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "segmentation/fast/leaftops.h"
#include "tree/cbinarytree.h"

// Per-query scratch, from the C heap: it keeps blocks freed by one query for
// the next (below its adaptive threshold of up to 32 MB), where blocks mapped
// afresh would cost every query a page fault and the clearing of every page,
// taken by the threads of the pool one at a time.
template <class T>
using QueryScratch = std::unique_ptr<T[]>;

template <class T>
QueryScratch<T> allocateQueryScratch(std::size_t n) {
    return QueryScratch<T>(new T[n]);
}

// The labels of a query kept beside a tree checked by checkBlockLayout: one
// byte per internal node instead of a field of each 28-byte record, so that
// the passes that settle them stay in cache, and the records are written once,
// when every node's final label and zone are known.
//
// The leaf-to-root pass gives the labels and the count of writes of the walks
// from the listed leaves in list order (the lists in increasing leaf index,
// as both roads of the query list them), with the walks themselves on the
// pool. Zones are then found from the root down over the mixed nodes, and a
// single sweep down the node array gives every record its label and zone,
// and hands each leaf's zone to the caller.
class CompactLabels {
public:
    // Internal nodes all start unlabelled (-1).
    explicit CompactLabels(const CBinaryTree& tree);

    // propagateLabelsFromLeafes2Root on these labels; returns the number of
    // labels written. The leaves listed carry 1 (foreground list) or 0.
    int propagateFromListedLeaves();

    // After it: the label of internal node i.
    int labelOf(int i) const { return m_pLabels[i - m_iLeaves]; }

    // Zones the root-to-leaf pass would number: the leaves among them (each
    // a child of a mixed node) go to `leafTops`, sized for the tree's
    // leaves; returns the count of all zones. The root must be mixed.
    int countZones(bptseg::fastquery::LeafTops& leafTops) const;

    // The root-to-leaf pass over the internal nodes: finds the zone of each
    // (one sweep down the node array, reading only parents). `zoneLabels` has
    // an entry for each of the zones countZones found; it receives the labels
    // of the tops that are internal nodes. With the pool on more than one
    // thread no record is touched; on one, the sweep writes every internal
    // record as writeInternalRecords would.
    void fillZones(std::vector<int>& zoneLabels);
    // Then every internal record's label and zone, in parallel: a mixed node
    // gets -2 (its zone is left as it was), any other the label of its zone.
    void writeInternalRecords(const std::vector<int>& zoneLabels) const;

    // Once writeInternalRecords has run, the parents of the internal nodes
    // are no longer needed: their array, with room for one entry per leaf of
    // a whole tree, may take the parents of the leaves (no fresh memory, and
    // so no fresh pages, for them).
    int* parentsOfLeaves() const { return m_pParents.get(); }

    // After fillZones: the zone of internal node i, or kMixed<Zone>. Zone is
    // one byte when the query has at most 255 zones (zoneBytes()), two up to
    // 65535 zones, four beyond (a zone per pixel, at worst): the sweep and the
    // leaves read these at random, and a small array stays in the caches.
    template <class Zone>
    static constexpr Zone kMixed = std::numeric_limits<Zone>::max();
    static int zoneBytes(int zones) {
        return zones <= std::numeric_limits<std::uint8_t>::max()    ? 1
               : zones <= std::numeric_limits<std::uint16_t>::max() ? 2
                                                                    : 4;
    }
    // Internal node i at i - leaves.
    template <class Zone>
    const Zone* zonesOfInternalNodes() const {
        return zoneArray<Zone>();
    }

private:
    // No background leaf below a node.
    static constexpr int kNoBackground = 0x7FFFFFFF;

    // The walks from the listed leaves begin .. end - 1 of each list, on the
    // pool, adding their count of writes to perWorker[worker].
    void walkUpFromForeground(int worker, int begin, int end, int* perWorker);
    void walkUpFromBackground(int worker, int begin, int end, int* perWorker);
    // Writes of -2 over -2 by the background walks in list order.
    int repeatedMixedWrites() const;
    // visit(record) for every mixed node, from the root down.
    template <class Visit>
    void forEachMixedNode(Visit&& visit) const;

    // The walks in list order, on one thread: the labels the listed leaves
    // carry up (1 or 0), and the count of labels written.
    int walkUpInListOrder(const int* list, int count, signed char label);

    const CBinaryTree& m_tree;
    int m_iLeaves;
    // Made while the pool runs on one thread: the parents are then read from
    // the records (no copy), the walks run in list order (no smallest
    // background leaf) and the sweep writes the records. A second road, kept
    // because it is measured to pay: it serves every query on a tree under
    // the query's thread cap (photographs under 0.4 MP) and every query with
    // the thread setting at 1. The road of the pool on one thread took, for
    // the whole query, 1.5 instead of 1.2 ms at 0.25 MP and 59 instead of
    // 35 ms at 4 MP (the walks up: 25 instead of 9 ms), on the bundled
    // photograph with the benchmark's scribbles.
    bool m_bOneThread;
    QueryScratch<signed char> m_pLabels;  // internal node i at i - leaves
    QueryScratch<int> m_pParents;         // the same, copied on the pool only
    QueryScratch<int> m_pFirstBg;         // the same: smallest background leaf below, for the walks
    QueryScratch<std::uint8_t> m_pNarrowZones;  // the same, at most 255 zones
    QueryScratch<std::uint16_t> m_pWideZones;   // the same, at most 65535 zones
    QueryScratch<std::uint32_t> m_pFullZones;   // the same, more zones

    template <class Zone>
    const Zone* zoneArray() const {
        if constexpr (sizeof(Zone) == 1) {
            return m_pNarrowZones.get();
        } else if constexpr (sizeof(Zone) == 2) {
            return m_pWideZones.get();
        } else {
            return m_pFullZones.get();
        }
    }
    template <class Zone>
    void fillZonesIn(QueryScratch<Zone>& zones, std::vector<int>& zoneLabels);
    template <class Zone>
    void fillZonesAs(Zone* zones, std::vector<int>& zoneLabels) const;
    template <class Zone>
    void sweepRecordsAs(Zone* zones, std::vector<int>& zoneLabels) const;
    // The sweep of both: parentOf(i) gives internal node i's parent,
    // settle(i, zone, label) receives its zone (kMixed<Zone> if mixed) and
    // the label its record takes.
    template <class Zone, class ParentOf, class Settle>
    void sweepZones(Zone* zones, std::vector<int>& zoneLabels, ParentOf parentOf,
                    Settle settle) const;
    template <class Zone>
    void writeInternalRecordsAs(const Zone* zones, const std::vector<int>& zoneLabels) const;
};

#endif
