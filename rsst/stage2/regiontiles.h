#ifndef BPTSEG_RSST_STAGE2_REGIONTILES_H
#define BPTSEG_RSST_STAGE2_REGIONTILES_H

#include <vector>

#include "rsst/stage2/regionruns.h"

// Which square tiles of the region map hold pixels of two regions, to tell
// cheaply whether a region may have a pixel within a given Chebyshev
// distance (the reach) of a point. "No" is certain; "maybe" can be wrong, so
// a caller may only use "no" to skip work whose result it knows. The tiles
// cover the first region's bounding box widened by the reach, all that a
// question about it or about a point of it can see.
class RegionTiles {
public:
    RegionTiles(const std::vector<RegionRuns::Run>& first,
                const std::vector<RegionRuns::Run>& second, int reach);

    // False only if the first region has no pixel within the reach of (x, y).
    bool maybeNearFirst(int x, int y) const { return maybeNear(x, y, 1); }
    // The same for the second region and a pixel (x, y) of the first.
    bool maybeNearSecond(int x, int y) const { return maybeNear(x, y, 2); }

private:
    void add(const std::vector<RegionRuns::Run>& runs, unsigned char bit);
    bool maybeNear(int x, int y, unsigned char bit) const;

    int m_reach;
    int m_tile;
    int m_x0 = 0;  // the covered window, inclusive
    int m_y0 = 0;
    int m_x1 = -1;
    int m_y1 = -1;
    int m_rows = 0;
    std::vector<unsigned char> m_marks;  // bits 1 and 2 per tile, x-major
};

#endif
