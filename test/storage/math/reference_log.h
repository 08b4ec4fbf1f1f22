#ifndef BPTSEG_TEST_STORAGE_MATH_REFERENCE_LOG_H
#define BPTSEG_TEST_STORAGE_MATH_REFERENCE_LOG_H

// The tests' high-precision reference: fixed-point numbers of 160 fraction
// bits and a 32-bit integer part in two's complement, plain integer limbs,
// and the natural logarithm on them. It shares no code with the functions
// under test. Every operation truncates at most 2^-160; ln 2 and the table
// of ln(1 + j / 256) come out within 2^-150 (a few hundred operations), so a
// logarithm, e ln 2 with |e| <= 1140 included, stays within 2^-139, far
// below kLogError.

#include <cstdint>
#include <cstring>

namespace reference {

constexpr int kLimbs = 6;  // [0..4] fraction, [5] integer part
constexpr int kFractionBits = 32 * (kLimbs - 1);

struct Fixed {
    std::uint32_t w[kLimbs] = {};
};

inline bool isNegative(const Fixed& a) {
    return (a.w[kLimbs - 1] >> 31) != 0;
}

inline Fixed add(const Fixed& a, const Fixed& b) {
    Fixed r;
    std::uint64_t carry = 0;
    for (int i = 0; i < kLimbs; ++i) {
        const std::uint64_t t = std::uint64_t{a.w[i]} + b.w[i] + carry;
        r.w[i] = static_cast<std::uint32_t>(t);
        carry = t >> 32;
    }
    return r;
}

inline Fixed negate(const Fixed& a) {
    Fixed r;
    for (int i = 0; i < kLimbs; ++i) {
        r.w[i] = ~a.w[i];
    }
    Fixed one;
    one.w[0] = 1;
    return add(r, one);
}

inline Fixed subtract(const Fixed& a, const Fixed& b) {
    return add(a, negate(b));
}

// -1, 0 or 1 as a < b, a == b, a > b.
inline int compare(const Fixed& a, const Fixed& b) {
    const Fixed d = subtract(a, b);
    if (isNegative(d)) {
        return -1;
    }
    for (std::uint32_t v : d.w) {
        if (v != 0) {
            return 1;
        }
    }
    return 0;
}

// a * b for a, b >= 0, truncated.
inline Fixed multiplyMagnitudes(const Fixed& a, const Fixed& b) {
    std::uint32_t p[2 * kLimbs] = {};
    for (int i = 0; i < kLimbs; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; j < kLimbs; ++j) {
            const std::uint64_t t = std::uint64_t{a.w[i]} * b.w[j] + p[i + j] + carry;
            p[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        p[i + kLimbs] = static_cast<std::uint32_t>(carry);
    }
    Fixed r;
    for (int i = 0; i < kLimbs; ++i) {
        r.w[i] = p[i + kLimbs - 1];
    }
    return r;
}

inline Fixed multiply(const Fixed& a, const Fixed& b) {
    const bool na = isNegative(a);
    const bool nb = isNegative(b);
    const Fixed r = multiplyMagnitudes(na ? negate(a) : a, nb ? negate(b) : b);
    return na != nb ? negate(r) : r;
}

inline Fixed ofInteger(std::int64_t n) {
    Fixed r;
    const std::uint64_t m = static_cast<std::uint64_t>(n < 0 ? -n : n);
    r.w[kLimbs - 1] = static_cast<std::uint32_t>(m);
    return n < 0 ? negate(r) : r;
}

// num / den for 0 <= num < den < 2^63, truncated.
inline Fixed ofRatio(std::uint64_t num, std::uint64_t den) {
    Fixed r;
    for (int bit = kFractionBits - 1; bit >= 0; --bit) {
        num <<= 1;
        if (num >= den) {
            num -= den;
            r.w[bit / 32] |= 1u << (bit % 32);
        }
    }
    return r;
}

// A finite double below 2^31, exactly where its bits weigh at least 2^-160.
inline Fixed ofDouble(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const bool negative = (bits >> 63) != 0;
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    if (field != 0) {
        significand |= std::uint64_t{1} << 52;
    }
    const int exponent = (field == 0 ? -1074 : field - 1075) + kFractionBits;  // bit 0's position
    Fixed r;
    for (int i = 0; i < 53; ++i) {
        if ((significand >> i) & 1u) {
            const int pos = i + exponent;
            if (pos >= 0 && pos < 32 * kLimbs - 1) {
                r.w[pos / 32] |= 1u << (pos % 32);
            }
        }
    }
    return negative ? negate(r) : r;
}

// 2^-k for 0 <= k <= kFractionBits.
inline Fixed powerOfHalf(int k) {
    Fixed r;
    const int pos = kFractionBits - k;
    r.w[pos / 32] |= 1u << (pos % 32);
    return r;
}

// 1 / n for the odd n of the series below.
inline const Fixed& reciprocalOfOdd(std::uint64_t n) {
    struct Reciprocals {
        Fixed of[256];
        Reciprocals() {
            for (std::uint64_t k = 0; k < 256; ++k) {
                of[k] = ofRatio(1, 2 * k + 1);
            }
        }
    };
    static const Reciprocals r;
    return r.of[n / 2];
}

// atanh(s) for 0 <= s < 1/2 by its series, summed until the terms vanish
// (s <= 1/3 needs fewer than 90 of them).
inline Fixed atanhSeries(const Fixed& s) {
    const Fixed s2 = multiply(s, s);
    Fixed power = s;
    Fixed sum = s;
    for (std::uint64_t n = 3;; n += 2) {
        power = multiply(power, s2);
        const Fixed term = multiply(power, reciprocalOfOdd(n));
        if (compare(term, Fixed{}) == 0) {
            return sum;
        }
        sum = add(sum, term);
    }
}

struct Tables {
    Fixed ln2;
    Fixed lnCentre[256];  // ln(1 + j / 256)
    Tables() {
        ln2 = add(atanhSeries(ofRatio(1, 3)), atanhSeries(ofRatio(1, 3)));
        for (std::uint64_t j = 0; j < 256; ++j) {
            const Fixed a = atanhSeries(ofRatio(j, 512 + j));
            lnCentre[j] = add(a, a);
        }
    }
};

inline const Tables& tables() {
    static const Tables t;
    return t;
}

// ln(n 2^e) for 1 <= n < 2^62: n = 2^61 c (1 + r) with c = 1 + j / 256, and
// ln(1 + r) = 2 atanh(s), s = (n - T) / (n + T) < 2^-9.
inline Fixed logOf(std::uint64_t n, int e) {
    int length = 0;
    for (std::uint64_t v = n; v != 0; v >>= 1) {
        ++length;
    }
    n <<= 62 - length;
    e -= 62 - length;  // n in [2^61, 2^62)
    const std::uint64_t j = (n >> 53) & 255;
    const std::uint64_t centre = (256 + j) << 53;
    const Fixed a = atanhSeries(ofRatio(n - centre, n + centre));
    const Tables& t = tables();
    const Fixed logM = add(t.lnCentre[j], add(a, a));
    return add(multiply(ofInteger(e + 61), t.ln2), logM);
}

// ln of a positive finite double.
inline Fixed logOf(double x) {
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    std::uint64_t significand = bits & ((std::uint64_t{1} << 52) - 1);
    if (field != 0) {
        significand |= std::uint64_t{1} << 52;
    }
    return logOf(significand, field == 0 ? -1074 : field - 1075);
}

// Far above the reference's own error: results closer than this to a
// rounding boundary (in the logarithm) count as undecided.
inline Fixed kLogError() {
    return powerOfHalf(110);
}

enum class Rounding { Correct, Wrong, Undecided };

// Whether the positive normal double r is the correctly rounded value of the
// number whose logarithm is logExact: ln r and the logarithms of the two
// midpoints around r, ln(1 + d) = d - d^2 / 2 + d^3 / 3 for |d| <= 2^-53 (the
// next term is below 2^-213).
inline Rounding roundingOf(double r, const Fixed& logExact, Fixed* logR = nullptr) {
    std::uint64_t bits;
    std::memcpy(&bits, &r, sizeof bits);
    const std::uint64_t significand =
        (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
    const Fixed logValue = logOf(r);
    if (logR != nullptr) {
        *logR = logValue;
    }
    const Fixed up = ofRatio(1, 2 * significand);
    const bool binadeStart = significand == (std::uint64_t{1} << 52);
    const Fixed down = ofRatio(1, (binadeStart ? 4 : 2) * significand);
    const Fixed third = reciprocalOfOdd(3);
    const Fixed up2 = multiply(up, up);
    const Fixed down2 = multiply(down, down);
    const Fixed logUp = add(subtract(add(logValue, up), multiply(up2, powerOfHalf(1))),
                            multiply(multiply(up2, up), third));
    const Fixed logDown =
        subtract(subtract(subtract(logValue, down), multiply(down2, powerOfHalf(1))),
                 multiply(multiply(down2, down), third));
    const Fixed e = kLogError();
    if (compare(add(logDown, e), logExact) < 0 && compare(logExact, subtract(logUp, e)) < 0) {
        return Rounding::Correct;
    }
    if (compare(subtract(logDown, e), logExact) < 0 && compare(logExact, add(logUp, e)) < 0) {
        return Rounding::Undecided;
    }
    return Rounding::Wrong;
}

}  // namespace reference

#endif
