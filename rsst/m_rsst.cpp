#include "rsst/m_rsst.h"

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "storage/errormsg.h"
#include "storage/memoryerror.h"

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

void M_RSST::processFrame(S_CImageStorage& image, CBinaryTree& tree) {
    if (image.getWidth() <= 4 || image.getHeight() <= 4) {
        std::fprintf(stderr, "\nWARNING: %s", "\nInput image too small!");
        return;
    }
    // Refused before anything is allocated, so that a too large image leaves
    // the engine and the tree exactly as they were.
    if (!byteCountsFit(image.getWidth(), image.getHeight())) {
        ErrorMsg(kTooLarge);
    }

    convertInput2LUV(&image);
    setSizeDependentParameters();

    m_pTree = &tree;
    m_pfLinkCost = &M_RSST::linkCost_ColorAndSize;
    m_pfJointProperties = &M_RSST::jointProperties_ColorMean;
    tree.allocateTree(m_sWidth * m_sHeight);

    rsst_initRSST(m_pTree);
    merge_AvgColorAndSize(false, INITREGNUM);

    allocateLUVModels(static_cast<int>(m_uiNumberOfRegions));
    extractLUVModels();
    allocateContours(static_cast<int>(m_uiNumberOfRegions));
    extractContours();
    merge_ColorAndContour();
    deallocateLUVModels();
    deallocateContours();

    rsst_freeMemory();
}

void* M_RSST::rsst_emalloc(int n) {
    if (n <= 0) {
        ErrorMsg("M_RSST::rsst_emalloc(n) -> Wrong size: <= 0!");
    }
    void* block = std::malloc(static_cast<std::size_t>(n));
    if (block == nullptr) {
        MemoryErrorMsg("M_RSST::rsst_emalloc(n) -> memory allocation error.");
    }
    return block;
}

namespace {

template <class T>
void releaseBlock(T*& block) {
    std::free(block);
    block = nullptr;
}

}  // namespace

// The pointers are cleared after release: the destructor runs the same release,
// and a cleared pointer is what tells it that nothing is left to give back.
void M_RSST::rsst_freeMemory() {
    releaseBlock(m_piNextPixel);
    releaseBlock(m_pRegionEnds);
    releaseBlock(m_pRegions);
    releaseBlock(m_pRegionCold);
    releaseBlock(m_puiLinkMarks);
    releaseBlock(m_pLinks);
    releaseBlock(m_pHeap);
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
            rsst_emalloc(rsst_byteCount(regions, sizeof(RSSTRegionCold))));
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
