#include "segmentation/refined/refinedquery.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "segmentation/oddedges.h"
#include "segmentation/refined/colourprior.h"
#include "segmentation/refined/linearsolve.h"
#include "segmentation/refined/piecegroups.h"
#include "segmentation/refined/regionstats.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

namespace {

// Decision of a region whose pixels keep the exact answer.
constexpr signed char kKeepExact = -3;

// The photo size at which the pulls are per pixel as set: a piece's border
// grows with the square root of its area, so on a photo k times larger in
// each direction the pulls, which grow with the area, are scaled by 1 / k to
// keep the same balance against the borders.
constexpr double kReferencePixels = 100000.0;

int kindsOf(const RegionStats& s) {
    return (s.foregroundScribbles > 0 ? kForegroundKind : 0) |
           (s.backgroundScribbles > 0 ? kBackgroundKind : 0);
}

// The exact answer of a region that holds no scribbles of both kinds: it lies
// in one zone, whose label all its pixels carry (one half when undecided).
double exactValue(const RegionStats& s) {
    const std::int64_t decided = s.exactForeground + s.exactBackground;
    return decided == 0 ? 0.5 : static_cast<double>(s.exactForeground) / decided;
}

// The random walk's unknowns: the regions without scribbles.
struct Walk {
    std::vector<int> unknownOf;      // per region: its unknown, or -1 when fixed
    std::vector<int> regionOf;       // per unknown
    std::vector<double> fixedValue;  // per region: 1 foreground .. 0 background
};

Walk setUpWalk(const std::vector<RegionStats>& stats) {
    Walk walk;
    const int regions = static_cast<int>(stats.size());
    walk.unknownOf.assign(regions, -1);
    walk.fixedValue.assign(regions, 0.5);
    for (int r = 0; r < regions; ++r) {
        switch (kindsOf(stats[r])) {
            case kForegroundKind:
                walk.fixedValue[r] = 1.0;
                break;
            case kBackgroundKind:
                walk.fixedValue[r] = 0.0;
                break;
            case kBothKinds:
                walk.fixedValue[r] = exactValue(stats[r]);
                break;
            default:
                walk.unknownOf[r] = static_cast<int>(walk.regionOf.size());
                walk.regionOf.push_back(r);
        }
    }
    return walk;
}

// The prior of an unknown region: where its colours and the exact answer
// pull it, and how hard.
struct Pull {
    double weight;
    double target;
};

// How the colour prior of a region is held back (see QuerySettings::guard):
// towards which kind it may not pull (0: none), and what share of the way
// from its own value to one half it is moved when it would.
struct Guard {
    int kind = 0;
    double strength = 1.0;
};

Pull pullOf(const RegionStats& s, int size, const Guard& guard, double scale,
            const QuerySettings& settings) {
    double colour = static_cast<double>(s.colour) / ColourPrior::kOne / size;
    const double left = 1.0 - guard.strength;  // of the way from one half
    if (guard.kind == kForegroundKind && colour < 0.5) {
        colour = 0.5 - left * (0.5 - colour);
    } else if (guard.kind == kBackgroundKind && colour > 0.5) {
        colour = 0.5 + left * (colour - 0.5);
    }
    const double colourWeight = settings.colourWeight * size * scale;
    const double exactWeight = settings.exactWeight * size * scale;
    // A floor keeps a region that nothing pulls and no border reaches
    // solvable; it then follows the exact answer.
    const double floor = 1e-9 * size;
    const double weight = colourWeight + exactWeight + floor;
    const double target = (colourWeight * colour + (exactWeight + floor) * exactValue(s)) / weight;
    return {weight, target};
}

// The one kind, if any, towards which each region's zone may not be pulled
// away from (see QuerySettings::guard); 0 where the colour prior is free.
// By zone number: for every zone without scribbles, the kinds of the
// scribbled zones (of one kind) that it reaches in the fewest steps from
// zone to touching zone through zones without scribbles (0 when it reaches
// none). Level by level from the scribbled zones, in a fixed order.
std::vector<int> nearestKinds(const RefinedModel& model, const PieceGroups& groups) {
    const int regions = model.level().regionCount();
    const int zones = 2 * regions;
    std::vector<std::vector<int>> touching(zones);
    for (const Border& b : model.borders()) {
        const int za = groups.zone[b.first];
        const int zb = groups.zone[b.second];
        if (za != zb) {
            touching[za].push_back(zb);
            touching[zb].push_back(za);
        }
    }
    std::vector<int> kindsOfZone(zones, 0);
    std::vector<bool> seen(zones, false);
    std::vector<int> frontier;
    for (int r = 0; r < regions; ++r) {
        const int z = groups.zone[r];
        kindsOfZone[z] = groups.zoneKinds[r];
        if (groups.zoneKinds[r] != 0 && !seen[z]) {
            seen[z] = true;
            if (groups.zoneKinds[r] != kBothKinds) {
                frontier.push_back(z);
            }
        }
    }
    std::vector<int> reached(zones, 0);
    for (int z : frontier) {
        reached[z] = kindsOfZone[z];
    }
    while (!frontier.empty()) {
        std::vector<int> next;
        for (int z : frontier) {
            for (int n : touching[z]) {
                if (seen[n] || kindsOfZone[n] != 0) {
                    continue;
                }
                if (reached[n] == 0) {
                    next.push_back(n);
                }
                reached[n] |= reached[z];
            }
        }
        for (int n : next) {
            seen[n] = true;
        }
        frontier = std::move(next);
    }
    for (int z = 0; z < zones; ++z) {
        if (kindsOfZone[z] != 0) {
            reached[z] = 0;
        }
    }
    return reached;
}

std::vector<Guard> guardKinds(const RefinedModel& model, const PieceGroups& groups,
                              const QuerySettings& settings) {
    const int regions = model.level().regionCount();
    std::vector<Guard> guard(regions);
    const bool scribbled = (settings.guard & kGuardScribbled) != 0;
    const bool touching = (settings.guard & kGuardTouched) != 0;
    if (!scribbled && !touching) {
        return guard;
    }
    auto oneKind = [](int kinds) { return kinds == kForegroundKind || kinds == kBackgroundKind; };
    // The kinds of the scribbled zones each zone touches, by zone number.
    std::vector<int> touched(touching ? 2 * regions : 0, 0);
    if (touching) {
        for (const Border& b : model.borders()) {
            const int za = groups.zone[b.first];
            const int zb = groups.zone[b.second];
            if (za == zb) {
                continue;
            }
            if (oneKind(groups.zoneKinds[b.second])) {
                touched[za] |= groups.zoneKinds[b.second];
            }
            if (oneKind(groups.zoneKinds[b.first])) {
                touched[zb] |= groups.zoneKinds[b.first];
            }
        }
    }
    if (touching && (settings.guard & kGuardNearest) != 0) {
        touched = nearestKinds(model, groups);
    }
    for (int r = 0; r < regions; ++r) {
        const int kinds = groups.zoneKinds[r];
        if (oneKind(kinds)) {
            if (scribbled) {
                guard[r] = {kinds, settings.scribbledGuardStrength};
            }
        } else if (kinds == 0 && touching && oneKind(touched[groups.zone[r]])) {
            guard[r] = {touched[groups.zone[r]], 1.0};
        }
    }
    return guard;
}

// The tree above the fine level, as far as it holds no scribbles of both
// kinds: an unknown per such upper node, or -1.
struct TreeNodes {
    std::vector<int> unknownOf;      // per upper node
    std::vector<std::int64_t> size;  // per upper node: its leaves
    std::vector<int> kinds;          // per upper node
};

TreeNodes treeNodes(const FineLevel& level, const std::vector<int>& kinds, int firstUnknown,
                    bool wanted) {
    const int regions = level.regionCount();
    const int uppers = level.upperCount();
    TreeNodes out;
    out.unknownOf.assign(uppers, -1);
    out.size.assign(uppers, 0);
    out.kinds.assign(uppers, 0);
    for (int r = 0; r < regions; ++r) {
        const int p = level.regionParent(r);
        if (p >= 0) {
            out.kinds[p] |= kinds[r];
            out.size[p] += level.regionSize(r);
        }
    }
    // Children come before their parent in node order.
    for (int u = 0; u < uppers; ++u) {
        const int p = level.upperParent(u);
        if (p >= 0) {
            out.kinds[p] |= out.kinds[u];
            out.size[p] += out.size[u];
        }
        if (wanted && out.kinds[u] != kBothKinds) {
            out.unknownOf[u] = firstUnknown++;
        }
    }
    return out;
}

CouplingSystem buildSystem(const RefinedModel& model, const std::vector<RegionStats>& stats,
                           const std::vector<int>& kinds, const PieceGroups& groups,
                           const Walk& walk, const TreeNodes& tree, int unknowns, double scale,
                           const QuerySettings& settings) {
    const FineLevel& level = model.level();
    const std::vector<Guard> guard = guardKinds(model, groups, settings);
    const int n = unknowns;
    CouplingSystem system;
    system.diagonal.assign(n, 0.0);
    system.rhs.assign(n, 0.0);
    for (std::size_t i = 0; i < walk.regionOf.size(); ++i) {
        const int r = walk.regionOf[i];
        const Pull pull = pullOf(stats[r], level.regionSize(r), guard[r], scale, settings);
        system.diagonal[i] += pull.weight;
        system.rhs[i] += pull.weight * pull.target;
    }
    for (std::size_t i = walk.regionOf.size(); i < system.diagonal.size(); ++i) {
        system.diagonal[i] += 1e-9;  // keeps a node without links solvable
        system.rhs[i] += 0.5e-9;
    }
    // Couplings between unknowns, both ways, then sorted into rows.
    struct Coupling {
        int row;
        int column;
        double weight;
    };
    std::vector<Coupling> couplings;
    // ua, uc: unknowns, or -1 for a node fixed at va, vc.
    auto link = [&](int ua, double va, int uc, double vc, double w) {
        if (ua >= 0) {
            system.diagonal[ua] += w;
        }
        if (uc >= 0) {
            system.diagonal[uc] += w;
        }
        if (ua >= 0 && uc >= 0) {
            couplings.push_back({ua, uc, w});
            couplings.push_back({uc, ua, w});
        } else if (ua >= 0) {
            system.rhs[ua] += w * vc;
        } else if (uc >= 0) {
            system.rhs[uc] += w * va;
        }
    };
    for (const Border& b : model.borders()) {
        const int a = b.first;
        const int c = b.second;
        const double w = b.weight * (groups.group[a] == groups.group[c] ? settings.coupling : 1.0);
        link(walk.unknownOf[a], walk.fixedValue[a], walk.unknownOf[c], walk.fixedValue[c], w);
    }
    // Every node of the tree bound to its parent, in proportion to its size,
    // wherever neither holds both kinds.
    if (settings.treeWeight > 0.0) {
        const double perPixel = settings.treeWeight * scale;
        for (int r = 0; r < level.regionCount(); ++r) {
            const int p = level.regionParent(r);
            if (p >= 0 && kinds[r] != kBothKinds && tree.unknownOf[p] >= 0) {
                link(walk.unknownOf[r], walk.fixedValue[r], tree.unknownOf[p], 0.5,
                     perPixel * level.regionSize(r));
            }
        }
        for (int u = 0; u < level.upperCount(); ++u) {
            const int p = level.upperParent(u);
            if (p >= 0 && tree.unknownOf[u] >= 0 && tree.unknownOf[p] >= 0) {
                link(tree.unknownOf[u], 0.5, tree.unknownOf[p], 0.5,
                     perPixel * static_cast<double>(tree.size[u]));
            }
        }
    }
    std::stable_sort(couplings.begin(), couplings.end(),
                     [](const Coupling& x, const Coupling& y) { return x.row < y.row; });
    system.rowStart.assign(n + 1, 0);
    for (const Coupling& c : couplings) {
        ++system.rowStart[c.row + 1];
        system.column.push_back(c.column);
        system.weight.push_back(c.weight);
    }
    for (int i = 0; i < n; ++i) {
        system.rowStart[i + 1] += system.rowStart[i];
    }
    return system;
}

std::vector<signed char> decideRegions(const RefinedModel& model,
                                       const std::vector<RegionStats>& stats, double scale,
                                       const QuerySettings& settings) {
    const int regions = model.level().regionCount();
    std::vector<int> kinds(regions);
    for (int r = 0; r < regions; ++r) {
        kinds[r] = kindsOf(stats[r]);
    }
    const PieceGroups groups = groupRegions(model.level(), kinds, settings.groupRegions);
    const Walk walk = setUpWalk(stats);
    const int regionUnknowns = static_cast<int>(walk.regionOf.size());
    const TreeNodes tree =
        treeNodes(model.level(), kinds, regionUnknowns, settings.treeWeight > 0.0);
    int unknowns = regionUnknowns;
    for (int t : tree.unknownOf) {
        unknowns += t >= 0;
    }
    const CouplingSystem system =
        buildSystem(model, stats, kinds, groups, walk, tree, unknowns, scale, settings);
    std::vector<double> start(unknowns, 0.5);
    for (int i = 0; i < regionUnknowns; ++i) {
        start[i] = exactValue(stats[walk.regionOf[i]]);
    }
    const std::vector<double> u = solveCouplingSystem(system, std::move(start));
    std::vector<signed char> decision(regions, kKeepExact);
    for (int r = 0; r < regions; ++r) {
        const int i = walk.unknownOf[r];
        if (i >= 0) {
            // Exactly one half is no preference: the exact answer stays.
            decision[r] = u[i] > 0.5 ? 1 : (u[i] < 0.5 ? 0 : kKeepExact);
        } else if (kinds[r] != kBothKinds) {
            decision[r] = kinds[r] == kForegroundKind ? 1 : 0;
        }
    }
    return decision;
}

void writeDecisions(const FineLevel& level, const std::vector<signed char>& decision,
                    const signed char* labels, signed char* mask) {
    const int rows = level.rows();
    const int columns = level.columns();
    const std::size_t pixels = static_cast<std::size_t>(rows) * columns;
    const std::uint16_t* map = level.map();
    parallelForRange(pixels, std::size_t{1} << 18, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            const int r = map[p];
            if (r != kNoRegion && decision[r] != kKeepExact) {
                mask[p] = decision[r];
            }
        }
    });
    if (level.coversEvenCut()) {
        copyIntoOddEdges(mask, rows, columns);
    }
    parallelForRange(pixels, std::size_t{1} << 18, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t p = begin; p < end; ++p) {
            if (labels[p] == 1 || labels[p] == 0) {
                mask[p] = labels[p];
            }
        }
    });
}

}  // namespace

void refineAnswer(const RefinedModel& model, const PixelView& image, const signed char* labels,
                  signed char* mask, const QuerySettings& settings) {
    if (model.empty()) {
        return;
    }
    const FineLevel& level = model.level();
    const ScribbleHistograms histograms = countScribbleColours(image, labels, level.map());
    if (histograms.foregroundPixels == 0 || histograms.backgroundPixels == 0) {
        return;  // the exact answer, as that query gives it
    }
    const ColourPrior prior(histograms.foreground, histograms.background);
    const std::vector<RegionStats> stats = gatherRegionStats(level, image, labels, mask, prior);
    std::int64_t covered = 0;
    for (int r = 0; r < level.regionCount(); ++r) {
        covered += level.regionSize(r);
    }
    const double scale = std::sqrt(kReferencePixels / static_cast<double>(covered));
    writeDecisions(level, decideRegions(model, stats, scale, settings), labels, mask);
}

}  // namespace bptseg::refined
