#include "storage/math/powdecimalthird.h"

#include <limits>

#include "storage/math/binaryexponent.h"
#include "storage/math/logdoubledouble.h"
#include "storage/math/wideunsigned.h"

namespace bptseg {
namespace math {

namespace {

// kDecimalThird = 1/3 - kGap / 3 with 1 - 3 kDecimalThird = kGap exactly.
constexpr double kGapNumerator = 90071993.0;                    // kGap * 2^53
constexpr double kTwoTo53 = 9007199254740992.0;                 // 2^53
constexpr double kThirdOfGap = kGapNumerator / 3.0 / kTwoTo53;  // rounded once
static_assert(1.0 - 3.0 * kDecimalThird == kGapNumerator / kTwoTo53,
              "the exponent is 1/3 less a third of the gap");

// ln 2 in two parts, the first with trailing zeros so that e * kLn2High is
// exact for every exponent e of a double.
constexpr double kLn2High = 0x1.62e42fee00000p-1;
constexpr double kLn2Low = 0x1.a39ef35793c76p-33;
constexpr double kSqrt2 = 0x1.6a09e667f3bcdp+0;

// cbrt(1 + 0.5 + v) on |v| <= 0.5 within 2^-19 relative (interpolation at
// the Chebyshev nodes), and the cube roots of 2 and 4.
constexpr double kCbrtPoly[6] = {0x1.250be863aaeeap+0, 0x1.047c9f42a3e0fp-2,  -0x1.ce537cff0813ap-5,
                                 0x1.563396472eb28p-6, -0x1.5090d336e470ap-7, 0x1.4c7608a04a790p-8};
constexpr double kCbrtOfPow2[3] = {1.0, 0x1.428a2f98d728bp+0, 0x1.965fea53d6e3cp+0};

// A positive finite x as f * 2^e with f in [1, 2).
struct Normalised {
    double f;
    int e;
};

Normalised normalise(double x) {
    int offset = 0;
    if (x < powerOfTwo(-1022)) {
        x *= powerOfTwo(54);
        offset = -54;
    }
    const std::uint64_t bits = bitsOf(x);
    return {doubleOfBits((bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1023} << 52)),
            static_cast<int>(bits >> 52) - 1023 + offset};
}

// e = 3 k + j with j in {0, 1, 2}.
int floorThird(int e) {
    return e >= 0 ? e / 3 : -((2 - e) / 3);
}

// ln x to about 2^-52 (|ln x| + 1) absolute: 2 atanh(s) for f in
// [sqrt(1/2), sqrt(2)), s = (f - 1) / (f + 1), |s| <= 0.1716, through s^19
// (the first term left out is below 2^-56).
double fastLog(Normalised n) {
    if (n.f > kSqrt2) {
        n.f *= 0.5;
        n.e += 1;
    }
    const double s = (n.f - 1.0) / (n.f + 1.0);
    const double s2 = s * s;
    double p = 1.0 / 19.0;
    p = p * s2 + 1.0 / 17.0;
    p = p * s2 + 1.0 / 15.0;
    p = p * s2 + 1.0 / 13.0;
    p = p * s2 + 1.0 / 11.0;
    p = p * s2 + 1.0 / 9.0;
    p = p * s2 + 1.0 / 7.0;
    p = p * s2 + 1.0 / 5.0;
    p = p * s2 + 1.0 / 3.0;
    const double logF = 2.0 * s + (2.0 * s) * (s2 * p);
    return n.e * kLn2High + (n.e * kLn2Low + logF);
}

// The successor and predecessor of a positive normal double.
double nextUp(double v) {
    return doubleOfBits(bitsOf(v) + 1);
}
double nextDown(double v) {
    return doubleOfBits(bitsOf(v) - 1);
}

// The leading 106 bits of w as (hi + lo) * 2^exponent, hi an integer below
// 2^53: a relative truncation below 2^-105.
DoubleDouble leadingBits(const WideUnsigned& w, int& exponent) {
    const int low = w.bitLength() - 53;
    const std::uint64_t mask = (std::uint64_t{1} << 53) - 1;
    const double hi = static_cast<double>(w.bitsFrom(low) & mask);
    const double lo = static_cast<double>(w.bitsFrom(low - 53) & mask) * powerOfTwo(-53);
    exponent = low;
    return {hi, lo};
}

DoubleDouble scaled(const DoubleDouble& v, int k) {
    return {v.hi * powerOfTwo(k), v.lo * powerOfTwo(k)};
}

}  // namespace

namespace detail {

// x = z 2^(3k) with z = f 2^j in [1, 8); x^e = 2^k cbrt(z) exp(t) with
// t = -(kGap / 3) ln x, since e = 1/3 - kGap / 3.
//  - cbrt(z): the polynomial (2^-19), one Halley step (cubic: 2^-57, plus
//    under 5 roundings of 2^-53, so c0 is within 2^-50.5), then one Newton
//    step whose residual z - c0^3 is formed from the exact cube
//    (q1 + q2, two exact products of the exact square): quadratic, so
//    c0 + corr is within 2^-100 (the correction's own roundings add 2^-103).
//  - t: the logarithm above times the rounded third of the gap, relative
//    error below 2^-50, and the ln's absolute error times kGap / 3 (2^-28)
//    below 2^-79; exp(t) - 1 = t + t^2 / 2 + t^3 / 6 + t^4 / 24 leaves out at
//    most 2^-100 for |t| <= 2.6e-6 (the largest |t|, at 2^-1074), and its
//    roundings are below 2^-51 |t|.
//  - the products and the sum forming lo round at most 2^-51 |t| in all.
// Hence the relative error is below 2^-49 |t| + 2^-78; the bound used doubles
// that.
ThirdApproximation approximateDecimalThird(double x) {
    const Normalised n = normalise(x);
    const int k = floorThird(n.e);
    const int j = n.e - 3 * k;
    const double z = n.f * powerOfTwo(j);
    const double v = n.f - 1.5;
    double g = kCbrtPoly[5];
    for (int i = 4; i >= 0; --i) {
        g = g * v + kCbrtPoly[i];
    }
    g *= kCbrtOfPow2[j];
    const double g3 = g * g * g;
    const double c0 = g * ((g3 + 2.0 * z) / (2.0 * g3 + z));
    const DoubleDouble square = twoProduct(c0, c0);
    const DoubleDouble q1 = twoProduct(square.hi, c0);
    const DoubleDouble q2 = twoProduct(square.lo, c0);
    const double residual = (((z - q1.hi) - q1.lo) - q2.hi) - q2.lo;
    const double corr = residual / (3.0 * square.hi);

    const double t = -kThirdOfGap * fastLog(n);
    const double u = t + (t * t) * (0.5 + t * (1.0 / 6.0 + t * (1.0 / 24.0)));
    const double lo = corr + (c0 * u + corr * u);
    const double absT = t < 0.0 ? -t : t;
    return {fastTwoSum(c0, lo), 0x1.0p-48 * absT + 0x1.0p-77, k};
}

// With m the midpoint (below 2^-k reduced like x), x^e > m 2^k exactly when
// z / m^3 > exp(w), w = kGap ln x (cube both sides of cbrt(z) exp(t) > m).
// eta = z / m^3 - 1 comes from the exact integer z - m^3 (m has 54 bits, its
// cube 162) with a relative error below 2^-102; exp(w) - 1 from the
// double-double logarithm, whose error times kGap (2^-26.5) is below
// 2^-124 (|ln x| + 1), and a series in |w| <= 7.6e-6 whose roundings and
// truncation stay below 2^-101 |w| + 2^-52 |w|^3 / 6. The two differ by about
// three times the relative distance of x^e from the midpoint.
int compareDecimalThirdToMidpoint(double x, double below) {
    const Normalised n = normalise(x);
    const int k = floorThird(n.e);
    const int j = n.e - 3 * k;
    const BinaryParts zParts = binaryPartsOf(n.f);  // z = significand 2^(exponent + j)
    const BinaryParts bParts = binaryPartsOf(scaleByPowerOfTwo(below, -k));
    const WideUnsigned mid = WideUnsigned::of(2 * bParts.significand + 1);  // m 2^(1 - eb)
    const WideUnsigned midCube = mid * mid * mid;
    const int shift = zParts.exponent + j - 3 * (bParts.exponent - 1);
    const WideUnsigned zScaled = shiftLeft(WideUnsigned::of(zParts.significand), shift);
    const int order = compare(zScaled, midCube);
    const WideUnsigned gap = order >= 0 ? subtract(zScaled, midCube) : subtract(midCube, zScaled);

    DoubleDouble eta = {0.0, 0.0};
    if (order != 0) {
        int gapExponent = 0;
        int cubeExponent = 0;
        const DoubleDouble g = leadingBits(gap, gapExponent);
        const DoubleDouble c = leadingBits(midCube, cubeExponent);
        eta = scaled(divide(g, c), gapExponent - cubeExponent);
        if (order < 0) {
            eta = {-eta.hi, -eta.lo};
        }
    }

    const DoubleDouble logX = logDoubleDouble(x);
    const DoubleDouble w = scaled(multiply(logX, kGapNumerator), -53);
    const DoubleDouble w2 = twoProduct(w.hi, w.hi);
    const DoubleDouble halfSquare = {0.5 * w2.hi, 0.5 * (w2.lo + 2.0 * w.hi * w.lo)};
    const double w3 = w.hi * w2.hi;
    const double rest = w3 * (1.0 / 6.0 + w.hi * (1.0 / 24.0 + w.hi * (1.0 / 120.0)));
    const DoubleDouble expM1 = add(w, add(halfSquare, DoubleDouble{rest, 0.0}));

    const DoubleDouble difference = add(eta, DoubleDouble{-expM1.hi, -expM1.lo});
    const double absW = w.hi < 0.0 ? -w.hi : w.hi;
    const double absLog = logX.hi < 0.0 ? -logX.hi : logX.hi;
    const double bound =
        0x1.0p-100 * absW + 0x1.0p-122 * (absLog + 1.0) + 0x1.0p-52 * absW * absW * absW;
    if (difference.hi > bound) {
        return 1;
    }
    if (difference.hi < -bound) {
        return -1;
    }
    return 0;
}

}  // namespace detail

double powDecimalThird(double x) {
    if (!(x > 0.0) || x - x != 0.0) {
        if (x == 0.0 || x > 0.0) {
            return x == 0.0 ? 0.0 : x;  // +0 for either zero, +inf for +inf
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    const detail::ThirdApproximation a = detail::approximateDecimalThird(x);
    const double err = a.relativeError * a.value.hi;
    const double up = a.value.hi + (a.value.lo + err);
    const double down = a.value.hi + (a.value.lo - err);
    double result = up;
    if (up != down) {
        // A midpoint may lie within the bound: decide against the one next
        // to the approximation.
        const double below = a.value.lo >= 0.0 ? a.value.hi : nextDown(a.value.hi);
        const int side =
            detail::compareDecimalThirdToMidpoint(x, scaleByPowerOfTwo(below, a.scale));
        result = side > 0 ? nextUp(below) : below;
        if (side == 0) {
            result = a.value.hi + a.value.lo;
        }
    }
    return scaleByPowerOfTwo(result, a.scale);
}

}  // namespace math
}  // namespace bptseg
