#ifndef BPTSEG_TEST_SEGMENTATION_QUERY_STATE_H
#define BPTSEG_TEST_SEGMENTATION_QUERY_STATE_H

// Everything a scribble query leaves behind, captured so that two roads of
// the query (the road of block-laid trees and the step-by-step road) can be
// compared on the whole state: every mask element, every node's label and
// zone number, the zone count, the scribbled-leaf lists, the update counter
// and every used zone record with its neighbour list. The road of block-laid
// trees keeps each zone's neighbours in an array of its own and leaves the
// records without lists: lists are compared where both states hold some. Shared by the unit
// tests and the fuzz target, so it uses no test framework.

#include <algorithm>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "synthetic_images.h"

struct QueryState {
    std::vector<int> mask;
    std::vector<int> labels;
    std::vector<int> zones;  // -1 on mixed nodes, whose zone means nothing
    int zoneCount = 0;
    int updated = 0;
    std::vector<int> fgLeaves;
    std::vector<int> bgLeaves;
    std::vector<SNeighbourhood> records;
    std::vector<std::vector<int>> neighbours;
    bool lists = false;  // some record holds a neighbour list
};

inline std::vector<unsigned char*> rowsOf(std::vector<unsigned char>& plane, int rows,
                                          int columns) {
    std::vector<unsigned char*> table;
    for (int r = 0; r < rows; ++r)
        table.push_back(plane.data() + static_cast<std::size_t>(r) * columns);
    return table;
}

inline std::vector<int*> rowsOf(std::vector<int>& grid, int rows, int columns) {
    std::vector<int*> table;
    for (int r = 0; r < rows; ++r)
        table.push_back(grid.data() + static_cast<std::size_t>(r) * columns);
    return table;
}

using bptseg::test::PlaneImage;

inline std::unique_ptr<CSemiAutImgSeg> buildSegmentation(
    PlaneImage& image, bptseg::BuildMode mode = bptseg::BuildMode::Exact) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->m_engine.m_eBuildMode = mode;
    bptseg::test::PlaneRows rows(image);
    seg->pre_segment(image.rows, image.columns, rows.red(), rows.green(), rows.blue());
    return seg;
}

inline QueryState captureQueryState(const CSemiAutImgSeg& seg, const std::vector<int>& mask) {
    QueryState s;
    s.mask = mask;
    for (int i = 0; i < seg.m_tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = seg.m_tree.m_pNodes[i];
        s.labels.push_back(n.m_iLabel);
        s.zones.push_back(n.m_iLabel == -2 ? -1 : n.m_iZone);
    }
    s.zoneCount = seg.m_tree.m_iNumberOfZones;
    s.updated = glob_NumberOfNodeUpdated;
    const CBinaryTree& tree = seg.m_tree;
    s.fgLeaves.assign(tree.m_piFgLeaves, tree.m_piFgLeaves + tree.m_iNumberOfFgLeaves);
    s.bgLeaves.assign(tree.m_piBgLeaves, tree.m_piBgLeaves + tree.m_iNumberOfBgLeaves);
    for (int k = 0; k < s.zoneCount; ++k) {
        s.records.push_back(seg.m_neighbourhoods[k]);
        std::vector<int> list;
        for (const SNeighbour* n = seg.m_neighbourhoods[k].m_pFirstNeighbour; n; n = n->m_pNext) {
            list.push_back(n->m_iZone);
            list.push_back(n->m_iCount);
        }
        s.lists = s.lists || !list.empty();
        s.neighbours.push_back(list);
    }
    return s;
}

namespace query_state_detail {

template <class T>
void compare(std::ostringstream& out, const char* what, const std::vector<T>& a,
             const std::vector<T>& b) {
    if (a.size() != b.size()) {
        out << what << ": " << a.size() << " vs " << b.size() << " entries\n";
        return;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (!(a[i] == b[i])) {
            out << what << "[" << i << "]: " << a[i] << " vs " << b[i] << "\n";
            return;
        }
    }
}

inline bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

}  // namespace query_state_detail

// Empty when both states agree bit for bit; else the first difference of
// each part.
inline std::string queryStateDifference(const QueryState& a, const QueryState& b) {
    using query_state_detail::compare;
    using query_state_detail::sameBits;
    std::ostringstream out;
    compare(out, "mask", a.mask, b.mask);
    compare(out, "label", a.labels, b.labels);
    compare(out, "zone", a.zones, b.zones);
    if (a.zoneCount != b.zoneCount)
        out << "zone count: " << a.zoneCount << " vs " << b.zoneCount << "\n";
    if (a.updated != b.updated)
        out << "labels written: " << a.updated << " vs " << b.updated << "\n";
    compare(out, "foreground leaf", a.fgLeaves, b.fgLeaves);
    compare(out, "background leaf", a.bgLeaves, b.bgLeaves);
    if (a.records.size() != b.records.size()) {
        out << "zone records: " << a.records.size() << " vs " << b.records.size() << "\n";
        return out.str();
    }
    for (std::size_t k = 0; k < a.records.size(); ++k) {
        const SNeighbourhood& p = a.records[k];
        const SNeighbourhood& q = b.records[k];
        if (p.m_iLabel != q.m_iLabel || p.m_iNumberOfPixels != q.m_iNumberOfPixels ||
            !sameBits(p.m_dL, q.m_dL) || !sameBits(p.m_dU, q.m_dU) || !sameBits(p.m_dV, q.m_dV) ||
            !sameBits(p.m_dMinDistFg, q.m_dMinDistFg) ||
            !sameBits(p.m_dMinDistBg, q.m_dMinDistBg)) {
            out << "zone record " << k << " differs\n";
            break;
        }
        if (a.lists && b.lists && a.neighbours[k] != b.neighbours[k]) {
            out << "neighbour list of zone " << k << " differs\n";
            break;
        }
    }
    return out.str();
}

// One road of the query (a member of CSemiAutImgSeg taking the scribble and
// mask grids) into a fresh mask grid whose elements start at 7, a value no
// road writes, and the state it leaves.
inline QueryState queryBy(void (CSemiAutImgSeg::*road)(int**, int**), CSemiAutImgSeg& seg,
                          std::vector<int>& scribbles, int rows, int columns) {
    auto labels = rowsOf(scribbles, rows, columns);
    std::vector<int> mask(static_cast<std::size_t>(rows) * columns, 7);
    auto maskRows = rowsOf(mask, rows, columns);
    (seg.*road)(labels.data(), maskRows.data());
    return captureQueryState(seg, mask);
}

// The step-by-step road, the reference.
inline QueryState queryStepByStep(CSemiAutImgSeg& seg, std::vector<int>& scribbles, int rows,
                                  int columns) {
    return queryBy(&CSemiAutImgSeg::answerStepByStep, seg, scribbles, rows, columns);
}

// getMask: the road of block-laid trees where it applies.
inline QueryState queryViaGetMask(CSemiAutImgSeg& seg, std::vector<int>& scribbles, int rows,
                                  int columns) {
    return queryBy(&CSemiAutImgSeg::getMask, seg, scribbles, rows, columns);
}

#endif
