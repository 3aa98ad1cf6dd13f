#include "viewer/pixels/uPixelWalk.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using viewer::RunInBands;

namespace {

// The bands one call ran, each (from, to), and which threads ran them.
struct Bands {
    std::mutex mutex;
    std::vector<std::pair<int32_t, int32_t>> ranges;
    std::set<std::thread::id> threads;

    void Add(int32_t from, int32_t to) {
        std::lock_guard<std::mutex> lock(mutex);
        ranges.emplace_back(from, to);
        threads.insert(std::this_thread::get_id());
    }
    // Every row in exactly one band, no band empty unless there are no rows.
    void ExpectEveryRowOnce(int32_t rows) {
        std::vector<int32_t> seen(size_t(rows), 0);
        for (const auto& [from, to] : ranges) {
            ASSERT_LE(0, from);
            ASSERT_LE(to, rows);
            if (rows > 0) {
                EXPECT_LT(from, to);
            }
            for (int32_t row = from; row < to; ++row) ++seen[size_t(row)];
        }
        EXPECT_EQ(seen, std::vector<int32_t>(size_t(rows), 1)) << rows << " rows";
    }
};

constexpr int64_t kMany = int64_t{1} << 24;  // pixels enough for every thread there is

}  // namespace

TEST(RunInBands, EveryRowRunsOnceWhateverTheSplit) {
    // Rows fewer than, equal to and not divisible by the bands; outputs too
    // small to split.
    const struct {
        int32_t rows;
        int64_t pixels;
    } cases[] = {{0, kMany}, {1, kMany}, {3, kMany}, {32, kMany}, {131, kMany}, {1000, 3 << 17}, {512, 100}};
    for (const auto& c : cases)
        for (int repeat = 0; repeat < 3; ++repeat) {
            Bands bands;
            RunInBands(c.rows, c.pixels, [&](int32_t from, int32_t to) { bands.Add(from, to); });
            bands.ExpectEveryRowOnce(c.rows);
            if (c.pixels < (1 << 18)) {
                EXPECT_EQ(bands.ranges.size(), 1u) << c.rows;
            }
        }
    // Calls one after another, each split over another number of threads
    // into another number of bands: no thread runs a band of a call before.
    for (int call = 0; call < 300; ++call) {
        const int32_t rows = 40 + call % 7;
        Bands bands;
        RunInBands(rows, int64_t(1 + call % 8) << 17, [&](int32_t from, int32_t to) { bands.Add(from, to); });
        bands.ExpectEveryRowOnce(rows);
    }
}

TEST(RunInBands, AThreadHeldUpInABandDelaysOnlyThatBand) {
    if (std::thread::hardware_concurrency() < 2) GTEST_SKIP() << "one processor: the rows are not split";
    // The band of row 0 waits until every other row is done: the other
    // threads take every other band, those of the held-up thread included.
    constexpr int32_t kRows = 64;
    std::atomic<int32_t> others{0};
    std::atomic<bool> waited{false};
    Bands bands;
    RunInBands(kRows, kMany, [&](int32_t from, int32_t to) {
        if (from == 0) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (others.load() < kRows - to && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            waited = others.load() == kRows - to;
        } else {
            others += to - from;
        }
        bands.Add(from, to);
    });
    EXPECT_TRUE(waited);
    bands.ExpectEveryRowOnce(kRows);
}

TEST(RunInBands, CallsFromBandsAndFromOtherThreadsRunTheirOwnBands) {
    // A band that splits its own rows again, while other threads do the same:
    // every call covers its rows once and none waits for another for ever.
    auto outerCall = [&](Bands& bands) {
        RunInBands(64, kMany, [&](int32_t from, int32_t to) {
            bands.Add(from, to);
            Bands nested;
            RunInBands(50, kMany, [&](int32_t a, int32_t b) { nested.Add(a, b); });
            nested.ExpectEveryRowOnce(50);
        });
    };
    std::vector<std::unique_ptr<Bands>> perThread;
    for (int t = 0; t < 4; ++t) perThread.push_back(std::make_unique<Bands>());
    std::vector<std::thread> threads;
    for (int t = 1; t < 4; ++t) threads.emplace_back(outerCall, std::ref(*perThread[size_t(t)]));
    outerCall(*perThread[0]);
    for (auto& thread : threads) thread.join();
    for (const auto& bands : perThread) bands->ExpectEveryRowOnce(64);
}
