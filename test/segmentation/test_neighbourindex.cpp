// The neighbour lists built through the index of pairs, straight or through
// the counts of bands replayed in band order, must be the lists of
// neighbourhoods_UpdateListOfNeighbours: every touching zone once, in the
// order first met, with its count, and the links both ways.
#include "segmentation/neighbourindex.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <random>
#include <vector>

#include "segmentation/csemiautimgseg.h"

namespace {

using Event = std::array<int, 2>;  // zone, neighbour

// Pairs as a scan meets them: runs of the same pair, many zones with a few
// neighbours, and zone 0 touching thousands.
std::vector<Event> randomEvents(int zones, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<Event> events;
    for (int i = 0; i < 40000; ++i) {
        const bool wide = rng() % 4 == 0;
        const int zone = wide ? 0 : 1 + static_cast<int>(rng() % (zones - 1));
        int neighbour = wide ? 1 + static_cast<int>(rng() % (zones - 1))
                             : zone + 1 + static_cast<int>(rng() % 5);
        neighbour %= zones;
        if (neighbour == zone) {
            continue;
        }
        const int run = 1 + static_cast<int>(rng() % 3);
        for (int r = 0; r < run; ++r) {
            events.push_back({zone, neighbour});
        }
    }
    return events;
}

std::vector<std::array<int, 2>> listOf(const SNeighbourhood& record) {
    std::vector<std::array<int, 2>> entries;
    const SNeighbour* previous = nullptr;
    for (const SNeighbour* node = record.m_pFirstNeighbour; node != nullptr; node = node->m_pNext) {
        EXPECT_EQ(node->m_pPrev, previous);
        entries.push_back({node->m_iZone, node->m_iCount});
        previous = node;
    }
    EXPECT_EQ(record.m_pLastNeighbour, previous);
    return entries;
}

void expectSameLists(const CSemiAutImgSeg& a, const CSemiAutImgSeg& b, int zones) {
    for (int k = 0; k < zones; ++k) {
        ASSERT_EQ(listOf(a.m_neighbourhoods[k]), listOf(b.m_neighbourhoods[k])) << k;
    }
}

TEST(NeighbourIndex, BuildsTheListsOfTheWalkAlongEachList) {
    constexpr int kZones = 5000;
    for (unsigned seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        const std::vector<Event> events = randomEvents(kZones, seed);
        auto walked = std::make_unique<CSemiAutImgSeg>();
        for (const Event& e : events) {
            walked->neighbourhoods_UpdateListOfNeighbours(e[0], e[1]);
        }
        ASSERT_GT(listOf(walked->m_neighbourhoods[0]).size(), 3000u);

        auto indexed = std::make_unique<CSemiAutImgSeg>();
        NeighbourIndex index(kZones);
        for (const Event& e : events) {
            index.add(indexed->m_neighbourhoods[e[0]], e[0], e[1], 1);
        }
        expectSameLists(*indexed, *walked, kZones);

        // Bands of the scan, each counted on its own, then replayed in band
        // order.
        auto banded = std::make_unique<CSemiAutImgSeg>();
        std::mt19937 rng(seed);
        std::vector<PairCounter> bands;
        for (std::size_t i = 0; i < events.size();) {
            const std::size_t end = std::min(events.size(), i + 1 + rng() % 3000);
            bands.emplace_back();
            for (; i < end; ++i) {
                bands.back().note(events[i][0], events[i][1]);
            }
        }
        NeighbourIndex replay(kZones);
        for (const PairCounter& band : bands) {
            for (const PairCounter::Entry& e : band.entries()) {
                replay.add(banded->m_neighbourhoods[e.zone], e.zone, e.neighbour, e.count);
            }
        }
        expectSameLists(*banded, *walked, kZones);
    }
}

}  // namespace
