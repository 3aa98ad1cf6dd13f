#pragma once
// A one-shot time-out on the user-interface thread: its owner restarts it
// when it sends a request and stops it when the answer comes; when the
// interval passes first, it fires OnTimeOut once and stays idle until the
// next Restart. The interval is "BuffersTimeOutResponce" of [Vivavuvudur] in
// "VIVAVUvudur.ini" of the current folder, read once when the timer is made.
#include <cstdint>

#include "platform/EventClosure.h"
#include "platform/Timer.h"

namespace NUV_dicom {

inline constexpr const char* kVivavuvudurFile = "VIVAVUvudur.ini";
inline constexpr const char* kVivavuvudurSection = "Vivavuvudur";
inline constexpr const char* kBuffersTimeOutResponceKey = "BuffersTimeOutResponce";
inline constexpr int32_t kDefaultBuffersTimeOutResponce = 60000;

class TeqTimeOutTimer {
public:
    // Reads the interval (60000 ms without the file or key); idle.
    TeqTimeOutTimer();
    ~TeqTimeOutTimer();
    TeqTimeOutTimer(const TeqTimeOutTimer&) = delete;
    TeqTimeOutTimer& operator=(const TeqTimeOutTimer&) = delete;

    // Starts counting the interval again from now.
    void Restart();
    // Stops counting; nothing fires.
    void Stop();
    int32_t Interval() const { return FTimer.Interval(); }

    platform::EventClosure<> OnTimeOut;

private:
    void FOnTimer();

    platform::Timer FTimer;
};

}  // namespace NUV_dicom
