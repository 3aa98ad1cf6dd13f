#pragma once
// What the network tests share: frames built byte by byte (not by the code
// under test) and waiting on the user-interface thread.
#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>
#include <vector>

#include "platform_qt/Application.h"
#include "tests/sources/FakeRemoteServer.h"

namespace networktest {

// A frame written byte by byte, by the fake server's own helper.
inline std::vector<uint8_t> frameBytes(uint8_t type, const std::vector<uint8_t>& body) {
    return fakeserver::frame(type, body);
}

inline std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Handles the user-interface thread's events until `done` or `ms` passed.
inline bool processUntil(const std::function<bool()>& done, int ms = 5000) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done()) {
        if (std::chrono::steady_clock::now() >= end) return false;
        platform::ProcessMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Handles the user-interface thread's events for `ms`.
inline void processFor(int ms) { processUntil([] { return false; }, ms); }

template <class F>
double secondsOf(F&& f) {
    const auto start = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace networktest
