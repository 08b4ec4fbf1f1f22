#ifndef BPTSEG_TUNING_LUV2RGB_H
#define BPTSEG_TUNING_LUV2RGB_H

struct Rgb8 {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
};

// The 8-bit display colour of an L*u*v* colour (D65 white, gamma 0.45), as the
// diagnostic pictures draw it. L* = 0 is black.
Rgb8 luvToRgb8(double l, double u, double v);

#endif
