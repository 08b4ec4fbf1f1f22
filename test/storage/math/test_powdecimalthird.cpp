#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <thread>
#include <vector>

#include "reference_log.h"
#include "storage/math/gammabytes.h"
#include "storage/math/powdecimalthird.h"

namespace {

using bptseg::math::kDecimalThird;
using bptseg::math::powDecimalThird;
namespace detail = bptseg::math::detail;

double nextUp(double v) {
    return std::nextafter(v, std::numeric_limits<double>::infinity());
}
double nextDown(double v) {
    return std::nextafter(v, 0.0);
}

// ln of the fast path's value hi + lo (times 2^scale): ln(hi 2^scale) +
// ln(1 + d), d = lo / hi, whose terms from d^3 on are below 2^-150; ln r is
// reused when r is hi 2^scale.
reference::Fixed logOfApproximation(const detail::ThirdApproximation& a, double r,
                                    const reference::Fixed& logR) {
    const double d = a.value.lo / a.value.hi;
    const reference::Fixed fd = reference::ofDouble(d);
    const reference::Fixed log1p = reference::subtract(
        fd, reference::multiply(reference::multiply(fd, fd), reference::powerOfHalf(1)));
    const double hi = std::ldexp(a.value.hi, a.scale);
    return reference::add(hi == r ? logR : reference::logOf(hi), log1p);
}

// |a - b| <= bound.
bool within(const reference::Fixed& a, const reference::Fixed& b, double bound) {
    const reference::Fixed e = reference::ofDouble(bound);
    return reference::compare(reference::subtract(a, b), e) <= 0 &&
           reference::compare(reference::subtract(b, a), e) <= 0;
}

struct Verdict {
    std::uint64_t checked = 0;
    std::uint64_t wrong = 0;
    std::uint64_t undecided = 0;
    std::uint64_t outsideBound = 0;  // fast-path errors beyond its own bound
    std::uint64_t accuratePath = 0;  // inputs the fast path could not round
    double firstWrong = 0.0;

    void merge(const Verdict& o) {
        if (wrong == 0 && o.wrong != 0) {
            firstWrong = o.firstWrong;
        }
        checked += o.checked;
        wrong += o.wrong;
        undecided += o.undecided;
        outsideBound += o.outsideBound;
        accuratePath += o.accuratePath;
    }
};

// Checks the result for x against the reference, and the fast path's
// error against the bound it claims.
void check(double x, Verdict& v) {
    const reference::Fixed exact =
        reference::multiply(reference::ofDouble(kDecimalThird), reference::logOf(x));
    const double r = powDecimalThird(x);
    reference::Fixed logR;
    const reference::Rounding rounding = reference::roundingOf(r, exact, &logR);
    ++v.checked;
    if (rounding == reference::Rounding::Wrong) {
        if (v.wrong++ == 0) {
            v.firstWrong = x;
        }
    } else if (rounding == reference::Rounding::Undecided) {
        ++v.undecided;
    }
    const detail::ThirdApproximation a = detail::approximateDecimalThird(x);
    if (!within(logOfApproximation(a, r, logR), exact, a.relativeError)) {
        ++v.outsideBound;
    }
    const double err = a.relativeError * a.value.hi;
    if (a.value.hi + (a.value.lo + err) != a.value.hi + (a.value.lo - err)) {
        ++v.accuratePath;
    }
}

// Runs check() over items [0, count) on a few threads.
template <typename InputOf>
Verdict checkAll(std::uint64_t count, std::uint64_t stride, InputOf inputOf) {
    const unsigned threads = std::max(1u, std::min(4u, std::thread::hardware_concurrency()));
    std::vector<Verdict> verdicts(threads);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t) {
        pool.emplace_back([&, t] {
            double x = 0.0;
            for (std::uint64_t i = t * stride; i < count; i += threads * stride) {
                if (inputOf(i, x)) {
                    check(x, verdicts[t]);
                }
            }
        });
    }
    for (std::thread& th : pool) {
        th.join();
    }
    Verdict all;
    for (const Verdict& v : verdicts) {
        all.merge(v);
    }
    return all;
}

void expectAllCorrect(const Verdict& v) {
    EXPECT_EQ(v.wrong, 0u) << "first wrong at x = " << std::hexfloat << v.firstWrong;
    EXPECT_EQ(v.undecided, 0u);
    EXPECT_EQ(v.outsideBound, 0u);
    std::printf("checked %llu inputs, %llu through the accurate path\n",
                static_cast<unsigned long long>(v.checked),
                static_cast<unsigned long long>(v.accuratePath));
}

// The engine raises exactly the luminances Y of the 2^24 byte colours (at
// least 0.008856) to this power, formed as the conversion forms them: every
// one of them is checked. Unoptimised (sanitizer) builds check every 61st.
TEST(DecimalThird, EveryLuminanceOfAByteColourIsCorrectlyRounded) {
#ifdef NDEBUG
    const std::uint64_t stride = 1;
#else
    const std::uint64_t stride = 61;
#endif
    const double* linear = bptseg::math::kGammaOfByte;
    const Verdict v =
        checkAll(std::uint64_t{1} << 24, stride, [linear](std::uint64_t i, double& x) {
            const double r = linear[i >> 16];
            const double g = linear[(i >> 8) & 255];
            const double b = linear[i & 255];
            x = (0.212671 * r + 0.71516 * g) + 0.072169 * b;
            return x >= 0.008856;
        });
    EXPECT_GT(v.checked, (std::uint64_t{1} << 24) / stride * 9 / 10);
    expectAllCorrect(v);
}

// Positive doubles of every binade, subnormal ones included: random bit
// patterns below the infinities.
TEST(DecimalThird, RandomDoublesOfEveryMagnitudeAreCorrectlyRounded) {
    const Verdict v = checkAll(1000000, 1, [](std::uint64_t i, double& x) {
        std::mt19937_64 rng(i);
        const std::uint64_t bits = rng() % 0x7ff0000000000000u + 1;
        std::memcpy(&x, &bits, sizeof x);
        return true;
    });
    expectAllCorrect(v);
}

// The accurate path alone, on both midpoints around the correct result of
// random inputs: it must place the power below the one above and above the
// one below (it runs for few inputs otherwise).
TEST(DecimalThird, AccuratePathSidesWithTheReference) {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(0.008856, 1.0);
    for (int i = 0; i < 200000; ++i) {
        double x = unit(rng);
        if (i % 2 == 1) {
            const std::uint64_t bits = rng() % 0x7ff0000000000000u + 1;
            std::memcpy(&x, &bits, sizeof x);
        }
        const double r = powDecimalThird(x);
        ASSERT_EQ(detail::compareDecimalThirdToMidpoint(x, r), -1) << std::hexfloat << x;
        ASSERT_EQ(detail::compareDecimalThirdToMidpoint(x, nextDown(r)), 1) << std::hexfloat << x;
        ASSERT_EQ(nextUp(nextDown(r)), r);
    }
}

TEST(DecimalThird, SpecialValues) {
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(powDecimalThird(1.0), 1.0);
    EXPECT_EQ(powDecimalThird(0.0), 0.0);
    EXPECT_FALSE(std::signbit(powDecimalThird(-0.0)));
    EXPECT_EQ(powDecimalThird(inf), inf);
    EXPECT_TRUE(std::isnan(powDecimalThird(-1.0)));
    EXPECT_TRUE(std::isnan(powDecimalThird(-inf)));
    EXPECT_TRUE(std::isnan(powDecimalThird(std::numeric_limits<double>::quiet_NaN())));
    // Not a cube root: 8^0.33333333 is just below 2.
    EXPECT_LT(powDecimalThird(8.0), 2.0);
    Verdict v;
    for (double x : {std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::min(),
                     std::numeric_limits<double>::max(), 8.0, 0.008856, nextDown(1.0)}) {
        check(x, v);
    }
    expectAllCorrect(v);
}

}  // namespace

namespace {

// The batch gives the scalar function's results, whatever mix of inputs and
// whatever length (the pairs, the blocks of four and the tail).
TEST(DecimalThird, BatchGivesTheScalarResults) {
    std::mt19937_64 rng(11);
    std::uniform_real_distribution<double> unit(0.008856, 1.0);
    std::vector<double> x(100003);
    for (std::size_t i = 0; i < x.size(); ++i) {
        x[i] = unit(rng);
        if (i % 97 == 0) {
            const std::uint64_t bits = rng();  // any double, NaN and negative ones included
            std::memcpy(&x[i], &bits, sizeof bits);
        }
    }
    x[5] = 0.0;
    x[6] = std::numeric_limits<double>::infinity();
    x[7] = std::numeric_limits<double>::denorm_min();
    for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{4},
                          std::size_t{7}, x.size()}) {
        std::vector<double> out(n, -1.0);
        bptseg::math::powDecimalThirdBatch(x.data(), out.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            const double want = powDecimalThird(x[i]);
            ASSERT_TRUE(out[i] == want || (std::isnan(out[i]) && std::isnan(want)))
                << "n " << n << " i " << i << std::hexfloat << " x " << x[i];
        }
    }
}

}  // namespace
