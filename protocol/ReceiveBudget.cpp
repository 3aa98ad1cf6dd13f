/*
 * Counts the bytes held by all connections and by single shares under one mutex. Take adds to both
 * counts or to neither, waiting while either limit would be passed; Give subtracts from both and
 * wakes the waiters, as does SetTotal, since a raised limit also makes room.
 */
#include "protocol/ReceiveBudget.h"

#include <algorithm>

#include "protocol/uNUVSocket.h"

namespace sources {

namespace {

// Only Give and SetTotal signal room_, so a waiter wakes at least this often to look at the
// stopping flag and its deadline.
constexpr auto kWaitStep = std::chrono::milliseconds(20);

}  // namespace

ReceiveBudget::ReceiveBudget(uint64_t total) : total_(total) {}

ReceiveBudget& ReceiveBudget::Shared() {
    static ReceiveBudget budget;
    return budget;
}

void ReceiveBudget::SetTotal(uint64_t total) {
    {
        std::lock_guard lock(mutex_);
        total_ = total;
    }
    room_.notify_all();
}

uint64_t ReceiveBudget::Total() const {
    std::lock_guard lock(mutex_);
    return total_;
}

uint64_t ReceiveBudget::PerConnection() const {
    std::lock_guard lock(mutex_);
    return std::min<uint64_t>(total_, uint64_t{kMaxReceivedBody} + kFrameCharge);
}

uint64_t ReceiveBudget::InFlight() const {
    std::lock_guard lock(mutex_);
    return inFlight_;
}

uint64_t ReceiveBudget::Peak() const {
    std::lock_guard lock(mutex_);
    return peak_;
}

bool ReceiveBudget::Take(Share& share, uint64_t bytes, std::chrono::milliseconds wait,
                         const std::atomic<bool>& stopping) {
    const auto end = std::chrono::steady_clock::now() + wait;
    std::unique_lock lock(mutex_);
    // Worked out here because PerConnection would lock the mutex this thread already holds.
    const uint64_t perConnection = std::min<uint64_t>(total_, uint64_t{kMaxReceivedBody} + kFrameCharge);
    if (bytes > perConnection) return false;
    while (share.held + bytes > perConnection || inFlight_ + bytes > total_) {
        if (stopping || std::chrono::steady_clock::now() >= end) return false;
        room_.wait_for(lock, kWaitStep);
    }
    share.held += bytes;
    inFlight_ += bytes;
    peak_ = std::max(peak_, inFlight_);
    return true;
}

void ReceiveBudget::Give(Share& share, uint64_t bytes) {
    {
        std::lock_guard lock(mutex_);
        // Cut to what the share holds, so that the unsigned share.held cannot wrap below zero.
        bytes = std::min(bytes, share.held);
        share.held -= bytes;
        inFlight_ -= bytes;
    }
    room_.notify_all();
}

}  // namespace sources
