#include <cstdio>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_scratch.h"
#include "storage/errormsg.h"
#include "tuning/tuning_file.h"

namespace {

// Curvatures from 0 to this map linearly onto the grey levels 0 to 255.
constexpr float kFullCurvature = 0.0625f;
constexpr double kCurvatureToGrey = 4080.0;

unsigned int curvatureShade(float curvature) {
    if (curvature > kFullCurvature) {
        return 255;
    }
    return static_cast<unsigned int>(curvature * kCurvatureToGrey);
}

// The lowest byte of the truncation toward zero; a value with no integer
// counterpart (not-a-number, infinite, far out of range) gives 0.
int lowByteOfTruncation(double value) {
    if (!(value > -9.0e18 && value < 9.0e18)) {
        return 0;
    }
    return static_cast<int>(static_cast<long long>(value) & 0xFF);
}

// Header of an ASCII greymap with 255 grey levels.
void writeGreymapHeader(std::FILE* file, int width, int height) {
    std::fprintf(file, "P2");
    std::fprintf(file, "\n%d %d", width, height);
    std::fprintf(file, "\n%d", 255);
}

}  // namespace

// Draws the stored contour pixels of every region, shaded by their local
// curvature, into "contours.ppm"; every other pixel is black.
void M_RSST::writeContours() {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    unsigned int** map = m_contourMap.getPtr2Array();
    for (int x = 0; x < m_sWidth; ++x) {
        for (int y = 0; y < m_sHeight; ++y) {
            map[x][y] = 0;
        }
    }
    std::fprintf(stderr, "\nnlink=%d", static_cast<int>(m_uiNumberOfLinks));
    bptseg::visitLinkedRegionsOnce(*this, sizes.get(), [&](int r, RSSTRegion&) {
        const RSSTContour& contour = m_pContours[m_pRegionCold[r].m_iContour];
        std::fprintf(stderr, "\nm_uiNumberOfPixels=%d",
                     static_cast<int>(contour.m_uiNumberOfPixels));
        for (unsigned int j = 0; j < contour.m_uiNumberOfPixels; ++j) {
            map[contour.m_iX[j]][contour.m_iY[j]] = curvatureShade(contour.m_fCurvature[j]);
        }
    });
    sizes.reset();
    saveUCHARTableAsImage(map, m_sWidth, m_sHeight, "contours.ppm");
}

int M_RSST::saveUCHARTableAsImage(unsigned int** table, int width, int height, const char* path) {
    if (table == nullptr) {
        ErrorMsg("\nsaveUCHARTableAsImage, table pointer is NULL!!!");
    }
    TuningFile file = openTuningFile(path, "w");
    if (file == nullptr) {
        ErrorMsg("\nsaveUCHARTableAsImage, Open file failed!!!");
    }
    writeGreymapHeader(file.get(), width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::fprintf(file.get(), "\n%d", static_cast<int>(table[x][y] % 256));
        }
    }
    std::fprintf(file.get(), "\n");
    return closeTuningFile(file);
}

// Scales every element by 255 / (H x W) of the engine's extents, whatever
// extents the table has: a table of pixel counts becomes shares of the image.
int M_RSST::saveTableAsImage(unsigned int** table, int width, int height, const char* path) {
    if (table == nullptr) {
        ErrorMsg("\nsaveTableAsImage(), table pointer is NULL!!!");
    }
    TuningFile file = openTuningFile(path, "w");
    if (file == nullptr) {
        ErrorMsg("\nsaveTableAsImage, Open file failed!!!");
    }
    const double pixels = static_cast<double>(static_cast<float>(m_sHeight * m_sWidth));
    writeGreymapHeader(file.get(), width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const double scaled =
                (static_cast<double>(static_cast<float>(table[x][y])) * 255.0) / pixels;
            std::fprintf(file.get(), "\n%d", lowByteOfTruncation(scaled));
        }
    }
    std::fprintf(file.get(), "\n");
    return closeTuningFile(file);
}
