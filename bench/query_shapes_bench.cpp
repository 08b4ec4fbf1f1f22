// Query latency on trees of unusual shapes against the tree the engine builds
// for the same photo: each forged tree is a valid tree file for the photo
// (loaded through the same checks as any saved tree), so a program that opens
// files it did not write may meet it. Also a flat photo, whose built tree
// has an unusually large number of zones. Not a test; CI times nothing.
//
//   bptseg-query-shapes-bench [--sizes 1,4,9] [--repeat N] [--shapes a,b,...]
//                             [--flat MP] [--out FILE.md]
//
// Shapes (leaves are always the engine's 2 x 2 block order; only the inner
// nodes are made up):
//   chain        every merge absorbs the next leaf (in index order) into one
//                growing region: depth n, the surviving side deep
//   chain-left   the same with the growing region as the absorbed child
//   chain-random the chain over the leaves in a random order
//   balanced     leaves merged pairwise, level by level, in index order
//   balanced-random  the same over the leaves in a random order
//   comb         a chain of balanced subtrees of 1024 leaves each
//   split        the scribbled leaves of each kind in a balanced subtree, the
//                other leaves in a chain under the root beside them
//   scatter      the scribbled leaves of each kind in a balanced subtree, the
//                other leaves dealt at random into 14000 subtrees: 14002
//                zones, each strewn over the photo

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "binding/BptSegmenterImpl.h"
#include "png_image.h"
#include "resample.h"
#include "segment_phases.h"
#include "timing.h"
#include "tree/treefile.h"
#include "treefile_forge.h"

namespace {

using Children = std::vector<std::pair<long long, long long>>;

// Merges `items` (node numbers) one after another into a chain; new nodes
// are numbered from `next`. Returns the top node.
long long chainOf(const std::vector<long long>& items, bool growingAbsorbed, long long& next,
                  Children& out) {
    long long top = items[0];
    for (std::size_t i = 1; i < items.size(); ++i) {
        out.emplace_back(growingAbsorbed ? top : items[i], growingAbsorbed ? items[i] : top);
        top = next++;
    }
    return top;
}

// Merges `items` pairwise, level by level. Returns the top node.
long long balancedOf(const std::vector<long long>& items, long long& next, Children& out) {
    std::deque<long long> queue(items.begin(), items.end());
    while (queue.size() > 1) {
        const long long a = queue.front();
        queue.pop_front();
        const long long b = queue.front();
        queue.pop_front();
        out.emplace_back(a, b);
        queue.push_back(next++);
    }
    return queue.front();
}

std::vector<long long> leafList(long long leaves, bool shuffled) {
    std::vector<long long> v(static_cast<std::size_t>(leaves));
    for (long long i = 0; i < leaves; ++i) {
        v[static_cast<std::size_t>(i)] = i;
    }
    if (shuffled) {
        std::mt19937_64 rng(29);
        std::shuffle(v.begin(), v.end(), rng);
    }
    return v;
}

// The label (1, 0, -1) of every leaf from the scribble codes of the photo.
std::vector<int> leafLabels(const PngImage& scribbles, long long leaves) {
    const int halfRows = (scribbles.height & ~1) / 2;
    std::vector<int> labels(static_cast<std::size_t>(leaves), -1);
    for (long long leaf = 0; leaf < leaves; ++leaf) {
        const long long block = leaf >> 2;
        const long long pair = block / halfRows;
        const long long row = 2 * (block - pair * halfRows) + (leaf & 1);
        const long long column = 2 * pair + ((leaf >> 1) & 1);
        const unsigned char code =
            scribbles.data[static_cast<std::size_t>(row * scribbles.width + column)];
        labels[static_cast<std::size_t>(leaf)] = code == 1 ? 1 : code == 2 ? 0 : -1;
    }
    return labels;
}

Children forgeShape(const std::string& shape, long long leaves, const PngImage& scribbles) {
    Children out;
    out.reserve(static_cast<std::size_t>(leaves));
    long long next = leaves;
    if (shape == "chain" || shape == "chain-left" || shape == "chain-random") {
        chainOf(leafList(leaves, shape == "chain-random"), shape == "chain-left", next, out);
    } else if (shape == "balanced" || shape == "balanced-random") {
        balancedOf(leafList(leaves, shape == "balanced-random"), next, out);
    } else if (shape == "comb") {
        const std::vector<long long> all = leafList(leaves, false);
        std::vector<long long> tops;
        for (std::size_t first = 0; first < all.size(); first += 1024) {
            const std::size_t last = std::min(all.size(), first + 1024);
            tops.push_back(balancedOf(std::vector<long long>(all.begin() + first,
                                                             all.begin() + last),
                                      next, out));
        }
        chainOf(tops, false, next, out);
    } else if (shape == "split") {
        const std::vector<int> labels = leafLabels(scribbles, leaves);
        std::vector<long long> fg, bg, rest;
        for (long long i = 0; i < leaves; ++i) {
            const int l = labels[static_cast<std::size_t>(i)];
            (l == 1 ? fg : l == 0 ? bg : rest).push_back(i);
        }
        std::vector<long long> tops;
        for (const std::vector<long long>* part : {&fg, &bg, &rest}) {
            if (!part->empty()) {
                tops.push_back(part == &rest ? chainOf(*part, false, next, out)
                                             : balancedOf(*part, next, out));
            }
        }
        chainOf(tops, false, next, out);
    } else if (shape == "scatter") {
        // The scribbled leaves of each kind in a balanced subtree, the others
        // dealt at random into kScatterZones balanced subtrees, all of them
        // chained under the root: as many zones as a query could have, each
        // strewn over the whole photo and touching thousands of the others.
        constexpr std::size_t kScatterZones = 14000;
        const std::vector<int> labels = leafLabels(scribbles, leaves);
        std::vector<long long> fg, bg;
        std::vector<std::vector<long long>> parts(kScatterZones);
        std::mt19937_64 rng(29);
        for (long long i = 0; i < leaves; ++i) {
            const int l = labels[static_cast<std::size_t>(i)];
            (l == 1 ? fg : l == 0 ? bg : parts[rng() % kScatterZones]).push_back(i);
        }
        std::vector<long long> tops = {balancedOf(fg, next, out), balancedOf(bg, next, out)};
        for (const std::vector<long long>& part : parts) {
            if (!part.empty()) {
                tops.push_back(balancedOf(part, next, out));
            }
        }
        chainOf(tops, false, next, out);
    }
    return out;
}

struct Row {
    std::string image;
    std::string shape;
    int width = 0;
    int height = 0;
    double queryMs = 0;
    double slowestStepMs = 0;
    std::string slowestStep;
    int zones = 0;
    std::string failure;  // the query's error, if it failed
};

double timeQueries(BptSegmenter::Impl& seg, const PngImage& scribbles, int repeat, Row& row) {
    std::vector<unsigned char> mask(scribbles.data.size());
    std::vector<double> times;
    std::vector<std::vector<double>> steps(kQueryStepCount);
    for (int i = 0; i < repeat; ++i) {
        double at[kQueryStepCount] = {};
        bench::Clock::time_point stepStart = bench::Clock::now();
        seg.seg->queryStepObserver = [&](const char* step) {
            for (int k = 0; k < kQueryStepCount; ++k) {
                if (std::strcmp(kQuerySteps[k], step) == 0) {
                    at[k] = bench::msSince(stepStart);
                }
            }
        };
        bench::Clock::time_point t = bench::Clock::now();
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
        if (m > row.slowestStepMs) {
            row.slowestStepMs = m;
            row.slowestStep = kQuerySteps[k];
        }
    }
    row.zones = seg.seg->m_tree.m_iNumberOfZones;
    return bench::median(times);
}

Row measureBuilt(const std::string& name, const PngImage& image, const PngImage& scribbles,
                 int repeat) {
    Row row;
    row.image = name;
    row.shape = "built";
    row.width = image.width;
    row.height = image.height;
    BptSegmenter::Impl seg;
    seg.init(image.width, image.height, image.data.data());
    row.queryMs = timeQueries(seg, scribbles, repeat, row);
    return row;
}

Row measureForged(const std::string& name, const std::string& shape, const PngImage& image,
                  const PngImage& scribbles, int repeat) {
    Row row;
    row.image = name;
    row.shape = shape;
    row.width = image.width;
    row.height = image.height;
    forge::Tree tree;
    tree.header.width = static_cast<std::uint32_t>(image.width);
    tree.header.height = static_cast<std::uint32_t>(image.height);
    tree.header.photoChecksum = forge::fnv1a(image.data.data(), image.data.size());
    const long long leaves = treefile::leavesOf(tree.header.width, tree.header.height);
    tree.header.leaves = static_cast<std::uint32_t>(leaves);
    tree.header.nodes = static_cast<std::uint32_t>(2 * leaves - 1);
    tree.children = forgeShape(shape, leaves, scribbles);
    const std::vector<unsigned char> file = forge::file(tree);
    tree.children = Children();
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
    std::vector<std::string> shapes = {"chain",  "chain-left",      "chain-random", "balanced",
                                       "balanced-random", "comb", "split", "scatter"};
    int repeat = 3;
    double flatMp = 0.5;
    std::string out;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--sizes") == 0) {
            sizes.clear();
            for (const std::string& s : splitList(argv[i + 1])) {
                sizes.push_back(std::strtod(s.c_str(), nullptr));
            }
        } else if (std::strcmp(argv[i], "--shapes") == 0) {
            shapes = splitList(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--repeat") == 0) {
            repeat = std::atoi(argv[i + 1]);
        } else if (std::strcmp(argv[i], "--flat") == 0) {
            flatMp = std::strtod(argv[i + 1], nullptr);
        } else if (std::strcmp(argv[i], "--out") == 0) {
            out = argv[i + 1];
        }
    }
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
        rows.push_back(measureBuilt(name, image, scribbles, repeat));
        std::fprintf(stderr, "%s built: %.1f ms\n", name, rows.back().queryMs);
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
        rows.push_back(measureBuilt(name, image, scribbles, repeat));
        std::fprintf(stderr, "%s built: %.1f ms %s\n", name, rows.back().queryMs,
                     rows.back().failure.c_str());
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
            std::snprintf(line, sizeof line,
                          "| %s | %d x %d | %s | %d | %.1f | %.1f | %.2f | %s (%.1f) |\n",
                          r.image.c_str(), r.width, r.height, r.shape.c_str(), r.zones, r.queryMs,
                          r.queryMs / mp, r.queryMs / builtMs, r.slowestStep.c_str(),
                          r.slowestStepMs);
        }
        table += line;
    }
    std::fputs(table.c_str(), stdout);
    if (!out.empty()) {
        if (std::FILE* f = std::fopen(out.c_str(), "w")) {
            std::fputs(table.c_str(), f);
            std::fclose(f);
        }
    }
    return 0;
}
