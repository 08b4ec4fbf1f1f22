#include "rsst/stage2/m_rsst_colourvariation.h"

#include <cstddef>
#include <initializer_list>

#include "storage/runtime/threadpool.h"

namespace {

struct Planes {
    double** l;
    double** u;
    double** v;
};

Planes planesOf(M_RSST& engine) {
    return Planes{engine.m_filtL.getPtr2Array(), engine.m_filtU.getPtr2Array(),
                  engine.m_filtV.getPtr2Array()};
}

}  // namespace

// Chan's pairwise update: exact for empty parts, and a part whose colours
// all equal the other's mean adds nothing.
bptseg::ColourVariation::Moments bptseg::ColourVariation::combine(const Moments& a,
                                                                  const Moments& b) {
    if (a.count == 0.0)
        return b;
    if (b.count == 0.0)
        return a;
    Moments m;
    m.count = a.count + b.count;
    const double dl = b.meanL - a.meanL;
    const double du = b.meanU - a.meanU;
    const double dv = b.meanV - a.meanV;
    const double share = b.count / m.count;
    m.meanL = a.meanL + dl * share;
    m.meanU = a.meanU + du * share;
    m.meanV = a.meanV + dv * share;
    m.spread = a.spread + b.spread + (dl * dl + du * du + dv * dv) * (a.count * share);
    return m;
}

// One pass over the region map in memory order. The sums are taken relative
// to the colour of the region's first pixel, so that a region of one colour
// gets exactly that colour and no spread.
void bptseg::ColourVariation::start(M_RSST& engine) {
    const Planes p = planesOf(engine);
    int** map = engine.m_regionMap.getPtr2Array();
    const int width = engine.m_sWidth;
    const int height = engine.m_sHeight;
    unsigned int* const linked = engine.rsst_linkMarks();
    const unsigned int round = ++engine.m_uiLinkMarkRound;

    struct Sums {
        double l0, u0, v0;  // colour of the region's first pixel
        double count, l, u, v, squares;
    };
    Sums sums[INITREGNUM] = {};
    const M_RSST::RSSTRegionCold* const cold = engine.m_pRegionCold;
    for (unsigned int k = 1; k <= engine.m_uiNumberOfLinks; ++k) {
        const M_RSST::RSSTLink& link = engine.rsst_heapLink(k);
        for (int r : {link.m_iRegion1, link.m_iRegion2}) {
            linked[r] = round;
            // A region's pixel list starts with its own pixel.
            const int first = r;
            Sums& s = sums[cold[r].m_iLUVModel];
            s.l0 = p.l[first % width][first / width];
            s.u0 = p.u[first % width][first / width];
            s.v0 = p.v[first % width][first / width];
        }
    }
    auto add = [&](Sums& s, int x, int y) {
        const double dl = p.l[x][y] - s.l0;
        const double du = p.u[x][y] - s.u0;
        const double dv = p.v[x][y] - s.v0;
        s.count += 1.0;
        s.l += dl;
        s.u += du;
        s.v += dv;
        s.squares += dl * dl + du * du + dv * dv;
    };
    const RegionRuns& runs = engine.m_regionRuns;
    if (runs.inScanOrder()) {
        // The runs of every record hold its region's pixels in the order of
        // the scan below, and the sums of one region never meet another's:
        // the regions are summed at once on the pool, each in scan order.
        parallelFor(runs.records(), [&](int, std::size_t c) {
            const int r = engine.m_pContours[c].m_iRegion;
            if (linked[r] != round) {
                return;
            }
            Sums s = sums[cold[r].m_iLUVModel];
            for (const RegionRuns::Run& run : runs.runsOf(c)) {
                for (int y = run.y0; y < run.y1; ++y) {
                    if (r != y * width + run.x) {
                        add(s, run.x, y);
                    }
                }
            }
            sums[cold[r].m_iLUVModel] = s;
        });
    } else {
        for (int x = 0; x < width; ++x) {
            for (int y = 0; y < height; ++y) {
                const int r = map[x][y];
                if (linked[r] != round || r == y * width + x) {
                    continue;
                }
                add(sums[cold[r].m_iLUVModel], x, y);
            }
        }
    }
    for (unsigned int i = 0; i < INITREGNUM; ++i) {
        const Sums& s = sums[i];
        Moments& m = m_regions[i];
        m = Moments();
        if (s.count == 0.0) {
            continue;
        }
        m.count = s.count;
        m.meanL = s.l0 + s.l / s.count;
        m.meanU = s.u0 + s.u / s.count;
        m.meanV = s.v0 + s.v / s.count;
        const double spread = s.squares - (s.l * s.l + s.u * s.u + s.v * s.v) / s.count;
        m.spread = spread > 0.0 ? spread : 0.0;
    }
}

void bptseg::ColourVariation::merge(M_RSST& engine, int absorbed, int survivor) {
    const Planes p = planesOf(engine);
    const int pixel = absorbed;  // the first pixel of the absorbed region's list
    const int x = pixel % engine.m_sWidth;
    const int y = pixel / engine.m_sWidth;
    Moments head;
    head.count = 1.0;
    head.meanL = p.l[x][y];
    head.meanU = p.u[x][y];
    head.meanV = p.v[x][y];
    const M_RSST::RSSTRegionCold* const cold = engine.m_pRegionCold;
    Moments& kept = m_regions[cold[survivor].m_iLUVModel];
    kept = combine(combine(kept, head), m_regions[cold[absorbed].m_iLUVModel]);
}

double bptseg::ColourVariation::average(const M_RSST& engine) const {
    bool seen[INITREGNUM] = {};
    double sum = 0.0;
    double count = 0.0;
    for (unsigned int k = 1; k <= engine.m_uiNumberOfLinks; ++k) {
        const M_RSST::RSSTLink& link = engine.rsst_heapLink(k);
        for (int r : {link.m_iRegion1, link.m_iRegion2}) {
            const M_RSST::RSSTRegion& region = engine.m_pRegions[r];
            const int model = engine.m_pRegionCold[r].m_iLUVModel;
            if (seen[model])
                continue;
            seen[model] = true;
            const Moments& m = m_regions[model];
            const double dl = region.m_dL - m.meanL;
            const double du = region.m_dU - m.meanU;
            const double dv = region.m_dV - m.meanV;
            sum += m.spread + m.count * (dl * dl + du * du + dv * dv);
            count += m.count;
        }
    }
    // Like calcAvgColVariat, 0 / 0 when only single pixels are left.
    return sum / count;
}
