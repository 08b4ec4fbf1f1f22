#ifndef BPTSEG_TEST_BINDING_TREEFILE_PHOTOS_H
#define BPTSEG_TEST_BINDING_TREEFILE_PHOTOS_H

#include <cstddef>
#include <string>
#include <vector>

#include "synthetic_images.h"

// Photos for the saved-tree tests, each with a few scribble maps (Java codes:
// 1 foreground, 2 background, 0 none).
struct TreeFilePhoto {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
    std::vector<std::vector<unsigned char>> scribbles;
};

// Strokes that need no file: a foreground block in the middle against a
// background frame, and a foreground left half against a background right
// column.
inline void addDrawnScribbles(TreeFilePhoto& photo) {
    const int w = photo.width;
    const int h = photo.height;
    std::vector<unsigned char> frame(static_cast<std::size_t>(w) * h, 0);
    std::vector<unsigned char> halves(frame.size(), 0);
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const std::size_t i = static_cast<std::size_t>(r) * w + c;
            if (r == 0 || c == 0 || r == h - 1 || c == w - 1) {
                frame[i] = 2;
            } else if (r > h / 3 && r < 2 * h / 3 && c > w / 3 && c < 2 * w / 3) {
                frame[i] = 1;
            }
            halves[i] = c < w / 2 && r % 3 == 0 ? 1 : (c == w - 2 ? 2 : 0);
        }
    }
    photo.scribbles.push_back(frame);
    photo.scribbles.push_back(halves);
}

inline TreeFilePhoto samplePhoto(const std::string& name) {
    const bptseg::test::RgbImage image = bptseg::test::samplePhoto(name);
    TreeFilePhoto photo{image.width, image.height, image.rgb, {}};
    photo.scribbles.push_back(bptseg::test::sampleScribbles(name, image));
    addDrawnScribbles(photo);
    return photo;
}

// A photo whose pixels differ by position and channel, with two halves of
// distinct colour.
inline TreeFilePhoto drawnPhoto(int width, int height) {
    TreeFilePhoto photo{
        width,
        height,
        bptseg::test::halvesImage(width, height, bptseg::test::HalvesTexture::Woven).rgb,
        {}};
    addDrawnScribbles(photo);
    return photo;
}

#endif
