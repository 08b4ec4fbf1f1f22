#ifndef BPTSEG_STORAGE_PELRULES_H
#define BPTSEG_STORAGE_PELRULES_H

#include "storage/colormodel.h"

// The two rules that turn a computed value into an 8-bit component, and the
// single-pel conversions built on them. Shared by the pel reads and writes of
// S_CImageStorage and by its whole-storage conversions.

// Halves round down: 12.5 gives 12, 12.51 gives 13; negatives give 0.
unsigned char roundingRule(double value);
// Truncation into 0..255: 254.9 gives 254.
unsigned char clampingRule(double value);

E_YuvPel rgbToYuv(unsigned char r, unsigned char g, unsigned char b);
E_HsvPel rgbToHsv(unsigned char r, unsigned char g, unsigned char b);
void yuvToRgb(const E_YuvPel& pel, unsigned char& r, unsigned char& g, unsigned char& b);
// False (outputs untouched) only for a hue above 360.
bool hsvToRgb(const E_HsvPel& pel, unsigned char& r, unsigned char& g, unsigned char& b);

#endif
