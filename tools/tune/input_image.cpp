/*
 * Loads a PNG or PPM file as packed 8-bit RGB. The whole file is read into memory first, and its
 * leading bytes choose the path: PNG goes through a header check and then libpng, while everything
 * else goes to the PPM decoder written here. On both paths the declared size is checked against
 * the limits and against the file's length before the pixel buffer is allocated. The PPM helpers
 * share one read position, which each call moves forward.
 */
#include "input_image.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "declared_size.h"
#include "png_image.h"

namespace {

[[noreturn]] void fail(const std::string& path, const std::string& what) {
    throw std::runtime_error("cannot read PPM " + path + ": " + what);
}

// Skips white space and '#' comments of the header.
void skipSpace(const std::string& bytes, size_t& pos) {
    while (pos < bytes.size()) {
        // The comment loop stops on the line break, which the next round skips as white space.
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

// Leaves pos on the first byte after the digits. A sign is not accepted, so the result is never
// negative.
long readNumber(const std::string& bytes, size_t& pos, const std::string& path) {
    skipSpace(bytes, pos);
    long value = 0;
    size_t digits = 0;
    while (pos < bytes.size() && std::isdigit(static_cast<unsigned char>(bytes[pos]))) {
        // Nine digits at most, leading zeros included, keep the value within even a 32-bit long.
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

// Scales with rounding to nearest: sample 50 of maxval 100 gives (12750 + 50) / 100 = 128. The
// sample must not exceed maxval, or the result could pass 255.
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
    // With sides of at most nine digits the product stays below 3 * 10^18, so it fits a 64-bit
    // size_t even before the side limit is checked.
    const size_t samples = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    const size_t sampleBytes = maxval > 255 ? 2 : 1;
    // Everything the header promises is checked before the pixels are
    // allocated: the size against the library's limits, and the raster
    // against the bytes the file really holds (a plain sample takes at least
    // a digit and a separator).
    checkDeclaredSize(path, width, height, samples);
    const size_t left = bytes.size() - pos;
    // The last plain sample needs no separator, hence the + 1: three samples need at least 5
    // bytes. Raw data needs its one separator as well: 6 samples of two bytes need 13. For plain
    // files this is only a lower bound; if the text still runs out, readNumber throws in the loop.
    if (plain ? left + 1 < 2 * samples : left < 1 + samples * sampleBytes) {
        fail(path, "raster shorter than the header says");
    }
    RgbImage image;
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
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
    if (bytes.size() - pos < samples * sampleBytes) {
        fail(path, "raster shorter than the header says");
    }
    for (size_t i = 0; i < samples; ++i) {
        long sample = static_cast<unsigned char>(bytes[pos++]);
        if (sampleBytes == 2) {
            // Two-byte samples have the high byte first: bytes 1 and 2 give 258.
            sample = sample * 256 + static_cast<unsigned char>(bytes[pos++]);
        }
        if (sample > maxval) {
            fail(path, "sample above maxval");
        }
        image.rgb[i] = toByte(sample, maxval);
    }
    return image;
}

namespace {

std::string readWholeFile(const std::string& path) {
    std::error_code error;
    // Tested separately because opening a folder for reading can succeed on some systems and fail
    // only later. The error_code overload does not throw, so a missing path falls through to the
    // open below, which reports the reason.
    if (std::filesystem::is_directory(path, error)) {
        throw std::runtime_error("cannot open " + path + ": it is a folder, not an image");
    }
    errno = 0;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        // Saved at once, since building the message could change errno.
        const int why = errno;
        throw std::runtime_error("cannot open " + path + ": " +
                                 (why != 0 ? std::strerror(why) : "cannot be read"));
    }
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The caller must make sure that four bytes exist from `at` on; nothing is checked here.
std::uint32_t bigEndian32(const std::string& bytes, size_t at) {
    std::uint32_t value = 0;
    for (size_t i = 0; i < 4; ++i) {
        value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    }
    return value;
}

// A deflate stream expands at most about 1032-fold (a 258-byte match in two
// bits); with some slack, a file smaller than this share of its raw pixel rows
// cannot hold them.
constexpr std::uint64_t kMaxDeflateRatio = 1100;

// The header chunk of a PNG, which must come first, checked before libpng
// allocates the pixels it declares.
void checkPngHeader(const std::string& bytes, const std::string& path) {
    // 33 bytes are the 8-byte signature and the whole IHDR chunk: length 4, type 4, data 13,
    // checksum 4. All the fixed offsets below rely on this test.
    if (bytes.size() < 33 || bytes.compare(12, 4, "IHDR") != 0) {
        throw std::runtime_error("cannot read PNG " + path + ": no header chunk");
    }
    const std::uint64_t width = bigEndian32(bytes, 16);
    const std::uint64_t height = bigEndian32(bytes, 20);
    const unsigned depth = static_cast<unsigned char>(bytes[24]);
    const unsigned colourType = static_cast<unsigned char>(bytes[25]);
    // Samples per pixel, indexed by PNG colour type; 0 marks the undefined types 1 and 5. A
    // palette image (type 3) stores one index per pixel.
    const unsigned channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    const unsigned channels = colourType < 7 ? channelsOf[colourType] : 0;
    // The product can wrap for huge declared sides, but checkDeclaredSize rejects those sides
    // before it looks at the byte count.
    checkDeclaredSize(path, static_cast<long long>(width), static_cast<long long>(height),
                      3 * width * height);
    if (channels == 0 || depth == 0 || depth > 16) {
        return;  // libpng refuses it before allocating anything
    }
    // Rows are padded to whole bytes and each has a filter byte in front: 10 pixels of 1 bit take
    // 2 bytes, 3 with the filter.
    const std::uint64_t rowBytes = (width * channels * depth + 7) / 8;
    const std::uint64_t rawBytes = height * (1 + rowBytes);
    // For 1000 x 1000 RGB at 8 bits, rawBytes is 3001000, so a file of 2728 bytes is refused and
    // one of 2729 passes.
    if (bytes.size() * kMaxDeflateRatio < rawBytes) {
        throw std::runtime_error("cannot read PNG " + path + ": " + std::to_string(bytes.size()) +
                                 " bytes cannot hold the " + std::to_string(width) + " x " +
                                 std::to_string(height) +
                                 " pixels its header declares (truncated?)");
    }
}

}  // namespace

RgbImage readInputImage(const std::string& path) {
    const std::string bytes = readWholeFile(path);
    static const char kPngSignature[] = "\x89PNG\r\n\x1a\n";
    // A file shorter than 8 bytes compares unequal and goes to decodePpm, which rejects it if it
    // is not a pixmap.
    if (bytes.compare(0, 8, kPngSignature, 8) == 0) {
        checkPngHeader(bytes, path);
        // The bytes in memory serve only the header check; libpng reads the file again from its
        // path.
        PngImage png = readPngRgb(path);
        RgbImage image;
        image.width = png.width;
        image.height = png.height;
        image.rgb = std::move(png.data);
        return image;
    }
    return decodePpm(bytes, path);
}
