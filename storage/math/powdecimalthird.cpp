#include "storage/math/powdecimalthird.h"

#include <cstddef>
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

// For each 1/128-wide interval of [1, 2): the rounded reciprocal of its
// centre and minus its logarithm, from the double-double logarithm: the
// same on every platform. ln f = -ln(inverse) + ln(f * inverse) holds
// exactly, whatever the reciprocal's rounding.
struct LogTable {
    double inverse[128];
    double logCentre[128];
    LogTable() {
        for (int i = 0; i < 128; ++i) {
            inverse[i] = 1.0 / (1.0 + (i + 0.5) / 128.0);
            logCentre[i] = -logDoubleDouble(inverse[i]).hi;
        }
    }
};

const LogTable& logTable() {
    static const LogTable table;
    return table;
}

// What one input contributes to the kernel below, prepared from its bits:
// x = z 2^(3k), z = f 2^j in [1, 8), f in [1, 2) of exponent e, and the
// logarithm's table entries for f.
struct Lane {
    double f;
    double z;
    double cbrtOfPow2;
    double logInverse;
    double logCentre;
    double logE;
    int k;
};

Lane laneOf(double x, const LogTable& table) {
    const Normalised n = normalise(x);
    const int k = floorThird(n.e);
    const int j = n.e - 3 * k;
    const int i = static_cast<int>((bitsOf(n.f) >> 45) & 127);
    return {n.f,
            n.f * powerOfTwo(j),
            kCbrtOfPow2[j],
            table.inverse[i],
            table.logCentre[i],
            static_cast<double>(n.e),
            k};
}

// Two lanes at once where the platform has them (SSE2 on x86-64, NEON on
// aarch64): the same IEEE operations lane by lane, so the same bits as the
// scalar path.
typedef double Pair __attribute__((vector_size(16)));

template <typename V>
V splat(double c) {
    return V{} + c;
}

template <typename V>
void twoProductOf(V a, V b, V& p, V& e) {
    p = a * b;
    const V ca = a * 134217729.0;
    const V ah = ca - (ca - a);
    const V al = a - ah;
    const V cb = b * 134217729.0;
    const V bh = cb - (cb - b);
    const V bl = b - bh;
    e = ((ah * bh - p) + ah * bl + al * bh) + al * bl;
}

// The arithmetic of the fast path (see approximateDecimalThird), on doubles
// or pairs of them: hi + lo approximates cbrt(z) exp(t), t = -(kGap / 3) ln x.
template <typename V>
inline __attribute__((always_inline)) void thirdKernel(V f, V z, V cbrtOfPow2, V logInverse,
                                                       V logCentre, V logE, V& hi, V& lo, V& t) {
    const V v = f - 1.5;
    V g = splat<V>(kCbrtPoly[5]);
    for (int i = 4; i >= 0; --i) {
        g = g * v + kCbrtPoly[i];
    }
    g = g * cbrtOfPow2;
    const V g3 = g * g * g;
    const V c0 = g * ((g3 + 2.0 * z) / (2.0 * g3 + z));
    V squareHi;
    V squareLo;
    twoProductOf(c0, c0, squareHi, squareLo);
    V q1Hi;
    V q1Lo;
    twoProductOf(squareHi, c0, q1Hi, q1Lo);
    V q2Hi;
    V q2Lo;
    twoProductOf(squareLo, c0, q2Hi, q2Lo);
    const V residual = (((z - q1Hi) - q1Lo) - q2Hi) - q2Lo;
    const V corr = residual / (3.0 * squareHi);

    // ln x to 2^-51 (|ln x| + 1) absolute: with f = c (1 + r) for the centre
    // c of f's 1/128-wide interval, r = f / c - 1 is formed from the rounded
    // reciprocal (2^-53, then an exact subtraction), |r| < 2^-8, and
    // ln(1 + r) is its series through r^5 (the first term left out is below
    // 2^-50).
    const V r = f * logInverse - 1.0;
    const V series = r + (r * r) * (-0.5 + r * (1.0 / 3.0 + r * (-0.25 + r * 0.2)));
    const V logX = logE * kLn2High + (logE * kLn2Low + (logCentre + series));

    t = -kThirdOfGap * logX;
    const V u = t + (t * t) * (0.5 + t * (1.0 / 6.0 + t * (1.0 / 24.0)));
    const V tail = corr + (c0 * u + corr * u);
    hi = c0 + tail;
    lo = tail - (hi - c0);
}

detail::ThirdApproximation approximationOf(double hi, double lo, double t, int k) {
    const double absT = t < 0.0 ? -t : t;
    return {{hi, lo}, 0x1.0p-48 * absT + 0x1.0p-77, k};
}

}  // namespace

namespace detail {

// x = z 2^(3k) with z = f 2^j in [1, 8); x^e = 2^k cbrt(z) exp(t) with
// t = -(kGap / 3) ln x, since e = 1/3 - kGap / 3. The kernel's errors:
//  - cbrt(z): the polynomial (2^-19), one Halley step (cubic: 2^-57, plus
//    under 5 roundings of 2^-53, so c0 is within 2^-50.5), then one Newton
//    step whose residual z - c0^3 is formed from the exact cube
//    (q1 + q2, two exact products of the exact square): quadratic, so
//    c0 + corr is within 2^-100 (the correction's own roundings add 2^-103).
//  - t: the kernel's logarithm times the rounded third of the gap; the
//    product and the ln's relative error give under 2^-50 |t|, the ln's
//    absolute error of 2^-51 times kGap / 3 (2^-28.2) gives 2^-79.2.
//  - exp(t) - 1 = t + t^2 / 2 + t^3 / 6 + t^4 / 24 leaves out at most 2^-100
//    for |t| <= 2.6e-6 (the largest |t|, at 2^-1074); its roundings, and
//    those of the products and sums forming tail, stay below 2^-51 |t|.
// Hence the relative error is below 2^-49 |t| + 2^-78; the bound used doubles
// that. The tests hold every luminance the engine forms to the bound; on a
// sample of every seventh the largest error is a sixth of it (2^-78.4).
ThirdApproximation approximateDecimalThird(double x) {
    const Lane lane = laneOf(x, logTable());
    double hi;
    double lo;
    double t;
    thirdKernel(lane.f, lane.z, lane.cbrtOfPow2, lane.logInverse, lane.logCentre, lane.logE, hi, lo,
                t);
    return approximationOf(hi, lo, t, lane.k);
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

namespace {

// The correctly rounded result from the fast path's approximation: its own
// rounding when no midpoint lies within the bound, else the accurate path's
// decision.
double roundedResult(double x, const detail::ThirdApproximation& a) {
    const double err = a.relativeError * a.value.hi;
    const double up = a.value.hi + (a.value.lo + err);
    const double down = a.value.hi + (a.value.lo - err);
    double result = up;
    if (up != down) {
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

bool isPositiveFinite(double x) {
    return x > 0.0 && x - x == 0.0;
}

}  // namespace

double powDecimalThird(double x) {
    if (!isPositiveFinite(x)) {
        if (x == 0.0 || x > 0.0) {
            return x == 0.0 ? 0.0 : x;  // +0 for either zero, +inf for +inf
        }
        return std::numeric_limits<double>::quiet_NaN();
    }
    return roundedResult(x, detail::approximateDecimalThird(x));
}

namespace {

// The results of two lanes from the pair kernel's output: when both round
// on the fast path, a single product by the powers of two; otherwise lane by
// lane.
inline void finishPair(const double* x, const Lane& a, const Lane& b, Pair hi, Pair lo, Pair t,
                       double* result) {
    const double errA = (0x1.0p-48 * (t[0] < 0.0 ? -t[0] : t[0]) + 0x1.0p-77) * hi[0];
    const double errB = (0x1.0p-48 * (t[1] < 0.0 ? -t[1] : t[1]) + 0x1.0p-77) * hi[1];
    const Pair err = {errA, errB};
    const Pair up = hi + (lo + err);
    const Pair down = hi + (lo - err);
    if (up[0] == down[0] && up[1] == down[1]) {
        const Pair r = up * Pair{powerOfTwo(a.k), powerOfTwo(b.k)};
        result[0] = r[0];
        result[1] = r[1];
        return;
    }
    result[0] = roundedResult(x[0], approximationOf(hi[0], lo[0], t[0], a.k));
    result[1] = roundedResult(x[1], approximationOf(hi[1], lo[1], t[1], b.k));
}

}  // namespace

void powDecimalThirdBatch(const double* x, double* result, std::size_t n) {
    const LogTable& table = logTable();
    std::size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        if (!isPositiveFinite(x[i]) || !isPositiveFinite(x[i + 1]) || !isPositiveFinite(x[i + 2]) ||
            !isPositiveFinite(x[i + 3])) {
            for (std::size_t j = i; j < i + 4; ++j) {
                result[j] = powDecimalThird(x[j]);
            }
            continue;
        }
        const Lane a = laneOf(x[i], table);
        const Lane b = laneOf(x[i + 1], table);
        const Lane c = laneOf(x[i + 2], table);
        const Lane d = laneOf(x[i + 3], table);
        Pair hi1;
        Pair lo1;
        Pair t1;
        Pair hi2;
        Pair lo2;
        Pair t2;
        thirdKernel(Pair{a.f, b.f}, Pair{a.z, b.z}, Pair{a.cbrtOfPow2, b.cbrtOfPow2},
                    Pair{a.logInverse, b.logInverse}, Pair{a.logCentre, b.logCentre},
                    Pair{a.logE, b.logE}, hi1, lo1, t1);
        thirdKernel(Pair{c.f, d.f}, Pair{c.z, d.z}, Pair{c.cbrtOfPow2, d.cbrtOfPow2},
                    Pair{c.logInverse, d.logInverse}, Pair{c.logCentre, d.logCentre},
                    Pair{c.logE, d.logE}, hi2, lo2, t2);
        finishPair(x + i, a, b, hi1, lo1, t1, result + i);
        finishPair(x + i + 2, c, d, hi2, lo2, t2, result + i + 2);
    }
    for (; i < n; ++i) {
        result[i] = powDecimalThird(x[i]);
    }
}

}  // namespace math
}  // namespace bptseg
