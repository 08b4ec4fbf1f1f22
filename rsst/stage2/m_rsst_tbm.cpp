#include <cmath>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_contourgeometry.h"
#include "rsst/stage2/tbm_masses.h"
#include "storage/math/pow4.h"

namespace {

// Lower bound of every compactness value: a region cannot be more compact
// than this, which also stands in for a not-a-number.
constexpr double kMinCompactness = 3.5;
// Reliability of the shared-boundary evidence.
constexpr float kBoundaryReliability = 0.1f;

double minOf(double a, double b) {
    return a < b ? a : b;
}
double maxOf(double a, double b) {
    return a > b ? a : b;
}

// Squared-distance-like dissimilarity of two colour models: their
// self-similarities minus twice their cross-similarity.
double modelDistance(const CLUVColorModel& a, const CLUVColorModel& b) {
    double cross = 0.0;
    for (const SLUVColor* ca = a.m_pFirstDominant; ca != nullptr; ca = ca->m_pNext) {
        for (const SLUVColor* cb = b.m_pFirstDominant; cb != nullptr; cb = cb->m_pNext) {
            cross += colourSimilarity(colourDistance(*ca, *cb)) * (ca->m_dWeight * cb->m_dWeight);
        }
    }
    return (a.m_dSelfSimilarity + b.m_dSelfSimilarity) + (-2.0 * cross);
}

// What one region's contour contributes to the shape and boundary evidence.
struct ContourShare {
    double common = 0.0;  // boundary length shared with the other region
    double other = 0.0;   // boundary length not shared with it
    int border = 0;       // unshared pixels on the image border
};

}  // namespace

// Stage-2 link cost: colour, shape and shared-boundary evidence, each turned
// into belief masses and fused by Dempster's rule, scale the size term
// nA nB / (nA + nB) / N by a factor between 0 ("same" for certain) and 2
// ("different" for certain).
double M_RSST::linkCost_TBM(RSSTRegion* first, RSSTRegion* second) {
    int** map = m_regionMap.getPtr2Array();
    const int width = m_sWidth;
    const int height = m_sHeight;

    const RSSTRegionCold& coldA = m_pRegionCold[first - m_pRegions];
    const RSSTRegionCold& coldB = m_pRegionCold[second - m_pRegions];
    const CLUVColorModel& modelA = m_pLUVModels[coldA.m_iLUVModel];
    const CLUVColorModel& modelB = m_pLUVModels[coldB.m_iLUVModel];
    const RSSTContour& contourA = m_pContours[coldA.m_iContour];
    const RSSTContour& contourB = m_pContours[coldB.m_iContour];
    const int labelA = contourA.m_iRegion;
    const int labelB = contourB.m_iRegion;
    const double nA = first->m_uiSize;
    const double nB = second->m_uiSize;

    // Colour evidence. A model without dominant colours has a not-a-number
    // chroma; the min lets it through only from the second region.
    const double distance = modelDistance(modelA, modelB);
    const double chroma = minOf(modelA.m_dMeanChroma, modelB.m_dMeanChroma);
    const double chromaFactor = 0.5 * (chroma / -200.0 + 1.0);
    const float colourEvidence =
        static_cast<float>(bptseg::math::pow4(chromaFactor * distance) * 44000.0);
    const bptseg::tbm::Mass colour =
        bptseg::tbm::map(colourEvidence, m_tbmParams[0][1], m_tbmParams[0][2], m_tbmParams[0][3]);

    const double compactA = maxOf(contourA.m_fLength / std::sqrt(nA), kMinCompactness);
    const double compactB = maxOf(contourB.m_fLength / std::sqrt(nB), kMinCompactness);

    // A stored pixel is common when every edge neighbour is its own region or
    // the other one; its share of the common boundary is measured over the
    // runs of neighbours in the other region.
    auto walk = [&](const RSSTContour& contour, int otherLabel) {
        ContourShare share;
        for (unsigned int j = 0; j < contour.m_uiNumberOfPixels; ++j) {
            const int x = contour.m_iX[j];
            const int y = contour.m_iY[j];
            const int v = map[x][y];
            bool common = x >= 1 && x <= width - 2 && y >= 1 && y <= height - 2;
            for (int code = 0; common && code < 8; code += 2) {
                const int n = map[x + kContourDX[code]][y + kContourDY[code]];
                common = n == otherLabel || n == v;
            }
            if (common) {
                bool same[8];
                neighboursHolding(map, x, y, otherLabel, same);
                for (bool& s : same) {
                    s = !s;
                }
                share.common += localBoundaryLength(x, y, same);
            } else {
                share.other += contour.m_fLengthWeight[j];
                if (x == 0 || y == 0 || x >= width - 1 || y >= height - 1) {
                    share.border += 1;
                }
            }
        }
        return share;
    };
    const ContourShare shareA = walk(contourA, labelB);
    const ContourShare shareB = walk(contourB, labelA);
    const double other = shareA.other + shareB.other;
    const int border = shareA.border + shareB.border;

    // Shape evidence: is the union more compact than the size-weighted mean
    // of the parts? Discounted by how much of the outer boundary is image
    // border, where the true shape is unknown.
    const double compactUnion = maxOf(other / std::sqrt(nA + nB), kMinCompactness);
    const float meanCompact = static_cast<float>((compactA * nA + compactB * nB) / (nA + nB));
    const float ratio = static_cast<float>(compactUnion / meanCompact);
    const float reliability = static_cast<float>(bptseg::tbm::clamp01(1.0 - border / other));
    const bptseg::tbm::Mass shape = bptseg::tbm::discount(
        bptseg::tbm::map(ratio, m_tbmParams[1][1], m_tbmParams[1][2], m_tbmParams[1][3]),
        reliability);

    const bptseg::tbm::Mass colourShape = bptseg::tbm::combine(colour, shape);

    // Shared-boundary evidence: the part of the smaller boundary not shared.
    const double shared =
        (shareA.common + shareB.common) * 0.5 / minOf(contourB.m_fLength, contourA.m_fLength);
    const float unshared = static_cast<float>(bptseg::tbm::clamp01(1.0 - shared));
    const bptseg::tbm::Mass boundary = bptseg::tbm::discount(
        bptseg::tbm::map(unshared, m_tbmParams[2][1], m_tbmParams[2][2], m_tbmParams[2][3]),
        kBoundaryReliability);

    // Only "same" and "different" of the last fusion are needed: twice the
    // pignistic probability of "different".
    double factor = 1.0;
    const float conflict = colourShape.s * boundary.d + colourShape.d * boundary.s;
    if (conflict < 1.0f) {
        const bptseg::tbm::Mass fused = bptseg::tbm::combine(colourShape, boundary);
        factor = fused.d + (1.0 - fused.s);
    }

    return static_cast<float>(factor * ((nB * nA) / (nA + nB) / m_uiImageSize));
}
