#include <cmath>
#include <cstdio>

#include "rsst/m_rsst.h"
#include "tuning/tuning_file.h"

// Tools for text files of numbers: the separator between examples and a
// histogram around the mean.

namespace {

constexpr int kBins = 1000;
constexpr double kCentreBin = 500.0;
// Bins per standard deviation.
constexpr double kBinsPerDeviation = 6.25;

const char* printable(const char* path) {
    return path == nullptr ? "(null)" : path;
}

}  // namespace

void M_RSST::addSeparator(const char* path) {
    if (path == nullptr) {
        std::fprintf(stderr, "\n\nERROR! addSeparator(), input pointers are NULL!");
        return;
    }
    TuningFile file = openTuningFile(path, "a");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! addSeparator(), file %s could not be opened! ", path);
        return;
    }
    std::fprintf(file.get(), "%f\n", TUNING_SEPARATOR);
}

// Mean, standard deviation and a histogram of 1000 bins of 1/6.25 deviation
// each, centred on the mean; bins holding more than one value are written.
void M_RSST::calcStat(const char* inPath, const char* outPath) {
    TuningFile in = openTuningFile(inPath, "r");
    int n = 0;
    float sum = 0.0f;
    float value = 0.0f;
    if (in != nullptr) {
        while (std::fscanf(in.get(), "%f", &value) == 1) {
            sum += value;
            ++n;
        }
    }
    const float mean = sum / static_cast<float>(n);
    std::fprintf(stderr, "\n\nAVERAGE from %s: %f, number of links=%d", printable(inPath), mean, n);

    float squares = 0.0f;
    if (in != nullptr) {
        std::rewind(in.get());
        while (std::fscanf(in.get(), "%f", &value) == 1) {
            squares += (mean - value) * (mean - value);
        }
    }
    const float deviation = static_cast<float>(std::sqrt(squares / static_cast<float>(n)));
    std::fprintf(stderr, "\nSTDVAR from %s: %f", printable(inPath), deviation);

    int bins[kBins] = {};
    if (in != nullptr) {
        std::rewind(in.get());
        while (std::fscanf(in.get(), "%f", &value) == 1) {
            const double position = (value - mean) * (kBinsPerDeviation / deviation) + kCentreBin;
            // A not-a-number position (all values equal) is out of range too.
            if (!(position > -1.0 && position < static_cast<double>(kBins))) {
                std::fprintf(stderr, "ERROR in calcStat()!");
                return;
            }
            ++bins[static_cast<int>(position)];
        }
    }

    TuningFile out = openTuningFile(outPath, "w");
    if (out == nullptr) {
        return;
    }
    for (int i = 0; i < kBins; ++i) {
        if (bins[i] > 1) {
            std::fprintf(out.get(), "%f %d\n",
                         (i - kCentreBin) * (deviation / kBinsPerDeviation) + mean, bins[i]);
        }
    }
}
