#ifndef BPTSEG_BENCH_RESAMPLE_H
#define BPTSEG_BENCH_RESAMPLE_H

#include "png_image.h"

// Scales an image by `factor` in each direction: bilinear for photographs,
// nearest neighbour for scribble maps (whose codes must not be blended).
PngImage resampleBilinear(const PngImage& in, double factor);
PngImage resampleNearest(const PngImage& in, double factor);

#endif
