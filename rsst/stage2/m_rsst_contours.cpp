#include <new>
#include <utility>
#include <vector>

#include "rsst/m_rsst.h"
#include "rsst/stage2/m_rsst_contourgeometry.h"
#include "rsst/stage2/m_rsst_scratch.h"
#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "storage/runtime/threadpool.h"

int M_RSST::allocateContours(int n) {
    if (m_pContours != nullptr) {
        ErrorMsg("M_RSST::allocateContours(...), Countours already allocated!");
    }
    RSSTContour* contours = n < 0 ? nullptr : new (std::nothrow) RSSTContour[n];
    if (contours == nullptr) {
        MemoryErrorMsg("M_RSST::allocateContours(...), Memory allocation error!");
    }
    for (int c = 0; c < n; ++c) {
        contours[c].m_uiNumberOfPixels = 0;
        contours[c].m_fLength = 0.0f;
        contours[c].m_fInnerLength = 0.0f;
    }
    m_pContours = contours;
    m_iNumberOfContours = n;
    return 1;
}

int M_RSST::deallocateContours() {
    if (m_pContours == nullptr) {
        ErrorMsg("M_RSST::deallocateContours(...), Contour NOT allocated!");
    }
    delete[] m_pContours;
    m_pContours = nullptr;
    m_iNumberOfContours = 0;
    m_regionRuns.clear();
    return 1;
}

namespace {

// Lines of the map (of constant x; see storage/s_cimagestorage.h) per chunk
// of the boundary scan, and stored pixels per chunk of the curvature pass.
constexpr std::size_t kScanLines = 32;
constexpr unsigned int kCurvaturePixels = 256;

}  // namespace

// Fills the region map from the pixel lists, gives every linked region a
// record (in heap-slot order, like the colour models), then stores every
// boundary pixel in its region's record in x-major scan order and finally
// computes the curvature of every stored pixel on the finished map.
//
// The pool shares out the pixel lists, the lines of the scan and the
// stored pixels; every record still receives the first CONTOUR_MAX_PIXELS of
// its boundary pixels in scan order, and its lengths are summed in that order,
// so the records are the same for any number of threads.
void M_RSST::extractContours() {
    bptseg::RegionScratch sizes = bptseg::regionScratch(*this);
    int** map = m_regionMap.getPtr2Array();
    const int width = m_sWidth;
    const int height = m_sHeight;

    RSSTRegionCold* const cold = rsst_coldRegions();
    std::vector<int> regions;
    bptseg::visitLinkedRegionsOnce(*this, sizes.get(), [&](int r, RSSTRegion&) {
        const int filled = static_cast<int>(regions.size());
        if (filled >= m_iNumberOfContours) {
            ErrorMsg("M_RSST::extractContours(...) -> Number of conours Excided!");
        }
        cold[r].m_iContour = filled;
        RSSTContour& contour = m_pContours[filled];
        contour.m_uiNumberOfPixels = 0;
        contour.m_fLength = 0.0f;
        contour.m_fInnerLength = 0.0f;
        contour.m_iMaxX = width - 1;
        contour.m_iMaxY = height - 1;
        contour.m_iRegion = r;
        regions.push_back(r);
    });
    sizes.reset();
    const std::size_t records = regions.size();
    const double lineChunks = static_cast<double>(poolChunkCount(width, kScanLines));
    parallelFor(records, [&](int, std::size_t c) {
        rsst_progressOf(bptseg::BuildPass::ContourMap).piecesDone(c, records);
        for (int p = regions[c]; p >= 0; p = m_piNextPixel[p]) {
            map[p % width][p / width] = regions[c];
        }
    });
    // The same pixels as runs, for the relabelling of stage 2. Where a pixel
    // holds no region with a record (a region without links), none are kept.
    const long long pixels = static_cast<long long>(width) * height;
    m_regionRuns.collect(map, width, height, records, [&](int v) {
        if (v < 0 || v >= pixels) {
            return records;
        }
        const int c = cold[v].m_iContour;
        return c >= 0 && static_cast<std::size_t>(c) < records && regions[c] == v
                   ? static_cast<std::size_t>(c)
                   : records;
    });

    // Boundary pixels per chunk of lines and record, then which of them
    // each record keeps and in which slot the first of them goes.
    const std::size_t chunks = poolChunkCount(static_cast<std::size_t>(width), kScanLines);
    std::vector<unsigned int> count(chunks * records, 0);
    parallelForRange(static_cast<std::size_t>(width), kScanLines,
                     [&](int, std::size_t begin, std::size_t end) {
                         rsst_progressOf(bptseg::BuildPass::ContourCounts)
                             .piecesDone(begin / kScanLines, lineChunks);
                         unsigned int* counts = &count[begin / kScanLines * records];
                         for (std::size_t x = begin; x < end; ++x) {
                             for (int y = 0; y < height; ++y) {
                                 if (!isInteriorPixel(map, static_cast<int>(x), y, width, height)) {
                                     ++counts[cold[map[x][y]].m_iContour];
                                 }
                             }
                         }
                     });
    std::vector<unsigned int> first(chunks * records, 0);
    for (std::size_t c = 0; c < records; ++c) {
        unsigned int kept = 0;
        for (std::size_t k = 0; k < chunks; ++k) {
            const unsigned int room = CONTOUR_MAX_PIXELS - kept;
            unsigned int& n = count[k * records + c];
            n = n < room ? n : room;
            first[k * records + c] = kept;
            kept += n;
        }
        m_pContours[c].m_uiNumberOfPixels = kept;
    }
    parallelForRange(
        static_cast<std::size_t>(width), kScanLines, [&](int, std::size_t begin, std::size_t end) {
            const std::size_t k = begin / kScanLines;
            rsst_progressOf(bptseg::BuildPass::ContourPixels).piecesDone(k, lineChunks);
            std::vector<unsigned int> next(first.begin() + k * records,
                                           first.begin() + (k + 1) * records);
            for (std::size_t line = begin; line < end; ++line) {
                const int x = static_cast<int>(line);
                for (int y = 0; y < height; ++y) {
                    if (isInteriorPixel(map, x, y, width, height)) {
                        continue;
                    }
                    const int v = map[x][y];
                    const int c = cold[v].m_iContour;
                    unsigned int& slot = next[c];
                    if (slot - first[k * records + c] >= count[k * records + c]) {
                        continue;  // beyond the record's capacity
                    }
                    float weight = 1.0f;
                    if (!onImageBorder(x, y, width, height)) {
                        bool same[8];
                        neighboursHolding(map, x, y, v, same);
                        weight = localBoundaryLength(x, y, same);
                    }
                    RSSTContour& contour = m_pContours[c];
                    contour.m_iX[slot] = x;
                    contour.m_iY[slot] = y;
                    contour.m_fCurvature[slot] = 0.25f;
                    contour.m_fLengthWeight[slot] = weight;
                    ++slot;
                }
            }
        });
    for (std::size_t c = 0; c < records; ++c) {
        RSSTContour& contour = m_pContours[c];
        for (unsigned int j = 0; j < contour.m_uiNumberOfPixels; ++j) {
            const int x = contour.m_iX[j];
            const int y = contour.m_iY[j];
            contour.m_fLength += contour.m_fLengthWeight[j];
            if (x != 0 && y != 0 && x != contour.m_iMaxX && y != contour.m_iMaxY) {
                contour.m_fInnerLength += contour.m_fLengthWeight[j];
            }
        }
    }

    // The curvature of every stored pixel, on the finished map.
    std::vector<std::pair<std::size_t, unsigned int>> pieces;
    for (std::size_t c = 0; c < records; ++c) {
        for (unsigned int j = 0; j < m_pContours[c].m_uiNumberOfPixels; j += kCurvaturePixels) {
            pieces.emplace_back(c, j);
        }
    }
    parallelFor(pieces.size(), [&](int, std::size_t piece) {
        rsst_progressOf(bptseg::BuildPass::ContourCurves).piecesDone(piece, pieces.size());
        RSSTContour& contour = m_pContours[pieces[piece].first];
        const unsigned int begin = pieces[piece].second;
        const unsigned int end = begin + kCurvaturePixels < contour.m_uiNumberOfPixels
                                     ? begin + kCurvaturePixels
                                     : contour.m_uiNumberOfPixels;
        for (unsigned int j = begin; j < end; ++j) {
            contour.m_fCurvature[j] = m_uiContourWindow > contour.m_uiNumberOfPixels
                                          ? 0.25f
                                          : localCurvature(contour.m_iX[j], contour.m_iY[j]);
        }
    });
}
