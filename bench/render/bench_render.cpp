// Ten minutes of the whole mix as the render thread runs it: both decks on
// in-memory songs (deck B pitched and looping four beats), the kill equaliser
// cutting, the smooth crossfader with a cut, master and cue split, all nine
// pads looping with pitch, and the metronome. The figures are the render
// thread's CPU time against the audio made, and the distribution of its
// pieces. The same mix with every effect
// slot of both decks on, and its tails: the effects ringing on with silence in
// must cost no more than music.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "support/Figures.h"
#include "support/PieceTimes.h"
#include "tessel/tk/AlignedBuffer.h"
#include "tessel/tk/Denormals.h"
#include "tessel/zenta/delay/Delay.h"
#include "tessel/zenta/engine/Decks.h"
#include "tessel/zenta/engine/Proxy.h"
#include "tessel/zenta/reverb/Reverb.h"

using namespace Orbel::Tessel;
using FX::Zenta::Engine::Deck;
using FX::Zenta::Engine::Decks;
using FX::Zenta::Engine::DetectedBeats;
using FX::Zenta::Engine::FXSection;
using FX::Zenta::Engine::ProxyImpl;
using FX::Zenta::Engine::Streamer;

namespace {

constexpr float kRate = 44100.0f;
constexpr int kMaxPiece = 256;
constexpr double kSeconds = 600.0;

// A loop of generated music held in memory, read round and round for as long
// as the song claims to last: a kick on every beat at 120 BPM over a chord
// and some noise.
class MemorySong final : public Streamer {
public:
    MemorySong(double tableSeconds, double songSeconds, float pitchHz, std::uint32_t seed)
        : mFrames(static_cast<int>(songSeconds * kRate)) {
        int const n = static_cast<int>(tableSeconds * kRate);
        mLeft.resize(static_cast<std::size_t>(n));
        mRight.resize(static_cast<std::size_t>(n));
        std::uint32_t noise = seed;
        for (int i = 0; i < n; ++i) {
            double const t = i / static_cast<double>(kRate);
            double const beat = std::fmod(t, 0.5);
            double const kick = std::exp(-beat * 30.0) * std::sin(2.0 * M_PI * 55.0 * beat);
            double const chord = 0.1 * (std::sin(2.0 * M_PI * pitchHz * t) + std::sin(2.0 * M_PI * pitchHz * 1.26 * t) +
                                        std::sin(2.0 * M_PI * pitchHz * 1.5 * t));
            noise = noise * 1664525u + 1013904223u;
            double const hiss = 0.05 * (static_cast<double>(noise >> 8) / 8388608.0 - 1.0);
            mLeft[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * kick + chord + hiss);
            mRight[static_cast<std::size_t>(i)] = static_cast<float>(0.5 * kick + chord - hiss);
        }
    }
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    int GetFrames(float** out, int start, int frames, bool) override {
        if (mSilent) {
            std::fill_n(out[0], frames, 0.0f);
            std::fill_n(out[1], frames, 0.0f);
            return frames;
        }
        int const n = static_cast<int>(mLeft.size());
        int at = start % n;
        for (int k = 0; k < frames;) {
            int const run = std::min(frames - k, n - at);
            std::copy_n(mLeft.data() + at, run, out[0] + k);
            std::copy_n(mRight.data() + at, run, out[1] + k);
            k += run;
            at += run;
            if (at == n)
                at = 0;
        }
        // The next read mostly follows on: with two dozen streams side by side
        // the hardware's prefetch loses them, so ask for the frames ahead.
        constexpr int kLine = 16;
        for (int k = 0; k < frames && at + k < n; k += kLine) {
            __builtin_prefetch(mLeft.data() + at + k);
            __builtin_prefetch(mRight.data() + at + k);
        }
        return frames;
    }
    void SetSilent(bool silent) { mSilent = silent; }

private:
    bool mSilent = false;
    int mFrames;
    std::vector<float> mLeft, mRight;
};

// Everything the mix reads, owned together.
struct MixConfiguration {
    std::unique_ptr<MemorySong> songA, songB, click;
    std::vector<std::unique_ptr<MemorySong>> pads;
    DetectedBeats beats;
    Decks mix;

    void SetSilent(bool silent) {
        for (MemorySong* song : {songA.get(), songB.get(), click.get()})
            song->SetSilent(silent);
        for (auto& pad : pads)
            pad->SetSilent(silent);
    }
};

template <typename T>
T* SlotEffect(Deck& deck, FXSection::FXType slot) {
    auto* proxy = dynamic_cast<ProxyImpl<T>*>(deck.AccessFXSection().mChain[slot].pProxy.get());
    return proxy != nullptr ? proxy->pModule : nullptr;
}

// The configuration of the figures; allEffects also switches on every effect
// slot of both decks.
std::unique_ptr<MixConfiguration> BuildMix(bool allEffects) {
    auto c = std::make_unique<MixConfiguration>();
    double const songSeconds = kSeconds + 300.0;
    c->songA = std::make_unique<MemorySong>(20.0, songSeconds, 220.0f, 1u);
    c->songB = std::make_unique<MemorySong>(20.0, songSeconds, 196.0f, 2u);
    c->click = std::make_unique<MemorySong>(0.05, 0.05, 2000.0f, 3u);

    Decks& mix = c->mix;
    mix.Initialize(10);
    mix.SetSampleRate(kRate);
    mix.SetMaxBufferSize(kMaxPiece);

    // A beat every 22050 frames at 120 BPM.
    int const numBeats = static_cast<int>(songSeconds * 2.0);
    c->beats.SetNumBeats(static_cast<unsigned>(numBeats));
    for (int i = 0; i < numBeats; ++i)
        c->beats.SetBeatPosition(static_cast<unsigned>(i), static_cast<unsigned>(i * 22050));
    c->beats.SetDetectedBPM(120.0f);

    Deck& a = mix.AccessDeck(Decks::kDeckA);
    Deck& b = mix.AccessDeck(Decks::kDeckB);
    for (Deck* deck : {&a, &b}) {
        deck->SetDetectedBPM(120.0f);
        deck->SetBeats(&c->beats);
        deck->SetPlatterSpeed(1.0f);
    }
    a.LoadSong(c->songA.get());
    b.LoadSong(c->songB.get());
    b.SetPitchSliderValue(1.06f);
    b.SetFrame(44100);
    b.MakeLoop(Deck::kLoop4);
    a.AccessFXSection().GetEQ().Low(-40.0f);
    a.AccessFXSection().GetEQ().Mid(-6.0f);
    b.AccessFXSection().GetEQ().High(-40.0f);
    b.AccessFXSection().GetEQ().Mid(3.0f);
    if (allEffects) {
        for (Deck* deck : {&a, &b})
            for (int fx = 0; fx < FXSection::kNumFX; ++fx)
                deck->AccessFXSection().EnableFX(static_cast<FXSection::FXType>(fx), true);
        // Long tails: repeats and a reverb that ring for seconds, forward on A, reverse on B.
        for (Deck* deck : {&a, &b}) {
            if (auto* delay = SlotEffect<FX::Zenta::Delay::Stereo>(*deck, FXSection::kFXDelay)) {
                delay->Time(deck == &a ? TK::BPM::kDivision1_8 : TK::BPM::kDivision1_4);
                delay->Feedback(0.7f);
            }
            if (auto* reverb = SlotEffect<FX::Zenta::Reverb::Stereo>(*deck, FXSection::kFXReverb)) {
                reverb->ReverbTime(14.0f);
                reverb->DryWetMix(0.5f);
                reverb->Reverse(deck == &b);
            }
        }
    }

    mix.SetCrossfadeCurve(Decks::kCurveSmooth);
    mix.SetCrossFadeCut(Decks::kCutLowPass);
    mix.SetCrossfade(0.35f);
    mix.SetOutputMode(Decks::kOutputMasterAndCue);
    mix.SetDeckHeadphoneSend(Decks::kDeckB, true);

    auto& sampler = mix.AccessSampler();
    for (int pad = 0; pad < 9; ++pad) {
        c->pads.push_back(std::make_unique<MemorySong>(1.0 + 0.25 * pad, 1.0 + 0.25 * pad, 330.0f + 40.0f * pad,
                                                       10u + static_cast<std::uint32_t>(pad)));
        sampler.LoadSample(static_cast<unsigned>(pad), c->pads.back().get());
        sampler.SampleSpeed(static_cast<unsigned>(pad), 0.7f + 0.1f * static_cast<float>(pad));
        sampler.SampleVolume(static_cast<unsigned>(pad), -12.0f);
        sampler.PlayLooped(static_cast<unsigned>(pad));
    }
    sampler.LoadMetronomeSample(c->click.get());
    sampler.SetMetronomeBPM(120.0f);
    sampler.MetronomeStart();
    return c;
}

long long Pieces(double seconds, int piece) { return static_cast<long long>(seconds * kRate) / piece; }

struct Io {
    TK::AlignedBuffer<float> buffers[4];
    float* p[4];
    Io() {
        for (int i = 0; i < 4; ++i) {
            buffers[i].Allocate(kMaxPiece);
            p[i] = buffers[i].mpBuffer;
        }
    }
};

// Renders `seconds` of audio in pieces of `piece` frames on this thread and
// returns the thread's CPU time.
double Render(MixConfiguration& c, double seconds, int piece) {
    Io io;
    long long const pieces = Pieces(seconds, piece);
    TK::ScopedFlushDenormals flush;
    double const begin = orbel::bench::ThreadSeconds();
    for (long long i = 0; i < pieces; ++i) {
        c.mix.Process(io.p, piece);
        benchmark::DoNotOptimize(io.p[0][0]);
    }
    return orbel::bench::ThreadSeconds() - begin;
}

// The same render, each piece timed on its own: reading the thread's clock is
// a system call, so these passes are not the ones the real-time factor counts.
void TimePieces(orbel::bench::PieceTimes& times, int piece) {
    auto c = BuildMix(false);
    Io io;
    TK::ScopedFlushDenormals flush;
    times.Pass([&](std::size_t) {
        c->mix.Process(io.p, piece);
        benchmark::DoNotOptimize(io.p[0][0]);
    });
}

constexpr int kTimedPasses = 3;

void MixFor10Minutes(benchmark::State& state) {
    int const piece = static_cast<int>(state.range(0));
    for (auto _ : state) {
        auto c = BuildMix(false);
        double const cpu = Render(*c, kSeconds, piece);
        c.reset();
        orbel::bench::PieceTimes times(static_cast<std::size_t>(Pieces(kSeconds, piece)));
        for (int pass = 0; pass < kTimedPasses; ++pass)
            TimePieces(times, piece);
        orbel::bench::PieceFigures const f = times.Figures();
        state.SetIterationTime(cpu);
        state.counters["realtime_factor"] = cpu > 0.0 ? kSeconds / cpu : 0.0;
        orbel::bench::SetPieceCounters(state, f);
    }
}
BENCHMARK(MixFor10Minutes)->Arg(128)->Arg(256)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void MixAllEffectsFor10Minutes(benchmark::State& state) {
    for (auto _ : state) {
        auto c = BuildMix(true);
        double const cpu = Render(*c, kSeconds, 128);
        state.SetIterationTime(cpu);
        state.counters["realtime_factor"] = cpu > 0.0 ? kSeconds / cpu : 0.0;
    }
}
BENCHMARK(MixAllEffectsFor10Minutes)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// All effects on: 10 s of music, then 10 s of silence in while the tails decay.
// Both phases render the same number of pieces.
void AllEffectsTails(benchmark::State& state) {
    constexpr double kPhaseSeconds = 10.0;
    for (auto _ : state) {
        auto c = BuildMix(true);
        double const music = Render(*c, kPhaseSeconds, 128);
        c->SetSilent(true);
        double const silence = Render(*c, kPhaseSeconds, 128);
        state.SetIterationTime(music + silence);
        state.counters["tails_ratio"] = music > 0.0 ? silence / music : 0.0;
    }
}
BENCHMARK(AllEffectsTails)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto const name = [](int piece) {
        return "MixFor10Minutes/" + std::to_string(piece) + "/iterations:1/manual_time";
    };
    orbel::bench::PrintFigure("realtime_factor_128", reporter.Counter(name(128), "realtime_factor"));
    orbel::bench::PrintFigure("realtime_factor_256", reporter.Counter(name(256), "realtime_factor"));
    for (char const* figure : orbel::bench::kPieceCounters)
        orbel::bench::PrintFigure((std::string(figure) + "_128").c_str(), reporter.Counter(name(128), figure));
    orbel::bench::PrintFigure("worst_piece_us_256", reporter.Counter(name(256), "worst_piece_us"));
    // The machine's own spikes on pieces of plain arithmetic as long as the mix's.
    orbel::bench::PieceFigures const floor = orbel::bench::MachineFloor(
        static_cast<std::size_t>(Pieces(kSeconds, 128)), kTimedPasses, reporter.Counter(name(128), "p50_piece_us"));
    orbel::bench::PrintFigure("floor_p50_piece_us", floor.p50Us);
    orbel::bench::PrintFigure("floor_worst_piece_us", floor.maxUs);
    orbel::bench::PrintFigure("floor_raw_worst_piece_us", floor.rawMaxUs);
    orbel::bench::PrintFigure(
        "realtime_factor_allfx_128",
        reporter.Counter("MixAllEffectsFor10Minutes/iterations:1/manual_time", "realtime_factor"));
    orbel::bench::PrintFigure("tails_ratio",
                              reporter.Counter("AllEffectsTails/iterations:1/manual_time", "tails_ratio"));
    benchmark::Shutdown();
    return 0;
}
