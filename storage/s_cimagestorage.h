#ifndef BPTSEG_STORAGE_S_CIMAGESTORAGE_H
#define BPTSEG_STORAGE_S_CIMAGESTORAGE_H

#include "storage/colormodel.h"
#include "storage/t_array.h"

// A colour image of 8-bit pels in one primary model (RGB, YUV or HSV). Only the
// plane of that model exists; pels are written from RGB and read back as RGB,
// converted on the way in and out. x is the first coordinate (extent
// m_sWidth); on the path of the native methods it is the image row.
class S_CImageStorage {
public:
    S_CImageStorage() = default;
    S_CImageStorage(short width, short height, ColorModel model);
    ~S_CImageStorage();
    S_CImageStorage(const S_CImageStorage&) = delete;
    S_CImageStorage& operator=(const S_CImageStorage&) = delete;

    void allocateStorage(short width, short height, ColorModel model);
    void deallocateStorage();

    short getWidth() const { return m_sWidth; }
    short getHeight() const { return m_sHeight; }
    ColorModel getColorModel() const { return m_eColorModel; }

    E_RgbPel** getRgbArray();
    E_YuvPel** getYuvArray();
    E_HsvPel** getHsvArray();

    void readPixelRgb(short x, short y, unsigned char& r, unsigned char& g, unsigned char& b) const;
    void writePixelRgb(short x, short y, unsigned char r, unsigned char g, unsigned char b);

    // Conversions between models (s_cimagestorage_convert.cpp).
    void readPixelYuv(short x, short y, unsigned char& y_, unsigned char& u,
                      unsigned char& v) const;
    void readPixelHsv(short x, short y, unsigned short& h, unsigned char& s,
                      unsigned char& v) const;
    void copyFrom(const S_CImageStorage* source, ColorModel model);

private:
    short m_sWidth = -1;
    short m_sHeight = -1;
    ColorModel m_eColorModel = COLOR_UNDEFINED;
    T_Array<E_RgbPel> m_rgbArray;
    T_Array<E_YuvPel> m_yuvArray;
    T_Array<E_HsvPel> m_hsvArray;
};

#endif
