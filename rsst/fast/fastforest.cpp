#include "rsst/fast/fastforest.h"

#include <atomic>
#include <vector>

#include "rsst/fast/fastbuckets.h"

#include "storage/runtime/threadpool.h"

namespace bptseg::fast {

namespace {

constexpr std::size_t kGrain = 8192;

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

    // The members by root; a root heads a group when something points to it
    // (then it is its own member too).
    BigArray<unsigned int> starts = allocateBigArray<unsigned int>(regions + 1);
    BigArray<unsigned int> placed = allocateBigArray<unsigned int>(regions);
    bucketItems(
        regions, regions, [&](unsigned int r) { return parent[r] != r ? root[r] : kNoBucket; },
        starts.get(), placed.get());
    // Groups, numbered in root order: the roots with members, by chunks.
    const std::vector<unsigned int> before = keptBeforeChunks(
        regions, kGrain, [&starts](std::size_t r) { return starts[r + 1] != starts[r]; });
    const std::size_t chunks = before.size() - 1;
    const unsigned int count = before[chunks];
    groups.m_uiGroups = count;
    groups.m_puiStarts = allocateBigArray<unsigned int>(count + 1);
    const unsigned int pointing = starts[regions];
    groups.m_puiMembers =
        allocateBigArray<unsigned int>(pointing + count > 0 ? pointing + count : 1);
    // Group g lists its root, then the regions pointing into its tree.
    parallelFor(chunks, [&](int, std::size_t c) {
        unsigned int g = before[c];
        for (std::size_t r = poolChunkBegin(regions, kGrain, c);
             r < poolChunkBegin(regions, kGrain, c + 1); ++r) {
            if (starts[r + 1] == starts[r]) {
                continue;
            }
            unsigned int at = starts[r] + g;
            groups.m_puiStarts[g] = at;
            groups.m_puiMembers[at++] = static_cast<unsigned int>(r);
            for (unsigned int i = starts[r]; i < starts[r + 1]; ++i) {
                groups.m_puiMembers[at++] = placed[i];
            }
            ++g;
        }
    });
    groups.m_puiStarts[count] = pointing + count;
    return groups;
}

}  // namespace bptseg::fast
