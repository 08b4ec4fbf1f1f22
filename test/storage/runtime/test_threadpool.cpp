#include "storage/runtime/threadpool.h"

#include <dirent.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "messages.h"

namespace {

// Every test leaves the process-wide thread count as it found it.
class ThreadPool : public ::testing::Test {
protected:
    void TearDown() override { setPoolThreadCount(0); }
};

const int kThreadCounts[] = {1, 2, 3, 8};

// Helper threads of the pool in this process, from /proc.
int poolThreads() {
    DIR* dir = opendir("/proc/self/task");
    if (dir == nullptr) {
        return -1;
    }
    int count = 0;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') {
            continue;
        }
        std::ifstream comm(std::string("/proc/self/task/") + entry->d_name + "/comm");
        std::string name;
        std::getline(comm, name);
        count += name == kPoolThreadName ? 1 : 0;
    }
    closedir(dir);
    return count;
}

TEST_F(ThreadPool, ThreadCountIsClampedAndZeroRestoresTheDefault) {
    const int byDefault = poolDefaultThreadCount();
    EXPECT_GE(byDefault, 1);
    EXPECT_LE(byDefault, kPoolMaxThreads);
    EXPECT_EQ(poolThreadCount(), byDefault);
    const int cases[][2] = {{1, 1},    {3, 3},         {8, 8},         {9, 8},
                            {1000, 8}, {0, byDefault}, {-5, byDefault}};
    for (const auto& c : cases) {
        setPoolThreadCount(c[0]);
        EXPECT_EQ(poolThreadCount(), c[1]) << "set " << c[0];
    }
}

// A cap holds for the loops of the thread that made it, the smallest of
// nested caps wins, and each ends with its scope; other threads keep the
// process-wide count.
TEST_F(ThreadPool, ACapHoldsForItsThreadAndScopeOnly) {
    setPoolThreadCount(8);
    {
        const PoolThreadCap outer(3);
        EXPECT_EQ(poolThreadCount(), 3);
        {
            const PoolThreadCap wider(6);
            EXPECT_EQ(poolThreadCount(), 3);
            const PoolThreadCap inner(1);
            EXPECT_EQ(poolThreadCount(), 1);
            std::atomic<bool> onlyTheCaller{true};
            parallelFor(64, [&](int worker, std::size_t) {
                if (worker != 0) {
                    onlyTheCaller = false;
                }
            });
            EXPECT_TRUE(onlyTheCaller);
        }
        EXPECT_EQ(poolThreadCount(), 3);
        int elsewhere = 0;
        std::thread([&elsewhere] { elsewhere = poolThreadCount(); }).join();
        EXPECT_EQ(elsewhere, 8);
        setPoolThreadCount(2);
        EXPECT_EQ(poolThreadCount(), 2);
    }
    EXPECT_EQ(poolThreadCount(), 2);
}

TEST_F(ThreadPool, EveryChunkRunsOnceOnAValidWorker) {
    const std::size_t chunkCounts[] = {0, 1, 2, 7, 1000};
    for (int threads : kThreadCounts) {
        setPoolThreadCount(threads);
        for (std::size_t chunks : chunkCounts) {
            std::vector<std::atomic<int>> runs(chunks);
            std::atomic<bool> badWorker{false};
            parallelFor(chunks, [&](int worker, std::size_t chunk) {
                if (worker < 0 || worker >= threads) {
                    badWorker = true;
                }
                runs[chunk].fetch_add(1);
            });
            EXPECT_FALSE(badWorker) << threads << " threads";
            for (std::size_t c = 0; c < chunks; ++c) {
                EXPECT_EQ(runs[c].load(), 1)
                    << "chunk " << c << " of " << chunks << ", " << threads << " threads";
            }
        }
    }
}

// A floating sum over per-chunk partial sums combined in chunk order is the
// same bit pattern for every thread count; per-worker scratch indexed by the
// worker id is never shared by two chunks running at once.
TEST_F(ThreadPool, ChunkOrderedCombinationGivesTheSameBitsForEveryThreadCount) {
    const std::size_t n = 200003;
    const std::size_t grain = 4096;
    std::vector<double> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        values[i] = std::sin(static_cast<double>(i)) * 1e-3 + 1.0 / (1.0 + i);
    }
    std::vector<unsigned long long> bits;
    for (int threads : kThreadCounts) {
        setPoolThreadCount(threads);
        std::vector<double> partial(poolChunkCount(n, grain));
        std::atomic<bool> inUse[kPoolMaxThreads] = {};
        std::atomic<bool> shared{false};
        parallelForRange(n, grain, [&](int worker, std::size_t begin, std::size_t end) {
            if (inUse[worker].exchange(true)) {
                shared = true;
            }
            double sum = 0.0;
            for (std::size_t i = begin; i < end; ++i) {
                sum += values[i];
            }
            partial[begin / grain] = sum;
            inUse[worker] = false;
        });
        EXPECT_FALSE(shared) << threads << " threads";
        double total = 0.0;
        for (double p : partial) {
            total += p;
        }
        unsigned long long b;
        std::memcpy(&b, &total, sizeof b);
        bits.push_back(b);
    }
    for (std::size_t i = 1; i < bits.size(); ++i) {
        EXPECT_EQ(bits[i], bits[0]) << kThreadCounts[i] << " threads";
    }
}

TEST_F(ThreadPool, RangeChunksCoverTheItemsInOrder) {
    EXPECT_EQ(poolChunkCount(0, 10), 0u);
    EXPECT_EQ(poolChunkCount(10, 10), 1u);
    EXPECT_EQ(poolChunkCount(11, 10), 2u);
    std::vector<int> seen(25, 0);
    parallelForRange(25, 10, [&](int, std::size_t begin, std::size_t end) {
        EXPECT_EQ(begin % 10, 0u);
        EXPECT_EQ(end, std::min<std::size_t>(begin + 10, 25));
        for (std::size_t i = begin; i < end; ++i) {
            ++seen[i];
        }
    });
    EXPECT_EQ(seen, std::vector<int>(25, 1));
}

// The caller gets the exception of the lowest failing chunk, as a single
// thread would; with one thread no chunk after it runs; the pool stays usable.
TEST_F(ThreadPool, TheLowestFailingChunksExceptionReachesTheCaller) {
    for (int threads : kThreadCounts) {
        setPoolThreadCount(threads);
        std::vector<std::atomic<int>> runs(64);
        const std::string message = messageOf([&] {
            parallelFor(64, [&](int, std::size_t chunk) {
                runs[chunk].fetch_add(1);
                if (chunk == 9) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                    throw std::runtime_error("chunk 9");
                }
                if (chunk == 12) {
                    throw std::runtime_error("chunk 12");
                }
            });
        });
        EXPECT_EQ(message, "chunk 9") << threads << " threads";
        for (std::size_t c = 0; c <= 9; ++c) {
            EXPECT_EQ(runs[c].load(), 1) << "chunk " << c << ", " << threads << " threads";
        }
        if (threads == 1) {
            for (std::size_t c = 10; c < 64; ++c) {
                EXPECT_EQ(runs[c].load(), 0) << "chunk " << c;
            }
        }
        std::atomic<int> after{0};
        parallelFor(100, [&](int, std::size_t) { after.fetch_add(1); });
        EXPECT_EQ(after.load(), 100);
    }
}

TEST_F(ThreadPool, ANestedLoopsExceptionPassesThroughTheOuterLoop) {
    setPoolThreadCount(8);
    const std::string message = messageOf([] {
        parallelFor(4, [](int, std::size_t outer) {
            parallelFor(8, [outer](int, std::size_t inner) {
                if (outer == 2 && inner == 3) {
                    throw std::runtime_error("inner");
                }
            });
        });
    });
    EXPECT_EQ(message, "inner");
}

// Several callers at once (segmenters of a batch), each with nested loops,
// all finish, and the process never holds more than the pool's helpers.
TEST_F(ThreadPool, ConcurrentAndNestedCallersShareTheHelpers) {
    setPoolThreadCount(8);
    const int callers = 6;
    std::vector<long long> totals(callers, 0);
    std::atomic<int> most{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < callers; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                std::vector<long long> partial(16, 0);
                parallelFor(16, [&](int, std::size_t outer) {
                    std::vector<long long> inner(8, 0);
                    parallelFor(8, [&](int, std::size_t i) {
                        inner[i] = static_cast<long long>(outer * 8 + i);
                    });
                    for (long long v : inner) {
                        partial[outer] += v;
                    }
                    const int now = poolThreads();
                    int seen = most.load();
                    while (now > seen && !most.compare_exchange_weak(seen, now)) {
                    }
                });
                for (long long v : partial) {
                    totals[t] += v;
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    for (int t = 0; t < callers; ++t) {
        EXPECT_EQ(totals[t], 30LL * (127 * 128 / 2)) << "caller " << t;
    }
    EXPECT_GE(poolThreads(), 1) << "the loops had helpers";
    EXPECT_LE(most.load(), kPoolMaxThreads - 1);
    EXPECT_LE(poolThreads(), kPoolMaxThreads - 1);
}

// The unload hook's stop: no helper is left, and later loops, from several
// threads at once, start helpers afresh and still run every chunk once.
TEST_F(ThreadPool, StopJoinsEveryHelperAndLaterLoopsStartNewOnes) {
    setPoolThreadCount(4);
    for (int round = 0; round < 3; ++round) {
        std::vector<std::thread> callers;
        std::atomic<long long> total{0};
        for (int t = 0; t < 3; ++t) {
            callers.emplace_back([&] {
                parallelFor(64, [&](int, std::size_t chunk) {
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
                    total += static_cast<long long>(chunk);
                });
            });
        }
        for (std::thread& caller : callers) {
            caller.join();
        }
        EXPECT_EQ(total.load(), 3LL * (63 * 64 / 2)) << "round " << round;
        EXPECT_GE(poolThreads(), 1) << "round " << round << ": the loops had helpers";
        stopPool();
        // A joined thread can stay listed for a moment after the join.
        int left = poolThreads();
        for (int wait = 0; wait < 100 && left != 0; ++wait) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            left = poolThreads();
        }
        EXPECT_EQ(left, 0) << "round " << round << ": helpers left after the stop";
    }
}

}  // namespace
