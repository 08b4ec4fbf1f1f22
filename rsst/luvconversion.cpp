#include "rsst/luvconversion.h"

#include "storage/math/gammabytes.h"
#include "storage/math/powdecimalthird.h"

const double* linearByteTable() {
    return bptseg::math::kGammaOfByte;
}

namespace {

constexpr double kLightnessKnee = 0.008856;

double luminanceOf(double r, double g, double b) {
    return (0.212671 * r + 0.71516 * g) + 0.072169 * b;
}

// The conversion with Y^0.33333333 given (unused below the knee).
LuvColour luvWithPower(double r, double g, double b, double power) {
    const double Y = luminanceOf(r, g, b);
    if (Y == 0.0) {
        return {0.0, 0.0, 0.0};  // black: the chromaticity below would divide by zero
    }
    const double L = Y >= kLightnessKnee ? 116.0 * power - 16.0 : 903.3 * Y;
    const double X = (0.412453 * r + 0.35758 * g) + 0.180423 * b;
    const double Z = (0.019334 * r + 0.119193 * g) + 0.950227 * b;
    const double D = (X + 15.0 * Y) + 3.0 * Z;
    const double u = (13.0 * L) * (4.0 * X / D - 0.197839);
    const double v = (13.0 * L) * (9.0 * Y / D - 0.468342);
    return {L, u, v};
}

}  // namespace

LuvColour luvOfLinear(double r, double g, double b) {
    const double Y = luminanceOf(r, g, b);
    return luvWithPower(r, g, b, Y >= kLightnessKnee ? bptseg::math::powDecimalThird(Y) : 0.0);
}

// The powers of a block at a time, in a batch (any positive input will do
// where the power is not used).
void luvOfByteRun(const double* linear, const E_RgbPel* pels, std::size_t n, LuvColour* out) {
    constexpr std::size_t kBlock = 64;
    double luminance[kBlock];
    double power[kBlock];
    for (std::size_t start = 0; start < n; start += kBlock) {
        const std::size_t m = n - start < kBlock ? n - start : kBlock;
        for (std::size_t i = 0; i < m; ++i) {
            const E_RgbPel& p = pels[start + i];
            const double Y = luminanceOf(linear[p.r], linear[p.g], linear[p.b]);
            luminance[i] = Y >= kLightnessKnee ? Y : 1.0;
        }
        bptseg::math::powDecimalThirdBatch(luminance, power, m);
        for (std::size_t i = 0; i < m; ++i) {
            const E_RgbPel& p = pels[start + i];
            out[start + i] = luvWithPower(linear[p.r], linear[p.g], linear[p.b], power[i]);
        }
    }
}
