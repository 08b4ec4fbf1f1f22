#ifndef BPTSEG_SEGMENTATION_ZONECOLOUR_H
#define BPTSEG_SEGMENTATION_ZONECOLOUR_H

#include "rsst/luvconversion.h"

// The truncated mean of each channel of a zone, from the sums over its
// pixels (as doubles, as the zone records hold them).
inline E_RgbPel zoneMeanBytes(double red, double green, double blue, int pixels) {
    E_RgbPel mean;
    mean.r = static_cast<unsigned char>(static_cast<int>(red / pixels));
    mean.g = static_cast<unsigned char>(static_cast<int>(green / pixels));
    mean.b = static_cast<unsigned char>(static_cast<int>(blue / pixels));
    return mean;
}

// The L*u*v* of a zone: the engine's input conversion applied to its mean
// bytes.
inline LuvColour luvOfZoneMean(double red, double green, double blue, int pixels) {
    const E_RgbPel mean = zoneMeanBytes(red, green, blue, pixels);
    return luvOfBytes(linearByteTable(), mean.r, mean.g, mean.b);
}

#endif
