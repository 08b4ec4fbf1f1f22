// Conversions between colour models: the pel reads into YUV and HSV, and the
// whole-storage copy into any model. Every conversion between YUV and HSV
// passes through 8-bit RGB, exactly as if the intermediate pel had been
// written with writePixelRgb.
#include "storage/pelrules.h"
#include "storage/s_cimagestorage.h"

void S_CImageStorage::readPixelYuv(short x, short y, unsigned char& y_, unsigned char& u,
                                   unsigned char& v) const {
    E_YuvPel pel;
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    switch (static_cast<int>(m_eColorModel)) {
        case COLOR_RGB: {
            const E_RgbPel* rgb = m_rgbArray.getCPtr2Element(x, y);
            pel = rgbToYuv(rgb->r, rgb->g, rgb->b);
            break;
        }
        case COLOR_YUV:
            pel = *m_yuvArray.getCPtr2Element(x, y);
            break;
        case COLOR_HSV:
            // A hue above 360 never comes from the writer; the outputs stay as they were.
            if (!hsvToRgb(*m_hsvArray.getCPtr2Element(x, y), r, g, b)) {
                return;
            }
            pel = rgbToYuv(r, g, b);
            break;
        default:
            ErrorMsg(
                "S_CImageStorage::readPixelYuv(...) -> primary color model has NOT been "
                "specified!");
    }
    y_ = pel.y;
    u = pel.u;
    v = pel.v;
}

void S_CImageStorage::readPixelHsv(short x, short y, unsigned short& h, unsigned char& s,
                                   unsigned char& v) const {
    E_HsvPel pel;
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
    switch (static_cast<int>(m_eColorModel)) {
        case COLOR_RGB: {
            const E_RgbPel* rgb = m_rgbArray.getCPtr2Element(x, y);
            pel = rgbToHsv(rgb->r, rgb->g, rgb->b);
            break;
        }
        case COLOR_YUV:
            yuvToRgb(*m_yuvArray.getCPtr2Element(x, y), r, g, b);
            pel = rgbToHsv(r, g, b);
            break;
        case COLOR_HSV:
            pel = *m_hsvArray.getCPtr2Element(x, y);
            break;
        default:
            ErrorMsg(
                "S_CImageStorage::readPixelHsv(...) -> primary color model has NOT been "
                "specified!");
    }
    h = pel.h;
    s = pel.s;
    v = pel.v;
}

namespace {

bool isColorModel(int model) {
    return model >= COLOR_RGB && model <= COLOR_HSV;
}

}  // namespace

void S_CImageStorage::copyFrom(const S_CImageStorage* source, ColorModel model) {
    bool planeAllocated = false;
    switch (static_cast<int>(model)) {
        case COLOR_RGB:
            planeAllocated = m_rgbArray.isAllocated();
            break;
        case COLOR_YUV:
            planeAllocated = m_yuvArray.isAllocated();
            break;
        case COLOR_HSV:
            planeAllocated = m_hsvArray.isAllocated();
            break;
        default:
            break;
    }
    const bool keep = m_eColorModel == model && isColorModel(model) && planeAllocated &&
                      m_sWidth == source->m_sWidth && m_sHeight == source->m_sHeight;
    if (!keep) {
        // Refuses an invalid model or an empty source before any pel is read.
        allocateStorage(source->m_sWidth, source->m_sHeight, model);
    }
    // The source's own model is checked by its read at every pel, so a source
    // without pels never fails here.
    for (short x = 0; x < m_sWidth; ++x) {
        for (short y = 0; y < m_sHeight; ++y) {
            switch (static_cast<int>(model)) {
                case COLOR_RGB: {
                    E_RgbPel pel;
                    source->readPixelRgb(x, y, pel.r, pel.g, pel.b);
                    m_rgbArray.writeElement(x, y, pel);
                    break;
                }
                case COLOR_YUV: {
                    E_YuvPel pel;
                    source->readPixelYuv(x, y, pel.y, pel.u, pel.v);
                    m_yuvArray.writeElement(x, y, pel);
                    break;
                }
                default: {
                    E_HsvPel pel;
                    source->readPixelHsv(x, y, pel.h, pel.s, pel.v);
                    m_hsvArray.writeElement(x, y, pel);
                    break;
                }
            }
        }
    }
}
