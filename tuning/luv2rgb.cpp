/*
 * Converts one L*u*v* colour to XYZ, then by a matrix to linear RGB, and finally puts each channel
 * through a power curve. Channels outside the displayable range are clipped separately to 0 or
 * 255.
 */
#include "tuning/luv2rgb.h"

#include <cmath>

namespace {

unsigned char displayByte(double linear) {
    const double c =
        linear >= 0.0 ? 255.0 * std::pow(linear, 0.45) : 255.0 * (-std::pow(-linear, 0.45));
    // A not-a-number (a colour with v' = 0) is drawn as 0 rather than reaching
    // an undefined conversion.
    if (!(c >= 0.0)) {
        return 0;
    }
    if (c > 255.0) {
        return 255;
    }
    // Adding 0.5 rounds to nearest: linear 0.5 gives about 186.67, stored as 187.
    return static_cast<unsigned char>(static_cast<int>(c + 0.5));
}

}  // namespace

Rgb8 luvToRgb8(double l, double u, double v) {
    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
    if (l != 0.0) {
        const double uPrime = u / 13.0 / l + 0.197839;
        const double vPrime = v / 13.0 / l + 0.468342;
        // The cubic and the linear piece meet at l = 8, where both give about 0.00886.
        y = l >= 8.0 ? std::pow((l + 16.0) / 116.0, 3.0) : l / 903.3;
        x = uPrime * 9.0 * y * 0.25 / vPrime;
        z = ((9.0 / vPrime - 15.0) * y - x) / 3.0;
    }
    const double r = 3.2404813432 * x - 1.5371515163 * y - 0.4985363262 * z;
    const double g = -0.96925495 * x + 1.8759900015 * y + 0.0415559266 * z;
    const double b = 0.0556466391 * x - 0.2040413384 * y + 1.0573110696 * z;
    Rgb8 out;
    out.r = displayByte(r);
    out.g = displayByte(g);
    out.b = displayByte(b);
    return out;
}
