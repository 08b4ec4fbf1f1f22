// The query road for trees in the engine's block layout must leave exactly
// the state that the step-by-step road leaves: every mask element, every
// node's label and zone number, the zone count, the scribbled-leaf lists, the
// update counter and every used zone record with its neighbour list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "messages.h"
#include "segmentation/csemiautimgseg.h"

namespace {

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
    const CBinaryTree& tree = seg.m_tree;
    s.fgLeaves.assign(tree.m_piFgLeaves, tree.m_piFgLeaves + tree.m_iNumberOfFgLeaves);
    s.bgLeaves.assign(tree.m_piBgLeaves, tree.m_piBgLeaves + tree.m_iNumberOfBgLeaves);
    // A query that found too many zones has failed before it touched a record.
    const int used = std::min(s.zoneCount, CSemiAutImgSeg::NEIGHBOURHOOD_CAPACITY);
    for (int k = 0; k < used; ++k) {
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
    EXPECT_EQ(a.fgLeaves, b.fgLeaves);
    EXPECT_EQ(a.bgLeaves, b.bgLeaves);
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

std::unique_ptr<CSemiAutImgSeg> build(Fixture& f) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    auto red = rowsOf(f.red, f.rows, f.columns);
    auto green = rowsOf(f.green, f.rows, f.columns);
    auto blue = rowsOf(f.blue, f.rows, f.columns);
    seg->pre_segment(f.rows, f.columns, red.data(), green.data(), blue.data());
    return seg;
}

// The road of getMask without the block-layout shortcut, then the mask copy.
QueryState stepByStep(CSemiAutImgSeg& seg, std::vector<int>& scribbles, int rows, int columns) {
    auto labels = rowsOf(scribbles, rows, columns);
    std::vector<int> mask(rows * columns, 7);
    if (!seg.initializeTreeFromScribbles(labels.data())) {
        std::fill(mask.begin(), mask.end(), -1);
        return capture(seg, mask);
    }
    seg.constructMaskWithFilling(labels.data());
    for (int i = 0; i < seg.m_tree.m_iNumberOfLeaves; ++i) {
        const STreeNode& leaf = seg.m_tree.m_pNodes[i];
        mask[leaf.m_iRow * columns + leaf.m_iColumn] = leaf.m_iLabel;
    }
    return capture(seg, mask);
}

QueryState viaGetMask(CSemiAutImgSeg& seg, std::vector<int>& scribbles, int rows, int columns) {
    auto labels = rowsOf(scribbles, rows, columns);
    std::vector<int> mask(rows * columns, 7);
    auto maskRows = rowsOf(mask, rows, columns);
    seg.getMask(labels.data(), maskRows.data());
    return capture(seg, mask);
}

// Another query first, so that the road under test starts from a tree and
// zone table full of an earlier query's state.
void dirty(CSemiAutImgSeg& seg, const Fixture& f) {
    std::vector<int> other(f.scribbles.size(), -1);
    for (size_t i = 0; i < other.size(); i += 7) {
        other[i] = static_cast<int>(i / 7 % 2);
    }
    viaGetMask(seg, other, f.rows, f.columns);
}

class BlockTreeQuery : public ::testing::TestWithParam<unsigned> {};

TEST_P(BlockTreeQuery, LeavesTheStateOfTheStepByStepRoad) {
    const unsigned seed = GetParam();
    Fixture f =
        makeFixture(37 + static_cast<int>(seed % 4) * 10, 51 + static_cast<int>(seed % 3), seed);
    auto seg = build(f);
    ASSERT_EQ(f.rows & ~1, seg->m_tree.blockRows());
    ASSERT_EQ(f.columns & ~1, seg->m_tree.blockColumns());

    dirty(*seg, f);
    auto labels = rowsOf(f.scribbles, f.rows, f.columns);
    std::vector<int> fast(f.rows * f.columns, 7);
    auto fastRows = rowsOf(fast, f.rows, f.columns);
    ASSERT_TRUE(seg->answerOnBlockTree(labels.data(), fastRows.data()));
    const QueryState quick = capture(*seg, fast);
    ASSERT_GT(quick.zoneCount, 0);

    dirty(*seg, f);
    expectSame(quick, stepByStep(*seg, f.scribbles, f.rows, f.columns));
}

INSTANTIATE_TEST_SUITE_P(Seeds, BlockTreeQuery, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

struct ScribbleVariant {
    const char* name;
    void (*apply)(std::vector<int>& scribbles);
};

// Scribble grids at the edges of what the road answers: one kind only (no
// decision), none at all, and a code that is neither label (kept by the leaf
// as it is, as the step-by-step road keeps it).
const ScribbleVariant kVariants[] = {
    {"OnlyForeground", [](std::vector<int>& s) { std::replace(s.begin(), s.end(), 0, 1); }},
    {"None", [](std::vector<int>& s) { std::fill(s.begin(), s.end(), -1); }},
    {"OtherCode",
     [](std::vector<int>& s) {
         for (size_t i = 3; i < s.size(); i += 11) {
             if (s[i] == -1) {
                 s[i] = 5;
             }
         }
     }},
};

class ScribbleVariants : public ::testing::TestWithParam<ScribbleVariant> {};

TEST_P(ScribbleVariants, GetMaskLeavesTheStateOfTheStepByStepRoad) {
    Fixture f = makeFixture(40, 45, 11);
    GetParam().apply(f.scribbles);
    auto seg = build(f);
    dirty(*seg, f);
    const QueryState quick = viaGetMask(*seg, f.scribbles, f.rows, f.columns);
    dirty(*seg, f);
    expectSame(quick, stepByStep(*seg, f.scribbles, f.rows, f.columns));
}

INSTANTIATE_TEST_SUITE_P(Edges, ScribbleVariants, ::testing::ValuesIn(kVariants),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BlockTreeQuery, TooManyZonesFailsAsTheStepByStepRoadDoes) {
    // Alternating scribbles on every pixel make far more than 14999 zones.
    Fixture f = makeFixture(130, 130, 3);
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            f.scribbles[r * f.columns + c] = (r + c) % 2;
        }
    }
    auto seg = build(f);
    auto labels = rowsOf(f.scribbles, f.rows, f.columns);
    std::vector<int> fast(f.rows * f.columns, 7);
    auto fastRows = rowsOf(fast, f.rows, f.columns);
    EXPECT_FALSE(seg->answerOnBlockTree(labels.data(), fastRows.data()));
    std::vector<int> mask(fast);
    auto maskRows = rowsOf(mask, f.rows, f.columns);
    EXPECT_EQ("neighbourhoods_ExtractReg -> TOO MANY REGIONS!",
              messageOf([&] { seg->getMask(labels.data(), maskRows.data()); }));
    const QueryState failedGetMask = capture(*seg, mask);

    auto again = build(f);
    ASSERT_TRUE(again->initializeTreeFromScribbles(labels.data()));
    EXPECT_EQ("neighbourhoods_ExtractReg -> TOO MANY REGIONS!",
              messageOf([&] { again->constructMaskWithFilling(labels.data()); }));
    expectSame(failedGetMask, capture(*again, fast));
}

TEST(BlockTreeQuery, HandLaidTreeTakesTheStepByStepRoad) {
    // Leaves in row order are not the engine's block order.
    CSemiAutImgSeg seg;
    seg.m_image.allocateStorage(2, 2, COLOR_RGB);
    CBinaryTree& tree = seg.m_tree;
    tree.allocateTree(4);
    for (int i = 0; i < 4; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, 4 + i / 2, i / 2, i % 2, -1, 0};
    }
    tree.m_pNodes[4] = STreeNode{0, 1, 6, -1, -1, -1, 0};
    tree.m_pNodes[5] = STreeNode{2, 3, 6, -1, -1, -1, 0};
    tree.m_pNodes[6] = STreeNode{4, 5, -1, -1, -1, -1, 0};
    tree.m_iNumberOfNodes = 7;
    EXPECT_FALSE(tree.checkBlockLayout(2, 2));
    std::vector<int> scribbles = {1, -1, -1, 0};
    std::vector<int> mask(4, 7);
    auto labels = rowsOf(scribbles, 2, 2);
    auto maskRows = rowsOf(mask, 2, 2);
    EXPECT_FALSE(seg.answerOnBlockTree(labels.data(), maskRows.data()));
    seg.getMask(labels.data(), maskRows.data());
    EXPECT_EQ((std::vector<int>{1, 1, 0, 0}), mask);
}

}  // namespace
