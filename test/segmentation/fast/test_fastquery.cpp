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
#include "segmentation/fast/leafwrites.h"
#include "segmentation/query_state.h"
#include "storage/runtime/threadpool.h"

namespace {

struct Fixture {
    int rows;
    int columns;
    PlaneImage image;
    std::vector<int> scribbles;
};

// Patches of a few colours with noise, so that the tree has structure, and
// scribble strokes of both kinds; odd extents leave an uncovered border.
Fixture makeFixture(int rows, int columns, unsigned seed) {
    std::mt19937 rng(seed);
    Fixture f{rows, columns,
              bptseg::test::planesOf(
                  bptseg::test::patchImage(columns, rows, bptseg::test::kNinePatches, rng)),
              std::vector<int>(rows * columns, -1)};
    for (int k = 0; k < 6; ++k) {
        const int r = static_cast<int>(rng() % rows);
        const int c0 = static_cast<int>(rng() % columns);
        for (int c = c0; c < std::min(columns, c0 + columns / 4); ++c) {
            f.scribbles[r * columns + c] = k % 2;
        }
    }
    return f;
}

void expectSame(const QueryState& a, const QueryState& b) {
    EXPECT_EQ("", queryStateDifference(a, b));
}

std::unique_ptr<CSemiAutImgSeg> build(Fixture& f) {
    return buildSegmentation(f.image);
}

QueryState stepByStep(CSemiAutImgSeg& seg, std::vector<int>& scribbles, int rows, int columns) {
    return queryStepByStep(seg, scribbles, rows, columns);
}

QueryState viaGetMask(CSemiAutImgSeg& seg, std::vector<int>& scribbles, int rows, int columns) {
    return queryViaGetMask(seg, scribbles, rows, columns);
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
    const QueryState quick = captureQueryState(*seg, fast);
    ASSERT_GT(quick.zoneCount, 0);

    dirty(*seg, f);
    expectSame(quick, stepByStep(*seg, f.scribbles, f.rows, f.columns));
}

INSTANTIATE_TEST_SUITE_P(Seeds, BlockTreeQuery, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

// Blocks of scribbles large enough for the passes on the pool to run in many
// pieces (thousands of scribbled leaves of each kind), with dots of both
// kinds scattered over the image so that the mixed nodes are many and meet
// their children's scribbles in every order.
Fixture makeBusyFixture(unsigned seed) {
    Fixture f = makeFixture(220, 250, seed);
    std::mt19937 rng(seed);
    auto paint = [&f](int r0, int r1, int c0, int c1, int label) {
        for (int r = r0; r < r1; ++r) {
            std::fill_n(f.scribbles.begin() + r * f.columns + c0, c1 - c0, label);
        }
    };
    paint(10, 100, 10, 120, 1);
    paint(120, 210, 110, 240, 0);
    for (int k = 0; k < 800; ++k) {
        f.scribbles[rng() % f.scribbles.size()] = k % 2;
    }
    return f;
}

// What a query must not change: every field of every record but the label
// and the zone.
std::vector<int> structureOf(const CSemiAutImgSeg& seg) {
    std::vector<int> fields;
    for (int i = 0; i < seg.m_tree.m_iNumberOfNodes; ++i) {
        const STreeNode& n = seg.m_tree.m_pNodes[i];
        fields.insert(fields.end(),
                      {n.m_iLeftChild, n.m_iRightChild, n.m_iParent, n.m_iRow, n.m_iColumn});
    }
    return fields;
}

class ThreadCounts : public ::testing::Test {
protected:
    void TearDown() override { setPoolThreadCount(0); }
};

TEST_F(ThreadCounts, EveryCountLeavesTheStateOfTheStepByStepRoad) {
    Fixture f = makeBusyFixture(21);
    auto seg = build(f);
    dirty(*seg, f);
    const QueryState reference = stepByStep(*seg, f.scribbles, f.rows, f.columns);
    ASSERT_GT(reference.fgLeaves.size(), 9000u);
    ASSERT_GT(reference.bgLeaves.size(), 9000u);
    ASSERT_GT(reference.zoneCount, 200);
    const std::vector<int> built = structureOf(*seg);
    for (const int threads : {1, 2, 3, 8}) {
        setPoolThreadCount(threads);
        dirty(*seg, f);
        EXPECT_EQ("",
                  queryStateDifference(reference, viaGetMask(*seg, f.scribbles, f.rows, f.columns)))
            << threads << " threads";
        EXPECT_TRUE(built == structureOf(*seg)) << threads << " threads";
    }
}

// A tree too large to stay in the caches gets its leaf records written whole
// and streamed past them, made from the parents the query kept, instead of
// two fields of each: on odd extents (an uncovered last row and column) and
// with many zones, at one thread and at eight, that write must leave the
// step-by-step state, and the byte grids of the facade the same mask.
TEST_F(ThreadCounts, StreamedLeafWritesLeaveTheStateOfTheStepByStepRoad) {
    Fixture f = makeFixture(517, 513, 9);
    std::mt19937 rng(4);
    for (int k = 0; k < 400; ++k) {
        f.scribbles[rng() % f.scribbles.size()] = k % 2;
    }
    auto seg = build(f);
    // Another query before each road, on the step-by-step road, which writes
    // every record (one of few zones: the dots of dirty() would make too many
    // on an image of this size). A streamed write that skipped a record
    // would leave that query's label and zone in it.
    std::vector<int> other(f.scribbles.size(), -1);
    other.front() = 1;
    other[other.size() / 2] = 0;
    auto dirtyLarge = [&] { stepByStep(*seg, other, f.rows, f.columns); };
    ASSERT_GE(seg->m_tree.m_iNumberOfLeaves, 1 << 18);
    ASSERT_TRUE(bptseg::fastquery::streamLeafRecords(seg->m_tree.m_iNumberOfLeaves));
    const std::vector<int> built = structureOf(*seg);
    dirtyLarge();
    const QueryState reference = stepByStep(*seg, f.scribbles, f.rows, f.columns);
    ASSERT_GT(reference.zoneCount, 255);
    for (const int threads : {1, 8}) {
        setPoolThreadCount(threads);
        dirtyLarge();
        const QueryState quick = viaGetMask(*seg, f.scribbles, f.rows, f.columns);
        EXPECT_EQ("", queryStateDifference(reference, quick)) << threads << " threads";
        EXPECT_TRUE(built == structureOf(*seg)) << threads << " threads";

        std::vector<signed char> bytes(f.scribbles.begin(), f.scribbles.end());
        dirtyLarge();
        ASSERT_TRUE(seg->answerOnBlockTree(bytes.data(), bytes.data()));
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), reference.mask.begin()))
            << threads << " threads, byte grids";
    }
}

// The query keeps zone numbers in one byte while there are at most 255
// zones and in two beyond, and passes over the leaves in tiles of 256 x 256
// pixels: on an image of more than one tile each way (odd extents), with
// dots of alternating kinds added until the zone count passes the one-byte
// limit, the queries just below and just above it must leave the
// step-by-step state.
TEST(BlockTreeQuery, ZoneCountsAroundTheOneByteLimitLeaveTheStepByStepState) {
    Fixture f = makeFixture(271, 529, 5);
    auto seg = build(f);
    std::mt19937 rng(17);
    std::vector<int> dots(f.scribbles.size(), -1);
    std::vector<int> fast(dots.size());
    auto fastRows = rowsOf(fast, f.rows, f.columns);
    auto zonesNow = [&] {
        auto labels = rowsOf(dots, f.rows, f.columns);
        EXPECT_TRUE(seg->answerOnBlockTree(labels.data(), fastRows.data()));
        return seg->m_tree.m_iNumberOfZones;
    };
    std::vector<int> lastBelow;
    for (int dot = 0; zonesNow() <= 255; ++dot) {
        lastBelow = dots;
        dots[rng() % dots.size()] = dot % 2;
    }
    ASSERT_FALSE(lastBelow.empty());
    // Another query before each road: a tree and zone table full of its
    // state.
    std::vector<int> other(dots.size(), -1);
    other.front() = 1;
    other[other.size() / 2] = 0;
    for (std::vector<int>* scribbles : {&lastBelow, &dots}) {
        viaGetMask(*seg, other, f.rows, f.columns);
        const QueryState quick = viaGetMask(*seg, *scribbles, f.rows, f.columns);
        viaGetMask(*seg, other, f.rows, f.columns);
        EXPECT_EQ("", queryStateDifference(quick, stepByStep(*seg, *scribbles, f.rows, f.columns)))
            << quick.zoneCount << " zones";
    }
}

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

TEST(BlockTreeQuery, MoreZonesThanAFixedTableHeldAnswerAsTheStepByStepRoad) {
    // Alternating scribbles on every pixel make a zone of nearly every pixel:
    // far more than the 14999 a fixed table once allowed.
    Fixture f = makeFixture(130, 130, 3);
    for (int r = 0; r < f.rows; ++r) {
        for (int c = 0; c < f.columns; ++c) {
            f.scribbles[r * f.columns + c] = (r + c) % 2;
        }
    }
    auto seg = build(f);
    dirty(*seg, f);
    const QueryState quick = viaGetMask(*seg, f.scribbles, f.rows, f.columns);
    EXPECT_GT(quick.zoneCount, 15000);
    dirty(*seg, f);
    expectSame(quick, stepByStep(*seg, f.scribbles, f.rows, f.columns));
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
