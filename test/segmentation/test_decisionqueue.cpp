// Deciding the undecided zones from a queue ordered by confidence must take
// the very decisions, in the very order, of a scan over every zone per
// decision (assignUnlabelledZoneWithMaxConfid): ties of confidence, zones at
// distance 0 from both kinds (confidences not a number), zones that touch
// nothing decided, one-sided lists.
#include "segmentation/decisionqueue.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <vector>

#include "segmentation/csemiautimgseg.h"
#include "segmentation/random_zone_tables.h"

namespace {

using TableCase = ZoneTableCase;

// Zones with random labels (a fifth of each kind decided), colours from a
// small palette, and random lists (not always both ways) for the undecided
// ones, with the distances of calcMinFGBGDistances.
std::unique_ptr<CSemiAutImgSeg> randomZones(const TableCase& c) {
    std::mt19937 rng(c.seed);
    auto seg = std::make_unique<CSemiAutImgSeg>();
    seg->m_tree.m_iNumberOfZones = c.zones;
    for (int k = 0; k < c.zones; ++k) {
        SNeighbourhood& zone = seg->m_neighbourhoods[k];
        drawZone(rng, c.colours, zone);
    }
    for (int k = 0; k < c.zones; ++k) {
        if (seg->m_neighbourhoods[k].m_iLabel != -1 || c.zones < 2) {
            continue;
        }
        const int touching = static_cast<int>(rng() % 7);
        for (int t = 0; t < touching; ++t) {
            int other = static_cast<int>(rng() % c.zones);
            if (other != k) {
                seg->neighbourhoods_UpdateListOfNeighbours(k, other);
            }
        }
    }
    seg->calcMinFGBGDistances();
    return seg;
}

void expectSameZones(CSemiAutImgSeg& a, CSemiAutImgSeg& b, int zones) {
    for (int k = 0; k < zones; ++k) {
        const SNeighbourhood& p = a.m_neighbourhoods[k];
        const SNeighbourhood& q = b.m_neighbourhoods[k];
        ASSERT_EQ(p.m_iLabel, q.m_iLabel) << k;
        ASSERT_TRUE(sameBits(p.m_dMinDistFg, q.m_dMinDistFg)) << k;
        ASSERT_TRUE(sameBits(p.m_dMinDistBg, q.m_dMinDistBg)) << k;
    }
}

class DecisionQueueCases : public ::testing::TestWithParam<TableCase> {};

TEST_P(DecisionQueueCases, DecidesAsTheScanOverEveryZoneInTheSameOrder) {
    const TableCase c = GetParam();
    auto scanned = randomZones(c);
    std::vector<int> scanOrder;
    int zone = -1;
    do {
        zone = scanned->assignUnlabelledZoneWithMaxConfid();
        scanned->recalcFGBGMinDistances(zone);
        scanOrder.push_back(zone);
    } while (zone >= 0);

    auto queued = randomZones(c);
    DecisionQueue queue(c.zones > 0 ? queued->m_neighbourhoods.records(c.zones) : nullptr, c.zones);
    std::vector<int> queueOrder;
    do {
        zone = queue.decideNext();
        queued->recalcFGBGMinDistances(zone);
        if (zone >= 0) {
            queue.distancesLowered(zone);
        }
        queueOrder.push_back(zone);
    } while (zone >= 0);
    EXPECT_EQ(queueOrder, scanOrder);
    expectSameZones(*queued, *scanned, c.zones);

    auto assigned = randomZones(c);
    assigned->assignRegions();
    expectSameZones(*assigned, *scanned, c.zones);
}

INSTANTIATE_TEST_SUITE_P(RandomTables, DecisionQueueCases,
                         ::testing::ValuesIn(zoneTableCases({5, 60, 700}, 10)),
                         [](const auto& info) { return zoneTableCaseName(info); });

}  // namespace
