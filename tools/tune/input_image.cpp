#include "input_image.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "png_image.h"

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw std::runtime_error("cannot read PPM " + path + ": " + what);
}

// Skips white space and '#' comments of the header.
void skipSpace(const std::string& bytes, size_t& pos) {
    while (pos < bytes.size()) {
        if (bytes[pos] == '#') {
            while (pos < bytes.size() && bytes[pos] != '\n') {
                ++pos;
            }
        } else if (std::isspace(static_cast<unsigned char>(bytes[pos]))) {
            ++pos;
        } else {
            return;
        }
    }
}

long readNumber(const std::string& bytes, size_t& pos, const std::string& path) {
    skipSpace(bytes, pos);
    long value = 0;
    size_t digits = 0;
    while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos]))) {
        if (++digits > 9) {
            fail(path, "number too large");
        }
        value = value * 10 + (bytes[pos] - '0');
        ++pos;
    }
    if (digits == 0) {
        fail(path, "number expected");
    }
    return value;
}

unsigned char toByte(long sample, long maxval) {
    return static_cast<unsigned char>((sample * 255 + maxval / 2) / maxval);
}

}  // namespace

RgbImage decodePpm(const std::string& bytes, const std::string& path) {
    if (bytes.size() < 2 || bytes[0] != 'P' || (bytes[1] != '3' && bytes[1] != '6')) {
        fail(path, "not a P3 or P6 pixmap");
    }
    const bool plain = bytes[1] == '3';
    size_t pos = 2;
    const long width = readNumber(bytes, pos, path);
    const long height = readNumber(bytes, pos, path);
    const long maxval = readNumber(bytes, pos, path);
    if (width <= 0 || height <= 0 || maxval <= 0 || maxval > 65535) {
        fail(path, "header out of range");
    }
    if (width > 32767 || height > 32767) {
        fail(path, "image larger than 32767 pixels on a side");
    }
    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    image.rgb.resize(samples);
    if (plain) {
        for (size_t i = 0; i < samples; ++i) {
            const long sample = readNumber(bytes, pos, path);
            if (sample > maxval) {
                fail(path, "sample above maxval");
            }
            image.rgb[i] = toByte(sample, maxval);
        }
        return image;
    }
    // One white-space byte separates the header from the raster.
    if (pos >= bytes.size() || !std::isspace(static_cast<unsigned char>(bytes[pos]))) {
        fail(path, "no raster");
    }
    ++pos;
    const size_t sampleBytes = maxval > 255 ? 2 : 1;
    if (bytes.size() - pos < samples * sampleBytes) {
        fail(path, "raster shorter than the header says");
    }
    for (size_t i = 0; i < samples; ++i) {
        long sample = static_cast<unsigned char>(bytes[pos++]);
        if (sampleBytes == 2) {
            sample = sample * 256 + static_cast<unsigned char>(bytes[pos++]);
        }
        if (sample > maxval) {
            fail(path, "sample above maxval");
        }
        image.rgb[i] = toByte(sample, maxval);
    }
    return image;
}

RgbImage readInputImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open " + path);
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    const std::string bytes = buffer.str();
    static const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    if (bytes.compare(0, 8, kPngSignature, 8) == 0) {
        PngImage png = readPngRgb(path);
        RgbImage image;
        image.width = png.width;
        image.height = png.height;
        image.rgb = std::move(png.data);
        return image;
    }
    return decodePpm(bytes, path);
}
