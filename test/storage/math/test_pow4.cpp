#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "storage/math/pow4.h"

namespace {

using bptseg::math::pow4;

// A non-negative integer of 32-bit limbs, least significant first: the
// test's own exact arithmetic.
using Big = std::vector<std::uint32_t>;

Big bigOf(std::uint64_t v) {
    return {static_cast<std::uint32_t>(v), static_cast<std::uint32_t>(v >> 32)};
}

Big times(const Big& a, const Big& b) {
    Big r(a.size() + b.size(), 0);
    for (std::size_t i = 0; i < a.size(); ++i) {
        std::uint64_t carry = 0;
        for (std::size_t j = 0; j < b.size(); ++j) {
            const std::uint64_t t = std::uint64_t{a[i]} * b[j] + r[i + j] + carry;
            r[i + j] = static_cast<std::uint32_t>(t);
            carry = t >> 32;
        }
        r[i + b.size()] += static_cast<std::uint32_t>(carry);
    }
    return r;
}

Big shifted(const Big& a, int bits) {
    Big r(a.size() + bits / 32 + 1, 0);
    for (std::size_t i = 0; i < a.size() * 32; ++i) {
        if ((a[i / 32] >> (i % 32)) & 1u) {
            const std::size_t j = i + bits;
            r[j / 32] |= 1u << (j % 32);
        }
    }
    return r;
}

int compareBig(Big a, Big b) {
    a.resize(std::max(a.size(), b.size()), 0);
    b.resize(a.size(), 0);
    for (std::size_t i = a.size(); i-- > 0;) {
        if (a[i] != b[i]) {
            return a[i] < b[i] ? -1 : 1;
        }
    }
    return 0;
}

// a 2^ea against b 2^eb.
int compareScaled(const Big& a, int ea, const Big& b, int eb) {
    return ea >= eb ? compareBig(shifted(a, ea - eb), b) : compareBig(a, shifted(b, eb - ea));
}

struct Parts {
    std::uint64_t m;
    int e;
};

Parts partsOf(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    const int field = static_cast<int>((bits >> 52) & 0x7ff);
    const std::uint64_t f = bits & ((std::uint64_t{1} << 52) - 1);
    return field == 0 ? Parts{f, -1074} : Parts{f | (std::uint64_t{1} << 52), field - 1075};
}

// Whether r is x^4 rounded to nearest, ties to even, from the exact power
// m^4 2^(4e) and the midpoints around r.
bool isCorrectPow4(double x, double r) {
    const Parts px = partsOf(std::fabs(x));
    const Big m2 = times(bigOf(px.m), bigOf(px.m));
    const Big v = times(m2, m2);
    const int ev = 4 * px.e;
    if (px.m == 0) {
        return r == 0.0;
    }
    if (std::isinf(r)) {
        // At least the midpoint between the largest double and 2^1024.
        return compareScaled(v, ev, bigOf((std::uint64_t{1} << 54) - 1), 970) >= 0;
    }
    const Parts pr = partsOf(r);
    const bool binadeStart = pr.m == (std::uint64_t{1} << 52) && pr.e > -1074;
    const int above = compareScaled(v, ev, bigOf(2 * pr.m + 1), pr.e - 1);
    const int below = pr.m == 0     ? 1
                      : binadeStart ? compareScaled(v, ev, bigOf(4 * pr.m - 1), pr.e - 2)
                                    : compareScaled(v, ev, bigOf(2 * pr.m - 1), pr.e - 1);
    const bool even = (pr.m & 1u) == 0;
    return (above < 0 || (above == 0 && even)) && (below > 0 || (below == 0 && even));
}

double ofBits(std::uint64_t b) {
    double v;
    std::memcpy(&v, &b, sizeof v);
    return v;
}

TEST(Pow4, RandomInputsOfEveryMagnitudeAreCorrectlyRounded) {
    std::mt19937_64 rng(4);
    int wrong = 0;
    for (int i = 0; i < 3000000 && wrong < 5; ++i) {
        // Mostly where the engine works (0.001 .. 1000), the rest anywhere.
        double x;
        if (i % 4 != 0) {
            x = ofBits((rng() & ((std::uint64_t{1} << 52) - 1)) |
                       (static_cast<std::uint64_t>(1013 + rng() % 20) << 52));
        } else {
            x = ofBits((rng() & ~(std::uint64_t{0x7ff} << 52)) | (rng() % 0x7ff) << 52);
        }
        if (!isCorrectPow4(x, pow4(x))) {
            ADD_FAILURE() << std::hexfloat << x << " -> " << pow4(x);
            ++wrong;
        }
    }
}

// Results exactly halfway between two doubles (significands of 14 bits, whose
// fourth powers have 54 to 56) and results in the subnormal range and at the
// overflow threshold: the exact path's cases.
TEST(Pow4, MidpointsSubnormalsAndOverflowAreCorrectlyRounded) {
    std::mt19937_64 rng(5);
    int wrong = 0;
    auto expectCorrect = [&wrong](double x) {
        if (!isCorrectPow4(x, pow4(x)) && wrong++ < 5) {
            ADD_FAILURE() << std::hexfloat << x << " -> " << pow4(x);
        }
    };
    int midpoints = 0;
    for (std::uint64_t m = 1u << 13; m < (1u << 14); ++m) {
        const double x = std::ldexp(static_cast<double>(m), static_cast<int>(rng() % 100) - 60);
        const std::uint64_t m4 = m * m * m * m;            // below 2^56
        midpoints += m % 2 == 1 && m4 >> 53 == 1 ? 1 : 0;  // 54 bits, the last one set
        expectCorrect(x);
        expectCorrect(-x);
    }
    EXPECT_GT(midpoints, 0);
    for (int i = 0; i < 200000; ++i) {
        // x^4 from 2^-1100 to 2^-1000, and from 2^1016 to 2^1026.
        const std::uint64_t fraction = rng() & ((std::uint64_t{1} << 52) - 1);
        expectCorrect(
            ofBits(fraction | (static_cast<std::uint64_t>(1023 - 275 + rng() % 26) << 52)));
        expectCorrect(
            ofBits(fraction | (static_cast<std::uint64_t>(1023 + 254 + rng() % 3) << 52)));
    }
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(pow4(0.0), 0.0);
    EXPECT_FALSE(std::signbit(pow4(-0.0)));
    EXPECT_EQ(pow4(-inf), inf);
    EXPECT_EQ(pow4(std::numeric_limits<double>::max()), inf);
    EXPECT_EQ(pow4(std::numeric_limits<double>::denorm_min()), 0.0);
    EXPECT_TRUE(std::isnan(pow4(std::numeric_limits<double>::quiet_NaN())));
    EXPECT_EQ(pow4(3.0), 81.0);
    EXPECT_EQ(pow4(0x1p-256), 0x1p-1024);  // subnormal, exactly
}

}  // namespace
