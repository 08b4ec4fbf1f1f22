#ifndef BPTSEG_STORAGE_MATH_BINARYEXPONENT_H
#define BPTSEG_STORAGE_MATH_BINARYEXPONENT_H

#include <cstdint>
#include <cstring>

// Exact conversions between a positive finite double and its integer
// significand and binary exponent, done on the bit pattern so that no C
// library takes part.

namespace bptseg {
namespace math {

inline std::uint64_t bitsOf(double v) {
    std::uint64_t b;
    std::memcpy(&b, &v, sizeof b);
    return b;
}

inline double doubleOfBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

// 2^k for -1022 <= k <= 1023.
inline double powerOfTwo(int k) {
    return doubleOfBits(static_cast<std::uint64_t>(k + 1023) << 52);
}

// v * 2^k for 1 <= |v| and -2044 <= k <= 2046: exact whenever the result is
// representable, infinite when it overflows. Only the last of at most two
// products by normal powers of two can round.
inline double scaleByPowerOfTwo(double v, int k) {
    if (k > 1023) {
        return v * powerOfTwo(1023) * powerOfTwo(k - 1023);
    }
    if (k < -1022) {
        return v * powerOfTwo(-1022) * powerOfTwo(k + 1022);
    }
    return v * powerOfTwo(k);
}

// A positive finite v as significand * 2^exponent, the significand an
// integer of exactly 53 bits for normal v (fewer for subnormal v).
struct BinaryParts {
    std::uint64_t significand;
    int exponent;
};

inline BinaryParts binaryPartsOf(double v) {
    const std::uint64_t b = bitsOf(v);
    const int field = static_cast<int>((b >> 52) & 0x7ff);
    const std::uint64_t fraction = b & ((std::uint64_t{1} << 52) - 1);
    if (field == 0) {
        return {fraction, -1074};
    }
    return {fraction | (std::uint64_t{1} << 52), field - 1075};
}

}  // namespace math
}  // namespace bptseg

#endif
