#include "rsst/luvconversion.h"

#include "storage/math/gammabytes.h"
#include "storage/math/powdecimalthird.h"

const double* linearByteTable() {
    return bptseg::math::kGammaOfByte;
}

LuvColour luvOfLinear(double r, double g, double b) {
    const double Y = (0.212671 * r + 0.71516 * g) + 0.072169 * b;
    if (Y == 0.0) {
        return {0.0, 0.0, 0.0};  // black: the chromaticity below would divide by zero
    }
    const double L = Y >= 0.008856 ? 116.0 * bptseg::math::powDecimalThird(Y) - 16.0 : 903.3 * Y;
    const double X = (0.412453 * r + 0.35758 * g) + 0.180423 * b;
    const double Z = (0.019334 * r + 0.119193 * g) + 0.950227 * b;
    const double D = (X + 15.0 * Y) + 3.0 * Z;
    const double u = (13.0 * L) * (4.0 * X / D - 0.197839);
    const double v = (13.0 * L) * (9.0 * Y / D - 0.468342);
    return {L, u, v};
}
