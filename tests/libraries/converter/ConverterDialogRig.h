#pragma once
// The conversion dialog on the main run loop's test clock, over a plain
// view, with a delegate that logs its outcomes, and the recorder's WAVs made
// by the test.

#include "libraries/converter/AudioFormatConverterController.h"
#include "platform/runloop/RunLoop.h"
#include "platform/ui/View.h"
#include "pymo/writer/AudioWAVWriter.h"
#include "pymo/writer/ThreadAudioConverter.h"
#include "support/ScopedResources.h"
#include "support/TempFolder.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace converter_test {

// A stereo tone of that many frames, written as the mix recorder writes it.
inline bool writeTone(std::filesystem::path const& path, long frames) {
    constexpr long kBlock = 44100;
    std::vector<float> left(kBlock), right(kBlock);
    float* channels[] = {left.data(), right.data()};
    Pymo::AudioWAVWriter writer;
    if (!writer.Open(path.c_str()))
        return false;
    writer.SetMaxFrames(kBlock);
    for (long done = 0; done < frames;) {
        long const n = std::min(kBlock, frames - done);
        for (long i = 0; i < n; ++i) {
            left[std::size_t(i)] = 0.5f * std::sin(0.0627f * float(done + i));
            right[std::size_t(i)] = 0.25f * std::sin(0.1429f * float(done + i));
        }
        if (!writer.Write(channels, static_cast<unsigned long long>(n)))
            return false;
        done += n;
    }
    return writer.Close();
}

class OutcomeLog : public AudioFormatConverterDelegate {
public:
    void onAudioFormatConverterDone(AudioFormatConverterController&) override { outcomes.push_back("done"); }
    void onAudioFormatConverterCancelled(AudioFormatConverterController&) override {
        outcomes.push_back("cancelled");
    }
    std::vector<std::string> outcomes;
};

struct ConverterDialogRig {
    ConverterDialogRig() {
        platform::runloop::RunLoop::main().reset(clock);
        AudioFormatConverterController::registerLayoutClasses();
    }
    ~ConverterDialogRig() { platform::runloop::RunLoop::main().reset(); }
    ConverterDialogRig(ConverterDialogRig const&) = delete;
    ConverterDialogRig& operator=(ConverterDialogRig const&) = delete;

    void step(double dt) { clock->advance(dt); }

    // A dialog on source and destination, run over the host view; the rig
    // keeps only a weak reference, as callers do.
    std::weak_ptr<AudioFormatConverterController> run(std::filesystem::path const& source,
                                                      std::filesystem::path const& destination) {
        auto d = AudioFormatConverterController::createAudioFormatConverterController();
        d->setSourcePath(source.string());
        d->setDestinationPath(destination.string());
        d->setDelegate(&log);
        d->runInView(*host);
        return d;
    }
    // Real time passes (the clock stands) until the running conversion ends.
    static bool waitConverted(std::weak_ptr<AudioFormatConverterController> const& weak, double seconds = 60) {
        auto const end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            auto d = weak.lock();
            if (!d || !d->converter() || d->converter()->IsDone())
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }

    orbel::test::ScopedResources resources{ORBEL_BUILD_RESOURCES_DIR};
    orbel::test::TempFolder folder{"converter"};
    std::shared_ptr<platform::runloop::TestClock> clock = std::make_shared<platform::runloop::TestClock>();
    std::shared_ptr<platform::ui::View> host =
        std::make_shared<platform::ui::View>(platform::ui::Rect{0, 0, 320, 480});
    OutcomeLog log;
};

}  // namespace converter_test
