#include "synthetic_images.h"

#include <random>
#include <stdexcept>

#include "png_image.h"

namespace bptseg::test {

const PatchStyle kFourPatches{2, {60, 97, 41}, {256, 220, 200}, {30, 30, 30}};
const PatchStyle kNinePatches{3, {25, 71, 37}, {256, 200, 180}, {40, 40, 60}};
const PatchStyle kSixteenPatches{4, {15, 71, 37}, {256, 200, 180}, {50, 50, 50}};

RgbImage uniformImage(int width, int height, Colour colour) {
    return paintImage(width, height, [colour](int, int) { return colour; });
}

RgbImage noiseImage(int width, int height, std::uint32_t seed, NoiseDraw draw) {
    if (draw == NoiseDraw::LcgPerByte) {
        Lcg lcg(seed);
        RgbImage image{width, height,
                       std::vector<unsigned char>(3 * static_cast<std::size_t>(width) * height)};
        for (unsigned char& byte : image.rgb) {
            byte = static_cast<unsigned char>(lcg.next() >> 24);
        }
        return image;
    }
    if (draw == NoiseDraw::LcgPerPixel) {
        Lcg lcg(seed);
        return paintImage(width, height, [&lcg](int, int) {
            const std::uint32_t s = lcg.next();
            return Colour{static_cast<unsigned char>(s >> 24), static_cast<unsigned char>(s >> 16),
                          static_cast<unsigned char>(s >> 8)};
        });
    }
    std::mt19937 gen(seed);
    if (draw == NoiseDraw::Mt19937PerByte) {
        RgbImage image{width, height,
                       std::vector<unsigned char>(3 * static_cast<std::size_t>(width) * height)};
        for (unsigned char& byte : image.rgb) {
            byte = static_cast<unsigned char>(gen());
        }
        return image;
    }
    return paintImage(width, height, [&gen](int, int) {
        const std::uint32_t v = gen();
        return Colour{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                      static_cast<unsigned char>(v >> 16)};
    });
}

RgbImage clippedNoiseImage(int width, int height, std::uint32_t seed) {
    std::mt19937 gen(seed);
    return paintImage(width, height, [&gen](int row, int) {
        const int v = static_cast<int>(gen() % 7) - 3 + (row < 40 ? 0 : 30);
        const unsigned char c = static_cast<unsigned char>(v < 0 ? 0 : v);
        return Colour{c, c, c};
    });
}

RgbImage halvesImage(int width, int height, HalvesTexture texture, std::uint32_t seed) {
    using Add = std::array<int, 3>;
    switch (texture) {
        case HalvesTexture::Stepped:
            return halvesImage(width, height, {180, 40, 30}, {20, 40, 200}, [](int r, int c) {
                return Add{r % 7, c % 5, (r + c) % 3};
            });
        case HalvesTexture::Woven:
            return halvesImage(width, height, {180, 40, 30}, {20, 40, 200}, [](int r, int c) {
                return Add{(r * 7 + c) % 23, (c * c + r) % 31, (r + 3 * c) % 17};
            });
        case HalvesTexture::Ramped:
            return halvesImage(width, height, {190, 60, 40}, {30, 60, 180}, [](int r, int c) {
                return Add{c % 13, (r * 3 + c) % 29, r % 11};
            });
        case HalvesTexture::Noisy:
            break;
    }
    Lcg lcg(seed);
    return halvesImage(width, height, {190, 70, 40}, {30, 70, 180}, [&lcg](int, int) {
        const int n = static_cast<int>((lcg.next() >> 16) % 23);
        return Add{n, n, n};
    });
}

namespace {

void setPixel(RgbImage& image, int x, int y, unsigned char r, unsigned char g, unsigned char b) {
    unsigned char* p = image.at(y, x);
    p[0] = r;
    p[1] = g;
    p[2] = b;
}

}  // namespace

RgbImage patternImage(Pattern pattern, int width, int height, SplitMix64& rnd) {
    const int w = width;
    const int h = height;
    RgbImage image{w, h, std::vector<unsigned char>(3 * static_cast<std::size_t>(w) * h, 0)};
    if (pattern == Pattern::Noise) {
        for (unsigned char& v : image.rgb) {
            v = rnd.byte();
        }
        return image;
    }
    if (pattern == Pattern::Uniform) {
        const unsigned char r = rnd.byte(), g = rnd.byte(), b = rnd.byte();
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                setPixel(image, x, y, r, g, b);
        return image;
    }
    if (pattern == Pattern::Blocks) {
        // A few colours in blocks of one size: equal colours cost 0 and equal
        // sizes at equal distances cost the same, so ties abound.
        const int colours = 2 + rnd.below(4);
        const int side = 2 + rnd.below(6);
        unsigned char palette[6][3];
        for (auto& p : palette)
            for (unsigned char& v : p)
                v = rnd.byte();
        const int across = (w + side - 1) / side;
        std::vector<int> choice(static_cast<std::size_t>(across) * ((h + side - 1) / side));
        for (int& k : choice)
            k = rnd.below(colours);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const unsigned char* p = palette[choice[(y / side) * across + x / side]];
                setPixel(image, x, y, p[0], p[1], p[2]);
            }
        return image;
    }
    if (pattern == Pattern::Stripes) {
        const int period = 3 + rnd.below(8);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const bool dark = ((x + y) / period) % 2 == 0;
                setPixel(image, x, y, dark ? 40 : 200, dark ? 60 : 180, dark ? 90 : 30);
            }
        return image;
    }
    // Gradient with a little noise.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int noise = rnd.below(5) - 2;
            auto clamp = [](int v) {
                return static_cast<unsigned char>(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            setPixel(image, x, y, clamp(x * 255 / (w - 1) + noise),
                     clamp(y * 255 / (h - 1) - noise), clamp((x + y) % 256));
        }
    return image;
}

RgbImage samplePhoto(const std::string& name) {
    PngImage png = readPngRgb(samplePath(name + ".png"));
    return RgbImage{png.width, png.height, std::move(png.data)};
}

std::vector<unsigned char> sampleScribbles(const std::string& name, const RgbImage& photo) {
    PngImage marks = readPngGrey(samplePath(name + "-scribbles.png"));
    if (marks.width != photo.width || marks.height != photo.height) {
        throw std::runtime_error("scribbles of " + name + " do not match the image");
    }
    return std::move(marks.data);
}

void storeImage(S_CImageStorage& storage, const RgbImage& image) {
    storage.allocateStorage(static_cast<short>(image.height), static_cast<short>(image.width),
                            COLOR_RGB);
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const unsigned char* p = image.at(row, column);
            storage.writePixelRgb(static_cast<short>(row), static_cast<short>(column), p[0], p[1],
                                  p[2]);
        }
    }
}

std::vector<E_RgbPel> pelsOf(const RgbImage& image) {
    std::vector<E_RgbPel> pels;
    pels.reserve(image.rgb.size() / 3);
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        pels.push_back(E_RgbPel{image.rgb[i], image.rgb[i + 1], image.rgb[i + 2]});
    }
    return pels;
}

PlaneImage planesOf(const RgbImage& image) {
    PlaneImage planes{image.height, image.width, {}, {}, {}};
    for (std::size_t i = 0; i + 2 < image.rgb.size(); i += 3) {
        planes.red.push_back(image.rgb[i]);
        planes.green.push_back(image.rgb[i + 1]);
        planes.blue.push_back(image.rgb[i + 2]);
    }
    return planes;
}

}  // namespace bptseg::test
