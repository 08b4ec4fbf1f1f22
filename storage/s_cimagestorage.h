#ifndef BPTSEG_STORAGE_S_CIMAGESTORAGE_H
#define BPTSEG_STORAGE_S_CIMAGESTORAGE_H

#include "storage/colormodel.h"
#include "storage/t_array.h"

// The coordinate convention of every storage, plane and table of the native
// code (this storage, T_Array, the engine's planes and maps, the tree's
// leaves): a pixel is (x, y), x the first index, 0 .. width - 1, and y the
// second, 0 .. height - 1; table[x] is one line of constant x, contiguous in
// memory. On the path of the native methods (the facade and so the Java
// binding) the photo is stored row by row, so x is the photo's row and y its
// column: the storage's width, and the engine's m_sWidth, is the photo's
// height, and their height is the photo's width. The engine numbers its
// pixels p = y * m_sWidth + x, so consecutive numbers run along x, down a
// column of the photo. Code below the facade speaks of x and y, and of lines
// (of constant x) where it walks memory, never of the photo's rows and
// columns.
//
// A colour image of 8-bit pels in one primary model (RGB, YUV or HSV). Only the
// plane of that model exists; pels are written from RGB and read back as RGB,
// converted on the way in and out.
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
