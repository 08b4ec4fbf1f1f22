#ifndef BPTSEG_TEST_SUPPORT_PNG_IMAGE_H
#define BPTSEG_TEST_SUPPORT_PNG_IMAGE_H

#include <string>
#include <vector>

// PNG reading for tests, tools and benchmarks only; the library itself reads no files.
struct PngImage {
    int width = 0;
    int height = 0;
    int channels = 0;                 // 3 for RGB, 1 for grey
    std::vector<unsigned char> data;  // row after row, `channels` bytes per pixel
};

// Reads a PNG as 8-bit RGB (channels 3) or 8-bit grey (channels 1), converting
// whatever the file holds. Throws std::runtime_error naming the file on failure.
PngImage readPngRgb(const std::string& path);
PngImage readPngGrey(const std::string& path);
// Writes 8-bit grey (channels 1) or RGB (channels 3).
void writePng(const std::string& path, const PngImage& image);

// Path of a file in the bundled samples folder (env BPTSEG_SAMPLES, else the
// source tree's samples/).
std::string samplePath(const std::string& name);

#endif
