#ifndef BPTSEG_TEST_RSST_RSST_IMAGES_H
#define BPTSEG_TEST_RSST_RSST_IMAGES_H

// Storages for the engine tests and the setup of an engine up to the start of
// stage 1, shared by the tests of both merging stages.

#include <cstdint>
#include <random>
#include <string>

#include "png_image.h"
#include "rsst/m_rsst.h"
#include "storage/s_cimagestorage.h"
#include "tree/cbinarytree.h"

namespace rsst_test {

struct Rgb {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

// An RGB storage of width x height (first and second extent) whose pel (x, y)
// is colourOf(x, y).
template <class F>
void fillStorage(S_CImageStorage& image, short width, short height, F colourOf) {
    image.allocateStorage(width, height, COLOR_RGB);
    for (short x = 0; x < width; ++x) {
        for (short y = 0; y < height; ++y) {
            const Rgb c = colourOf(x, y);
            image.writePixelRgb(x, y, c.r, c.g, c.b);
        }
    }
}

inline void fillUniform(S_CImageStorage& image, short width, short height, Rgb colour) {
    fillStorage(image, width, height, [colour](short, short) { return colour; });
}

// Independent random bytes per component: no two link costs are equal in
// practice, so the order of merges is decided by costs alone. The raw output
// of mt19937 is fixed by the standard, so the image is the same everywhere.
inline void fillNoise(S_CImageStorage& image, short width, short height, std::uint32_t seed) {
    std::mt19937 gen(seed);
    fillStorage(image, width, height, [&gen](short, short) {
        const std::uint32_t v = gen();
        return Rgb{static_cast<unsigned char>(v), static_cast<unsigned char>(v >> 8),
                   static_cast<unsigned char>(v >> 16)};
    });
}

// Stores a PNG the way the segmentation object does: the image row as x, the
// column as y.
inline void storePng(S_CImageStorage& image, const PngImage& png) {
    image.allocateStorage(static_cast<short>(png.height), static_cast<short>(png.width), COLOR_RGB);
    for (int row = 0; row < png.height; ++row) {
        for (int col = 0; col < png.width; ++col) {
            const unsigned char* p =
                &png.data[3 * (static_cast<std::size_t>(row) * png.width + col)];
            image.writePixelRgb(static_cast<short>(row), static_cast<short>(col), p[0], p[1], p[2]);
        }
    }
}

inline void loadSample(S_CImageStorage& image, const std::string& name) {
    storePng(image, readPngRgb(samplePath(name)));
}

// What processFrame does before stage 1: conversion, parameters, the stage-1
// cost functions, the tree and the initial graph.
inline void prepareStage1(M_RSST& engine, S_CImageStorage& image, CBinaryTree& tree) {
    engine.convertInput2LUV(&image);
    engine.setSizeDependentParameters();
    engine.m_pTree = &tree;
    engine.m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    engine.m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
    tree.allocateTree(engine.m_sWidth * engine.m_sHeight);
    engine.rsst_initRSST(&tree);
}

// Number of links of the initial graph of the engine's current extents.
inline unsigned linkCount(const M_RSST& engine) {
    const unsigned w = engine.m_sWidth;
    const unsigned h = engine.m_sHeight;
    return h * (w - 1) + w * (h - 1);
}

// Record k of the link block (record 0 is the sentinel).
inline M_RSST::RSSTLink* linkRecord(const M_RSST& engine, unsigned k) {
    return engine.m_pLinks + k;
}

}  // namespace rsst_test

#endif
