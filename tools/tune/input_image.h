#ifndef BPTSEG_TOOLS_TUNE_INPUT_IMAGE_H
#define BPTSEG_TOOLS_TUNE_INPUT_IMAGE_H

#include <string>
#include <vector>

// An 8-bit RGB image, three bytes per pixel, row after row.
struct RgbImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

// Reads a PNG (any colour type, converted to RGB) or a PPM (plain P3 or raw
// P6, maxval up to 65535, scaled to 8 bits), told apart by the file's first
// bytes. Throws std::runtime_error naming the file on failure.
RgbImage readInputImage(const std::string& path);

// PPM only, from the file's whole contents.
RgbImage decodePpm(const std::string& bytes, const std::string& path);

#endif
