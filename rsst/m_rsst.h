#ifndef BPTSEG_RSST_M_RSST_H
#define BPTSEG_RSST_M_RSST_H

#include <cstddef>
#include <cstdio>
#include <memory>

#include "rsst/buildmode.h"
#include "rsst/fast/fastgraph.h"
#include "rsst/rsst_observer.h"
#include "rsst/stage2/cluvcolormodel.h"
#include "rsst/stage2/regionruns.h"
#include "storage/runtime/buildcontrol.h"
#include "storage/s_cimagestorage.h"
#include "storage/t_array.h"
#include "tree/cbinarytree.h"

// Number of regions at which stage 1 stops and the most that stage 2 accepts.
constexpr unsigned int INITREGNUM = 100;

// Recursive Shortest Spanning Tree region merging. Every pixel starts as a
// region and a tree leaf; the cheapest link between 4-adjacent regions is
// merged again and again, each merge appending a node to the tree. Stage 1
// (colour and size) runs down to INITREGNUM regions, stage 2 (evidence fusion
// of colour, shape and shared boundary) down to one.
//
// Pixel index p = y * m_sWidth + x; region p is the region that started as
// pixel p. Members are public: the stages, the tuning tools and the tests all
// work on the same state.
class M_RSST {
public:
    // The merging state is held in index-based records sized to what the
    // merge loops touch, so that a stage-1 merge reads few cache lines:
    //
    // - RSSTRegion (one per pixel, by region number): mean colour, size and
    //   the head of the link list; 32 bytes.
    // - RSSTRegionEnds (one per pixel): last pixel of the pixel list and the
    //   tree node standing for the region. A region's pixel list always
    //   starts with its own pixel (region p started as pixel p and survives
    //   every merge it wins with its list head unchanged); m_piNextPixel[p]
    //   is the pixel after p, -1 at the end.
    // - RSSTLink (one per link, 1..L; record 0 is the sentinel): heap slot
    //   (0 = dead), both regions, and both of its list nodes. List node
    //   2k + s is side s of link k (side 0 in the list of m_iRegion1 at the
    //   link's creation, side 1 in that of m_iRegion2); node 0 ends a list.
    // - RSSTHeapEntry (slots 0..L): the binary min-heap of {cost, link}; slot 0
    //   is the sentinel of cost -1.0. A live link's cost is the cost of its
    //   heap entry.
    // - RSSTRegionCold: what only stage 2 and the tuning tools read (colour
    //   model, contour record, link count), taken when stage 2 starts.
    struct RSSTRegion {
        double m_dL;
        double m_dU;
        double m_dV;
        unsigned int m_uiSize;   // 0 for a moment while a pass marks the region visited
        unsigned int m_uiLinks;  // first node of the link list, 0 = none
    };

    struct RSSTRegionEnds {
        int m_iLastPixel;
        int m_iTreeNode;
    };

    struct RSSTRegionCold {
        int m_iLUVModel;
        int m_iContour;
        int m_iNumberOfLinks;
    };

    struct RSSTLink {
        unsigned int m_uiHeapIndex;  // slot in the heap, 0 = dead
        int m_iRegion1;              // survives the merge
        int m_iRegion2;              // is absorbed
        unsigned int m_uiNext[2];    // next node after side 0 / side 1 of this link
    };

    struct RSSTHeapEntry {
        double m_dCost;
        unsigned int m_uiLink;
    };

    static constexpr unsigned int rsst_nodeLink(unsigned int node) { return node >> 1; }
    static constexpr unsigned int rsst_linkNode(unsigned int link, unsigned int side) {
        return 2 * link + side;
    }

    static constexpr int CONTOUR_SLOTS = 5001;
    static constexpr unsigned int CONTOUR_MAX_PIXELS = 5000;

    struct RSSTContour {
        unsigned int m_uiNumberOfPixels;
        float m_fLength;
        float m_fInnerLength;
        int m_iRegion;
        int m_iX[CONTOUR_SLOTS];
        int m_iY[CONTOUR_SLOTS];
        float m_fCurvature[CONTOUR_SLOTS];
        float m_fLengthWeight[CONTOUR_SLOTS];
        int m_iMaxX;
        int m_iMaxY;
    };

    using LinkCostFn = double (M_RSST::*)(RSSTRegion*, RSSTRegion*);
    using JointPropertiesFn = void (M_RSST::*)(RSSTRegion*, RSSTRegion*);

    M_RSST();
    ~M_RSST();
    M_RSST(const M_RSST&) = delete;
    M_RSST& operator=(const M_RSST&) = delete;

    // Driver and memory (m_rsst.cpp). The observer, if any, watches this one
    // call (see RsstObserver); the control, if any, follows its progress and
    // can stop it (BuildStopped). Without either the build is the same.
    void processFrame(S_CImageStorage& image, CBinaryTree& tree, RsstObserver* observer = nullptr,
                      bptseg::BuildControl* control = nullptr);
    void* rsst_emalloc(int n);
    // The same for a block of which passes write only scattered entries (a
    // table by region number filled for the regions left after stage 1):
    // zeroed, on small pages, so that only the pages written become resident.
    void* rsst_emallocSparse(int n);
    void rsst_freeMemory();
    // Whether a storage of these extents is within the supported size: at
    // most MAX_PIXELS pixels after the cut to even extents, which keeps every
    // per-image byte count within the allocator's int counts. processFrame
    // refuses images beyond it.
    static bool byteCountsFit(int width, int height);
    static constexpr long long MAX_PIXELS = 29826161;
    // Bytes of `count` records of `recordSize` bytes as the allocator's int
    // count, computed in 64 bits; a count beyond the int range is refused.
    static int rsst_byteCount(long long count, std::size_t recordSize);

    // Conversion and parameters (m_rsst_luv.cpp). convertInput2LUV fills the
    // converted and the working planes; the build itself fills only the
    // working planes (keepConverted false), the only ones it reads.
    void convertInput2LUV(S_CImageStorage* image);
    void rsst_convertInput(S_CImageStorage* image, bool keepConverted);
    void setSizeDependentParameters();

    // Initial region graph (m_rsst_init.cpp).
    void rsst_initRSST(CBinaryTree* tree);
    void rsst_initGraph(CBinaryTree* tree);
    void rsst_initRSST();
    void rsst_initRegionsArray(CBinaryTree* tree);
    void rsst_initRegionsArray();
    void rsst_initLinks();
    void rsst_initPL();

    // Link heap and link maintenance (m_rsst_heap.cpp).
    unsigned rsst_upHeapLPA(unsigned k);
    unsigned rsst_reheapLPA(unsigned k);
    void rsst_setLink(int region1, int region2);
    void rsst_updateLinks(int absorbed, int survivor);
    // Phase 2 of rsst_updateLinks: drops the dead links from the survivor's
    // list and gives every live one its cost(link), repairing the heap.
    template <class Cost>
    void rsst_refreshLinks(RSSTRegion& survivor, Cost cost);
    void rsst_recalculateCosts();
    // The same for the expensive costs of stage 2, which are computed on the
    // pool before the sifts (m_rsst_costsahead.cpp): the same heap.
    void rsst_costLinks(const unsigned int* links, std::size_t count, double* costs);
    void rsst_recalculateCostsAhead();

    // Stage 1 (m_rsst_stage1.cpp). It reaches a checkpoint of the build once
    // its merges have walked kStage1NodesPerCheckpoint more nodes of link
    // lists (m_ullLinksWalked): half a millisecond to a millisecond of work
    // whatever the content, where a fixed number of merges took a millisecond on
    // photographs and whole seconds where one region absorbs a flat area
    // pixel by pixel, each merge walking its long boundary.
    static constexpr unsigned long long kStage1NodesPerCheckpoint = 8192;
    void merge_AvgColorAndSize(bool recalculate, unsigned int regions);
    double linkCost_ColorAndSize(RSSTRegion* r1, RSSTRegion* r2);
    // Ward's criterion: the increase of the sum of squared colour errors that
    // the merge would cause. Equal colours cost 0 whatever the sizes; at equal
    // colour distance small regions are cheaper to merge than large ones.
    // Inline, so that the link maintenance of stage 1 computes it in place.
    static double colourAndSizeCost(const RSSTRegion& r1, const RSSTRegion& r2) {
        const double m = r1.m_uiSize;
        const double n = r2.m_uiSize;
        const double dL = r1.m_dL - r2.m_dL;
        const double dU = r1.m_dU - r2.m_dU;
        const double dV = r1.m_dV - r2.m_dV;
        return ((dL * dL + dU * dU) + dV * dV) * ((m * n) / (m + n));
    }
    void jointProperties_ColorMean(RSSTRegion* absorbed, RSSTRegion* survivor);

    // Colour models (m_rsst_luvmodels.cpp, cluvcolormodel.cpp).
    int allocateLUVModels(int n);
    void extractLUVModels();
    int deallocateLUVModels();

    // Contours (m_rsst_contours.cpp). same[k] tells whether the neighbour of
    // direction code k counts as the same region.
    int allocateContours(int n);
    void extractContours();
    int deallocateContours();
    float localBoundaryLength(int x, int y, const bool same[8]);
    float localCurvature(int x, int y);
    int checkPixelCLW(int& x, int& y, int& dir, unsigned int label);
    int checkPixelACLW(int& x, int& y, int& dir, unsigned int label);
    int checkPixelCLW(int& x, int& y, int& dir, unsigned int label1, unsigned int label2);
    int checkPixelACLW(int& x, int& y, int& dir, unsigned int label1, unsigned int label2);

    // Merge-stage statistics (m_rsst_stats.cpp).
    double calcAvgColVariat(double fraction);
    double calcAvgContrast(double fraction);

    // Stage 2 (m_rsst_stage2.cpp, m_rsst_tbm.cpp, m_rsst_joint.cpp).
    void merge_ColorAndContour();
    double linkCost_TBM(RSSTRegion* first, RSSTRegion* second);
    void jointProperties_ColortAndContour(RSSTRegion* absorbed, RSSTRegion* survivor);

    // Smoothing of the working planes (m_rsst_blur.cpp).
    void gaussianBlur();

    // Offline tuning tools (tuning/).
    void writeContours();
    int writeColorShades();
    void writeRegionShades(FILE* file, CLUVColorModel* model, int rows);
    int saveUCHARTableAsImage(unsigned int** table, int width, int height, const char* path);
    int saveTableAsImage(unsigned int** table, int width, int height, const char* path);
    void extractLinkNumbers();
    double calcMedianContrast(double fraction);
    double calcPSNR(double fraction);
    int findOptimalNumberOfReg3();
    int findOptimalNumberOfReg4();
    void addSeparator(const char* path);
    void calcStat(const char* inPath, const char* outPath);
    void findOptimumMapping();

    short m_sHeight = 0;
    short m_sWidth = 0;
    unsigned int m_uiNumberOfLinks = 0;
    unsigned int m_uiNumberOfRegions;
    RSSTRegion* m_pRegions = nullptr;
    RSSTHeapEntry* m_pHeap = nullptr;
    RSSTLink* m_pLinks = nullptr;
    RSSTRegionEnds* m_pRegionEnds = nullptr;
    int* m_piNextPixel = nullptr;
    RSSTRegionCold* m_pRegionCold = nullptr;
    LinkCostFn m_pfLinkCost;
    JointPropertiesFn m_pfJointProperties;
    RSSTContour* m_pContours = nullptr;
    CLUVColorModel* m_pLUVModels = nullptr;
    T_Array<int> m_regionMap;
    T_Array<unsigned int> m_contourMap;
    T_Array<double> m_convL;
    T_Array<double> m_convU;
    T_Array<double> m_convV;
    T_Array<double> m_filtL;
    T_Array<double> m_filtU;
    T_Array<double> m_filtV;
    CBinaryTree* m_pTree;
    float m_tbmParams[3][4];
    int m_iNumberOfContours = 0;
    int m_iNumberOfLUVModels = 0;
    double m_dStatMinCost[INITREGNUM + 1];
    double m_dStatSizeRatio[INITREGNUM + 1];
    double m_dStatColVariat[INITREGNUM + 1];
    double m_dStatContrast[INITREGNUM + 1];
    unsigned int m_uiImageSize;
    unsigned int m_uiContourWindow;

    // Engine-internal working memory, not part of the state that other code
    // reads. One mark per region for the passes that must meet each region
    // once: rsst_updateLinks (rsst/stage1/m_rsst_heap.cpp), where the regions
    // linked to the survivor carry the number of the current update, and
    // bptseg::ColourVariation::start (rsst/stage2/), for the linked regions.
    unsigned int* m_puiLinkMarks = nullptr;
    unsigned int m_uiLinkMarkRound = 0;
    unsigned int* rsst_linkMarks();
    // Stage 1's look-ahead (rsst/stage1/m_rsst_lookahead.h and .cpp): while one merge runs, the
    // records of the merge most likely to come next are fetched, so that
    // their cache misses overlap this merge's work instead of starting the
    // next one. A hint only: nothing is written, and a wrong guess costs a
    // few fetches. The guess is the cheaper child of the heap's root; it was
    // the next merge for 88 % of the merges of a 1 MP photograph.
    struct RSSTMergeGuess {
        unsigned int m_uiLink = 0;           // 0: no guess (outside stage 1)
        unsigned int m_uiNodes[2] = {0, 0};  // walks along its regions' link lists
    };
    RSSTMergeGuess m_guess;
    // At the start of a merge: the guess, and its link record.
    void rsst_guessNextMerge();
    // Once that record has arrived: its regions and their ends.
    void rsst_fetchGuessedRegions();
    // Once those have arrived: the first link of each region's list, its tree
    // node and last pixel, which the merge writes; the list walks start, but
    // not along the list of the current merge's survivor, whose records this
    // merge has just read.
    void rsst_fetchGuessedLists(int survivor);
    // One node further along each list (one call per link the current merge
    // refreshes): the record reached last has arrived by now, so its heap
    // entry with the parent's and the children's, and its regions, which the
    // guessed merge's searches and refreshes read, are fetched, and the
    // record after it.
    inline void rsst_advanceGuessedLists();
    inline void rsst_dropGuess();
    // The stage-2 fields of every region, taken at their first use (sparse:
    // only the records of the regions left after stage 1 are written).
    RSSTRegionCold* rsst_coldRegions();
    // The pixels of every contour record's region as runs of the region map,
    // collected by extractContours and kept by the relabelling of stage 2;
    // released with the contour records.
    RegionRuns m_regionRuns;

    // Views of the state for the passes over regions, the tools and tests.
    int rsst_nextPixel(int pixel) const { return m_piNextPixel[pixel]; }
    int rsst_treeNode(int region) const { return m_pRegionEnds[region].m_iTreeNode; }
    // The link in heap slot k (1..m_uiNumberOfLinks) and the cost of a live link.
    const RSSTLink& rsst_heapLink(unsigned int k) const { return m_pLinks[m_pHeap[k].m_uiLink]; }
    double rsst_linkCost(unsigned int link) const {
        return m_pHeap[m_pLinks[link].m_uiHeapIndex].m_dCost;
    }

    // The merge step of both stages (m_rsst_merge.cpp): the survivor takes the
    // absorbed region's properties (through m_pfJointProperties), size and
    // pixels, a tree node is appended for the union, and the links are
    // maintained.
    void rsst_mergeRegions(int absorbed, int survivor);
    // Moves the live links into blocks of their own, numbered by heap slot,
    // and releases the graph-sized link and heap blocks (after stage 1;
    // m_rsst_compactlinks.cpp). Every later operation gives the same results.
    void rsst_compactLinks();

    // The merge loops call this after every merge: it counts the merges of
    // the current build (the one count of merges that observers and
    // checkpoints read) and tells the observer every bptseg::kMergeReportInterval.
    void rsst_countMerge() {
        if (++m_uiMergesDone % bptseg::kMergeReportInterval == 0 && m_pObserver != nullptr) {
            rsst_reportMerges();
        }
    }
    void rsst_reportMerges();
    unsigned int m_uiMergesDone = 0;
    // The nodes of link lists walked by the refreshes of the survivors' links
    // in the current build (the dead ones they unlink included): the work of
    // the merges, which stage 1's checkpoints and progress follow. The other
    // walks of a merge (the search of the survivor's list, the fetches ahead,
    // the absorbed list) are of the same lists, so the count is in proportion
    // to the merge's time.
    unsigned long long m_ullLinksWalked = 0;
    RsstObserver* m_pObserver = nullptr;  // set by processFrame for its own duration
    // Which stage 1 processFrame runs (set by the caller before the build);
    // the fast one keeps its graph here from the graph phase to stage 1.
    bptseg::BuildMode m_eBuildMode = bptseg::BuildMode::Exact;
    std::unique_ptr<bptseg::fast::FastGraph> m_pFastGraph;
    // merge_AvgColorAndSize without progress reports: for the fast build's
    // last merges, which would count from the start of stage 1 again.
    void rsst_mergeUnreported(unsigned int regions);
    // The progress of one pass of the running build: nothing outside
    // processFrame, or in a build without a control.
    bptseg::PassProgress rsst_progressOf(bptseg::BuildPass pass) const {
        return {m_pControl, pass};
    }

private:
    // The build's control, set by processFrame for its own duration.
    bptseg::BuildControl* m_pControl = nullptr;

    // The phases of processFrame, in order (m_rsst.cpp).
    void phaseLuv(S_CImageStorage& image);
    void phaseGraph(CBinaryTree& tree);
    void phaseStage1();
    void phaseModels();
    void phaseContours();
    void phaseStage2();
    void phaseRelease();
    template <class Step>
    void runPhase(bptseg::BuildPhase phase, Step&& step);
};

#endif
