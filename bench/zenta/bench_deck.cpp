// Cost of one deck's 256-frame render block: resampling from the song,
// DC blocking, the kill equaliser and the gain, at normal and at full speed.

#include <benchmark/benchmark.h>

#include <vector>

#include "support/Figures.h"
#include "tessel/tk/AlignedBuffer.h"
#include "tessel/zenta/engine/Deck.h"

using namespace Orbel::Tessel;
using FX::Zenta::Engine::Deck;

namespace {

constexpr int kBlock = 256;

class MemorySong final : public FX::Zenta::Engine::Streamer {
public:
    // A sawtooth that repeats every 101 frames, from -0.5 up to about 0.49, with the right channel
    // its negative. It needs no file and is the same in each run.
    explicit MemorySong(int frames) : mLeft(frames), mRight(frames) {
        for (int i = 0; i < frames; ++i) {
            mLeft[i] = static_cast<float>(i % 101) / 101.0f - 0.5f;
            mRight[i] = -mLeft[i];
        }
    }
    int GetNumFrames() const override { return static_cast<int>(mLeft.size()); }
    int GetNumChannels() const override { return 2; }
    // Copies without a bounds check, so the caller must keep start + frames within GetNumFrames.
    int GetFrames(float** out, int start, int frames, bool) override {
        for (int k = 0; k < frames; ++k) {
            out[0][k] = mLeft[start + k];
            out[1][k] = mRight[start + k];
        }
        return frames;
    }

private:
    std::vector<float> mLeft, mRight;
};

void Render(benchmark::State& state, float speed, bool eq) {
    // One minute, 2,646,000 frames. The song is declared before the deck, which receives a pointer
    // to it, so the deck is destroyed first.
    MemorySong song(44100 * 60);
    Deck deck;
    deck.Initialize();
    deck.SetSampleRate(44100.0f);
    deck.SetMaxBufferSize(kBlock);
    deck.LoadSong(&song);
    deck.SetPlatterSpeed(speed);
    // The bands are set to different gains, so the equaliser has real work to do; without this the
    // deck keeps the settings Initialize gave it.
    if (eq) {
        deck.AccessFXSection().GetEQ().Low(-40.0f);
        deck.AccessFXSection().GetEQ().Mid(-6.0f);
        deck.AccessFXSection().GetEQ().High(6.0f);
    }
    TK::AlignedBuffer<float> l(kBlock), r(kBlock);
    float* out[2] = {l.mpBuffer, r.mpBuffer};
    for (auto _ : state) {
        // Rewinds past 50 s, which leaves 441,000 frames before the end. At speed 10 a block moves
        // on about 2560 frames, so the playhead turns back well before the song runs out.
        if (deck.GetFrame() > 44100 * 50)
            deck.SetFrame(0);
        deck.Process(out, kBlock);
        benchmark::DoNotOptimize(l.mpBuffer);
    }
}

void BM_DeckNormal(benchmark::State& state) { Render(state, 1.0f, false); }
// Ten times the speed means about ten times as many song frames are passed for the same 256 output
// frames.
void BM_DeckFull(benchmark::State& state) { Render(state, 10.0f, false); }
void BM_DeckNormalEq(benchmark::State& state) { Render(state, 1.0f, true); }
BENCHMARK(BM_DeckNormal)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckFull)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeckNormalEq)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    orbel::bench::FigureReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    orbel::bench::PrintFigure("deck_block_us", reporter.Time("BM_DeckNormal"));
    orbel::bench::PrintFigure("deck_block_speed10_us", reporter.Time("BM_DeckFull"));
    orbel::bench::PrintFigure("deck_block_killeq_us", reporter.Time("BM_DeckNormalEq"));
    benchmark::Shutdown();
    return 0;
}
