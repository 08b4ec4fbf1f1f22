#ifndef BPTSEG_TEST_COMMON_SYNTHETIC_IMAGES_H
#define BPTSEG_TEST_COMMON_SYNTHETIC_IMAGES_H

// The images the C++ tests synthesise, each kind made in one place, and the
// adapters to the pixel forms the code under test takes. Expected results
// and the equivalence digests depend on every byte of these images: a change
// to a generator (its random source, the order of its draws, its formula)
// changes them all, so a new kind of image is a new generator or a new named
// variant, never an edit of an existing one.
//
// Every generator visits the pixels in one order, row after row from the top
// and each row from the left, and draws from its random source in that
// order, channel after channel.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "storage/colormodel.h"
#include "storage/s_cimagestorage.h"

namespace bptseg::test {

using Colour = std::array<unsigned char, 3>;

// A photo as the facade receives it: width x height pixels row after row,
// three bytes (red, green, blue) each.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    unsigned char* at(int row, int column) {
        return &rgb[3 * (static_cast<std::size_t>(row) * width + column)];
    }
    const unsigned char* at(int row, int column) const {
        return &rgb[3 * (static_cast<std::size_t>(row) * width + column)];
    }
};

// An image of width x height whose pixel (row, column) is colourOf(row,
// column), called once per pixel in the generators' order.
template <class F>
RgbImage paintImage(int width, int height, F colourOf) {
    RgbImage image{width, height, {}};
    image.rgb.reserve(3 * static_cast<std::size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const Colour c = colourOf(row, column);
            image.rgb.insert(image.rgb.end(), c.begin(), c.end());
        }
    }
    return image;
}

RgbImage uniformImage(int width, int height, Colour colour);

// The linear congruential generator of the C standard's example rand():
// state * 1103515245 + 12345, the new state returned.
class Lcg {
public:
    explicit Lcg(std::uint32_t seed) : m_uiState(seed) {}
    std::uint32_t next() {
        m_uiState = m_uiState * 1103515245u + 12345u;
        return m_uiState;
    }

private:
    std::uint32_t m_uiState;
};

// How a noise image draws its bytes. Every variant is fixed by its formula
// alone (mt19937's raw output is fixed by the C++ standard), so the image is
// the same everywhere.
enum class NoiseDraw {
    // One mt19937 draw v per pixel: red v, green v >> 8, blue v >> 16.
    Mt19937PerPixel,
    // One mt19937 draw v per byte, the byte v's lowest 8 bits.
    Mt19937PerByte,
    // One Lcg step s per pixel: red s >> 24, green s >> 16, blue s >> 8.
    LcgPerPixel,
    // One Lcg step s per byte, the byte s >> 24.
    LcgPerByte,
};

// Independent random bytes: no two link costs are equal in practice, so the
// order of merges is decided by costs alone.
RgbImage noiseImage(int width, int height, std::uint32_t seed,
                    NoiseDraw draw = NoiseDraw::Mt19937PerPixel);

// Grey, dark, with the first 40 rows clipped to black under mt19937 noise of
// +-3: long runs of equal colours beside noisy ones.
RgbImage clippedNoiseImage(int width, int height, std::uint32_t seed);

// A grid of across x across patches of distinct colour with noise on top:
// channel k of a pixel in patch p (numbered row after row) is
// (p * scale[k]) % modulo[k] + rng() % spread[k], one draw per channel.
struct PatchStyle {
    int across;
    std::array<int, 3> scale;
    std::array<int, 3> modulo;
    std::array<int, 3> spread;
};
extern const PatchStyle kFourPatches;     // 2 x 2, noise of 30
extern const PatchStyle kNinePatches;     // 3 x 3, noise of 40 to 60
extern const PatchStyle kSixteenPatches;  // 4 x 4, noise of 50

// Draws from `rng`, which the caller may go on using (for scribbles, say).
template <class Rng>
RgbImage patchImage(int width, int height, const PatchStyle& style, Rng& rng) {
    return paintImage(width, height, [&](int row, int column) {
        const int patch =
            (row * style.across / height) * style.across + column * style.across / width;
        Colour c{};
        for (std::size_t k = 0; k < 3; ++k) {
            c[k] = static_cast<unsigned char>((patch * style.scale[k]) % style.modulo[k] +
                                              rng() % static_cast<unsigned>(style.spread[k]));
        }
        return c;
    });
}

// Two halves of distinct colour, the left columns (column < width / 2) of
// `left`, the others of `right`, each pixel's channels raised by
// texture(row, column) so that swapped rows, columns or channels show.
template <class T>
RgbImage halvesImage(int width, int height, Colour left, Colour right, T texture) {
    return paintImage(width, height, [&](int row, int column) {
        const Colour& base = column < width / 2 ? left : right;
        const std::array<int, 3> add = texture(row, column);
        return Colour{static_cast<unsigned char>(base[0] + add[0]),
                      static_cast<unsigned char>(base[1] + add[1]),
                      static_cast<unsigned char>(base[2] + add[2])};
    });
}

// The named halves: warm on the left, cool on the right, each with its own
// texture (r the row, c the column).
enum class HalvesTexture {
    // (180, 40, 30) | (20, 40, 200) raised by r % 7, c % 5, (r + c) % 3.
    Stepped,
    // The same colours raised by (7r + c) % 23, (c * c + r) % 31, (r + 3c) % 17.
    Woven,
    // (190, 60, 40) | (30, 60, 180) raised by c % 13, (3r + c) % 29, r % 11.
    Ramped,
    // (190, 70, 40) | (30, 70, 180) all raised by one n = (s >> 16) % 23 per
    // pixel, s the pixel's Lcg step from `seed`.
    Noisy,
};
RgbImage halvesImage(int width, int height, HalvesTexture texture, std::uint32_t seed = 0);

// splitmix64: a fixed sequence on every platform, unlike the standard
// distributions.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : m_uiState(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (m_uiState += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    unsigned char byte() { return static_cast<unsigned char>(next() >> 56); }

private:
    std::uint64_t m_uiState;
};

// Patterns drawn from a SplitMix64 the caller may go on using: noise (no
// ties in practice), blocks of a few colours, one colour, a gradient with a
// little noise, diagonal stripes (many exact ties).
enum class Pattern { Noise, Blocks, Uniform, Gradient, Stripes };
RgbImage patternImage(Pattern pattern, int width, int height, SplitMix64& rnd);

// A bundled sample photograph, `name` without ".png".
RgbImage samplePhoto(const std::string& name);
// Its scribble map (name + "-scribbles.png"), one code a pixel row after
// row; throws if its size is not the photo's.
std::vector<unsigned char> sampleScribbles(const std::string& name, const RgbImage& photo);

// Adapters to the other pixel forms.

// Stores the image the way the segmentation object does: the row as the
// storage's first coordinate, the column as its second.
void storeImage(S_CImageStorage& storage, const RgbImage& image);

// The pixels as pels, row after row.
std::vector<E_RgbPel> pelsOf(const RgbImage& image);

// An image as three planes of rows x columns bytes, row after row.
struct PlaneImage {
    int rows = 0;
    int columns = 0;
    std::vector<unsigned char> red, green, blue;
};
PlaneImage planesOf(const RgbImage& image);

// Row-pointer tables over the three planes (which must outlive them), as
// pre_segment takes them. Inline, with PlaneImage, so that the fuzz targets
// can use both without linking the test images.
class PlaneRows {
public:
    explicit PlaneRows(PlaneImage& image) {
        std::vector<unsigned char>* planes[3] = {&image.red, &image.green, &image.blue};
        for (int p = 0; p < 3; ++p) {
            for (int r = 0; r < image.rows; ++r) {
                m_vRows[p].push_back(planes[p]->data() +
                                     static_cast<std::size_t>(r) * image.columns);
            }
        }
    }
    unsigned char** red() { return m_vRows[0].data(); }
    unsigned char** green() { return m_vRows[1].data(); }
    unsigned char** blue() { return m_vRows[2].data(); }

private:
    std::vector<unsigned char*> m_vRows[3];
};

}  // namespace bptseg::test

#endif
