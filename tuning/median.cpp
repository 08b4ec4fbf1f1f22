/*
 * Takes the median from a sorted, filtered copy, so the caller's array keeps its order; counts
 * below three return before anything is allocated.
 */
#include "tuning/median.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "tuning/tuning_file.h"

double median(float* values, int count) {
    if (values == nullptr) {
        std::fprintf(stderr, "median(), Null pointer!");
        return 0.0;
    }
    if (count == 2) {
        const float sum = values[0] + values[1];
        return sum * 0.5f;
    }
    if (count == 1) {
        return values[0];
    }
    // A negative count must not reach the size_t cast below, where it would turn into a huge size.
    if (count <= 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    TuningFloats copy(static_cast<float*>(std::malloc(sizeof(float) * static_cast<size_t>(count))));
    if (copy == nullptr) {
        MemoryErrorMsg("median(), Memory allocation error!");
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        // Not-a-number fails this comparison too and is dropped, which std::sort needs for a
        // consistent order.
        if (values[i] > TUNING_SEPARATOR_LIMIT) {
            copy[n++] = values[i];
        }
    }
    if (n == 0) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(copy.get(), copy.get() + n);
    // With n = 5 this is index 2; n = 4 averages indices 1 and 2 below.
    if (n % 2 == 1) {
        return copy[(n - 1) / 2];
    }
    const float sum = copy[n / 2 - 1] + copy[n / 2];
    return sum * 0.5f;
}
