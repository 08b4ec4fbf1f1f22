#ifndef BPTSEG_RSST_STAGE2_CLUVCOLORMODEL_H
#define BPTSEG_RSST_STAGE2_CLUVCOLORMODEL_H

#include <cstdint>

// One colour component of a region: a node of a singly linked list.
struct SLUVColor {
    std::uint64_t m_ulNumberOfPixels = 0;
    double m_dWeight = 0.0;  // share among the dominant pixels; dominant list only
    double m_dL = 0.0;
    double m_dU = 0.0;
    double m_dV = 0.0;
    SLUVColor* m_pNext = nullptr;
};

// The colour model of a stage-2 region: the components it is made of, one per
// stage-1 region merged into it, and the dominant colours derived from them.
// Owns the nodes of both lists.
class CLUVColorModel {
public:
    CLUVColorModel() = default;
    ~CLUVColorModel();
    CLUVColorModel(const CLUVColorModel&) = delete;
    CLUVColorModel& operator=(const CLUVColorModel&) = delete;

    // Appends one component at the tail of the component list.
    void appendColor(std::uint64_t numberOfPixels, double l, double u, double v);
    // Rebuilds the dominant list, its pixel count, the self-similarity and the
    // mean chroma from the component list.
    void updateDominantColors();

    std::uint64_t m_ulNumberOfPixels = 0;
    std::uint64_t m_ulNumberOfDominantPixels = 0;
    SLUVColor* m_pFirstColor = nullptr;
    SLUVColor* m_pLastColor = nullptr;
    SLUVColor* m_pFirstDominant = nullptr;
    SLUVColor* m_pLastDominant = nullptr;
    double m_dSelfSimilarity = 0.0;
    double m_dMeanChroma = 0.0;
};

// Euclidean distance of two components' colours in L*u*v*.
double colourDistance(const SLUVColor& a, const SLUVColor& b);
// Similarity of two colours at `distance`: 1 for the same colour, falling
// linearly to 0 at 267 (and below 0 beyond).
double colourSimilarity(double distance);

#endif
