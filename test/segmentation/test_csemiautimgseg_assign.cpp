#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "hand_layout.h"
#include "segmentation/csemiautimgseg.h"

namespace {

struct ZoneState {
    int label;
    double fg;  // m_dMinDistFg
    double bg;  // m_dMinDistBg
};

std::unique_ptr<CSemiAutImgSeg> withZones(const std::vector<ZoneState>& zones) {
    auto seg = std::make_unique<CSemiAutImgSeg>();
    for (std::size_t k = 0; k < zones.size(); ++k) {
        seg->neighbourhoods_Clean(static_cast<unsigned int>(k));
        seg->m_neighbourhoods[k].m_iLabel = zones[k].label;
        seg->m_neighbourhoods[k].m_dMinDistFg = zones[k].fg;
        seg->m_neighbourhoods[k].m_dMinDistBg = zones[k].bg;
    }
    seg->m_tree.m_iNumberOfZones = static_cast<int>(zones.size());
    return seg;
}

struct AssignCase {
    const char* name;
    std::vector<ZoneState> zones;
    int zone;   // returned zone
    int label;  // its new label
};

TEST(AssignUnlabelledZoneWithMaxConfid, DecidesTheSingleMostConfidentZone) {
    const double none = 1000000.0;
    const AssignCase cases[] = {
        {"foreground wins", {{-1, 1, 3}, {-1, 2, 3}}, 0, 1},
        {"background wins", {{-1, 3, 2}, {-1, 4, 1}}, 1, 0},
        {"equal confidences keep the lower zone", {{1, 0, 0}, {-1, 1, 9}, {-1, 2, 18}}, 1, 1},
        {"equal best confidences decide background", {{-1, 1, 3}, {-1, 3, 1}}, 1, 0},
        {"no decided neighbours: 0.5 each, background", {{0, 0, 0}, {-1, none, none}}, 1, 0},
        {"zero distance to foreground", {{-1, 0, 5}, {-1, 1, 1000}}, 0, 1},
        {"both distances 0 never win", {{-1, 0, 0}, {-1, none, none}, {-1, 0, 0}}, 1, 0},
        {"decided zones are skipped", {{1, 0, 9}, {0, 9, 0}, {-1, 5, 6}}, 2, 1},
    };
    for (const AssignCase& test : cases) {
        SCOPED_TRACE(test.name);
        auto seg = withZones(test.zones);
        EXPECT_EQ(seg->assignUnlabelledZoneWithMaxConfid(), test.zone);
        for (std::size_t k = 0; k < test.zones.size(); ++k) {
            const int expected =
                static_cast<int>(k) == test.zone ? test.label : test.zones[k].label;
            EXPECT_EQ(seg->m_neighbourhoods[k].m_iLabel, expected) << k;
        }
    }
}

TEST(AssignUnlabelledZoneWithMaxConfid, ReturnsMinusOneWhenNothingCanBeDecided) {
    const std::vector<ZoneState> states[] = {
        {},
        {{1, 0, 0}, {0, 5, 5}},
        {{-1, 0, 0}, {1, 1, 1}, {-1, 0, 0}},
    };
    for (const auto& zones : states) {
        auto seg = withZones(zones);
        EXPECT_EQ(seg->assignUnlabelledZoneWithMaxConfid(), -1);
        for (std::size_t k = 0; k < zones.size(); ++k) {
            EXPECT_EQ(seg->m_neighbourhoods[k].m_iLabel, zones[k].label);
        }
    }
}

TEST(AssignUnlabelledZoneWithMaxConfid, NotANumberNeverWins) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    auto seg = withZones({{-1, nan, 1}, {-1, 1, nan}, {-1, 3, 1}});
    EXPECT_EQ(seg->assignUnlabelledZoneWithMaxConfid(), 2);
    EXPECT_EQ(seg->m_neighbourhoods[2].m_iLabel, 0);
}

// A chain of undecided zones 0 - 1 - 2 of distinct colours, touching no
// decided zone: lists 0: {1}, 1: {0, 2}, 2: {1}.
std::unique_ptr<CSemiAutImgSeg> isolatedChain() {
    const double none = 1000000.0;
    auto seg = withZones({{-1, none, none}, {-1, none, none}, {-1, none, none}});
    const double l[3] = {10, 20, 40};
    for (int k = 0; k < 3; ++k) {
        seg->m_neighbourhoods[k].m_dL = l[k];
    }
    seg->neighbourhoods_UpdateListOfNeighbours(0, 1);
    seg->neighbourhoods_UpdateListOfNeighbours(1, 0);
    seg->neighbourhoods_UpdateListOfNeighbours(1, 2);
    seg->neighbourhoods_UpdateListOfNeighbours(2, 1);
    return seg;
}

TEST(AssignRegions, SpreadsDecisionsFromTheLowestIsolatedZone) {
    auto seg = isolatedChain();
    // Zone 0 is decided background first (0.5 against 0.5), zone 1 then has
    // only a background distance (confidence near 1) and follows, then zone 2.
    EXPECT_EQ(seg->assignUnlabelledZoneWithMaxConfid(), 0);
    seg->recalcFGBGMinDistances(0);
    EXPECT_EQ(seg->m_neighbourhoods[1].m_dMinDistBg, 100.0);
    EXPECT_EQ(seg->m_neighbourhoods[1].m_dMinDistFg, 1000000.0);
    EXPECT_EQ(seg->m_neighbourhoods[2].m_dMinDistBg, 1000000.0);

    auto whole = isolatedChain();
    whole->assignRegions();
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(whole->m_neighbourhoods[k].m_iLabel, 0) << k;
    }
    EXPECT_EQ(whole->m_neighbourhoods[2].m_dMinDistBg, 400.0);
}

TEST(AssignRegions, ZonesThatAllCarryScribblesStayAsTheyAre) {
    auto seg = withZones({{1, 5, 5}, {0, 5, 5}, {1, 5, 5}});
    seg->assignRegions();
    EXPECT_EQ(seg->m_neighbourhoods[0].m_iLabel, 1);
    EXPECT_EQ(seg->m_neighbourhoods[1].m_iLabel, 0);
    EXPECT_EQ(seg->m_neighbourhoods[2].m_iLabel, 1);
}

TEST(AssignRegions, ZoneWithBothDistancesZeroStaysUndecided) {
    auto seg = withZones({{-1, 0, 0}, {-1, 10, 30}});
    seg->assignRegions();
    EXPECT_EQ(seg->m_neighbourhoods[0].m_iLabel, -1);
    EXPECT_EQ(seg->m_neighbourhoods[1].m_iLabel, 1);
}

TEST(UpdateLabels4AssignedZones, FillsOnlyUnlabelledLeaves) {
    auto seg = withZones({{1, 0, 0}, {0, 0, 0}, {-1, 0, 0}});
    CBinaryTree& tree = seg->m_tree;
    tree.allocateTree(4);
    // Leaves: unlabelled in zone 0, 1 and 2, and a background leaf in zone 0;
    // then one internal node.
    const int labels[5] = {-1, -1, -1, 0, -1};
    const int zones[5] = {0, 1, 2, 0, 0};
    for (int i = 0; i < 5; ++i) {
        tree.m_pNodes[i] = STreeNode{-1, -1, -1, 0, i, labels[i], zones[i]};
    }
    tree.m_iNumberOfNodes = 5;
    seg->updateLabels4AssignedZones();
    const int expected[5] = {1, 0, -1, 0, -1};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(tree.m_pNodes[i].m_iLabel, expected[i]) << i;
    }
}

// A 6 x 6 image in three vertical bands: foreground, unscribbled, background.
const std::vector<std::vector<int>> kBands(6, std::vector<int>{0, 0, 2, 2, 1, 1});

TEST(ConstructMask, WithoutFillingLeavesUnscribbledZonesUndecided) {
    auto seg = makeLayout(paintRegions(kBands, {{200, 0, 0}, {0, 0, 200}, {190, 0, 10}}), kBands);
    IntGrid scribbles(6, 6, -1);
    scribbles.at(0, 0) = 1;
    scribbles.at(5, 5) = 0;
    IntGrid mask(6, 6, 9);
    ASSERT_TRUE(seg->initializeTreeFromScribbles(scribbles.rows()));
    seg->constructMaskWithoutFilling(scribbles.rows());
    for (int i = 0; i < seg->m_tree.m_iNumberOfLeaves; ++i) {
        const STreeNode& leaf = seg->m_tree.m_pNodes[i];
        EXPECT_EQ(leaf.m_iLabel, kBands[leaf.m_iRow][leaf.m_iColumn] == 0   ? 1
                                 : kBands[leaf.m_iRow][leaf.m_iColumn] == 1 ? 0
                                                                            : -1);
    }

    ASSERT_TRUE(seg->initializeTreeFromScribbles(scribbles.rows()));
    seg->constructMaskWithFilling(scribbles.rows());
    for (int i = 0; i < seg->m_tree.m_iNumberOfLeaves; ++i) {
        const STreeNode& leaf = seg->m_tree.m_pNodes[i];
        // The middle band is nearer in colour to the foreground band.
        EXPECT_EQ(leaf.m_iLabel, kBands[leaf.m_iRow][leaf.m_iColumn] == 1 ? 0 : 1);
    }
}

TEST(GetMask, ZoneOfTheColourOfBothNeighboursStaysUndecided) {
    // All bands alike: the middle band is at distance 0 from both kinds.
    auto seg = makeLayout(paintRegions(kBands, {{90, 60, 30}, {90, 60, 30}, {90, 60, 30}}), kBands);
    IntGrid scribbles(6, 6, -1);
    scribbles.at(0, 0) = 1;
    scribbles.at(5, 5) = 0;
    IntGrid mask(6, 6, 9);
    seg->getMask(scribbles.rows(), mask.rows());
    for (int r = 0; r < 6; ++r) {
        for (int c = 0; c < 6; ++c) {
            EXPECT_EQ(mask.at(r, c), c < 2 ? 1 : c < 4 ? -1 : 0) << r << "," << c;
        }
    }
}

// One zone per pixel: every pixel is a region of its own, so with a
// foreground scribble on leaf 0 and a background one on leaf 1 each leaf
// becomes a zone.
std::unique_ptr<CSemiAutImgSeg> onePixelZones(int rows, int columns) {
    std::vector<std::vector<int>> regions(rows, std::vector<int>(columns));
    std::vector<std::vector<Rgb>> pixels(rows, std::vector<Rgb>(columns));
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            regions[r][c] = r * columns + c;
            pixels[r][c] = c < columns / 2 ? Rgb{200, 30, 30} : Rgb{30, 30, 200};
        }
    }
    return makeLayout(pixels, regions);
}

IntGrid halfScribbles(int rows, int columns) {
    // Left half foreground, right half background, except a few unscribbled
    // pixels that the query has to decide.
    IntGrid scribbles(rows, columns, -1);
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            scribbles.at(r, c) = c < columns / 2 ? 1 : 0;
        }
    }
    for (int r = 10; r < 14; ++r) {
        scribbles.at(r, 5) = -1;
        scribbles.at(r, columns - 6) = -1;
    }
    return scribbles;
}

TEST(GetMask, QueriesWithAnyNumberOfZonesProceed) {
    // 14999 zones was the most a fixed table of 15000 records allowed, and
    // 15000 the first count refused; the table now grows to any count.
    const int sizes[][2] = {{53, 283}, {100, 150}, {150, 160}};
    for (const auto& size : sizes) {
        const int rows = size[0];
        const int columns = size[1];
        SCOPED_TRACE(std::to_string(rows) + " x " + std::to_string(columns));
        auto seg = onePixelZones(rows, columns);
        IntGrid scribbles = halfScribbles(rows, columns);
        scribbles.at(0, 1) = 0;  // leaf 1: background, so every leaf is a zone
        IntGrid mask(rows, columns, 9);
        seg->getMask(scribbles.rows(), mask.rows());
        ASSERT_EQ(seg->m_tree.m_iNumberOfZones, rows * columns);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                const int expected = (r == 0 && c == 1) ? 0 : c < columns / 2 ? 1 : 0;
                ASSERT_EQ(mask.at(r, c), expected) << r << "," << c;
            }
        }
    }
}

}  // namespace
