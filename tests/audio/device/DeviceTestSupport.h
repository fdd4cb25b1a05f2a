#pragma once
// A main-thread poster that queues calls until the test runs them, and a
// delegate that records what the device told it.

#include "audio/device/AudioHardware.h"

#include <atomic>
#include <deque>
#include <functional>
#include <mutex>
#include <string>

namespace audio_test {

class QueuedPoster {
public:
    MainThreadPoster Poster() {
        return [this](std::function<void()> call) {
            std::lock_guard<std::mutex> lock(mMutex);
            mCalls.push_back(std::move(call));
        };
    }
    // Runs what is queued, and what those calls queue, like a run loop turn.
    int RunAll() {
        int ran = 0;
        for (;;) {
            std::function<void()> call;
            {
                std::lock_guard<std::mutex> lock(mMutex);
                if (mCalls.empty())
                    return ran;
                call = std::move(mCalls.front());
                mCalls.pop_front();
            }
            call();
            ++ran;
        }
    }

private:
    std::mutex mMutex;
    std::deque<std::function<void()>> mCalls;
};

// Records main-thread calls as "route:<name>;", "same;", "interrupt;". Like
// the engine, answers both route calls with Unmute when given the device.
class RecordingDelegate : public AudioHardwareDelegate {
public:
    AudioHardware* unmuteOn = nullptr;
    std::string calls;

    void OnSamples(float* in, float* outL, float* outR, int frames) override {
        pieces.fetch_add(1, std::memory_order_relaxed);
        if (frames % 4 != 0 || frames > 256)
            badPieces.fetch_add(1, std::memory_order_relaxed);
        for (int i = 0; i < frames; ++i) {
            outL[i] = static_cast<float>(next);
            outR[i] = in[i];
            ++next;
        }
    }
    void OnAudioRouteChange(char const* route) override {
        calls += std::string("route:") + route + ";";
        if (unmuteOn != nullptr)
            unmuteOn->Unmute();
    }
    void OnAudioPlayWithoutRouteChange() override {
        calls += "same;";
        if (unmuteOn != nullptr)
            unmuteOn->Unmute();
    }
    void OnSessionBeginInterruption() override { calls += "interrupt;"; }

    std::atomic<int> pieces{0};
    std::atomic<int> badPieces{0};
    long long next = 0;  // render thread only
};

}  // namespace audio_test
