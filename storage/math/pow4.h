#ifndef BPTSEG_STORAGE_MATH_POW4_H
#define BPTSEG_STORAGE_MATH_POW4_H

namespace bptseg {
namespace math {

// x^4 correctly rounded (to nearest, ties to even) for every double x,
// subnormal and overflowing results included; NaN for NaN.
double pow4(double x);

namespace detail {

// The exact path alone: x^4 of the integer significand, rounded bit for bit.
// The fast path falls back to it; the tests compare the two.
double pow4Exact(double x);

}  // namespace detail

}  // namespace math
}  // namespace bptseg

#endif
