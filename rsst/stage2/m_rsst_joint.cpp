#include <algorithm>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_contourgeometry.h"
#include "rsst/stage2/regiontiles.h"
#include "storage/runtime/threadpool.h"

namespace {

struct ContourPoint {
    int x;
    int y;
    const M_RSST::RSSTContour* record;  // where it was stored
    unsigned int slot;
    bool measured;  // its stored measures are still exact
};

// Steps of the curvature walk per chunk of the local measures, a few tenths
// of a millisecond of work. Most merges measure only a few hundred pixels
// afresh, which their thread does in about the time that the pool's helpers
// take to wake, and on a busy machine a helper that is descheduled while it
// holds a chunk holds up the whole merge: only larger ones are shared out.
constexpr std::size_t kMeasuredSteps = std::size_t{1} << 15;

}  // namespace

// Makes the survivor describe the union before its links are costed again:
// relabels the absorbed pixels in the region map, merges both contour records
// into the survivor's (pixels of the former common boundary that have become
// interior are dropped, every kept pixel gets fresh local measures), merges
// the colour models and folds the mean colours. Sizes, pixel lists, links and
// the tree are the caller's.
void M_RSST::jointProperties_ColortAndContour(RSSTRegion* absorbed, RSSTRegion* survivor) {
    int** map = m_regionMap.getPtr2Array();
    const int width = m_sWidth;
    const int height = m_sHeight;
    const RSSTRegionCold& survivorCold = m_pRegionCold[survivor - m_pRegions];
    const RSSTRegionCold& absorbedCold = m_pRegionCold[absorbed - m_pRegions];
    RSSTContour& kept = m_pContours[survivorCold.m_iContour];
    RSSTContour& gone = m_pContours[absorbedCold.m_iContour];

    // The absorbed pixels are filled over the region's runs of the map where
    // extractContours collected them, the same pixels as its pixel list.
    const int label = map[kept.m_iX[0]][kept.m_iY[0]];

    // A stored pixel's curvature depends only on which pixels within half
    // the contour window (plus the first step) of it hold its region, its
    // length weight on its eight neighbours. The merge changes that only for
    // the pixels of the other region: a survivor pixel with no absorbed pixel
    // that near, or an absorbed pixel with no survivor pixel that near, keeps
    // the measures it has, which are exact (every merge and the extraction
    // store fresh ones, and merges of other regions change no pixel of
    // either). Unless the window then exceeded the record: those got 0.25.
    const bool reuse = m_regionRuns.ready();
    const int reach = static_cast<int>(m_uiContourWindow / 2) + 1;
    const std::vector<RegionRuns::Run> none;
    const RegionTiles tiles(
        reuse ? m_regionRuns.runsOf(static_cast<std::size_t>(absorbedCold.m_iContour)) : none,
        reuse ? m_regionRuns.runsOf(static_cast<std::size_t>(survivorCold.m_iContour)) : none,
        reach);
    if (m_regionRuns.ready()) {
        m_regionRuns.relabel(map, static_cast<std::size_t>(absorbedCold.m_iContour),
                             static_cast<std::size_t>(survivorCold.m_iContour), label);
    } else {
        for (int p = static_cast<int>(absorbed - m_pRegions); p >= 0; p = m_piNextPixel[p]) {
            map[p % width][p / width] = label;
        }
    }

    std::vector<ContourPoint> points;
    points.reserve(CONTOUR_MAX_PIXELS);
    for (const RSSTContour* contour : {&kept, &gone}) {
        const bool survivorSide = contour == &kept;
        const bool exact = reuse && contour->m_uiNumberOfPixels >= m_uiContourWindow;
        for (unsigned int j = 0; j < contour->m_uiNumberOfPixels; ++j) {
            const int x = contour->m_iX[j];
            const int y = contour->m_iY[j];
            if (isInteriorPixel(map, x, y, width, height)) {
                continue;
            }
            if (points.size() < CONTOUR_MAX_PIXELS) {
                points.push_back(
                    ContourPoint{x, y, contour, j,
                                 exact && !(survivorSide ? tiles.maybeNearFirst(x, y)
                                                         : tiles.maybeNearSecond(x, y))});
            }
        }
    }

    for (RSSTContour* contour : {&kept, &gone}) {
        contour->m_uiNumberOfPixels = 0;
        contour->m_fLength = 0.0f;
        contour->m_fInnerLength = 0.0f;
        contour->m_iMaxX = width - 1;
        contour->m_iMaxY = height - 1;
    }

    // The local measures of the other kept pixels only read the finished
    // map, so the pool shares them out; the pixels are then stored, and their
    // lengths summed, in their order.
    const bool window = m_uiContourWindow > points.size();
    std::vector<float> curvatures(points.size());
    std::vector<float> weights(points.size());
    std::vector<unsigned int> fresh;
    for (std::size_t i = 0; i < points.size(); ++i) {
        const ContourPoint& p = points[i];
        if (p.measured && !window) {
            curvatures[i] = p.record->m_fCurvature[p.slot];
            weights[i] = p.record->m_fLengthWeight[p.slot];
        } else {
            fresh.push_back(static_cast<unsigned int>(i));
        }
    }
    const std::size_t grain =
        std::max<std::size_t>(1, kMeasuredSteps / std::max(1u, m_uiContourWindow));
    parallelForRange(fresh.size(), grain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t f = begin; f < end; ++f) {
            const std::size_t i = fresh[f];
            const ContourPoint& p = points[i];
            curvatures[i] = window ? 0.25f : localCurvature(p.x, p.y);
            float weight = 1.0f;
            if (!onImageBorder(p.x, p.y, width, height)) {
                bool same[8];
                neighboursHolding(map, p.x, p.y, map[p.x][p.y], same);
                weight = localBoundaryLength(p.x, p.y, same);
            }
            weights[i] = weight;
        }
    });
    for (std::size_t i = 0; i < points.size(); ++i) {
        storeContourPixel(kept, points[i].x, points[i].y, curvatures[i], weights[i]);
    }

    CLUVColorModel& model = m_pLUVModels[survivorCold.m_iLUVModel];
    for (const SLUVColor* c = m_pLUVModels[absorbedCold.m_iLUVModel].m_pFirstColor; c != nullptr;
         c = c->m_pNext) {
        model.appendColor(c->m_ulNumberOfPixels, c->m_dL, c->m_dU, c->m_dV);
    }
    model.updateDominantColors();

    jointProperties_ColorMean(absorbed, survivor);
}
