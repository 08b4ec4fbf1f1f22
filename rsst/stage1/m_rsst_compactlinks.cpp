#include <cstdlib>
#include <initializer_list>
#include <memory>

#include "rsst/m_rsst.h"
#include "rsst/m_rsst_rows.h"
#include "storage/runtime/bigblock.h"

// After stage 1 a few hundred of the image's links are alive, spread over
// blocks of 72 bytes per pixel. Stage 2 gets them in blocks of their own:
// the link of heap slot k becomes link k, every live region's list keeps its
// live links in the same order (its dead ones are dropped: link maintenance
// skips them, and a dead link never names a live region other than the
// survivor, so the searches give the same answers without them), and the big
// blocks go back before stage 2 takes its own memory.
namespace {

struct ListHead {
    int region;
    unsigned node;
};

}  // namespace

void M_RSST::rsst_compactLinks() {
    const unsigned n = m_uiNumberOfLinks;
    RSSTHeapEntry* const oldHeap = m_pHeap;
    RSSTLink* const oldLinks = m_pLinks;

    // The live regions are the ends of the live links; their list heads are
    // kept before every head is cleared.
    std::unique_ptr<ListHead, BigBlockRelease> headBlock(static_cast<ListHead*>(
        rsst_emalloc(rsst_byteCount(2 * static_cast<long long>(n) + 1, sizeof(ListHead)))));
    ListHead* const heads = headBlock.get();
    unsigned count = 0;
    unsigned int* const marks = rsst_linkMarks();
    const unsigned int round = ++m_uiLinkMarkRound;
    for (unsigned k = 1; k <= n; ++k) {
        const RSSTLink& link = oldLinks[oldHeap[k].m_uiLink];
        for (const int r : {link.m_iRegion1, link.m_iRegion2}) {
            if (marks[r] != round) {
                marks[r] = round;
                heads[count++] = ListHead{r, m_pRegions[r].m_uiLinks};
            }
        }
    }

    std::unique_ptr<RSSTHeapEntry, BigBlockRelease> heapBlock(static_cast<RSSTHeapEntry*>(
        rsst_emalloc(rsst_byteCount(static_cast<long long>(n) + 1, sizeof(RSSTHeapEntry)))));
    RSSTLink* const links = static_cast<RSSTLink*>(
        rsst_emalloc(rsst_byteCount(static_cast<long long>(n) + 1, sizeof(RSSTLink))));
    RSSTHeapEntry* const heap = heapBlock.release();
    heap[0] = oldHeap[0];
    links[0] = oldLinks[0];
    for (unsigned k = 1; k <= n; ++k) {
        const RSSTLink& old = oldLinks[oldHeap[k].m_uiLink];
        heap[k] = RSSTHeapEntry{oldHeap[k].m_dCost, k};
        links[k] = RSSTLink{k, old.m_iRegion1, old.m_iRegion2, {0, 0}};
    }

    RSSTRegion* const regions = m_pRegions;
    const int width = m_sWidth;
    bptseg::forEngineRows(m_sHeight, [&](int y0, int y1) {
        for (int r = y0 * width; r < y1 * width; ++r) {
            regions[r].m_uiLinks = 0;
        }
    });
    // A live link's slot is its new number; the side of a node stays.
    for (unsigned h = 0; h < count; ++h) {
        const int region = heads[h].region;
        unsigned last = 0;
        for (unsigned node = heads[h].node; node != 0;) {
            const RSSTLink& old = oldLinks[rsst_nodeLink(node)];
            if (old.m_uiHeapIndex != 0) {
                const unsigned moved = rsst_linkNode(old.m_uiHeapIndex, node & 1);
                if (last == 0) {
                    regions[region].m_uiLinks = moved;
                } else {
                    links[rsst_nodeLink(last)].m_uiNext[last & 1] = moved;
                }
                last = moved;
            }
            node = old.m_uiNext[node & 1];
        }
    }

    releaseBigBlock(oldHeap);
    releaseBigBlock(oldLinks);
    m_pHeap = heap;
    m_pLinks = links;
}
