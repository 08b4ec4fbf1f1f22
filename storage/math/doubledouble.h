#ifndef BPTSEG_STORAGE_MATH_DOUBLEDOUBLE_H
#define BPTSEG_STORAGE_MATH_DOUBLEDOUBLE_H

// Error-free transformations of doubles and the few double-double operations
// the correctly rounded functions need. Everything is plain IEEE binary64
// arithmetic in round-to-nearest: no fused multiply-add (the build keeps
// -ffp-contract=off, and the product is split the classical way instead), no
// long double, so every platform computes the same bits.

namespace bptseg {
namespace math {

// An unevaluated sum hi + lo with |lo| <= ulp(hi) / 2 once normalised.
struct DoubleDouble {
    double hi;
    double lo;
};

// a + b exactly, for any a and b (no overflow).
inline DoubleDouble twoSum(double a, double b) {
    const double s = a + b;
    const double bb = s - a;
    const double e = (a - (s - bb)) + (b - bb);
    return {s, e};
}

// a + b exactly when |a| >= |b| (or a is zero).
inline DoubleDouble fastTwoSum(double a, double b) {
    const double s = a + b;
    const double e = b - (s - a);
    return {s, e};
}

// a split into two halves of at most 26 significant bits each, hi + lo == a;
// valid for |a| < 2^995.
inline DoubleDouble splitHalves(double a) {
    const double c = 134217729.0 * a;  // 2^27 + 1
    const double hi = c - (c - a);
    return {hi, a - hi};
}

// a * b exactly (Dekker), when neither the product nor its error underflows
// or overflows: 2^-969 <= |a * b| < 2^995 suffices.
inline DoubleDouble twoProduct(double a, double b) {
    const double p = a * b;
    const DoubleDouble x = splitHalves(a);
    const DoubleDouble y = splitHalves(b);
    const double e = ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
    return {p, e};
}

// The double-double operations below have a relative error below 2^-102
// (sum of two same-signed double-doubles, product, quotient), the
// classical bounds of these algorithms with a factor of slack.
inline DoubleDouble add(const DoubleDouble& a, const DoubleDouble& b) {
    const DoubleDouble s = twoSum(a.hi, b.hi);
    const DoubleDouble t = twoSum(a.lo, b.lo);
    DoubleDouble r = fastTwoSum(s.hi, s.lo + t.hi);
    return fastTwoSum(r.hi, r.lo + t.lo);
}

inline DoubleDouble multiply(const DoubleDouble& a, const DoubleDouble& b) {
    const DoubleDouble p = twoProduct(a.hi, b.hi);
    return fastTwoSum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

inline DoubleDouble multiply(const DoubleDouble& a, double b) {
    const DoubleDouble p = twoProduct(a.hi, b);
    return fastTwoSum(p.hi, p.lo + a.lo * b);
}

inline DoubleDouble divide(const DoubleDouble& a, const DoubleDouble& b) {
    const double q1 = a.hi / b.hi;
    DoubleDouble r = add(a, multiply(b, -q1));
    const double q2 = r.hi / b.hi;
    r = add(r, multiply(b, -q2));
    const double q3 = r.hi / b.hi;
    const DoubleDouble q = fastTwoSum(q1, q2);
    return add(q, DoubleDouble{q3, 0.0});
}

}  // namespace math
}  // namespace bptseg

#endif
