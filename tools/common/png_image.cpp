/*
 * Reads and writes 8-bit PNG files through libpng's simplified API, turning its failures into
 * exceptions that carry the path and libpng's message. Both public readers share one routine and
 * differ only in the pixel format they request.
 */
#include "png_image.h"

#include <png.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// The caller must pass a channel count that matches the format, since it is only recorded in the
// result.
PngImage readPng(const std::string& path, png_uint_32 format, int channels) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        throw std::runtime_error("cannot read PNG " + path + ": " + image.message);
    }
    // This replaces the file's own format, which makes libpng convert while decoding. It must
    // precede PNG_IMAGE_SIZE, which computes the buffer size from it.
    image.format = format;
    PngImage out;
    out.width = static_cast<int>(image.width);
    out.height = static_cast<int>(image.height);
    out.channels = channels;
    out.data.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, out.data.data(), 0, nullptr)) {
        png_image_free(&image);
        throw std::runtime_error("cannot decode PNG " + path + ": " + image.message);
    }
    return out;
}

}  // namespace

PngImage readPngRgb(const std::string& path) {
    return readPng(path, PNG_FORMAT_RGB, 3);
}

PngImage readPngGrey(const std::string& path) {
    return readPng(path, PNG_FORMAT_GRAY, 1);
}

void writePng(const std::string& path, const PngImage& in) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(in.width);
    image.height = static_cast<png_uint_32>(in.height);
    image.format = in.channels == 3 ? PNG_FORMAT_RGB : PNG_FORMAT_GRAY;
    // Stride 0 means tightly packed rows, so the data must hold width * height * channels bytes.
    if (!png_image_write_to_file(&image, path.c_str(), 0, in.data.data(), 0, nullptr)) {
        throw std::runtime_error("cannot write PNG " + path + ": " + image.message);
    }
}

std::string samplePath(const std::string& name) {
    const char* dir = std::getenv("BPTSEG_SAMPLES");
    return std::string(dir != nullptr ? dir : BPTSEG_SOURCE_SAMPLES) + "/" + name;
}
