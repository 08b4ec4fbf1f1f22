#ifndef BPTSEG_STORAGE_RGBFILL_H
#define BPTSEG_STORAGE_RGBFILL_H

#include "storage/s_cimagestorage.h"

// Allocates `storage` in the RGB model with the image row as its first
// coordinate (rows x columns, as on the path of the native methods) and fills
// it from interleaved bytes, red, green, blue per pixel, row after row. The
// extents are narrowed to the storage's 16 bits as allocateStorage takes them.
void fillStorageFromRgb(S_CImageStorage& storage, int rows, int columns, const unsigned char* rgb);

#endif
