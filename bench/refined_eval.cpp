// Evaluation of the refined query against the exact one on a folder of
// photographs with ground truth and two scribble sets (by default the 50
// photographs of ../shared/data/grabcut, read at run time), with the settings
// chosen by k-fold cross-validation over a small grid: for each fold, the
// setting with the best objective on the other photographs is scored on the
// fold's photographs. The objective is the mean IoU (both sets) less a
// penalty for every photograph more than 0.10 below the exact query; the
// plain choice (shipped) takes the best objective, the robust one (shown
// beside it) the setting whose worst objective over itself and its grid
// neighbours is best. Writes the per-image IoU of both modes,
// the held-out and the full means, and the wins and losses against the exact
// query and grabCut (peers.csv) as markdown. Not a test.
//
//   bptseg-refined-eval [--data DIR] [--out FILE] [--folds K] [--workers N]
//                       [--masks DIR] [--scores FILE]
//                       [--quick]   (the shipped setting alone, no grid)
// --scores writes "setting;description;photo;exact 1;exact 2;refined 1;refined 2"
// lines, for looking at how the settings trade off.
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "png_image.h"
#include "segmentation/csemiautimgseg.h"
#include "segmentation/refined/refinedquery.h"
#include "storage/runtime/threadpool.h"

namespace fs = std::filesystem;
using namespace bptseg::refined;

namespace {

struct Setting {
    TreeSettings tree;
    QuerySettings query;
    std::string describe() const {
        std::string guard;
        for (const auto& [flag, name] : {std::pair<int, const char*>{kGuardScribbled, "scribbled"},
                                         {kGuardTouched, "touched"},
                                         {kGuardNearest, "nearest"}}) {
            if ((query.guard & flag) != 0) {
                guard += guard.empty() ? name : std::string("+") + name;
            }
        }
        char text[240];
        std::snprintf(text, sizeof text,
                      "fine %d, contrast %.2g, groups %d, coupling %.3g, colour %.3g, exact %.3g, "
                      "guard %s %.2g, tree %.3g",
                      tree.fineRegions, tree.contrast, query.groupRegions, query.coupling,
                      query.colourWeight, query.exactWeight, guard.empty() ? "none" : guard.c_str(),
                      query.scribbledGuardStrength, query.treeWeight);
        return text;
    }
};

// The setting shipped before the tree binding and the soft guard, for
// comparison in the same run.
Setting previousSetting() {
    Setting s;
    s.tree.fineRegions = 2000;
    s.tree.contrast = 0.5;
    s.query.groupRegions = 100;
    s.query.coupling = 30;
    s.query.colourWeight = 0.03;
    s.query.exactWeight = 0.01;
    s.query.guard = kGuardScribbled + kGuardTouched;
    s.query.scribbledGuardStrength = 1.0;
    s.query.treeWeight = 0.0;
    return s;
}

struct Photo {
    std::string name;
    PngImage image;
    PngImage truth;
    PngImage scribbles[2];
};

// IoU of the foreground (label 1) against the truth (255), where the truth
// is not 128.
double iou(const std::vector<signed char>& mask, const PngImage& truth) {
    long both = 0;
    long either = 0;
    for (std::size_t i = 0; i < mask.size(); ++i) {
        const int t = truth.data[i];
        if (t == 128) {
            continue;
        }
        const bool fg = mask[i] == 1;
        const bool tf = t == 255;
        both += fg && tf;
        either += fg || tf;
    }
    return either == 0 ? 1.0 : static_cast<double>(both) / either;
}

std::vector<signed char> labelsOf(const PngImage& scribbles) {
    std::vector<signed char> labels(scribbles.data.size());
    for (std::size_t i = 0; i < labels.size(); ++i) {
        const int code = scribbles.data[i];
        labels[i] = static_cast<signed char>(code == 1 ? 1 : (code == 2 ? 0 : -1));
    }
    return labels;
}

// The grid: every combination of the values of its axes, the last axis
// running fastest. Two settings are neighbours when they differ by one step
// on one axis.
struct Grid {
    std::vector<Setting> settings;
    std::vector<std::vector<std::size_t>> neighbours;
};

Grid makeGrid(bool quick) {
    Grid out;
    if (quick) {
        out.settings.push_back(Setting());
        out.neighbours.push_back({0});
        return out;
    }
    using Apply = void (*)(Setting&, double);
    struct Axis {
        std::vector<double> values;
        Apply apply;
    };
    const std::vector<Axis> axes = {
        {{1500, 2000, 3000},
         [](Setting& s, double v) { s.tree.fineRegions = static_cast<int>(v); }},
        {{0.5, 0.7}, [](Setting& s, double v) { s.tree.contrast = v; }},
        {{70, 100}, [](Setting& s, double v) { s.query.groupRegions = static_cast<int>(v); }},
        {{20, 30}, [](Setting& s, double v) { s.query.coupling = v; }},
        {{0.02, 0.03, 0.05}, [](Setting& s, double v) { s.query.colourWeight = v; }},
        {{0.007, 0.01}, [](Setting& s, double v) { s.query.exactWeight = v; }},
        {{0.0, 0.5, 1.0}, [](Setting& s, double v) { s.query.scribbledGuardStrength = v; }},
        {{0.0, 0.1, 0.2, 0.4}, [](Setting& s, double v) { s.query.treeWeight = v; }},
        {{0, 1},
         [](Setting& s, double v) {
             s.query.guard = kGuardScribbled + kGuardTouched + (v > 0 ? kGuardNearest : 0);
         }},
    };
    std::size_t count = 1;
    for (const Axis& axis : axes) {
        count *= axis.values.size();
    }
    out.neighbours.resize(count);
    for (std::size_t i = 0; i < count; ++i) {
        Setting setting;
        std::size_t rest = i;
        std::size_t stride = count;
        for (const Axis& axis : axes) {
            const std::size_t n = axis.values.size();
            stride /= n;
            const std::size_t at = rest / stride;
            rest %= stride;
            axis.apply(setting, axis.values[at]);
            if (at > 0) {
                out.neighbours[i].push_back(i - stride);
            }
            if (at + 1 < n) {
                out.neighbours[i].push_back(i + stride);
            }
        }
        out.neighbours[i].push_back(i);
        out.settings.push_back(setting);
    }
    return out;
}

// scores[setting][photo][set]; exact[photo][set].
struct Scores {
    std::vector<std::vector<std::array<double, 2>>> refined;
    std::vector<std::array<double, 2>> exact;
};

// Exact and refined masks side by side (grey: 255 foreground, 0 background,
// 128 undecided), scribbles drawn on both.
void writeMasks(const std::string& path, const Photo& p, const std::vector<signed char>& labels,
                const std::vector<signed char>& exact, const std::vector<signed char>& refined) {
    PngImage out;
    out.width = 2 * p.image.width;
    out.height = p.image.height;
    out.channels = 3;
    out.data.resize(static_cast<std::size_t>(out.width) * out.height * 3);
    for (int x = 0; x < p.image.height; ++x) {
        for (int y = 0; y < p.image.width; ++y) {
            const std::size_t i = static_cast<std::size_t>(x) * p.image.width + y;
            for (int half = 0; half < 2; ++half) {
                const int m = (half == 0 ? exact : refined)[i];
                const bool truth = p.truth.data[i] == 255;
                unsigned char* o = &out.data[3 * (static_cast<std::size_t>(x) * out.width +
                                                  half * p.image.width + y)];
                const unsigned char* rgb = &p.image.data[3 * i];
                for (int c = 0; c < 3; ++c) {
                    o[c] = static_cast<unsigned char>(m == 1 ? rgb[c] : rgb[c] / 4);
                }
                if ((m == 1) != truth && p.truth.data[i] != 128) {
                    o[0] = 255;  // wrong: red tint
                }
                if (labels[i] == 1) {
                    o[0] = 0, o[1] = 255, o[2] = 0;
                } else if (labels[i] == 0) {
                    o[0] = 0, o[1] = 0, o[2] = 255;
                }
            }
        }
    }
    writePng(path, out);
}

std::string g_masks;

void evaluatePhoto(const Photo& p, const std::vector<Setting>& settings, std::size_t index,
                   Scores& scores) {
    CSemiAutImgSeg seg;
    seg.pre_segment(p.image.height, p.image.width, p.image.data.data());
    PixelView view{seg.m_image.getRgbArray(), p.image.height, p.image.width};
    std::vector<signed char> exact[2];
    std::vector<signed char> labels[2];
    for (int set = 0; set < 2; ++set) {
        labels[set] = labelsOf(p.scribbles[set]);
        exact[set] = labels[set];
        seg.answerOnBlockTree(labels[set].data(), exact[set].data());
        scores.exact[index][set] = iou(exact[set], p.truth);
    }
    std::map<std::pair<int, double>, std::unique_ptr<RefinedModel>> models;
    for (std::size_t s = 0; s < settings.size(); ++s) {
        auto key = std::make_pair(settings[s].tree.fineRegions, settings[s].tree.contrast);
        auto& model = models[key];
        if (!model) {
            model = std::make_unique<RefinedModel>(seg.m_tree, view, settings[s].tree);
        }
        for (int set = 0; set < 2; ++set) {
            std::vector<signed char> mask = exact[set];
            refineAnswer(*model, view, labels[set].data(), mask.data(), settings[s].query);
            scores.refined[s][index][set] = iou(mask, p.truth);
            if (s == 0 && !g_masks.empty()) {
                writeMasks(g_masks + "/" + p.name + "-" + std::to_string(set + 1) + ".png", p,
                           labels[set], exact[set], mask);
            }
        }
    }
}

double objective(const Scores& scores, std::size_t s, const std::vector<std::size_t>& photos) {
    double sum = 0;
    for (std::size_t i : photos) {
        for (int set = 0; set < 2; ++set) {
            const double r = scores.refined[s][i][set];
            sum += r;
            if (r < scores.exact[i][set] - 0.10) {
                sum -= 1.0;
            }
        }
    }
    return sum / (2.0 * photos.size());
}

// The setting with the best objective on `photos`; robust: the best of the
// settings' worst objectives over themselves and their neighbours, so that
// a setting whose neighbours fall away (a decision that hangs on a
// threshold) is not chosen.
std::size_t best(const Scores& scores, const Grid& grid, const std::vector<std::size_t>& photos,
                 bool robust) {
    const std::size_t settings = grid.settings.size();
    std::vector<double> plain(settings);
    for (std::size_t s = 0; s < settings; ++s) {
        plain[s] = objective(scores, s, photos);
    }
    std::size_t winner = 0;
    double top = -1e9;
    for (std::size_t s = 0; s < settings; ++s) {
        double o = plain[s];
        if (robust) {
            for (std::size_t t : grid.neighbours[s]) {
                o = std::min(o, plain[t]);
            }
        }
        if (o > top) {
            top = o;
            winner = s;
        }
    }
    return winner;
}

struct CrossValidation {
    std::vector<std::array<double, 2>> heldOut;  // per photo: scored by its fold's choice
    std::map<std::size_t, int> chosen;           // setting: folds that chose it
    std::size_t shipped = 0;
};

// Photographs in name order, fold = position mod K. The shipped setting: the
// one the folds chose most often (ties: the better on all photographs).
CrossValidation crossValidate(const Scores& scores, const Grid& grid, int folds, bool robust) {
    const std::size_t photos = scores.exact.size();
    CrossValidation cv;
    cv.heldOut.resize(photos);
    for (int f = 0; f < folds; ++f) {
        std::vector<std::size_t> train;
        for (std::size_t i = 0; i < photos; ++i) {
            if (static_cast<int>(i % folds) != f) {
                train.push_back(i);
            }
        }
        const std::size_t s = best(scores, grid, train, robust);
        ++cv.chosen[s];
        for (std::size_t i = 0; i < photos; ++i) {
            if (static_cast<int>(i % folds) == f) {
                cv.heldOut[i] = scores.refined[s][i];
            }
        }
    }
    std::vector<std::size_t> all(photos);
    for (std::size_t i = 0; i < photos; ++i) {
        all[i] = i;
    }
    cv.shipped = cv.chosen.begin()->first;
    for (const auto& [s, n] : cv.chosen) {
        const int top = cv.chosen.at(cv.shipped);
        if (n > top ||
            (n == top && objective(scores, s, all) > objective(scores, cv.shipped, all))) {
            cv.shipped = s;
        }
    }
    return cv;
}

// Mean and worst difference to the exact query of one column of figures.
struct Summary {
    double mean[2] = {};
    double worst[2] = {1e9, 1e9};
};

Summary summarise(const Scores& scores, const std::vector<std::array<double, 2>>& figures) {
    Summary out;
    for (std::size_t i = 0; i < figures.size(); ++i) {
        for (int set = 0; set < 2; ++set) {
            out.mean[set] += figures[i][set] / static_cast<double>(figures.size());
            out.worst[set] = std::min(out.worst[set], figures[i][set] - scores.exact[i][set]);
        }
    }
    return out;
}

std::map<std::string, std::array<double, 2>> readGrabcut(const std::string& path) {
    std::map<std::string, std::array<double, 2>> out;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string cell;
        while (std::getline(ss, cell, ',')) {
            f.push_back(cell);
        }
        if (f.size() >= 7 && f[5] == "grabcut") {
            out[f[0]][f[4] == "scribbles1" ? 0 : 1] = std::atof(f[6].c_str());
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string data = "../shared/data/grabcut";
    std::string out = "bench/results/refined.md";
    int folds = 5;
    int workers = 4;
    bool quick = false;
    std::string masks;      // where to write the masks of the first setting, if anywhere
    std::string scoreFile;  // where to write every setting's score on every photograph
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--data" && i + 1 < argc) {
            data = argv[++i];
        } else if (a == "--out" && i + 1 < argc) {
            out = argv[++i];
        } else if (a == "--folds" && i + 1 < argc) {
            folds = std::atoi(argv[++i]);
        } else if (a == "--workers" && i + 1 < argc) {
            workers = std::atoi(argv[++i]);
        } else if (a == "--masks" && i + 1 < argc) {
            masks = argv[++i];
        } else if (a == "--scores" && i + 1 < argc) {
            scoreFile = argv[++i];
        } else if (a == "--quick") {
            quick = true;
        } else {
            std::fprintf(
                stderr, "usage: %s [--data DIR] [--out FILE] [--folds K] [--workers N] [--quick]\n",
                argv[0]);
            return 2;
        }
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(data + "/images")) {
        if (e.path().extension() == ".png") {
            names.push_back(e.path().stem().string());
        }
    }
    std::sort(names.begin(), names.end());
    std::vector<Photo> photos(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        photos[i].name = names[i];
        photos[i].image = readPngRgb(data + "/images/" + names[i] + ".png");
        photos[i].truth = readPngGrey(data + "/gt/" + names[i] + ".png");
        photos[i].scribbles[0] = readPngGrey(data + "/scribbles1/" + names[i] + ".png");
        photos[i].scribbles[1] = readPngGrey(data + "/scribbles2/" + names[i] + ".png");
    }
    const Grid grid = makeGrid(quick);
    const std::vector<Setting>& settings = grid.settings;
    g_masks = masks;
    if (!masks.empty()) {
        fs::create_directories(masks);
    }
    Scores scores;
    scores.exact.resize(photos.size());
    scores.refined.assign(settings.size(), std::vector<std::array<double, 2>>(photos.size()));
    // Photographs on separate threads, each query on one.
    setPoolThreadCount(1);
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < workers; ++w) {
        threads.emplace_back([&] {
            for (std::size_t i; (i = next++) < photos.size();) {
                evaluatePhoto(photos[i], settings, i, scores);
            }
        });
    }
    for (std::thread& t : threads) {
        t.join();
    }
    if (!scoreFile.empty()) {
        std::ofstream d(scoreFile);
        for (std::size_t s = 0; s < settings.size(); ++s) {
            for (std::size_t i = 0; i < photos.size(); ++i) {
                d << s << ";" << settings[s].describe() << ";" << photos[i].name << ";"
                  << scores.exact[i][0] << ";" << scores.exact[i][1] << ";"
                  << scores.refined[s][i][0] << ";" << scores.refined[s][i][1] << "\n";
            }
        }
    }
    const CrossValidation plain = crossValidate(scores, grid, folds, false);
    const CrossValidation robust = crossValidate(scores, grid, folds, true);
    const std::vector<std::array<double, 2>>& heldOut = plain.heldOut;
    const std::size_t shipped = plain.shipped;
    const std::map<std::size_t, int>& chosen = plain.chosen;
    const auto grabcut = readGrabcut(data + "/peers.csv");
    std::ostringstream md;
    double mean[4][2] = {};  // exact, refined (shipped), held out, grabcut
    int winsExact[2] = {}, lossesExact[2] = {}, bigLosses[2] = {}, winsGrab[2] = {},
        lossesGrab[2] = {};
    md << "| image | exact 1 | refined 1 | held-out 1 | grabCut 1 | exact 2 | refined 2 | "
          "held-out 2 | grabCut 2 |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|\n";
    for (std::size_t i = 0; i < photos.size(); ++i) {
        md << "| " << photos[i].name;
        for (int set = 0; set < 2; ++set) {
            const double e = scores.exact[i][set];
            const double r = scores.refined[shipped][i][set];
            const double h = heldOut[i][set];
            const auto g = grabcut.count(photos[i].name) ? grabcut.at(photos[i].name)[set] : 0.0;
            char cells[160];
            std::snprintf(cells, sizeof cells, " | %.4f | %.4f | %.4f | %.4f", e, r, h, g);
            md << cells;
            mean[0][set] += e;
            mean[1][set] += r;
            mean[2][set] += h;
            mean[3][set] += g;
            winsExact[set] += r > e + 1e-9;
            lossesExact[set] += r < e - 1e-9;
            bigLosses[set] += r < e - 0.10;
            winsGrab[set] += r > g;
            lossesGrab[set] += r < g;
        }
        md << " |\n";
    }
    std::ostringstream head;
    const double n = static_cast<double>(photos.size());
    head << "# Refined query: evaluation\n\n"
         << photos.size() << " photographs, " << settings.size() << " settings, " << folds
         << "-fold cross-validation (folds: photographs in name order, position mod " << folds
         << ").\n\nShipped setting (chosen by " << chosen.at(shipped) << " of " << folds
         << " folds): " << settings[shipped].describe() << "\n\n";
    for (const auto& [s, count] : chosen) {
        head << "- fold choice x" << count << ": " << settings[s].describe() << "\n";
    }
    head << "\n| set | exact | refined (shipped, full) | refined (held out) | grabCut | wins / "
            "losses vs exact | > 0.10 below exact | wins / losses vs grabCut |\n"
            "|---|---:|---:|---:|---:|---:|---:|---:|\n";
    for (int set = 0; set < 2; ++set) {
        char row[300];
        std::snprintf(
            row, sizeof row, "| %d | %.4f | %.4f | %.4f | %.4f | %d / %d | %d | %d / %d |\n",
            set + 1, mean[0][set] / n, mean[1][set] / n, mean[2][set] / n, mean[3][set] / n,
            winsExact[set], lossesExact[set], bigLosses[set], winsGrab[set], lossesGrab[set]);
        head << row;
    }
    // The same figures of other choices, from the same run.
    auto line = [&](const char* what, const std::vector<std::array<double, 2>>& figures) {
        const Summary sum = summarise(scores, figures);
        char row[300];
        std::snprintf(row, sizeof row, "| %s | %.4f | %.4f | %+.4f | %+.4f |\n", what, sum.mean[0],
                      sum.mean[1], sum.worst[0], sum.worst[1]);
        head << row;
    };
    head << "\n| choice | set 1 | set 2 | worst vs exact, set 1 | worst vs exact, set 2 |\n"
            "|---|---:|---:|---:|---:|\n";
    line("plain choice (best objective), held out (above)", heldOut);
    line("plain choice, shipped, full (above)", scores.refined[shipped]);
    line("robust choice (best worst objective of a setting and its neighbours), held out",
         robust.heldOut);
    line("robust choice, its shipped setting, full", scores.refined[robust.shipped]);
    const Setting previous = previousSetting();
    for (std::size_t s = 0; s < settings.size(); ++s) {
        if (settings[s].describe() == previous.describe()) {
            line("previous shipped setting, full", scores.refined[s]);
        }
    }
    head << "\nRobust choice's setting: " << settings[robust.shipped].describe()
         << "\n\nPrevious shipped setting: " << previous.describe() << "\n\n";
    const std::string text = head.str() + md.str();
    std::ofstream(out) << text;
    std::fputs(text.c_str(), stdout);
    return 0;
}
