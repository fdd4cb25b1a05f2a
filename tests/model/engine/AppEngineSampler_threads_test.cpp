// A preview whose file keeps its open waiting (a named pipe nobody writes
// yet) must not hold the engine lock meanwhile: the render thread of the
// paced device goes on rendering, and the preview plays once data comes.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <thread>

#include "audio/engine/WavFixture.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "model/support/CenterRig.h"

using model_test::CenterRig;
using Clock = std::chrono::steady_clock;

namespace {

// Writes the whole of `bytes` into the pipe; false when the reader left.
bool writeAll(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

TEST(AppEngineSampler, APreviewWaitingForItsFileLeavesTheRenderThreadRunning) {
    CenterRig r(true, [](model_test::ModelRig& rig) { rig.pacedHardware = true; });
    AppEngine& e = *r.engine;
    r.center->applicationDidBecomeActive();
    auto& device = static_cast<PacedNullAudioHardware&>(*r.rig.hardware);

    const std::string pipe = SomeFileManagerUtils::pathInAppPrivate("waiting.wav");
    const std::string tone = SomeFileManagerUtils::pathInAppPrivate("tone.wav");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    ASSERT_EQ(engine_test::WriteConstantWav(tone, 22050, 0.5f), "");
    std::ifstream in(tone, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    std::atomic<bool> previewing{false};
    std::atomic<long long> renderedWhileWaiting{0};
    std::atomic<bool> delivered{false};
    std::thread writer([&] {
        sigset_t pipeSignal;
        sigemptyset(&pipeSignal);
        sigaddset(&pipeSignal, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
        while (!previewing.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // A fifth of a second of audio while nobody writes the pipe.
        const long long start = device.PumpedFrames();
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (device.PumpedFrames() - start < 8820 && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        renderedWhileWaiting = device.PumpedFrames() - start;
        // Meets the waiting reader; the reader's later opens of the path find
        // the same bytes as a plain file.
        const int fd = ::open(pipe.c_str(), O_WRONLY);
        if (fd < 0)
            return;
        std::rename(tone.c_str(), pipe.c_str());
        delivered = writeAll(fd, bytes);
        ::close(fd);
    });

    previewing = true;
    e.previewPlayAtPath(pipe);
    writer.join();
    EXPECT_GE(renderedWhileWaiting.load(), 8820) << "the render thread stopped while the preview's file opened";
    EXPECT_TRUE(delivered.load());
    EXPECT_FLOAT_EQ(e.previewGetDuration(), 0.5f);

    // The preview sounds: the master meter rises within a second.
    const auto deadline = Clock::now() + std::chrono::seconds(1);
    float peak = 0.0f;
    while (peak < 0.1f && Clock::now() < deadline) {
        e.displayLinkTime();
        peak = std::max(peak, e.masterOutMeter());
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_GE(peak, 0.1f);
}
