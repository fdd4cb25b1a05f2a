/*
 * Mixes test songs additively: MakeSong starts from two silent channels, walks the beat grid and
 * lets the Add helpers sum each hit onto what is already there. Background noise goes in last. One
 * random generator, seeded by the caller, is shared by snares, hats and noise, so the order of the
 * calls decides the samples. The helpers stop at the end of the song, which cuts late hits short,
 * but they rely on a start that is not negative.
 */
#include "BeatSignals.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <numbers>
#include <random>

namespace orbel::test::beats {

namespace {

double const kRate = 44100.0;
double const kTwoPi = 2.0 * std::numbers::pi;

// 220 frames are 5 ms, five time constants of the envelope, so the part cut off is below 1 % of
// the peak.
void AddClick(Song& s, long at) {
    for (long i = 0; i < 220 && at + i < s.Frames(); ++i) {
        double const t = i / kRate;
        float const v = static_cast<float>(0.8 * std::sin(kTwoPi * 3000.0 * t) * std::exp(-t / 0.001));
        s.left[at + i] += v;
        s.right[at + i] += v;
    }
}

void AddKick(Song& s, long at, double gain = 0.9) {
    double phase = 0;
    for (long i = 0; i < 13230 && at + i < s.Frames(); ++i) {
        double const t = i / kRate;
        // The pitch slides from 120 Hz down to 45 Hz, about 72.6 Hz after 30 ms. The phase is
        // therefore summed step by step; multiplying the current frequency by t would give a
        // different pitch.
        phase += kTwoPi * (45.0 + 75.0 * std::exp(-t / 0.03)) / kRate;
        float const v = static_cast<float>(gain * std::sin(phase) * std::exp(-t / 0.12));
        s.left[at + i] += v;
        s.right[at + i] += v;
    }
}

void AddSnare(Song& s, long at, std::mt19937& rng) {
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    for (long i = 0; i < 8820 && at + i < s.Frames(); ++i) {
        double const t = i / kRate;
        double const v =
            0.5 * noise(rng) * std::exp(-t / 0.06) + 0.3 * std::sin(kTwoPi * 180.0 * t) * std::exp(-t / 0.05);
        s.left[at + i] += static_cast<float>(v);
        s.right[at + i] += static_cast<float>(v);
    }
}

void AddHat(Song& s, long at, std::mt19937& rng, double gain = 0.25, double decay = 0.02, long length = 2205) {
    std::uniform_real_distribution<double> noise(-1.0, 1.0);
    double last = 0;
    for (long i = 0; i < length && at + i < s.Frames(); ++i) {
        double const t = i / kRate;
        double const white = noise(rng);
        double const v = gain * (white - last) * std::exp(-t / decay);  // first difference: bright
        last = white;
        // The left channel gets 0.8 of the right, so hats are the one hit that is not equal on
        // both sides.
        s.left[at + i] += static_cast<float>(0.8 * v);
        s.right[at + i] += static_cast<float>(v);
    }
}

// A short, bright chord of square waves: all its energy is above the kick
// band, and plenty of it lands in the onset signal.
void AddStab(Song& s, long at, std::initializer_list<double> notes, double gain, double decay) {
    // Five time constants: a decay of 0.05 s gives about 11025 frames.
    auto const length = static_cast<long>(5 * decay * kRate);
    for (long i = 0; i < length && at + i < s.Frames(); ++i) {
        double const t = i / kRate;
        double v = 0;
        for (double f : notes)
            v += std::sin(kTwoPi * f * t) >= 0 ? 1.0 : -1.0;
        // The ramp over the first 44 frames, 1 ms, starts the square waves from zero instead of
        // with a step.
        v *= gain * std::exp(-t / decay) * std::min(1.0, i / 44.0);
        s.left[at + i] += static_cast<float>(v);
        s.right[at + i] += static_cast<float>(v);
    }
}

}  // namespace

Song MakeSong(Kind kind, double bpm, double seconds, double noiseRms, unsigned seed) {
    Song s;
    auto const frames = static_cast<std::size_t>(seconds * kRate);
    s.left.assign(frames, 0.0f);
    s.right.assign(frames, 0.0f);
    s.period = 60.0 * kRate / bpm;
    s.firstBeat = 0.37 * kRate;
    std::mt19937 rng(seed);
    for (int beat = 0;; ++beat) {
        // Computed from the beat number, not summed, so rounding cannot build up: at 128 BPM the
        // period is 20671.875 frames and each hit stays within half a frame of its place.
        double const t = s.firstBeat + beat * s.period;
        if (t >= static_cast<double>(frames))
            break;
        auto const at = static_cast<long>(std::lround(t));
        // This may lie past the end of the song; the helpers then write nothing.
        auto const off = static_cast<long>(std::lround(t + s.period / 2));
        if (kind == Kind::Clicks) {
            AddClick(s, at);
            continue;
        }
        if (kind == Kind::OffbeatStab) {
            AddKick(s, at, 0.35);
            AddStab(s, off, {233.08, 349.23, 466.16}, 0.12, 0.05);
            continue;
        }
        if (kind == Kind::OpenHats) {
            AddKick(s, at, 0.5);
            AddHat(s, off, rng, 0.6, 0.12, 22050);
            continue;
        }
        if (kind == Kind::OneDrop) {
            if (beat % 4 == 2)
                AddKick(s, at, 0.8);
            AddStab(s, off, {392.0, 493.88, 587.33}, 0.12, 0.04);
            continue;
        }
        if (kind == Kind::HatsOnly) {
            AddHat(s, at, rng, 0.3);
            AddHat(s, off, rng, 0.5, 0.1, 22050);
            continue;
        }
        // Only Drums gets here: kick on even beats, snare on odd ones, hats on the beat and
        // between beats.
        if (beat % 2 == 0)
            AddKick(s, at);
        else
            AddSnare(s, at, rng);
        AddHat(s, at, rng);
        AddHat(s, static_cast<long>(std::lround(t + s.period / 2)), rng);
    }
    // Each channel draws its own values, so the noise differs between left and right. At level
    // zero nothing is drawn.
    if (noiseRms > 0) {
        std::normal_distribution<double> noise(0.0, noiseRms);
        for (std::size_t i = 0; i < frames; ++i) {
            s.left[i] += static_cast<float>(noise(rng));
            s.right[i] += static_cast<float>(noise(rng));
        }
    }
    return s;
}

}  // namespace orbel::test::beats
