#include "tune_run.h"

#include <memory>
#include <stdexcept>

#include "rsst/m_rsst.h"
#include "rsst/rsst_observer.h"
#include "storage/rgbfill.h"
#include "storage/s_cimagestorage.h"

namespace {

// At the start of stage 2 (the contours just extracted): the diagnostic
// images and the two measures of the partition stage 1 left.
class Stage2Start : public RsstObserver {
public:
    explicit Stage2Start(TuneReport& report) : m_report(report) {}
    void phaseEnd(M_RSST& engine, bptseg::BuildPhase phase) override {
        if (phase != bptseg::BuildPhase::Contours) {
            return;
        }
        m_report.processedWidth = engine.m_sWidth;
        m_report.processedHeight = engine.m_sHeight;
        m_report.stage2Regions = engine.m_uiNumberOfRegions;
        // The build keeps no contour map; the diagnostic image needs one.
        engine.m_contourMap.allocateArray(engine.m_sWidth, engine.m_sHeight);
        engine.writeContours();
        engine.writeColorShades();
        if (engine.m_uiNumberOfLinks > 0) {
            m_report.medianContrast = engine.calcMedianContrast(0.0);
        }
        m_report.psnr = engine.calcPSNR(0.0);
    }

private:
    TuneReport& m_report;
};

}  // namespace

bool runTuning(const RgbImage& image, CBinaryTree& tree, TuneReport& report) {
    if (image.width > 32767 || image.height > 32767) {
        throw std::runtime_error("image larger than 32767 pixels on a side");
    }
    S_CImageStorage storage;
    fillStorageFromRgb(storage, image.height, image.width, image.rgb.data());
    if (storage.getWidth() <= 4 || storage.getHeight() <= 4) {
        std::fprintf(stderr, "\nWARNING: %s", "\nInput image too small!");
        std::fputc('\n', stderr);  // the warning leaves its line open; the tool's next output
                                   // starts a line of its own
        return false;
    }
    if (!M_RSST::byteCountsFit(storage.getWidth(), storage.getHeight())) {
        throw std::runtime_error("image too large for the engine");
    }
    // The engine is large (per-region statistics, tables); keep it off the stack.
    auto engine = std::make_unique<M_RSST>();
    Stage2Start observer(report);
    engine->processFrame(storage, tree, &observer);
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
