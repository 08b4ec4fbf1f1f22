/*
 * Builds the images and scribble maps that the pipeline digests are computed from, looked up by
 * case name. The two photographs are read from sample files, the enlarged case resamples one of
 * them, and the synthetic cases are painted from a seed. For a synthetic case one generator runs
 * through paint and then scribble, so the strokes depend on how many numbers the painting drew.
 * Adding, dropping or reordering a draw therefore changes the case and with it its digests.
 */
#include "equivalence_cases.h"

#include <cstdint>
#include <stdexcept>

#include "png_image.h"

namespace {

// splitmix64: a fixed sequence on every platform, unlike the standard
// distributions.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_state += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // Needs n > 0: zero would divide by zero, and a negative n would turn into a huge unsigned
    // divisor. The result lies in 0..n-1, so the cast back to int loses nothing.
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    unsigned char byte() { return static_cast<unsigned char>(next() >> 56); }

private:
    std::uint64_t m_state;
};

// paint tests for the other kinds and treats whatever is left as Gradient, so a new kind without
// its own branch would be painted as a gradient.
enum class Kind { Noise, Blocks, Uniform, Gradient, Stripes };
enum class Marks { Both, ForegroundOnly, None };

struct Synthetic {
    const char* name;
    Kind kind;
    int width;
    int height;
    std::uint64_t seed;
    Marks marks;
};

// Small and odd extents, exactly 100 pixels (no stage-1 merge), images with
// many exact ties (blocks, uniform, stripes) and with none in practice (noise).
const Synthetic kSynthetic[] = {
    {"noise_5x5", Kind::Noise, 5, 5, 11, Marks::Both},
    {"blocks_7x9", Kind::Blocks, 7, 9, 12, Marks::Both},
    {"uniform_16x16", Kind::Uniform, 16, 16, 13, Marks::Both},
    {"noise_11x10", Kind::Noise, 11, 10, 14, Marks::Both},
    {"noise_12x10", Kind::Noise, 12, 10, 15, Marks::ForegroundOnly},
    {"gradient_33x21", Kind::Gradient, 33, 21, 16, Marks::Both},
    {"blocks_64x48", Kind::Blocks, 64, 48, 17, Marks::Both},
    {"stripes_101x77", Kind::Stripes, 101, 77, 18, Marks::Both},
    {"noise_101x77", Kind::Noise, 101, 77, 19, Marks::None},
    {"blocks_128x96", Kind::Blocks, 128, 96, 20, Marks::Both},
    {"noise_200x150", Kind::Noise, 200, 150, 21, Marks::Both},
    {"blocks_150x200", Kind::Blocks, 150, 200, 22, Marks::Both},
    {"gradient_203x37", Kind::Gradient, 203, 37, 23, Marks::Both},
    {"stripes_37x203", Kind::Stripes, 37, 203, 24, Marks::Both},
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

void setPixel(EquivalenceCase& c, int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    unsigned char* p = &c.rgb[3 * (static_cast<std::size_t>(y) * c.width + x)];
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

// Expects c.rgb to be sized already: Noise fills whatever the vector holds, and the other kinds
// write by index without a bounds check.
void paint(EquivalenceCase& c, Kind kind, Random& rnd) {
    const int w = c.width;
    const int h = c.height;
    if (kind == Kind::Noise) {
        for (unsigned char& v : c.rgb) {
            v = rnd.byte();
        }
        return;
    }
    if (kind == Kind::Uniform) {
        // Separate declarators are evaluated left to right, which fixes the channel that receives
        // each draw. As arguments of one call the three draws would have no specified order.
        const unsigned char r = rnd.byte(), g = rnd.byte(), b = rnd.byte();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                setPixel(c, x, y, r, g, b);
        return;
    }
    if (kind == Kind::Blocks) {
        // A few colours in blocks of one size: equal colours cost 0 and equal
        // sizes at equal distances cost the same, so ties abound.
        const int colours = 2 + rnd.below(4);
        const int side = 2 + rnd.below(6);
        // Six rows are filled although at most five colours are chosen from, so the palette takes
        // 18 draws whatever the number of colours.
        unsigned char palette[6][3];
        for (auto& p : palette)
            for (unsigned char& v : p)
                v = rnd.byte();
        // Rounded up so that a partial block at the right edge has an entry too: width 64 with
        // side 5 gives 68 / 5 = 13 blocks, the last 4 pixels wide. The row count below is rounded
        // the same way.
        const int across = (w + side - 1) / side;
        std::vector<int> choice(static_cast<std::size_t>(across) * ((h + side - 1) / side));
        for (int& k : choice)
            k = rnd.below(colours);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = palette[choice[(y / side) * across + x / side]];
                setPixel(c, x, y, p[0], p[1], p[2]);
            }
        return;
    }
    if (kind == Kind::Stripes) {
        const int period = 3 + rnd.below(8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // x + y is constant along a diagonal, so the stripes run diagonally. With period 4
                // the sums 0 to 3 are dark, 4 to 7 light, and 8 starts over.
                const bool dark = ((x + y) / period) % 2 == 0;
                setPixel(c, x, y, dark ? 40 : 200, dark ? 60 : 180, dark ? 90 : 30);
            }
        return;
    }
    // Gradient with a little noise.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // One draw per pixel, from -2 to 2, added to red and subtracted from green.
            const int noise = rnd.below(5) - 2;
            auto clamp = [](int v) {
                return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            // Dividing by w - 1 and h - 1 stretches the ramps to the full 0..255 and needs both
            // extents above 1. At x = 32 of width 33 red is 255 before the noise, so a noise of 2
            // gives 257 and the clamp is what stops it wrapping to 1.
            setPixel(c, x, y, clamp(x * 255 / (w - 1) + noise), clamp(y * 255 / (h - 1) - noise),
                     clamp((x + y) % 256));
        }
}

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
    const PngImage image = readPngRgb(samplePath(name + ".png"));
    const PngImage marks = readPngGrey(samplePath(name + "-scribbles.png"));
    if (marks.width != image.width || marks.height != image.height) {
        throw std::runtime_error("scribbles of " + name + " do not match the image");
    }
    return EquivalenceCase{name, image.width, image.height, image.data, marks.data};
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

// The tables are searched in turn and the first match wins, so a name must be unique across them.
// An unknown name throws.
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
        c.rgb.assign(3 * static_cast<std::size_t>(s.width) * s.height, 0);
        // A fresh generator per case makes the result independent of which cases were built
        // before. paint must come before scribble, as both draw from it.
        Random rnd(s.seed);
        paint(c, s.kind, rnd);
        scribble(c, s.marks, rnd);
        return c;
    }
    throw std::runtime_error("no equivalence case " + name);
}
