#include <atomic>
#include <cstring>

#include "rsst/m_rsst.h"
#include "rsst/m_rsst_linkarena.h"
#include "rsst/m_rsst_rows.h"
#include "storage/bigblock.h"

// The link arrays of stage 1 live in one arena (layout in m_rsst_linkarena.h).
// A block that outgrows its capacity moves to the end of the arena, with the
// room it needs rounded up to a power of two; when the end is reached the
// blocks in use slide down over the ones given up (those of absorbed regions
// and the old places of moved ones), keeping their order.

using namespace rsst_arena;

namespace {

// Words beyond the fresh graph's blocks, per region, for the blocks that
// grow before the arena is compacted.
constexpr long long kSpareWordsPerRegion = 3;

}  // namespace

bool M_RSST::rsst_toLinkArrays() {
    const long long regions = static_cast<long long>(m_sWidth) * m_sHeight;
    if (m_pLinks == nullptr || regions <= 0 || m_uiNumberOfRegions != regions) {
        return false;
    }
    constexpr unsigned int kFirstBlockWords = kHeaderWords + (1u << kFirstCapacityLog2);
    const long long used = 1 + kFirstBlockWords * regions;
    const long long words = used + kSpareWordsPerRegion * regions;
    m_puiLinkArena =
        static_cast<unsigned int*>(rsst_emalloc(rsst_byteCount(words, sizeof(unsigned int))));
    m_uiLinkArenaWords = static_cast<unsigned int>(words);
    m_uiLinkArenaEnd = static_cast<unsigned int>(used);
    m_puiLinkArena[0] = kFreeBlock;

    // Region r's first block is at 1 + 6r. A list longer than that block (not
    // one of a graph of 4-adjacent pixels) gets its block afterwards.
    unsigned int* const arena = m_puiLinkArena;
    RSSTRegion* const records = m_pRegions;
    const RSSTLink* const links = m_pLinks;
    const int width = m_sWidth;
    std::atomic<bool> longLists{false};
    auto fill = [&](int region, unsigned int* entries, unsigned int length) {
        unsigned int i = length;
        for (unsigned node = records[region].m_uiLinks; node != 0;) {
            entries[--i] = rsst_nodeLink(node);
            node = links[rsst_nodeLink(node)].m_uiNext[node & 1];
        }
    };
    auto listLength = [&](int region) {
        unsigned int length = 0;
        for (unsigned node = records[region].m_uiLinks; node != 0; ++length) {
            node = links[rsst_nodeLink(node)].m_uiNext[node & 1];
        }
        return length;
    };
    rsstForRows(m_sHeight, [&](int y0, int y1) {
        for (int r = y0 * width; r < y1 * width; ++r) {
            const unsigned int block = 1 + kFirstBlockWords * static_cast<unsigned int>(r);
            const unsigned int length = listLength(r);
            if (length > (1u << kFirstCapacityLog2)) {
                arena[block] = kFreeBlock;
                arena[block + 1] = headerOf(0, kFirstCapacityLog2);
                longLists.store(true, std::memory_order_relaxed);
                continue;
            }
            arena[block] = static_cast<unsigned int>(r);
            arena[block + 1] = headerOf(length, kFirstCapacityLog2);
            fill(r, arena + block + kHeaderWords, length);
            records[r].m_uiLinks = block;
        }
    });
    if (longLists.load(std::memory_order_relaxed)) {
        for (unsigned int r = 0; r < regions; ++r) {
            if (m_puiLinkArena[1 + kFirstBlockWords * r] != kFreeBlock) {
                continue;
            }
            const unsigned int length = listLength(static_cast<int>(r));
            const unsigned int log2 = capacityLog2For(length);
            const unsigned int size = kHeaderWords + (1u << log2);
            // Every block before the end is in use or holds a list not yet
            // read, so the arena grows rather than compacts here.
            if (m_uiLinkArenaWords - m_uiLinkArenaEnd < size) {
                const long long grown =
                    static_cast<long long>(m_uiLinkArenaWords) + m_uiLinkArenaWords / 2 + size;
                unsigned int* larger = static_cast<unsigned int*>(
                    rsst_emalloc(rsst_byteCount(grown, sizeof(unsigned int))));
                std::memcpy(larger, m_puiLinkArena, m_uiLinkArenaEnd * sizeof(unsigned int));
                releaseBigBlock(m_puiLinkArena);
                m_puiLinkArena = larger;
                m_uiLinkArenaWords = static_cast<unsigned int>(grown);
            }
            const unsigned int block = m_uiLinkArenaEnd;
            m_puiLinkArena[block] = r;
            m_puiLinkArena[block + 1] = headerOf(length, log2);
            fill(static_cast<int>(r), m_puiLinkArena + block + kHeaderWords, length);
            records[r].m_uiLinks = block;
            m_uiLinkArenaEnd = block + size;
        }
    }
    return true;
}

// The node of a link in the list of one of its regions: side 0 belongs to
// m_iRegion1 (a link that moves to a survivor keeps the side of the region it
// replaces, and a dead link keeps both of its regions).
void M_RSST::rsst_toLinkLists() {
    const unsigned int* const arena = m_puiLinkArena;
    RSSTLink* const links = m_pLinks;
    for (unsigned int block = 1; block < m_uiLinkArenaEnd; block += blockWords(arena[block + 1])) {
        if (arena[block] == kFreeBlock) {
            continue;
        }
        const int region = static_cast<int>(arena[block]);
        const unsigned int length = lengthOf(arena[block + 1]);
        const unsigned int* const entries = arena + block + kHeaderWords;
        unsigned int next = 0;
        for (unsigned int i = 0; i < length; ++i) {
            RSSTLink& link = links[entries[i]];
            const unsigned int side = link.m_iRegion1 == region ? 0 : 1;
            link.m_uiNext[side] = next;
            next = rsst_linkNode(entries[i], side);
        }
        m_pRegions[region].m_uiLinks = next;
    }
    releaseBigBlock(m_puiLinkArena);
    m_puiLinkArena = nullptr;
    m_uiLinkArenaEnd = 0;
    m_uiLinkArenaWords = 0;
}

unsigned int* M_RSST::rsst_linkArrayRoom(int region, unsigned int need) {
    const unsigned int log2 = capacityLog2For(need);
    const unsigned int size = kHeaderWords + (1u << log2);
    if (m_uiLinkArenaWords - m_uiLinkArenaEnd < size) {
        rsst_compactLinkArena(size);
    }
    unsigned int* const arena = m_puiLinkArena;
    const unsigned int from = m_pRegions[region].m_uiLinks;
    const unsigned int to = m_uiLinkArenaEnd;
    const unsigned int length = lengthOf(arena[from + 1]);
    arena[to] = static_cast<unsigned int>(region);
    arena[to + 1] = headerOf(length, log2);
    std::memcpy(arena + to + kHeaderWords, arena + from + kHeaderWords,
                length * sizeof(unsigned int));
    arena[from] = kFreeBlock;
    m_pRegions[region].m_uiLinks = to;
    m_uiLinkArenaEnd = to + size;
    return arena + to + kHeaderWords;
}

// Leaves at least `need` words free at the end, growing the arena if sliding
// the blocks in use down does not.
void M_RSST::rsst_compactLinkArena(unsigned int need) {
    unsigned int* arena = m_puiLinkArena;
    unsigned int to = 1;
    for (unsigned int from = 1; from < m_uiLinkArenaEnd;) {
        const unsigned int header = arena[from + 1];
        const unsigned int size = blockWords(header);
        if (arena[from] != kFreeBlock) {
            if (to != from) {
                std::memmove(arena + to, arena + from,
                             (kHeaderWords + lengthOf(header)) * sizeof(unsigned int));
                m_pRegions[arena[to]].m_uiLinks = to;
            }
            to += size;
        }
        from += size;
    }
    m_uiLinkArenaEnd = to;
    if (m_uiLinkArenaWords - to < need) {
        const long long grown =
            static_cast<long long>(m_uiLinkArenaWords) + m_uiLinkArenaWords / 2 + need;
        unsigned int* larger =
            static_cast<unsigned int*>(rsst_emalloc(rsst_byteCount(grown, sizeof(unsigned int))));
        std::memcpy(larger, arena, to * sizeof(unsigned int));
        releaseBigBlock(arena);
        m_puiLinkArena = larger;
        m_uiLinkArenaWords = static_cast<unsigned int>(grown);
    }
}
