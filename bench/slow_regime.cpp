#include "slow_regime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>

namespace {

class Noise {
public:
    explicit Noise(std::uint32_t seed) : m_gen(seed) {}

    // One standard normal number.
    double next() {
        const double u1 = (static_cast<double>(m_gen()) + 1.0) / 4294967297.0;
        const double u2 = static_cast<double>(m_gen()) / 4294967296.0;
        return std::sqrt(-2.0 * std::log(u1)) * std::cos(6.283185307179586 * u2);
    }

private:
    std::mt19937 m_gen;
};

unsigned char clampByte(double v) {
    return static_cast<unsigned char>(std::lround(std::min(255.0, std::max(0.0, v))));
}

void addNoise(PngImage& image, double sigma, std::uint32_t seed) {
    Noise noise(seed);
    for (unsigned char& c : image.data) {
        c = clampByte(c + sigma * noise.next());
    }
}

int luminance(const unsigned char* p) {
    return (299 * p[0] + 587 * p[1] + 114 * p[2]) / 1000;
}

}  // namespace

std::vector<SlowRegimeImage> slowRegimeSet(const PngImage& clean) {
    const std::size_t pixels = static_cast<std::size_t>(clean.width) * clean.height;
    std::vector<SlowRegimeImage> set;

    PngImage flat = clean;
    for (std::size_t p = 0; p < pixels; ++p) {
        flat.data[3 * p] = 118;
        flat.data[3 * p + 1] = 131;
        flat.data[3 * p + 2] = 92;
    }
    set.push_back({"flat", flat});

    PngImage shadows = clean;
    std::vector<int> lum(pixels);
    for (std::size_t p = 0; p < pixels; ++p) {
        lum[p] = luminance(&clean.data[3 * p]);
    }
    std::vector<int> sorted = lum;
    std::nth_element(sorted.begin(),
                     sorted.begin() + static_cast<std::ptrdiff_t>(pixels * 19 / 100), sorted.end());
    const int cut = sorted[pixels * 19 / 100];
    for (std::size_t p = 0; p < pixels; ++p) {
        if (lum[p] <= cut) {
            shadows.data[3 * p] = shadows.data[3 * p + 1] = shadows.data[3 * p + 2] = 0;
        }
    }
    addNoise(shadows, 2.0, 1);
    set.push_back({"shadows", shadows});

    PngImage highlights = clean;
    const std::size_t upper = static_cast<std::size_t>(clean.height / 2) * clean.width;
    for (std::size_t p = 0; p < upper; ++p) {
        highlights.data[3 * p] = highlights.data[3 * p + 1] = highlights.data[3 * p + 2] = 255;
    }
    addNoise(highlights, 2.0, 2);
    set.push_back({"highlights", highlights});

    PngImage dark = clean;
    const double cx = clean.width / 2.0;
    const double cy = clean.height / 2.0;
    for (int y = 0; y < clean.height; ++y) {
        for (int x = 0; x < clean.width; ++x) {
            const double dx = (x - cx) / (0.35 * clean.width);
            const double dy = (y - cy) / (0.35 * clean.height);
            if (dx * dx + dy * dy > 1.0) {
                unsigned char* p = &dark.data[3 * (static_cast<std::size_t>(y) * clean.width + x)];
                p[0] = 6;
                p[1] = 6;
                p[2] = 8;
            }
        }
    }
    addNoise(dark, 2.0, 3);
    set.push_back({"dark", dark});
    return set;
}
