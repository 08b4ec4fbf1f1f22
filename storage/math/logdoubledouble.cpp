#include "storage/math/logdoubledouble.h"

#include "storage/math/binaryexponent.h"

namespace bptseg {
namespace math {

namespace {

// ln 2 to 2^-161 relative.
constexpr DoubleDouble kLn2 = {0x1.62e42fefa39efp-1, 0x1.abc9e3b39803fp-56};
constexpr double kSqrtHalf = 0x1.6a09e667f3bcdp-1;
// Odd terms of atanh up to s^43: |s| <= 0.1716 makes the first one left out
// below 2^-110 of the sum.
constexpr int kTerms = 22;

// 1 / n as a double-double: the rounding error of 1.0 / n is recovered from
// the exact product and divided once more.
DoubleDouble reciprocal(int n) {
    const double hi = 1.0 / n;
    const DoubleDouble p = twoProduct(hi, n);
    const double rest = (1.0 - p.hi) - p.lo;
    return fastTwoSum(hi, rest / n);
}

}  // namespace

// x = f 2^e with f in [sqrt(1/2), sqrt(2)), ln f = 2 atanh(s) with
// s = (f - 1) / (f + 1), the odd series summed by Horner's rule. Every term
// is positive, so each of the 22 double-double steps adds at most 2^-102 of
// the running sum (the bound of the operations); the sum's relative error
// stays below 2^-97, and |ln f| <= 0.35 makes that an absolute 2^-98.5. e ln 2
// adds at most 2^-101 |e ln 2|.
DoubleDouble logDoubleDouble(double x) {
    int e = 0;
    if (x < powerOfTwo(-1022)) {
        x *= powerOfTwo(54);  // a subnormal x, made normal exactly
        e = -54;
    }
    e += static_cast<int>(bitsOf(x) >> 52) - 1023;
    double f = doubleOfBits((bitsOf(x) & ((std::uint64_t{1} << 52) - 1)) |
                            (std::uint64_t{1023} << 52));  // x / 2^e in [1, 2)
    if (f > 2.0 * kSqrtHalf) {
        f *= 0.5;
        e += 1;
    }
    const DoubleDouble numerator = {f - 1.0, 0.0};  // exact: f is within 2 of 1
    const DoubleDouble denominator = twoSum(f, 1.0);
    const DoubleDouble s = divide(numerator, denominator);
    const DoubleDouble s2 = multiply(s, s);
    DoubleDouble sum = reciprocal(2 * kTerms - 1);
    for (int i = kTerms - 2; i >= 0; --i) {
        sum = add(multiply(sum, s2), reciprocal(2 * i + 1));
    }
    const DoubleDouble logF = multiply(multiply(s, sum), 2.0);
    return add(multiply(kLn2, static_cast<double>(e)), logF);
}

}  // namespace math
}  // namespace bptseg
