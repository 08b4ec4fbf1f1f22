#include <cstdio>
#include <cstring>

#include "tuning/crsstmapping.h"
#include "tuning/tuning_file.h"

// Argument and file problems of these tools go to the standard error stream;
// nothing here raises.

void CRSSTMapping::calcStat4File(const char* path, unsigned int* counts) {
    if (path == nullptr || counts == nullptr) {
        std::fprintf(stderr, "\n\nERROR! calcStat4File(), input pointers are NULL!");
        return;
    }
    TuningFile file = openTuningFile(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! calcStat4File(), file %s could not be opened! ", path);
        return;
    }
    std::memset(counts, 0, sizeof(unsigned int) * SAMPLES);
    float value = 0.0f;
    while (std::fscanf(file.get(), "%f", &value) == 1) {
        if (value > TUNING_SEPARATOR_LIMIT) {
            ++counts[sampleOf(value)];
        }
    }
}

// Reads both files through without using the numbers and derives the scale
// from the range passed in, which stays as it is.
void CRSSTMapping::calcRange4File(const char* path1, const char* path2, float& min, float& max,
                                  float& scale) {
    if (path1 == nullptr || path2 == nullptr) {
        std::fprintf(stderr, "\n\nERROR! calcRange4File(), input pointers are NULL!");
        return;
    }
    TuningFile first = openTuningFile(path1, "r");
    if (first == nullptr) {
        std::fprintf(stderr, "\nERROR! calcRange4File(), file %s could not be opened! ", path1);
        return;
    }
    float value = 0.0f;
    while (std::fscanf(first.get(), "%f", &value) == 1) {
    }
    TuningFile second = openTuningFile(path2, "r");
    if (second != nullptr) {
        while (std::fscanf(second.get(), "%f", &value) == 1) {
        }
    }
    scale = static_cast<float>(SAMPLES - 1) / (max - min);
}

void CRSSTMapping::saveArrayUI(const char* path, unsigned int* values) {
    if (path == nullptr || values == nullptr) {
        std::fprintf(stderr, "\n\nERROR! saveArrayUI(), input pointers are NULL!");
        return;
    }
    TuningFile file = openTuningFile(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! saveStat(), file %s could not be opened! ", path);
        return;
    }
    for (int i = 0; i < SAMPLES; ++i) {
        std::fprintf(file.get(), "%f %d\n", sampleValue(i), static_cast<int>(values[i]));
    }
}

void CRSSTMapping::saveArrayF(const char* path, float* values) {
    if (path == nullptr || values == nullptr) {
        std::fprintf(stderr, "\n\nERROR! saveArrayF(), input pointers are NULL!");
        return;
    }
    TuningFile file = openTuningFile(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! saveStat(), file %s could not be opened! ", path);
        return;
    }
    for (int i = 0; i < SAMPLES; ++i) {
        std::fprintf(file.get(), "%f %f\n", sampleValue(i), values[i]);
    }
}

// Resamples the table at `steps` equal steps over the range, interpolating
// linearly between neighbouring samples. The walk also ends when the
// accumulated measure stops growing (a step of 0, a negative step, or one too
// small to change it), which would otherwise never reach the end.
void CRSSTMapping::saveArrayF(const char* path, float* values, int steps) {
    if (path == nullptr || values == nullptr) {
        std::fprintf(stderr, "\n\nERROR! saveArrayF(), input pointers are NULL!");
        return;
    }
    TuningFile file = openTuningFile(path, "w");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! saveStat(), file %s could not be opened! ", path);
        return;
    }
    const float step = (m_fMax - m_fMin) / static_cast<float>(steps);
    for (float v = m_fMin; v <= m_fMax;) {
        float y = 0.0f;
        if (v <= m_fMin) {
            y = values[0];
        } else if (v >= m_fMax) {
            y = values[SAMPLES - 1];
        } else {
            int k = sampleOf(v);
            if (k > SAMPLES - 2) {
                k = SAMPLES - 2;
            }
            const float xk = sampleValue(k);
            const float t = (v - xk) / (sampleValue(k + 1) - xk);
            y = static_cast<float>(values[k] * (1.0 - t) + static_cast<double>(t) * values[k + 1]);
        }
        std::fprintf(file.get(), "%f %f\n", v, y);
        const float next = v + step;
        if (!(next > v)) {
            break;
        }
        v = next;
    }
}
