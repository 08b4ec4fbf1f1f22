#include "rsst/fast/fastforest.h"

#include <atomic>

#include "storage/threadpool.h"

namespace bptseg::fast {

namespace {

constexpr std::size_t kGrain = 8192;
constexpr unsigned int kNone = ~0u;

// root[r] for every region by pointer jumping: each pass halves every path,
// so a forest of depth d takes about log2(d) passes, each on the pool.
BigArray<unsigned int> roots(const unsigned int* parent, unsigned int regions) {
    BigArray<unsigned int> from = allocateBigArray<unsigned int>(regions);
    BigArray<unsigned int> to = allocateBigArray<unsigned int>(regions);
    parallelForRange(regions, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            from[r] = parent[r];
        }
    });
    for (;;) {
        std::atomic<bool> moved{false};
        parallelForRange(regions, kGrain, [&](int, std::size_t begin, std::size_t end) {
            bool any = false;
            for (std::size_t r = begin; r < end; ++r) {
                const unsigned int up = from[from[r]];
                any = any || up != from[r];
                to[r] = up;
            }
            if (any) {
                moved.store(true, std::memory_order_relaxed);
            }
        });
        from.swap(to);
        if (!moved.load(std::memory_order_relaxed)) {
            return from;
        }
    }
}

}  // namespace

FastGroups pointerForest(const FastPick* picks, unsigned int regions, double limit) {
    FastGroups groups;
    groups.m_puiParent = allocateBigArray<unsigned int>(regions);
    unsigned int* const parent = groups.m_puiParent.get();
    parallelForRange(regions, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            const unsigned int to = picks[r].m_uiTo;
            const bool qualifies = picks[r].m_dCost <= limit;
            const bool pairRoot = picks[to].m_uiTo == r && r < to;
            parent[r] = qualifies && !pairRoot ? to : static_cast<unsigned int>(r);
        }
    });
    const BigArray<unsigned int> root = roots(parent, regions);

    // Members counted by root, then placed in ascending order (a counting
    // sort); a root heads a group when something points to it.
    BigArray<unsigned int> slot = allocateBigArray<unsigned int>(regions);
    for (unsigned int r = 0; r < regions; ++r) {
        slot[r] = 0;
    }
    for (unsigned int r = 0; r < regions; ++r) {
        if (parent[r] != r) {
            ++slot[root[r]];
        }
    }
    unsigned int count = 0;
    unsigned int members = 0;
    for (unsigned int r = 0; r < regions; ++r) {
        if (slot[r] != 0) {
            ++count;
            const unsigned int size = slot[r] + 1;
            slot[r] = members;
            members += size;
        } else {
            slot[r] = kNone;
        }
    }
    groups.m_uiGroups = count;
    groups.m_puiMembers = allocateBigArray<unsigned int>(members > 0 ? members : 1);
    groups.m_puiStarts = allocateBigArray<unsigned int>(count + 1);
    unsigned int g = 0;
    for (unsigned int r = 0; r < regions; ++r) {
        const unsigned int top = root[r];
        if (slot[top] == kNone) {
            continue;
        }
        if (top == r) {
            groups.m_puiStarts[g++] = slot[r];
        }
    }
    groups.m_puiStarts[count] = members;
    for (unsigned int r = 0; r < regions; ++r) {
        const unsigned int top = root[r];
        if (slot[top] != kNone) {
            groups.m_puiMembers[slot[top]++] = r;
        }
    }
    return groups;
}

}  // namespace bptseg::fast
