#ifndef BPTSEG_STORAGE_COLORMODEL_H
#define BPTSEG_STORAGE_COLORMODEL_H

// Colour models of S_CImageStorage. Values are compared as plain integers, so
// a storage may be handed any int; only 1, 2 and 3 name a model. The fixed
// underlying type makes every int a valid value of the enumeration.
enum ColorModel : int { COLOR_UNDEFINED = 0, COLOR_RGB = 1, COLOR_YUV = 2, COLOR_HSV = 3 };

struct E_RgbPel {
    unsigned char r = 0;
    unsigned char g = 0;
    unsigned char b = 0;
};

// u and v carry an offset of 128: a grey pel has u = v = 128.
struct E_YuvPel {
    unsigned char y = 0;
    unsigned char u = 0;
    unsigned char v = 0;
};

// h is the hue in whole degrees (0..359; a stored 360 reads as 0), s the spread
// max - min of the RGB components (not divided by the maximum), v the maximum.
struct E_HsvPel {
    unsigned short h = 0;
    unsigned char s = 0;
    unsigned char v = 0;
};

#endif
