#ifndef BPTSEG_BENCH_SLOW_REGIME_H
#define BPTSEG_BENCH_SLOW_REGIME_H

#include <string>
#include <vector>

#include "png_image.h"

// The content on which the exact build is slow, made from a clean photograph
// (8-bit RGB) by the benchmark itself: long runs of exactly equal colours
// beside noise. The noise is Gaussian from a fixed seed (mt19937 and a
// Box-Muller transform, both fixed by their definitions), so every run sees
// the same pixels.
struct SlowRegimeImage {
    std::string kind;
    PngImage image;
};

// "flat": one colour everywhere.
// "shadows": the darkest 19 % of the pixels crushed to black, noise sigma 2.
// "highlights": the upper half blown to white, noise sigma 2.
// "dark": a dark background (the pixels outside a centred ellipse), noise sigma 2.
std::vector<SlowRegimeImage> slowRegimeSet(const PngImage& clean);

#endif
