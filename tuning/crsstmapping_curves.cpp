#include <cstdio>

#include "tuning/crsstmapping.h"

// The parametric mappings. Every member sets the range first. Slopes are
// computed in double and rounded to float; the masses themselves are float.

namespace {

float clamp01(float value) {
    if (value < 0.0f) {
        return 0.0f;
    }
    if (value > 1.0f) {
        return 1.0f;
    }
    return value;
}

float slope(double value) {
    return static_cast<float>(value);
}

}  // namespace

// Doubt is a tent 1 - slope * |x - peak| that never falls below the floor c;
// the rest goes to merge on one side of the peak and to do-not-merge on the
// other (merge on the left with flag true). At the peak both are 0.
void CRSSTMapping::fillTent(float c, float peak, float leftSlope, float rightSlope, bool flag) {
    for (int i = 0; i < SAMPLES; ++i) {
        const float x = sampleValue(i);
        const float t = x < peak ? 1.0f + (x - peak) * leftSlope : 1.0f - (x - peak) * rightSlope;
        const float doubt = t < c ? c : (t > 1.0f ? 1.0f : t);
        const float rest = clamp01(1.0f - doubt);
        const float below = x < peak ? rest : 0.0f;
        const float above = x > peak ? rest : 0.0f;
        m_fDoubt[i] = doubt;
        m_fMerge[i] = flag ? below : above;
        m_fDontMerge[i] = flag ? above : below;
    }
}

void CRSSTMapping::init3(float min, float max, float c, float d, float e, bool flag) {
    setRange(min, max);
    fillTent(c, d, e, e, flag);
}

// The tent reaches the floor c at d - e/2 and d + e/2.
void CRSSTMapping::init1(float min, float max, float c, float d, float e, bool flag) {
    setRange(min, max);
    const float s = slope(2.0 * (1.0 - c) / e);
    fillTent(c, d, s, s, flag);
}

// As init1, with the right side eight times flatter.
void CRSSTMapping::initColor(float min, float max, float c, float d, float e, bool flag) {
    setRange(min, max);
    fillTent(c, d, slope(2.0 * (1.0 - c) / e), slope(2.0 * (1.0 - c) / (8.0 * e)), flag);
}

// Peak at thr; the tent reaches the floor at 0 and at d.
void CRSSTMapping::init2(float min, float max, float c, float thr, float d, bool flag) {
    setRange(min, max);
    std::fprintf(stderr, "\nTHR=%f", thr);
    fillTent(c, thr, slope((1.0 - c) / thr), slope((1.0 - c) / (static_cast<double>(d) - thr)),
             flag);
}

// Peak halfway between d and e; f pulls the ends where the floor is reached
// towards the peak (f = 0: the floor at d and e).
void CRSSTMapping::init_avg(float min, float max, float c, float d, float e, float f, bool flag) {
    setRange(min, max);
    const float thr = (d + e) * 0.5f;
    std::fprintf(stderr, "\nTHR=%f", thr);
    const double a = (static_cast<double>(thr) - d) * f + d;
    const double b = e - (static_cast<double>(e) - thr) * f;
    fillTent(c, thr, slope((1.0 - c) / (thr - a)), slope((1.0 - c) / (b - thr)), flag);
}

// A tent without floor through 0 at a and e, peak 1 at p; merge below p,
// do-not-merge above; then all three masses are pulled towards full doubt
// by the factor f, keeping their sum at 1.
void CRSSTMapping::init_final(float min, float max, float a, float p, float e, float f) {
    setRange(min, max);
    for (int i = 0; i < SAMPLES; ++i) {
        const float x = sampleValue(i);
        const float t = x < p ? 1.0f + (x - p) / (p - a) : 1.0f - (x - p) / (e - p);
        const float doubt = clamp01(t);
        const float rest = clamp01(1.0f - doubt);
        const float merge = x < p ? rest : 0.0f;
        const float dontMerge = x > p ? rest : 0.0f;
        m_fMerge[i] = merge * f;
        m_fDontMerge[i] = dontMerge * f;
        m_fDoubt[i] = (doubt - 1.0f) * f + 1.0f;
    }
}

// Constant doubt c; the rest moves from merge to do-not-merge along a ramp of
// width e centred on d (flag true; flag false the other way round).
void CRSSTMapping::init(float min, float max, float c, float d, float e, bool flag) {
    setRange(min, max);
    const float s = slope(1.0 / e);
    const float rest = 1.0f - c;
    for (int i = 0; i < SAMPLES; ++i) {
        const float g = clamp01((sampleValue(i) - d) * s + 0.5f);
        m_fDoubt[i] = c;
        m_fMerge[i] = flag ? (1.0f - g) * rest : g * rest;
        m_fDontMerge[i] = flag ? g * rest : (1.0f - g) * rest;
    }
}

// Constant doubt c; a ramp in two pieces that reaches its middle at thr and
// its end at d.
void CRSSTMapping::initColor1(float min, float max, float c, float thr, float d, bool flag) {
    setRange(min, max);
    std::fprintf(stderr, "\nTHR=%f", thr);
    const float h = (1.0f - c) * 0.5f;
    const float left = slope(static_cast<double>(h) / thr);
    const float right = slope(static_cast<double>(h) / (static_cast<double>(d) - thr));
    const float rest = 1.0f - c;
    for (int i = 0; i < SAMPLES; ++i) {
        const float x = sampleValue(i);
        const float q = x < thr ? clamp01(x * left) : clamp01((x - thr) * right + 0.5f);
        m_fDoubt[i] = c;
        m_fMerge[i] = flag ? q * rest : (1.0f - q) * rest;
        m_fDontMerge[i] = flag ? (1.0f - q) * rest : q * rest;
    }
}
