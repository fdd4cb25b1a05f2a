// The whole engine host end to end, as the device drives it: DspEngine::OnSamples
// in 128-frame requests with both decks on in-memory songs, all nine pads
// looping from their files through the slot streams, the metronome counting
// in a sample recording of the input, and the mix recorded to a WAV file. The
// figures are the render thread's CPU time against the audio made, and the
// distribution of its requests.

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "audio/engine/DspEngine.h"
#include "support/EngineBench.h"
#include "support/Figures.h"
#include "support/PieceTimes.h"

using orbel::bench::IdleHardware;
using orbel::bench::WritePad;
using Orbel::Tessel::FX::Zenta::Engine::Deck;
using Orbel::Tessel::FX::Zenta::Engine::Decks;
using Orbel::Tessel::FX::Zenta::Engine::Streamer;

namespace {

// Drives a complete DspEngine through two minutes of audio in small requests and measures what the
// calling thread spends. RunHost builds a fresh engine with songs, pads and recordings each time,
// then either sums the thread's CPU time or hands the request function to PieceTimes.
// HostFor2Minutes does one run of the first kind and several of the second, in a temporary folder
// that also serves as the application's home. main prints the resulting counters.
constexpr int kRequest = 128;
constexpr double kSeconds = 120.0;

// Serves a song from a four-second table read round and round, so the decks cost no file access or
// decoding.
class MemorySong final : public Streamer {
public:
    MemorySong(float hz, int frames) : mTable(44100 * 4), mFrames(frames) {
        // A decaying 55 Hz thump every half second over a steady tone. Four seconds hold 8 beats
        // and, at 220 or 196 Hz, 880 or 784 whole cycles, so the table repeats without a jump.
        for (std::size_t i = 0; i < mTable.size(); ++i) {
            double const t = static_cast<double>(i) / 44100.0;
            double const beat = std::fmod(t, 0.5);
            mTable[i] = static_cast<float>(0.4 * std::exp(-beat * 30.0) * std::sin(2.0 * M_PI * 55.0 * beat) +
                                           0.2 * std::sin(2.0 * M_PI * hz * t));
        }
    }
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    // Fills the full request whatever the position and does not check it against mFrames. start
    // must not be negative, as the remainder is used as an index.
    int GetFrames(float** out, int start, int frames, bool) override {
        int const n = static_cast<int>(mTable.size());
        for (int k = 0; k < frames; ++k) {
            out[0][k] = mTable[static_cast<std::size_t>((start + k) % n)];
            out[1][k] = out[0][k];
        }
        return frames;
    }

private:
    std::vector<float> mTable;
    int mFrames;
};

// Whole requests only: 5,292,000 frames / 128 gives 41343, leaving the last 96 frames out.
constexpr long long kRequests = static_cast<long long>(kSeconds * 44100.0) / kRequest;

// One run of the whole set-up: the thread's CPU time over every request, or
// one timed pass into `times`.
double RunHost(std::string const& folder, orbel::bench::PieceTimes* times) {
    // Stays 0 when times is given; the caller ignores the result then.
    double cpu = 0.0;
    {
        auto engine = std::make_unique<DspEngine>(std::make_unique<IdleHardware>());
        // A minute longer than what is rendered, so deck B has song to spare even if its 1.06
        // makes it run ahead.
        int const songFrames = static_cast<int>((kSeconds + 60.0) * 44100.0);
        MemorySong a(220.0f, songFrames), b(196.0f, songFrames);
        {
            Deck& deckA = engine->mMixer.AccessDeck(Decks::kDeckA);
            Deck& deckB = engine->mMixer.AccessDeck(Decks::kDeckB);
            deckA.LoadSong(&a);
            deckB.LoadSong(&b);
            deckA.SetPlatterSpeed(1.0f);
            deckB.SetPlatterSpeed(1.0f);
            deckB.SetPitchSliderValue(1.06f);
            deckA.AccessFXSection().GetEQ().Low(-40.0f);
            engine->mMixer.SetCrossfade(0.35f);
        }
        // Each pad gets its own file, from 1 s for pad 0 to 3 s for pad 8, with its own tone and
        // pitch. The differing lengths keep the loops from all wrapping at the same moment.
        for (int pad = 0; pad < DspEngine::kNumPads; ++pad) {
            auto const path = std::filesystem::path(folder) / ("pad" + std::to_string(pad) + ".wav");
            WritePad(path, 44100 + 11025 * pad, 330.0f + 40.0f * static_cast<float>(pad));
            engine->SetSamplerSampleFile(pad, path.c_str(), false);
            engine->SetSamplerSampleVolume(pad, 0.3f);
            engine->SetSamplerSamplePitch(pad, 0.3f + 0.05f * static_cast<float>(pad));
            engine->mSynths[pad].Play(1, 1);
        }
        // Both recordings start before the first request, so their share of the work on this
        // thread falls inside the measurement.
        engine->RecordStart((std::filesystem::path(folder) / "mix.wav").c_str());
        engine->StartRecordingSampleWithBpm(120.0f, (std::filesystem::path(folder) / "take.wav").c_str());

        std::vector<float> in(kRequest), left(kRequest), right(kRequest);
        // Takes an index because PieceTimes numbers its pieces, but ignores it: every request gets
        // the same input, a ramp from 0 to 0.7 repeated every 8 samples.
        auto const request = [&](std::size_t) {
            for (int k = 0; k < kRequest; ++k)
                in[static_cast<std::size_t>(k)] = 0.1f * static_cast<float>(k & 7);
            engine->OnSamples(in.data(), left.data(), right.data(), kRequest);
            benchmark::DoNotOptimize(left[0]);
        };
        if (times != nullptr) {
            times->Pass(request);
        } else {
            // The clock is read only at the start and the end, so the total is not burdened with a
            // reading per request. Set-up and stopping the recordings lie outside it.
            double const begin = orbel::bench::ThreadSeconds();
            for (long long i = 0; i < kRequests; ++i)
                request(static_cast<std::size_t>(i));
            cpu = orbel::bench::ThreadSeconds() - begin;
        }
        engine->StopRecordingSample();
        engine->RecordStop();
    }
    return cpu;
}

constexpr int kTimedPasses = 3;

void HostFor2Minutes(benchmark::State& state) {
    std::string folder = (std::filesystem::temp_directory_path() / "bench-host-XXXXXX").string();
    if (mkdtemp(folder.data()) == nullptr) {
        state.SkipWithError("no temporary folder");
        return;
    }
    // Set before the first engine is built, so that engine already runs with these folders.
    setenv("ORBELDJ_HOME", folder.c_str(), 1);
    setenv("ORBELDJ_RESOURCES", ORBEL_BUILD_RESOURCES_DIR, 1);
    for (auto _ : state) {
        double const cpu = RunHost(folder, nullptr);
        // One object gathers all timed passes, and each pass runs on a newly built engine so that
        // all begin from the same state.
        orbel::bench::PieceTimes times(static_cast<std::size_t>(kRequests));
        for (int pass = 0; pass < kTimedPasses; ++pass)
            RunHost(folder, &times);
        orbel::bench::PieceFigures const f = times.Figures();
        // With manual timing only this CPU time is reported; building the engines and the timed
        // passes do not count. At 2.4 s of CPU the factor would be 50.
        state.SetIterationTime(cpu);
        state.counters["realtime_factor"] = cpu > 0.0 ? kSeconds / cpu : 0.0;
        orbel::bench::SetPieceCounters(state, f);
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
}
BENCHMARK(HostFor2Minutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The fixed iteration count and manual timing are appended to the registered name, so this
    // string must change with the registration above.
    std::string const name = "HostFor2Minutes/iterations:1/manual_time";
    orbel::bench::PrintFigure("host_realtime_factor_128", reporter.Counter(name, "realtime_factor"));
    for (char const* figure : orbel::bench::kPieceCounters)
        orbel::bench::PrintFigure((std::string("host_") + figure + "_128").c_str(), reporter.Counter(name, figure));
    benchmark::Shutdown();
    return 0;
}
