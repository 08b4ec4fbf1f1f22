#ifndef BPTSEG_BENCH_SEGMENT_PHASES_H
#define BPTSEG_BENCH_SEGMENT_PHASES_H

#include "png_image.h"

class CSemiAutImgSeg;

// The steps of one scribble query, as the facade and the segmentation object
// run them, timed one by one: the facade's translation of scribble bytes into
// labels, the steps of the road of block trees (see queryStepObserver), the
// translation of decisions into mask bytes.
constexpr int kQueryStepCount = 12;
extern const char* const kQuerySteps[kQueryStepCount];

// Runs `queries` queries with `scribbles` step by step on a segmentation
// object whose hierarchy is built and stores the median milliseconds of each
// step; `oneThread`, if given, receives the same with the pool at one thread.
void measureQuerySteps(CSemiAutImgSeg& seg, const PngImage& scribbles, int queries, double* ms,
                       double* oneThread = nullptr);

#endif
