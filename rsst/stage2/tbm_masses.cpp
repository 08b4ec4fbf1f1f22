#include "rsst/stage2/tbm_masses.h"

namespace bptseg::tbm {

double clamp01(double t) {
    if (t < 0.0) {
        return 0.0;
    }
    if (t > 1.0) {
        return 1.0;
    }
    return t;
}

// The slope, the offset from `mid` and their product are single precision,
// the step from 1 double; the rounding points are part of the cost's
// definition, since ties between link costs decide the merge order.
Mass map(float e, float low, float mid, float high) {
    Mass m;
    if (e < mid) {
        const float slope = 1.0f / (mid - low);
        const float offset = e - mid;
        const float scaled = slope * offset;
        const float t = static_cast<float>(clamp01(1.0 + scaled));
        m.s = static_cast<float>(clamp01(1.0 - t));
        m.d = 0.0f;
        m.i = t;
    } else {
        const float slope = 1.0f / (high - mid);
        const float offset = e - mid;
        const float scaled = slope * offset;
        const float t = static_cast<float>(clamp01(1.0 - scaled));
        m.s = 0.0f;
        m.d = e > mid ? static_cast<float>(clamp01(1.0 - t)) : 0.0f;
        m.i = t;
    }
    return m;
}

Mass discount(const Mass& m, float alpha) {
    const float s = alpha * m.s;
    const float d = alpha * m.d;
    Mass out;
    out.s = static_cast<float>(clamp01(s));
    out.d = static_cast<float>(clamp01(d));
    out.i = static_cast<float>(clamp01(1.0 + static_cast<double>(alpha) * (m.i - 1.0)));
    return out;
}

Mass combine(const Mass& a, const Mass& b) {
    const float conflict = a.s * b.d + a.d * b.s;
    if (!(conflict < 1.0f)) {
        return Mass{0.33333334f, 0.33333334f, 0.33333334f};
    }
    const float same = a.s * b.s + a.s * b.i + b.s * a.i;
    const float different = a.d * b.d + a.d * b.i + b.d * a.i;
    const float either = a.i * b.i;
    const double norm = 1.0 - conflict;
    Mass out;
    out.s = static_cast<float>(same / norm);
    out.d = static_cast<float>(different / norm);
    out.i = static_cast<float>(either / norm);
    return out;
}

}  // namespace bptseg::tbm
