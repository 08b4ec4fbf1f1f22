// The query road for complete trees must leave exactly the state that the
// step-by-step road leaves: every mask element, every node's label and zone
// number, the zone count, the update counter and every used zone record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "segmentation/csemiautimgseg.h"

namespace {

struct QueryState {
    std::vector<int> mask;
    std::vector<int> labels;
    std::vector<int> zones;  // -1 on mixed nodes, whose zone means nothing
    int zoneCount = 0;
    int updated = 0;
    std::vector<SNeighbourhood> records;
    std::vector<std::vector<int>> neighbours;
};

struct Fixture {
    int rows;
    int columns;
    std::vector<unsigned char> red, green, blue;
    std::vector<int> scribbles;
};

// Patches of a few colours with noise, so that the tree has structure, and
// scribble strokes of both kinds; odd extents leave an uncovered border.
Fixture makeFixture(int rows, int columns, unsigned seed) {
    std::mt19937 rng(seed);
    Fixture f{rows, columns, {}, {}, {}, std::vector<int>(rows * columns, -1)};
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const int patch = (r * 3 / rows) * 3 + c * 3 / columns;
            f.red.push_back(static_cast<unsigned char>(patch * 25 + rng() % 40));
            f.green.push_back(static_cast<unsigned char>((patch * 71) % 200 + rng() % 40));
            f.blue.push_back(static_cast<unsigned char>((patch * 37) % 180 + rng() % 60));
        }
    }
    for (int k = 0; k < 6; ++k) {
        const int r = static_cast<int>(rng() % rows);
        const int c0 = static_cast<int>(rng() % columns);
        for (int c = c0; c < std::min(columns, c0 + columns / 4); ++c) {
            f.scribbles[r * columns + c] = k % 2;
        }
    }
    return f;
}

std::vector<unsigned char*> rowsOf(std::vector<unsigned char>& plane, int rows, int columns) {
    std::vector<unsigned char*> table;
    for (int r = 0; r < rows; ++r)
        table.push_back(plane.data() + r * columns);
    return table;
}

std::vector<int*> rowsOf(std::vector<int>& grid, int rows, int columns) {
    std::vector<int*> table;
    for (int r = 0; r < rows; ++r)
        table.push_back(grid.data() + r * columns);
    return table;
}

QueryState capture(const CSemiAutImgSeg& seg, const std::vector<int>& mask) {
    QueryState s;
    s.mask = mask;
    for (int i = 0; i < seg.m_tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = seg.m_tree.m_pNodes[i];
        s.labels.push_back(n.m_iLabel);
        s.zones.push_back(n.m_iLabel == -2 ? -1 : n.m_iZone);
    }
    s.zoneCount = seg.m_tree.m_iNumberOfZones;
    s.updated = glob_NumberOfNodeUpdated;
    for (int k = 0; k < s.zoneCount; ++k) {
        s.records.push_back(seg.m_neighbourhoods[k]);
        std::vector<int> list;
        for (const SNeighbour* n = seg.m_neighbourhoods[k].m_pFirstNeighbour; n; n = n->m_pNext) {
            list.push_back(n->m_iZone);
            list.push_back(n->m_iCount);
        }
        s.neighbours.push_back(list);
    }
    return s;
}

void expectSame(const QueryState& a, const QueryState& b) {
    EXPECT_EQ(a.mask, b.mask);
    EXPECT_EQ(a.labels, b.labels);
    EXPECT_EQ(a.zones, b.zones);
    EXPECT_EQ(a.zoneCount, b.zoneCount);
    EXPECT_EQ(a.updated, b.updated);
    ASSERT_EQ(a.records.size(), b.records.size());
    for (size_t k = 0; k < a.records.size(); ++k) {
        const SNeighbourhood& p = a.records[k];
        const SNeighbourhood& q = b.records[k];
        EXPECT_EQ(p.m_iLabel, q.m_iLabel) << "zone " << k;
        EXPECT_EQ(p.m_iNumberOfPixels, q.m_iNumberOfPixels) << "zone " << k;
        for (const auto field :
             {&SNeighbourhood::m_dL, &SNeighbourhood::m_dU, &SNeighbourhood::m_dV,
              &SNeighbourhood::m_dMinDistFg, &SNeighbourhood::m_dMinDistBg}) {
            EXPECT_EQ(0, std::memcmp(&(p.*field), &(q.*field), sizeof(double))) << "zone " << k;
        }
    }
    EXPECT_EQ(a.neighbours, b.neighbours);
}

class FusedQuery : public ::testing::TestWithParam<unsigned> {};

TEST_P(FusedQuery, LeavesTheStateOfTheStepByStepRoad) {
    const unsigned seed = GetParam();
    Fixture f =
        makeFixture(37 + static_cast<int>(seed % 4) * 10, 51 + static_cast<int>(seed % 3), seed);
    auto seg = std::make_unique<CSemiAutImgSeg>();
    auto red = rowsOf(f.red, f.rows, f.columns);
    auto green = rowsOf(f.green, f.rows, f.columns);
    auto blue = rowsOf(f.blue, f.rows, f.columns);
    seg->pre_segment(f.rows, f.columns, red.data(), green.data(), blue.data());
    auto labels = rowsOf(f.scribbles, f.rows, f.columns);

    std::vector<int> fused(f.rows * f.columns, 7);
    auto fusedRows = rowsOf(fused, f.rows, f.columns);
    seg->getMask(labels.data(), fusedRows.data());
    const QueryState viaGetMask = capture(*seg, fused);
    ASSERT_GT(viaGetMask.zoneCount, 0);
    // The tree is one the fused road takes.
    ASSERT_EQ(viaGetMask.zoneCount, seg->m_tree.countZonesOfCompleteTree());

    std::vector<int> stepwise(f.rows * f.columns, 7);
    auto stepRows = rowsOf(stepwise, f.rows, f.columns);
    ASSERT_TRUE(seg->initializeTreeFromScribbles(labels.data()));
    seg->constructMaskWithFilling(labels.data());
    for (int i = 0; i < seg->m_tree.m_iNumberOfLeaves; ++i) {
        const STreeNode& leaf = seg->m_tree.m_pNodes[i];
        stepwise[leaf.m_iRow * f.columns + leaf.m_iColumn] = leaf.m_iLabel;
    }
    expectSame(viaGetMask, capture(*seg, stepwise));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FusedQuery, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

TEST(FusedQuery, CountsNoZonesOnATreeThatIsNotComplete) {
    // Two leaves that were never merged: a forest, which the step-by-step road handles.
    CBinaryTree tree;
    tree.allocateTree(2);
    for (int i = 0; i < 2; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, -1, 0, i, i, 0};
    }
    tree.m_iNumberOfNodes = 2;
    EXPECT_EQ(-1, tree.countZonesOfCompleteTree());
}

}  // namespace
