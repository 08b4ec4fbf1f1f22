#include <new>

#include "rsst/buildphases.h"
#include "rsst/m_rsst.h"
#include "rsst/m_rsst_contourgeometry.h"
#include "rsst/m_rsst_scratch.h"
#include "storage/errormsg.h"
#include "storage/memoryerror.h"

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
    return 1;
}

// Fills the region map from the pixel lists, gives every linked region a
// record (in heap-slot order, like the colour models), then stores every
// boundary pixel in its region's record in x-major scan order and finally
// computes the curvature of every stored pixel on the finished map.
void M_RSST::extractContours() {
    RsstScratch sizes = rsstRegionScratch(*this);
    int** map = m_regionMap.getPtr2Array();
    const int width = m_sWidth;
    const int height = m_sHeight;

    RSSTRegionCold* const cold = rsst_coldRegions();
    const BuildStretch mapStretch = BuildStretch::of(m_pBuildControl, RsstPhase::Contours, 0, 0.4);
    const BuildStretch edgeStretch =
        BuildStretch::of(m_pBuildControl, RsstPhase::Contours, 0.4, 0.9);
    const BuildStretch curvatureStretch =
        BuildStretch::of(m_pBuildControl, RsstPhase::Contours, 0.9, 1);
    int filled = 0;
    visitLinkedRegionsOnce(*this, sizes.get(), [&](int r, RSSTRegion&) {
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
        for (int p = r; p >= 0; p = m_piNextPixel[p]) {
            map[p % width][p / width] = r;
        }
        ++filled;
        mapStretch.piecesDone(filled, m_iNumberOfContours);
    });
    sizes.reset();

    for (int x = 0; x < width; ++x) {
        edgeStretch.piecesDone(x, width);
        for (int y = 0; y < height; ++y) {
            if (isInteriorPixel(map, x, y, width, height)) {
                continue;
            }
            const int v = map[x][y];
            float weight = 1.0f;
            if (!onImageBorder(x, y, width, height)) {
                bool same[8];
                neighboursHolding(map, x, y, v, same);
                weight = localBoundaryLength(x, y, same);
            }
            RSSTContour& contour = m_pContours[cold[v].m_iContour];
            if (contour.m_uiNumberOfPixels < CONTOUR_MAX_PIXELS) {
                storeContourPixel(contour, x, y, 0.25f, weight);
            }
        }
    }

    for (int c = 0; c < filled; ++c) {
        curvatureStretch.piecesDone(c, filled);
        RSSTContour& contour = m_pContours[c];
        for (unsigned int j = 0; j < contour.m_uiNumberOfPixels; ++j) {
            contour.m_fCurvature[j] = m_uiContourWindow > contour.m_uiNumberOfPixels
                                          ? 0.25f
                                          : localCurvature(contour.m_iX[j], contour.m_iY[j]);
        }
    }
}
