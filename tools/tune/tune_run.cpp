#include "tune_run.h"

#include <memory>
#include <stdexcept>

#include "rsst/m_rsst.h"
#include "storage/s_cimagestorage.h"

namespace {

void fillStorage(const RgbImage& image, S_CImageStorage& storage) {
    storage.allocateStorage(static_cast<short>(image.height), static_cast<short>(image.width),
                            COLOR_RGB);
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const unsigned char* p =
                &image.rgb[(static_cast<size_t>(row) * image.width + column) * 3];
            storage.writePixelRgb(static_cast<short>(row), static_cast<short>(column), p[0], p[1],
                                  p[2]);
        }
    }
}

// The driver's steps up to the colour models and contours of the regions
// left by stage 1: the engine's state at the start of stage 2.
void runToStage2(M_RSST& engine, S_CImageStorage& storage, CBinaryTree& tree) {
    engine.convertInput2LUV(&storage);
    engine.setSizeDependentParameters();
    engine.m_pTree = &tree;
    engine.m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    engine.m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
    tree.allocateTree(engine.m_sWidth * engine.m_sHeight);
    engine.rsst_initRSST(engine.m_pTree);
    engine.merge_AvgColorAndSize(false, INITREGNUM);
    engine.allocateLUVModels(static_cast<int>(engine.m_uiNumberOfRegions));
    engine.extractLUVModels();
    engine.allocateContours(static_cast<int>(engine.m_uiNumberOfRegions));
    engine.extractContours();
}

// The driver's remaining steps: stage 2 and the release of per-image memory.
void finishStage2(M_RSST& engine) {
    engine.merge_ColorAndContour();
    engine.deallocateLUVModels();
    engine.deallocateContours();
    engine.rsst_freeMemory();
}

}  // namespace

bool runTuning(const RgbImage& image, CBinaryTree& tree, TuneReport& report) {
    if (image.width > 32767 || image.height > 32767) {
        throw std::runtime_error("image larger than 32767 pixels on a side");
    }
    S_CImageStorage storage;
    fillStorage(image, storage);
    if (storage.getWidth() <= 4 || storage.getHeight() <= 4) {
        std::fprintf(stderr, "\nWARNING: %s", "\nInput image too small!");
        return false;
    }
    if (!M_RSST::byteCountsFit(storage.getWidth(), storage.getHeight())) {
        throw std::runtime_error("image too large for the engine");
    }
    // The engine is large (per-region statistics, tables); keep it off the stack.
    auto engine = std::make_unique<M_RSST>();
    runToStage2(*engine, storage, tree);
    report.processedWidth = engine->m_sWidth;
    report.processedHeight = engine->m_sHeight;
    report.stage2Regions = engine->m_uiNumberOfRegions;
    engine->writeContours();
    engine->writeColorShades();
    if (engine->m_uiNumberOfLinks > 0) {
        report.medianContrast = engine->calcMedianContrast(0.0);
    }
    report.psnr = engine->calcPSNR(0.0);
    finishStage2(*engine);
    report.optimalRegions3 = engine->findOptimalNumberOfReg3();
    report.optimalRegions4 = engine->findOptimalNumberOfReg4();
    return true;
}

void writeTreeText(const CBinaryTree& tree, std::FILE* out) {
    for (int i = 0; i < tree.m_iNumberOfNodes; ++i) {
        const STreeNode& node = tree.m_pNodes[i];
        std::fprintf(out, "%d %d %d %d %d %d\n", i, node.m_iLeftChild, node.m_iRightChild,
                     node.m_iParent, node.m_iRow, node.m_iColumn);
    }
}
