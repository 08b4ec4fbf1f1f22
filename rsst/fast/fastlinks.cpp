#include "rsst/fast/fastlinks.h"

#include <algorithm>

#include "storage/runtime/threadpool.h"

namespace bptseg::fast {

namespace {

constexpr std::size_t kGroupGrain = 256;

bool cheaperLink(const FastLink& a, const FastLink& b) {
    if (a.m_dCost != b.m_dCost) {
        return a.m_dCost < b.m_dCost;
    }
    if (a.m_uiLow != b.m_uiLow) {
        return a.m_uiLow < b.m_uiLow;
    }
    return a.m_uiHigh < b.m_uiHigh;
}

}  // namespace

FastGroupLinks groupLinks(const FastPick* picks, FastGroups groups) {
    const unsigned int count = groups.m_uiGroups;
    const unsigned int* const starts = groups.m_puiStarts.get();
    const unsigned int* const members = groups.m_puiMembers.get();
    const unsigned int* const parent = groups.m_puiParent.get();
    FastGroupLinks out;
    out.m_uiGroups = count;
    out.m_puiStarts = allocateBigArray<unsigned int>(count + 1);
    for (unsigned int g = 0; g <= count; ++g) {
        out.m_puiStarts[g] = starts[g] - g;
    }
    const unsigned int total = out.m_puiStarts[count];
    out.m_pLinks = allocateBigArray<FastLink>(total > 0 ? total : 1);
    FastLink* const links = out.m_pLinks.get();
    parallelForRange(count, kGroupGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t g = begin; g < end; ++g) {
            FastLink* const first = links + out.m_puiStarts[g];
            FastLink* at = first;
            for (unsigned int i = starts[g]; i < starts[g + 1]; ++i) {
                const unsigned int r = members[i];
                const unsigned int to = parent[r];
                if (to != r) {
                    *at++ = FastLink{picks[r].m_dCost, std::min(r, to), std::max(r, to)};
                }
            }
            std::sort(first, at, cheaperLink);
        }
    });
    return out;
}

}  // namespace bptseg::fast
