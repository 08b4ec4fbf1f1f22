#include "rsst/stage2/cluvcolormodel.h"

#include <cmath>

namespace {

void releaseList(SLUVColor*& first, SLUVColor*& last) {
    SLUVColor* node = first;
    while (node != nullptr) {
        SLUVColor* next = node->m_pNext;
        delete node;
        node = next;
    }
    first = nullptr;
    last = nullptr;
}

// Appends a fresh node with the colour and pixel count of `source`.
void appendCopy(SLUVColor*& first, SLUVColor*& last, const SLUVColor& source) {
    SLUVColor* node = new SLUVColor;
    node->m_ulNumberOfPixels = source.m_ulNumberOfPixels;
    node->m_dL = source.m_dL;
    node->m_dU = source.m_dU;
    node->m_dV = source.m_dV;
    if (last == nullptr) {
        first = node;
    } else {
        last->m_pNext = node;
    }
    last = node;
}

// Two components closer than this count as one colour cluster.
constexpr double kNearDistance = 15.0;
// A component whose cluster holds more than this share of the pixels is dominant.
constexpr double kDominantShare = 0.2;
// Distance at which two colours count as entirely dissimilar.
constexpr double kDissimilarDistance = 267.0;

}  // namespace

CLUVColorModel::~CLUVColorModel() {
    releaseList(m_pFirstColor, m_pLastColor);
    releaseList(m_pFirstDominant, m_pLastDominant);
}

void CLUVColorModel::appendColor(std::uint64_t numberOfPixels, double l, double u, double v) {
    SLUVColor component;
    component.m_ulNumberOfPixels = numberOfPixels;
    component.m_dL = l;
    component.m_dU = u;
    component.m_dV = v;
    appendCopy(m_pFirstColor, m_pLastColor, component);
    m_ulNumberOfPixels += numberOfPixels;
}

void CLUVColorModel::updateDominantColors() {
    releaseList(m_pFirstDominant, m_pLastDominant);
    m_ulNumberOfDominantPixels = 0;

    if (m_pFirstColor != nullptr) {
        std::uint64_t total = 0;
        for (const SLUVColor* a = m_pFirstColor; a != nullptr; a = a->m_pNext) {
            total += a->m_ulNumberOfPixels;
        }
        for (const SLUVColor* a = m_pFirstColor; a != nullptr; a = a->m_pNext) {
            std::uint64_t near = 0;
            for (const SLUVColor* b = m_pFirstColor; b != nullptr; b = b->m_pNext) {
                if (colourDistance(*a, *b) < kNearDistance) {
                    near += b->m_ulNumberOfPixels;
                }
            }
            if (static_cast<double>(near) / static_cast<double>(total) > kDominantShare) {
                appendCopy(m_pFirstDominant, m_pLastDominant, *a);
                m_ulNumberOfDominantPixels += a->m_ulNumberOfPixels;
            }
        }
    }

    for (SLUVColor* d = m_pFirstDominant; d != nullptr; d = d->m_pNext) {
        d->m_dWeight = static_cast<double>(d->m_ulNumberOfPixels) /
                       static_cast<double>(m_ulNumberOfDominantPixels);
    }

    double similarity = 0.0;
    for (const SLUVColor* a = m_pFirstDominant; a != nullptr; a = a->m_pNext) {
        for (const SLUVColor* b = m_pFirstDominant; b != nullptr; b = b->m_pNext) {
            similarity += colourSimilarity(colourDistance(*a, *b)) * (a->m_dWeight * b->m_dWeight);
        }
    }
    m_dSelfSimilarity = similarity;

    // Without dominant colours this is 0 / 0: the not-a-number is kept on
    // purpose, the stage-2 cost relies on how it propagates.
    double chromaSum = 0.0;
    double pixelSum = 0.0;
    for (const SLUVColor* d = m_pFirstDominant; d != nullptr; d = d->m_pNext) {
        const double pixels = static_cast<double>(d->m_ulNumberOfPixels);
        chromaSum += pixels * std::sqrt(d->m_dU * d->m_dU + d->m_dV * d->m_dV);
        pixelSum += pixels;
    }
    m_dMeanChroma = chromaSum / pixelSum;
}

double colourDistance(const SLUVColor& a, const SLUVColor& b) {
    const double dl = a.m_dL - b.m_dL;
    const double du = a.m_dU - b.m_dU;
    const double dv = a.m_dV - b.m_dV;
    return std::sqrt(dl * dl + du * du + dv * dv);
}

// Written as a division by the negated distance, as the costs were tuned:
// the rounding of every similarity is part of the merge order.
double colourSimilarity(double distance) {
    return distance / -kDissimilarDistance + 1.0;
}
