#include "storage/runtime/threadpool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "storage/runtime/platform.h"

namespace {

// One running parallelFor, on its caller's stack. The fields under "pool
// mutex" are only touched with the pool's mutex held.
struct PoolLoop {
    const PoolChunkFunction* f = nullptr;
    std::size_t chunks = 0;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};

    int helpersWanted = 0;  // pool mutex
    int helpersJoined = 0;  // pool mutex
    // Written with the pool mutex held; read without it by the caller while
    // it looks out for the end of the loop.
    std::atomic<int> helpersActive{0};
    std::condition_variable helpersDone;

    std::mutex errorMutex;
    std::size_t errorChunk = SIZE_MAX;
    std::exception_ptr error;
};

// Claims and runs chunks of `loop` until none is left or one has failed.
// Chunks are claimed in increasing order, so every chunk below a failing one
// has been claimed and runs to its end: the lowest failing chunk is the one a
// single thread would have met first.
void runChunks(PoolLoop& loop, int worker) {
    while (!loop.failed.load(std::memory_order_relaxed)) {
        const std::size_t chunk = loop.next.fetch_add(1, std::memory_order_relaxed);
        if (chunk >= loop.chunks) {
            return;
        }
        try {
            (*loop.f)(worker, chunk);
        } catch (...) {
            // Carried to the caller of parallelFor, which rethrows it.
            std::lock_guard<std::mutex> lock(loop.errorMutex);
            if (chunk < loop.errorChunk) {
                loop.errorChunk = chunk;
                loop.error = std::current_exception();
            }
            loop.failed.store(true, std::memory_order_relaxed);
        }
    }
}

class WorkerPool {
public:
    // Never destroyed: a loop still running on another thread while the
    // process exits keeps a valid pool; stop() only ends the helpers.
    static WorkerPool& instance() {
        static WorkerPool* pool = new WorkerPool();
        return *pool;
    }

    void run(PoolLoop& loop, int threads) {
        const int wanted = enqueue(loop, threads);
        runChunks(loop, 0);
        if (wanted > 0) {
            std::unique_lock<std::mutex> lock(m_mutex);
            const auto open = std::find(m_open.begin(), m_open.end(), &loop);
            if (open != m_open.end()) {
                m_open.erase(open);
                m_openLoops.store(m_open.size(), std::memory_order_relaxed);
            }
            // The helpers still at work are on their last chunks: the caller
            // looks out for them before it sleeps, since being woken would
            // cost it longer than most of those chunks take. Only a zero seen
            // with the mutex held means that no helper touches the loop
            // any more.
            if (loop.helpersActive.load(std::memory_order_relaxed) > 0) {
                lock.unlock();
                lookOutFor([&] { return loop.helpersActive.load(std::memory_order_relaxed) == 0; });
                lock.lock();
            }
            loop.helpersDone.wait(
                lock, [&] { return loop.helpersActive.load(std::memory_order_relaxed) == 0; });
        }
    }

    // Stops and joins every helper; later loops start new ones.
    void stop() {
        std::vector<std::thread> threads;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
            m_stopRequested.store(true, std::memory_order_relaxed);
            ++m_generation;
            threads.swap(m_threads);
        }
        m_wake.notify_all();
        for (std::thread& thread : threads) {
            if (thread.get_id() == std::this_thread::get_id()) {
                thread.detach();  // stopped from inside a chunk: it leaves after it
            } else {
                thread.join();
            }
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stopping = false;
        m_stopRequested.store(false, std::memory_order_relaxed);
    }

private:
    WorkerPool() = default;

    // Offers `loop` to up to threads - 1 helpers; returns how many it asked for.
    int enqueue(PoolLoop& loop, int threads) {
        const std::size_t useful = loop.chunks > 0 ? loop.chunks - 1 : 0;
        int wanted = static_cast<int>(std::min<std::size_t>(threads - 1, useful));
        if (wanted <= 0) {
            return 0;
        }
        int asleep = 0;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_stopping) {
                return 0;
            }
            startHelpers(wanted);
            wanted = std::min(wanted, static_cast<int>(m_threads.size()));
            if (wanted <= 0) {
                return 0;
            }
            loop.helpersWanted = wanted;
            m_open.push_back(&loop);
            m_openLoops.store(m_open.size(), std::memory_order_relaxed);
            asleep = m_asleep;
        }
        // Helpers that are still looking for work (see helperMain) find the
        // loop by themselves; only sleeping ones need waking, which costs
        // the caller a system call each and them the time to be scheduled.
        for (int i = 0; i < std::min(wanted, asleep); ++i) {
            m_wake.notify_one();
        }
        return wanted;
    }

    // With the mutex held: grows the pool to `count` helpers. If the system
    // refuses a thread, the pool keeps the helpers it has; the callers of the
    // loops do the rest of the work.
    void startHelpers(int count) {
        while (static_cast<int>(m_threads.size()) < count) {
            try {
                m_threads.emplace_back(
                    [this, generation = m_generation] { helperMain(generation); });
            } catch (const std::system_error&) {
                return;
            }
        }
    }

    // A helper that has finished its part of a loop looks out for the next
    // one for this long before it goes to sleep: the passes of one query
    // follow each other closely, and waking a sleeping thread takes longer
    // than most of them (tens of microseconds, more on a virtual machine).
    static constexpr auto kLookOut = std::chrono::microseconds(300);

    // Without the mutex: true once seen() holds, false after kLookOut without.
    template <class Seen>
    static bool lookOutFor(Seen seen) {
        const auto until = std::chrono::steady_clock::now() + kLookOut;
        for (int spins = 1;; ++spins) {
            if (seen()) {
                return true;
            }
            pauseBriefly();
            if (spins % 64 == 0 && std::chrono::steady_clock::now() >= until) {
                return false;
            }
        }
    }

    // True once a loop is open or the pool stops.
    bool lookOutForWork() const {
        return lookOutFor([this] {
            return m_openLoops.load(std::memory_order_relaxed) > 0 ||
                   m_stopRequested.load(std::memory_order_relaxed);
        });
    }

    static void pauseBriefly() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__)
        asm volatile("yield");
#endif
    }

    // `generation`: the pool's generation when the helper was started; it
    // leaves once a stop has begun a new one.
    void helperMain(std::uint64_t generation) {
        // Named so that thread dumps of the hosting process show whose it is.
        bptseg::platform::nameCurrentThread(kPoolThreadName);
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            if (!m_stopping && m_open.empty()) {
                lock.unlock();
                const bool found = lookOutForWork();
                lock.lock();
                if (!found || (!m_stopping && m_open.empty())) {
                    ++m_asleep;
                    m_wake.wait(lock, [&] {
                        return m_stopping || m_generation != generation || !m_open.empty();
                    });
                    --m_asleep;
                }
            }
            if (m_stopping || m_generation != generation) {
                return;
            }
            PoolLoop* loop = m_open.front();
            const int worker = ++loop->helpersJoined;
            ++loop->helpersActive;
            if (loop->helpersJoined == loop->helpersWanted) {
                m_open.pop_front();
                m_openLoops.store(m_open.size(), std::memory_order_relaxed);
            }
            lock.unlock();
            runChunks(*loop, worker);
            lock.lock();
            // The caller may return (and free the loop) once it sees 0; it
            // cannot before this thread releases the mutex.
            if (--loop->helpersActive == 0) {
                loop->helpersDone.notify_all();
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<PoolLoop*> m_open;  // loops that still take helpers
    std::vector<std::thread> m_threads;
    bool m_stopping = false;
    std::uint64_t m_generation = 0;  // counts the stops
    int m_asleep = 0;                // helpers waiting on m_wake
    // Mirrors of m_open.size() and m_stopping, written with the mutex held,
    // for the helpers that look out for work without it.
    std::atomic<std::size_t> m_openLoops{0};
    std::atomic<bool> m_stopRequested{false};
};

// 0 = not set: the default.
std::atomic<int> g_poolThreads{0};

// The cap of this thread's loops (PoolThreadCap).
thread_local int t_poolThreadCap = kPoolMaxThreads;

}  // namespace

int poolDefaultThreadCount() {
    static const int count = std::clamp(bptseg::platform::processorCount(), 1, kPoolMaxThreads);
    return count;
}

int poolThreadCount() {
    const int set = g_poolThreads.load(std::memory_order_relaxed);
    return std::min(set > 0 ? set : poolDefaultThreadCount(), t_poolThreadCap);
}

PoolThreadCap::PoolThreadCap(int threads) : m_previous(t_poolThreadCap) {
    t_poolThreadCap = std::clamp(threads, 1, m_previous);
}

PoolThreadCap::~PoolThreadCap() {
    t_poolThreadCap = m_previous;
}

void setPoolThreadCount(int threads) {
    g_poolThreads.store(threads < 1 ? 0 : std::min(threads, kPoolMaxThreads),
                        std::memory_order_relaxed);
}

void stopPool() {
    WorkerPool::instance().stop();
}

void parallelFor(std::size_t chunks, const PoolChunkFunction& f) {
    PoolLoop loop;
    loop.f = &f;
    loop.chunks = chunks;
    WorkerPool::instance().run(loop, poolThreadCount());
    if (loop.error) {
        std::rethrow_exception(loop.error);
    }
}
