/*
 * Reduces text files of numbers to medians and to typical extremes per example, reporting progress
 * and problems on stderr. Numbers at or below TUNING_SEPARATOR_LIMIT are separators rather than
 * data, and reading stops at the first token that is not a number. The path overload of median and
 * avgMinMax both finish in the array overload of median, which filters separators once more and
 * sorts a private copy, so the caller's array keeps its order.
 */
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "tuning/crsstmapping.h"
#include "tuning/tuning_file.h"

namespace {

// The slots come uninitialised from malloc, so a caller may read only those it has written.
TuningFloats allocateFloats(int count) {
    // At least one slot, so that an empty list is not mistaken for a failure.
    const size_t slots = count > 0 ? static_cast<size_t>(count) : 1;
    TuningFloats block(static_cast<float*>(std::malloc(sizeof(float) * slots)));
    if (block == nullptr) {
        MemoryErrorMsg("median(), Memory allocation error!");
    }
    return block;
}

}  // namespace

// Median of the values that are not separators; fewer than three values in
// all, or none left after the separators, give 0.
double CRSSTMapping::median(float* values, int count) {
    if (values == nullptr) {
        std::fprintf(stderr, "\nWARNING: %s", "median(), Null pointer!");
        return 0.0;
    }
    if (count < 3) {
        std::fprintf(stderr, "\nWARNING: %s", "median(), The Array has less than three elements!");
        return 0.0;
    }
    // Sized for the case in which no value is a separator; n then counts the slots really filled.
    TuningFloats copy = allocateFloats(count);
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // A not-a-number fails this comparison too and is dropped, which std::sort needs for a
        // consistent order.
        if (values[i] > TUNING_SEPARATOR_LIMIT) {
            copy[n++] = values[i];
        }
    }
    if (n == 0) {
        return 0.0;
    }
    std::sort(copy.get(), copy.get() + n);
    // For n = 5 the middle is copy[2]; for n = 4 the result is the mean of copy[1] and copy[2].
    if (n % 2 == 1) {
        return copy[(n - 1) / 2];
    }
    const float sum = copy[n / 2 - 1] + copy[n / 2];
    return sum * 0.5f;
}

// The file holds examples, each ended by a separator. Every example is
// counted and reported; the extremes of the first MAX_EXAMPLES are kept for
// the averages and medians, later ones are not stored.
void CRSSTMapping::avgMinMax(const char* path, float& avgMin, float& medMin, float& avgMax,
                             float& medMax) {
    if (path == nullptr) {
        std::fprintf(stderr, "\n\nERROR! avgMinMax(), input pointers are NULL!");
        return;
    }
    TuningFile file = openTuningFile(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! avgMinMax(), file %s could not be opened! ", path);
        return;
    }
    std::fprintf(stderr, "\n\nAVGMINMAX for %s", path);

    // An example without values keeps these starting extremes, 1e9 as its minimum and -1e9 as its
    // maximum.
    static constexpr float kStartMin = 1000000000.0f;
    static constexpr float kStartMax = -1000000000.0f;
    float mins[MAX_EXAMPLES];
    float maxs[MAX_EXAMPLES];
    int examples = 0;
    float smallest = kStartMin;
    float largest = kStartMax;
    float value = 0.0f;
    while (std::fscanf(file.get(), "%f", &value) == 1) {
        if (value > TUNING_SEPARATOR_LIMIT) {
            smallest = std::min(smallest, value);
            largest = std::max(largest, value);
            continue;
        }
        // Extremes are committed only when a separator arrives: 3, 1, 2 and a separator give min 1
        // and max 3. Numbers after the last separator belong to no example.
        std::fprintf(stderr, "\nmin[%d]=%f, max[%d]=%f", examples, smallest, examples, largest);
        if (examples < MAX_EXAMPLES) {
            mins[examples] = smallest;
            maxs[examples] = largest;
        }
        ++examples;
        smallest = kStartMin;
        largest = kStartMax;
    }
    std::fprintf(stderr, "\n\nnumberOfExamples=%d", examples);

    const int stored = std::min(examples, MAX_EXAMPLES);
    double sumMin = 0.0;
    double sumMax = 0.0;
    int valid = 0;
    for (int k = 0; k < stored; ++k) {
        // A pair counts only if both extremes pass, so the two averages share one divisor.
        if (mins[k] > TUNING_SEPARATOR_LIMIT && maxs[k] > TUNING_SEPARATOR_LIMIT) {
            sumMin += mins[k];
            sumMax += maxs[k];
            ++valid;
        }
    }
    avgMin = static_cast<float>(sumMin / valid);
    avgMax = static_cast<float>(sumMax / valid);
    // With fewer than three stored examples both medians are 0, while the averages still use those
    // examples.
    medMin = static_cast<float>(median(mins, stored));
    medMax = static_cast<float>(median(maxs, stored));
    std::fprintf(stderr, "\navg_min=%f, avg_max=%f", avgMin, avgMax);
    std::fprintf(stderr, "\nmed_min=%f, med_max=%f", medMin, medMax);
}

// Reads the file twice: the first pass counts the data to size the block, the second fills it.
double CRSSTMapping::median(const char* path) {
    if (path == nullptr) {
        std::fprintf(stderr, "\n\nERROR! median(), input pointers are NULL!");
        return 0.0;
    }
    TuningFile file = openTuningFile(path, "r");
    if (file == nullptr) {
        std::fprintf(stderr, "\nERROR! median(), file %s could not be opened! ", path);
        return 0.0;
    }
    int count = 0;
    float value = 0.0f;
    while (std::fscanf(file.get(), "%f", &value) == 1) {
        if (value > TUNING_SEPARATOR_LIMIT) {
            ++count;
        }
    }
    std::fprintf(stderr, "\nFILE %s, Number of valid elements %d", path, count);
    TuningFloats values = allocateFloats(count);

    // Besides going back to the start, rewind clears the end-of-file state left by the first pass.
    std::rewind(file.get());
    int stored = 0;
    while (std::fscanf(file.get(), "%f", &value) == 1) {
        if (value <= TUNING_SEPARATOR_LIMIT) {
            continue;
        }
        // Keeps writes inside the block should the second pass yield more values than the first
        // counted; the surplus is reported and dropped.
        if (stored < count) {
            values[stored++] = value;
        } else {
            std::fprintf(stderr, "ERROR!, median(), exceeded index!");
        }
    }
    // Fewer than three data values in the file give 0 here, by the array overload's rule.
    const double result = median(values.get(), stored);
    std::fprintf(stderr, "\nFILE %s, l_median %f", path, result);
    return result;
}
