#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "rsst/luvconversion.h"
#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_scratch.h"
#include "storage/errormsg.h"
#include "tuning/luv2rgb.h"
#include "tuning/tuning_file.h"

namespace {

constexpr int kStripColumns = 1200;
// At most this many components of a list are drawn.
constexpr int kStripEntries = 498;
// Distance from the reference colour beyond which a component is never taken.
constexpr double kFarthestDistance = 100000.0;

struct StripEntry {
    std::uint64_t pixels;
    LuvColour colour;
};

double distance(const LuvColour& a, const LuvColour& b) {
    const double dl = a.l - b.l;
    const double du = a.u - b.u;
    const double dv = a.v - b.v;
    return std::sqrt(dl * dl + du * du + dv * dv);
}

// Pixel-weighted mean colour of a component list; not-a-number when empty.
LuvColour referenceColour(const SLUVColor* list) {
    double l = 0.0;
    double u = 0.0;
    double v = 0.0;
    double pixels = 0.0;
    for (const SLUVColor* c = list; c != nullptr; c = c->m_pNext) {
        const double n = static_cast<double>(c->m_ulNumberOfPixels);
        l += n * c->m_dL;
        u += n * c->m_dU;
        v += n * c->m_dV;
        pixels += n;
    }
    return LuvColour{l / pixels, u / pixels, v / pixels};
}

// Index of the entry with pixels left that is nearest to the reference colour
// (the earlier one on a tie), or -1 when none is left within reach.
int nearestEntry(const std::vector<StripEntry>& entries, const LuvColour& reference) {
    int best = -1;
    double bestDistance = kFarthestDistance;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (entries[i].pixels == 0) {
            continue;
        }
        const double d = distance(entries[i].colour, reference);
        if (d < bestDistance) {
            bestDistance = d;
            best = static_cast<int>(i);
        }
    }
    return best;
}

// One row of kStripColumns pixels: the components of a list, nearest to the
// reference colour first, each as wide as its share of the image (plus one
// column), the rest black. Returned as the text the pixmap holds.
std::string drawStrip(const SLUVColor* list, const LuvColour& reference, double imagePixels) {
    std::vector<StripEntry> entries;
    for (const SLUVColor* c = list; c != nullptr && entries.size() < kStripEntries;
         c = c->m_pNext) {
        entries.push_back(StripEntry{c->m_ulNumberOfPixels, LuvColour{c->m_dL, c->m_dU, c->m_dV}});
    }
    std::vector<Rgb8> row(kStripColumns);
    int column = 0;
    for (int k = nearestEntry(entries, reference); k >= 0; k = nearestEntry(entries, reference)) {
        StripEntry& entry = entries[static_cast<size_t>(k)];
        const double width =
            static_cast<double>(entry.pixels) / imagePixels * static_cast<double>(kStripColumns) +
            1.0;
        const int limit = width < static_cast<double>(kStripColumns - column)
                              ? column + static_cast<int>(width)
                              : kStripColumns;
        const Rgb8 colour = luvToRgb8(entry.colour.l, entry.colour.u, entry.colour.v);
        for (; column < limit; ++column) {
            row[static_cast<size_t>(column)] = colour;
        }
        entry.pixels = 0;
    }
    std::string text;
    char pixel[32];
    for (const Rgb8& p : row) {
        const int n = std::snprintf(pixel, sizeof pixel, "%d %d %d  ", p.r, p.g, p.b);
        text.append(pixel, static_cast<size_t>(n));
    }
    return text;
}

void writeRows(std::FILE* file, const std::string& row, int times) {
    for (int i = 0; i < times; ++i) {
        std::fwrite(row.data(), 1, row.size(), file);
    }
}

}  // namespace

// Draws the colour components and the dominant colours of every region's
// model into the ASCII pixmap "shades.ppm", one block per region. Each block
// holds h rows of strips and one black row; the header counts all of them, so
// that the file is a complete picture.
int M_RSST::writeColorShades() {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    TuningFile file = openTuningFile("shades.ppm", "w");
    if (file == nullptr) {
        ErrorMsg("\nM_RSST::writeColorShades(), Open file failed!!!");
    }
    const unsigned int n = m_uiNumberOfRegions;
    // Without regions there is nothing to draw and no block height.
    const unsigned int rows = n == 0 ? 0 : n + kStripColumns / (2 * n);
    unsigned int blocks = 0;
    bptseg::visitLinkedRegionsOnce(*this, sizes.get(), [&](int, RSSTRegion&) { ++blocks; });

    std::fprintf(file.get(), "P3");
    std::fprintf(file.get(), "\n%d %d", kStripColumns, static_cast<int>((rows + 1) * blocks));
    std::fprintf(file.get(), "\n%d", 255);
    bptseg::visitLinkedRegionsOnce(*this, sizes.get(), [&](int r, RSSTRegion&) {
        writeRegionShades(file.get(), &m_pLUVModels[m_pRegionCold[r].m_iLUVModel],
                          static_cast<int>(rows));
    });
    std::fprintf(file.get(), "\n");
    sizes.reset();
    return closeTuningFile(file);
}

// One region's block: half of the rows show the component list, the others
// the dominant colours (both ordered by nearness to the mean colour of the
// components), then one black row.
void M_RSST::writeRegionShades(FILE* file, CLUVColorModel* model, int rows) {
    std::fprintf(file, "\n");
    const double imagePixels = static_cast<double>(m_sHeight * m_sWidth);
    const int half = rows / 2;
    const LuvColour reference = referenceColour(model->m_pFirstColor);

    std::fprintf(file, "\n");
    writeRows(file, drawStrip(model->m_pFirstColor, reference, imagePixels), half);
    std::fprintf(file, "\n");
    writeRows(file, drawStrip(model->m_pFirstDominant, reference, imagePixels), rows - half);
    writeRows(file, drawStrip(nullptr, reference, imagePixels), 1);
}
