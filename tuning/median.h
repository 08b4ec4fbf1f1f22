#ifndef BPTSEG_TUNING_MEDIAN_H
#define BPTSEG_TUNING_MEDIAN_H

// Median of `count` floats. Two values give their mean and one value itself,
// as they are; from three on, separators (values at or below -999999999.0)
// are left out. When nothing is left to take the median of (count 0 or
// negative, or only separators) the result is not-a-number.
double median(float* values, int count);

#endif
