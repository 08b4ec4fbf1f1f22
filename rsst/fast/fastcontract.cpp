#include "rsst/fast/fastcontract.h"

#include <algorithm>
#include <vector>

#include "rsst/fast/fastbuckets.h"
#include "storage/runtime/threadpool.h"

namespace bptseg::fast {

namespace {

constexpr std::size_t kGrain = 4096;

// label[r] for every holder (rep[r] == r): the holders numbered in index
// order, chunk counts first, then every chunk on its own. Returns the count.
unsigned int numberHolders(const unsigned int* rep, unsigned int regions, unsigned int* label) {
    const std::vector<unsigned int> before =
        keptBeforeChunks(regions, kGrain, [rep](std::size_t r) { return rep[r] == r; });
    const std::size_t chunks = before.size() - 1;
    parallelFor(chunks, [&](int, std::size_t c) {
        unsigned int n = before[c];
        for (std::size_t r = poolChunkBegin(regions, kGrain, c);
             r < poolChunkBegin(regions, kGrain, c + 1); ++r) {
            if (rep[r] == r) {
                label[r] = n++;
            }
        }
    });
    return before[chunks];
}

}  // namespace

FastGraph contractGraph(FastGraph graph, BigArray<unsigned int> rep) {
    const unsigned int regions = graph.m_uiRegions;
    BigArray<unsigned int> label = allocateBigArray<unsigned int>(regions);
    const unsigned int holders = numberHolders(rep.get(), regions, label.get());

    FastGraph next;
    next.m_uiRegions = holders;
    next.m_pRegions = allocateBigArray<FastRegion>(holders);
    parallelForRange(regions, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            if (rep[r] == r) {
                next.m_pRegions[label[r]] = graph.m_pRegions[r];
            }
        }
    });
    graph.m_pRegions.reset();
    parallelForRange(regions, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            if (rep[r] != r) {
                label[r] = label[rep[r]];
            }
        }
    });
    rep.reset();

    // The members of each new region (their order does not matter: the lists
    // gathered from them are sorted).
    BigArray<unsigned int> memberStart = allocateBigArray<unsigned int>(holders + 1);
    BigArray<unsigned int> members = allocateBigArray<unsigned int>(regions);
    bucketItems(
        regions, holders, [&](unsigned int r) { return label[r]; }, memberStart.get(),
        members.get());

    // Each chunk of new regions gathers its lists on its own, sorted and
    // without repeats; then they are laid out one after another.
    const unsigned int* const offsets = graph.m_puiOffsets.get();
    const unsigned int* const neighbours = graph.m_puiNeighbours.get();
    const std::size_t chunks = poolChunkCount(holders, kGrain);
    std::vector<std::vector<unsigned int>> chunkLists(chunks);
    next.m_puiOffsets = allocateBigArray<unsigned int>(holders + 1);
    unsigned int* const lengths = next.m_puiOffsets.get();
    parallelFor(chunks, [&](int, std::size_t c) {
        std::vector<unsigned int>& out = chunkLists[c];
        const std::size_t first = poolChunkBegin(holders, kGrain, c);
        const std::size_t last = poolChunkBegin(holders, kGrain, c + 1);
        std::size_t bound = 0;
        for (unsigned int i = memberStart[first]; i < memberStart[last]; ++i) {
            bound += offsets[members[i] + 1] - offsets[members[i]];
        }
        out.reserve(bound);
        for (std::size_t g = first; g < last; ++g) {
            const std::size_t from = out.size();
            for (unsigned int i = memberStart[g]; i < memberStart[g + 1]; ++i) {
                const unsigned int r = members[i];
                for (unsigned int k = offsets[r]; k < offsets[r + 1]; ++k) {
                    const unsigned int to = label[neighbours[k]];
                    if (to != g) {
                        out.push_back(to);
                    }
                }
            }
            std::sort(out.begin() + static_cast<std::ptrdiff_t>(from), out.end());
            out.erase(std::unique(out.begin() + static_cast<std::ptrdiff_t>(from), out.end()),
                      out.end());
            lengths[g] = static_cast<unsigned int>(out.size() - from);
        }
        out.shrink_to_fit();
    });
    graph = FastGraph{};
    label.reset();
    members.reset();
    memberStart.reset();

    std::vector<std::size_t> chunkStart(chunks + 1, 0);
    for (std::size_t c = 0; c < chunks; ++c) {
        chunkStart[c + 1] = chunkStart[c] + chunkLists[c].size();
    }
    const unsigned int entries = exclusiveSums(lengths, holders);
    next.m_puiNeighbours = allocateBigArray<unsigned int>(entries > 0 ? entries : 1);
    parallelFor(chunks, [&](int, std::size_t c) {
        std::copy(chunkLists[c].begin(), chunkLists[c].end(),
                  next.m_puiNeighbours.get() + chunkStart[c]);
        std::vector<unsigned int>().swap(chunkLists[c]);
    });
    return next;
}

}  // namespace bptseg::fast
