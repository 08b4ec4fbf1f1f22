#ifndef BPTSEG_STORAGE_RUNTIME_THREADPOOL_H
#define BPTSEG_STORAGE_RUNTIME_THREADPOOL_H

#include <cstddef>
#include <functional>

// The library's one pool of worker threads, shared by every segmenter of the
// process, for the passes whose result does not depend on the order in which
// their pieces run.
//
// parallelFor(chunks, f) calls f(worker, chunk) once for every chunk in
// [0, chunks) and returns when all calls have returned. The calling thread
// takes part (it is worker 0; helpers are 1 .. poolThreadCount() - 1, always
// below kPoolMaxThreads, so per-worker scratch can be sized statically).
// Chunks are claimed in increasing order. With one thread the caller runs
// chunk 0, 1, 2, ... itself: the same code, no separate path. Callers choose
// chunk boundaries from the data size only (poolChunkCount/poolChunkBegin),
// never from the thread count, and combine per-chunk results in chunk order,
// so every thread count gives the same bits.
//
// Exceptions: a chunk that throws stops the claiming of further chunks; once
// every running chunk has returned, parallelFor rethrows the exception of the
// lowest-numbered chunk that threw - the one a single thread would have met
// first. No thread is left behind by a failing loop.
//
// Threads: helpers are started on first need (at most kPoolMaxThreads - 1 in
// the process, however many segmenters run at once) and sleep between loops.
// stopPool() stops and joins them; the library's unload hook calls it, before
// the system unloads the library. Nothing joins them later: a static
// destructor runs while the system holds its loader lock, which on Windows an
// exiting thread needs too, so joining there would never return. At process
// exit the sleeping helpers simply end with the process.
// Loops from several threads at once share the helpers; a loop started from
// inside a chunk (nesting) is run by the thread that starts it, with whatever
// helpers are idle. A caller only ever waits for chunks that are running, so
// neither concurrent nor nested use can deadlock.

// The name every helper thread carries.
constexpr const char* kPoolThreadName = "bptseg-pool";

// Upper bound of the thread count, the caller included.
constexpr int kPoolMaxThreads = 8;

// The default thread count: the processors this process may run on, at most
// kPoolMaxThreads.
int poolDefaultThreadCount();

// Threads a loop started now may use (the caller included), 1..kPoolMaxThreads.
int poolThreadCount();

// Sets the thread count for loops started from now on; values above
// kPoolMaxThreads use kPoolMaxThreads, values below 1 restore the default.
// 1 runs every loop on its caller alone.
void setPoolThreadCount(int threads);

// While it lives, the loops started by the thread that made it use at most
// `threads` threads (the caller included; other threads' loops are not
// affected). For work so small that the helpers would spend longer pulling
// its cache lines over from the caller's core than the caller takes to do
// it alone. Caps nest: the smallest one holds.
class PoolThreadCap {
public:
    explicit PoolThreadCap(int threads);
    ~PoolThreadCap();
    PoolThreadCap(const PoolThreadCap&) = delete;
    PoolThreadCap& operator=(const PoolThreadCap&) = delete;

private:
    int m_previous;
};

// Stops and joins every helper; a loop started later starts helpers afresh.
// For when no loop runs (the unload hook): a loop still running is finished
// by its caller, with the helpers that already joined it.
void stopPool();

// f(worker, chunk) for chunk 0 .. chunks - 1; see above.
using PoolChunkFunction = std::function<void(int worker, std::size_t chunk)>;
void parallelFor(std::size_t chunks, const PoolChunkFunction& f);

// Splitting n items into chunks of `grain` items (the last one shorter):
// the number of chunks and where chunk c begins (poolChunkBegin(n, grain, c + 1)
// is where it ends).
inline std::size_t poolChunkCount(std::size_t n, std::size_t grain) {
    return (n + grain - 1) / grain;
}
inline std::size_t poolChunkBegin(std::size_t n, std::size_t grain, std::size_t chunk) {
    const std::size_t begin = chunk * grain;
    return begin < n ? begin : n;
}

// parallelFor over [0, n) in chunks of `grain` items: f(worker, begin, end).
template <class RangeFunction>
void parallelForRange(std::size_t n, std::size_t grain, RangeFunction&& f) {
    parallelFor(poolChunkCount(n, grain), [&](int worker, std::size_t chunk) {
        f(worker, poolChunkBegin(n, grain, chunk), poolChunkBegin(n, grain, chunk + 1));
    });
}

#endif
