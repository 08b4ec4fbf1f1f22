#include <cmath>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_contourgeometry.h"
#include "rsst/stage2/m_rsst_contourstep.h"

namespace {

// Boundary length that a run of consecutive "other" neighbours stands for,
// by its numbers of edge and corner neighbours.
double runLength(int edges, int corners) {
    if (edges == 0) {
        return 0.0;
    }
    if (edges > corners) {
        return 1.4142;
    }
    if (edges == corners) {
        return 1.2071;
    }
    return 1.0;
}

}  // namespace

// Walks the ring of the eight neighbours from the lowest code that is the
// same region, cutting it into runs of other neighbours. A run of seven (a
// single same neighbour) counts twice: the pixel is the tip of a one-pixel
// spur and the boundary passes it on both sides.
float M_RSST::localBoundaryLength(int /*x*/, int /*y*/, const bool same[8]) {
    int start = -1;
    for (int code = 0; code < 8; ++code) {
        if (same[code]) {
            start = code;
            break;
        }
    }
    if (start < 0) {
        return 4.0f;
    }
    double length = 0.0;
    int edges = 0;
    int corners = 0;
    for (int step = 1; step <= 8; ++step) {
        const int code = (start + step) % 8;
        if (!same[code]) {
            if (code % 2 == 0) {
                ++edges;
            } else {
                ++corners;
            }
            continue;
        }
        if (edges + corners > 0) {
            const double run = runLength(edges, corners);
            length += edges + corners == 7 ? 2.0 * run : run;
        }
        edges = 0;
        corners = 0;
    }
    return static_cast<float>(length);
}

// Distance of a contour pixel from the centroid of the contour stretch around
// it (E = floor(L / 2) steps each way, L = m_uiContourWindow), relative to the
// length of that stretch. Nine failed steps in a row mean the pixel has no
// neighbour of its own region to walk to: curvature 0.
float M_RSST::localCurvature(int x0, int y0) {
    int** map = m_regionMap.getPtr2Array();
    const int width = m_sWidth;
    const int height = m_sHeight;
    const int v = map[x0][y0];

    static constexpr int kStartPreference[8] = {6, 2, 4, 0, 5, 1, 3, 7};
    int start = -1;
    for (int code : kStartPreference) {
        const int nx = x0 + kContourDX[code];
        const int ny = y0 + kContourDY[code];
        if (nx >= 0 && nx < width && ny >= 0 && ny < height && map[nx][ny] != v) {
            start = code;
            break;
        }
    }
    if (start < 0) {
        return 0.0f;
    }

    const unsigned int window = m_uiContourWindow;
    const double half = window * 0.5;
    unsigned int reach = static_cast<unsigned int>(half);
    if (half - reach > 0.5) {
        ++reach;
    }

    // The walked points: on the stack for every window an image within the
    // engine's size limit gives, on the heap beyond.
    constexpr unsigned int kStackPoints = 512;
    int stackX[kStackPoints];
    int stackY[kStackPoints];
    std::vector<int> heapX;
    std::vector<int> heapY;
    int* px = stackX;
    int* py = stackY;
    if (window + 3 > kStackPoints) {
        heapX.resize(window + 3);
        heapY.resize(window + 3);
        px = heapX.data();
        py = heapY.data();
    }
    px[0] = x0;
    py[0] = y0;

    // The steps of checkPixelACLW and checkPixelCLW, on the map fetched above.
    auto holds = [v](int value) { return value == v; };
    unsigned int filled = 0;
    for (int pass = 0; pass < 2; ++pass) {
        const bool clockwise = pass == 1;
        int x = x0;
        int y = y0;
        int dir = start;
        int failures = 0;
        for (unsigned int added = 0; added < reach;) {
            if (failures > 8) {
                return 0.0f;
            }
            if (contour_walk::contourStep(map, width, height, x, y, dir, clockwise, holds) == 1) {
                ++filled;
                px[filled] = x;
                py[filled] = y;
                ++added;
                failures = 0;
            } else {
                ++failures;
            }
        }
    }

    const unsigned int n = 2 * reach;
    double sumX = 0.0;
    double sumY = 0.0;
    for (unsigned int j = 0; j <= n; ++j) {
        sumX += px[j];
        sumY += py[j];
    }
    const double cx = sumX / (n + 1);
    const double cy = sumY / (n + 1);
    double stretch = 0.0;
    for (unsigned int j = 0; j < n; ++j) {
        const double dx = px[j] - px[j + 1];
        const double dy = py[j] - py[j + 1];
        stretch += std::sqrt(dx * dx + dy * dy);
    }
    const double ox = x0 - cx;
    const double oy = y0 - cy;
    return static_cast<float>(std::sqrt(ox * ox + oy * oy) / stretch);
}
