#include "segmentation/csemiautimgseg.h"

#include "storage/rgbfill.h"
#include "storage/runtime/buildcontrol.h"

// The zone table frees the lists of all its records, whatever state the
// object reached.
CSemiAutImgSeg::CSemiAutImgSeg() = default;

CSemiAutImgSeg::~CSemiAutImgSeg() {
    m_image.deallocateStorage();
}

void CSemiAutImgSeg::neighbourhoods_Clean(unsigned int zone) {
    ZoneTable::clean(m_neighbourhoods[static_cast<int>(zone)]);
}

void CSemiAutImgSeg::pre_segment(int rowCount, int columnCount, unsigned char** red,
                                 unsigned char** green, unsigned char** blue) {
    storeImage(rowCount, columnCount, red, green, blue);
    m_engine.processFrame(m_image, m_tree);
    prepareQueries(rowCount, columnCount);
}

void CSemiAutImgSeg::storeImage(int rowCount, int columnCount, unsigned char** red,
                                unsigned char** green, unsigned char** blue) {
    // The storage's first coordinate is the image row. Extents beyond the
    // storage's 16 bits wrap when narrowed; the storage then refuses them or
    // the pixel writes run outside it and fail.
    m_image.allocateStorage(static_cast<short>(rowCount), static_cast<short>(columnCount),
                            COLOR_RGB);
    for (int x = 0; x < rowCount; ++x) {
        for (int y = 0; y < columnCount; ++y) {
            m_image.writePixelRgb(static_cast<short>(x), static_cast<short>(y), red[x][y],
                                  green[x][y], blue[x][y]);
        }
    }
}

void CSemiAutImgSeg::pre_segment(int rowCount, int columnCount, const unsigned char* rgb,
                                 RsstObserver* observer) {
    storeRgbImage(rowCount, columnCount, rgb);
    buildStored(rowCount, columnCount, observer);
}

void CSemiAutImgSeg::storeRgbImage(int rowCount, int columnCount, const unsigned char* rgb) {
    fillStorageFromRgb(m_image, rowCount, columnCount, rgb);
}

void CSemiAutImgSeg::buildStored(int rowCount, int columnCount, RsstObserver* observer,
                                 bptseg::BuildControl* control) {
    m_engine.processFrame(m_image, m_tree, observer, control);
    prepareQueries(rowCount, columnCount, control);
    if (control != nullptr) {
        control->reached(1.0);  // the build is complete
    }
}

void CSemiAutImgSeg::prepareQueries(int rowCount, int columnCount, bptseg::BuildControl* control) {
    // Once per tree, so that every query may take the road of such trees. The
    // check reads the whole tree (a large part of a second on a 12 MP photo):
    // it is the build's last pass, and a build asked to stop meanwhile ends
    // at its next checkpoint.
    m_tree.checkBlockLayout(rowCount, columnCount, control);
    // Every record clean, none of them holding memory.
    m_neighbourhoods.clear();
    m_zoneLines.release();
}
