// Row bands on the shared pool: every row once, results independent of the
// thread count, cancellation between bands, exceptions carried back to the
// caller, bands that start bands of their own.
#include "vtimg/progress.h"
#include "vtimg/threadpool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <stdexcept>
#include <vector>

namespace {

// n threads, and with `shared` every job run on the pool's threads from
// its first band (small jobs on an idle machine would otherwise run on the
// caller alone, and every job on a busy one).
struct ThreadCount {
    explicit ThreadCount(int n, bool shared = true)
    {
        vtimg::setPoolThreads(n);
        vtimg::setPoolAlwaysShares(shared);
    }
    ~ThreadCount()
    {
        vtimg::setPoolThreads(0);
        vtimg::setPoolAlwaysShares(false);
    }
};

TEST(ThreadPool, EveryRowRunsOnceWhateverTheThreadCount)
{
    struct Case {
        int rows, band, threads;
    };
    for (const Case c :
        {Case {1, 1, 8}, Case {7, 3, 1}, Case {7, 3, 4}, Case {1000, 7, 8}, Case {64, 64, 8}, Case {65, 64, 3}}) {
        ThreadCount tc(c.threads);
        std::vector<std::atomic<int>> hits(size_t(c.rows));
        const bool done = vtimg::forEachBand(c.rows, c.band, [&](int band, int y0, int y1) {
            EXPECT_EQ(y0, band * c.band);
            for (int y = y0; y < y1; ++y)
                hits[size_t(y)].fetch_add(1);
        });
        EXPECT_TRUE(done);
        for (int y = 0; y < c.rows; ++y)
            EXPECT_EQ(hits[size_t(y)].load(), 1) << "row " << y << " rows " << c.rows << " threads " << c.threads;
    }
}

TEST(ThreadPool, BandSumsMergedInOrderAreTheSameOnOneThreadAndOnMany)
{
    const int rows = 4096;
    auto sum = [&](int threads) {
        ThreadCount tc(threads);
        const int band = vtimg::bandRows(rows, 1 << 14);
        std::vector<double> partial(size_t(vtimg::bandCount(rows, band)));
        vtimg::forEachBand(rows, band, [&](int b, int y0, int y1) {
            double s = 0;
            for (int y = y0; y < y1; ++y)
                s += 1.0 / (y + 1.5);
            partial[size_t(b)] = s;
        });
        double total = 0;
        for (double p : partial)
            total += p;
        return total;
    };
    const double one = sum(1);
    EXPECT_EQ(one, sum(8));
    EXPECT_EQ(one, sum(3));
}

TEST(ThreadPool, BandHeightDependsOnTheWorkOnly)
{
    EXPECT_EQ(vtimg::bandRows(100, 100), 100); // small: one band
    EXPECT_EQ(vtimg::bandRows(4096, 4096), 64);
    EXPECT_EQ(vtimg::bandRows(10, 1 << 20), 1);
    EXPECT_EQ(vtimg::bandRows(0, 10), 1);
    EXPECT_EQ(vtimg::bandCount(0, 5), 0);
    EXPECT_EQ(vtimg::bandCount(11, 5), 3);
}

TEST(ThreadPool, SharedJobsRunOnSeveralThreads)
{
    ThreadCount tc(4);
    std::atomic<int> elsewhere {0};
    const std::thread::id caller = std::this_thread::get_id();
    vtimg::forEachBand(64, 1, [&](int, int, int) {
        if (std::this_thread::get_id() != caller)
            elsewhere.fetch_add(1);
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    });
    EXPECT_GT(elsewhere.load(), 0);
}

TEST(ThreadPool, HelpersAreWokenOnlyForWorkWorthThem)
{
    struct Case {
        int64_t elapsedNs;
        int done, left, threads, helpers;
    };
    for (const Case c : {
             Case {10'000, 10, 1000, 8, 0}, // still probing: alone
             Case {100'000, 10, 10, 8, 0},  // 100 us left: not worth a wakeup
             Case {100'000, 10, 20, 8, 1},  // 200 us left: one helper
             Case {100'000, 1, 100, 8, 7},  // ample work: every thread
             Case {100'000, 1, 100, 3, 2},  // three threads asked for
             Case {100'000, 1, 100, 1, 0},  // one thread asked for
             Case {1'000'000, 1, 3, 8, 2},  // no more helpers than bands left but one
             Case {1'000'000, 0, 3, 8, 0},
         }) {
        EXPECT_EQ(vtimg::helpersFor(c.elapsedNs, c.done, c.left, c.threads), c.helpers)
            << c.elapsedNs << " ns for " << c.done << " bands, " << c.left << " left, " << c.threads << " threads";
    }
}

// On a machine whose every processor is busy (here with threads of this
// process that spin: the machine's count of runnable threads is what a
// load reading sees), a job worth helpers still runs on the threads asked
// for: the scheduler shares the processors.
TEST(ThreadPool, ABusyMachineStillGetsTheThreadsAskedFor)
{
    const int processors = std::max(1, int(std::thread::hardware_concurrency()));
    std::atomic<bool> spin {true};
    std::vector<std::thread> load;
    for (int i = 0; i < processors; ++i)
        load.emplace_back([&] {
            while (spin.load(std::memory_order_relaxed)) { }
        });
    // The load shows in the machine's count before the job starts.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::vector<std::thread::id> seen;
    {
        ThreadCount tc(4, false);
        std::mutex lock;
        vtimg::forEachBand(400, 1, [&](int, int, int) {
            std::this_thread::sleep_for(std::chrono::microseconds(300));
            std::lock_guard<std::mutex> g(lock);
            if (std::find(seen.begin(), seen.end(), std::this_thread::get_id()) == seen.end())
                seen.push_back(std::this_thread::get_id());
        });
    }
    spin.store(false);
    for (std::thread& t : load)
        t.join();
    EXPECT_GE(seen.size(), 2u) << "a job of 400 bands of 0.3 ms ran on one thread of the 4 asked for";
}

TEST(ThreadPool, ASmallJobRunsOnTheCallingThreadAlone)
{
    ThreadCount tc(8, false);
    const std::thread::id caller = std::this_thread::get_id();
    // A round whose caller lost its processor for longer than the probe
    // may look like work worth a helper: a few such rounds are allowed.
    int roundsElsewhere = 0;
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> elsewhere {0};
        vtimg::forEachBand(64, 1, [&](int, int, int) {
            if (std::this_thread::get_id() != caller)
                elsewhere.fetch_add(1);
        });
        roundsElsewhere += elsewhere.load() > 0;
    }
    EXPECT_LE(roundsElsewhere, 3);
}

// A job that says what its bands cost gets its helpers before the first
// band: the caller's band waits until a helper ran one (at most ten
// seconds, far more than a wakeup), where the probe would leave it alone.
TEST(ThreadPool, AJobOfKnownCostIsSharedFromItsFirstBand)
{
    ThreadCount tc(4, false);
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<int> elsewhere {0};
    bool alone = false;
    vtimg::forEachBand(
        8, 1,
        [&](int, int, int) {
            if (std::this_thread::get_id() != caller) {
                elsewhere.fetch_add(1);
                return;
            }
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (elsewhere.load() == 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::yield();
            alone = alone || elsewhere.load() == 0;
        },
        nullptr, 10'000'000);
    EXPECT_FALSE(alone) << "the caller's band waited ten seconds for a helper";
}

TEST(ThreadPool, AnExceptionInABandReachesTheCallerAfterTheOtherBandsEnded)
{
    for (int threads : {1, 4}) {
        ThreadCount tc(threads);
        std::atomic<int> running {0};
        EXPECT_THROW(vtimg::forEachBand(200, 1,
                         [&](int band, int, int) {
                             running.fetch_add(1);
                             if (band == 17)
                                 throw std::runtime_error("band failed");
                             running.fetch_sub(1);
                         }),
            std::runtime_error);
        EXPECT_EQ(running.load(), 1); // only the failed band never finished
    }
}

TEST(ThreadPool, ABandMayRunBandsOfItsOwn)
{
    ThreadCount tc(4);
    std::atomic<int> cells {0};
    vtimg::forEachBand(
        16, 1, [&](int, int, int) { vtimg::forEachBand(16, 1, [&](int, int, int) { cells.fetch_add(1); }); });
    EXPECT_EQ(cells.load(), 256);
}

struct Calls {
    static inline std::vector<std::pair<int, intptr_t>> log;
    static inline int cancelAt = -1;
    static int callback(int code, intptr_t a, intptr_t, intptr_t)
    {
        log.emplace_back(code, a);
        return code == 4 && cancelAt >= 0 && a >= cancelAt ? 1 : 0;
    }
};

TEST(ThreadPool, ProgressBeginsStepsAndEndsAndACancelStopsTheBands)
{
    for (int threads : {1, 4}) {
        ThreadCount tc(threads);
        Calls::log.clear();
        Calls::cancelAt = -1;
        const vtimg::ProgressRecord rec {&Calls::callback, "working"};
        {
            vtimg::RowProgress progress(&rec, 100);
            EXPECT_TRUE(vtimg::forEachBand(
                100, 10, [](int, int, int) {}, &progress));
        }
        ASSERT_GE(Calls::log.size(), 4u);
        EXPECT_EQ(Calls::log.front().first, 0);
        EXPECT_EQ(Calls::log[1], (std::pair<int, intptr_t> {2, 0}));
        EXPECT_EQ(Calls::log[Calls::log.size() - 2], (std::pair<int, intptr_t> {4, 100}));
        EXPECT_EQ(Calls::log.back().first, 1);

        Calls::log.clear();
        Calls::cancelAt = 30;
        std::atomic<int> ran {0};
        {
            vtimg::RowProgress progress(&rec, 1000);
            EXPECT_FALSE(vtimg::forEachBand(
                1000, 10,
                [&](int, int, int) {
                    ran.fetch_add(1);
                    std::this_thread::sleep_for(std::chrono::microseconds(300));
                },
                &progress));
            EXPECT_TRUE(progress.wasCancelled());
        }
        EXPECT_LT(ran.load(), 100);
        EXPECT_EQ(Calls::log.back().first, 1);
    }
}

TEST(ThreadPool, LargeTotalsAreReportedInSixteenBitSteps)
{
    ThreadCount tc(1);
    Calls::log.clear();
    Calls::cancelAt = -1;
    const vtimg::ProgressRecord rec {&Calls::callback, nullptr};
    {
        vtimg::RowProgress progress(&rec, 64000);
        vtimg::forEachBand(
            64000, 16000, [](int, int, int) {}, &progress);
    }
    for (auto [code, a] : Calls::log)
        EXPECT_LE(a, 32000) << code;
}

TEST(ThreadPool, NoRecordOrNoCallbackReportsNothing)
{
    vtimg::RowProgress none(nullptr, 10);
    EXPECT_FALSE(none.cancelled(5));
    const vtimg::ProgressRecord rec {nullptr, "text"};
    vtimg::RowProgress noFn(&rec, 10);
    EXPECT_FALSE(noFn.active());
}

} // namespace
