#include "tuning/crsstmapping.h"

#include <cstring>

void CRSSTMapping::setRange(float min, float max) {
    m_fMin = min;
    m_fMax = max;
    m_fScale = static_cast<float>(SAMPLES - 1) / (max - min);
}

void CRSSTMapping::init(float min, float max, float* doubt, float* merge, float* dontMerge) {
    setRange(min, max);
    std::memcpy(m_fDoubt, doubt, sizeof m_fDoubt);
    std::memcpy(m_fMerge, merge, sizeof m_fMerge);
    std::memcpy(m_fDontMerge, dontMerge, sizeof m_fDontMerge);
}

float CRSSTMapping::sampleValue(int i) const {
    return static_cast<float>(i) / m_fScale + m_fMin;
}

int CRSSTMapping::sampleOf(float value) const {
    const float position = (value - m_fMin) * m_fScale;
    // Written as negated comparisons so that a not-a-number lands in sample 0
    // instead of reaching an undefined conversion.
    if (!(position >= 0.0f)) {
        return 0;
    }
    if (!(position < static_cast<float>(SAMPLES - 1))) {
        return SAMPLES - 1;
    }
    return static_cast<int>(position);
}

// A sample with ten examples or fewer stays all doubt; otherwise the larger
// class takes its share as belief and the rest is doubt (ties go to
// do-not-merge).
void CRSSTMapping::computeTBM() {
    for (int i = 0; i < SAMPLES; ++i) {
        const unsigned int merge = m_uiMergeCount[i];
        const unsigned int dontMerge = m_uiDontMergeCount[i];
        const unsigned int n = merge + dontMerge;
        if (n <= 10) {
            m_fDoubt[i] = 1.0f;
            m_fMerge[i] = 0.0f;
            m_fDontMerge[i] = 0.0f;
        } else if (merge > dontMerge) {
            m_fDontMerge[i] = 0.0f;
            m_fMerge[i] = static_cast<float>(merge) / static_cast<float>(n);
            m_fDoubt[i] = 1.0f - m_fMerge[i];
        } else {
            m_fMerge[i] = 0.0f;
            m_fDontMerge[i] = static_cast<float>(dontMerge) / static_cast<float>(n);
            m_fDoubt[i] = 1.0f - m_fDontMerge[i];
        }
    }
    saveArrayF("log_doubt.txt", m_fDoubt);
    saveArrayF("log_merge.txt", m_fMerge);
    saveArrayF("log_dontmerge.txt", m_fDontMerge);
}
