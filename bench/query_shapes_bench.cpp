// Query latency on trees of unusual shapes against the tree the engine builds
// for the same photo: each forged tree is a valid tree file for the photo
// (loaded through the same checks as any saved tree), so a program that opens
// files it did not write may meet it. Also a flat photo, whose built tree
// has an unusually large number of zones. Not a test; CI times nothing.
//
//   bptseg-query-shapes-bench [--sizes 1,4,9] [--repeat N] [--shapes a,b,...]
//                             [--flat MP] [--threads N] [--steps 1] [--out FILE.md]
//
// --steps 1 adds a table of every step's own time (median; "lists" includes
// the facade's translation of the scribbles before the road starts).
// --threads sets the library's thread count (default 4; queries of fewer
// than 400000 leaves run on one thread whatever it is).
//
// Shapes: test/binding/treefile_shapes.h.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "png_image.h"
#include "report.h"
#include "resample.h"
#include "segment_phases.h"
#include "storage/runtime/threadpool.h"
#include "timing.h"
#include "treefile_shapes.h"

namespace {

struct Row {
    std::string image;
    std::string shape;
    int width = 0;
    int height = 0;
    double queryMs = 0;
    double slowestStepMs = 0;
    std::string slowestStep;
    double stepMs[kQueryStepCount] = {};  // each step's own time (median)
    int zones = 0;
    std::string failure;  // the query's error, if it failed
    double initMs = 0;    // built trees: the time of init
};

double timeQueries(BptSegmenter::Impl& seg, const PngImage& scribbles, int repeat, Row& row) {
    std::vector<unsigned char> mask(scribbles.data.size());
    std::vector<double> times;
    std::vector<std::vector<double>> steps(kQueryStepCount);
    for (int i = 0; i < repeat; ++i) {
        // Each step's own time: from the end of the step before it (or the
        // start of the query) to its own end.
        double at[kQueryStepCount] = {};
        bench::Clock::time_point stepStart = bench::Clock::now();
        seg.seg->queryStepObserver = [&](const char* step) {
            const bench::Clock::time_point now = bench::Clock::now();
            for (int k = 0; k < kQueryStepCount; ++k) {
                if (std::strcmp(kQuerySteps[k], step) == 0) {
                    at[k] += std::chrono::duration<double, std::milli>(now - stepStart).count();
                }
            }
            stepStart = now;
        };
        stepStart = bench::Clock::now();
        bench::Clock::time_point t = stepStart;
        try {
            seg.update(scribbles.data.data(), mask.data());
        } catch (const std::exception& e) {
            seg.seg->queryStepObserver = nullptr;
            row.failure = e.what();
            return 0;
        }
        times.push_back(bench::msSince(t));
        seg.seg->queryStepObserver = nullptr;
        for (int k = 0; k < kQueryStepCount; ++k) {
            steps[k].push_back(at[k]);
        }
    }
    for (int k = 0; k < kQueryStepCount; ++k) {
        const double m = bench::median(steps[k]);
        row.stepMs[k] = m;
        if (m > row.slowestStepMs) {
            row.slowestStepMs = m;
            row.slowestStep = kQuerySteps[k];
        }
    }
    row.zones = seg.seg->m_tree.m_iNumberOfZones;
    return bench::median(times);
}

// The photo's scribbles with dots added every 8 pixels of every 8th row
// (foreground on the left half, background on the right): a built tree with
// many zones, for the cost per zone on the engine's own trees.
PngImage dotted(const PngImage& scribbles) {
    PngImage out = scribbles;
    for (int r = 0; r < out.height; r += 8) {
        for (int c = 0; c < out.width; c += 8) {
            out.data[static_cast<std::size_t>(r) * out.width + c] = c < out.width / 2 ? 1 : 2;
        }
    }
    return out;
}

// Scribbles on a quarter of the pixels, foreground and background side by
// side everywhere: on the engine's own tree nearly every other pixel is a
// zone of its own, as many zones as the forged chains make.
PngImage dense(const PngImage& scribbles) {
    PngImage out = scribbles;
    for (int r = 0; r < out.height; ++r) {
        for (int c = 0; c < out.width; ++c) {
            unsigned char& code = out.data[static_cast<std::size_t>(r) * out.width + c];
            code = r % 2 == 0 && c % 2 == 0 ? (c % 4 == 0 ? 1 : 2) : 0;
        }
    }
    return out;
}

// The tree the engine builds, queried with the photo's scribbles and, if
// `more`, with the dotted and the dense ones too.
std::vector<Row> measureBuilt(const std::string& name, const PngImage& image,
                              const PngImage& scribbles, int repeat, bool more) {
    BptSegmenter::Impl seg;
    bench::Clock::time_point t = bench::Clock::now();
    seg.init(image.width, image.height, image.data.data());
    const double initMs = bench::msSince(t);
    std::vector<Row> rows;
    for (int k = 0; k < (more ? 3 : 1); ++k) {
        Row row;
        row.image = name;
        row.shape = k == 0   ? "built"
                    : k == 1 ? "built, dotted scribbles"
                             : "built, dense scribbles";
        row.width = image.width;
        row.height = image.height;
        row.initMs = initMs;
        row.queryMs = timeQueries(seg,
                                  k == 0   ? scribbles
                                  : k == 1 ? dotted(scribbles)
                                           : dense(scribbles),
                                  repeat, row);
        rows.push_back(row);
    }
    return rows;
}

Row measureForged(const std::string& name, const std::string& shape, const PngImage& image,
                  const PngImage& scribbles, int repeat) {
    Row row;
    row.image = name;
    row.shape = shape;
    row.width = image.width;
    row.height = image.height;
    const std::vector<unsigned char> file =
        forge::shapeFile(shape, image.width, image.height, image.data,
                         forge::leafLabels(scribbles.data, image.width, image.height));
    BptSegmenter::Impl seg;
    seg.initFromTree(image.width, image.height, image.data.data(), file.data(), file.size());
    row.queryMs = timeQueries(seg, scribbles, repeat, row);
    return row;
}

// A flat grey photo with two scribble strokes, left foreground and right
// background.
void flatPhoto(double mp, PngImage& image, PngImage& scribbles) {
    const int width = static_cast<int>(std::lround(std::sqrt(mp * 1e6 * 4 / 3)));
    const int height = static_cast<int>(std::lround(mp * 1e6 / width));
    image.width = scribbles.width = width;
    image.height = scribbles.height = height;
    image.channels = 3;
    scribbles.channels = 1;
    image.data.assign(static_cast<std::size_t>(width) * height * 3, 128);
    scribbles.data.assign(static_cast<std::size_t>(width) * height, 0);
    for (int y = height / 4; y < 3 * height / 4; ++y) {
        for (int dx = 0; dx < 3; ++dx) {
            scribbles.data[static_cast<std::size_t>(y) * width + width / 4 + dx] = 1;
            scribbles.data[static_cast<std::size_t>(y) * width + 3 * width / 4 + dx] = 2;
        }
    }
}

std::vector<std::string> splitList(const char* s) {
    std::vector<std::string> out;
    std::string item;
    for (const char* p = s;; ++p) {
        if (*p == ',' || *p == '\0') {
            if (!item.empty()) {
                out.push_back(item);
            }
            item.clear();
            if (*p == '\0') {
                break;
            }
        } else {
            item += *p;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<double> sizes = {1, 4, 9};
    std::vector<std::string> shapes = forge::shapeNames();
    int repeat = 3;
    double flatMp = 0.5;
    int threads = 4;
    bool everyStep = false;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            // 0 (or "none"): no sizes of the photograph, only the flat photo.
            for (const std::string& s : splitList(argv[i + 1])) {
                const double mp = std::strtod(s.c_str(), nullptr);
                if (mp > 0) {
                    sizes.push_back(mp);
                }
            }
        } else if (std::strcmp(argv[i], "--shapes") == 0) {
            shapes = splitList(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeat = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--flat") == 0) {
            flatMp = std::strtod(argv[i + 1], nullptr);
        } else if (std::strcmp(argv[i], "--threads") == 0) {
            threads = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--steps") == 0) {
            everyStep = std::atoi(argv[i + 1]) != 0;
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        }
    }
    setPoolThreadCount(threads);
    std::vector<Row> rows;
    const PngImage photo = readPngRgb(samplePath("coffee.png"));
    const PngImage strokes = readPngGrey(samplePath("coffee-scribbles.png"));
    for (double mp : sizes) {
        const double factor =
            std::sqrt(mp * 1e6 / (static_cast<double>(photo.width) * photo.height));
        const PngImage image = resampleBilinear(photo, factor);
        const PngImage scribbles = resampleNearest(strokes, factor);
        char name[64];
        std::snprintf(name, sizeof name, "coffee@%gMP", mp);
        for (const Row& r : measureBuilt(name, image, scribbles, repeat, true)) {
            rows.push_back(r);
            std::fprintf(stderr, "%s %s: %.1f ms (init %.0f ms)\n", name, r.shape.c_str(),
                         r.queryMs, r.initMs);
        }
        for (const std::string& shape : shapes) {
            rows.push_back(measureForged(name, shape, image, scribbles, repeat));
            std::fprintf(stderr, "%s %s: %.1f ms %s\n", name, shape.c_str(), rows.back().queryMs,
                         rows.back().failure.c_str());
        }
    }
    if (flatMp > 0) {
        PngImage image;
        PngImage scribbles;
        flatPhoto(flatMp, image, scribbles);
        char name[64];
        std::snprintf(name, sizeof name, "flat@%gMP", flatMp);
        rows.push_back(measureBuilt(name, image, scribbles, repeat, false).front());
        std::fprintf(stderr, "%s built: %.1f ms (init %.0f ms) %s\n", name, rows.back().queryMs,
                     rows.back().initMs, rows.back().failure.c_str());
    }
    std::string table = "| image | size | tree | zones | query ms (median of " +
                        std::to_string(repeat) +
                        ") | query ms/MP | x built | slowest step (ms) |\n"
                        "|---|---|---|---:|---:|---:|---:|---|\n";
    double builtMs = 0;
    for (const Row& r : rows) {
        if (r.shape == "built") {
            builtMs = r.queryMs;
        }
        const double mp = r.width * static_cast<double>(r.height) / 1e6;
        char line[320];
        if (!r.failure.empty()) {
            std::snprintf(line, sizeof line, "| %s | %d x %d | %s | %d | fails: %s | | | |\n",
                          r.image.c_str(), r.width, r.height, r.shape.c_str(), r.zones,
                          r.failure.c_str());
        } else {
            std::snprintf(
                line, sizeof line, "| %s | %d x %d | %s | %d | %.1f | %.1f | %.2f | %s (%.1f) |\n",
                r.image.c_str(), r.width, r.height, r.shape.c_str(), r.zones, r.queryMs,
                r.queryMs / mp, r.queryMs / builtMs, r.slowestStep.c_str(), r.slowestStepMs);
        }
        table += line;
    }
    if (everyStep) {
        table += "\n| image | tree |";
        for (int k = 0; k < kQueryStepCount; ++k) {
            if (kQuerySteps[k] != std::string("labels") && kQuerySteps[k] != std::string("bytes")) {
                table += std::string(" ") + kQuerySteps[k] + " |";
            }
        }
        table += "\n|---|---|";
        for (int k = 0; k < kQueryStepCount - 2; ++k) {
            table += "---:|";
        }
        table += "\n";
        for (const Row& r : rows) {
            table += "| " + r.image + " | " + r.shape + " |";
            for (int k = 0; k < kQueryStepCount; ++k) {
                if (kQuerySteps[k] != std::string("labels") &&
                    kQuerySteps[k] != std::string("bytes")) {
                    char cell[32];
                    std::snprintf(cell, sizeof cell, " %.1f |", r.stepMs[k]);
                    table += cell;
                }
            }
            table += "\n";
        }
    }
    bench::printTable(table, out);
    return 0;
}
