// The decisions of the road of block-laid trees (one heap by the higher
// confidence, compact per-zone data, adjacency arrays with repeats and in any
// order) must decide every zone as the scan over every zone per decision
// (assignUnlabelledZoneWithMaxConfid) does, leaving the same distances bit
// for bit: ties of confidence, confidences of exactly 0.5, zones at distance
// 0 from both kinds (not a number), zones that touch nothing decided,
// one-sided lists.
#include "segmentation/fast/zonedecisions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <vector>

#include "rsst/luvconversion.h"
#include "segmentation/csemiautimgseg.h"
#include "segmentation/random_zone_tables.h"

namespace {

using bptseg::fastquery::ZoneAdjacency;
using bptseg::fastquery::ZoneDecisions;
using bptseg::fastquery::ZoneLines;

using DecisionCase = ZoneTableCase;

struct RandomZones {
    std::unique_ptr<CSemiAutImgSeg> seg;  // records with lists, for the scan
    std::vector<int> labels;
    std::vector<LuvColour> colours;
    // The same lists, shuffled: the first quarter of the zones as one-pixel
    // zones (up to four neighbours each, -1 after them), the others with
    // repeats (some longer than a zone's line holds).
    ZoneAdjacency adjacency;
};

// Zones with random labels (a fifth of each kind decided), colours from a
// small palette, and random lists (not always both ways) for the undecided
// ones.
RandomZones randomZones(const DecisionCase& c) {
    std::mt19937 rng(c.seed);
    RandomZones z;
    z.seg = std::make_unique<CSemiAutImgSeg>();
    z.seg->m_tree.m_iNumberOfZones = c.zones;
    for (int k = 0; k < c.zones; ++k) {
        SNeighbourhood& zone = z.seg->m_neighbourhoods[k];
        drawZone(rng, c.colours, zone);
        z.labels.push_back(zone.m_iLabel);
        z.colours.push_back(LuvColour{zone.m_dL, zone.m_dU, zone.m_dV});
    }
    const int onePixel = c.zones / 4;
    std::vector<std::vector<int>> lists(c.zones);
    for (int k = 0; k < c.zones; ++k) {
        if (z.labels[k] != -1 || c.zones < 2) {
            continue;
        }
        const int touching = static_cast<int>(rng() % (k < onePixel ? 5 : 7));
        for (int t = 0; t < touching; ++t) {
            const int other = static_cast<int>(rng() % c.zones);
            if (other != k) {
                z.seg->neighbourhoods_UpdateListOfNeighbours(k, other);
                for (int repeat = k < onePixel ? 1 : 1 + static_cast<int>(rng() % 2); repeat > 0;
                     --repeat) {
                    lists[k].push_back(other);
                }
            }
        }
        std::shuffle(lists[k].begin(), lists[k].end(), rng);
    }
    z.adjacency.firstListed = onePixel;
    for (int k = 0; k < onePixel; ++k) {
        lists[k].resize(ZoneAdjacency::kAround, -1);
        z.adjacency.around.insert(z.adjacency.around.end(), lists[k].begin(), lists[k].end());
    }
    z.adjacency.start.push_back(0);
    for (int k = onePixel; k < c.zones; ++k) {
        z.adjacency.neighbours.insert(z.adjacency.neighbours.end(), lists[k].begin(),
                                      lists[k].end());
        z.adjacency.start.push_back(z.adjacency.neighbours.size());
    }
    z.seg->calcMinFGBGDistances();
    return z;
}

class ZoneDecisionCases : public ::testing::TestWithParam<DecisionCase> {};

TEST_P(ZoneDecisionCases, DecideAsTheScanOverEveryZone) {
    const DecisionCase c = GetParam();
    RandomZones z = randomZones(c);
    int zone = -1;
    do {
        zone = z.seg->assignUnlabelledZoneWithMaxConfid();
        z.seg->recalcFGBGMinDistances(zone);
    } while (zone >= 0);

    ZoneLines lines;
    ZoneDecisions decisions(lines.reach(c.zones), z.labels.data(), c.zones);
    for (int k = 0; k < c.zones; ++k) {
        decisions.colour(k) = z.colours[k];
    }
    decisions.decide(std::move(z.adjacency), CSemiAutImgSeg::NO_DISTANCE);
    int undecided = 0;
    for (int k = 0; k < c.zones; ++k) {
        const SNeighbourhood& scanned = z.seg->m_neighbourhoods[k];
        ASSERT_EQ(decisions.label(k), scanned.m_iLabel) << k;
        if (z.labels[k] == -1) {
            ASSERT_TRUE(sameBits(decisions.fgDistance(k), scanned.m_dMinDistFg)) << k;
            ASSERT_TRUE(sameBits(decisions.bgDistance(k), scanned.m_dMinDistBg)) << k;
        }
        undecided += decisions.label(k) == -1;
    }
    // One colour: every distance 0, so zones next to both kinds stay
    // undecided (confidences not a number).
    if (c.colours == 1 && c.zones >= 60) {
        EXPECT_GT(undecided, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(RandomTables, ZoneDecisionCases,
                         ::testing::ValuesIn(zoneTableCases({5, 60, 700, 5000}, 100)),
                         [](const auto& info) { return zoneTableCaseName(info); });

}  // namespace
