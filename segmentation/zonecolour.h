#ifndef BPTSEG_SEGMENTATION_ZONECOLOUR_H
#define BPTSEG_SEGMENTATION_ZONECOLOUR_H

#include "rsst/luvconversion.h"

// The L*u*v* of a zone: the engine's input conversion applied to the
// truncated mean of each channel (the sums over the zone's pixels).
inline LuvColour luvOfZoneMean(double red, double green, double blue, int pixels) {
    const double* const linear = linearByteTable();
    return luvOfLinear(linear[static_cast<int>(red / pixels)],
                       linear[static_cast<int>(green / pixels)],
                       linear[static_cast<int>(blue / pixels)]);
}

#endif
