#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_partition.h"

namespace {

const char* const kAlready = "M_RSST::allocateContours(...), Countours already allocated!";
const char* const kNotAllocated = "M_RSST::deallocateContours(...), Contour NOT allocated!";
const char* const kExceeded = "M_RSST::extractContours(...) -> Number of conours Excided!";
const char* const kNoMap = "T_Array::getPtr2Array( void ), Array has NOT been allocated!";

// --- Local boundary length -------------------------------------------------

struct RunCase {
    const char* ring;  // 'S' same, 'O' other, for codes 0 to 7
    float expected;
};

class BoundaryLength : public ::testing::TestWithParam<RunCase> {};

TEST_P(BoundaryLength, FollowsTheRunsOfOtherNeighbours) {
    bool same[8];
    for (int k = 0; k < 8; ++k) {
        same[k] = GetParam().ring[k] == 'S';
    }
    M_RSST e;
    EXPECT_FLOAT_EQ(e.localBoundaryLength(3, 3, same), GetParam().expected) << GetParam().ring;
}

INSTANTIATE_TEST_SUITE_P(Runs, BoundaryLength,
                         ::testing::Values(RunCase{"SSSSSSSO", 0.0f}, RunCase{"OSSSSSSS", 1.4142f},
                                           RunCase{"SSSOOOOO", 1.0f}, RunCase{"SSSSOOOO", 1.2071f},
                                           RunCase{"OSOSOSOS", 5.6568f},
                                           RunCase{"OOOOOOOS", 2.8284f}, RunCase{"OOOOOOSO", 2.0f},
                                           RunCase{"OOOOOOOO", 4.0f}, RunCase{"SSSSSSSS", 0.0f},
                                           // A run across the wrap from 7 to 0.
                                           RunCase{"OOSSSSSO", 1.0f}, RunCase{"SOOSSSSS", 1.2071f},
                                           RunCase{"OSSSOSSS", 2.8284f}));

// --- Allocation ------------------------------------------------------------

TEST(Contours, AllocateTwiceAndDeallocateTwiceFail) {
    M_RSST e;
    EXPECT_EQ(e.allocateContours(2), 1);
    EXPECT_EQ(e.m_iNumberOfContours, 2);
    for (int c = 0; c < 2; ++c) {
        EXPECT_EQ(e.m_pContours[c].m_uiNumberOfPixels, 0u);
        EXPECT_EQ(e.m_pContours[c].m_fLength, 0.0f);
        EXPECT_EQ(e.m_pContours[c].m_fInnerLength, 0.0f);
    }
    M_RSST::RSSTContour* first = e.m_pContours;
    EXPECT_EQ(messageOf([&] { e.allocateContours(3); }), kAlready);
    EXPECT_EQ(e.m_pContours, first);
    EXPECT_EQ(e.m_iNumberOfContours, 2);
    EXPECT_EQ(e.deallocateContours(), 1);
    EXPECT_EQ(e.m_pContours, nullptr);
    EXPECT_EQ(e.m_iNumberOfContours, 0);
    EXPECT_EQ(messageOf([&] { e.deallocateContours(); }), kNotAllocated);
}

// --- Extraction ------------------------------------------------------------

Partition halves() {
    Partition part(4, 4);
    part.fill([](int x, int) { return x < 2 ? 0 : 2; });
    return part;
}

const M_RSST::RSSTContour& contourOf(const M_RSST& e, int region) {
    return e.m_pContours[e.m_pRegionCold[region].m_iContour];
}

TEST(Contours, HalvesOfAFourByFourImage) {
    M_RSST e;
    buildPartition(e, halves(), 2);
    e.allocateContours(2);
    e.extractContours();

    // One link: its first region gets record 0.
    EXPECT_EQ(e.m_pRegionCold[e.rsst_heapLink(1).m_iRegion1].m_iContour, 0);
    EXPECT_EQ(e.m_pRegionCold[e.rsst_heapLink(1).m_iRegion2].m_iContour, 1);
    EXPECT_EQ(e.m_pRegions[0].m_uiSize, 8u);
    EXPECT_EQ(e.m_pRegions[2].m_uiSize, 8u);

    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            EXPECT_EQ(e.m_regionMap.getPtr2Array()[x][y], x < 2 ? 0 : 2);
        }
    }
    for (int region : {0, 2}) {
        const M_RSST::RSSTContour& c = contourOf(e, region);
        EXPECT_EQ(c.m_iRegion, region);
        EXPECT_EQ(c.m_iMaxX, 3);
        EXPECT_EQ(c.m_iMaxY, 3);
        ASSERT_EQ(c.m_uiNumberOfPixels, 8u);
        for (int j = 0; j < 8; ++j) {
            EXPECT_EQ(c.m_iX[j], region + j / 4);  // x-major scan order
            EXPECT_EQ(c.m_iY[j], j % 4);
            EXPECT_EQ(c.m_fLengthWeight[j], 1.0f);
        }
        EXPECT_EQ(c.m_fLength, 8.0f);
        EXPECT_EQ(c.m_fInnerLength, 2.0f);
    }

    // Curvatures with a window of 2: three points each.
    const M_RSST::RSSTContour& left = contourOf(e, 0);
    const float bend = static_cast<float>((std::sqrt(2.0) / 3.0) / (1.0 + std::sqrt(2.0)));
    // x = 0: no neighbour of another region to start from, curvature 0.
    // (1, 0) and (1, 3) sit at a bend: (0, 0), (1, 1) and (1, 2), (0, 3)
    // around them; (1, 1) and (1, 2) lie on the straight stretch x = 1.
    const float expected[8] = {0.0f, 0.0f, 0.0f, 0.0f, bend, 0.0f, 0.0f, bend};
    for (int j = 0; j < 8; ++j) {
        EXPECT_NEAR(left.m_fCurvature[j], expected[j], 1e-7) << j;
    }
}

TEST(Contours, SinglePixelInsideASixBySixImage) {
    M_RSST e;
    Partition part(6, 6);
    part.fill([](int x, int y) { return x == 2 && y == 2 ? 14 : 0; });
    buildPartition(e, part, 2);
    e.allocateContours(2);
    e.extractContours();

    const M_RSST::RSSTContour& dot = contourOf(e, 14);
    ASSERT_EQ(dot.m_uiNumberOfPixels, 1u);
    EXPECT_EQ(dot.m_iX[0], 2);
    EXPECT_EQ(dot.m_iY[0], 2);
    EXPECT_EQ(dot.m_fLengthWeight[0], 4.0f);
    EXPECT_EQ(dot.m_fLength, 4.0f);
    EXPECT_EQ(dot.m_fInnerLength, 4.0f);
    EXPECT_EQ(dot.m_fCurvature[0], 0.25f);  // window 2 exceeds the single pixel

    const M_RSST::RSSTContour& rest = contourOf(e, 0);
    ASSERT_EQ(rest.m_uiNumberOfPixels, 24u);
    int inner = 0;
    for (unsigned j = 0; j < 24; ++j) {
        const int x = rest.m_iX[j];
        const int y = rest.m_iY[j];
        const bool border = x == 0 || y == 0 || x == 5 || y == 5;
        if (!border) {
            ++inner;
            EXPECT_EQ(std::abs(x - 2) + std::abs(y - 2), 1) << x << "," << y;
            EXPECT_EQ(rest.m_fLengthWeight[j], 1.4142f);
        } else {
            EXPECT_EQ(rest.m_fLengthWeight[j], 1.0f);
        }
    }
    EXPECT_EQ(inner, 4);
    EXPECT_NEAR(rest.m_fLength, 25.6568f, 1e-4);
    EXPECT_NEAR(rest.m_fInnerLength, 5.6568f, 1e-4);
}

TEST(Contours, CornerOnlyDifferenceIsInterior) {
    M_RSST e;
    Partition part(6, 6);
    // Region 0 and a 2 x 2 block at (3, 3): pixel (2, 2) touches the block
    // only at its corner (3, 3) and stays interior.
    part.fill([](int x, int y) { return x >= 3 && x <= 4 && y >= 3 && y <= 4 ? 21 : 0; });
    buildPartition(e, part, 2);
    e.allocateContours(2);
    e.extractContours();
    const M_RSST::RSSTContour& rest = contourOf(e, 0);
    for (unsigned j = 0; j < rest.m_uiNumberOfPixels; ++j) {
        EXPECT_FALSE(rest.m_iX[j] == 2 && rest.m_iY[j] == 2);
    }
    // Off the border: (3, 2), (4, 2), (2, 3), (2, 4) are stored.
    int inner = 0;
    for (unsigned j = 0; j < rest.m_uiNumberOfPixels; ++j) {
        const int x = rest.m_iX[j];
        const int y = rest.m_iY[j];
        inner += x != 0 && y != 0 && x != 5 && y != 5 ? 1 : 0;
    }
    EXPECT_EQ(inner, 4);
}

TEST(Contours, RecordStopsAtFiveThousandPixels) {
    // Even rows plus column 0 against the odd rows: every pixel is a boundary
    // pixel, 6 400 and 6 360 of them.
    M_RSST e;
    Partition part(160, 80);
    part.fill([](int x, int y) { return y % 2 == 0 || x == 0 ? 0 : 161; });
    buildPartition(e, part, 2);
    e.allocateContours(2);
    e.extractContours();
    for (int region : {0, 161}) {
        const M_RSST::RSSTContour& c = contourOf(e, region);
        ASSERT_EQ(c.m_uiNumberOfPixels, 5000u);
        // The first 5 000 in x-major order.
        std::vector<std::pair<int, int>> expected;
        for (int x = 0; x < 160 && expected.size() < 5000; ++x) {
            for (int y = 0; y < 80 && expected.size() < 5000; ++y) {
                if (part.label(x, y) == region) {
                    expected.push_back({x, y});
                }
            }
        }
        float length = 0.0f;
        for (unsigned j = 0; j < 5000; ++j) {
            ASSERT_EQ(c.m_iX[j], expected[j].first);
            ASSERT_EQ(c.m_iY[j], expected[j].second);
            length += c.m_fLengthWeight[j];
        }
        EXPECT_EQ(c.m_fLength, length);
    }
}

// The curvature as the contour walk defines it, taken step by step through
// the engine's public walk: the start direction by preference, E steps
// anticlockwise, then E clockwise, nine failed steps in a row giving 0.
float curvatureByPublicSteps(M_RSST& e, int x0, int y0) {
    int** map = e.m_regionMap.getPtr2Array();
    const int v = map[x0][y0];
    const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    int start = -1;
    for (int code : {6, 2, 4, 0, 5, 1, 3, 7}) {
        const int nx = x0 + dx[code];
        const int ny = y0 + dy[code];
        if (nx >= 0 && nx < e.m_sWidth && ny >= 0 && ny < e.m_sHeight && map[nx][ny] != v) {
            start = code;
            break;
        }
    }
    if (start < 0) {
        return 0.0f;
    }
    const unsigned reach = e.m_uiContourWindow / 2;
    std::vector<int> px{x0};
    std::vector<int> py{y0};
    for (int pass = 0; pass < 2; ++pass) {
        int x = x0;
        int y = y0;
        int dir = start;
        int failures = 0;
        for (unsigned added = 0; added < reach;) {
            if (failures > 8) {
                return 0.0f;
            }
            const unsigned label = static_cast<unsigned>(v);
            if ((pass == 0 ? e.checkPixelACLW(x, y, dir, label)
                           : e.checkPixelCLW(x, y, dir, label)) == 1) {
                px.push_back(x);
                py.push_back(y);
                ++added;
                failures = 0;
            } else {
                ++failures;
            }
        }
    }
    double sumX = 0.0;
    double sumY = 0.0;
    for (std::size_t j = 0; j < px.size(); ++j) {
        sumX += px[j];
        sumY += py[j];
    }
    const double cx = sumX / static_cast<double>(px.size());
    const double cy = sumY / static_cast<double>(px.size());
    double stretch = 0.0;
    for (std::size_t j = 0; j + 1 < px.size(); ++j) {
        const double ddx = px[j] - px[j + 1];
        const double ddy = py[j] - py[j + 1];
        stretch += std::sqrt(ddx * ddx + ddy * ddy);
    }
    const double ox = x0 - cx;
    const double oy = y0 - cy;
    return static_cast<float>(std::sqrt(ox * ox + oy * oy) / stretch);
}

// Every stored curvature equals the one walked with checkPixelACLW and
// checkPixelCLW, bit for bit: on blobs, a one-pixel spur, single pixels that
// stop the walk, corner contacts and the image border, for windows from the
// smallest to one longer than any image within the size limit gives.
TEST(Contours, CurvatureFollowsThePublicWalkSteps) {
    for (const unsigned window : {2u, 9u, 40u, 600u}) {
        M_RSST e;
        Partition part(240, 180);
        part.fill([](int x, int y) {
            const int dx = x - 90;
            const int dy = y - 80;
            if (dx * dx + 2 * dy * dy < 3000 + 900 * ((x / 7 + y / 5) % 3)) {
                return 90 + 80 * 240;  // the blob, its edge roughened
            }
            if (y == 20 && x >= 150 && x < 200) {
                return 150 + 20 * 240;  // a spur one pixel wide
            }
            if (x % 37 == 5 && y % 29 == 7) {
                return x + y * 240;  // single pixels
            }
            if (x >= 200 && y >= 120 && (x + y) % 2 == 0 && x < 204 && y < 124) {
                return 200 + 120 * 240;  // pixels touching at corners
            }
            return 0;
        });
        // Every region must hold its own pixel; the corner pixels that are
        // not (200, 120) itself join the background instead.
        for (int p = 0; p < 240 * 180; ++p) {
            if (part.labels[p] != 0 && part.labels[part.labels[p]] != part.labels[p]) {
                part.labels[p] = 0;
            }
        }
        buildPartition(e, part, window);
        e.allocateContours(static_cast<int>(e.m_uiNumberOfRegions));
        e.extractContours();
        for (int c = 0; c < e.m_iNumberOfContours; ++c) {
            const M_RSST::RSSTContour& record = e.m_pContours[c];
            for (unsigned j = 0; j < record.m_uiNumberOfPixels; ++j) {
                const float expected =
                    window > record.m_uiNumberOfPixels
                        ? 0.25f
                        : curvatureByPublicSteps(e, record.m_iX[j], record.m_iY[j]);
                ASSERT_EQ(record.m_fCurvature[j], expected)
                    << "window " << window << ", record " << c << ", pixel " << j;
            }
        }
    }
}

TEST(Contours, ExtractionFailures) {
    {
        M_RSST e;
        buildPartition(e, halves(), 2);
        e.allocateContours(1);
        EXPECT_EQ(messageOf([&] { e.extractContours(); }), kExceeded);
    }
    {
        M_RSST e;
        buildPartition(e, halves(), 2);
        EXPECT_EQ(messageOf([&] { e.extractContours(); }), kExceeded);
    }
    {
        M_RSST e;
        buildPartition(e, halves(), 2);
        e.m_regionMap.deallocateArray();
        e.allocateContours(2);
        EXPECT_EQ(messageOf([&] { e.extractContours(); }), kNoMap);
    }
}

// --- Contour walk ----------------------------------------------------------

// A 4 x 4 engine whose region map holds label(x, y) at every pixel.
template <class Label>
void fourByFourMap(M_RSST& e, Label label) {
    e.m_sWidth = 4;
    e.m_sHeight = 4;
    e.m_regionMap.allocateArray(4, 4);
    for (int x = 0; x < 4; ++x) {
        for (int y = 0; y < 4; ++y) {
            e.m_regionMap.getPtr2Array()[x][y] = label(x, y);
        }
    }
}

// A failed step at (x, y) in a 4 x 4 image: the direction the table turns to.
struct TurnCase {
    int x, y, dir;
    int clockwise;
    int anticlockwise;
};

class WalkTurns : public ::testing::TestWithParam<TurnCase> {};

TEST_P(WalkTurns, FailedStepTurnsPerTable) {
    M_RSST e;
    fourByFourMap(e, [](int, int) { return 0; });
    const TurnCase& c = GetParam();
    for (bool clockwise : {true, false}) {
        int x = c.x, y = c.y, dir = c.dir;
        const int moved =
            clockwise ? e.checkPixelCLW(x, y, dir, 7u) : e.checkPixelACLW(x, y, dir, 7u);
        EXPECT_EQ(moved, 0);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(dir, clockwise ? c.clockwise : c.anticlockwise)
            << (clockwise ? "CLW" : "ACLW") << " at (" << c.x << "," << c.y << ") dir " << c.dir;
        // The five-argument forms fail the same way when neither label is held.
        x = c.x, y = c.y, dir = c.dir;
        EXPECT_EQ(
            clockwise ? e.checkPixelCLW(x, y, dir, 7u, 8u) : e.checkPixelACLW(x, y, dir, 7u, 8u),
            0);
        EXPECT_EQ(dir, clockwise ? c.clockwise : c.anticlockwise);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, WalkTurns,
    ::testing::Values(
        // Interior pixel: one code on each way.
        TurnCase{1, 1, 0, 1, 7}, TurnCase{1, 1, 1, 2, 0}, TurnCase{1, 1, 2, 3, 1},
        TurnCase{1, 1, 3, 4, 2}, TurnCase{1, 1, 4, 5, 3}, TurnCase{1, 1, 5, 6, 4},
        TurnCase{1, 1, 6, 7, 5}, TurnCase{1, 1, 7, 0, 6},
        // Top edge y = 0.
        TurnCase{1, 0, 0, 2, 6}, TurnCase{1, 0, 1, 2, 6}, TurnCase{1, 0, 7, 2, 6},
        // Right edge x = W - 1.
        TurnCase{3, 1, 1, 4, 0}, TurnCase{3, 1, 2, 4, 0}, TurnCase{3, 1, 3, 4, 0},
        // Bottom edge y = H - 1.
        TurnCase{1, 3, 3, 6, 2}, TurnCase{1, 3, 4, 6, 2}, TurnCase{1, 3, 5, 6, 2},
        // Left edge x = 0: clockwise from 4 turns to 5, which looks outside.
        TurnCase{0, 1, 4, 5, 3}, TurnCase{0, 1, 5, 0, 4}, TurnCase{0, 1, 6, 0, 4},
        TurnCase{0, 1, 7, 0, 4},
        // Corners.
        TurnCase{0, 0, 7, 2, 6}, TurnCase{0, 0, 6, 0, 4}, TurnCase{0, 0, 0, 2, 6},
        TurnCase{3, 0, 1, 4, 0}, TurnCase{3, 0, 0, 2, 6}, TurnCase{3, 3, 3, 6, 2},
        TurnCase{3, 3, 2, 4, 0}, TurnCase{0, 3, 5, 0, 4}, TurnCase{0, 3, 4, 6, 2}));

TEST(ContourWalk, MovesToTheNeighbourAndTurnsBack) {
    M_RSST e;
    fourByFourMap(e, [](int, int) { return 5; });
    const int dx[8] = {0, 1, 1, 1, 0, -1, -1, -1};
    const int dy[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
    const int clw[8] = {7, 7, 1, 1, 3, 3, 5, 5};
    const int aclw[8] = {1, 3, 3, 5, 5, 7, 7, 1};
    for (int d = 0; d < 8; ++d) {
        int x = 1, y = 1, dir = d;
        EXPECT_EQ(e.checkPixelCLW(x, y, dir, 5u), 1);
        EXPECT_EQ(x, 1 + dx[d]);
        EXPECT_EQ(y, 1 + dy[d]);
        EXPECT_EQ(dir, clw[d]);
        x = 2, y = 2, dir = d;
        EXPECT_EQ(e.checkPixelACLW(x, y, dir, 5u), 1);
        EXPECT_EQ(x, 2 + dx[d]);
        EXPECT_EQ(y, 2 + dy[d]);
        EXPECT_EQ(dir, aclw[d]);
    }
}

TEST(ContourWalk, FiveArgumentFormsWalkTheUnion) {
    M_RSST e;
    fourByFourMap(e, [](int x, int) { return x < 2 ? 1 : 2; });
    int x = 1, y = 1, dir = 2;
    EXPECT_EQ(e.checkPixelCLW(x, y, dir, 1u), 0);
    x = 1, y = 1, dir = 2;
    EXPECT_EQ(e.checkPixelCLW(x, y, dir, 1u, 2u), 1);
    EXPECT_EQ(x, 2);
    EXPECT_EQ(dir, 1);
    x = 1, y = 1, dir = 2;
    EXPECT_EQ(e.checkPixelACLW(x, y, dir, 2u, 1u), 1);
    EXPECT_EQ(dir, 3);
}

TEST(ContourWalk, DirectionOutsideTheRingAndMissingMap) {
    M_RSST e;
    e.m_sWidth = 4;
    e.m_sHeight = 4;
    int x = 1, y = 1, dir = 8;
    EXPECT_EQ(messageOf([&] { e.checkPixelCLW(x, y, dir, 0u); }), kNoMap);
    EXPECT_EQ(messageOf([&] { e.checkPixelACLW(x, y, dir, 0u); }), kNoMap);
    EXPECT_EQ(messageOf([&] { e.checkPixelCLW(x, y, dir, 0u, 1u); }), kNoMap);
    EXPECT_EQ(messageOf([&] { e.checkPixelACLW(x, y, dir, 0u, 1u); }), kNoMap);
    e.m_regionMap.allocateArray(4, 4);
    for (int bad : {-1, 8, 100}) {
        x = 1, y = 1, dir = bad;
        EXPECT_EQ(e.checkPixelCLW(x, y, dir, 0u), 0);
        EXPECT_EQ(e.checkPixelACLW(x, y, dir, 0u, 0u), 0);
        EXPECT_EQ(dir, bad);
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, 1);
    }
}

}  // namespace
