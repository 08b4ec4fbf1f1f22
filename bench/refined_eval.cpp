// Evaluation of the refined query against the exact one on a folder of
// photographs with ground truth and two scribble sets (by default the 50
// photographs of ../shared/data/grabcut, read at run time), with the settings
// chosen by k-fold cross-validation over a small grid: for each fold, the
// setting with the best mean IoU on the other photographs (both sets, less a
// penalty for every photograph more than 0.10 below the exact query) is
// scored on the fold's photographs. Writes the per-image IoU of both modes,
// the held-out and the full means, and the wins and losses against the exact
// query and grabCut (peers.csv) as markdown. Not a test.
//
// The grid spans the colour model's settings (its pull, the exact answer's,
// the guard, the separation factor, the rounds); the tree's (fine cut,
// contrast, groups, coupling) stay at the values the earlier, wider grid
// over them chose.
//
//   bptseg-refined-eval [--data DIR] [--out FILE] [--folds K] [--workers N]
//                       [--quick]            (one setting alone, no grid)
//                       [--set k=v,...]      (that setting: the defaults with
//                                             these changed, see parseSetting)
//                       [--list]             (every setting's means on stderr)
//                       [--dump FILE]        (every setting's IoU as CSV)
//                       [--masks DIR]        (masks of the first setting)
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

const char* guardName(int guard) {
    switch (guard) {
        case 0:
            return "none";
        case kGuardScribbled:
            return "scribbled";
        case kGuardTouched:
            return "touched";
        case kGuardScribbled + kGuardTouched:
            return "both";
        case kGuardScribbled + kGuardTouched + kGuardNearest:
            return "nearest";
        default:
            return "other";
    }
}

struct Setting {
    TreeSettings tree;
    QuerySettings query;
    std::string describe() const {
        char text[320];
        std::snprintf(
            text, sizeof text,
            "fine %d, contrast %.2g, groups %d, coupling %.3g, colour %.3g, exact %.3g, "
            "guard %s, smoothing %d, separation %.2g-%.2g, exact colours %.2g, rounds %d, "
            "answer share %.2g",
            tree.fineRegions, tree.contrast, query.groupRegions, query.coupling, query.colourWeight,
            query.exactWeight, guardName(query.guard), query.smoothing, query.separationLow,
            query.separationHigh, query.exactShare, query.rounds, query.answerShare);
        return text;
    }
};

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

// The values each setting is tried at; the grid is every combination
// (rounds 0 with the first answer share only, as it reads none).
struct Axes {
    std::vector<int> fine{2000};
    std::vector<double> contrast{0.5};
    std::vector<int> groups{100};
    std::vector<double> coupling{30.0};
    std::vector<double> colour{0.08, 0.12, 0.18};
    std::vector<double> exact{0.005, 0.007, 0.01};
    std::vector<int> guard{kGuardScribbled + kGuardTouched,
                           kGuardScribbled + kGuardTouched + kGuardNearest};
    std::vector<int> smoothing{0};
    std::vector<std::pair<double, double>> separation{
        {0.0, 0.0}, {0.55, 0.75}, {0.6, 0.85}, {0.65, 0.95}};
    std::vector<double> exactShare{0.0, 0.2, 0.35};
    std::vector<int> rounds{0, 1, 2, 3};
    std::vector<double> answerShare{0.6, 0.8};
};

// A setting from the defaults and "name=value,..." overrides.
Setting parseSetting(const std::string& text) {
    Setting s;
    std::stringstream ss(text);
    std::string item;
    while (std::getline(ss, item, ',')) {
        const std::size_t eq = item.find('=');
        if (eq == std::string::npos) {
            continue;
        }
        const std::string k = item.substr(0, eq);
        const double v = std::atof(item.substr(eq + 1).c_str());
        if (k == "fine")
            s.tree.fineRegions = static_cast<int>(v);
        else if (k == "contrast")
            s.tree.contrast = v;
        else if (k == "groups")
            s.query.groupRegions = static_cast<int>(v);
        else if (k == "coupling")
            s.query.coupling = v;
        else if (k == "colour")
            s.query.colourWeight = v;
        else if (k == "exact")
            s.query.exactWeight = v;
        else if (k == "guard")
            s.query.guard = static_cast<int>(v);
        else if (k == "smoothing")
            s.query.smoothing = static_cast<int>(v);
        else if (k == "low")
            s.query.separationLow = v;
        else if (k == "high")
            s.query.separationHigh = v;
        else if (k == "rounds")
            s.query.rounds = static_cast<int>(v);
        else if (k == "share")
            s.query.answerShare = v;
        else if (k == "exactshare")
            s.query.exactShare = v;
    }
    return s;
}

std::string g_setting;

std::vector<Setting> grid(bool quick) {
    std::vector<Setting> out;
    if (quick) {
        out.push_back(parseSetting(g_setting));
        return out;
    }
    const Axes axes;
    for (int fine : axes.fine)
        for (double contrast : axes.contrast)
            for (int groups : axes.groups)
                for (double coupling : axes.coupling)
                    for (double colour : axes.colour)
                        for (double exact : axes.exact)
                            for (int guard : axes.guard)
                                for (int smoothing : axes.smoothing)
                                    for (const auto& separation : axes.separation)
                                        for (double exactShare : axes.exactShare)
                                            for (int rounds : axes.rounds)
                                                for (double share : axes.answerShare) {
                                                    if (rounds == 0 &&
                                                        share != axes.answerShare.front()) {
                                                        continue;
                                                    }
                                                    Setting s;
                                                    s.tree.fineRegions = fine;
                                                    s.tree.contrast = contrast;
                                                    s.query.groupRegions = groups;
                                                    s.query.coupling = coupling;
                                                    s.query.colourWeight = colour;
                                                    s.query.exactWeight = exact;
                                                    s.query.guard = guard;
                                                    s.query.smoothing = smoothing;
                                                    s.query.separationLow = separation.first;
                                                    s.query.separationHigh = separation.second;
                                                    s.query.rounds = rounds;
                                                    s.query.answerShare = share;
                                                    s.query.exactShare = exactShare;
                                                    out.push_back(s);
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

std::size_t best(const Scores& scores, std::size_t settings,
                 const std::vector<std::size_t>& photos) {
    std::size_t winner = 0;
    double top = -1e9;
    for (std::size_t s = 0; s < settings; ++s) {
        const double o = objective(scores, s, photos);
        if (o > top) {
            top = o;
            winner = s;
        }
    }
    return winner;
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
    bool list = false;  // every setting's means and worst loss on stderr
    std::string dump;   // every setting's IoU per photograph and set, as CSV
    std::string masks;  // where to write the masks of the first setting, if anywhere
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
        } else if (a == "--quick") {
            quick = true;
        } else if (a == "--set" && i + 1 < argc) {
            g_setting = argv[++i];
        } else if (a == "--dump" && i + 1 < argc) {
            dump = argv[++i];
        } else if (a == "--list") {
            list = true;
        } else {
            std::fprintf(stderr,
                         "usage: %s [--data DIR] [--out FILE] [--folds K] [--workers N] [--quick] "
                         "[--set k=v,...] [--list] [--dump FILE] [--masks DIR]\n",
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
    const std::vector<Setting> settings = grid(quick);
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
    if (list) {
        for (std::size_t s = 0; s < settings.size(); ++s) {
            double m[2] = {};
            double worst = 0;
            for (std::size_t i = 0; i < photos.size(); ++i) {
                for (int set = 0; set < 2; ++set) {
                    m[set] += scores.refined[s][i][set] / photos.size();
                    worst = std::min(worst, scores.refined[s][i][set] - scores.exact[i][set]);
                }
            }
            std::fprintf(stderr, "%.4f %.4f %.4f | %s\n", m[0], m[1], worst,
                         settings[s].describe().c_str());
        }
    }
    if (!dump.empty()) {
        std::ofstream csv(dump);
        csv << "setting,photo,exact1,exact2,refined1,refined2\n";
        for (std::size_t s = 0; s < settings.size(); ++s) {
            for (std::size_t i = 0; i < photos.size(); ++i) {
                csv << '"' << settings[s].describe() << "\"," << photos[i].name << ','
                    << scores.exact[i][0] << ',' << scores.exact[i][1] << ','
                    << scores.refined[s][i][0] << ',' << scores.refined[s][i][1] << '\n';
            }
        }
    }
    // Cross-validation: photographs in name order, fold = position mod K.
    std::vector<std::array<double, 2>> heldOut(photos.size());
    std::map<std::size_t, int> chosen;
    for (int f = 0; f < folds; ++f) {
        std::vector<std::size_t> train;
        for (std::size_t i = 0; i < photos.size(); ++i) {
            if (static_cast<int>(i % folds) != f) {
                train.push_back(i);
            }
        }
        const std::size_t s = best(scores, settings.size(), train);
        ++chosen[s];
        for (std::size_t i = 0; i < photos.size(); ++i) {
            if (static_cast<int>(i % folds) == f) {
                heldOut[i] = scores.refined[s][i];
            }
        }
    }
    // The shipped setting: the one the folds chose most often (ties: the
    // better on all photographs).
    std::vector<std::size_t> all(photos.size());
    for (std::size_t i = 0; i < all.size(); ++i) {
        all[i] = i;
    }
    std::size_t shipped = chosen.begin()->first;
    for (const auto& [s, n] : chosen) {
        if (n > chosen[shipped] ||
            (n == chosen[shipped] && objective(scores, s, all) > objective(scores, shipped, all))) {
            shipped = s;
        }
    }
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
         << ").\n\nShipped setting (chosen by " << chosen[shipped] << " of " << folds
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
    head << "\n";
    const std::string text = head.str() + md.str();
    std::ofstream(out) << text;
    std::fputs(text.c_str(), stdout);
    return 0;
}
