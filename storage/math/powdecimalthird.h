#ifndef BPTSEG_STORAGE_MATH_POWDECIMALTHIRD_H
#define BPTSEG_STORAGE_MATH_POWDECIMALTHIRD_H

#include <cstddef>

#include "storage/math/doubledouble.h"

namespace bptseg {
namespace math {

// The exponent of the engine's lightness: the double nearest 0.33333333
// (0x1.5555551c112dap-2), a little below 1/3, so that this is not a cube root.
constexpr double kDecimalThird = 0.33333333;

// x^kDecimalThird correctly rounded (to nearest) for every x >= 0 and +inf;
// NaN for a negative x or NaN.
double powDecimalThird(double x);

// powDecimalThird of n inputs, the same results, about twice as fast: the
// fast path runs on pairs of doubles.
void powDecimalThirdBatch(const double* x, double* result, std::size_t n);

namespace detail {

// The fast path: value * 2^scale approximates x^kDecimalThird with a
// relative error below relativeError, for a positive finite x.
struct ThirdApproximation {
    DoubleDouble value;
    double relativeError;
    int scale;
};
ThirdApproximation approximateDecimalThird(double x);

// The accurate path: whether x^kDecimalThird lies above (+1) or below (-1)
// the midpoint between the positive normal double `below` and the next
// double up, decided with exact integer arithmetic and a double-double
// logarithm; 0 when the two are too close to tell (never on the inputs the
// engine forms, see the tests).
int compareDecimalThirdToMidpoint(double x, double below);

}  // namespace detail

}  // namespace math
}  // namespace bptseg

#endif
