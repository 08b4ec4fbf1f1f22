#include "rsst/fast/fastcontract.h"

#include <algorithm>

#include "storage/threadpool.h"

namespace bptseg::fast {

namespace {

constexpr std::size_t kGrain = 4096;

}  // namespace

FastGraph contractGraph(const FastGraph& graph, const unsigned int* rep) {
    const unsigned int regions = graph.m_uiRegions;
    const unsigned int* const offsets = graph.m_puiOffsets.get();
    const unsigned int* const neighbours = graph.m_puiNeighbours.get();

    // New numbers of the holders, then of every region.
    BigArray<unsigned int> label = allocateBigArray<unsigned int>(regions);
    unsigned int holders = 0;
    for (unsigned int r = 0; r < regions; ++r) {
        if (rep[r] == r) {
            label[r] = holders++;
        }
    }
    parallelForRange(regions, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t r = begin; r < end; ++r) {
            if (rep[r] != r) {
                label[r] = label[rep[r]];
            }
        }
    });

    // The members of each new region, ascending, and room for their lists.
    BigArray<unsigned int> memberStart = allocateBigArray<unsigned int>(holders + 1);
    BigArray<unsigned int> listStart = allocateBigArray<unsigned int>(holders + 1);
    for (unsigned int g = 0; g <= holders; ++g) {
        memberStart[g] = 0;
        listStart[g] = 0;
    }
    for (unsigned int r = 0; r < regions; ++r) {
        ++memberStart[label[r] + 1];
        listStart[label[r] + 1] += offsets[r + 1] - offsets[r];
    }
    for (unsigned int g = 0; g < holders; ++g) {
        memberStart[g + 1] += memberStart[g];
        listStart[g + 1] += listStart[g];
    }
    BigArray<unsigned int> members = allocateBigArray<unsigned int>(regions);
    {
        BigArray<unsigned int> fill = allocateBigArray<unsigned int>(holders);
        for (unsigned int g = 0; g < holders; ++g) {
            fill[g] = memberStart[g];
        }
        for (unsigned int r = 0; r < regions; ++r) {
            members[fill[label[r]]++] = r;
        }
    }

    FastGraph next;
    next.m_uiRegions = holders;
    next.m_pRegions = allocateBigArray<FastRegion>(holders);
    BigArray<unsigned int> lists = allocateBigArray<unsigned int>(graph.entries() > 0 ? graph.entries() : 1);
    BigArray<unsigned int> lengths = allocateBigArray<unsigned int>(holders + 1);
    parallelForRange(holders, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            unsigned int* const list = lists.get() + listStart[g];
            unsigned int length = 0;
            for (unsigned int i = memberStart[g]; i < memberStart[g + 1]; ++i) {
                const unsigned int r = members[i];
                if (rep[r] == r) {
                    next.m_pRegions[g] = graph.m_pRegions[r];
                }
                for (unsigned int k = offsets[r]; k < offsets[r + 1]; ++k) {
                    const unsigned int to = label[neighbours[k]];
                    if (to != g) {
                        list[length++] = to;
                    }
                }
            }
            std::sort(list, list + length);
            lengths[g] = static_cast<unsigned int>(std::unique(list, list + length) - list);
        }
    });

    next.m_puiOffsets = allocateBigArray<unsigned int>(holders + 1);
    unsigned int entries = 0;
    for (unsigned int g = 0; g < holders; ++g) {
        next.m_puiOffsets[g] = entries;
        entries += lengths[g];
    }
    next.m_puiOffsets[holders] = entries;
    next.m_puiNeighbours = allocateBigArray<unsigned int>(entries > 0 ? entries : 1);
    parallelForRange(holders, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            std::copy(lists.get() + listStart[g], lists.get() + listStart[g] + lengths[g],
                      next.m_puiNeighbours.get() + next.m_puiOffsets[g]);
        }
    });
    return next;
}

}  // namespace bptseg::fast
