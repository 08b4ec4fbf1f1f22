#ifndef BPTSEG_RSST_LUVCONVERSION_H
#define BPTSEG_RSST_LUVCONVERSION_H

// The one conversion of colours into CIE L*u*v* that the engine's input, the
// zones' mean colours of the query and the tools share. The decimal
// exponents and the order of every sum are part of the results: the
// engine's cost comparisons, and so the shape of the tree, depend on the
// exact doubles produced here.

#include <cstddef>

#include "storage/colormodel.h"

struct LuvColour {
    double l;
    double u;
    double v;
};

// The linearisation of every byte value c by the pure power law (exponent
// 2.22222222, not a piecewise curve): (c / 255.0)^2.22222222, correctly
// rounded.
const double* linearByteTable();

// CIE L*u*v* of linearised channels, with the fixed white point
// u'n = 0.197839, v'n = 0.468342; black (Y = 0) is (0, 0, 0). The lightness
// takes Y^0.33333333 correctly rounded, so that every platform gets the same
// bits.
LuvColour luvOfLinear(double r, double g, double b);

// L*u*v* of an 8-bit colour, with the table of linearByteTable().
inline LuvColour luvOfBytes(const double* linear, unsigned char r, unsigned char g,
                            unsigned char b) {
    return luvOfLinear(linear[r], linear[g], linear[b]);
}

// luvOfBytes of n colours, the same values, faster: the lightness powers are
// computed in batches.
void luvOfByteRun(const double* linear, const E_RgbPel* pels, std::size_t n, LuvColour* out);

#endif
