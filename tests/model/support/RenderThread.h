#pragma once
// The render thread of a model test: pumps the rig's null device in
// 128-frame pieces until it is stopped or destroyed.

#include <atomic>
#include <thread>

#include "model/support/CenterRig.h"

namespace model_test {

class RenderThread {
public:
    explicit RenderThread(CenterRig& rig)
        : thread_([this, &rig] {
              float in[128] = {}, out[256];
              while (!stop_.load()) {
                  rig.rig.hardware->Pump(128, in, 1, out);
                  pieces_.fetch_add(1);
              }
          }) {}
    ~RenderThread() { stop(); }
    RenderThread(const RenderThread&) = delete;
    RenderThread& operator=(const RenderThread&) = delete;

    long pieces() const { return pieces_.load(); }
    void stop() {
        stop_ = true;
        if (thread_.joinable())
            thread_.join();
    }

private:
    std::atomic<bool> stop_{false};
    std::atomic<long> pieces_{0};
    std::thread thread_;
};

}  // namespace model_test
