#include "rsst/m_rsst.h"
#include "rsst/m_rsst_rows.h"

// The initial graph is written straight into the engine's blocks: every
// record of a pixel or a link depends only on its own position, so rows of
// the image can be filled independently. Only the heap is built in one pass,
// by the same insertions in the same order as link creation, so that it comes
// out the same whoever filled the rows.

namespace {

// Leaf of pixel (x, y) among the leaves appended in 2 x 2 block order.
inline int leafOf(int x, int y, int W) {
    return 4 * ((y / 2) * (W / 2) + (x / 2)) + 2 * (y % 2) + (x % 2);
}

// Link numbers: the horizontal links row by row first, then the vertical ones.
inline unsigned horizontalLink(int x, int y, int W) {
    return static_cast<unsigned>(y * (W - 1) + x + 1);
}
inline unsigned verticalLink(int x, int y, int W, int H) {
    return static_cast<unsigned>(H * (W - 1) + y * W + x + 1);
}

// One region per pixel, taken 2 x 2 block by 2 x 2 block so that the leaves of
// a block are neighbours in the tree's node array. With a null tree no leaf is
// made and the tree node stays unset.
void fillRegions(M_RSST& engine, CBinaryTree* tree) {
    const int W = engine.m_sWidth;
    const int H = engine.m_sHeight;
    const long long pixels = static_cast<long long>(W) * H;
    engine.m_uiNumberOfRegions = static_cast<unsigned int>(pixels);
    engine.m_pRegions = static_cast<M_RSST::RSSTRegion*>(
        engine.rsst_emalloc(M_RSST::rsst_byteCount(pixels, sizeof(M_RSST::RSSTRegion))));
    engine.m_pRegionEnds = static_cast<M_RSST::RSSTRegionEnds*>(
        engine.rsst_emalloc(M_RSST::rsst_byteCount(pixels, sizeof(M_RSST::RSSTRegionEnds))));
    double** filtL = engine.m_filtL.getPtr2Array();
    double** filtU = engine.m_filtU.getPtr2Array();
    double** filtV = engine.m_filtV.getPtr2Array();
    M_RSST::RSSTRegion* regions = engine.m_pRegions;
    M_RSST::RSSTRegionEnds* ends = engine.m_pRegionEnds;
    const int base = tree != nullptr ? tree->m_iNumberOfNodes : 0;
    STreeNode* nodes = tree != nullptr ? tree->m_pNodes : nullptr;

    bptseg::forEngineRows(H, engine.rsst_progressOf(bptseg::BuildPass::Regions),
                          [&](int y0, int y1) {
                              for (int y = y0; y < y1; ++y) {
                                  for (int x = 0; x < W; ++x) {
                                      const int p = y * W + x;
                                      M_RSST::RSSTRegion& r = regions[p];
                                      r.m_dL = filtL[x][y];
                                      r.m_dU = filtU[x][y];
                                      r.m_dV = filtV[x][y];
                                      r.m_uiSize = 1;
                                      r.m_uiLinks = 0;
                                      if (nodes != nullptr) {
                                          const int n = base + leafOf(x, y, W);
                                          STreeNode& leaf = nodes[n];
                                          leaf.m_iLeftChild = -1;
                                          leaf.m_iRightChild = -1;
                                          leaf.m_iParent = -1;
                                          leaf.m_iRow = x;
                                          leaf.m_iColumn = y;
                                          ends[p].m_iTreeNode = n;
                                      }
                                  }
                              }
                          });
    if (tree != nullptr) {
        tree->m_iNumberOfNodes = base + static_cast<int>(pixels);
        tree->m_iNumberOfLeaves = tree->m_iNumberOfNodes;
    }
}

}  // namespace

void M_RSST::rsst_initRSST(CBinaryTree* tree) {
    rsst_initGraph(tree);
    m_regionMap.allocateArray(m_sWidth, m_sHeight);
    m_contourMap.allocateArray(m_sWidth, m_sHeight);
}

// The build's graph: everything of rsst_initRSST but the two maps. The
// contour map is only read by the diagnostic writer (the tools that call it
// allocate it); the region map is first written by the contours of stage 2,
// which allocate it there, after the graph-sized link blocks have gone back.
void M_RSST::rsst_initGraph(CBinaryTree* tree) {
    rsst_initRegionsArray(tree);
    rsst_initLinks();
    rsst_initPL();
}

// The same without a tree: no leaves are made.
void M_RSST::rsst_initRSST() {
    rsst_initRSST(nullptr);
}

void M_RSST::rsst_initRegionsArray(CBinaryTree* tree) {
    fillRegions(*this, tree);
}

void M_RSST::rsst_initRegionsArray() {
    rsst_initRegionsArray(nullptr);
}

// Link k joins the regions of its two pixels, the earlier pixel first. Each
// region's list holds its links newest first: down, up, right, left (those
// that exist), which is the order pushing them at creation would give. The
// cost of link k is put into heap slot k before the heap is built: building
// it by sift-ups in creation order only ever writes slots below the one being
// inserted, so slot k still holds link k's own entry when k is inserted.
void M_RSST::rsst_initLinks() {
    const int W = m_sWidth;
    const int H = m_sHeight;
    const long long L = static_cast<long long>(H) * (W - 1) + static_cast<long long>(W) * (H - 1);
    m_pHeap =
        static_cast<RSSTHeapEntry*>(rsst_emalloc(rsst_byteCount(L + 1, sizeof(RSSTHeapEntry))));
    m_pLinks = static_cast<RSSTLink*>(rsst_emalloc(rsst_byteCount(L + 1, sizeof(RSSTLink))));
    rsst_linkMarks();

    // The sentinel in slot 0 is cheaper than any real link, so every upward
    // move of the heap stops at slot 1 without a bounds test.
    m_pHeap[0].m_dCost = -1.0;
    m_pHeap[0].m_uiLink = 0;
    m_pLinks[0] = RSSTLink{0, -1, -1, {0, 0}};

    RSSTRegion* const regions = m_pRegions;
    RSSTLink* const links = m_pLinks;
    RSSTHeapEntry* const heap = m_pHeap;
    const LinkCostFn cost = m_pfLinkCost;
    bptseg::forEngineRows(H, rsst_progressOf(bptseg::BuildPass::Links), [&](int y0, int y1) {
        for (int y = y0; y < y1; ++y) {
            for (int x = 0; x < W; ++x) {
                const int p = y * W + x;
                unsigned order[4];
                int count = 0;
                if (y < H - 1) {
                    order[count++] = rsst_linkNode(verticalLink(x, y, W, H), 0);
                }
                if (y > 0) {
                    order[count++] = rsst_linkNode(verticalLink(x, y - 1, W, H), 1);
                }
                if (x < W - 1) {
                    order[count++] = rsst_linkNode(horizontalLink(x, y, W), 0);
                }
                if (x > 0) {
                    order[count++] = rsst_linkNode(horizontalLink(x - 1, y, W), 1);
                }
                regions[p].m_uiLinks = order[0];
                for (int i = 0; i < count; ++i) {
                    const unsigned node = order[i];
                    links[rsst_nodeLink(node)].m_uiNext[node & 1] =
                        i + 1 < count ? order[i + 1] : 0;
                }
                if (x < W - 1) {
                    const unsigned k = horizontalLink(x, y, W);
                    links[k].m_iRegion1 = p;
                    links[k].m_iRegion2 = p + 1;
                    links[k].m_uiHeapIndex = k;
                    heap[k].m_dCost = (this->*cost)(&regions[p], &regions[p + 1]);
                    heap[k].m_uiLink = k;
                }
                if (y < H - 1) {
                    const unsigned k = verticalLink(x, y, W, H);
                    links[k].m_iRegion1 = p;
                    links[k].m_iRegion2 = p + W;
                    links[k].m_uiHeapIndex = k;
                    heap[k].m_dCost = (this->*cost)(&regions[p], &regions[p + W]);
                    heap[k].m_uiLink = k;
                }
            }
        }
    });

    const bptseg::PassProgress heapProgress = rsst_progressOf(bptseg::BuildPass::Heap);
    constexpr unsigned kInsertionsPerReport = 1u << 16;
    // An entry that is not cheaper than its parent stays where it is, with
    // the slot its link already names: the sift-up would only write both back.
    for (unsigned n = 1; n <= static_cast<unsigned>(L); ++n) {
        if (heap[n / 2].m_dCost > heap[n].m_dCost) {
            rsst_upHeapLPA(n);
        }
        if (n % kInsertionsPerReport == 0) {
            heapProgress.piecesDone(n, static_cast<double>(L));
        }
    }
    m_uiNumberOfLinks = static_cast<unsigned int>(L);
}

// Every pixel alone in its list: the region's own pixel, first and last.
void M_RSST::rsst_initPL() {
    const int W = m_sWidth;
    const int H = m_sHeight;
    const long long pixels = static_cast<long long>(W) * H;
    m_piNextPixel = static_cast<int*>(rsst_emalloc(rsst_byteCount(pixels, sizeof(int))));
    int* const next = m_piNextPixel;
    RSSTRegionEnds* const ends = m_pRegionEnds;
    bptseg::forEngineRows(H, rsst_progressOf(bptseg::BuildPass::PixelLists), [&](int y0, int y1) {
        for (int p = y0 * W; p < y1 * W; ++p) {
            next[p] = -1;
            ends[p].m_iLastPixel = p;
        }
    });
}
