#include "equivalence_cases.h"

#include <cstdint>
#include <stdexcept>
#include <utility>

#include "synthetic_images.h"

namespace {

using bptseg::test::Pattern;
using Random = bptseg::test::SplitMix64;

enum class Marks { Both, ForegroundOnly, None };

struct Synthetic {
    const char* name;
    Pattern kind;
    int width;
    int height;
    std::uint64_t seed;
    Marks marks;
};

// Small and odd extents, exactly 100 pixels (no stage-1 merge), images with
// many exact ties (blocks, uniform, stripes) and with none in practice (noise).
const Synthetic kSynthetic[] = {
    {"noise_5x5", Pattern::Noise, 5, 5, 11, Marks::Both},
    {"blocks_7x9", Pattern::Blocks, 7, 9, 12, Marks::Both},
    {"uniform_16x16", Pattern::Uniform, 16, 16, 13, Marks::Both},
    {"noise_11x10", Pattern::Noise, 11, 10, 14, Marks::Both},
    {"noise_12x10", Pattern::Noise, 12, 10, 15, Marks::ForegroundOnly},
    {"gradient_33x21", Pattern::Gradient, 33, 21, 16, Marks::Both},
    {"blocks_64x48", Pattern::Blocks, 64, 48, 17, Marks::Both},
    {"stripes_101x77", Pattern::Stripes, 101, 77, 18, Marks::Both},
    {"noise_101x77", Pattern::Noise, 101, 77, 19, Marks::None},
    {"blocks_128x96", Pattern::Blocks, 128, 96, 20, Marks::Both},
    {"noise_200x150", Pattern::Noise, 200, 150, 21, Marks::Both},
    {"blocks_150x200", Pattern::Blocks, 150, 200, 22, Marks::Both},
    {"gradient_203x37", Pattern::Gradient, 203, 37, 23, Marks::Both},
    {"stripes_37x203", Pattern::Stripes, 37, 203, 24, Marks::Both},
};

const char* const kPhotographs[] = {"coffee", "astronaut"};

// A bundled photograph enlarged to a size where the threaded passes and the
// huge-page blocks matter (generated here rather than committed).
struct Enlarged {
    const char* name;
    const char* photograph;
    // Both target extents must exceed 1, because resampleRgb divides by extent - 1.
    int width;
    int height;
};
const Enlarged kEnlarged[] = {
    {"coffee_1500x1000", "coffee", 1500, 1000},
};

// Horizontal and vertical strokes; the first foreground, the second
// background (unless only foreground is wanted), the rest either; a few
// bytes that mean no scribble are sprinkled in.
void scribble(EquivalenceCase& c, Marks marks, Random& rnd) {
    c.scribbles.assign(static_cast<std::size_t>(c.width) * c.height, 0);
    if (marks == Marks::None) {
        return;
    }
    const int strokes = 3 + rnd.below(6);
    for (int s = 0; s < strokes; ++s) {
        // From the third stroke on the code is drawn, even when ForegroundOnly then replaces it,
        // so that setting does not shift the draws that follow.
        unsigned char code = s == 0 ? 1 : s == 1 ? 2 : static_cast<unsigned char>(1 + rnd.below(2));
        if (marks == Marks::ForegroundOnly)
            code = 1;
        const bool across = rnd.below(2) == 0;
        // At most a third of the extent, rounded up: width 101 allows lengths 1 to 34. Adding 2
        // also keeps the argument of below at 1 or more for the smallest extent.
        const int length = 1 + rnd.below(((across ? c.width : c.height) + 2) / 3);
        const int thick = 1 + rnd.below(3);
        const int x0 = rnd.below(c.width);
        const int y0 = rnd.below(c.height);
        for (int i = 0; i < length; ++i)
            for (int t = 0; t < thick; ++t) {
                const int x = across ? x0 + i : x0 + t;
                const int y = across ? y0 + t : y0 + i;
                // Strokes start inside the image but may run past the right or bottom edge; the
                // part outside is dropped. Later strokes overwrite earlier ones where they cross.
                if (x < c.width && y < c.height)
                    c.scribbles[static_cast<std::size_t>(y) * c.width + x] = code;
            }
    }
    // Writes 255, 3 and 255 at drawn positions, after the strokes, so one of them may replace a
    // stroke pixel.
    for (int i = 0; i < 3; ++i) {
        c.scribbles[rnd.below(static_cast<int>(c.scribbles.size()))] = i % 2 ? 3 : 255;
    }
}

EquivalenceCase photograph(const std::string& name) {
    bptseg::test::RgbImage image = bptseg::test::samplePhoto(name);
    std::vector<unsigned char> marks = bptseg::test::sampleScribbles(name, image);
    return EquivalenceCase{name, image.width, image.height, std::move(image.rgb), std::move(marks)};
}

// Bilinear resampling in 16.16 fixed point, so that the pixels are the same
// on every machine: the corners map onto the corners.
std::vector<unsigned char> resampleRgb(const std::vector<unsigned char>& rgb, int width, int height,
                                       int toWidth, int toHeight) {
    std::vector<unsigned char> out(3 * static_cast<std::size_t>(toWidth) * toHeight);
    for (int r = 0; r < toHeight; ++r) {
        // Computed in 64 bits, since the product soon exceeds 32. From height 3 to 5, row 1 gives
        // 2 * 65536 / 4 = 32768: source row 0 with a fraction of one half. The last row gives
        // 131072, exactly source row 2, where y1 must stay at y0 to remain inside the image.
        const std::int64_t sy = std::int64_t{r} * (height - 1) * 65536 / (toHeight - 1);
        const int y0 = static_cast<int>(sy >> 16);
        const int y1 = y0 + 1 < height ? y0 + 1 : y0;
        const std::int64_t fy = sy & 0xFFFF;
        for (int c = 0; c < toWidth; ++c) {
            const std::int64_t sx = std::int64_t{c} * (width - 1) * 65536 / (toWidth - 1);
            const int x0 = static_cast<int>(sx >> 16);
            const int x1 = x0 + 1 < width ? x0 + 1 : x0;
            const std::int64_t fx = sx & 0xFFFF;
            for (int k = 0; k < 3; ++k) {
                auto at = [&](int y, int x) {
                    return std::int64_t{rgb[3 * (static_cast<std::size_t>(y) * width + x) + k]};
                };
                const std::int64_t top = at(y0, x0) * (65536 - fx) + at(y0, x1) * fx;
                const std::int64_t bottom = at(y1, x0) * (65536 - fx) + at(y1, x1) * fx;
                // The two weights of an axis sum to 2^16, so the product carries a factor of 2^32.
                // Adding 2^31 before the shift rounds to nearest, and as the weighted mean cannot
                // exceed 255 the result needs no clamp.
                const std::int64_t v =
                    (top * (65536 - fy) + bottom * fy + (std::int64_t{1} << 31)) >> 32;
                out[3 * (static_cast<std::size_t>(r) * toWidth + c) + k] =
                    static_cast<unsigned char>(v);
            }
        }
    }
    return out;
}

// Nearest neighbour, for the scribble codes.
std::vector<unsigned char> resampleCodes(const std::vector<unsigned char>& codes, int width,
                                         int height, int toWidth, int toHeight) {
    std::vector<unsigned char> out(static_cast<std::size_t>(toWidth) * toHeight);
    for (int r = 0; r < toHeight; ++r) {
        // Codes are picked, not blended, because a mean of 0 and 2 would read as foreground.
        // Rounding down keeps the index in range: from 400 rows to 1000, row 999 maps to 399.
        const int y = static_cast<int>(std::int64_t{r} * height / toHeight);
        for (int c = 0; c < toWidth; ++c) {
            const int x = static_cast<int>(std::int64_t{c} * width / toWidth);
            out[static_cast<std::size_t>(r) * toWidth + c] =
                codes[static_cast<std::size_t>(y) * width + x];
        }
    }
    return out;
}

EquivalenceCase enlarged(const Enlarged& e) {
    const EquivalenceCase source = photograph(e.photograph);
    EquivalenceCase c;
    c.name = e.name;
    c.width = e.width;
    c.height = e.height;
    c.rgb = resampleRgb(source.rgb, source.width, source.height, e.width, e.height);
    c.scribbles = resampleCodes(source.scribbles, source.width, source.height, e.width, e.height);
    return c;
}

}  // namespace

std::vector<std::string> equivalenceCaseNames() {
    std::vector<std::string> names(std::begin(kPhotographs), std::end(kPhotographs));
    for (const Synthetic& s : kSynthetic)
        names.push_back(s.name);
    for (const Enlarged& e : kEnlarged)
        names.push_back(e.name);
    return names;
}

EquivalenceCase makeEquivalenceCase(const std::string& name) {
    for (const char* photo : kPhotographs) {
        if (name == photo)
            return photograph(name);
    }
    for (const Enlarged& e : kEnlarged) {
        if (name == e.name)
            return enlarged(e);
    }
    for (const Synthetic& s : kSynthetic) {
        if (name != s.name)
            continue;
        EquivalenceCase c;
        c.name = name;
        c.width = s.width;
        c.height = s.height;
        Random rnd(s.seed);
        c.rgb = bptseg::test::patternImage(s.kind, s.width, s.height, rnd).rgb;
        scribble(c, s.marks, rnd);
        return c;
    }
    throw std::runtime_error("no equivalence case " + name);
}
