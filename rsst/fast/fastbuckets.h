#ifndef BPTSEG_RSST_FAST_FASTBUCKETS_H
#define BPTSEG_RSST_FAST_FASTBUCKETS_H

#include <cstddef>
#include <cstring>
#include <vector>

#include "storage/runtime/threadpool.h"

namespace bptseg::fast {

constexpr unsigned int kNoBucket = ~0u;

// Turns values[0 .. count - 1] into their running sums in place, each entry
// the sum of those before it, and puts the total into values[count]; returns
// the total. Gives a list of lengths the starts of their runs.
inline unsigned int exclusiveSums(unsigned int* values, unsigned int count) {
    unsigned int total = 0;
    for (unsigned int i = 0; i < count; ++i) {
        const unsigned int length = values[i];
        values[i] = total;
        total += length;
    }
    values[count] = total;
    return total;
}

// For the chunks of `grain` items of 0 .. n - 1 (boundaries that depend on n
// only), how many items of the chunks before chunk c satisfy keep(i), counted
// on the pool; the last of the chunks + 1 entries is the total. A chunk that
// then numbers its kept items in order from its entry numbers them all in
// index order, whatever the thread count.
template <class Keep>
std::vector<unsigned int> keptBeforeChunks(std::size_t n, std::size_t grain, Keep keep) {
    const std::size_t chunks = poolChunkCount(n, grain);
    std::vector<unsigned int> before(chunks + 1, 0);
    parallelFor(chunks, [&](int, std::size_t c) {
        unsigned int kept = 0;
        for (std::size_t i = poolChunkBegin(n, grain, c); i < poolChunkBegin(n, grain, c + 1);
             ++i) {
            kept += keep(i) ? 1 : 0;
        }
        before[c + 1] = kept;
    });
    for (std::size_t c = 0; c < chunks; ++c) {
        before[c + 1] += before[c];
    }
    return before;
}

// Sorts the items 0 .. n - 1 into buckets on the pool (a counting sort):
// starts[b] .. starts[b + 1] - 1 of `items` hold the items whose key(i) is b,
// in an order that depends on the threads (callers order what they take
// from a bucket themselves); items of key kNoBucket are left out. starts has
// buckets + 1 entries and is the same for every thread count. Runs of equal
// keys are counted and placed as one, so that a bucket of millions of items
// (a flat image's one region) costs no contention.
template <class Key>
void bucketItems(unsigned int n, unsigned int buckets, Key key, unsigned int* starts,
                 unsigned int* items) {
    constexpr std::size_t kGrain = 8192;
    parallelForRange(buckets + 1, kGrain, [&](int, std::size_t begin, std::size_t end) {
        for (std::size_t b = begin; b < end; ++b) {
            starts[b] = 0;
        }
    });
    // Runs of one key within a chunk: (key, first item, length) to `visit`.
    const auto forRuns = [&](auto visit) {
        parallelForRange(n, kGrain, [&](int, std::size_t begin, std::size_t end) {
            std::size_t i = begin;
            while (i < end) {
                const unsigned int k = key(static_cast<unsigned int>(i));
                std::size_t j = i + 1;
                while (j < end && key(static_cast<unsigned int>(j)) == k) {
                    ++j;
                }
                if (k != kNoBucket) {
                    visit(k, static_cast<unsigned int>(i), static_cast<unsigned int>(j - i));
                }
                i = j;
            }
        });
    };
    // Counts into starts[b + 1], then their running sums in place (by chunks).
    forRuns([&](unsigned int k, unsigned int, unsigned int length) {
        __atomic_fetch_add(&starts[k + 1], length, __ATOMIC_RELAXED);
    });
    const std::size_t chunks = poolChunkCount(buckets + 1, kGrain);
    std::vector<unsigned int> chunkSum(chunks + 1, 0);
    parallelFor(chunks, [&](int, std::size_t c) {
        unsigned int sum = 0;
        for (std::size_t b = poolChunkBegin(buckets + 1, kGrain, c);
             b < poolChunkBegin(buckets + 1, kGrain, c + 1); ++b) {
            sum += starts[b];
        }
        chunkSum[c + 1] = sum;
    });
    for (std::size_t c = 0; c < chunks; ++c) {
        chunkSum[c + 1] += chunkSum[c];
    }
    parallelFor(chunks, [&](int, std::size_t c) {
        unsigned int sum = chunkSum[c];
        for (std::size_t b = poolChunkBegin(buckets + 1, kGrain, c);
             b < poolChunkBegin(buckets + 1, kGrain, c + 1); ++b) {
            sum += starts[b];
            starts[b] = sum;
        }
    });
    // starts[b] is where bucket b starts; as its cursor it moves on to where
    // b ends, the start of b + 1, and the starts are shifted back after.
    forRuns([&](unsigned int k, unsigned int first, unsigned int length) {
        const unsigned int at = __atomic_fetch_add(&starts[k], length, __ATOMIC_RELAXED);
        for (unsigned int i = 0; i < length; ++i) {
            items[at + i] = first + i;
        }
    });
    std::memmove(starts + 1, starts, static_cast<std::size_t>(buckets) * sizeof(unsigned int));
    starts[0] = 0;
}

}  // namespace bptseg::fast

#endif
