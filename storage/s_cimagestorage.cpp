/*
 * Keeps one colour image in one of three typed planes and offers pels as RGB whichever plane is in
 * use. allocateStorage releases what was held, records extents and model, then creates the plane
 * of that model; from there on m_eColorModel steers each pel access to its plane. The pel methods
 * go through the checked element access of T_Array, while the array getters hand out the raw row
 * table for direct indexing.
 */
#include "storage/s_cimagestorage.h"

#include "storage/pelrules.h"

S_CImageStorage::S_CImageStorage(short width, short height, ColorModel model) {
    // A throwing constructor runs no destructor body; the members release
    // their planes themselves.
    allocateStorage(width, height, model);
}

S_CImageStorage::~S_CImageStorage() {
    deallocateStorage();
}

void S_CImageStorage::allocateStorage(short width, short height, ColorModel model) {
    // Must come first: T_Array refuses to allocate over an existing table, and a change of model
    // would otherwise leave the old plane in memory.
    deallocateStorage();
    m_sWidth = width;
    m_sHeight = height;
    m_eColorModel = model;
    switch (static_cast<int>(model)) {
        case COLOR_YUV:
            m_yuvArray.allocateArray(width, height);
            break;
        case COLOR_HSV:
            m_hsvArray.allocateArray(width, height);
            break;
        case COLOR_RGB:
            m_rgbArray.allocateArray(width, height);
            break;
        default:
            ErrorMsg("S_CImageStorage::allocateStorage() -> primary color has NOT been specified!");
    }
}

void S_CImageStorage::deallocateStorage() {
    // T_Array ignores the call when it holds no table, so releasing all three needs no look at the
    // model and may be repeated.
    m_rgbArray.deallocateArray();
    m_yuvArray.deallocateArray();
    m_hsvArray.deallocateArray();
    m_sWidth = -1;
    m_sHeight = -1;
    m_eColorModel = COLOR_UNDEFINED;
}

E_RgbPel** S_CImageStorage::getRgbArray() {
    // Both tests are needed: the model is recorded before its plane is allocated, so a failed
    // allocation leaves the model set with no table behind it.
    if (m_eColorModel != COLOR_RGB || !m_rgbArray.isAllocated()) {
        ErrorMsg(
            "S_CImageStorage::getRgbArray() -> this color array is NOT from the primary type!");
    }
    // The table is indexed [x][y] and stays owned by the storage; it is valid until the next
    // allocation or release.
    return m_rgbArray.getPtr2Array();
}

E_YuvPel** S_CImageStorage::getYuvArray() {
    if (m_eColorModel != COLOR_YUV || !m_yuvArray.isAllocated()) {
        ErrorMsg(
            "S_CImageStorage::getYuvArray() -> this color array is NOT from the primary type!");
    }
    return m_yuvArray.getPtr2Array();
}

E_HsvPel** S_CImageStorage::getHsvArray() {
    if (m_eColorModel != COLOR_HSV || !m_hsvArray.isAllocated()) {
        ErrorMsg(
            "S_CImageStorage::getHsvArray() -> this color array is NOT from the primary type!");
    }
    return m_hsvArray.getPtr2Array();
}

void S_CImageStorage::readPixelRgb(short x, short y, unsigned char& r, unsigned char& g,
                                   unsigned char& b) const {
    switch (static_cast<int>(m_eColorModel)) {
        case COLOR_RGB: {
            const E_RgbPel* pel = m_rgbArray.getCPtr2Element(x, y);
            r = pel->r;
            g = pel->g;
            b = pel->b;
            return;
        }
        case COLOR_YUV:
            yuvToRgb(*m_yuvArray.getCPtr2Element(x, y), r, g, b);
            return;
        case COLOR_HSV:
            // A hue above 360 never comes from the writer; the outputs stay as they were.
            hsvToRgb(*m_hsvArray.getCPtr2Element(x, y), r, g, b);
            return;
        default:
            ErrorMsg(
                "S_CImageStorage::readPixelRgb(...) -> primary color model has NOT been "
                "specified!");
    }
}

void S_CImageStorage::writePixelRgb(short x, short y, unsigned char r, unsigned char g,
                                    unsigned char b) {
    // Only the active plane is written, and its element access checks the coordinates.
    switch (static_cast<int>(m_eColorModel)) {
        case COLOR_RGB: {
            E_RgbPel* pel = m_rgbArray.getPtr2Element(x, y);
            pel->r = r;
            pel->g = g;
            pel->b = b;
            return;
        }
        case COLOR_YUV:
            *m_yuvArray.getPtr2Element(x, y) = rgbToYuv(r, g, b);
            return;
        case COLOR_HSV:
            *m_hsvArray.getPtr2Element(x, y) = rgbToHsv(r, g, b);
            return;
        default:
            ErrorMsg("S_ColorImage -> primary color plane has NOT been specified!");
    }
}
