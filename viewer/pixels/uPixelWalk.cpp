#include "viewer/pixels/uPixelWalk.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace viewer {

namespace {

// Waits a moment without giving up the processor.
inline void Pause() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#else
    std::this_thread::yield();
#endif
}

// Worker threads kept for the row bands of one caller at a time. The caller
// runs bands itself and returns when every band is done. Each thread of a
// call has its own run of neighbouring bands, the same run from call to
// call, so a fill or render that follows another over the same memory finds
// its rows in that thread's cache; a thread whose run is done takes bands
// from the far end of the others' runs, so a thread held up elsewhere delays
// only the band it took. After a call the workers watch for a moment before
// they sleep: a render that follows a fill, or the next fill while a slice
// is dragged, starts without waking them.
class BandPool {
public:
    using Band = void (*)(const void* context, int32_t from, int32_t to);

    // Threads of one call, the caller included.
    static constexpr int32_t kMaxThreads = 8;

    static BandPool& Instance() {
        // Never destroyed: sleeping workers are not joined at exit. A forked
        // child's copy has no workers; the mark costs nothing per call (a
        // look at the process id is a system call).
        static BandPool* pool = [] {
            pthread_atfork(nullptr, nullptr, [] { FForked.store(true, std::memory_order_relaxed); });
            return new BandPool;
        }();
        return *pool;
    }

    // Runs band(context, from, to) over `bands` bands of `rows` rows on up
    // to `threads` threads, this one included. False without running
    // anything when the pool serves another call (this one comes from
    // another thread or from a band), or in a forked child, whose copy of the
    // pool has no workers.
    bool Run(int32_t rows, int32_t bands, int32_t threads, Band band, const void* context) {
        bands = std::clamp<int32_t>(bands, 1, kMaxBands);
        threads = std::clamp<int32_t>(threads, 1, std::min(kMaxThreads, bands));
        if (FBusy.exchange(true, std::memory_order_acquire)) return false;
        if (FForked.load(std::memory_order_relaxed)) {
            FBusy.store(false, std::memory_order_release);
            return false;
        }
        std::unique_lock<std::mutex> lock(FMutex);
        FStart(threads - 1);
        FBand = band;
        FContext = context;
        FRows = rows;
        FBands = bands;
        FLeft.store(bands, std::memory_order_relaxed);
        const uint64_t call = uint64_t(CallOf(FTicket.load(std::memory_order_relaxed)) + 1);
        // Thread t's run: bands t x bands / threads up to (t + 1) x bands / threads.
        for (int32_t t = 0; t < threads; ++t)
            FRuns[t].next.store(call << 32 | uint64_t((t + 1) * bands / threads) << 12 | uint64_t(t * bands / threads),
                                std::memory_order_relaxed);
        FTicket.store(call << 32 | uint64_t(threads - 1), std::memory_order_release);
        const bool sleepers = FSleepers > 0;
        lock.unlock();
        if (sleepers) FWake.notify_all();
        FTakeBands(uint32_t(call), 0, threads, false);
        if (!FWatch([&] { return FLeft.load(std::memory_order_acquire) == 0; })) {
            lock.lock();
            FDone.wait(lock, [&] { return FLeft.load(std::memory_order_acquire) == 0; });
            lock.unlock();
        }
        FBusy.store(false, std::memory_order_release);
        return true;
    }

private:
    // The ticket of a call: its number (upper 32 bits) and the workers it
    // asks for. A run of bands: the call's number, the end of the bands not
    // yet taken and the first of them (12 bits each).
    static constexpr int32_t kMaxBands = 4095;
    static uint32_t CallOf(uint64_t ticket) { return uint32_t(ticket >> 32); }
    static int32_t HelpersOf(uint64_t ticket) { return int32_t(ticket & 0xFF); }
    static int32_t EndOf(uint64_t run) { return int32_t(run >> 12 & 0xFFF); }
    static int32_t NextOf(uint64_t run) { return int32_t(run & 0xFFF); }

    // How long a thread watches for its condition before it sleeps, and how
    // long of that it keeps its processor.
    static constexpr std::chrono::microseconds kWatch{100};
    static constexpr std::chrono::microseconds kKeep{10};

    // True as soon as ready() holds, false when the watch ran out first.
    // After the first moments the watch lets other threads run between its
    // looks: on a busy machine the thread it waits for (a worker that holds
    // a band, woken onto this processor) may be queued behind it, and a
    // watcher that kept its processor would hold the call up to the end of
    // its watch.
    template <typename Ready>
    static bool FWatch(Ready&& ready) {
        const auto now = std::chrono::steady_clock::now();
        const auto keep = now + kKeep, until = now + kWatch;
        for (;;) {
            for (int i = 0; i < 64; ++i) {
                if (ready()) return true;
                Pause();
            }
            const auto at = std::chrono::steady_clock::now();
            if (at >= until) return ready();
            if (at >= keep) std::this_thread::yield();
        }
    }

    // Starts workers until there are `wanted` (as far as threads can be had;
    // the threads there are do the bands).
    void FStart(int32_t wanted) {
        while (int32_t(FWorkers.size()) < wanted) {
            try {
                FWorkers.emplace_back([this, index = int32_t(FWorkers.size())] { FWork(index); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // Takes and runs bands of call `call` until none is left: thread
    // `self`'s own run from its start, then the other runs from their ends.
    // A band once taken keeps the call's fields in place until it is done.
    void FTakeBands(uint32_t call, int32_t self, int32_t threads, bool worker) {
        for (int32_t k = 0; k < threads; ++k) {
            const bool own = k == 0;
            std::atomic<uint64_t>& run = FRuns[(self + k) % threads].next;
            uint64_t taken = run.load(std::memory_order_acquire);
            for (;;) {
                if (CallOf(taken) != call || NextOf(taken) >= EndOf(taken)) break;
                const uint64_t left = own ? taken + 1 : taken - (uint64_t(1) << 12);
                if (!run.compare_exchange_weak(taken, left, std::memory_order_acq_rel, std::memory_order_acquire))
                    continue;
                const int32_t index = own ? NextOf(taken) : EndOf(taken) - 1;
                const int32_t per = FRows / FBands, extra = FRows % FBands;
                const int32_t from = index * per + std::min(index, extra);
                const int32_t to = from + per + (index < extra ? 1 : 0);
                FBand(FContext, from, to);
                if (FLeft.fetch_sub(1, std::memory_order_acq_rel) == 1 && worker) {
                    // The caller may be asleep: wake it under the lock it checks with.
                    std::lock_guard<std::mutex> lock(FMutex);
                    FDone.notify_one();
                }
                taken = run.load(std::memory_order_acquire);
            }
        }
    }

    void FWork(int32_t index) {
        uint32_t seen = 0;
        auto posted = [&] { return CallOf(FTicket.load(std::memory_order_acquire)) != seen; };
        for (;;) {
            if (!FWatch(posted)) {
                std::unique_lock<std::mutex> lock(FMutex);
                ++FSleepers;
                FWake.wait(lock, posted);
                --FSleepers;
            }
            const uint64_t ticket = FTicket.load(std::memory_order_acquire);
            seen = CallOf(ticket);
            // Only as many workers as the call asked for join it; worker i
            // owns run i + 1.
            if (index < HelpersOf(ticket)) FTakeBands(seen, index + 1, HelpersOf(ticket) + 1, true);
        }
    }

    // One run of bands, on a cache line of its own.
    struct alignas(64) BandRun {
        std::atomic<uint64_t> next{0};
    };

    std::atomic<bool> FBusy{false};
    alignas(64) std::atomic<uint64_t> FTicket{0};
    alignas(64) std::atomic<int32_t> FLeft{0};  // bands of the current call not yet done
    BandRun FRuns[kMaxThreads];
    // The current call, written before its ticket is posted.
    alignas(64) Band FBand = nullptr;
    const void* FContext = nullptr;
    int32_t FRows = 0;
    int32_t FBands = 0;
    std::mutex FMutex;
    std::condition_variable FWake, FDone;
    std::vector<std::thread> FWorkers;
    static inline std::atomic<bool> FForked{false};
    int32_t FSleepers = 0;
};

}  // namespace

TyxBilinearWalk::TyxBilinearWalk(int32_t width, int32_t height, const TRect& rect, float zoom, int32_t outWidth,
                                 int32_t outHeight)
    : TyxBilinearWalk(width, height, rect.left, int64_t(height) - rect.bottom, zoom, zoom, outWidth, outHeight) {}

TyxBilinearWalk::TyxBilinearWalk(int32_t width, int32_t height, int64_t firstColumn, int64_t firstRow, float zoomX,
                                 float zoomY, int32_t outWidth, int32_t outHeight)
    : FWidth(width), FHeight(height), FOutWidth(std::max(0, outWidth)), FOutHeight(std::max(0, outHeight)) {
    const size_t n = size_t(std::max(FOutWidth, FOutHeight)) + 4;
    std::vector<int32_t> stepX, stepY;
    FTables(zoomX, n, stepX, FFracX);
    FTables(zoomY, n, stepY, FFracY);
    FColumn.resize(size_t(FOutWidth));
    FColumnInside.resize(size_t(FOutWidth));
    int64_t x = firstColumn;
    for (int32_t i = 0; i < FOutWidth; x += stepX[size_t(i)], ++i) {
        FColumn[size_t(i)] = x;
        FColumnInside[size_t(i)] = uint8_t((x >= 0 && x < FWidth ? 1 : 0) | (x + 1 >= 0 && x + 1 < FWidth ? 2 : 0));
    }
    FRow.resize(size_t(FOutHeight));
    int64_t y = firstRow;
    for (int32_t j = 0; j < FOutHeight; y += stepY[size_t(j)], ++j) FRow[size_t(j)] = y;
}

uint32_t TyxBilinearWalk::BlendChannel(const uint32_t* words, const Taps& t, int shift) {
    auto sample = [&](int64_t index) { return index >= 0 ? double((words[index] >> shift) & 0xFF) : 0.0; };
    double value = sample(t.i00) * t.w00;
    value += sample(t.i10) * t.w10;
    value += sample(t.i11) * t.w11;
    value += sample(t.i01) * t.w01;
    return uint32_t(std::clamp(std::trunc(value), 0.0, 255.0));
}

void TyxBilinearWalk::FTables(float zoom, size_t n, std::vector<int32_t>& step, std::vector<float>& frac) {
    const float inv = 1.0f / zoom;
    step.resize(n);
    frac.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const double at = double(i) * inv;
        const double whole = std::trunc(at);
        step[i] = int32_t(std::trunc(double(i + 1) * inv - whole));
        frac[i] = float(at - whole);
    }
}

void RunRowBands(int32_t rows, int64_t pixels, void (*band)(const void*, int32_t, int32_t), const void* context) {
    constexpr int64_t kPixelsPerThread = 1 << 17;
    // Asked once: the answer comes from a system file each time.
    static const int64_t processors = std::max(1u, std::thread::hardware_concurrency());
    const int32_t threads = int32_t(std::min<int64_t>({pixels / kPixelsPerThread, 8, rows, processors}));
    // Bands a few times more than threads, so a thread held up elsewhere
    // leaves its share to the others.
    if (threads <= 1 || !BandPool::Instance().Run(rows, std::min(rows, threads * 4), threads, band, context))
        band(context, 0, rows);
}

}  // namespace viewer
