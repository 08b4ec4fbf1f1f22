#ifndef BPTSEG_TEST_RSST_RSST_IMAGES_H
#define BPTSEG_TEST_RSST_RSST_IMAGES_H

// Storages for the engine tests and the setup of an engine up to the start of
// stage 1, shared by the tests of both merging stages.

#include <cstdint>
#include <string>

#include "rsst/m_rsst.h"
#include "storage/s_cimagestorage.h"
#include "synthetic_images.h"
#include "tree/cbinarytree.h"

namespace rsst_test {

struct Rgb {
    unsigned char r;
    unsigned char g;
    unsigned char b;
};

// The synthesised images of the shared test images, in the engine's terms:
// a storage of width x height (first and second extent), whose first
// coordinate is the photo's row.

// Pel (x, y) is colourOf(x, y), visited x after x.
template <class F>
void fillStorage(S_CImageStorage& image, short width, short height, F colourOf) {
    bptseg::test::storeImage(image, bptseg::test::paintImage(height, width, [&](int x, int y) {
                                 const Rgb c =
                                     colourOf(static_cast<short>(x), static_cast<short>(y));
                                 return bptseg::test::Colour{c.r, c.g, c.b};
                             }));
}

inline void fillUniform(S_CImageStorage& image, short width, short height, Rgb colour) {
    bptseg::test::storeImage(
        image, bptseg::test::uniformImage(height, width, {colour.r, colour.g, colour.b}));
}

// Random bytes, one mt19937 draw per pel: no two link costs are equal in
// practice, so the order of merges is decided by costs alone.
inline void fillNoise(S_CImageStorage& image, short width, short height, std::uint32_t seed) {
    bptseg::test::storeImage(image, bptseg::test::noiseImage(height, width, seed));
}

// A bundled sample photograph (`name` without ".png"), stored the way the
// segmentation object stores it.
inline void loadSample(S_CImageStorage& image, const std::string& name) {
    bptseg::test::storeImage(image, bptseg::test::samplePhoto(name));
}

// What processFrame does before it makes the initial graph: conversion,
// parameters, the stage-1 cost functions and the tree.
inline void prepareGraph(M_RSST& engine, S_CImageStorage& image, CBinaryTree& tree) {
    engine.convertInput2LUV(&image);
    engine.setSizeDependentParameters();
    engine.m_pTree = &tree;
    engine.m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    engine.m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
    tree.allocateTree(engine.m_sWidth * engine.m_sHeight);
}

// What processFrame does before stage 1: the above and the initial graph.
inline void prepareStage1(M_RSST& engine, S_CImageStorage& image, CBinaryTree& tree) {
    prepareGraph(engine, image, tree);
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
