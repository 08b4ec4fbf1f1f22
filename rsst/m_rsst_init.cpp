#include "rsst/m_rsst.h"

namespace {

// One region per pixel, taken 2 x 2 block by 2 x 2 block so that the leaves of
// a block are neighbours in the tree's node array. With a null tree no leaf is
// made and m_iTreeNode stays unset.
void fillRegions(M_RSST& engine, CBinaryTree* tree) {
    const int W = engine.m_sWidth;
    const int H = engine.m_sHeight;
    engine.m_uiNumberOfRegions = static_cast<unsigned int>(W * H);
    engine.m_pRegions = static_cast<M_RSST::RSSTRegion*>(engine.rsst_emalloc(
        M_RSST::rsst_byteCount(static_cast<long long>(W) * H, sizeof(M_RSST::RSSTRegion))));
    double** filtL = engine.m_filtL.getPtr2Array();
    double** filtU = engine.m_filtU.getPtr2Array();
    double** filtV = engine.m_filtV.getPtr2Array();
    M_RSST::RSSTRegion* regions = engine.m_pRegions;

    for (int y = 0; y < H - 1; y += 2) {
        for (int x = 0; x < W - 1; x += 2) {
            const int block[4][2] = {{x, y}, {x + 1, y}, {x, y + 1}, {x + 1, y + 1}};
            for (const auto& p : block) {
                M_RSST::RSSTRegion& r = regions[p[1] * W + p[0]];
                r.m_pLinks = nullptr;
                r.m_uiSize = 1;
            }
            for (const auto& p : block) {
                const int px = p[0];
                const int py = p[1];
                M_RSST::RSSTRegion& r = regions[py * W + px];
                r.m_dL = filtL[px][py];
                r.m_dU = filtU[px][py];
                r.m_dV = filtV[px][py];
                if (tree != nullptr) {
                    const int n = tree->m_iNumberOfNodes;
                    STreeNode& leaf = tree->m_pNodes[n];
                    leaf.m_iLeftChild = -1;
                    leaf.m_iRightChild = -1;
                    leaf.m_iParent = -1;
                    leaf.m_iRow = px;
                    leaf.m_iColumn = py;
                    tree->m_iNumberOfNodes = n + 1;
                    r.m_iTreeNode = n;
                }
            }
        }
    }
    if (tree != nullptr) {
        tree->m_iNumberOfLeaves = tree->m_iNumberOfNodes;
    }
}

}  // namespace

void M_RSST::rsst_initRSST(CBinaryTree* tree) {
    rsst_initRegionsArray(tree);
    rsst_initLinks();
    rsst_initPL();
    m_regionMap.allocateArray(m_sWidth, m_sHeight);
    m_contourMap.allocateArray(m_sWidth, m_sHeight);
}

void M_RSST::rsst_initRSST() {
    rsst_initRegionsArray();
    rsst_initLinks();
    rsst_initPL();
    m_regionMap.allocateArray(m_sWidth, m_sHeight);
    m_contourMap.allocateArray(m_sWidth, m_sHeight);
}

void M_RSST::rsst_initRegionsArray(CBinaryTree* tree) {
    fillRegions(*this, tree);
}

void M_RSST::rsst_initRegionsArray() {
    fillRegions(*this, nullptr);
}

void M_RSST::rsst_initLinks() {
    const int W = m_sWidth;
    const int H = m_sHeight;
    const long long L = static_cast<long long>(H) * (W - 1) + static_cast<long long>(W) * (H - 1);
    m_uiNumberOfLinks = static_cast<unsigned int>(L);

    m_ppLPA = static_cast<RSSTLink**>(rsst_emalloc(rsst_byteCount(L + 1, sizeof(RSSTLink*))));
    // Cleared first, so that a failure of the next block leaves nothing for
    // rsst_freeMemory to mistake for the record block.
    m_ppLPA[0] = nullptr;
    RSSTLink* records =
        static_cast<RSSTLink*>(rsst_emalloc(rsst_byteCount(L + 1, sizeof(RSSTLink))));
    m_ppLPA[0] = records;

    // The sentinel in slot 0 is cheaper than any real link, so every upward
    // move of the heap stops at slot 1 without a bounds test.
    records[0].m_uiHeapIndex = 0;
    records[0].m_dCost = -1.0;
    records[0].m_iRegion1 = -1;
    records[0].m_iRegion2 = -1;
    for (long long i = 1; i <= L; ++i) {
        m_ppLPA[i] = &records[i];
    }

    m_pLinkNodes =
        static_cast<RSSTLinkNode*>(rsst_emalloc(rsst_byteCount(2 * L, sizeof(RSSTLinkNode))));
    m_uiNumberOfLinks = 0;
    rsst_linkMarks();

    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W - 1; ++x) {
            rsst_setLink(y * W + x, y * W + x + 1);
        }
    }
    for (int y = 0; y < H - 1; ++y) {
        for (int x = 0; x < W; ++x) {
            rsst_setLink(y * W + x, (y + 1) * W + x);
        }
    }
}

void M_RSST::rsst_initPL() {
    const int W = m_sWidth;
    const int H = m_sHeight;
    m_pPixels = static_cast<RSSTPixel*>(
        rsst_emalloc(rsst_byteCount(static_cast<long long>(W) * H, sizeof(RSSTPixel))));
    RSSTPixel* pixels = m_pPixels;
    RSSTRegion* regions = m_pRegions;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int p = y * W + x;
            pixels[p].m_iPixel = p;
            pixels[p].m_pNext = nullptr;
            regions[p].m_pFirstPixel = &pixels[p];
            regions[p].m_pLastPixel = &pixels[p];
        }
    }
}
