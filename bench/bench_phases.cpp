// Measures the phases of building a hierarchy and the latency of one scribble
// query on real photographs at several sizes, and writes a CSV of the raw
// numbers and a markdown table. Timings are medians of several runs.
//
//   bptseg-bench [--out DIR] [--repeat N] [--sizes 0.25,1,4,12]
//                [--grabcut DIR] [--grabcut-sweep N] [--queries N] [--cases DIR]
//
// --cases DIR also writes every measured image and its scribbles as raw
// bytes (NAME.rgb, NAME.scribbles) with a list "cases.txt" (name, width,
// height per line), so that the Java-side measurement runs on the very same
// pixels.
#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "binding/BptSegmenter.h"
#include "binding/BptSegmenterImpl.h"
#include "memory.h"
#include "png_image.h"
#include "resample.h"
#include "rsst/m_rsst.h"
#include "segment_phases.h"
#include "storage/s_cimagestorage.h"
#include "storage/threadpool.h"
#include "timing.h"
#include "tree/cbinarytree.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;

struct Options {
    std::string out = "bench/results";
    int repeat = 3;
    int queries = 5;
    std::vector<double> sizes = {0.25, 1, 4, 12};
    std::string grabcut = "../shared/data/grabcut";
    int grabcutSweep = 2;  // grabcut images that also get the size sweep
    std::string cases;     // where to write the measured images for the Java side
    bool phases = true;    // false: init and the queries only, not the engine's phases
};

struct Sample {
    std::string name;
    PngImage image;
    PngImage scribbles;
};

const char* const kPhases[] = {"fill", "luv", "graph", "stage1", "models", "stage2", "release"};
constexpr int kPhaseCount = 7;

struct Row {
    std::string image;
    int width = 0;
    int height = 0;
    double phaseMs[kPhaseCount] = {};
    double initMs = 0;
    double segmentMs = 0;
    double segmentOneThreadMs = 0;
    double peakBytesPerPixel = 0;
    double heldBytesPerPixel = 0;
    double stepMs[kQueryStepCount] = {};
    double stepOneThreadMs[kQueryStepCount] = {};
    double stage1UsPerMerge = 0;  // stage-1 time over its number of merges
};

using bench::median;
using bench::msSince;

// The engine's pipeline step by step, as its driver runs it for one image.
// `merges` receives the number of stage-1 merges.
void runPhases(const PngImage& img, double* ms, double& merges) {
    Clock::time_point t = Clock::now();
    S_CImageStorage storage;
    storage.allocateStorage(static_cast<short>(img.height), static_cast<short>(img.width),
                            COLOR_RGB);
    const unsigned char* p = img.data.data();
    for (int x = 0; x < img.height; ++x) {
        for (int y = 0; y < img.width; ++y, p += 3) {
            storage.writePixelRgb(static_cast<short>(x), static_cast<short>(y), p[0], p[1], p[2]);
        }
    }
    ms[0] = msSince(t);

    auto engine = std::make_unique<M_RSST>();
    CBinaryTree tree;
    engine->convertInput2LUV(&storage);
    engine->setSizeDependentParameters();
    ms[1] = msSince(t);

    engine->m_pTree = &tree;
    engine->m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    engine->m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
    tree.allocateTree(engine->m_sWidth * engine->m_sHeight);
    engine->rsst_initRSST(&tree);
    ms[2] = msSince(t);

    const unsigned int regionsBefore = engine->m_uiNumberOfRegions;
    engine->merge_AvgColorAndSize(false, INITREGNUM);
    ms[3] = msSince(t);
    merges = static_cast<double>(regionsBefore - engine->m_uiNumberOfRegions);

    const int regions = static_cast<int>(engine->m_uiNumberOfRegions);
    engine->allocateLUVModels(regions);
    engine->extractLUVModels();
    engine->allocateContours(regions);
    engine->extractContours();
    ms[4] = msSince(t);

    engine->merge_ColorAndContour();
    ms[5] = msSince(t);

    engine->deallocateLUVModels();
    engine->deallocateContours();
    engine->rsst_freeMemory();
    engine.reset();
    ms[6] = msSince(t);
}

Row measure(const Sample& s, const Options& opt) {
    Row row;
    row.image = s.name;
    row.width = s.image.width;
    row.height = s.image.height;
    std::vector<std::vector<double>> phases(kPhaseCount);
    std::vector<double> perMerge;
    for (int r = 0; opt.phases && r < opt.repeat; ++r) {
        double ms[kPhaseCount];
        double merges = 0;
        runPhases(s.image, ms, merges);
        for (int i = 0; i < kPhaseCount; ++i)
            phases[i].push_back(ms[i]);
        if (merges > 0)
            perMerge.push_back(1000.0 * ms[3] / merges);
    }
    for (int i = 0; i < kPhaseCount; ++i)
        row.phaseMs[i] = median(phases[i]);
    row.stage1UsPerMerge = perMerge.empty() ? 0.0 : median(perMerge);

    const size_t pixels = static_cast<size_t>(s.image.width) * s.image.height;
    std::vector<unsigned char> mask(pixels);
    std::vector<double> inits;
    std::vector<double> queries;
    std::vector<double> oneThread;
    for (int r = 0; r < opt.repeat; ++r) {
        resetPeakResident();
        const size_t base = residentBytes();
        Clock::time_point t = Clock::now();
        auto seg = std::make_unique<BptSegmenter::Impl>();
        seg->init(s.image.width, s.image.height, s.image.data.data());
        inits.push_back(msSince(t));
        const size_t peak = peakResidentBytes();
        for (int q = 0; q < opt.queries; ++q) {
            t = Clock::now();
            seg->update(s.scribbles.data.data(), mask.data());
            queries.push_back(msSince(t));
        }
        setPoolThreadCount(1);
        for (int q = 0; q < opt.queries; ++q) {
            t = Clock::now();
            seg->update(s.scribbles.data.data(), mask.data());
            oneThread.push_back(msSince(t));
        }
        setPoolThreadCount(0);
        // What stays between queries: the tree, the image and the object.
        malloc_trim(0);
        const size_t held = residentBytes();
        if (r == 0) {
            row.peakBytesPerPixel = static_cast<double>(peak - base) / pixels;
            row.heldBytesPerPixel = static_cast<double>(held - base) / pixels;
            measureQuerySteps(*seg->seg, s.scribbles, opt.queries, row.stepMs, row.stepOneThreadMs);
        }
    }
    row.initMs = median(inits);
    row.segmentMs = median(queries);
    row.segmentOneThreadMs = median(oneThread);
    return row;
}

std::vector<double> parseSizes(const char* list) {
    std::vector<double> sizes;
    for (const char* p = list; *p;) {
        char* end = nullptr;
        sizes.push_back(std::strtod(p, &end));
        p = *end == ',' ? end + 1 : end;
        if (end == p && *p)
            break;
    }
    return sizes;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--out")
            o.out = v, ++i;
        else if (a == "--repeat")
            o.repeat = std::max(1, std::atoi(v)), ++i;
        else if (a == "--queries")
            o.queries = std::max(1, std::atoi(v)), ++i;
        else if (a == "--sizes")
            o.sizes = parseSizes(v), ++i;
        else if (a == "--grabcut")
            o.grabcut = v, ++i;
        else if (a == "--grabcut-sweep")
            o.grabcutSweep = std::atoi(v), ++i;
        else if (a == "--no-phases")
            o.phases = false;
        else if (a == "--cases")
            o.cases = v, ++i;
        else {
            std::fprintf(stderr, "bptseg-bench: unknown option %s\n", a.c_str());
            std::exit(2);
        }
    }
    return o;
}

Sample load(const std::string& name, const std::string& image, const std::string& scribbles) {
    return Sample{name, readPngRgb(image), readPngGrey(scribbles)};
}

Sample resized(const Sample& s, double megapixels) {
    const double factor =
        std::sqrt(megapixels * 1e6 / (static_cast<double>(s.image.width) * s.image.height));
    Sample r{s.name + "@" + std::to_string(megapixels).substr(0, 4) + "MP",
             resampleBilinear(s.image, factor), resampleNearest(s.scribbles, factor)};
    return r;
}

void writeCsv(const std::string& path, const std::vector<Row>& rows) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "image,width,height,megapixels");
    for (const char* p : kPhases)
        std::fprintf(f, ",%s_ms", p);
    std::fprintf(
        f, ",init_ms,segment_ms,segment_1thread_ms,peak_bytes_per_pixel,held_bytes_per_pixel");
    std::fprintf(f, ",stage1_us_per_merge");
    for (const char* step : kQuerySteps)
        std::fprintf(f, ",query_%s_ms", step);
    for (const char* step : kQuerySteps)
        std::fprintf(f, ",query_%s_1thread_ms", step);
    std::fprintf(f, "\n");
    for (const Row& r : rows) {
        std::fprintf(f, "%s,%d,%d,%.4f", r.image.c_str(), r.width, r.height,
                     r.width * static_cast<double>(r.height) / 1e6);
        for (double ms : r.phaseMs)
            std::fprintf(f, ",%.3f", ms);
        std::fprintf(f, ",%.3f,%.3f,%.3f,%.1f,%.1f", r.initMs, r.segmentMs, r.segmentOneThreadMs,
                     r.peakBytesPerPixel, r.heldBytesPerPixel);
        std::fprintf(f, ",%.3f", r.stage1UsPerMerge);
        for (double ms : r.stepMs)
            std::fprintf(f, ",%.3f", ms);
        for (double ms : r.stepOneThreadMs)
            std::fprintf(f, ",%.3f", ms);
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

void writeMarkdown(const std::string& path, const std::vector<Row>& rows) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "| image | size | MP |");
    for (const char* p : kPhases)
        std::fprintf(f, " %s |", p);
    std::fprintf(
        f,
        " init | segment | segment 1 thread | peak B/px | held B/px | µs/merge |\n|---|---|---|");
    for (int i = 0; i < kPhaseCount + 6; ++i)
        std::fprintf(f, "---|");
    std::fprintf(f, "\n");
    for (const Row& r : rows) {
        const double mp = r.width * static_cast<double>(r.height) / 1e6;
        std::fprintf(f, "| %s | %dx%d | %.2f |", r.image.c_str(), r.width, r.height, mp);
        for (double ms : r.phaseMs)
            std::fprintf(f, " %.0f |", ms / mp);
        std::fprintf(f, " %.0f | %.2f | %.2f | %.0f | %.0f | %.2f |\n", r.initMs / mp,
                     r.segmentMs / mp, r.segmentOneThreadMs / mp, r.peakBytesPerPixel,
                     r.heldBytesPerPixel, r.stage1UsPerMerge);
    }
    std::fprintf(f,
                 "\nPhases, init and segment in milliseconds per megapixel (medians); memory in "
                 "bytes per pixel: peak resident during init, and resident between queries; "
                 "µs/merge: stage-1 time over its number of merges.\n");
    for (int variant = 0; variant < 2; ++variant) {
        std::fprintf(f, "\n### One scribble query, step by step (%s)\n\n| image | MP |",
                     variant == 0 ? "default thread count" : "1 thread");
        for (const char* step : kQuerySteps)
            std::fprintf(f, " %s |", step);
        std::fprintf(f, " total |\n|---|---|");
        for (int i = 0; i <= kQueryStepCount; ++i)
            std::fprintf(f, "---|");
        std::fprintf(f, "\n");
        for (const Row& r : rows) {
            const double mp = r.width * static_cast<double>(r.height) / 1e6;
            double total = 0;
            std::fprintf(f, "| %s | %.2f |", r.image.c_str(), mp);
            for (double ms : variant == 0 ? r.stepMs : r.stepOneThreadMs) {
                std::fprintf(f, " %.2f |", ms / mp);
                total += ms;
            }
            std::fprintf(f, " %.2f |\n", total / mp);
        }
    }
    std::fprintf(f,
                 "\nMilliseconds per megapixel (medians). labels and bytes: the facade's "
                 "translation of scribble bytes and of the mask; lists: scribbled leaves; up: "
                 "leaf-to-root walks; zones: zones found and numbered; records: labels and zones "
                 "of the internal nodes; leaves: zone map from the leaves; sums: zone sizes, "
                 "colours; neighbours: adjacency scan; decide: distances and assignment; write: "
                 "leaf records and mask; edges: odd last row and column.\n");
    std::fclose(f);
}

// The images exactly as measured, for the Java-side measurement.
void writeCases(const std::string& dir, const std::vector<Sample>& samples) {
    fs::create_directories(dir);
    std::FILE* list = std::fopen((dir + "/cases.txt").c_str(), "w");
    if (!list)
        return;
    for (const Sample& s : samples) {
        std::fprintf(list, "%s %d %d\n", s.name.c_str(), s.image.width, s.image.height);
        for (const auto& [ext, img] : {std::pair<const char*, const PngImage*>{".rgb", &s.image},
                                       {".scribbles", &s.scribbles}}) {
            std::FILE* f = std::fopen((dir + "/" + s.name + ext).c_str(), "wb");
            if (!f)
                continue;
            std::fwrite(img->data.data(), 1, img->data.size(), f);
            std::fclose(f);
        }
    }
    std::fclose(list);
}

}  // namespace

int main(int argc, char** argv) {
    const Options opt = parse(argc, argv);
    std::vector<Sample> sweep;
    std::vector<Sample> native;
    const std::string samples = samplePath("");
    sweep.push_back(load("coffee", samples + "coffee.png", samples + "coffee-scribbles.png"));
    sweep.push_back(
        load("astronaut", samples + "astronaut.png", samples + "astronaut-scribbles.png"));
    if (fs::is_directory(opt.grabcut + "/images")) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(opt.grabcut + "/images"))
            files.push_back(e.path());
        std::sort(files.begin(), files.end());
        int n = 0;
        for (const fs::path& p : files) {
            const std::string name = p.stem().string();
            Sample s = load(name, p.string(), opt.grabcut + "/scribbles1/" + name + ".png");
            (n++ < opt.grabcutSweep ? sweep : native).push_back(std::move(s));
        }
    }

    std::vector<Row> rows;
    std::vector<Sample> measured;
    auto run = [&](const Sample& s) {
        if (!opt.cases.empty())
            measured.push_back(s);
        rows.push_back(measure(s, opt));
        const Row& r = rows.back();
        std::fprintf(stderr, "%-24s %5dx%-5d init %8.1f ms  segment %7.2f ms\n", r.image.c_str(),
                     r.width, r.height, r.initMs, r.segmentMs);
    };
    for (const Sample& s : sweep) {
        run(s);
        for (double mp : opt.sizes)
            run(resized(s, mp));
    }
    for (const Sample& s : native)
        run(s);

    fs::create_directories(opt.out);
    writeCsv(opt.out + "/bench.csv", rows);
    writeMarkdown(opt.out + "/bench.md", rows);
    std::fprintf(stderr, "wrote %s/bench.csv and %s/bench.md\n", opt.out.c_str(), opt.out.c_str());
    if (!opt.cases.empty())
        writeCases(opt.cases, measured);
    return 0;
}
