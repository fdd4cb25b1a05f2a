/*
 * Checks that tempo and signal state can be read while another thread is inside Process, and that
 * a steady pulse still yields a tempo at the end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "tessel/zenta/xsync/XSync_Module.h"

using Orbel::Tessel::FX::Zenta::XSync::Module;

// The main thread reads tempo and signal state without the engine lock while
// the render thread processes.
TEST(XSync, ReadsFromAnotherThreadDuringProcess) {
    Module m;
    m.Initialize();
    m.SetSampleRate(44100);
    m.SetMaxBufferSize(256);
    std::atomic<bool> done{false};
    std::thread render([&] {
        std::vector<float> block(256);
        long frame = 0;
        for (int b = 0; b < 3000; ++b) {
            // One pulse of 441 samples every 22050 is 120 BPM; 3000 blocks make about 17 seconds
            // of it.
            for (float& v : block)
                v = (frame++ % 22050) < 441 ? 0.5f : 0.0f;
            m.Process(block.data(), 256);
        }
        done = true;
    });
    int reads = 0;
    while (!done) {
        (void)m.DetectedBPM();
        (void)m.SignalPresent();
        ++reads;
    }
    // Joining first means the final checks see the finished analysis.
    render.join();
    EXPECT_GT(m.DetectedBPM(), 0.0f);
    EXPECT_TRUE(m.SignalPresent());
}
