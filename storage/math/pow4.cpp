#include "storage/math/pow4.h"

#include "storage/math/binaryexponent.h"
#include "storage/math/doubledouble.h"
#include "storage/math/wideunsigned.h"

namespace bptseg {
namespace math {

namespace {

// The fast path stays clear of underflow and overflow in every partial
// product on 2^-200 <= |x| <= 2^200.
constexpr double kFastLow = 6.223015277861142e-61;    // 2^-200
constexpr double kFastHigh = 1.6069380442589903e+60;  // 2^200

// Bound of the fast path's error relative to its result: 2^-101 (the
// derivation below gives 2^-103; the factor of 4 also covers the rounding of
// the bounds themselves in the test).
constexpr double kFastErrorBound = 3.944304526105059e-31;  // 2^-101

}  // namespace

// x^2 = s exactly (Dekker), and x^4 = s.hi^2 + 2 s.hi s.lo + s.lo^2 with the
// first two products exact again. With V = x^4 and u = 2^-53:
// |p.lo| <= u V, |2 q.hi| <= 2u V, |2 q.lo| <= 2u^2 V, s.lo^2 <= u^2 V, so the
// sum of the small terms carries at most 3u^2 V of rounding from t and as much
// from tail, hence under 2^-103 V in all (fastTwoSum is exact). The result
// hi + lo is then the correct rounding unless a midpoint between doubles
// lies within that bound, which the two rounded sums below detect; exact
// midpoints (x of at most 14 significant bits can have them) always go to
// the exact path.
double pow4(double x) {
    const double a = x < 0.0 ? -x : x;
    if (!(a >= kFastLow && a <= kFastHigh)) {
        if (a != a) {
            return x + x;
        }
        return detail::pow4Exact(a);
    }
    const DoubleDouble s = twoProduct(a, a);
    const DoubleDouble p = twoProduct(s.hi, s.hi);
    const DoubleDouble q = twoProduct(s.hi, s.lo);
    const double t = p.lo + 2.0 * q.hi;
    const double tail = 2.0 * q.lo + s.lo * s.lo;
    const DoubleDouble r = fastTwoSum(p.hi, t + tail);
    const double err = kFastErrorBound * r.hi;
    if (r.hi + (r.lo + err) == r.hi + (r.lo - err)) {
        return r.hi + r.lo;
    }
    return detail::pow4Exact(a);
}

namespace detail {

double pow4Exact(double x) {
    const double a = x < 0.0 ? -x : x;
    if (a == 0.0 || a - a != 0.0) {
        return a * a * a * a;  // zero or infinity, exactly
    }
    const BinaryParts parts = binaryPartsOf(a);
    const WideUnsigned m = WideUnsigned::of(parts.significand);
    const WideUnsigned m2 = m * m;
    const WideUnsigned m4 = m2 * m2;
    const int exponent = 4 * parts.exponent;  // x^4 = m4 * 2^exponent
    const int length = m4.bitLength();
    // Keep 53 bits, or fewer where the result is subnormal (weights below
    // 2^-1074 do not exist).
    int drop = length - 53;
    if (drop < -1074 - exponent) {
        drop = -1074 - exponent;
    }
    if (drop > length) {
        return 0.0;  // below half the smallest subnormal
    }
    if (drop <= 0) {
        return scaleByPowerOfTwo(static_cast<double>(m4.bitsFrom(0)), exponent);
    }
    std::uint64_t kept = m4.bitsFrom(drop) & ((std::uint64_t{1} << 54) - 1);
    const bool half = m4.bit(drop - 1);
    const bool sticky = m4.anyBitBelow(drop - 1);
    if (half && (sticky || (kept & 1u) != 0)) {
        ++kept;
    }
    if (kept == 0) {
        return 0.0;
    }
    if (exponent + drop > 2046) {
        return a * 1e300 * 1e300;  // overflow: infinity
    }
    return scaleByPowerOfTwo(static_cast<double>(kept), exponent + drop);
}

}  // namespace detail

}  // namespace math
}  // namespace bptseg
