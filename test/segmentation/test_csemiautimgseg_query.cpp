#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "hand_layout.h"
#include "segmentation/csemiautimgseg.h"

namespace {

// A 5 x 5 image whose last row and column carry no leaf, as the engine leaves
// them for odd extents. Region 0 (red) fills columns 0-1, region 1 (blue) the
// top of columns 2-3, region 2 (almost the red of region 0) their bottom.
const std::vector<std::vector<int>> kRegions = {
    {0, 0, 1, 1, -1}, {0, 0, 1, 1, -1}, {0, 0, 2, 2, -1}, {0, 0, 2, 2, -1}, {-1, -1, -1, -1, -1}};
const std::vector<Rgb> kColours = {{200, 0, 0}, {0, 0, 200}, {190, 10, 0}};

std::unique_ptr<CSemiAutImgSeg> makeSeg() {
    return makeLayout(paintRegions(kRegions, kColours), kRegions);
}

IntGrid scribblesFgBg() {
    IntGrid scribbles(5, 5, -1);
    scribbles.at(0, 0) = 1;
    scribbles.at(0, 3) = 0;
    return scribbles;
}

struct ScribbleCase {
    const char* name;
    std::vector<std::array<int, 3>> marks;  // row, column, label
    bool both;
    std::vector<int> fgLeaves;
    std::vector<int> bgLeaves;
};

TEST(InitializeTreeFromScribbles, LabelsLeavesAndListsScribbledOnes) {
    // Leaves are numbered row-major over the 4 x 4 area: leaf = 4 * row + column.
    const ScribbleCase cases[] = {
        {"none", {}, false, {}, {}},
        {"foreground only", {{0, 0, 1}, {3, 3, 1}}, false, {0, 15}, {}},
        {"background only", {{1, 2, 0}}, false, {}, {6}},
        {"both", {{2, 1, 0}, {0, 1, 1}, {3, 0, 1}, {0, 3, 0}}, true, {1, 12}, {3, 9}},
        {"only on the odd border", {{4, 0, 1}, {0, 4, 0}}, false, {}, {}},
    };
    for (const ScribbleCase& test : cases) {
        SCOPED_TRACE(test.name);
        auto seg = makeSeg();
        CBinaryTree& tree = seg->m_tree;
        for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
            tree.m_pNodes[i].m_iLabel = 7;
        }
        IntGrid scribbles(5, 5, -1);
        for (const auto& mark : test.marks) {
            scribbles.at(mark[0], mark[1]) = mark[2];
        }
        EXPECT_EQ(seg->initializeTreeFromScribbles(scribbles.rows()), test.both);
        EXPECT_EQ(std::vector<int>(tree.m_piFgLeaves, tree.m_piFgLeaves + tree.m_iNumberOfFgLeaves),
                  test.fgLeaves);
        EXPECT_EQ(std::vector<int>(tree.m_piBgLeaves, tree.m_piBgLeaves + tree.m_iNumberOfBgLeaves),
                  test.bgLeaves);
        for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
            const STreeNode& node = tree.m_pNodes[i];
            const int expected =
                i < tree.m_iNumberOfLeaves ? scribbles.at(node.m_iRow, node.m_iColumn) : -1;
            EXPECT_EQ(node.m_iLabel, expected) << "node " << i;
        }
    }
}

TEST(InitializeTreeFromScribbles, TreeWithoutLeavesGivesFalse) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    IntGrid scribbles(5, 5, 1);
    scribbles.at(2, 2) = 0;
    EXPECT_FALSE(seg->initializeTreeFromScribbles(scribbles.rows()));
    EXPECT_EQ(seg->m_tree.m_iNumberOfFgLeaves, 0);
    EXPECT_EQ(seg->m_tree.m_iNumberOfBgLeaves, 0);
}

TEST(GetMask, DecidesEveryLeafAndFillsTheOddEdgesFromInside) {
    auto seg = makeSeg();
    IntGrid scribbles = scribblesFgBg();
    IntGrid mask(5, 5, 9);
    seg->getMask(scribbles.rows(), mask.rows());
    // Region 2 is nearer in colour to the foreground region it touches.
    const int expected[5][5] = {
        {1, 1, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}, {1, 1, 1, 1, 1}};
    for (int r = 0; r < 5; ++r) {
        for (int c = 0; c < 5; ++c) {
            EXPECT_EQ(mask.at(r, c), expected[r][c]) << r << "," << c;
        }
    }
}

TEST(GetMask, ScribblesOfOneKindLeaveEveryPixelUndecided) {
    const std::vector<std::array<int, 3>> kinds[] = {
        {}, {{0, 0, 1}, {3, 3, 1}}, {{0, 3, 0}}, {{0, 0, 1}, {4, 4, 0}}};
    for (const auto& marks : kinds) {
        auto seg = makeSeg();
        seg->m_neighbourhoods[0].m_iLabel = 42;
        seg->m_tree.m_iNumberOfZones = 17;
        IntGrid scribbles(5, 5, -1);
        for (const auto& mark : marks) {
            scribbles.at(mark[0], mark[1]) = mark[2];
        }
        IntGrid mask(5, 5, 9);
        seg->getMask(scribbles.rows(), mask.rows());
        EXPECT_EQ(mask, IntGrid(5, 5, -1));
        // Neither the zone table nor the tree's zones are touched.
        EXPECT_EQ(seg->m_neighbourhoods[0].m_iLabel, 42);
        EXPECT_EQ(seg->m_tree.m_iNumberOfZones, 17);
    }
}

TEST(GetMask, ScribbleOnTheOddBorderHasNoEffect) {
    auto seg = makeSeg();
    IntGrid plain = scribblesFgBg();
    IntGrid bordered = scribblesFgBg();
    bordered.at(4, 0) = 0;
    bordered.at(2, 4) = 0;
    bordered.at(4, 4) = 1;
    IntGrid first(5, 5, 9);
    IntGrid second(5, 5, 9);
    seg->getMask(plain.rows(), first.rows());
    seg->getMask(bordered.rows(), second.rows());
    EXPECT_EQ(first, second);
}

TEST(GetMask, RepeatedQueryGivesTheSameMask) {
    auto seg = makeSeg();
    IntGrid scribbles = scribblesFgBg();
    IntGrid other(5, 5, -1);
    other.at(3, 3) = 1;
    other.at(1, 0) = 0;
    IntGrid first(5, 5, 9);
    seg->getMask(scribbles.rows(), first.rows());
    IntGrid between(5, 5, 9);
    seg->getMask(other.rows(), between.rows());
    EXPECT_NE(between, first);
    IntGrid again(5, 5, 9);
    seg->getMask(scribbles.rows(), again.rows());
    EXPECT_EQ(again, first);
}

TEST(GetMask, UncoveredPixelsDoNotKeepAnEarlierUndecidedAnswer) {
    auto seg = makeSeg();
    IntGrid fresh(5, 5, 9);
    IntGrid scribbles = scribblesFgBg();
    seg->getMask(scribbles.rows(), fresh.rows());
    IntGrid mask(5, 5, 0);
    IntGrid onlyFg(5, 5, -1);
    onlyFg.at(0, 0) = 1;
    seg->getMask(onlyFg.rows(), mask.rows());
    EXPECT_EQ(mask, IntGrid(5, 5, -1));
    seg->getMask(scribbles.rows(), mask.rows());
    EXPECT_EQ(mask, fresh);
}

}  // namespace
