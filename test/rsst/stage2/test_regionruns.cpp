#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/rsst_images.h"
#include "rsst/rsst_partition.h"
#include "rsst/stage2/regionruns.h"
#include "storage/runtime/threadpool.h"

namespace {

struct ThreadsRestored {
    ~ThreadsRestored() { setPoolThreadCount(0); }
};

// A width x height map (x-major, like the engine's) whose value at (x, y) is
// valueOf(x, y).
struct Map {
    int width;
    int height;
    std::vector<std::vector<int>> columns;
    std::vector<int*> rows;

    template <class F>
    Map(int w, int h, F valueOf) : width(w), height(h), columns(w, std::vector<int>(h)) {
        for (int x = 0; x < w; ++x) {
            for (int y = 0; y < h; ++y) {
                columns[x][y] = valueOf(x, y);
            }
            rows.push_back(columns[x].data());
        }
    }
    int* const* table() { return rows.data(); }
};

// Three regions that interleave along every column: a comb whose teeth
// wander, the gaps between its teeth, and a thick band; the comb holds more
// than a relabel of one thread takes.
int combValue(int x, int y) {
    if (y >= 200 && y < 260) {
        return 2;
    }
    return ((x + y / 3) / 5) % 2;
}

TEST(RegionRuns, CollectedRunsCoverEachRegionInScanOrder) {
    Map map(700, 300, combValue);
    RegionRuns runs;
    runs.collect(map.table(), map.width, map.height, 3,
                 [](int v) { return static_cast<std::size_t>(v); });
    ASSERT_TRUE(runs.ready());
    for (std::size_t r = 0; r < 3; ++r) {
        // Walking the runs meets the region's pixels in x-major scan order.
        std::vector<std::int64_t> walked;
        for (const RegionRuns::Run& run : runs.runsOf(r)) {
            ASSERT_LT(run.y0, run.y1);
            for (int y = run.y0; y < run.y1; ++y) {
                walked.push_back(static_cast<std::int64_t>(run.x) * map.height + y);
            }
        }
        std::vector<std::int64_t> scanned;
        for (int x = 0; x < map.width; ++x) {
            for (int y = 0; y < map.height; ++y) {
                if (combValue(x, y) == static_cast<int>(r)) {
                    scanned.push_back(static_cast<std::int64_t>(x) * map.height + y);
                }
            }
        }
        EXPECT_EQ(walked, scanned) << "region " << r;
    }
}

TEST(RegionRuns, AValueWithoutARecordKeepsNothing) {
    Map map(40, 30, [](int x, int) { return x < 39 ? 0 : 1; });
    RegionRuns runs;
    runs.collect(map.table(), map.width, map.height, 1,
                 [](int v) { return static_cast<std::size_t>(v); });
    EXPECT_FALSE(runs.ready());
}

// A region larger than one thread's share is filled on the pool; with one
// thread or eight the map is the one a pixel-by-pixel relabel gives, and the
// runs of the absorbed region follow those of the survivor.
TEST(RegionRuns, RelabellingALargeRegionWritesExactlyItsPixels) {
    ThreadsRestored restore;
    for (const int threads : {1, 8}) {
        setPoolThreadCount(threads);
        Map map(700, 300, combValue);
        RegionRuns runs;
        runs.collect(map.table(), map.width, map.height, 3,
                     [](int v) { return static_cast<std::size_t>(v); });
        ASSERT_TRUE(runs.ready());
        std::size_t combPixels = 0;
        for (const RegionRuns::Run& run : runs.runsOf(0)) {
            combPixels += static_cast<std::size_t>(run.y1 - run.y0);
        }
        ASSERT_GT(combPixels, kRegionRunsChunkPixels);
        const std::vector<RegionRuns::Run> band = runs.runsOf(2);
        const std::vector<RegionRuns::Run> comb = runs.runsOf(0);

        runs.relabel(map.table(), 0, 2, 2);
        for (int x = 0; x < map.width; ++x) {
            for (int y = 0; y < map.height; ++y) {
                const int before = combValue(x, y);
                ASSERT_EQ(map.columns[x][y], before == 0 ? 2 : before)
                    << x << ", " << y << " with " << threads << " threads";
            }
        }
        EXPECT_TRUE(runs.runsOf(0).empty());
        const std::vector<RegionRuns::Run>& joined = runs.runsOf(2);
        ASSERT_EQ(joined.size(), band.size() + comb.size());
        for (std::size_t i = 0; i < joined.size(); ++i) {
            const RegionRuns::Run& expected = i < band.size() ? band[i] : comb[i - band.size()];
            EXPECT_EQ(joined[i].x, expected.x);
            EXPECT_EQ(joined[i].y0, expected.y0);
            EXPECT_EQ(joined[i].y1, expected.y1);
        }
    }
}

// Where the pieces of the region map lie after every merge of stage 2.
struct MergeTrace {
    std::vector<std::vector<int>> maps;
    std::vector<double> costs;
    std::vector<float> lengths;
    // The survivor's record after each merge: pixels, curvatures, weights.
    std::vector<std::vector<std::uint32_t>> records;
    std::size_t largestAbsorbed = 0;
};

// Stage 1 on a blocky photograph-like image, then the merges of stage 2 one
// by one, the map taken after each; `overRuns` false makes the relabelling
// walk the pixel lists.
void blockyImage(S_CImageStorage& image) {
    rsst_test::fillStorage(image, 600, 400, [](short x, short y) {
        const int block = (x / 90) * 7 + (y / 70) * 3 + ((x + 2 * y) / 150);
        const unsigned wobble = static_cast<unsigned>(x * 31 + y * 17) % 9;
        return rsst_test::Rgb{static_cast<unsigned char>(block * 37 % 256 + wobble),
                              static_cast<unsigned char>(block * 91 % 256),
                              static_cast<unsigned char>(block * 53 % 256 + wobble)};
    });
}

// The engine at the start of stage 2 on the blocky image; without runs when
// `overRuns` is false.
void prepareStage2(M_RSST& e, S_CImageStorage& image, CBinaryTree& tree, bool overRuns) {
    blockyImage(image);
    rsst_test::prepareStage1(e, image, tree);
    e.merge_AvgColorAndSize(false, INITREGNUM);
    extractModelsAndContours(e);
    EXPECT_TRUE(e.m_regionRuns.ready());
    if (!overRuns) {
        e.m_regionRuns.clear();
    }
}

MergeTrace traceStage2(bool overRuns) {
    S_CImageStorage image;
    CBinaryTree tree;
    M_RSST e;
    prepareStage2(e, image, tree, overRuns);
    e.m_pfLinkCost = &M_RSST::linkCost_TBM;
    e.m_pfJointProperties = &M_RSST::jointProperties_ColortAndContour;
    e.rsst_recalculateCosts();

    MergeTrace trace;
    int** map = e.m_regionMap.getPtr2Array();
    while (e.m_uiNumberOfRegions > 1) {
        trace.costs.push_back(e.m_pHeap[1].m_dCost);
        const M_RSST::RSSTLink& link = e.rsst_heapLink(1);
        const int survivor = link.m_iRegion1;
        const int absorbed = link.m_iRegion2;
        if (e.m_pRegions[absorbed].m_uiSize > trace.largestAbsorbed) {
            trace.largestAbsorbed = e.m_pRegions[absorbed].m_uiSize;
        }
        e.rsst_mergeRegions(absorbed, survivor);
        e.m_uiNumberOfRegions -= 1;
        std::vector<int> values;
        for (int x = 0; x < e.m_sWidth; ++x) {
            values.insert(values.end(), map[x], map[x] + e.m_sHeight);
        }
        trace.maps.push_back(values);
        const M_RSST::RSSTContour& record = e.m_pContours[e.m_pRegionCold[survivor].m_iContour];
        trace.lengths.push_back(record.m_fLength);
        std::vector<std::uint32_t> stored;
        for (unsigned int j = 0; j < record.m_uiNumberOfPixels; ++j) {
            std::uint32_t bits[2];
            std::memcpy(&bits[0], &record.m_fCurvature[j], sizeof bits[0]);
            std::memcpy(&bits[1], &record.m_fLengthWeight[j], sizeof bits[1]);
            stored.insert(stored.end(),
                          {static_cast<std::uint32_t>(record.m_iX[j]),
                           static_cast<std::uint32_t>(record.m_iY[j]), bits[0], bits[1]});
        }
        trace.records.push_back(stored);
    }
    e.deallocateLUVModels();
    e.deallocateContours();
    return trace;
}

TEST(RegionRuns, StageTwoOverRunsEqualsThePixelListWalk) {
    ThreadsRestored restore;
    setPoolThreadCount(1);
    const MergeTrace walked = traceStage2(false);
    for (const int threads : {1, 8}) {
        setPoolThreadCount(threads);
        const MergeTrace filled = traceStage2(true);
        EXPECT_GT(filled.largestAbsorbed, kRegionRunsChunkPixels);
        ASSERT_EQ(filled.maps.size(), walked.maps.size());
        for (std::size_t m = 0; m < walked.maps.size(); ++m) {
            ASSERT_EQ(filled.maps[m], walked.maps[m]) << "merge " << m << ", " << threads;
        }
        EXPECT_EQ(filled.costs, walked.costs) << threads;
        EXPECT_EQ(filled.lengths, walked.lengths) << threads;
        // Over the runs, the measures of pixels far from the other region are
        // kept from before the merge; without them every one is measured.
        ASSERT_EQ(filled.records.size(), walked.records.size());
        for (std::size_t m = 0; m < walked.records.size(); ++m) {
            ASSERT_EQ(filled.records[m], walked.records[m]) << "merge " << m << ", " << threads;
        }
    }
}

// The whole of stage 2 with its statistics: the colour variation of the
// first partition is summed region by region over the runs, on the pool, and
// must give the bits of the scan of the map; every later statistic and the
// tree follow from it and from the relabelling.
TEST(RegionRuns, StageTwoStatisticsOverRunsEqualTheScan) {
    ThreadsRestored restore;
    struct Outcome {
        std::vector<std::uint64_t> bits;
        std::vector<int> tree;
    };
    auto run = [](bool overRuns) {
        S_CImageStorage image;
        CBinaryTree tree;
        M_RSST e;
        prepareStage2(e, image, tree, overRuns);
        const unsigned regions = e.m_uiNumberOfRegions;
        e.merge_ColorAndContour();
        Outcome outcome;
        for (unsigned n = regions; n >= 2; --n) {
            for (const double value : {e.m_dStatColVariat[n], e.m_dStatMinCost[n],
                                       e.m_dStatContrast[n], e.m_dStatSizeRatio[n]}) {
                std::uint64_t bits = 0;
                std::memcpy(&bits, &value, sizeof bits);
                outcome.bits.push_back(bits);
            }
        }
        for (int k = 0; k < tree.m_iNumberOfNodes; ++k) {
            outcome.tree.push_back(tree.m_pNodes[k].m_iLeftChild);
            outcome.tree.push_back(tree.m_pNodes[k].m_iRightChild);
        }
        e.deallocateLUVModels();
        e.deallocateContours();
        return outcome;
    };
    setPoolThreadCount(1);
    const Outcome scanned = run(false);
    ASSERT_FALSE(scanned.bits.empty());
    for (const int threads : {1, 8}) {
        setPoolThreadCount(threads);
        const Outcome filled = run(true);
        EXPECT_EQ(filled.bits, scanned.bits) << threads << " threads";
        EXPECT_EQ(filled.tree, scanned.tree) << threads << " threads";
    }
}

}  // namespace
