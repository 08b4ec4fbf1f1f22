/*
 * Converts single pels between RGB and the YUV and HSV forms, working in double and narrowing to
 * bytes at the end. Both forward conversions and hsvToRgb narrow with roundingRule, while yuvToRgb
 * truncates with clampingRule. A round trip can therefore lose a step: RGB (255, 0, 0) becomes YUV
 * (76, 85, 255) and comes back as (254, 0, 0).
 */
#include "storage/pelrules.h"

unsigned char roundingRule(double value) {
    // The cast comes before the range tests, so the value must fit an int.
    const int t = static_cast<int>(value);
    if (t < 0) {
        return 0;
    }
    if (t > 254) {
        return 255;
    }
    return static_cast<unsigned char>(value - t > 0.5 ? t + 1 : t);
}

unsigned char clampingRule(double value) {
    if (value < 0.0) {
        return 0;
    }
    if (value > 255.0) {
        return 255;
    }
    return static_cast<unsigned char>(value);
}

E_YuvPel rgbToYuv(unsigned char r, unsigned char g, unsigned char b) {
    const double R = r;
    const double G = g;
    const double B = b;
    const double Y = 0.299 * R + 0.587 * G + 0.114 * B;
    const double U = -0.169 * R - 0.332 * G + 0.5 * B + 128;
    const double V = 0.5 * R - 0.419 * G - 0.0813 * B + 128;
    E_YuvPel pel;
    pel.y = roundingRule(Y);
    pel.u = roundingRule(U);
    pel.v = roundingRule(V);
    return pel;
}

E_HsvPel rgbToHsv(unsigned char r, unsigned char g, unsigned char b) {
    unsigned char max = r;
    unsigned char min = r;
    if (g > max)
        max = g;
    if (b > max)
        max = b;
    if (g < min)
        min = g;
    if (b < min)
        min = b;
    const double d = static_cast<double>(max) - static_cast<double>(min);
    E_HsvPel pel;
    if (d == 0.0) {
        // Grey: the hue is 0/0 and is never looked at again.
        pel.h = 0;
    } else {
        double h;
        // On a tie for the maximum, red wins over green and green over blue: magenta (255, 0, 255)
        // gives h = -1, hence -60 and finally hue 300.
        if (r == max) {
            h = (static_cast<double>(g) - b) / d;
        } else if (g == max) {
            h = (static_cast<double>(b) - r) / d + 2;
        } else {
            h = (static_cast<double>(r) - g) / d + 4;
        }
        const double H = 60 * h;
        const int t = static_cast<int>(H);
        int hue = H - t > 0.5 ? t + 1 : t;
        if (hue < 0) {
            hue += 360;
        }
        pel.h = static_cast<unsigned short>(hue);
    }
    pel.s = roundingRule(d);
    pel.v = max;
    return pel;
}

void yuvToRgb(const E_YuvPel& pel, unsigned char& r, unsigned char& g, unsigned char& b) {
    const double Y = pel.y;
    const double U = pel.u;
    const double V = pel.v;
    const double R = 1.4075 * (V - 128) + Y;
    const double G = -0.3455 * (U - 128) + Y - 0.7169 * (V - 128);
    const double B = 1.779 * (U - 128) + Y;
    r = clampingRule(R);
    g = clampingRule(G);
    b = clampingRule(B);
}

bool hsvToRgb(const E_HsvPel& pel, unsigned char& r, unsigned char& g, unsigned char& b) {
    // Tested before the hue, so a grey pel converts whatever its hue holds.
    if (pel.s == 0) {
        r = g = b = pel.v;
        return true;
    }
    const double vn = pel.v / 255.0;
    const double c = pel.s / 255.0;
    // The saturation is the plain spread max - min, so subtracting it from the maximum gives the
    // smallest component directly.
    const double p = vn - c;
    if (pel.h == 360) {
        r = roundingRule(255 * vn);
        g = roundingRule(255 * p);
        b = roundingRule(255 * p);
        return true;
    }
    if (pel.h > 360) {
        return false;
    }
    const double h60 = pel.h / 60.0;
    // Sextant i and position f within it: hue 90, s 100, v 200 gives i = 1 and f = 0.5, so q is
    // 150/255 and the result is (150, 200, 100).
    const int i = static_cast<int>(h60);
    const double f = h60 - i;
    const double q = vn - c * f;
    const double t = vn - c * (1 - f);
    double cr = 0, cg = 0, cb = 0;
    switch (i) {
        case 0:
            cr = vn;
            cg = t;
            cb = p;
            break;
        case 1:
            cr = q;
            cg = vn;
            cb = p;
            break;
        case 2:
            cr = p;
            cg = vn;
            cb = t;
            break;
        case 3:
            cr = p;
            cg = q;
            cb = vn;
            break;
        case 4:
            cr = t;
            cg = p;
            cb = vn;
            break;
        // Only sextant 5 gets here, hues 300 to 359, because 360 and above returned earlier.
        default:
            cr = vn;
            cg = p;
            cb = q;
            break;
    }
    r = roundingRule(255 * cr);
    g = roundingRule(255 * cg);
    b = roundingRule(255 * cb);
    return true;
}
