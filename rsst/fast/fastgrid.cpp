#include "rsst/fast/fastgrid.h"

#include "rsst/m_rsst.h"
#include "rsst/m_rsst_rows.h"
#include "tree/blocklayout.h"

namespace bptseg::fast {

namespace {

// Entries of the neighbour lists before row y: the first and the last row
// have 3W - 2 neighbours in all, the others 4W - 2.
unsigned int rowStart(int y, int W) {
    if (y == 0) {
        return 0;
    }
    return static_cast<unsigned int>(3 * W - 2) + static_cast<unsigned int>(y - 1) * (4 * W - 2);
}

}  // namespace

FastGraph gridGraph(M_RSST& engine, CBinaryTree& tree) {
    const int W = engine.m_sWidth;
    const int H = engine.m_sHeight;
    const unsigned int n = static_cast<unsigned int>(W) * static_cast<unsigned int>(H);
    engine.m_uiNumberOfRegions = n;
    engine.m_pRegions = static_cast<M_RSST::RSSTRegion*>(
        engine.rsst_emallocSparse(M_RSST::rsst_byteCount(n, sizeof(M_RSST::RSSTRegion))));
    engine.m_pRegionEnds = static_cast<M_RSST::RSSTRegionEnds*>(
        engine.rsst_emallocSparse(M_RSST::rsst_byteCount(n, sizeof(M_RSST::RSSTRegionEnds))));
    engine.m_piNextPixel =
        static_cast<int*>(engine.rsst_emalloc(M_RSST::rsst_byteCount(n, sizeof(int))));

    FastGraph graph;
    graph.m_uiRegions = n;
    graph.m_pRegions = allocateBigArray<FastRegion>(n);
    graph.m_puiOffsets = allocateBigArray<unsigned int>(n + 1);
    // Every horizontal and vertical pair of pixels, once from each side.
    const unsigned int entries =
        2 * (static_cast<unsigned int>(H) * (W - 1) + static_cast<unsigned int>(W) * (H - 1));
    graph.m_puiNeighbours = allocateBigArray<unsigned int>(entries);

    double** filtL = engine.m_filtL.getPtr2Array();
    double** filtU = engine.m_filtU.getPtr2Array();
    double** filtV = engine.m_filtV.getPtr2Array();
    const BlockLayout layout{W / 2};
    STreeNode* const nodes = tree.m_pNodes;
    const int base = tree.m_iNumberOfNodes;
    FastRegion* const regions = graph.m_pRegions.get();
    unsigned int* const offsets = graph.m_puiOffsets.get();
    unsigned int* const neighbours = graph.m_puiNeighbours.get();
    int* const next = engine.m_piNextPixel;
    bptseg::forEngineRows(
        H, engine.rsst_progressOf(bptseg::BuildPass::Regions), [&](int y0, int y1) {
            for (int y = y0; y < y1; ++y) {
                unsigned int at = rowStart(y, W);
                for (int x = 0; x < W; ++x) {
                    const int p = y * W + x;
                    const int leaf = base + layout.leafOf(x, y);
                    STreeNode& node = nodes[leaf];
                    node.m_iLeftChild = -1;
                    node.m_iRightChild = -1;
                    node.m_iParent = -1;
                    node.m_iRow = x;
                    node.m_iColumn = y;
                    regions[p] = FastRegion{filtL[x][y], filtU[x][y], filtV[x][y], 1, p, p, leaf};
                    next[p] = -1;
                    offsets[p] = at;
                    if (y > 0) {
                        neighbours[at++] = static_cast<unsigned int>(p - W);
                    }
                    if (x > 0) {
                        neighbours[at++] = static_cast<unsigned int>(p - 1);
                    }
                    if (x < W - 1) {
                        neighbours[at++] = static_cast<unsigned int>(p + 1);
                    }
                    if (y < H - 1) {
                        neighbours[at++] = static_cast<unsigned int>(p + W);
                    }
                }
            }
        });
    offsets[n] = entries;
    tree.m_iNumberOfNodes = base + static_cast<int>(n);
    tree.m_iNumberOfLeaves = tree.m_iNumberOfNodes;
    return graph;
}

}  // namespace bptseg::fast
