#ifndef BPTSEG_TOOLS_TUNE_TUNE_RUN_H
#define BPTSEG_TOOLS_TUNE_TUNE_RUN_H

#include <cstdio>

#include "input_image.h"
#include "tree/cbinarytree.h"

// What one run of the engine reports for tuning.
struct TuneReport {
    int processedWidth = 0;  // engine extents: rows and columns cut to even
    int processedHeight = 0;
    unsigned int stage2Regions = 0;  // regions left by stage 1
    double medianContrast = 0.0;     // at the start of stage 2
    double psnr = 0.0;               // at the start of stage 2
    int optimalRegions3 = 0;         // colour variation against contrast
    int optimalRegions4 = 0;         // knee of the cumulative merge cost
};

// Runs the engine on the image as the segmentation object does (the image row
// as the storage's first coordinate) and, in the current directory, writes
// "contours.ppm" and "shades.ppm" at the start of stage 2 and the
// merge-statistics logs after it. The finished tree is left in `tree`.
// Returns false, after the engine's warning, for an image with a side of 4 or
// less.
bool runTuning(const RgbImage& image, CBinaryTree& tree, TuneReport& report);

// The tree as text, one line per node in index order:
// "index left right parent row column".
void writeTreeText(const CBinaryTree& tree, std::FILE* out);

#endif
