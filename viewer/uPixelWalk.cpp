#include "viewer/uPixelWalk.h"

#include <unistd.h>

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
// runs bands itself and returns when every band is done; each thread takes
// the next band in turn, so a thread held up elsewhere delays only the band
// it took. After a call the workers watch for a moment before they sleep:
// a render that follows a fill, or the next fill while a slice is dragged,
// starts without waking them.
class BandPool {
public:
    using Band = void (*)(const void* context, int32_t from, int32_t to);

    static BandPool& Instance() {
        // Never destroyed: sleeping workers are not joined at exit.
        static BandPool* pool = new BandPool;
        return *pool;
    }

    // Runs band(context, from, to) over `bands` bands of `rows` rows on up
    // to `threads` threads, this one included. False without running
    // anything when the pool serves another call (this one comes from
    // another thread or from a band), or in a forked child, whose copy of the
    // pool has no workers.
    bool Run(int32_t rows, int32_t bands, int32_t threads, Band band, const void* context) {
        bands = std::clamp<int32_t>(bands, 1, kMaxBands);
        if (FBusy.exchange(true, std::memory_order_acquire)) return false;
        std::unique_lock<std::mutex> lock(FMutex);
        if (FOwner != 0 && FOwner != getpid()) {
            lock.unlock();
            FBusy.store(false, std::memory_order_release);
            return false;
        }
        FStart(threads - 1);
        FBand = band;
        FContext = context;
        FRows = rows;
        FLeft.store(bands, std::memory_order_relaxed);
        const uint64_t call = (FTicket.load(std::memory_order_relaxed) >> 32) + 1;
        const uint64_t ticket = call << 32 | uint64_t(std::clamp(threads - 1, 0, 255)) << 24 |
                                uint64_t(bands) << 12;
        FTicket.store(ticket, std::memory_order_release);
        const bool sleepers = FSleepers > 0;
        lock.unlock();
        if (sleepers) FWake.notify_all();
        FTakeBands(uint32_t(call), false);
        if (!FWatch([&] { return FLeft.load(std::memory_order_acquire) == 0; })) {
            lock.lock();
            FDone.wait(lock, [&] { return FLeft.load(std::memory_order_acquire) == 0; });
            lock.unlock();
        }
        FBusy.store(false, std::memory_order_release);
        return true;
    }

private:
    // The ticket of a call: its number (32 bits), the workers it asks for,
    // its bands and the next band to take (12 bits each).
    static constexpr int32_t kMaxBands = 4095;
    static uint32_t CallOf(uint64_t ticket) { return uint32_t(ticket >> 32); }
    static int32_t HelpersOf(uint64_t ticket) { return int32_t(ticket >> 24 & 0xFF); }
    static int32_t BandsOf(uint64_t ticket) { return int32_t(ticket >> 12 & 0xFFF); }
    static int32_t NextOf(uint64_t ticket) { return int32_t(ticket & 0xFFF); }

    // How long a thread watches for its condition before it sleeps.
    static constexpr std::chrono::microseconds kWatch{100};

    // True as soon as ready() holds, false when the watch ran out first.
    template <typename Ready>
    static bool FWatch(Ready&& ready) {
        const auto until = std::chrono::steady_clock::now() + kWatch;
        for (;;) {
            for (int i = 0; i < 64; ++i) {
                if (ready()) return true;
                Pause();
            }
            if (std::chrono::steady_clock::now() >= until) return ready();
        }
    }

    // Starts workers until there are `wanted` (as far as threads can be had;
    // the threads there are do the bands).
    void FStart(int32_t wanted) {
        if (FOwner == 0) FOwner = getpid();
        while (int32_t(FWorkers.size()) < wanted) {
            try {
                FWorkers.emplace_back([this, index = int32_t(FWorkers.size())] { FWork(index); });
            } catch (const std::system_error&) {
                break;
            }
        }
    }

    // Takes and runs bands of call `call` until none is left. A band once
    // taken keeps the call's fields in place until it is done.
    void FTakeBands(uint32_t call, bool worker) {
        uint64_t ticket = FTicket.load(std::memory_order_acquire);
        for (;;) {
            if (CallOf(ticket) != call || NextOf(ticket) >= BandsOf(ticket)) return;
            if (!FTicket.compare_exchange_weak(ticket, ticket + 1, std::memory_order_acq_rel,
                                               std::memory_order_acquire))
                continue;
            const int32_t index = NextOf(ticket), bands = BandsOf(ticket);
            const int32_t per = FRows / bands, extra = FRows % bands;
            const int32_t from = index * per + std::min(index, extra);
            const int32_t to = from + per + (index < extra ? 1 : 0);
            FBand(FContext, from, to);
            if (FLeft.fetch_sub(1, std::memory_order_acq_rel) == 1 && worker) {
                // The caller may be asleep: wake it under the lock it checks with.
                std::lock_guard<std::mutex> lock(FMutex);
                FDone.notify_one();
            }
            ticket = FTicket.load(std::memory_order_acquire);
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
            // Only as many workers as the call asked for join it.
            if (index < HelpersOf(ticket)) FTakeBands(seen, true);
        }
    }

    std::atomic<bool> FBusy{false};
    alignas(64) std::atomic<uint64_t> FTicket{0};
    alignas(64) std::atomic<int32_t> FLeft{0};  // bands of the current call not yet done
    // The current call, written before its ticket is posted.
    alignas(64) Band FBand = nullptr;
    const void* FContext = nullptr;
    int32_t FRows = 0;
    std::mutex FMutex;
    std::condition_variable FWake, FDone;
    std::vector<std::thread> FWorkers;
    pid_t FOwner = 0;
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
