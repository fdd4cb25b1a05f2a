// The sampler against its arithmetic written out plainly, voice after voice
// and frame after frame: any number of sounding slots, speeds at and past the
// limits, ends of one-shots and loops, stops, every block size, bit for bit.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "support/RealtimeGuard.h"
#include "tessel/tk/AlignedBuffer.h"
#include "tessel/zenta/engine/Sampler.h"

using Orbel::Tessel::FX::Zenta::Engine::Sampler;
using Orbel::Tessel::FX::Zenta::Engine::Streamer;

namespace {

constexpr int kMaxBlock = 256;
constexpr int kSlots = 10;

class NoiseSample final : public Streamer {
public:
    NoiseSample(int frames, std::uint32_t seed) : mFrames(frames), mSeed(seed) {}
    int GetNumFrames() const override { return mFrames; }
    int GetNumChannels() const override { return 2; }
    // Each value depends only on the absolute frame, the channel and the seed, so overlapping
    // windows read the same value for the same frame whatever block size asked for them. The range
    // is not checked here.
    int GetFrames(float** out, int start, int frames, bool) override {
        for (int k = 0; k < frames; ++k)
            for (std::uint32_t c = 0; c < 2; ++c) {
                std::uint32_t h = static_cast<std::uint32_t>(start + k) * 2654435761u ^ (mSeed * 2 + c) * 40503u;
                h ^= h >> 13;
                h *= 0x5bd1e995u;
                h ^= h >> 15;
                // The top 24 bits convert to float exactly: h >> 8 lies in 0..16777215, so the
                // result runs from -1 to just under 1.
                out[c][k] = static_cast<float>(h >> 8) / 8388608.0f - 1.0f;
            }
        return frames;
    }

private:
    int mFrames;
    std::uint32_t mSeed;
};

// Compares representations: +0 and -0 differ here and two NaNs with equal bits match, both unlike
// operator==.
bool SameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The slots' own copies, stepped and rendered one voice at a time.
struct ReferenceSampler {
    struct Slot {
        Streamer* stream = nullptr;
        int state = Sampler::kStopped;
        int position = 0;
        float fraction = 0.0f;
        float speed = 1.0f;
        float volume = 1.0f;
    };
    Slot slots[kSlots];
    // With a top speed of 2 and 256 frames this is int(512.5) + 6 = 518: two frames behind the
    // position, the position itself, 512 stepped over and three ahead.
    int capacity = static_cast<int>(Sampler::kMaxSpeed * kMaxBlock + 0.5f) + 6;

    void Process(float** out, int n) {
        for (int c = 0; c < 2; ++c)
            std::fill(out[c], out[c] + n, 0.0f);
        // Voices are added in slot order; another order of float additions could round differently
        // and break the bit match.
        for (Slot& s : slots) {
            if (s.state == Sampler::kStopped || s.stream == nullptr)
                continue;
            int const frames = s.stream->GetNumFrames();
            // With no frames, last would be -1. A one-shot or a fading slot ends here, while a
            // loop keeps its state and is passed over again next block.
            if (frames <= 0) {
                if (s.state != Sampler::kPlayingLooped)
                    s.state = Sampler::kStopped;
                continue;
            }
            int const last = frames - 1;
            // The negated test also catches NaN, for which every comparison is false: NaN and -1
            // both give 0, and 3.5 is cut to the top speed.
            float const speed = !(s.speed >= 0.0f) ? 0.0f : std::min(s.speed, Sampler::kMaxSpeed);
            int position = std::clamp(s.position, 0, last);
            float fraction = s.fraction;
            int const start = std::max(position - 2, 0);
            // The sum is 64 bits wide so that a position near the top of int cannot overflow
            // before the smallest limit is picked.
            long long const reach =
                static_cast<long long>(position) + 3 + static_cast<long long>(speed * static_cast<float>(n));
            int const end = static_cast<int>(
                std::min({static_cast<long long>(last), reach, static_cast<long long>(start) + capacity - 1}));
            int const count = end - start + 1;
            // The three spare floats stay zero: one before the window, reached as win[c][-1] at
            // the first frame, and two after it for p2 and p3 at the last.
            std::vector<float> w[2] = {std::vector<float>(count + 3), std::vector<float>(count + 3)};
            float* win[2] = {w[0].data() + 1, w[1].data() + 1};
            s.stream->GetFrames(win, start, count, false);

            std::vector<float> buffer[2] = {std::vector<float>(n), std::vector<float>(n)};
            for (int j = 0; j < n; ++j) {
                // At unit speed a fraction left over from an earlier speed is dropped, so the
                // voice lands on whole frames and the interpolation returns p1 itself.
                if (speed == 1.0f)
                    fraction = 0.0f;
                // The position steps before the read, so a fresh voice at speed 1 sounds frame 1
                // first. From fraction 0.5 at speed 1.37, t is 1.87: one frame on, fraction 0.87.
                float const t = fraction + speed;
                float const f = static_cast<float>(static_cast<int>(t));
                position += static_cast<int>(f);
                fraction = t - f;
                if (position > last)
                    position = last, fraction = 0.0f;
                // Capping k at the last frame read keeps k + 2 within the two trailing zeros.
                int const k = std::min(position - start, count - 1);
                float const x = fraction;
                for (int c = 0; c < 2; ++c) {
                    float const p0 = win[c][k - 1], p1 = win[c][k], p2 = win[c][k + 1], p3 = win[c][k + 2];
                    // Catmull-Rom: x = 0 gives p1 and x = 1 would give p2. The grouping of the
                    // terms fixes the rounding, so rearranging them can change bits.
                    buffer[c][j] = p1 + x * (0.5f * (p2 - p0) + x * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
                                                                     x * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
                }
            }
            int state = s.state;
            // The fade spans the whole block whatever its size: for n = 4 the factors are 1, 0.75,
            // 0.5 and 0.25. Setting the state to stopped here also keeps the end test below from
            // touching it.
            if (state == Sampler::kStopping) {
                for (int j = 0; j < n; ++j)
                    for (int c = 0; c < 2; ++c)
                        buffer[c][j] *= 1.0f - static_cast<float>(j) / static_cast<float>(n);
                state = Sampler::kStopped;
            }
            float const gain = s.volume * master;
            for (int j = 0; j < n; ++j)
                for (int c = 0; c < 2; ++c)
                    out[c][j] += buffer[c][j] * gain;
            // The end takes effect between blocks: a loop rewinds for the next one, and a one-shot
            // spends the next one fading out on its last frame.
            if (position >= last) {
                if (state == Sampler::kPlayingLooped)
                    position = 0;
                else if (state == Sampler::kPlayingOnce)
                    state = Sampler::kStopping;
            }
            s.position = position;
            s.fraction = fraction;
            s.state = state;
        }
    }
    float master = 1.0f;
};

}  // namespace

TEST(Sampler, BlocksMatchVoiceByVoiceArithmeticBitForBit) {
    float const kNaN = std::numeric_limits<float>::quiet_NaN();
    std::vector<NoiseSample> samples;
    // Length 1 makes the first frame also the last, 0 has nothing to read, and 70000 outlasts the
    // test: 72 blocks of at most 256 frames at speed 2 cover 36864.
    int const lengths[kSlots] = {9000, 300, 1, 5000, 0, 2000, 70000, 600, 4, 12000};
    for (int i = 0; i < kSlots; ++i)
        samples.emplace_back(lengths[i], static_cast<std::uint32_t>(i));

    Sampler sampler;
    sampler.Initialize(kSlots);
    sampler.SetSampleRate(44100.0f);
    sampler.SetMaxBufferSize(kMaxBlock);
    sampler.MasterVolume(-3.0f);
    ReferenceSampler ref;
    // The converted gain is read back from the sampler, so both sides multiply by the same bits.
    ref.master = sampler.mMasterGain.load();
    for (unsigned i = 0; i < kSlots; ++i) {
        sampler.LoadSample(i, &samples[i]);
        ref.slots[i].stream = &samples[i];
    }

    // Per round: which slots start (looped or once), stop, and at what speed.
    float const speeds[] = {1.0f, 0.5f, 2.0f, 1.37f, 0.0f, 3.5f, kNaN, -1.0f, 0.999999f, 1.9999999f, 0.03f};
    std::vector<int> sizes;
    for (int n = 4; n <= kMaxBlock; n += 4)
        sizes.push_back(n);
    // Blocks with frames left after the last whole four.
    for (int n : {5, 6, 7, 129, 255})
        sizes.push_back(n);
    int block = 0;
    for (int round = 0; round < 24; ++round) {
        // Rounds 0..9 bring the slots in one more at a time, so 1 to 10 sound together.
        for (int i = 0; i < kSlots; ++i) {
            // From round 10 on exactly two slots start per round, five apart: slots 0 and 5 in
            // round 10. A start wins over a stop due in the same round.
            bool const start = round < kSlots ? i == round : (i * 7 + round) % 5 == 0;
            bool const stop = round >= kSlots && (i * 3 + round) % 7 == 0;
            auto const slot = static_cast<unsigned>(i);
            if (start) {
                bool const looped = (i + round) % 3 != 0;
                looped ? sampler.PlayLooped(slot) : sampler.Play(slot);
                ref.slots[i].state = looped ? Sampler::kPlayingLooped : Sampler::kPlayingOnce;
                ref.slots[i].position = 0;
            } else if (stop) {
                sampler.Stop(slot);
                // Stopping a silent slot must leave it stopped, or it would sound for one fading
                // block.
                if (ref.slots[i].state != Sampler::kStopped)
                    ref.slots[i].state = Sampler::kStopping;
            }
            float const speed = speeds[static_cast<std::size_t>(i + round) % std::size(speeds)];
            sampler.SampleSpeed(slot, speed);
            ref.slots[i].speed = speed;
            sampler.SampleVolume(slot, -1.5f * static_cast<float>(i));
            ref.slots[i].volume = sampler.mSlots[slot].volume.load();
        }
        for (int b = 0; b < 3; ++b, ++block) {
            // 29 shares no factor with the 69 sizes, so the 72 blocks visit every size. The first
            // four are 4, 120, 236 and 76 frames.
            int const n = sizes[static_cast<std::size_t>(block * 29) % sizes.size()];
            SCOPED_TRACE(testing::Message() << "round " << round << " block of " << n);
            Orbel::Tessel::TK::AlignedBuffer<float> l(kMaxBlock), r(kMaxBlock);
            std::vector<float> el(n), er(n);
            float* out[2] = {l.mpBuffer, r.mpBuffer};
            float* expect[2] = {el.data(), er.data()};
            // The reference allocates vectors for each voice, so it runs before the guard's scope
            // opens.
            ref.Process(expect, n);
            {
                orbel::test::RealtimeGuard guard;
                sampler.Process(out, n);
            }
            for (int j = 0; j < n; ++j) {
                ASSERT_TRUE(SameBits(l.mpBuffer[j], el[j])) << "left " << j << ": " << l.mpBuffer[j] << " " << el[j];
                ASSERT_TRUE(SameBits(r.mpBuffer[j], er[j])) << "right " << j;
            }
            for (int i = 0; i < kSlots; ++i) {
                auto const& s = sampler.mSlots[static_cast<std::size_t>(i)];
                // Slot state is compared too, since a wrong position or fraction might be heard
                // only in a later block.
                ASSERT_EQ(s.state.load(), ref.slots[i].state) << "slot " << i;
                ASSERT_EQ(s.position, ref.slots[i].position) << "slot " << i;
                ASSERT_TRUE(SameBits(s.fraction, ref.slots[i].fraction)) << "slot " << i;
            }
        }
    }
}
