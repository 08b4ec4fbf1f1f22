// Saved trees against building: for each sample photograph at several sizes,
// the time of init, of saving the tree, the size of the file, and the time of
// loading it (photo checksum, checks and rebuild of the tree included), with
// the masks of both trees compared. Not a test; CI times nothing.
//
//   bptseg-treefile-bench [--sizes 1,4,12] [--repeat N] [--out FILE.md]

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "png_image.h"
#include "report.h"
#include "resample.h"
#include "timing.h"

namespace {

// One table line. Build and save are timed once, while the load time is a median; measure() sets
// the first three fields by position, so their order matters.
struct Result {
    std::string name;
    int width = 0;
    int height = 0;
    double buildMs = 0;
    double saveMs = 0;
    double loadMs = 0;
    std::size_t bytes = 0;
    bool sameMask = false;
};

// Runs one query and returns its mask, one byte for each scribble byte, so that two trees can be
// compared by their answers to the same scribbles.
std::vector<unsigned char> masks(BptSegmenter::Impl& seg, const PngImage& scribbles) {
    std::vector<unsigned char> mask(scribbles.data.size());
    seg.update(scribbles.data.data(), mask.data());
    return mask;
}

Result measure(const std::string& name, const PngImage& image, const PngImage& scribbles,
               int repeat) {
    Result r{name, image.width, image.height};
    bench::Clock::time_point t = bench::Clock::now();
    std::vector<unsigned char> file;
    std::vector<unsigned char> built;
    {
        BptSegmenter::Impl seg;
        seg.init(image.width, image.height, image.data.data());
        // msSince moves t on, so the save time below starts exactly where the build time ends. The
        // build time includes creating the segmenter.
        r.buildMs = bench::msSince(t);
        file = seg.seg->saveTree();
        r.saveMs = bench::msSince(t);
        // Taken after both timings, so the query counts in neither. The mask and the saved bytes
        // live outside this block and remain when the segmenter is destroyed.
        built = masks(seg, scribbles);
    }
    r.bytes = file.size();
    std::vector<double> loads;
    for (int i = 0; i < repeat; ++i) {
        BptSegmenter::Impl seg;
        // Restarted after the segmenter is created, so the load time covers initFromTree alone.
        t = bench::Clock::now();
        seg.initFromTree(image.width, image.height, image.data.data(), file.data(), file.size());
        loads.push_back(bench::msSince(t));
        // One comparison is enough, as every round loads the same bytes; it runs after the load
        // time has been stored.
        if (i == 0) {
            r.sameMask = masks(seg, scribbles) == built;
        }
    }
    r.loadMs = bench::median(loads);
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes = {1, 4, 12};
    int repeat = 5;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (char* p = argv[i + 1]; *p;) {
                char* end = nullptr;
                sizes.push_back(std::strtod(p, &end));
                p = *end == ',' ? end + 1 : end;
            }
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeat = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        }
    }
    std::vector<Result> results;
    for (const char* sample : {"coffee", "astronaut"}) {
        const PngImage image = readPngRgb(samplePath(std::string(sample) + ".png"));
        const PngImage scribbles = readPngGrey(samplePath(std::string(sample) + "-scribbles.png"));
        results.push_back(measure(sample, image, scribbles, repeat));
        for (double mp : sizes) {
            const double factor =
                std::sqrt(mp * 1e6 / (static_cast<double>(image.width) * image.height));
            char name[64];
            std::snprintf(name, sizeof name, "%s@%gMP", sample, mp);
            results.push_back(measure(name, resampleBilinear(image, factor),
                                      resampleNearest(scribbles, factor), repeat));
            std::fprintf(stderr, "%s done\n", name);
        }
    }
    std::string table = "| image | size | build ms | save ms | load ms (median of " +
                        std::to_string(repeat) +
                        ") | load ms/MP | build/load | file B/px | same mask "
                        "|\n|---|---|---:|---:|---:|---:|---:|---:|---|\n";
    for (const Result& r : results) {
        const double mp = r.width * static_cast<double>(r.height) / 1e6;
        char line[320];
        std::snprintf(line, sizeof line,
                      "| %s | %d x %d | %.0f | %.1f | %.1f | %.1f | %.0fx | %.2f | %s |\n",
                      r.name.c_str(), r.width, r.height, r.buildMs, r.saveMs, r.loadMs,
                      r.loadMs / mp, r.buildMs / r.loadMs,
                      static_cast<double>(r.bytes) / (static_cast<double>(r.width) * r.height),
                      r.sameMask ? "yes" : "NO");
        table += line;
    }
    bench::printTable(table, out);
    for (const Result& r : results) {
        if (!r.sameMask) {
            return 1;
        }
    }
    return 0;
}
