#include "tessel/zenta/engine/Sampler.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "tessel/tk/Utils.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

namespace {

// Keeps four beats and the counter's wrap (below) far inside an int.
constexpr int kMaxPeriodSamples = INT_MAX / 16;

float PlayableSpeed(float x) {
    if (!(x >= 0.0f)) return 0.0f;  // NaN too
    return std::min(x, Sampler::kMaxSpeed);
}

}  // namespace

Sampler::~Sampler() {
    if (mInitialized) Deinitialize();
}

void Sampler::Initialize(unsigned slots) {
    std::vector<Slot>(slots).swap(mSlots);
    mInitialized = true;
}

void Sampler::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    std::size_t const size = n > 0 ? static_cast<std::size_t>(n) : 0;
    mBuffer[0].Allocate(size);
    mBuffer[1].Allocate(size);
    // A block at full speed spans int(2 n) + 6 frames; the leading zero and the
    // two trailing zeros come on top.
    mWindowCapacity = n > 0 ? static_cast<int>(kMaxSpeed * static_cast<float>(n) + 0.5f) + 6 : 0;
    std::size_t const window = n > 0 ? static_cast<std::size_t>(mWindowCapacity) + 3 : 0;
    mStreamBuffer[0].Allocate(window);
    mStreamBuffer[1].Allocate(window);
}

void Sampler::Deinitialize() {
    std::vector<Slot>().swap(mSlots);
    for (auto& b : mBuffer) b.Free();
    for (auto& b : mStreamBuffer) b.Free();
    mWindowCapacity = 0;
    mInitialized = false;
}

void Sampler::LoadSample(unsigned slot, Streamer* stream) {
    mSlots[slot].stream.store(stream, std::memory_order_relaxed);
}

void Sampler::Play(unsigned slot) {
    mSlots[slot].position = 0;
    mSlots[slot].state.store(kPlayingOnce, std::memory_order_relaxed);
}

void Sampler::PlayLooped(unsigned slot) {
    mSlots[slot].position = 0;
    mSlots[slot].state.store(kPlayingLooped, std::memory_order_relaxed);
}

void Sampler::Stop(unsigned slot) {
    if (mSlots[slot].state.load(std::memory_order_relaxed) != kStopped)
        mSlots[slot].state.store(kStopping, std::memory_order_relaxed);
}

bool Sampler::IsPlaying(unsigned slot) const {
    int const state = mSlots[slot].state.load(std::memory_order_relaxed);
    return state == kPlayingOnce || state == kPlayingLooped;
}

void Sampler::SampleVolume(unsigned slot, float dB) {
    mSlots[slot].volume.store(TK::dB2Linear(dB), std::memory_order_relaxed);
}

void Sampler::SampleSpeed(unsigned slot, float ratio) {
    mSlots[slot].speed.store(ratio, std::memory_order_relaxed);
}

void Sampler::MasterVolume(float dB) {
    mMasterGain.store(TK::dB2Linear(dB), std::memory_order_relaxed);
}

void Sampler::MetronomeStart() {
    float bpm = mMetronomeBPM.load(std::memory_order_relaxed);
    // A deck without a tempo still gets a count-in, at the default tempo.
    if (!std::isfinite(bpm) || !(bpm > 0.0f)) bpm = 120.0f;
    float const period = mSampleRate * 60.0f / bpm;
    int const samples = !(period >= 1.0f)                             ? 1
                        : period >= static_cast<float>(kMaxPeriodSamples) ? kMaxPeriodSamples
                                                                          : static_cast<int>(period);
    mMetronomePeriodSamples.store(samples, std::memory_order_relaxed);
    mMetronomeIntroSamples.store(4 * samples, std::memory_order_relaxed);
    mMetronomeSamples.store(0, std::memory_order_relaxed);
    mMetronomeOn.store(true, std::memory_order_relaxed);
}

bool Sampler::IsRecordStarted() const {
    return mMetronomeOn.load(std::memory_order_relaxed) &&
           mMetronomeSamples.load(std::memory_order_relaxed) > mMetronomeIntroSamples.load(std::memory_order_relaxed);
}

bool Sampler::IsBeatLedOn() const {
    if (!mMetronomeOn.load(std::memory_order_relaxed)) return false;
    int const period = mMetronomePeriodSamples.load(std::memory_order_relaxed);
    if (period <= 0) return false;
    float const beats =
        static_cast<float>(mMetronomeSamples.load(std::memory_order_relaxed)) / static_cast<float>(period);
    return beats - std::floor(beats) < 0.25f;
}

void Sampler::Process(float** out, int n) {
    if (n <= 0) return;
    std::size_t const bytes = sizeof(float) * static_cast<unsigned>(n);
    std::memset(out[0], 0, bytes);
    std::memset(out[1], 0, bytes);
    ProcessAdd(out, n);
}

void Sampler::ProcessAdd(float** out, int n) {
    if (!mInitialized || n <= 0 || n > mMaxBufferSize || mBuffer[0].mpBuffer == nullptr ||
        mStreamBuffer[0].mpBuffer == nullptr)
        return;
    for (auto& slot : mSlots) {
        int const state = slot.state.load(std::memory_order_relaxed);
        if (state == kStopped) continue;
        Streamer* const stream = slot.stream.load(std::memory_order_relaxed);
        if (stream == nullptr) continue;
        int const frames = stream->GetNumFrames();
        if (frames <= 0) {
            // Nothing to read: a one-shot is over at once, a loop loops silence.
            if (state != kPlayingLooped) slot.state.store(kStopped, std::memory_order_relaxed);
            continue;
        }
        RenderSlot(slot, *stream, frames, out, n);
    }
    if (mMetronomeOn.load(std::memory_order_relaxed)) RenderMetronome(out, n);
}

void Sampler::RenderSlot(Slot& slot, Streamer& stream, int frames, float** out, int n) {
    float const x = PlayableSpeed(slot.speed.load(std::memory_order_relaxed));
    int position = std::clamp(slot.position, 0, frames - 1);
    float fraction = slot.fraction;
    int state = slot.state.load(std::memory_order_relaxed);

    // The frames this block can reach, with two before and three after.
    int const start = std::max(position - 2, 0);
    long long const reach = static_cast<long long>(position) + 3 + static_cast<long long>(x * static_cast<float>(n));
    int const end = static_cast<int>(
        std::min({static_cast<long long>(frames) - 1, reach, static_cast<long long>(start) + mWindowCapacity - 1}));
    int const count = end - start + 1;
    float* window[2] = {mStreamBuffer[0].mpBuffer + 1, mStreamBuffer[1].mpBuffer + 1};
    for (float* w : window) w[-1] = 0.0f;
    stream.GetFrames(window, start, count, false);
    for (float* w : window) w[count] = w[count + 1] = 0.0f;

    float* const buffer[2] = {mBuffer[0].mpBuffer, mBuffer[1].mpBuffer};
    float const* const left = window[0];
    float const* const right = window[1];
    bool const unit = x == 1.0f;
    int const last = frames - 1;
    int const lastK = count - 1;
    for (int j = 0; j < n; ++j) {
        if (unit) fraction = 0.0f;
        float const t = fraction + x;
        // t >= 0, so truncation is the floor (and far cheaper than floorf).
        float const f = static_cast<float>(static_cast<int>(t));
        position += static_cast<int>(f);
        fraction = t - f;
        if (position > last) {
            position = last;
            fraction = 0.0f;
        }
        // Never past the window, whatever rounding did to the reach.
        int const k = std::min(position - start, lastK);
        float const u = fraction;
        {
            float const p0 = left[k - 1], p1 = left[k], p2 = left[k + 1], p3 = left[k + 2];
            buffer[0][j] = p1 + u * (0.5f * (p2 - p0) +
                                     u * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
                                          u * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
        }
        {
            float const p0 = right[k - 1], p1 = right[k], p2 = right[k + 1], p3 = right[k + 2];
            buffer[1][j] = p1 + u * (0.5f * (p2 - p0) +
                                     u * ((p0 - 2.5f * p1 + 2.0f * p2 - 0.5f * p3) +
                                          u * (0.5f * (p3 - p0) + 1.5f * (p1 - p2))));
        }
    }

    if (state == kStopping) {
        float const fn = static_cast<float>(n);
        for (int j = 0; j < n; ++j) {
            float const g = 1.0f - static_cast<float>(j) / fn;
            buffer[0][j] *= g;
            buffer[1][j] *= g;
        }
        state = kStopped;
    }

    float const gain = slot.volume.load(std::memory_order_relaxed) * mMasterGain.load(std::memory_order_relaxed);
    for (int j = 0; j < n; j += 4)
        for (int q = j; q < j + 4 && q < n; ++q) {
            out[0][q] += buffer[0][q] * gain;
            out[1][q] += buffer[1][q] * gain;
        }

    if (position >= frames - 1) {
        if (state == kPlayingLooped) position = 0;
        else if (state == kPlayingOnce) state = kStopping;
    }
    slot.position = position;
    slot.fraction = fraction;
    slot.state.store(state, std::memory_order_relaxed);
}

void Sampler::RenderMetronome(float** out, int n) {
    int const c = mMetronomeSamples.load(std::memory_order_relaxed);
    int const intro = mMetronomeIntroSamples.load(std::memory_order_relaxed);
    int const period = mMetronomePeriodSamples.load(std::memory_order_relaxed);
    // Four beats: a block starting on the downbeat after them is the recording's.
    if (c < intro && period > 0 && mpMetronomeStreamer != nullptr) {
        int const phase = c % period;
        // Past the click's end the beat is silent; read only what the click has.
        int const frames = std::clamp(mpMetronomeStreamer->GetNumFrames() - phase, 0, n);
        if (frames > 0) {
            float* buffer[2] = {mBuffer[0].mpBuffer, mBuffer[1].mpBuffer};
            mpMetronomeStreamer->GetFrames(buffer, phase, frames, false);
            for (int j = 0; j < frames; ++j) {
                out[0][j] += buffer[0][j];
                out[1][j] += buffer[1][j];
            }
        }
    }
    long long next = static_cast<long long>(c) + n;
    if (next > INT_MAX / 2 && period > 0) {
        // Hours after the count-in: step back whole beats, keeping the lamp's phase.
        long long const beats = (next - intro) / period;
        if (beats > 1) next -= (beats - 1) * period;
    }
    mMetronomeSamples.store(static_cast<int>(next), std::memory_order_relaxed);
}

}  // namespace Orbel::Tessel::FX::Zenta::Engine
