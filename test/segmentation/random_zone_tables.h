#ifndef BPTSEG_TEST_SEGMENTATION_RANDOM_ZONE_TABLES_H
#define BPTSEG_TEST_SEGMENTATION_RANDOM_ZONE_TABLES_H

// Random zone tables for the tests that hold a way of deciding zones against
// the scan over every zone per decision: their sizes and seeds, and the
// draws of each zone's label and colour.

#include <cstring>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "segmentation/zonetable.h"

struct ZoneTableCase {
    int zones;
    int colours;  // few colours: many equal distances, and distances of 0
    unsigned seed;
};

// Tables of 0, 1 and 2 zones, then four of each size and palette.
inline std::vector<ZoneTableCase> zoneTableCases(std::initializer_list<int> sizes, unsigned seed) {
    std::vector<ZoneTableCase> cases = {{0, 1, 1}, {1, 1, 2}, {2, 1, 3}};
    for (int zones : sizes) {
        for (int colours : {1, 2, 4, 40}) {
            for (int repeat = 0; repeat < 4; ++repeat) {
                cases.push_back({zones, colours, seed++});
            }
        }
    }
    return cases;
}

template <class Info>
std::string zoneTableCaseName(const Info& info) {
    return std::to_string(info.param.zones) + "zones_" + std::to_string(info.param.colours) +
           "colours_seed" + std::to_string(info.param.seed);
}

// A fifth of the zones decided for each kind, the rest undecided; colours from
// a small palette.
inline void drawZone(std::mt19937& rng, int colours, SNeighbourhood& zone) {
    const unsigned kind = rng() % 5;
    zone.m_iLabel = kind == 0 ? 1 : kind == 1 ? 0 : -1;
    const int colour = static_cast<int>(rng() % colours);
    zone.m_dL = colour * 7.0;
    zone.m_dU = (colour % 3) * 11.0;
    zone.m_dV = -(colour % 5) * 3.0;
}

inline bool sameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

#endif
