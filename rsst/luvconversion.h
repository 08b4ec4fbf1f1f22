#ifndef BPTSEG_RSST_LUVCONVERSION_H
#define BPTSEG_RSST_LUVCONVERSION_H

// The one conversion of colours into CIE L*u*v* that the engine's input, the
// zones' mean colours of the query and the tools share. The decimal
// exponents and the order of every sum are part of the results: the
// engine's cost comparisons, and so the shape of the tree, depend on the
// exact doubles produced here.

struct LuvColour {
    double l;
    double u;
    double v;
};

// A channel value on 0..1 linearised by the pure power law (exponent
// 2.22222222, not a piecewise curve).
double linearChannel(double value);

// The linearisation of every byte value c, that is linearChannel(c / 255.0),
// computed once for the process.
const double* linearByteTable();

// CIE L*u*v* of linearised channels, with the fixed white point
// u'n = 0.197839, v'n = 0.468342; black (Y = 0) is (0, 0, 0).
LuvColour luvOfLinear(double r, double g, double b);

// L*u*v* of an 8-bit colour, with the table of linearByteTable().
inline LuvColour luvOfBytes(const double* linear, unsigned char r, unsigned char g,
                            unsigned char b) {
    return luvOfLinear(linear[r], linear[g], linear[b]);
}

#endif
