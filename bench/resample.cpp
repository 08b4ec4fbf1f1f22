/*
 * Resizes interleaved images for the benchmarks. Both functions round the output size in the same
 * way, so a photograph and its scribble map of equal size stay equal after scaling by one factor.
 * They then walk the output pixels and look up the input for each, by blending four neighbours or
 * by copying one.
 */
#include "resample.h"

#include <algorithm>
#include <cmath>

namespace {

int scaled(int extent, double factor) {
    return std::max(1, static_cast<int>(std::lround(extent * factor)));
}

}  // namespace

PngImage resampleBilinear(const PngImage& in, double factor) {
    PngImage out;
    out.width = scaled(in.width, factor);
    out.height = scaled(in.height, factor);
    out.channels = in.channels;
    out.data.resize(static_cast<size_t>(out.width) * out.height * out.channels);
    // Taken from the rounded size and not from the factor, so the output spans the whole input.
    const double sx = static_cast<double>(in.width) / out.width;
    const double sy = static_cast<double>(in.height) / out.height;
    for (int y = 0; y < out.height; ++y) {
        // Aligns pixel centres. Doubling 4 rows gives sy = 0.5: output row 1 lies at 0.25, three
        // quarters row 0 and one quarter row 1, while row 0 would lie at -0.25 and is clamped to
        // 0.
        const double fy = std::clamp((y + 0.5) * sy - 0.5, 0.0, in.height - 1.0);
        const int y0 = static_cast<int>(fy);
        const int y1 = std::min(y0 + 1, in.height - 1);
        const double wy = fy - y0;
        for (int x = 0; x < out.width; ++x) {
            const double fx = std::clamp((x + 0.5) * sx - 0.5, 0.0, in.width - 1.0);
            const int x0 = static_cast<int>(fx);
            const int x1 = std::min(x0 + 1, in.width - 1);
            const double wx = fx - x0;
            for (int c = 0; c < in.channels; ++c) {
                auto at = [&](int xx, int yy) {
                    return in.data[(static_cast<size_t>(yy) * in.width + xx) * in.channels + c];
                };
                const double top = at(x0, y0) * (1 - wx) + at(x1, y0) * wx;
                const double bottom = at(x0, y1) * (1 - wx) + at(x1, y1) * wx;
                const double v = top * (1 - wy) + bottom * wy;
                out.data[(static_cast<size_t>(y) * out.width + x) * out.channels + c] =
                    static_cast<unsigned char>(std::lround(std::clamp(v, 0.0, 255.0)));
            }
        }
    }
    return out;
}

PngImage resampleNearest(const PngImage& in, double factor) {
    PngImage out;
    out.width = scaled(in.width, factor);
    out.height = scaled(in.height, factor);
    out.channels = in.channels;
    out.data.resize(static_cast<size_t>(out.width) * out.height * out.channels);
    for (int y = 0; y < out.height; ++y) {
        // Rounds down to one source row; from 3 rows to 2, row 1 maps to 1.5 and takes row 1.
        const int sy = std::min(in.height - 1,
                                static_cast<int>(y * static_cast<double>(in.height) / out.height));
        for (int x = 0; x < out.width; ++x) {
            const int sx = std::min(
                in.width - 1, static_cast<int>(x * static_cast<double>(in.width) / out.width));
            for (int c = 0; c < in.channels; ++c) {
                out.data[(static_cast<size_t>(y) * out.width + x) * out.channels + c] =
                    in.data[(static_cast<size_t>(sy) * in.width + sx) * in.channels + c];
            }
        }
    }
    return out;
}
