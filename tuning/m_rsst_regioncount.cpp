#include <cmath>
#include <cstdio>

#include "rsst/m_rsst.h"
#include "tuning/tuning_file.h"

// Two searches for a best number of regions, from the statistics that stage 2
// records per number of regions left (entries 2 to 99).

namespace {

constexpr int kFirstCount = 2;
constexpr int kLastCount = 99;
constexpr float kStartMax = -1000000000.0f;
constexpr float kStartMin = 1000000000.0f;

// Writes "count value" lines for the counts 2 to 99; skipped when the file
// cannot be created.
template <class Value>
void writeCountLog(const char* path, Value value) {
    TuningFile file = openTuningFile(path, "w");
    if (file == nullptr) {
        return;
    }
    for (int i = kFirstCount; i <= kLastCount; ++i) {
        std::fprintf(file.get(), "%d %f\n", i, static_cast<double>(value(i)));
    }
}

}  // namespace

// Normalises the colour variation and the link contrast to the same range and
// picks, among 2 to 29 regions, the count where the variation is lowest
// against the contrast.
int M_RSST::findOptimalNumberOfReg3() {
    float colorVarMax = kStartMax;
    float colorVarMin = kStartMin;
    float contrastMax = kStartMax;
    float contrastMin = kStartMin;
    for (int i = kFirstCount; i <= kLastCount; ++i) {
        if (m_dStatColVariat[i] > colorVarMax) {
            colorVarMax = static_cast<float>(m_dStatColVariat[i]);
        }
        if (m_dStatColVariat[i] < colorVarMin) {
            colorVarMin = static_cast<float>(m_dStatColVariat[i]);
        }
        if (m_dStatContrast[i] > contrastMax) {
            contrastMax = static_cast<float>(m_dStatContrast[i]);
        }
        if (m_dStatContrast[i] < contrastMin) {
            contrastMin = static_cast<float>(m_dStatContrast[i]);
        }
    }
    std::fprintf(stderr, "\n l_ColorVarMax=%f, l_ContrastMax=%f", colorVarMax, contrastMax);

    const float scale = contrastMax == contrastMin
                            ? 1.0f
                            : (colorVarMax - colorVarMin) / (contrastMax - contrastMin);
    for (int i = kFirstCount; i <= kLastCount; ++i) {
        m_dStatColVariat[i] -= colorVarMin;
        m_dStatContrast[i] = (m_dStatContrast[i] - contrastMin) * scale;
    }
    writeCountLog("log_ColorVar.txt", [&](int i) { return m_dStatColVariat[i]; });
    writeCountLog("log_ColorContrast.txt", [&](int i) { return m_dStatContrast[i]; });

    float combined[INITREGNUM + 1] = {};
    for (int i = kFirstCount; i <= kLastCount; ++i) {
        combined[i] = static_cast<float>(m_dStatColVariat[i] - 0.6 * m_dStatContrast[i]);
    }
    writeCountLog("log_CombinedCost.txt", [&](int i) { return combined[i]; });

    int best = kFirstCount;
    float bestCombined = kStartMin;
    for (int i = kFirstCount; i <= 29; ++i) {
        if (combined[i] < bestCombined) {
            bestCombined = combined[i];
            best = i;
        }
    }
    return best;
}

// The knee of the cumulative merge cost: the count farthest from the chord
// that runs from the cost at 2 regions down to 0 at 499.
int M_RSST::findOptimalNumberOfReg4() {
    // cum[i] = cost of all merges from 99 regions down to i; cum[100], the
    // empty sum, is 0 and serves as the floor of the perpendicular below.
    double cum[INITREGNUM + 1] = {};
    double running = 0.0;
    for (int i = kLastCount; i >= kFirstCount; --i) {
        running += m_dStatMinCost[i];
        cum[i] = running;
    }
    cum[kLastCount + 1] = 0.0;
    writeCountLog("costs.txt", [&](int i) { return cum[i]; });

    const double a = (0.0 - cum[kFirstCount]) / 497.0;
    const double b = cum[kFirstCount] + a * -2.0;
    writeCountLog("line.txt", [&](int i) { return a * i + b; });

    const double c = -1.0 / a;
    int answer = kFirstCount;
    double farthest = -1000000000.0;
    for (int i = kFirstCount; i <= kLastCount; ++i) {
        const double t = (cum[i] - c * i - b) / (a - c);
        const double distance =
            std::sqrt((t - i) * (t - i) + ((t * a + b) - cum[i]) * ((t * a + b) - cum[i]));
        if (distance > farthest) {
            farthest = distance;
            answer = i;
        }
    }

    const double d = cum[answer] - answer * c;
    const double floor = cum[kLastCount + 1];
    TuningFile file = openTuningFile("linep.txt", "w");
    if (file != nullptr) {
        for (int e = kFirstCount; e <= kLastCount; ++e) {
            const double f = c * e + d;
            if (a * e + b > f && f > floor) {
                std::fprintf(file.get(), "%d %f\n", e, f);
            }
        }
    }
    return answer;
}
