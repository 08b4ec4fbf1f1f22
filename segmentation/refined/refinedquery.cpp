#include "segmentation/refined/refinedquery.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "segmentation/oddedges.h"
#include "segmentation/refined/answercolours.h"
#include "segmentation/refined/colourprior.h"
#include "segmentation/refined/colourseparation.h"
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

Pull pullOf(const RegionStats& s, int size, int guardKind, double scale, double colourPull,
            const QuerySettings& settings) {
    double colour = static_cast<double>(s.colour) / ColourPrior::kOne / size;
    if (guardKind == kForegroundKind) {
        colour = std::max(colour, 0.5);
    } else if (guardKind == kBackgroundKind) {
        colour = std::min(colour, 0.5);
    }
    const double colourWeight = colourPull * size * scale;
    const double exactWeight = settings.exactWeight * size * scale;
    // A floor keeps a region that nothing pulls and no border reaches
    // solvable; it then follows the exact answer.
    const double floor = 1e-9 * size;
    const double weight = colourWeight + exactWeight + floor;
    const double target = (colourWeight * colour + (exactWeight + floor) * exactValue(s)) / weight;
    return {weight, target};
}

// The scribble kinds of the scribbled zones nearest to every zone, by zone
// number: a breadth-first walk over the zones' borders from every zone with
// scribbles of one kind, through zones without scribbles (a zone holding
// both kinds stops it). A scribbled zone is its own nearest.
std::vector<int> nearestKinds(const RefinedModel& model, const PieceGroups& groups, int zones,
                              bool farther) {
    auto oneKind = [](int kinds) { return kinds == kForegroundKind || kinds == kBackgroundKind; };
    std::vector<int> kindsOfZone(zones, 0);
    const int regions = model.level().regionCount();
    for (int r = 0; r < regions; ++r) {
        kindsOfZone[groups.zone[r]] = groups.zoneKinds[r];
    }
    std::vector<std::vector<int>> next(zones);
    for (const Border& b : model.borders()) {
        const int za = groups.zone[b.first];
        const int zb = groups.zone[b.second];
        if (za != zb) {
            next[za].push_back(zb);
            next[zb].push_back(za);
        }
    }
    std::vector<int> nearest(zones, 0);
    std::vector<int> distance(zones, -1);
    std::vector<int> frontier;
    for (int z = 0; z < zones; ++z) {
        if (oneKind(kindsOfZone[z])) {
            nearest[z] = kindsOfZone[z];
            distance[z] = 0;
            frontier.push_back(z);
        }
    }
    // Zones one step from a scribbled zone only, unless `farther`.
    for (int step = 1; !frontier.empty() && (farther || step == 1); ++step) {
        std::vector<int> reached;
        for (int z : frontier) {
            for (int n : next[z]) {
                if (kindsOfZone[n] != 0 || (distance[n] >= 0 && distance[n] < step)) {
                    continue;
                }
                if (distance[n] < 0) {
                    distance[n] = step;
                    reached.push_back(n);
                }
                nearest[n] |= nearest[z];
            }
        }
        frontier = std::move(reached);
    }
    return nearest;
}

// The one kind, if any, towards which each region's zone may not be pulled
// away from (see QuerySettings::guard); 0 where the colour prior is free.
std::vector<int> guardKinds(const RefinedModel& model, const PieceGroups& groups,
                            const QuerySettings& settings) {
    const int regions = model.level().regionCount();
    std::vector<int> guard(regions, 0);
    const bool scribbled = (settings.guard & kGuardScribbled) != 0;
    const bool touching = (settings.guard & (kGuardTouched | kGuardNearest)) != 0;
    if (!scribbled && !touching) {
        return guard;
    }
    auto oneKind = [](int kinds) { return kinds == kForegroundKind || kinds == kBackgroundKind; };
    const std::vector<int> nearest =
        touching ? nearestKinds(model, groups, 2 * regions, (settings.guard & kGuardNearest) != 0)
                 : std::vector<int>();
    for (int r = 0; r < regions; ++r) {
        const int kinds = groups.zoneKinds[r];
        if (oneKind(kinds)) {
            guard[r] = scribbled ? kinds : 0;
        } else if (kinds == 0 && touching && oneKind(nearest[groups.zone[r]])) {
            guard[r] = nearest[groups.zone[r]];
        }
    }
    return guard;
}

CouplingSystem buildSystem(const RefinedModel& model, const std::vector<RegionStats>& stats,
                           const PieceGroups& groups, const std::vector<int>& guard,
                           const Walk& walk, double scale, double colourPull,
                           const QuerySettings& settings) {
    const int n = static_cast<int>(walk.regionOf.size());
    CouplingSystem system;
    system.diagonal.assign(n, 0.0);
    system.rhs.assign(n, 0.0);
    for (int i = 0; i < n; ++i) {
        const int r = walk.regionOf[i];
        const Pull pull =
            pullOf(stats[r], model.level().regionSize(r), guard[r], scale, colourPull, settings);
        system.diagonal[i] += pull.weight;
        system.rhs[i] += pull.weight * pull.target;
    }
    // Couplings between unknowns, both ways, then sorted into rows.
    struct Coupling {
        int row;
        int column;
        double weight;
    };
    std::vector<Coupling> couplings;
    for (const Border& b : model.borders()) {
        const int a = b.first;
        const int c = b.second;
        const double w = b.weight * (groups.group[a] == groups.group[c] ? settings.coupling : 1.0);
        const int ua = walk.unknownOf[a];
        const int uc = walk.unknownOf[c];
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
            system.rhs[ua] += w * walk.fixedValue[c];
        } else if (uc >= 0) {
            system.rhs[uc] += w * walk.fixedValue[a];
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

// How sure the walk's values make each region of its kind, for the colours
// of the answer (see countAnswerColours).
std::vector<int> answerConfidence(const Walk& walk, const std::vector<int>& kinds,
                                  const std::vector<double>& u) {
    const int regions = static_cast<int>(kinds.size());
    std::vector<int> confidence(regions, 0);
    for (int r = 0; r < regions; ++r) {
        const int i = walk.unknownOf[r];
        if (i >= 0) {
            const double sure = std::clamp(2.0 * u[i] - 1.0, -1.0, 1.0);
            confidence[r] = static_cast<int>(std::lround(sure * kSureAnswer));
        } else if (kinds[r] == kBothKinds) {
            confidence[r] = kByExactPixels;
        } else {
            confidence[r] = kinds[r] == kForegroundKind ? kSureAnswer : -kSureAnswer;
        }
    }
    return confidence;
}

// The scribbles' colour shares mixed with the answer's.
ColourShares mixShares(const std::vector<std::int64_t>& scribbles,
                       const std::vector<std::int64_t>& answer, double a,
                       const QuerySettings& settings) {
    ColourShares mixed = sharesOf(scribbles, settings.smoothing);
    const ColourShares fromAnswer = sharesOf(answer, settings.smoothing);
    for (int b = 0; b < kColourBins; ++b) {
        mixed[b] = (1.0 - a) * mixed[b] + a * fromAnswer[b];
    }
    return mixed;
}

struct QueryInput {
    const RefinedModel& model;
    const PixelView& image;
    const signed char* exact;
    const ScribbleHistograms& scribbles;
    double scale;
    double colourPull;
};

std::vector<signed char> decideRegions(const QueryInput& in, std::vector<RegionStats> stats,
                                       const QuerySettings& settings) {
    const RefinedModel& model = in.model;
    const int regions = model.level().regionCount();
    std::vector<int> kinds(regions);
    for (int r = 0; r < regions; ++r) {
        kinds[r] = kindsOf(stats[r]);
    }
    const PieceGroups groups = groupRegions(model.level(), kinds, settings.groupRegions);
    const std::vector<int> guard = guardKinds(model, groups, settings);
    const Walk walk = setUpWalk(stats);
    std::vector<double> u(walk.regionOf.size());
    for (std::size_t i = 0; i < u.size(); ++i) {
        u[i] = exactValue(stats[walk.regionOf[i]]);
    }
    for (int round = 0; round <= settings.rounds; ++round) {
        if (round > 0 || settings.exactShare > 0.0) {
            // The first round reads the exact answer, the later ones the
            // walk's.
            const std::vector<int> confidence = round == 0
                                                    ? std::vector<int>(regions, kByExactPixels)
                                                    : answerConfidence(walk, kinds, u);
            const double a = round == 0 ? settings.exactShare : settings.answerShare;
            const AnswerHistograms answer =
                countAnswerColours(model.level(), in.image, in.exact, confidence);
            const ColourPrior prior(
                mixShares(in.scribbles.foreground, answer.foreground, a, settings),
                mixShares(in.scribbles.background, answer.background, a, settings));
            const std::vector<std::int64_t> colours =
                gatherRegionColours(model.level(), in.image, prior);
            for (int r = 0; r < regions; ++r) {
                stats[r].colour = colours[r];
            }
        }
        const CouplingSystem system =
            buildSystem(model, stats, groups, guard, walk, in.scale, in.colourPull, settings);
        u = solveCouplingSystem(system, std::move(u));
    }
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
    const ColourPrior prior(histograms.foreground, histograms.background, settings.smoothing);
    std::vector<RegionStats> stats = gatherRegionStats(level, image, labels, mask, prior);
    std::int64_t covered = 0;
    for (int r = 0; r < level.regionCount(); ++r) {
        covered += level.regionSize(r);
    }
    const double scale = std::sqrt(kReferencePixels / static_cast<double>(covered));
    const double separation = settings.separationHigh > settings.separationLow
                                  ? colourSeparation(histograms, settings.smoothing)
                                  : -1.0;
    const double colourPull =
        settings.colourWeight *
        separationFactor(separation, settings.separationLow, settings.separationHigh);
    const QueryInput input{model, image, mask, histograms, scale, colourPull};
    writeDecisions(level, decideRegions(input, std::move(stats), settings), labels, mask);
}

}  // namespace bptseg::refined
