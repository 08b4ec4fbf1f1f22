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

// The pointers are cleared after release: the destructor runs the same release,
// and a cleared pointer is what tells it that nothing is left to give back.
void M_RSST::rsst_freeMemory() {
    if (m_pPixels != nullptr) {
        std::free(m_pPixels);
        m_pPixels = nullptr;
    }
    if (m_pLinkNodes != nullptr) {
        std::free(m_pLinkNodes);
        m_pLinkNodes = nullptr;
    }
    if (m_pRegions != nullptr) {
        std::free(m_pRegions);
        m_pRegions = nullptr;
    }
    rsst_dropHeapCosts();
    if (m_puiLinkMarks != nullptr) {
        std::free(m_puiLinkMarks);
        m_puiLinkMarks = nullptr;
    }
    if (m_ppLPA != nullptr) {
        if (m_ppLPA[0] != nullptr) {
            std::free(m_ppLPA[0]);
        }
        std::free(m_ppLPA);
        m_ppLPA = nullptr;
    }
    m_regionMap.deallocateArray();
    m_contourMap.deallocateArray();
    m_convL.deallocateArray();
    m_convU.deallocateArray();
    m_convV.deallocateArray();
    m_filtL.deallocateArray();
    m_filtU.deallocateArray();
    m_filtV.deallocateArray();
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

// The five blocks of rsst_emalloc for the graph of a storage of these extents
// (each rounded down to even); the region records are the largest of them.
bool M_RSST::byteCountsFit(int width, int height) {
    if (width <= 4 || height <= 4) {
        return true;  // only a warning, nothing is allocated
    }
    const long long w = width - width % 2;
    const long long h = height - height % 2;
    const long long pixels = w * h;
    if (pixels > INT_MAX) {
        return false;  // keeps the link count below from leaving 64 bits
    }
    const long long links = h * (w - 1) + w * (h - 1);
    const long long counts[5][2] = {
        {pixels, static_cast<long long>(sizeof(RSSTRegion))},
        {links + 1, static_cast<long long>(sizeof(RSSTLink*))},
        {links + 1, static_cast<long long>(sizeof(RSSTLink))},
        {2 * links, static_cast<long long>(sizeof(RSSTLinkNode))},
        {pixels, static_cast<long long>(sizeof(RSSTPixel))},
    };
    for (const auto& c : counts) {
        if (c[0] > INT_MAX / c[1]) {
            return false;
        }
    }
    return true;
}
