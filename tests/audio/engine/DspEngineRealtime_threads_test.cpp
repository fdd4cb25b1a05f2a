// The render thread after warm-up: no page fault in ten seconds of the whole
// engine, and the same samples whether or not the system grants the memory
// lock and the real-time priority.

#include <sys/mman.h>
#include <sys/resource.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <sstream>
#include <thread>

#include "../analysis/AnalysisSongs.h"
#include "audio/engine/EngineTestSupport.h"
#include "platform/audio/Realtime.h"
#include "pymo/AudioStream.h"
#include "platform/runloop/RunLoop.h"
#include "support/RealtimeGuard.h"
#include "support/TempFolder.h"
#include "tessel/zenta/engine/Deck.h"

namespace {

using Orbel::Tessel::FX::Zenta::Engine::Deck;
using Orbel::Tessel::FX::Zenta::Engine::FXSection;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;  // the sanitizers fault in their own shadow pages
#else
constexpr bool kSanitized = false;
#endif

constexpr int kRequest = 128;
constexpr int kSecond = 44100 / kRequest;

long ThreadFaults() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Both decks playing and looping (A over a block boundary of its stream, B
// pitched), every effect of both decks on, the mix and a sample recorded.
void StartEverything(DspEngine& engine) {
    Deck* decks[2] = {engine.mEngineDecks[0].mpDspDeck, engine.mEngineDecks[1].mpDspDeck};
    int const starts[2] = {30000, 60000};
    for (int d = 0; d < 2; ++d) {
        Deck& deck = *decks[d];
        deck.SetDetectedBPM(120.0f);
        deck.SetFrame(starts[d]);
        deck.MakeLoop(d == 0 ? Deck::kLoop4 : Deck::kLoop1);
        deck.SetPlatterSpeed(1.0f);
        for (int fx = 0; fx < FXSection::kNumFX; ++fx)
            deck.AccessFXSection().EnableFX(static_cast<FXSection::FXType>(fx), true);
    }
    decks[1]->SetPitchSliderValue(1.06f);
    engine.mMixer.SetCrossfade(0.4f);
}

// Device requests with a slow ramp as input; the buffers are made before the
// render starts.
struct Requests {
    std::vector<float> in = std::vector<float>(kRequest), left = in, right = in;

    void Render(DspEngine& engine, int requests, std::vector<float>* out = nullptr, bool paced = false) {
        for (int r = 0; r < requests; ++r) {
            for (int k = 0; k < kRequest; ++k)
                in[static_cast<std::size_t>(k)] = 0.001f * static_cast<float>((r * kRequest + k) % 200);
            engine.OnSamples(in.data(), left.data(), right.data(), kRequest);
            if (out != nullptr) {
                out->insert(out->end(), left.begin(), left.end());
                out->insert(out->end(), right.begin(), right.end());
            }
            // Four times the real rate: the loaders keep up, as they do with a device.
            if (paced)
                std::this_thread::sleep_for(std::chrono::microseconds(700));
        }
    }
};

TEST(DspEngineRealtime, TenSecondsAfterWarmUpTakeNoPageFault) {
    platform::runloop::RunLoop::main().reset();
    engine_test::NullRig rig;
    DspEngine& engine = *rig.engine;
    orbel::test::TempFolder dir("realtime");
    for (int d = 0; d < 2; ++d) {
        auto const song = dir.path() / ("song" + std::to_string(d) + ".wav");
        orbel::test::analysis::WriteSong(song, 12 * 44100, 120.0);
        auto const w = dir.path() / ("song" + std::to_string(d) + ".w");
        auto const b = dir.path() / ("song" + std::to_string(d) + ".b");
        ASSERT_TRUE(engine.mEngineDecks[d].Open(song.c_str(), w.c_str(), b.c_str()));
    }
    for (int pad = 0; pad < DspEngine::kNumPads; ++pad) {
        auto const path = dir.path() / ("pad" + std::to_string(pad) + ".wav");
        orbel::test::analysis::WriteSong(path, 22050 + 5000 * static_cast<unsigned>(pad), 240.0);
        ASSERT_TRUE(engine.SetSamplerSampleFile(pad, path.c_str(), false));
        engine.SetSamplerSamplePitch(pad, 0.4f + 0.05f * static_cast<float>(pad));
        engine.mSynths[pad].Play(1, 1);
    }
    StartEverything(engine);
    ASSERT_TRUE(engine.RecordStart(rig.Path("mix.wav").c_str()));
    engine.StartRecordingSampleWithBpm(120.0f, rig.Path("take.wav").c_str());

    // As the application does: locked pages are never taken back, so a
    // machine short of memory cannot fault the code or data in again.
    bool const locked = !kSanitized && ::mlockall(MCL_CURRENT | MCL_FUTURE) == 0;
    Requests requests;
    requests.Render(engine, kSecond, nullptr, true);
    long faults = 0;
    {
        orbel::test::RealtimeGuard guard;
        long const before = ThreadFaults();
        requests.Render(engine, 10 * kSecond, nullptr, true);
        faults = ThreadFaults() - before;
    }
    // Deck A looped over its stream's first block boundary all along.
    int start = 0, end = 0, end16 = 0;
    EXPECT_TRUE(engine.mEngineDecks[0].mpDspDeck->GetLoopFrames(start, end, end16));
    EXPECT_LT(start, Pymo::AudioStream::kLargeBlockFrames);
    EXPECT_GT(end, Pymo::AudioStream::kLargeBlockFrames);
    EXPECT_TRUE(engine.StopRecordingSample());
    engine.RecordStop();
    for (auto& deck : engine.mEngineDecks)
        deck.Cleanup();
    platform::runloop::RunLoop::main().reset();
    if (locked)
        ::munlockall();
    if (kSanitized)
        GTEST_SKIP() << "page faults are not counted under a sanitizer";
    EXPECT_EQ(faults, 0);
}

int Refuse(pthread_t, int, sched_param const*) { return EPERM; }

int RefuseLock(int) {
    errno = EPERM;
    return -1;
}

// The whole engine from memory, so that two runs are the same render.
std::vector<float> RenderOnItsOwnThread(bool permitted) {
    std::vector<float> out;
    std::thread([&] {
        std::ostringstream log;
        if (permitted) {
            if (!kSanitized)
                platform::audio::LockProcessMemory(log);
            platform::audio::RaiseCurrentThreadPriority();
        } else {
            EXPECT_NE(platform::audio::LockProcessMemory(log, &RefuseLock), 0);
            EXPECT_NE(platform::audio::RaiseCurrentThreadPriority(&Refuse), 0);
        }
        engine_test::NullRig rig;
        DspEngine& engine = *rig.engine;
        engine_test::SineSong a(220.0f, 0.5f, 20 * 44100), b(330.0f, 0.5f, 20 * 44100);
        std::vector<std::unique_ptr<engine_test::SineSong>> pads;
        engine.mEngineDecks[0].mpDspDeck->LoadSong(&a);
        engine.mEngineDecks[1].mpDspDeck->LoadSong(&b);
        for (int pad = 0; pad < DspEngine::kNumPads; ++pad) {
            pads.push_back(std::make_unique<engine_test::SineSong>(500.0f + 50.0f * static_cast<float>(pad), 0.3f,
                                                                   11025 + 3000 * pad));
            engine.mMixer.AccessSampler().LoadSample(static_cast<unsigned>(pad), pads.back().get());
            engine.SetSamplerSamplePitch(pad, 0.4f + 0.05f * static_cast<float>(pad));
            engine.mMixer.AccessSampler().PlayLooped(static_cast<unsigned>(pad));
        }
        StartEverything(engine);
        Requests().Render(engine, 3 * kSecond, &out);
        if (permitted && !kSanitized)
            munlockall();
    }).join();
    return out;
}

TEST(DspEngineRealtime, SameSamplesWithOrWithoutLockAndPriority) {
    std::vector<float> const permitted = RenderOnItsOwnThread(true);
    std::vector<float> const refused = RenderOnItsOwnThread(false);
    ASSERT_EQ(permitted.size(), refused.size());
    ASSERT_FALSE(permitted.empty());
    EXPECT_EQ(std::memcmp(permitted.data(), refused.data(), permitted.size() * sizeof(float)), 0);
    float peak = 0.0f;
    for (float v : permitted)
        peak = std::max(peak, std::fabs(v));
    EXPECT_GT(peak, 0.01f);
}

}  // namespace
