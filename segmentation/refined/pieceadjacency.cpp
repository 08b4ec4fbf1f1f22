#include "segmentation/refined/pieceadjacency.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "storage/runtime/threadpool.h"

namespace bptseg::refined {

namespace {

constexpr int kMaxSquaredDistance = 3 * 255 * 255;
constexpr double kWeightUnit = 65536.0;

struct PairSum {
    std::uint64_t squared = 0;
    std::uint64_t pairs = 0;
};

struct Entry {
    std::uint32_t key;  // first << 16 | second
    std::uint64_t weight;
};

std::size_t bandCount(const FineLevel& level) {
    return poolChunkCount(static_cast<std::size_t>(level.rows()), rowsPerBand(level.columns()));
}

// Calls pair(x, y, x2, y2) for every pixel of the band's rows and its right
// and lower neighbour, both covered by leaves.
template <class Pair>
void forEachCoveredPair(const FineLevel& level, std::size_t band, Pair&& pair) {
    const int rows = level.rows();
    const int columns = level.columns();
    const std::size_t grain = rowsPerBand(columns);
    const int first = static_cast<int>(poolChunkBegin(rows, grain, band));
    const int last = static_cast<int>(poolChunkBegin(rows, grain, band + 1));
    const std::uint16_t* map = level.map();
    for (int x = first; x < last; ++x) {
        const std::uint16_t* here = map + static_cast<std::size_t>(x) * columns;
        const std::uint16_t* below = x + 1 < rows ? here + columns : nullptr;
        for (int y = 0; y < columns; ++y) {
            if (here[y] == kNoRegion) {
                continue;
            }
            if (y + 1 < columns && here[y + 1] != kNoRegion) {
                pair(x, y, x, y + 1, here[y], here[y + 1]);
            }
            if (below != nullptr && below[y] != kNoRegion) {
                pair(x, y, x + 1, y, here[y], below[y]);
            }
        }
    }
}

double meanSquaredDistance(const FineLevel& level, const PixelView& image) {
    const std::size_t bands = bandCount(level);
    std::vector<PairSum> sums(bands);
    parallelFor(bands, [&](int, std::size_t band) {
        PairSum s;
        forEachCoveredPair(level, band, [&](int x, int y, int x2, int y2, int, int) {
            s.squared += squaredDistance(image.rgb[x][y], image.rgb[x2][y2]);
            ++s.pairs;
        });
        sums[band] = s;
    });
    PairSum total;
    for (const PairSum& s : sums) {
        total.squared += s.squared;
        total.pairs += s.pairs;
    }
    return total.pairs == 0 ? 0.0 : static_cast<double>(total.squared) / total.pairs;
}

// Sorts entries by key and adds up those of one key.
void mergeEqualKeys(std::vector<Entry>& entries) {
    std::sort(entries.begin(), entries.end(),
              [](const Entry& a, const Entry& b) { return a.key < b.key; });
    std::size_t out = 0;
    for (std::size_t i = 0; i < entries.size();) {
        std::uint64_t sum = 0;
        const std::uint32_t key = entries[i].key;
        for (; i < entries.size() && entries[i].key == key; ++i) {
            sum += entries[i].weight;
        }
        entries[out++] = {key, sum};
    }
    entries.resize(out);
}

}  // namespace

std::vector<Border> findBorders(const FineLevel& level, const PixelView& image, double contrast) {
    if (level.regionCount() == 0) {
        return {};
    }
    const double mean = meanSquaredDistance(level, image);
    const double beta = mean > 0.0 ? contrast / mean : 0.0;
    std::vector<std::uint32_t> unitWeight(kMaxSquaredDistance + 1);
    for (int d = 0; d <= kMaxSquaredDistance; ++d) {
        unitWeight[d] = static_cast<std::uint32_t>(std::lround(kWeightUnit * std::exp(-beta * d)));
    }
    const std::size_t bands = bandCount(level);
    std::vector<std::vector<Entry>> found(bands);
    parallelFor(bands, [&](int, std::size_t band) {
        std::vector<Entry>& entries = found[band];
        forEachCoveredPair(level, band, [&](int x, int y, int x2, int y2, int a, int b) {
            if (a == b) {
                return;
            }
            const std::uint32_t key = a < b ? (static_cast<std::uint32_t>(a) << 16 | b)
                                            : (static_cast<std::uint32_t>(b) << 16 | a);
            entries.push_back(
                {key, unitWeight[squaredDistance(image.rgb[x][y], image.rgb[x2][y2])]});
        });
        mergeEqualKeys(entries);
    });
    std::vector<Entry> all;
    for (const std::vector<Entry>& entries : found) {
        all.insert(all.end(), entries.begin(), entries.end());
    }
    mergeEqualKeys(all);
    std::vector<Border> borders;
    borders.reserve(all.size());
    for (const Entry& e : all) {
        borders.push_back({static_cast<std::uint16_t>(e.key >> 16),
                           static_cast<std::uint16_t>(e.key & 0xFFFF), e.weight / kWeightUnit});
    }
    return borders;
}

}  // namespace bptseg::refined
