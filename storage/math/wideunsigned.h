#ifndef BPTSEG_STORAGE_MATH_WIDEUNSIGNED_H
#define BPTSEG_STORAGE_MATH_WIDEUNSIGNED_H

#include <cstdint>

// A 256-bit unsigned integer of 32-bit limbs (least significant first), for
// the exact decisions behind correct rounding: powers of 53-bit significands
// compared or rounded bit for bit. Plain 64-bit integer arithmetic, the same
// on every platform; products that do not fit are the caller's fault.

namespace bptseg {
namespace math {

struct WideUnsigned {
    static constexpr int kLimbs = 8;
    std::uint32_t limb[kLimbs] = {};

    static WideUnsigned of(std::uint64_t v) {
        WideUnsigned w;
        w.limb[0] = static_cast<std::uint32_t>(v);
        w.limb[1] = static_cast<std::uint32_t>(v >> 32);
        return w;
    }

    // Number of significant bits (0 for zero).
    int bitLength() const {
        for (int i = kLimbs - 1; i >= 0; --i) {
            if (limb[i] != 0) {
                int bits = 0;
                for (std::uint32_t v = limb[i]; v != 0; v >>= 1) {
                    ++bits;
                }
                return 32 * i + bits;
            }
        }
        return 0;
    }

    bool bit(int i) const { return (limb[i / 32] >> (i % 32)) & 1u; }

    // Bits [from, from + 64) as an integer; positions below 0 read as zero.
    std::uint64_t bitsFrom(int from) const {
        std::uint64_t v = 0;
        for (int i = 63; i >= 0; --i) {
            const int b = from + i;
            v = (v << 1) | (b >= 0 && b < 32 * kLimbs && bit(b) ? 1u : 0u);
        }
        return v;
    }

    // Whether any bit below position `below` is set.
    bool anyBitBelow(int below) const {
        for (int i = 0; i < below && i < 32 * kLimbs; ++i) {
            if (bit(i)) {
                return true;
            }
        }
        return false;
    }
};

inline WideUnsigned operator*(const WideUnsigned& a, const WideUnsigned& b) {
    WideUnsigned r;
    for (int i = 0; i < WideUnsigned::kLimbs; ++i) {
        std::uint64_t carry = 0;
        for (int j = 0; i + j < WideUnsigned::kLimbs; ++j) {
            const std::uint64_t t =
                static_cast<std::uint64_t>(a.limb[i]) * b.limb[j] + r.limb[i + j] + carry;
            r.limb[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
    }
    return r;
}

inline WideUnsigned shiftLeft(const WideUnsigned& a, int bits) {
    WideUnsigned r;
    for (int i = 32 * WideUnsigned::kLimbs - 1; i >= bits; --i) {
        if (a.bit(i - bits)) {
            r.limb[i / 32] |= 1u << (i % 32);
        }
    }
    return r;
}

inline int compare(const WideUnsigned& a, const WideUnsigned& b) {
    for (int i = WideUnsigned::kLimbs - 1; i >= 0; --i) {
        if (a.limb[i] != b.limb[i]) {
            return a.limb[i] < b.limb[i] ? -1 : 1;
        }
    }
    return 0;
}

// a - b for a >= b.
inline WideUnsigned subtract(const WideUnsigned& a, const WideUnsigned& b) {
    WideUnsigned r;
    std::int64_t borrow = 0;
    for (int i = 0; i < WideUnsigned::kLimbs; ++i) {
        const std::int64_t t = static_cast<std::int64_t>(a.limb[i]) - b.limb[i] - borrow;
        borrow = t < 0 ? 1 : 0;
        r.limb[i] = static_cast<std::uint32_t>(t + (borrow << 32));
    }
    return r;
}

}  // namespace math
}  // namespace bptseg

#endif
