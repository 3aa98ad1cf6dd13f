#pragma once
// The memory that received frames may hold: the bytes of bodies being read
// and of frames waiting for the user-interface thread, with a fixed charge
// per frame on top. There is a limit for all connections together and a
// smaller one per connection (one frame of the largest size). A receiving
// thread takes its share before its body grows or its frame is handed on,
// and waits (stops reading its connection) while there is no room; the
// share comes back when the frame has been handled.
//
// The listeners of the program share one budget (Shared); its limit is set
// from "VIVAVUvudur.ini" when the remote sources start.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace sources {

class ReceiveBudget {
public:
    static constexpr uint64_t kMiB = 1024 * 1024;
    static constexpr uint64_t kDefaultTotal = 512 * kMiB;
    // What a frame costs besides its body, so that a flood of empty frames
    // is bounded as well.
    static constexpr uint64_t kFrameCharge = 64 * 1024;

    // A connection's share; it lives as long as any frame that was charged to it.
    struct Share {
        uint64_t held = 0;  // under the budget's lock
    };

    explicit ReceiveBudget(uint64_t total = kDefaultTotal);
    ReceiveBudget(const ReceiveBudget&) = delete;
    ReceiveBudget& operator=(const ReceiveBudget&) = delete;

    // The budget of the program's listeners.
    static ReceiveBudget& Shared();

    // The limit for all connections; a connection may hold the smaller of it
    // and one frame of the largest size with its charge.
    void SetTotal(uint64_t total);
    uint64_t Total() const;
    uint64_t PerConnection() const;
    uint64_t InFlight() const;
    // The most that was ever held at once.
    uint64_t Peak() const;

    // Takes `bytes` for the share, waiting up to `wait` for room, in short
    // steps so that `stopping` ends the wait. False, nothing taken, when no
    // room came or the bytes exceed what one connection may hold.
    bool Take(Share& share, uint64_t bytes, std::chrono::milliseconds wait, const std::atomic<bool>& stopping);
    void Give(Share& share, uint64_t bytes);

    // Bytes held until the charge goes: by the frame handed to the
    // user-interface thread, when it has been handled or dropped.
    class Charge {
    public:
        Charge(ReceiveBudget& budget, std::shared_ptr<Share> share, uint64_t bytes)
            : budget_(budget), share_(std::move(share)), bytes_(bytes) {}
        ~Charge() { budget_.Give(*share_, bytes_); }
        Charge(const Charge&) = delete;
        Charge& operator=(const Charge&) = delete;

    private:
        ReceiveBudget& budget_;
        std::shared_ptr<Share> share_;
        uint64_t bytes_;
    };

private:
    mutable std::mutex mutex_;
    std::condition_variable room_;
    uint64_t total_;
    uint64_t inFlight_ = 0;
    uint64_t peak_ = 0;
};

}  // namespace sources
