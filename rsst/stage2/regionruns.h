#ifndef BPTSEG_RSST_STAGE2_REGIONRUNS_H
#define BPTSEG_RSST_STAGE2_REGIONRUNS_H

#include <cstddef>
#include <vector>

#include "storage/runtime/threadpool.h"

// The pixels of the regions of stage 2 as runs along the lines of the region
// map (map[x][y0 .. y1 - 1], the map's contiguous direction; see the
// convention in storage/s_cimagestorage.h), one list
// of runs per contour record. A merge of stage 2 relabels every pixel of the
// absorbed region; walking its pixel list touches one scattered map entry
// per pixel, which makes the relabelling of a region of millions of pixels
// cost about a second. Over its runs the same pixels are filled line piece by
// line piece, and those of a large region are shared out on the pool.
// Every run holds pixels of exactly one region and every pixel lies in one
// run, so the map comes out the same as with the pixel-list walk for any
// number of threads.
class RegionRuns {
public:
    struct Run {
        int x;
        int y0;
        int y1;  // one past the last y
    };

    // From a finished map of width x height in which recordOf(value) is the
    // record of the region holding `value` (0 .. records - 1). Each record's
    // runs come in scan order, x-major, as the scans of the contours visit
    // its pixels. Replaces whatever was collected before. If some value has
    // no record (recordOf gives `records` or more), nothing is kept: the
    // pixel lists stay the only description of the regions.
    template <class RecordOf>
    void collect(int* const* map, int width, int height, std::size_t records, RecordOf recordOf);

    // Whether runs were collected (and not cleared since).
    bool ready() const { return !m_records.empty(); }
    // Whether, in addition, no record has taken another's runs yet: every
    // record's runs are then still in scan order.
    bool inScanOrder() const { return ready() && !m_bJoined; }
    std::size_t records() const { return m_records.size(); }
    void clear();

    // Writes `label` over every pixel of record `from` and hands its runs to
    // record `to`, after its own.
    void relabel(int* const* map, std::size_t from, std::size_t to, int label);

    const std::vector<Run>& runsOf(std::size_t record) const { return m_records[record]; }

private:
    struct TaggedRun {
        std::size_t record;
        Run run;
    };
    void distribute(const std::vector<std::vector<TaggedRun>>& chunks, std::size_t records);

    std::vector<std::vector<Run>> m_records;
    bool m_bJoined = false;
};

// Lines of the map per chunk of the collecting scan.
constexpr std::size_t kRegionRunsScanLines = 32;
// Pixels that one thread relabels before the pool is worth waking, and about
// the pixels of one chunk of a larger region.
constexpr std::size_t kRegionRunsChunkPixels = std::size_t{1} << 16;

template <class RecordOf>
void RegionRuns::collect(int* const* map, int width, int height, std::size_t records,
                         RecordOf recordOf) {
    clear();
    const std::size_t lines = width > 0 ? static_cast<std::size_t>(width) : 0;
    std::vector<std::vector<TaggedRun>> chunks(poolChunkCount(lines, kRegionRunsScanLines));
    parallelForRange(lines, kRegionRunsScanLines, [&](int, std::size_t begin, std::size_t end) {
        std::vector<TaggedRun>& found = chunks[begin / kRegionRunsScanLines];
        for (std::size_t line = begin; line < end; ++line) {
            const int x = static_cast<int>(line);
            const int* values = map[x];
            for (int y = 0; y < height;) {
                const int value = values[y];
                int y1 = y + 1;
                while (y1 < height && values[y1] == value) {
                    ++y1;
                }
                found.push_back(TaggedRun{recordOf(value), Run{x, y, y1}});
                y = y1;
            }
        }
    });
    distribute(chunks, records);
}

#endif
