// The reading half of png_image.h for builds without libpng, such as the
// cross-built digest check: NAME.png is read from the binary PNM file that
// bptseg-pnm-samples wrote from it on the build machine, NAME.ppm for RGB and
// NAME.pgm for grey, so that both builds decode the samples identically.
#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "png_image.h"

namespace {

std::string withExtension(const std::string& path, const char* extension) {
    const std::string png = ".png";
    if (path.size() < png.size() || path.compare(path.size() - png.size(), png.size(), png) != 0) {
        throw std::runtime_error("not a .png name: " + path);
    }
    return path.substr(0, path.size() - png.size()) + extension;
}

PngImage readPnm(const std::string& path, const char* magic, int channels) {
    std::ifstream in(path, std::ios::binary);
    std::string kind;
    int maxValue = 0;
    PngImage image;
    image.channels = channels;
    if (!(in >> kind >> image.width >> image.height >> maxValue) || kind != magic ||
        maxValue != 255 || image.width <= 0 || image.height <= 0 || in.get() != '\n') {
        throw std::runtime_error("cannot read the binary PNM file " + path);
    }
    image.data.resize(static_cast<std::size_t>(image.width) * image.height * channels);
    if (!in.read(reinterpret_cast<char*>(image.data.data()),
                 static_cast<std::streamsize>(image.data.size()))) {
        throw std::runtime_error("truncated PNM file " + path);
    }
    return image;
}

}  // namespace

PngImage readPngRgb(const std::string& path) {
    return readPnm(withExtension(path, ".ppm"), "P6", 3);
}

PngImage readPngGrey(const std::string& path) {
    return readPnm(withExtension(path, ".pgm"), "P5", 1);
}

std::string samplePath(const std::string& name) {
    const char* dir = std::getenv("BPTSEG_SAMPLES");
    if (dir == nullptr) {
        throw std::runtime_error("set BPTSEG_SAMPLES to the folder of the PNM samples");
    }
    return std::string(dir) + "/" + name;
}
