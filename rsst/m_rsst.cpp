#include "rsst/m_rsst.h"

#include "rsst/fast/faststage1.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"
#include "storage/runtime/bigblock.h"

namespace {

const char* const kTooLarge = "M_RSST::rsst_emalloc(n) -> Wrong size: exceeds int range!";

// Breakpoints (unused, low, middle, high) of the three evidence sources of the
// stage-2 cost: colour-model distance, compactness ratio, unshared boundary.
const float kTbmDefaults[3][4] = {
    {1.0f, 0.0f, 104.0f, 208.0f},
    {1.0f, 0.74f, 1.09f, 1.44f},
    {1.0f, 0.07f, 0.5f, 1.0f},
};

}  // namespace

M_RSST::M_RSST()
    : m_uiNumberOfRegions(0),
      m_pfLinkCost(&M_RSST::linkCost_ColorAndSize),
      m_pfJointProperties(&M_RSST::jointProperties_ColorMean),
      m_pTree(nullptr),
      m_dStatMinCost(),
      m_dStatSizeRatio(),
      m_dStatColVariat(),
      m_dStatContrast(),
      m_uiImageSize(0),
      m_uiContourWindow(0) {
    for (int g = 0; g < 3; ++g) {
        for (int i = 0; i < 4; ++i) {
            m_tbmParams[g][i] = kTbmDefaults[g][i];
        }
    }
}

// A completed processFrame leaves nothing behind; an exception thrown inside it
// may leave blocks, planes, colour models and contours, which go back here so
// that a failed image leaks nothing in the hosting process.
M_RSST::~M_RSST() {
    rsst_freeMemory();
    if (m_pLUVModels != nullptr) {
        delete[] m_pLUVModels;
        m_pLUVModels = nullptr;
    }
    if (m_pContours != nullptr) {
        delete[] m_pContours;
        m_pContours = nullptr;
    }
}

void M_RSST::processFrame(S_CImageStorage& image, CBinaryTree& tree, RsstObserver* observer,
                          bptseg::BuildControl* control) {
    if (image.getWidth() <= 4 || image.getHeight() <= 4) {
        std::fprintf(stderr, "\nWARNING: %s", "\nInput image too small!");
        return;
    }
    // Refused before anything is allocated, so that a too large image leaves
    // the engine and the tree exactly as they were.
    if (!byteCountsFit(image.getWidth(), image.getHeight())) {
        ErrorMsg(kTooLarge);
    }
    struct WatchScope {
        M_RSST& engine;
        ~WatchScope() {
            engine.m_pObserver = nullptr;
            engine.m_pControl = nullptr;
        }
    } scope{*this};
    m_pObserver = observer;
    m_pControl = control;
    m_uiMergesDone = 0;
    m_ullLinksWalked = 0;

    runPhase(bptseg::BuildPhase::Luv, [&] { phaseLuv(image); });
    runPhase(bptseg::BuildPhase::Graph, [&] { phaseGraph(tree); });
    runPhase(bptseg::BuildPhase::Stage1, [&] { phaseStage1(); });
    runPhase(bptseg::BuildPhase::Models, [&] { phaseModels(); });
    runPhase(bptseg::BuildPhase::Contours, [&] { phaseContours(); });
    runPhase(bptseg::BuildPhase::Stage2, [&] { phaseStage2(); });
    runPhase(bptseg::BuildPhase::Release, [&] { phaseRelease(); });
}

template <class Step>
void M_RSST::runPhase(bptseg::BuildPhase phase, Step&& step) {
    // The start and the end of every phase are checkpoints of the build.
    if (m_pControl != nullptr) {
        m_pControl->reached(bptseg::phaseStart(phase));
    }
    if (m_pObserver != nullptr) {
        m_pObserver->phaseBegin(*this, phase);
    }
    step();
    if (m_pObserver != nullptr) {
        m_pObserver->phaseEnd(*this, phase);
    }
    if (m_pControl != nullptr) {
        m_pControl->reached(bptseg::phaseEnd(phase));
    }
}

void M_RSST::phaseLuv(S_CImageStorage& image) {
    rsst_convertInput(&image, false);
    setSizeDependentParameters();
}

void M_RSST::phaseGraph(CBinaryTree& tree) {
    m_pTree = &tree;
    m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
    const int pixels = m_sWidth * m_sHeight;
    tree.allocateTree(pixels);
    // The merges append the inner nodes one after another on one thread; their
    // pages are made resident here, on the pool, instead of one fault of a
    // huge page at a time inside stage 1.
    prefaultFreshBytes(tree.m_pNodes + pixels,
                       static_cast<std::size_t>(pixels - 1) * sizeof(STreeNode));
    if (m_eBuildMode == bptseg::BuildMode::Fast) {
        bptseg::fast::fastGraphPhase(*this, tree);
        return;
    }
    rsst_initGraph(m_pTree);
}

void M_RSST::phaseStage1() {
    if (m_eBuildMode == bptseg::BuildMode::Fast) {
        bptseg::fast::fastStage1(*this);
    } else {
        merge_AvgColorAndSize(false, INITREGNUM);
        rsst_compactLinks();
    }
    rsst_reportMerges();
}

void M_RSST::rsst_mergeUnreported(unsigned int regions) {
    struct ControlScope {
        M_RSST& engine;
        bptseg::BuildControl* control;
        ~ControlScope() { engine.m_pControl = control; }
    } scope{*this, m_pControl};
    m_pControl = nullptr;
    merge_AvgColorAndSize(false, regions);
}

void M_RSST::phaseModels() {
    allocateLUVModels(static_cast<int>(m_uiNumberOfRegions));
    extractLUVModels();
}

void M_RSST::phaseContours() {
    m_regionMap.allocateArray(m_sWidth, m_sHeight);
    allocateContours(static_cast<int>(m_uiNumberOfRegions));
    extractContours();
}

void M_RSST::phaseStage2() {
    merge_ColorAndContour();
    rsst_reportMerges();
}

void M_RSST::phaseRelease() {
    deallocateLUVModels();
    deallocateContours();
    rsst_freeMemory();
}

void M_RSST::rsst_reportMerges() {
    if (m_pObserver != nullptr) {
        m_pObserver->mergesDone(*this, m_uiMergesDone, m_uiImageSize - 1);
    }
}

namespace {

// The one check of every engine block: a positive byte count, and memory.
template <class Allocate>
void* checkedBlock(int n, Allocate allocate) {
    if (n <= 0) {
        ErrorMsg("M_RSST::rsst_emalloc(n) -> Wrong size: <= 0!");
    }
    void* block = allocate(static_cast<std::size_t>(n));
    if (block == nullptr) {
        MemoryErrorMsg("M_RSST::rsst_emalloc(n) -> memory allocation error.");
    }
    return block;
}

}  // namespace

void* M_RSST::rsst_emalloc(int n) {
    // The graph's big blocks go on huge pages where the kernel offers them;
    // every block goes back with releaseBigBlock.
    return checkedBlock(n, allocateBigBlock);
}

void* M_RSST::rsst_emallocSparse(int n) {
    return checkedBlock(n, allocateSparseBlock);
}

namespace {

template <class T>
void releaseBlock(T*& block) {
    releaseBigBlock(block);
    block = nullptr;
}

}  // namespace

// The pointers are cleared after release: the destructor runs the same release,
// and a cleared pointer is what tells it that nothing is left to give back.
void M_RSST::rsst_freeMemory() {
    m_pFastGraph.reset();
    releaseBlock(m_piNextPixel);
    releaseBlock(m_pRegionEnds);
    releaseBlock(m_pRegions);
    releaseBlock(m_pRegionCold);
    releaseBlock(m_puiLinkMarks);
    releaseBlock(m_pLinks);
    releaseBlock(m_pHeap);
    m_regionRuns.clear();
    m_regionMap.deallocateArray();
    m_contourMap.deallocateArray();
    m_convL.deallocateArray();
    m_convU.deallocateArray();
    m_convV.deallocateArray();
    m_filtL.deallocateArray();
    m_filtU.deallocateArray();
    m_filtV.deallocateArray();
}

M_RSST::RSSTRegionCold* M_RSST::rsst_coldRegions() {
    if (m_pRegionCold == nullptr) {
        const long long regions = static_cast<long long>(m_sWidth) * m_sHeight;
        m_pRegionCold = static_cast<RSSTRegionCold*>(
            rsst_emallocSparse(rsst_byteCount(regions, sizeof(RSSTRegionCold))));
    }
    return m_pRegionCold;
}

int M_RSST::rsst_byteCount(long long count, std::size_t recordSize) {
    if (count > INT_MAX / static_cast<long long>(recordSize)) {
        ErrorMsg(kTooLarge);
    }
    if (count <= 0) {
        return 0;  // rsst_emalloc refuses it with its own message
    }
    return static_cast<int>(count * static_cast<long long>(recordSize));
}

// The limit on pixels is what the engine has always accepted (it kept its
// region records of 72 bytes in one block of an int byte count); every block
// of the present layout fits an int byte count for images within it.
bool M_RSST::byteCountsFit(int width, int height) {
    if (width <= 4 || height <= 4) {
        return true;  // only a warning, nothing is allocated
    }
    const long long w = width - width % 2;
    const long long h = height - height % 2;
    return w * h <= MAX_PIXELS;
}

static_assert(sizeof(M_RSST::RSSTRegion) == 32, "stage-1 region records are 32 bytes");
static_assert(sizeof(M_RSST::RSSTLink) == 20, "link records are 20 bytes");
static_assert(sizeof(M_RSST::RSSTHeapEntry) == 16, "heap entries are 16 bytes");
