#include "rsst/stage2/regiontiles.h"

#include <algorithm>
#include <climits>

// Tiles of half the reach: a point asks three or four tiles per axis, and a
// region is taken for near only where it comes within about 1.5 reaches.
RegionTiles::RegionTiles(const std::vector<RegionRuns::Run>& first,
                         const std::vector<RegionRuns::Run>& second, int reach)
    : m_reach(reach), m_tile(std::max(1, (reach + 1) / 2)) {
    if (first.empty()) {
        return;
    }
    int x0 = INT_MAX;
    int y0 = INT_MAX;
    int x1 = INT_MIN;
    int y1 = INT_MIN;
    for (const RegionRuns::Run& run : first) {
        x0 = std::min(x0, run.x);
        x1 = std::max(x1, run.x);
        y0 = std::min(y0, run.y0);
        y1 = std::max(y1, run.y1 - 1);
    }
    m_x0 = x0 - reach;
    m_y0 = y0 - reach;
    m_x1 = x1 + reach;
    m_y1 = y1 + reach;
    const int columns = (m_x1 - m_x0) / m_tile + 1;
    m_rows = (m_y1 - m_y0) / m_tile + 1;
    m_marks.assign(static_cast<std::size_t>(columns) * m_rows, 0);
    add(first, 1);
    add(second, 2);
}

// Pixels outside the window are left out: no question can see them.
void RegionTiles::add(const std::vector<RegionRuns::Run>& runs, unsigned char bit) {
    for (const RegionRuns::Run& run : runs) {
        const int y0 = std::max(run.y0, m_y0);
        const int y1 = std::min(run.y1 - 1, m_y1);
        if (run.x < m_x0 || run.x > m_x1 || y0 > y1) {
            continue;
        }
        unsigned char* column =
            &m_marks[static_cast<std::size_t>((run.x - m_x0) / m_tile) * m_rows];
        for (int row = (y0 - m_y0) / m_tile; row <= (y1 - m_y0) / m_tile; ++row) {
            column[row] |= bit;
        }
    }
}

bool RegionTiles::maybeNear(int x, int y, unsigned char bit) const {
    const int x0 = std::max(x - m_reach, m_x0);
    const int x1 = std::min(x + m_reach, m_x1);
    const int y0 = std::max(y - m_reach, m_y0);
    const int y1 = std::min(y + m_reach, m_y1);
    if (x0 > x1 || y0 > y1) {
        return false;
    }
    for (int column = (x0 - m_x0) / m_tile; column <= (x1 - m_x0) / m_tile; ++column) {
        const unsigned char* marks = &m_marks[static_cast<std::size_t>(column) * m_rows];
        for (int row = (y0 - m_y0) / m_tile; row <= (y1 - m_y0) / m_tile; ++row) {
            if (marks[row] & bit) {
                return true;
            }
        }
    }
    return false;
}
