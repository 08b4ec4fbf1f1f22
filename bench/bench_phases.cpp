// Measures the phases of building a hierarchy and the latency of one scribble
// query on real photographs at several sizes, and writes a CSV of the raw
// numbers and a markdown table. Timings are medians of several runs.
//
//   bptseg-bench [--out DIR] [--repeat N] [--sizes 0.25,1,4,12] [--threads 1,2,4,8]
//                [--grabcut DIR] [--grabcut-sweep N] [--queries N] [--cases DIR]
//                [--only NAME]   (only the photographs whose name contains NAME)
//
// The phases are timed for every thread count of --threads (the photographs
// of the size sweep; the other evaluation photographs only at the default
// count); init through the facade, the query and memory are measured once
// per image, at the library's default thread count.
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
#include "rsst/rsst_observer.h"
#include "segment_phases.h"
#include "segmentation/refined/refinedmodel.h"
#include "storage/rgbfill.h"
#include "storage/runtime/threadpool.h"
#include "storage/s_cimagestorage.h"
#include "timing.h"
#include "tree/cbinarytree.h"

namespace fs = std::filesystem;

namespace {

using bench::Clock;

// The defaults describe a full run from the repository's bench setting; parse() overwrites single
// fields, so an option that isn't given keeps the value here.
struct Options {
    std::string out = "bench/results";
    int repeat = 3;
    // Queries per repetition and per pool setting: with 3 repetitions and 5 queries, each query
    // median rests on 15 timings.
    int queries = 5;
    std::vector<double> sizes = {0.25, 1, 4, 12};
    // Held as double only because --threads goes through the same list parser as --sizes; main
    // casts each entry to int before use.
    std::vector<double> threads = {1, 2, 4, 8};
    std::string grabcut = "../shared/data/grabcut";
    int grabcutSweep = 2;  // grabcut images that also get the size sweep
    std::string cases;     // where to write the measured images for the Java side
    bool phases = true;    // false: init and the queries only, not the engine's phases
    std::string only;      // measure only the photographs whose name contains this
};

struct Sample {
    std::string name;
    PngImage image;
    PngImage scribbles;
};

// "fill" stores the photograph; the others are the engine's phases.
constexpr int kPhaseCount = 1 + bptseg::kBuildPhaseCount;

const char* phaseName(int i) {
    return i == 0 ? "fill" : bptseg::buildPhaseName(static_cast<bptseg::BuildPhase>(i - 1));
}

struct Row {
    std::string image;
    int width = 0;
    int height = 0;
    int threads = 0;
    double phaseMs[kPhaseCount] = {};
    double buildMs = 0;      // the phases together
    double usPerMerge = 0;   // stage 1, microseconds per merge
    bool hasFacade = false;  // the figures below were measured for this row
    double initMs = 0;
    double segmentMs = 0;
    double segmentOneThreadMs = 0;
    double refinedMs = 0;  // the same query in the refined mode
    double refinedOneThreadMs = 0;
    double refinedModelMs = 0;  // the tree's part of the refined query, made once per tree
    // Both memory figures are growth over the resident size read just before the segmenter is
    // created, divided by the pixel count.
    double peakBytesPerPixel = 0;
    double heldBytesPerPixel = 0;
    double stepMs[kQueryStepCount] = {};
    double stepOneThreadMs[kQueryStepCount] = {};
};

using bench::median;
using bench::msSince;

// Times every phase of the engine's own driver.
class PhaseTimer : public RsstObserver {
public:
    explicit PhaseTimer(double* ms) : m_ms(ms) {}
    void phaseBegin(M_RSST&, bptseg::BuildPhase) override { m_start = Clock::now(); }
    void phaseEnd(M_RSST& engine, bptseg::BuildPhase phase) override {
        m_ms[1 + static_cast<int>(phase)] = msSince(m_start);
        if (phase == bptseg::BuildPhase::Stage1) {
            stage1Merges = engine.m_uiMergesDone;
        }
    }
    unsigned int stage1Merges = 0;

private:
    double* m_ms;
    Clock::time_point m_start;
};

// One build, phase by phase; returns the number of stage-1 merges.
unsigned int runPhases(const PngImage& img, double* ms) {
    Clock::time_point t = Clock::now();
    S_CImageStorage storage;
    fillStorageFromRgb(storage, img.height, img.width, img.data.data());
    // The fill time is taken before the engine and the tree are created, so their construction
    // counts in no phase.
    ms[0] = msSince(t);
    auto engine = std::make_unique<M_RSST>();
    CBinaryTree tree;
    PhaseTimer timer(ms);
    engine->processFrame(storage, tree, &timer);
    return timer.stage1Merges;
}

Row measurePhases(const Sample& s, const Options& opt, int threads) {
    Row row;
    row.image = s.name;
    row.width = s.image.width;
    row.height = s.image.height;
    row.threads = threads;
    if (!opt.phases) {
        return row;  // the facade's figures only
    }
    setPoolThreadCount(threads);
    std::vector<std::vector<double>> phases(kPhaseCount);
    std::vector<double> builds;
    unsigned int merges = 0;
    for (int r = 0; r < opt.repeat; ++r) {
        double ms[kPhaseCount] = {};
        merges = runPhases(s.image, ms);
        double total = 0;
        for (int i = 0; i < kPhaseCount; ++i) {
            phases[i].push_back(ms[i]);
            total += ms[i];
        }
        builds.push_back(total);
    }
    for (int i = 0; i < kPhaseCount; ++i)
        row.phaseMs[i] = median(phases[i]);
    row.buildMs = median(builds);
    row.usPerMerge =
        merges > 0 ? 1000.0 * row.phaseMs[1 + static_cast<int>(bptseg::BuildPhase::Stage1)] / merges
                   : 0.0;
    setPoolThreadCount(0);
    return row;
}

// init through the facade, the queries and the memory, at the default
// thread count.
void measureFacade(const Sample& s, const Options& opt, Row& row) {
    row.hasFacade = true;
    const size_t pixels = static_cast<size_t>(s.image.width) * s.image.height;
    std::vector<unsigned char> mask(pixels);
    std::vector<double> inits;
    std::vector<double> queries;
    std::vector<double> oneThread;
    std::vector<double> refined;
    std::vector<double> refinedOneThread;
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
        for (int q = 0; q < opt.queries; ++q) {
            t = Clock::now();
            seg->update(s.scribbles.data.data(), mask.data(), bptseg::QueryMode::Refined);
            refined.push_back(msSince(t));
        }
        if (r == 0) {
            t = Clock::now();
            const bptseg::refined::RefinedModel model(
                seg->seg->m_tree, {seg->seg->m_image.getRgbArray(), s.image.height, s.image.width});
            row.refinedModelMs = msSince(t);
        }
        setPoolThreadCount(1);
        for (int q = 0; q < opt.queries; ++q) {
            t = Clock::now();
            seg->update(s.scribbles.data.data(), mask.data());
            oneThread.push_back(msSince(t));
        }
        for (int q = 0; q < opt.queries; ++q) {
            t = Clock::now();
            seg->update(s.scribbles.data.data(), mask.data(), bptseg::QueryMode::Refined);
            refinedOneThread.push_back(msSince(t));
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
    row.refinedMs = median(refined);
    row.refinedOneThreadMs = median(refinedOneThread);
}

// Turns a comma-separated list into numbers; the --threads option uses it too. An empty list gives
// an empty vector, and an empty entry between two commas gives 0.
std::vector<double> parseSizes(const char* list) {
    std::vector<double> sizes;
    for (const char* p = list; *p;) {
        char* end = nullptr;
        sizes.push_back(std::strtod(p, &end));
        // Skips one comma, or stays where the number ended. For "0.25,1" the first round stops at
        // the comma and goes on at "1"; the second stops at the terminator, which ends the loop.
        p = *end == ',' ? end + 1 : end;
        // Here the number was followed by something other than a comma, so the rest of the list is
        // dropped: "1,4x,12" gives 1 and 4. Without this stop, text that isn't a number would be
        // read again forever.
        if (end == p && *p)
            break;
    }
    return sizes;
}

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option at the very end gets an empty value and not a read past argv; for --repeat and
        // --queries that becomes 0 and is then raised to 1. Options with a value step over it with
        // ++i, and --no-phases takes none.
        const char* v = i + 1 < argc ? argv[i + 1] : "";
        if (a == "--out")
            o.out = v, ++i;
        else if (a == "--repeat")
            o.repeat = std::max(1, std::atoi(v)), ++i;
        else if (a == "--queries")
            o.queries = std::max(1, std::atoi(v)), ++i;
        else if (a == "--sizes")
            o.sizes = parseSizes(v), ++i;
        else if (a == "--threads")
            o.threads = parseSizes(v), ++i;
        else if (a == "--grabcut")
            o.grabcut = v, ++i;
        else if (a == "--grabcut-sweep")
            o.grabcutSweep = std::atoi(v), ++i;
        else if (a == "--no-phases")
            o.phases = false;
        else if (a == "--cases")
            o.cases = v, ++i;
        else if (a == "--only")
            o.only = v, ++i;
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

// Scales photograph and scribbles by the same factor, so that equal input sizes stay equal; the
// query reads both pixel for pixel.
Sample resized(const Sample& s, double megapixels) {
    // The square root spreads the change in area over both directions: 640x480 is 307,200 pixels,
    // so a target of 1.2288 megapixels is four times the area and gives a factor of 2, that is
    // 1280x960.
    const double factor =
        std::sqrt(megapixels * 1e6 / (static_cast<double>(s.image.width) * s.image.height));
    // to_string writes six decimals and the first four characters are kept: 0.25 becomes "0.25", 1
    // becomes "1.00" and 12 becomes "12.0". The name also serves as the file name in writeCases.
    Sample r{s.name + "@" + std::to_string(megapixels).substr(0, 4) + "MP",
             resampleBilinear(s.image, factor), resampleNearest(s.scribbles, factor)};
    return r;
}

double megapixels(const Row& r) {
    return r.width * static_cast<double>(r.height) / 1e6;
}

void writeCsv(const std::string& path, const std::vector<Row>& rows) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f, "image,width,height,megapixels,threads");
    for (int i = 0; i < kPhaseCount; ++i)
        std::fprintf(f, ",%s_ms", phaseName(i));
    std::fprintf(f,
                 ",build_ms,stage1_us_per_merge,init_ms,segment_ms,segment_1thread_ms,"
                 "peak_bytes_per_pixel,held_bytes_per_pixel");
    for (const char* step : kQuerySteps)
        std::fprintf(f, ",query_%s_ms", step);
    for (const char* step : kQuerySteps)
        std::fprintf(f, ",query_%s_1thread_ms", step);
    std::fprintf(f, ",refined_ms,refined_1thread_ms\n");
    for (const Row& r : rows) {
        std::fprintf(f, "%s,%d,%d,%.4f,%d", r.image.c_str(), r.width, r.height, megapixels(r),
                     r.threads);
        for (double ms : r.phaseMs)
            std::fprintf(f, ",%.3f", ms);
        std::fprintf(f, ",%.3f,%.3f", r.buildMs, r.usPerMerge);
        if (r.hasFacade) {
            std::fprintf(f, ",%.3f,%.3f,%.3f,%.1f,%.1f", r.initMs, r.segmentMs,
                         r.segmentOneThreadMs, r.peakBytesPerPixel, r.heldBytesPerPixel);
            for (double ms : r.stepMs)
                std::fprintf(f, ",%.3f", ms);
            for (double ms : r.stepOneThreadMs)
                std::fprintf(f, ",%.3f", ms);
            std::fprintf(f, ",%.3f,%.3f", r.refinedMs, r.refinedOneThreadMs);
        } else {
            std::fprintf(f, ",,,,,");
            for (int i = 0; i < 2 * kQueryStepCount; ++i)
                std::fprintf(f, ",");
            std::fprintf(f, ",,");
        }
        std::fprintf(f, "\n");
    }
    std::fclose(f);
}

void writeMarkdown(const std::string& path, const std::vector<Row>& rows) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return;
    std::fprintf(f,
                 "### Building the hierarchy, phase by phase\n\n| image | size | MP | threads |");
    for (int i = 0; i < kPhaseCount; ++i)
        std::fprintf(f, " %s |", phaseName(i));
    std::fprintf(f, " build | stage-1 us/merge |\n|---|---|---|---|");
    for (int i = 0; i < kPhaseCount + 2; ++i)
        std::fprintf(f, "---|");
    std::fprintf(f, "\n");
    for (const Row& r : rows) {
        const double mp = megapixels(r);
        std::fprintf(f, "| %s | %dx%d | %.2f | %d |", r.image.c_str(), r.width, r.height, mp,
                     r.threads);
        for (double ms : r.phaseMs)
            std::fprintf(f, " %.0f |", ms / mp);
        std::fprintf(f, " %.0f | %.2f |\n", r.buildMs / mp, r.usPerMerge);
    }
    std::fprintf(f,
                 "\nMilliseconds per megapixel (medians) with the given number of threads; fill "
                 "stores the photograph, build is the sum of the phases; stage-1 microseconds per "
                 "merge.\n");

    std::fprintf(
        f,
        "\n### Through the facade\n\n| image | size | MP | threads | init | segment | "
        "segment 1 thread | peak B/px | held B/px |\n|---|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        if (!r.hasFacade)
            continue;
        const double mp = megapixels(r);
        std::fprintf(f, "| %s | %dx%d | %.2f | %d | %.0f | %.2f | %.2f | %.0f | %.0f |\n",
                     r.image.c_str(), r.width, r.height, mp, r.threads, r.initMs / mp,
                     r.segmentMs / mp, r.segmentOneThreadMs / mp, r.peakBytesPerPixel,
                     r.heldBytesPerPixel);
    }
    std::fprintf(f,
                 "\ninit and segment in milliseconds per megapixel (medians) at the default "
                 "thread count; memory in bytes per pixel: peak resident during init, and "
                 "resident between queries.\n");
    std::fprintf(
        f,
        "\n### One scribble query per mode\n\n| image | MP | threads | mode | segment | "
        "segment 1 thread | beyond exact | per tree |\n|---|---|---|---|---|---|---|---|\n");
    for (const Row& r : rows) {
        if (!r.hasFacade)
            continue;
        const double mp = megapixels(r);
        std::fprintf(f, "| %s | %.2f | %d | exact | %.2f | %.2f | | |\n", r.image.c_str(), mp,
                     r.threads, r.segmentMs / mp, r.segmentOneThreadMs / mp);
        std::fprintf(f, "| %s | %.2f | %d | refined | %.2f | %.2f | %.2f | %.2f |\n",
                     r.image.c_str(), mp, r.threads, r.refinedMs / mp, r.refinedOneThreadMs / mp,
                     (r.refinedMs - r.segmentMs) / mp, r.refinedModelMs / mp);
    }
    std::fprintf(f,
                 "\nThe same scribbles answered in each mode, in milliseconds per megapixel "
                 "(medians); beyond exact: what the refined mode adds at the default thread "
                 "count; per tree: making the refined mode's part of the tree (once per init or "
                 "load, included in init).\n");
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
            if (!r.hasFacade)
                continue;
            const double mp = megapixels(r);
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
        // Pairs of a suffix and a pointer, so the loop writes both images without copying their
        // pixels.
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
    // The GrabCut photographs are optional: without the directory only the two bundled samples are
    // measured.
    if (fs::is_directory(opt.grabcut + "/images")) {
        std::vector<fs::path> files;
        for (const auto& e : fs::directory_iterator(opt.grabcut + "/images"))
            files.push_back(e.path());
        // The directory iterator gives no fixed order; sorting makes the same photographs land in
        // the sweep on every run.
        std::sort(files.begin(), files.end());
        int n = 0;
        for (const fs::path& p : files) {
            const std::string name = p.stem().string();
            // Each photograph needs a scribble map of the same stem as PNG in scribbles1, whatever
            // its own extension is.
            Sample s = load(name, p.string(), opt.grabcut + "/scribbles1/" + name + ".png");
            (n++ < opt.grabcutSweep ? sweep : native).push_back(std::move(s));
        }
    }

    std::vector<Row> rows;
    std::vector<Sample> measured;
    // The phases for every thread count asked for (only the default one for
    // photographs outside the sweep), then the facade at the default count.
    auto run = [&](const Sample& s, bool sweepThreads) {
        // Copied because a resized sample is a temporary that is gone after the call; the copies
        // hold all pixels until the end, so they're made only when --cases asks for them.
        if (!opt.cases.empty())
            measured.push_back(s);
        std::vector<int> counts;
        if (sweepThreads && opt.phases) {
            for (double t : opt.threads)
                counts.push_back(static_cast<int>(t));
        }
        const int byDefault = poolDefaultThreadCount();
        // The facade figures need a row at the default count, so that count is added if the list
        // lacks it: 1,2,4,8 with a default of 6 gives five rows, with a default of 8 four.
        if (std::find(counts.begin(), counts.end(), byDefault) == counts.end())
            counts.push_back(byDefault);
        // An index and not a reference, since a later push_back may move the rows.
        std::size_t facadeRow = 0;
        for (int threads : counts) {
            rows.push_back(measurePhases(s, opt, threads));
            if (threads == byDefault)
                facadeRow = rows.size() - 1;
            const Row& r = rows.back();
            std::fprintf(stderr, "%-24s %5dx%-5d %d threads: build %8.1f ms\n", r.image.c_str(),
                         r.width, r.height, threads, r.buildMs);
        }
        Row& r = rows[facadeRow];
        measureFacade(s, opt, r);
        std::fprintf(stderr, "%-24s %5dx%-5d init %8.1f ms  segment %7.2f ms\n", r.image.c_str(),
                     r.width, r.height, r.initMs, r.segmentMs);
    };
    // Tests the photograph's own name before resizing, so --only selects photographs with all
    // their sizes and can't pick out a single "@1.00MP" variant.
    const auto skipped = [&](const Sample& s) {
        return !opt.only.empty() && s.name.find(opt.only) == std::string::npos;
    };
    for (const Sample& s : sweep) {
        if (skipped(s))
            continue;
        // First at the original size, then at each size asked for, always resampled from the
        // original and never from an earlier result.
        run(s, true);
        for (double mp : opt.sizes)
            run(resized(s, mp), true);
    }
    for (const Sample& s : native) {
        if (!skipped(s))
            run(s, false);
    }

    // fopen creates no directories, so the output directory has to exist before the two writers
    // run.
    fs::create_directories(opt.out);
    writeCsv(opt.out + "/bench.csv", rows);
    writeMarkdown(opt.out + "/bench.md", rows);
    std::fprintf(stderr, "wrote %s/bench.csv and %s/bench.md\n", opt.out.c_str(), opt.out.c_str());
    if (!opt.cases.empty())
        writeCases(opt.cases, measured);
    return 0;
}
