// bptseg-pnm-samples OUT_DIR NAME...: writes each bundled sample NAME.png as
// OUT_DIR/NAME.ppm (read as RGB) and OUT_DIR/NAME.pgm (read as grey), decoded
// by libpng here, for the digest check of builds that have no libpng.
#include <cstdio>
#include <fstream>
#include <stdexcept>

#include "png_image.h"

namespace {

void writePnm(const std::string& path, const PngImage& image) {
    std::ofstream out(path, std::ios::binary);
    out << (image.channels == 3 ? "P6" : "P5") << '\n'
        << image.width << ' ' << image.height << "\n255\n";
    out.write(reinterpret_cast<const char*>(image.data.data()),
              static_cast<std::streamsize>(image.data.size()));
    if (!out.flush()) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: bptseg-pnm-samples OUT_DIR NAME...\n");
        return 2;
    }
    try {
        const std::string out = argv[1];
        for (int i = 2; i < argc; ++i) {
            const std::string png = samplePath(std::string(argv[i]) + ".png");
            writePnm(out + "/" + argv[i] + ".ppm", readPngRgb(png));
            writePnm(out + "/" + argv[i] + ".pgm", readPngGrey(png));
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bptseg-pnm-samples: %s\n", e.what());
        return 1;
    }
    return 0;
}
