// The two build modes side by side: the time and peak memory of init on the
// bundled photographs and on the slow-regime set made from them
// (slow_regime.h), and the quality of both modes' trees on the evaluation
// photographs (mean IoU of both scribble sets against the ground truth, per
// photograph and overall). Beside every speed table, the same run's machine
// reference: std::sort of 2 M doubles.
//
//   bptseg-fast-bench [--out DIR] [--repeat N] [--threads N] [--sizes 1,4,12]
//                     [--exact-slow-sizes 1,4] [--modes exact,fast] [--grabcut DIR]
//                     [--speed] [--quality]
//
// Without --speed or --quality both parts run. EXACT runs on the clean
// photographs at every size and on the slow-regime set only at
// --exact-slow-sizes (it takes minutes there at 4 MP).
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "binding/BptSegmenter.h"
#include "memory.h"
#include "png_image.h"
#include "resample.h"
#include "rsst/m_rsst.h"
#include "rsst/rsst_observer.h"
#include "slow_regime.h"
#include "storage/rgbfill.h"
#include "storage/runtime/threadpool.h"
#include "storage/s_cimagestorage.h"
#include "timing.h"
#include "tree/cbinarytree.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;
using bptseg::BuildMode;

struct Options {
    std::string out = "bench/results";
    int repeat = 3;
    int threads = 8;
    std::vector<double> sizes = {1, 4, 12};
    std::vector<double> exactSlowSizes = {1, 4};
    std::string grabcut = "../shared/data/grabcut";
    bool speed = false;
    bool quality = false;
    bool exact = true;  // --modes: which modes the speed part times
    bool fast = true;
};

std::vector<double> parseList(const char* s) {
    std::vector<double> v;
    for (const char* p = s; *p != '\0';) {
        char* end = nullptr;
        v.push_back(std::strtod(p, &end));
        p = *end == ',' ? end + 1 : end;
    }
    return v;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool more = i + 1 < argc;
        if (a == "--out" && more) {
            o.out = argv[++i];
        } else if (a == "--repeat" && more) {
            o.repeat = std::atoi(argv[++i]);
        } else if (a == "--threads" && more) {
            o.threads = std::atoi(argv[++i]);
        } else if (a == "--sizes" && more) {
            o.sizes = parseList(argv[++i]);
        } else if (a == "--exact-slow-sizes" && more) {
            o.exactSlowSizes = parseList(argv[++i]);
        } else if (a == "--grabcut" && more) {
            o.grabcut = argv[++i];
        } else if (a == "--modes" && more) {
            const std::string m = argv[++i];
            o.exact = m.find("exact") != std::string::npos;
            o.fast = m.find("fast") != std::string::npos;
        } else if (a == "--speed") {
            o.speed = true;
        } else if (a == "--quality") {
            o.quality = true;
        } else {
            std::fprintf(stderr, "bptseg-fast-bench: unknown option %s\n", a.c_str());
            std::exit(2);
        }
    }
    if (!o.speed && !o.quality) {
        o.speed = o.quality = true;
    }
    return o;
}

const char* modeName(BuildMode mode) {
    return mode == BuildMode::Fast ? "FAST" : "EXACT";
}

// Milliseconds of std::sort on 2 M doubles of a fixed seed: how fast the
// machine is in this run.
double referenceMs() {
    std::mt19937_64 gen(42);
    std::vector<double> base(2000000);
    for (double& d : base) {
        d = static_cast<double>(gen()) / 1.8446744073709552e19;
    }
    std::vector<double> times;
    for (int k = 0; k < 3; ++k) {
        std::vector<double> v = base;
        Clock::time_point t = Clock::now();
        std::sort(v.begin(), v.end());
        times.push_back(bench::msSince(t));
    }
    return bench::median(times);
}

struct Timed {
    double ms = 0;
    double bytesPerPixel = 0;
};

Timed timeInit(const PngImage& image, BuildMode mode, int repeat) {
    std::vector<double> times;
    double peak = 0;
    for (int k = 0; k < repeat; ++k) {
        BptSegmenter seg;
        resetPeakResident();
        const double before = static_cast<double>(residentBytes());
        Clock::time_point t = Clock::now();
        seg.init(image.width, image.height, image.data.data(), nullptr, mode);
        times.push_back(bench::msSince(t));
        peak = std::max(peak, static_cast<double>(peakResidentBytes()) - before);
    }
    Timed r;
    r.ms = bench::median(times);
    r.bytesPerPixel = peak / (static_cast<double>(image.width) * image.height);
    return r;
}

// Milliseconds of every phase of one build.
class PhaseTimes final : public RsstObserver {
public:
    void phaseBegin(M_RSST&, bptseg::BuildPhase) override { m_start = Clock::now(); }
    void phaseEnd(M_RSST&, bptseg::BuildPhase phase) override {
        m_ms[static_cast<int>(phase)] = bench::msSince(m_start);
    }
    double m_ms[bptseg::kBuildPhaseCount] = {};

private:
    Clock::time_point m_start;
};

PhaseTimes timePhases(const PngImage& image, BuildMode mode) {
    S_CImageStorage storage;
    fillStorageFromRgb(storage, image.height, image.width, image.data.data());
    M_RSST engine;
    engine.m_eBuildMode = mode;
    CBinaryTree tree;
    PhaseTimes times;
    engine.processFrame(storage, tree, &times);
    return times;
}

PngImage resized(const PngImage& image, double megapixels) {
    const double factor =
        std::sqrt(megapixels * 1e6 / (static_cast<double>(image.width) * image.height));
    return resampleBilinear(image, factor);
}

void speed(const Options& o, FILE* md) {
    std::fprintf(md, "## Speed (init, %d threads, medians of %d)\n\n", o.threads, o.repeat);
    std::fprintf(md, "Same-run reference: std::sort of 2 M doubles %.0f ms at the start.\n\n",
                 referenceMs());
    std::fprintf(md,
                 "| photo | MP | content | EXACT s/MP | FAST s/MP | FAST / clean | EXACT B/px | "
                 "FAST B/px |\n|---|---:|---|---:|---:|---:|---:|---:|\n");
    std::vector<std::string> phaseLines;
    for (const char* name : {"coffee", "astronaut"}) {
        const PngImage base = readPngRgb(samplePath(std::string(name) + ".png"));
        for (const double mp : o.sizes) {
            const PngImage clean = resized(base, mp);
            const double realMp = clean.width * static_cast<double>(clean.height) / 1e6;
            std::vector<SlowRegimeImage> all{{"clean", clean}};
            for (SlowRegimeImage& s : slowRegimeSet(clean)) {
                all.push_back(std::move(s));
            }
            // FAST: one build of the clean image to warm up, then the repeats
            // in turns over the images, so that a slow minute of the shared
            // machine falls on all of them alike.
            std::vector<std::vector<double>> fastTimes(all.size());
            std::vector<double> fastPeak(all.size(), 0);
            if (o.fast) {
                timeInit(clean, BuildMode::Fast, 1);
                for (int r = 0; r < o.repeat; ++r) {
                    for (std::size_t i = 0; i < all.size(); ++i) {
                        const Timed once = timeInit(all[i].image, BuildMode::Fast, 1);
                        fastTimes[i].push_back(once.ms);
                        fastPeak[i] = std::max(fastPeak[i], once.bytesPerPixel);
                    }
                }
            }
            const double cleanFast = o.fast ? bench::median(fastTimes[0]) : 0;
            for (std::size_t i = 0; i < all.size(); ++i) {
                const SlowRegimeImage& s = all[i];
                const bool exact =
                    o.exact && (s.kind == "clean" ||
                                std::find(o.exactSlowSizes.begin(), o.exactSlowSizes.end(), mp) !=
                                    o.exactSlowSizes.end());
                Timed fast;
                if (o.fast) {
                    fast.ms = bench::median(fastTimes[i]);
                    fast.bytesPerPixel = fastPeak[i];
                }
                Timed ex;
                if (exact) {
                    ex = timeInit(s.image, BuildMode::Exact, s.kind == "clean" ? o.repeat : 1);
                }
                char exactCell[32] = "–";
                char exactMem[32] = "–";
                if (exact) {
                    std::snprintf(exactCell, sizeof exactCell, "%.3f", ex.ms / 1000 / realMp);
                    std::snprintf(exactMem, sizeof exactMem, "%.0f", ex.bytesPerPixel);
                }
                std::fprintf(md, "| %s | %.2f | %s | %s | %.3f | %.2f | %s | %.0f |\n", name,
                             realMp, s.kind.c_str(), exactCell, fast.ms / 1000 / realMp,
                             fast.ms / cleanFast, exactMem, fast.bytesPerPixel);
                std::fflush(md);
                if (!o.fast) {
                    continue;
                }
                const PhaseTimes phases = timePhases(s.image, BuildMode::Fast);
                std::string line = std::string("FAST phases ms/MP ") + name + " " + s.kind;
                for (int p = 0; p < bptseg::kBuildPhaseCount; ++p) {
                    char cell[48];
                    std::snprintf(cell, sizeof cell, " %s %.0f",
                                  bptseg::buildPhaseName(static_cast<bptseg::BuildPhase>(p)),
                                  phases.m_ms[p] / realMp);
                    line += cell;
                }
                phaseLines.push_back(line);
            }
        }
    }
    std::fprintf(md, "\n```\n");
    for (const std::string& line : phaseLines) {
        std::fprintf(md, "%s\n", line.c_str());
    }
    std::fprintf(md, "```\n");
    std::fprintf(md, "\nSame-run reference at the end: %.0f ms.\n\n", referenceMs());
}

double iou(const std::vector<unsigned char>& mask, const PngImage& truth) {
    long long both = 0;
    long long either = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const int t = truth.data[i];
        if (t != 255 && t != 0) {
            continue;
        }
        const bool fg = mask[i] == 1;
        both += (t == 255 && fg) ? 1 : 0;
        either += (t == 255 || fg) ? 1 : 0;
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / static_cast<double>(either);
}

void quality(const Options& o, FILE* md) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(fs::path(o.grabcut) / "images")) {
        names.push_back(entry.path().stem().string());
    }
    std::sort(names.begin(), names.end());
    std::fprintf(md, "## Quality (IoU against the ground truth, %zu photographs)\n\n",
                 names.size());
    std::fprintf(md,
                 "| photo | EXACT set 1 | FAST set 1 | diff | EXACT set 2 | FAST set 2 | diff |\n"
                 "|---|---:|---:|---:|---:|---:|---:|\n");
    double sums[4] = {0, 0, 0, 0};
    for (const std::string& name : names) {
        const fs::path dir(o.grabcut);
        const PngImage image = readPngRgb((dir / "images" / (name + ".png")).string());
        const PngImage truth = readPngGrey((dir / "gt" / (name + ".png")).string());
        const PngImage s1 = readPngGrey((dir / "scribbles1" / (name + ".png")).string());
        const PngImage s2 = readPngGrey((dir / "scribbles2" / (name + ".png")).string());
        double scores[4];
        int k = 0;
        for (const BuildMode mode : {BuildMode::Exact, BuildMode::Fast}) {
            BptSegmenter seg;
            seg.init(image.width, image.height, image.data.data(), nullptr, mode);
            for (const PngImage* s : {&s1, &s2}) {
                std::vector<unsigned char> mask(s->data.size());
                seg.update(s->data.data(), mask.data());
                scores[k++] = iou(mask, truth);
            }
        }
        // scores: exact 1, exact 2, fast 1, fast 2
        std::fprintf(md, "| %s | %.4f | %.4f | %+.4f | %.4f | %.4f | %+.4f |\n", name.c_str(),
                     scores[0], scores[2], scores[2] - scores[0], scores[1], scores[3],
                     scores[3] - scores[1]);
        std::fflush(md);
        sums[0] += scores[0];
        sums[1] += scores[2];
        sums[2] += scores[1];
        sums[3] += scores[3];
    }
    const double n = static_cast<double>(names.size());
    std::fprintf(md, "| **mean** | %.4f | %.4f | %+.4f | %.4f | %.4f | %+.4f |\n\n", sums[0] / n,
                 sums[1] / n, (sums[1] - sums[0]) / n, sums[2] / n, sums[3] / n,
                 (sums[3] - sums[2]) / n);
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = parse(argc, argv);
    setPoolThreadCount(o.threads);
    fs::create_directories(o.out);
    const std::string path = (fs::path(o.out) / "fast.md").string();
    FILE* md = std::fopen(path.c_str(), "w");
    if (md == nullptr) {
        std::fprintf(stderr, "bptseg-fast-bench: cannot write %s\n", path.c_str());
        return 1;
    }
    std::fprintf(md, "# The build modes side by side (bptseg-fast-bench)\n\n");
    if (o.quality) {
        quality(o, md);
    }
    if (o.speed) {
        speed(o, md);
    }
    std::fclose(md);
    std::printf("bptseg-fast-bench: results in %s\n", path.c_str());
    (void)modeName;
    return 0;
}
