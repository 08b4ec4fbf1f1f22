#include "rsst/stage2/regionruns.h"

#include <algorithm>

void RegionRuns::clear() {
    m_records.clear();
    m_records.shrink_to_fit();
    m_bJoined = false;
}

// The chunks hold their runs in scan order and are taken in chunk order, so
// every record receives its runs in scan order.
void RegionRuns::distribute(const std::vector<std::vector<TaggedRun>>& chunks,
                            std::size_t records) {
    std::vector<std::size_t> counts(records, 0);
    for (const std::vector<TaggedRun>& chunk : chunks) {
        for (const TaggedRun& tagged : chunk) {
            if (tagged.record >= records) {
                return;  // a value without a record: keep nothing
            }
            ++counts[tagged.record];
        }
    }
    m_records.resize(records);
    for (std::size_t r = 0; r < records; ++r) {
        m_records[r].reserve(counts[r]);
    }
    for (const std::vector<TaggedRun>& chunk : chunks) {
        for (const TaggedRun& tagged : chunk) {
            m_records[tagged.record].push_back(tagged.run);
        }
    }
}

void RegionRuns::relabel(int* const* map, std::size_t from, std::size_t to, int label) {
    std::vector<Run>& runs = m_records[from];
    std::size_t pixels = 0;
    for (const Run& run : runs) {
        pixels += static_cast<std::size_t>(run.y1 - run.y0);
    }
    auto fill = [&](std::size_t begin, std::size_t end) {
        for (std::size_t i = begin; i < end; ++i) {
            const Run& run = runs[i];
            std::fill(map[run.x] + run.y0, map[run.x] + run.y1, label);
        }
    };
    if (pixels <= kRegionRunsChunkPixels) {
        fill(0, runs.size());
    } else {
        // Chunks of runs holding about kRegionRunsChunkPixels pixels on average;
        // whatever the split, every pixel receives the same label.
        const std::size_t grain =
            std::max<std::size_t>(1, runs.size() * kRegionRunsChunkPixels / pixels);
        parallelForRange(runs.size(), grain,
                         [&](int, std::size_t begin, std::size_t end) { fill(begin, end); });
    }
    if (from != to) {
        m_bJoined = true;
        std::vector<Run>& kept = m_records[to];
        kept.insert(kept.end(), runs.begin(), runs.end());
        std::vector<Run>().swap(runs);
    }
}
