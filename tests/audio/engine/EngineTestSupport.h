#pragma once
// What the engine tests share: a device that records what the engine asks of
// it, a machine of any platform type, an in-memory song, fixture files, and
// an engine on a NullAudioHardware in a fresh home.

#include "audio/device/DeviceTestSupport.h"
#include "audio/device/NullAudioHardware.h"
#include "audio/engine/DspEngine.h"
#include "audio/engine/WavFixture.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "platform/files/TestHome.h"
#include "support/ScopedResources.h"
#include "tessel/zenta/engine/Streamer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

namespace engine_test {

// Records the engine's calls as "setup:128;", "play;", "stop;", "unmute;",
// "ignore:1;".
class FakeHardware : public AudioHardware {
public:
    explicit FakeHardware(std::string* calls) : mCalls(calls) {}
    void Setup(int bufferFrames, AudioHardwareDelegate* delegate) override {
        *mCalls += "setup:" + std::to_string(bufferFrames) + ";";
        mDelegate = delegate;
    }
    void Play() override { *mCalls += "play;"; }
    void Stop() override { *mCalls += "stop;"; }
    void Unmute() override { *mCalls += "unmute;"; }
    bool AudioUnitInitAndPlay() override { return false; }
    std::string getSystemInformations() override { return {}; }
    char const* GetCurrentRoute() override { return "Speaker"; }
    void CheckAtApplicationDidBecomeActive() override {}
    void SetIgnoringInterruptionListener(bool ignoring) override {
        *mCalls += std::string("ignore:") + (ignoring ? "1" : "0") + ";";
    }

    AudioHardwareDelegate* mDelegate = nullptr;

private:
    std::string* mCalls;
};

// A machine whose model string gives the platform type wanted.
class FakeDevice : public platform::device::Device {
public:
    explicit FakeDevice(std::string machine) : mMachine(std::move(machine)) {}
    std::string sysInfoByName(std::string_view name) const override {
        return name == "hw.machine" ? mMachine : std::string();
    }

private:
    std::string mMachine;
};

// A song in memory: a sine of its own frequency on both channels.
class SineSong : public Orbel::Tessel::FX::Zenta::Engine::Streamer {
public:
    SineSong(float hz, float amplitude, int frames) : mHz(hz), mAmplitude(amplitude), mFrames(frames) {}
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int start, int frames, bool) override {
        for (int i = 0; i < frames; ++i) {
            int const f = start + i;
            float const v = f >= 0 && f < mFrames
                                ? mAmplitude * static_cast<float>(std::sin(2.0 * std::numbers::pi * mHz * f / 44100.0))
                                : 0.0f;
            out[0][i] = v;
            out[1][i] = v;
        }
        return 1;
    }
    ~SineSong() = default;

private:
    float mHz;
    float mAmplitude;
    int mFrames;
};

using orbel::test::ScopedResources;

// The engine on a NullAudioHardware, with the build's click, in a fresh home.
struct NullRig {
    orbel::test::TestHome home;
    ScopedResources resources{ORBEL_BUILD_RESOURCES_DIR};
    audio_test::QueuedPoster main;
    NullAudioHardware* device = nullptr;
    std::unique_ptr<DspEngine> engine;

    NullRig() {
        SomeFileManagerUtils::createDirectoryAtPath(SomeFileManagerUtils::appPrivatePath());
        auto hardware = std::make_unique<NullAudioHardware>(main.Poster());
        device = hardware.get();
        engine = std::make_unique<DspEngine>(std::move(hardware));
    }

    // In the private folder, where the engine may remove what it made.
    std::string Path(std::string const& name) const { return SomeFileManagerUtils::pathInAppPrivate(name); }

    // Interleaved output of `requests` device requests of `frames` frames.
    std::vector<float> Pump(int requests, int frames = 128) {
        std::vector<float> out(static_cast<std::size_t>(requests) * frames * 2);
        std::vector<float> in(static_cast<std::size_t>(frames), 0.0f);
        for (int r = 0; r < requests; ++r)
            EXPECT_TRUE(device->Pump(frames, in.data(), 1, out.data() + static_cast<std::size_t>(r) * frames * 2));
        return out;
    }
};

}  // namespace engine_test
