// Synthesises our factory samples from a manifest and writes each as an M4A
// file named title_bank_PadN_category[_L_tempo].m4a, the names the sample
// library reads its factory banks from. Every sound comes from a generator
// seeded by its title, so each build makes the same files.
//
//   make_factory_samples <manifest.txt> <output folder> <stamp file>

#include "platform/encoder/M4aWriter.h"

extern "C" {
#include <libavutil/log.h>
}

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

// Reads the whole manifest into Lines, then lets up to four threads take them one by one,
// synthesise each sound and write it. ParseLine checks what later steps rely on: names that fit
// the file name pattern, loop tempos that give whole frames, and a known recipe. Synthesise has
// the recipe add voices to a Sound of the right length, then treats the ends, removes the offset
// and sets the level. Each sound has its own Rng, so its content does not depend on which thread
// makes it.
constexpr int kRate = 44100;
constexpr int kLoopBeats = 8;
constexpr double kPeak = 0.7;  // about -3 dBFS
constexpr double kTwoPi = 2.0 * std::numbers::pi;

// One manifest entry. What param means is up to the recipe: a frequency in Hz for kick, hit, zap,
// beat, roll and siren, a MIDI note for most others, and nothing for riser, downer, scratch and
// rewind. tempo stays 0 for a one-shot.
struct Line {
    std::string title, bank, category, recipe;
    int pad = 0;
    bool loop = false;
    int tempo = 0;
    double param = 0.0;

    // Title "Deep", bank "A", pad 3, category "Bass" and a loop at 120 give
    // Deep_A_Pad3_Bass_L_120.m4a. The underscores separate the parts, so ParseLine keeps them out
    // of the names.
    std::string fileName() const {
        std::string name = title + "_" + bank + "_Pad" + std::to_string(pad) + "_" + category;
        if (loop)
            name += "_L_" + std::to_string(tempo);
        return name + ".m4a";
    }
};

// Hashes the text into a 64-bit state and steps it by xorshift. The same title gives the same
// sequence, so the order and number of noise() calls in a recipe are part of its sound: one more
// call shifts everything drawn after it. A state of zero would stay zero.
class Rng {
public:
    explicit Rng(std::string const& text) {
        for (unsigned char c : text)  // FNV-1a
            mState = (mState ^ c) * 1099511628211ull;
    }
    // Uniform in [-1, 1).
    double noise() {
        mState ^= mState << 13;
        mState ^= mState >> 7;
        mState ^= mState << 17;
        // The top 53 bits over 2^52 lie in [0, 2); taking 1 away centres them.
        return static_cast<double>(mState >> 11) / static_cast<double>(1ull << 52) - 1.0;
    }

private:
    std::uint64_t mState = 14695981039346656037ull;
};

// Zero-delay-feedback state-variable filter: stable at any cutoff.
class Svf {
public:
    // Sets the coefficients and leaves the two integrator states alone, so the cutoff can move on
    // every frame without a restart. Call it before run, since low and band stay at zero until
    // then. q must not be 0.
    void set(double hz, double q) {
        // The clamp keeps the cutoff between 10 Hz and 19845 Hz. The tangent grows without bound
        // towards half the sample rate, and the upper limit stays clear of that.
        double const g = std::tan(std::numbers::pi * std::clamp(hz, 10.0, kRate * 0.45) / kRate);
        mK = 1.0 / q;
        mA1 = 1.0 / (1.0 + g * (g + mK));
        mA2 = g * mA1;
        mA3 = g * mA2;
    }
    // Advances the filter by one sample. low, band and high are then three views of that same
    // sample and hold until the next call, so each channel needs a filter of its own.
    void run(double in) {
        double const v3 = in - mIc2;
        double const v1 = mA1 * mIc1 + mA2 * v3;
        double const v2 = mIc2 + mA2 * mIc1 + mA3 * v3;
        // Trapezoidal integration: each state is mirrored about the new output, ready for the next
        // sample.
        mIc1 = 2.0 * v1 - mIc1;
        mIc2 = 2.0 * v2 - mIc2;
        low = v2;
        band = v1;
        high = in - mK * v1 - v2;
    }
    double low = 0.0, band = 0.0, high = 0.0;

private:
    double mK = 1.0, mA1 = 0.0, mA2 = 0.0, mA3 = 0.0, mIc1 = 0.0, mIc2 = 0.0;
};

// Note 69 is 440 Hz and 57 is 220 Hz. Fractions are allowed, so detuning and glides can be given
// in semitones.
double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

// Naive sawtooth from a phase in cycles; the filters after it tame the rest.
double Saw(double phase) { return 2.0 * (phase - std::floor(phase)) - 1.0; }

// Two channels of equal length that voices are mixed into. Levels may go far above 1 here, because
// Synthesise scales the finished sound.
struct Sound {
    std::vector<double> l, r;
    explicit Sound(std::size_t frames) : l(frames, 0.0), r(frames, 0.0) {}
    std::size_t frames() const { return l.size(); }
    void add(std::size_t i, double left, double right) {
        // Frames past the end are dropped, so a voice may be longer than the room left for it.
        if (i < l.size()) {
            l[i] += left;
            r[i] += right;
        }
    }
};

// What a recipe gets besides the sound. frames is the final length, while Sound::frames() also
// counts the extra tail of a sustained loop. beatFrames can be fractional: at 128 bpm it is
// 20671.875. The references must outlive the render call.
struct Context {
    Line const& line;
    Rng& rng;
    std::size_t frames;
    double beatFrames;  // loops only
};

// ---- voices placed into a sound at a frame ----

void Kick(Sound& s, std::size_t at, std::size_t length, double hz, Rng& rng) {
    double phase = 0.0;
    for (std::size_t i = 0; i < length; ++i) {
        double const t = static_cast<double>(i) / kRate;
        // The frequency starts at five times hz and falls to hz with a time constant of 30 ms: for
        // 50 Hz, from 250 Hz down to about 124 Hz after 30 ms. Adding up the phase step by step
        // keeps the wave continuous while the pitch moves.
        phase += (hz + 4.0 * hz * std::exp(-t / 0.03)) / kRate;
        double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.18);
        // A click of noise over the first 147 frames, about 3 ms, marks the attack.
        if (i < kRate / 300)
            v += 0.3 * rng.noise();
        s.add(at + i, v, v);
    }
}

// Band-passed noise from frame at on, with decay as its time constant in seconds. Left and right
// draw separate noise, which makes the burst wide.
void NoiseBurst(Sound& s, std::size_t at, std::size_t length, double hz, double decay, double gain, Rng& rng) {
    Svf fl, fr;
    fl.set(hz, 1.2);
    fr.set(hz, 1.2);
    for (std::size_t i = 0; i < length; ++i) {
        double const env = gain * std::exp(-static_cast<double>(i) / kRate / decay);
        fl.run(rng.noise());
        fr.run(rng.noise());
        s.add(at + i, fl.band * env, fr.band * env);
    }
}

// A plucked saw confined to its slot, so loops of them join seamlessly.
void SawNote(Sound& s, std::size_t at, std::size_t length, double hz, double decay) {
    Svf fl, fr;
    // The right channel starts a quarter cycle ahead and runs 0.3 % sharp, so the two drift
    // against each other and the note sounds wide.
    double pl = 0.0, pr = 0.25;
    // The last 220 frames, 5 ms, fade out; a shorter note fades over its whole length.
    std::size_t const release = std::min<std::size_t>(length, kRate / 200);
    for (std::size_t i = 0; i < length; ++i) {
        double const t = static_cast<double>(i) / kRate;
        // The filter closes from 5300 Hz towards 300 Hz, twice as fast as the level below falls,
        // so the note grows duller before it fades.
        double const cutoff = 300.0 + 5000.0 * std::exp(-t / decay);
        fl.set(cutoff, 2.0);
        fr.set(cutoff, 2.0);
        pl += hz / kRate;
        pr += hz * 1.003 / kRate;
        fl.run(Saw(pl));
        fr.run(Saw(pr));
        double env = std::exp(-t / (decay * 2.0));
        // With length 1000 the fade starts at i = 781 with 219/220 and ends at i = 999 with 1/220,
        // just short of silence.
        if (i + release > length)
            env *= static_cast<double>(length - i) / release;
        s.add(at + i, fl.low * env, fr.low * env);
    }
}

// A detuned saw stack; pitch(t) gives the note in MIDI numbers.
void Hoover(Sound& s, std::function<double(double)> const& pitch) {
    constexpr double kDetune[] = {-0.19, -0.11, -0.04, 0.0, 0.05, 0.12, 0.2};
    // Spread starting phases keep the seven saws from jumping together at the first frame.
    double phases[7] = {0.0, 0.13, 0.31, 0.47, 0.59, 0.71, 0.89};
    double sub = 0.0;
    Svf fl, fr;
    fl.set(3200.0, 0.9);
    fr.set(3200.0, 0.9);
    for (std::size_t i = 0; i < s.frames(); ++i) {
        double const t = static_cast<double>(i) / kRate;
        // A vibrato of 0.15 semitone at 5.5 Hz rides on the given pitch.
        double const note = pitch(t) + 0.15 * std::sin(kTwoPi * 5.5 * t);
        double l = 0.0, r = 0.0;
        for (int v = 0; v < 7; ++v) {
            phases[v] += NoteHz(note + kDetune[v]) / kRate;
            double const w = Saw(phases[v]);
            // The lower four voices lean left and the upper three right. The sub an octave below
            // is a sine and goes equally to both sides.
            l += w * (v < 4 ? 1.0 : 0.6);
            r += w * (v < 4 ? 0.6 : 1.0);
        }
        sub += NoteHz(note - 12.0) / kRate;
        double const subWave = 0.8 * std::sin(kTwoPi * sub);
        fl.run(l + subWave);
        fr.run(r + subWave);
        s.add(i, fl.low, fr.low);
    }
}

// Reads a source at a changing speed, as a hand or a stopping motor would.
void VarispeedChord(Sound& s, double root, std::function<double(double)> const& speed) {
    // Four times the output length plus a second. The speeds used with it never exceed 2.5, so
    // reading does not run out of source.
    Sound source(s.frames() * 4 + kRate);
    for (double interval : {0.0, 3.0, 7.0, 12.0})
        SawNote(source, 0, source.frames(), NoteHz(root + interval), 2.0);
    double position = 0.0;
    for (std::size_t i = 0; i < s.frames(); ++i) {
        double const t = static_cast<double>(i) / kRate;
        // speed is in source frames per output frame: 1 plays at pitch, 0 stands still and a
        // negative value runs backwards. The position is held at the start if driven past it, and
        // the upper limit leaves room for the k + 1 read below.
        position = std::clamp(position + speed(t), 0.0, static_cast<double>(source.frames() - 2));
        auto const k = static_cast<std::size_t>(position);
        double const f = position - static_cast<double>(k);
        // Interpolates between neighbouring frames, since the position is rarely whole: at 10.25
        // the result is three quarters of frame 10 and one quarter of frame 11.
        s.add(i, source.l[k] + f * (source.l[k + 1] - source.l[k]), source.r[k] + f * (source.r[k + 1] - source.r[k]));
    }
}

// ---- recipes ----

using Recipe = std::function<void(Sound&, Context&)>;

// seconds is read only for one-shots, as a loop takes its length from the tempo. A one-shot line
// naming a recipe with 0.0 would therefore get no frames.
struct RecipeInfo {
    double seconds;  // a one-shot's length
    bool sustained;  // a loop that needs its end blended into its start
    Recipe render;
};

void NoiseSweep(Sound& s, Rng& rng, double fromHz, double toHz, bool rising) {
    Svf fl, fr;
    double const n = static_cast<double>(s.frames());
    for (std::size_t i = 0; i < s.frames(); ++i) {
        double const x = static_cast<double>(i) / n;
        // Moves by equal ratios in equal times, so the sweep sounds even: from 200 to 9000 Hz the
        // midpoint is about 1342 Hz, not 4600.
        double const hz = fromHz * std::pow(toHz / fromHz, x);
        fl.set(hz, 4.0);
        fr.set(hz * 1.05, 4.0);
        fl.run(rng.noise());
        fr.run(rng.noise());
        double const env = rising ? x * x : (1.0 - x) * (1.0 - x);
        s.add(i, fl.band * env, fr.band * env);
    }
}

// Eighth notes up and down a triad with the given third, over the loop.
void Arpeggio(Sound& s, Context& c, double third) {
    double const steps[] = {0, third, 7, 12, 12 + third, 12, 7, third};
    // The step stays fractional and each start is rounded on its own, so errors do not add up. At
    // 128 bpm it is 10335.9375 frames, and the last note (k = 15) starts at frame 155039.
    double const step = c.beatFrames / 2.0;
    for (int k = 0; k < kLoopBeats * 2; ++k)
        SawNote(s, static_cast<std::size_t>(k * step), static_cast<std::size_t>(step),
                NoteHz(c.line.param + steps[k % 8]), 0.08);
}

// Built once, on the first call, and never changed afterwards, so the worker threads can read it
// together. The lambdas keep no state between calls; whatever a render needs is local or comes
// through Context.
std::map<std::string, RecipeInfo> const& Recipes() {
    static std::map<std::string, RecipeInfo> const recipes = {
        {"kick", {0.6, false, [](Sound& s, Context& c) { Kick(s, 0, s.frames(), c.line.param, c.rng); }}},
        {"hit",
         {0.6, false, [](Sound& s, Context& c) { NoiseBurst(s, 0, s.frames(), c.line.param, 0.12, 1.0, c.rng); }}},
        {"zap",
         {0.4, false,
          [](Sound& s, Context& c) {
              double phase = 0.0;
              for (std::size_t i = 0; i < s.frames(); ++i) {
                  double const t = static_cast<double>(i) / kRate;
                  // Falls from param + 80 Hz to 80 Hz. The right channel reads the same phase 1 %
                  // faster, so the sides part as the sound goes on.
                  phase += (c.line.param * std::exp(-t / 0.05) + 80.0) / kRate;
                  double const v = std::sin(kTwoPi * phase) * std::exp(-t / 0.15);
                  s.add(i, v, std::sin(kTwoPi * phase * 1.01) * std::exp(-t / 0.15));
              }
          }}},
        {"riser", {3.0, false, [](Sound& s, Context& c) { NoiseSweep(s, c.rng, 200.0, 9000.0, true); }}},
        {"downer", {2.5, false, [](Sound& s, Context& c) { NoiseSweep(s, c.rng, 9000.0, 120.0, false); }}},
        {"beat",
         {0.0, false,
          [](Sound& s, Context& c) {
              auto const beat = static_cast<std::size_t>(c.beatFrames);
              for (int b = 0; b < kLoopBeats; ++b) {
                  // The kick has the whole beat as its slot; the noise starts at the half beat and
                  // lasts a quarter of one.
                  Kick(s, b * beat, beat, c.line.param, c.rng);
                  NoiseBurst(s, b * beat + beat / 2, beat / 4, 8000.0, 0.02, 0.6, c.rng);
              }
          }}},
        {"roll",
         {0.0, false,
          [](Sound& s, Context& c) {
              double const step = c.beatFrames / 4.0;
              for (int k = 0; k < kLoopBeats * 4; ++k) {
                  // Rises over the 32 sixteenths from 0.2 to 0.975.
                  double const gain = 0.2 + 0.8 * k / (kLoopBeats * 4.0);
                  NoiseBurst(s, static_cast<std::size_t>(k * step), static_cast<std::size_t>(step), c.line.param, 0.03,
                             gain, c.rng);
              }
          }}},
        {"pluck",
         {1.5, false,
          [](Sound& s, Context& c) {
              // Karplus-Strong: a noise burst through a damped delay line.
              auto const period = static_cast<std::size_t>(kRate / NoteHz(c.line.param));
              std::vector<double> dl(period), dr(period);
              for (std::size_t i = 0; i < period; ++i) {
                  dl[i] = c.rng.noise();
                  dr[i] = c.rng.noise();
              }
              for (std::size_t i = 0; i < s.frames(); ++i) {
                  std::size_t const k = i % period, n = (i + 1) % period;
                  double const l = dl[k], r = dr[k];
                  // Averaging two neighbours takes off the highs on each pass, and 0.498 instead
                  // of 0.5 loses a further 0.4 %, so the string dies away.
                  dl[k] = 0.498 * (dl[k] + dl[n]);
                  dr[k] = 0.498 * (dr[k] + dr[n]);
                  s.add(i, l, r);
              }
          }}},
        {"arp", {0.0, false, [](Sound& s, Context& c) { Arpeggio(s, c, 3.0); }}},
        {"arpmajor", {0.0, false, [](Sound& s, Context& c) { Arpeggio(s, c, 4.0); }}},
        {"pulse",
         {0.0, false,
          [](Sound& s, Context& c) {
              double const step = c.beatFrames / 4.0;
              for (int k = 0; k < kLoopBeats * 4; ++k)
                  for (double interval : {0.0, 3.0, 7.0})
                      SawNote(s, static_cast<std::size_t>(k * step), static_cast<std::size_t>(step),
                              NoteHz(c.line.param + interval), 0.04);
          }}},
        {"bell",
         {2.5, false,
          [](Sound& s, Context& c) {
              double const hz = NoteHz(c.line.param);
              for (std::size_t i = 0; i < s.frames(); ++i) {
                  double const t = static_cast<double>(i) / kRate;
                  // The modulation fades twice as fast as the level, from 4.0 to about 1.5 after
                  // 0.4 s, so the bell starts bright and ends close to a plain sine.
                  double const index = 4.0 * std::exp(-t / 0.4);
                  double const env = std::exp(-t / 0.8);
                  double const l = std::sin(kTwoPi * hz * t + index * std::sin(kTwoPi * 3.5 * hz * t));
                  double const r = std::sin(kTwoPi * hz * 1.002 * t + index * std::sin(kTwoPi * 3.5 * hz * t));
                  s.add(i, l * env, r * env);
              }
          }}},
        {"drone",
         {4.0, true,
          [](Sound& s, Context& c) {
              double const hz = NoteHz(c.line.param);
              Svf fl, fr;
              double p[4] = {0.0, 0.3, 0.6, 0.0};
              for (std::size_t i = 0; i < s.frames(); ++i) {
                  double const t = static_cast<double>(i) / kRate;
                  // The cutoff swings between 100 and 900 Hz once every four seconds.
                  double const cutoff = 500.0 + 400.0 * std::sin(kTwoPi * 0.25 * t);
                  fl.set(cutoff, 1.5);
                  fr.set(cutoff * 1.1, 1.5);
                  p[0] += hz / kRate;
                  p[1] += hz * 1.004 / kRate;
                  p[2] += hz * 0.997 / kRate;
                  p[3] += hz * 0.5 / kRate;
                  double const sub = 0.7 * std::sin(kTwoPi * p[3]);
                  // The first saw and the sub are common to both sides. Only the second saw
                  // differs, slightly sharp on the left and slightly flat on the right.
                  fl.run(Saw(p[0]) + Saw(p[1]) + sub);
                  fr.run(Saw(p[0]) + Saw(p[2]) + sub);
                  s.add(i, fl.low, fr.low);
              }
          }}},
        {"stab",
         {1.0, false,
          [](Sound& s, Context& c) {
              for (double interval : {0.0, 3.0, 7.0, 10.0})
                  SawNote(s, 0, s.frames(), NoteHz(c.line.param + interval), 0.12);
          }}},
        {"hoover",
         {1.8, false,
          [](Sound& s, Context& c) {
              double const note = c.line.param;
              // Slides up from five semitones below the note; after 50 ms it is still about 1.8
              // short.
              Hoover(s, [note](double t) { return note - 5.0 * std::exp(-t / 0.05); });
          }}},
        {"hooverrise",
         {2.5, false,
          [](Sound& s, Context& c) {
              double const note = c.line.param;
              // Climbs two octaves along a square curve: 6 semitones at 1.25 s and 24 at 2.5 s.
              // The 2.5 repeats the recipe's length and has to change with it.
              Hoover(s, [note](double t) { return note + 24.0 * (t / 2.5) * (t / 2.5); });
          }}},
        {"hooverloop",
         {0.0, true,
          [](Sound& s, Context& c) {
              static constexpr double kNotes[] = {0, 0, 3, 3, 5, 5, 3, -2};
              double const note = c.line.param, beat = c.beatFrames / kRate;
              Hoover(s, [note, beat](double t) {
                  // One note per beat. The tail of a sustained loop runs past beat 8, and the
                  // modulo takes it back to the first note, so it matches the start it is blended
                  // into.
                  int const b = static_cast<int>(t / beat) % 8;
                  double const into = t - std::floor(t / beat) * beat;
                  // Each beat glides from the note before it. On beat 0 the index (0 + 7) % 8
                  // picks the last note, so the opening slides in from -2 as if the loop had
                  // already come round.
                  double const previous = kNotes[(b + 7) % 8];
                  return note + kNotes[b] + (previous - kNotes[b]) * std::exp(-into / 0.04);
              });
          }}},
        {"siren",
         {2.5, false,
          [](Sound& s, Context& c) {
              double phase = 0.0;
              for (std::size_t i = 0; i < s.frames(); ++i) {
                  double const t = static_cast<double>(i) / kRate;
                  // The pitch swings 25 % either way, 1.6 times a second, which makes four full
                  // swings in 2.5 s.
                  phase += c.line.param * (1.0 + 0.25 * std::sin(kTwoPi * 1.6 * t)) / kRate;
                  double const v = 0.6 * Saw(phase) + 0.4 * std::sin(kTwoPi * phase);
                  s.add(i, v, v);
              }
          }}},
        {"horn",
         {2.0, false,
          [](Sound& s, Context& c) {
              // Two short blasts and a long one.
              constexpr double kStarts[] = {0.0, 0.22, 0.44};
              // The blasts leave gaps of 60 ms, and the last ends at 1.94 s, inside the 2.0 s of
              // the recipe.
              constexpr double kLengths[] = {0.16, 0.16, 1.5};
              for (int b = 0; b < 3; ++b)
                  for (double interval : {0.0, 0.1, 12.0})
                      SawNote(s, static_cast<std::size_t>(kStarts[b] * kRate),
                              static_cast<std::size_t>(kLengths[b] * kRate), NoteHz(c.line.param + interval), 1.0);
          }}},
        {"scratch",
         {1.2, false,
          [](Sound& s, Context&) {
              // Each half swing covers about 0.27 s of source: forward first, then back to the
              // start.
              VarispeedChord(s, 57.0, [](double t) { return 2.5 * std::sin(kTwoPi * 3.0 * t); });
          }}},
        {"rewind",
         {1.5, false,
          [](Sound& s, Context&) {
              // The falling -2t term outweighs the forward motion after half a second, so the
              // reading is pulled back towards the start.
              VarispeedChord(s, 52.0, [](double t) { return 1.0 + 1.5 * std::sin(kTwoPi * 2.0 * t) - 2.0 * t; });
          }}},
        {"tapestop",
         {0.0, false,
          [](Sound& s, Context& c) {
              double const seconds = static_cast<double>(s.frames()) / kRate;
              // The speed falls evenly from 1 to 0 over the whole sound, which uses up half its
              // length of source.
              VarispeedChord(s, c.line.param, [seconds](double t) { return std::max(0.0, 1.0 - t / seconds); });
          }}},
    };
    return recipes;
}

// Fields are title|bank|pad|category|L|tempo|recipe:param. A one-shot leaves the fifth and sixth
// empty, as in Deep|A|1|Kick|||kick:50. On false, error holds the reason and line may be half
// filled.
bool ParseLine(std::string const& text, Line& line, std::string& error) {
    std::vector<std::string> f;
    std::stringstream in(text);
    for (std::string field; std::getline(in, field, '|');)
        f.push_back(field);
    if (f.size() != 7) {
        error = "seven fields are needed";
        return false;
    }
    line.title = f[0];
    line.bank = f[1];
    line.category = f[3];
    for (std::string const* name : {&line.title, &line.bank, &line.category})
        if (name->empty() || name->find_first_of("_./") != std::string::npos) {
            error = "title, bank and category hold no \"_\", \".\" or \"/\"";
            return false;
        }
    line.pad = std::atoi(f[2].c_str());
    // atoi gives 0 for text that is no number, which the range check refuses; the size check
    // refuses "12" and "1x".
    if (f[2].size() != 1 || line.pad < 1 || line.pad > 9) {
        error = "the pad is 1 to 9";
        return false;
    }
    line.loop = f[4] == "L";
    line.tempo = line.loop ? std::atoi(f[5].c_str()) : 0;
    // The loop must end on a frame: 8 beats of the tempo in whole frames.
    if (line.loop && (line.tempo <= 0 || (kLoopBeats * 60 * kRate) % line.tempo != 0)) {
        error = "a loop's tempo must give 8 beats in whole frames";
        return false;
    }
    // Without a colon the whole field is the recipe name and the parameter is 0.
    auto const colon = f[6].find(':');
    line.recipe = f[6].substr(0, colon);
    line.param = colon == std::string::npos ? 0.0 : std::atof(f[6].c_str() + colon + 1);
    // Synthesise looks the recipe up with at(), which throws on an unknown name.
    if (Recipes().count(line.recipe) == 0) {
        error = "no recipe " + line.recipe;
        return false;
    }
    return true;
}

// The order matters: the recipe renders, a sustained loop is blended or a one-shot faded, then the
// mean is removed, and only then is the peak measured, since the earlier steps change it.
Sound Synthesise(Line const& line) {
    RecipeInfo const& recipe = Recipes().at(line.recipe);
    Rng rng(line.title);
    double const beatFrames = line.loop ? 60.0 * kRate / line.tempo : 0.0;
    // ParseLine has made sure this divides evenly: 21,168,000 / 128 is exactly 165,375 frames,
    // while a tempo of 130 is refused.
    std::size_t const frames = line.loop ? static_cast<std::size_t>(kLoopBeats * 60 * kRate / line.tempo)
                                         : static_cast<std::size_t>(recipe.seconds * kRate);
    // A sustained loop is made longer, and its tail blended into its start.
    std::size_t const blend = line.loop && recipe.sustained ? kRate / 10 : 0;
    Sound s(frames + blend);
    Context context{line, rng, frames, beatFrames};
    recipe.render(s, context);
    for (std::size_t i = 0; i < blend; ++i) {
        double const in = static_cast<double>(i) / blend;
        // At i = 0 the start is wholly the first tail frame, the one that would have followed the
        // last frame kept, so the jump back goes on without a step. Over 4410 frames the original
        // start takes over.
        s.l[i] = s.l[i] * in + s.l[frames + i] * (1.0 - in);
        s.r[i] = s.r[i] * in + s.r[frames + i] * (1.0 - in);
    }
    // The tail has been folded in, so it is cut off and the length is exact again.
    s.l.resize(frames);
    s.r.resize(frames);
    if (!line.loop) {
        // A one-shot starts and ends without a step.
        std::size_t const in = std::min(frames, std::size_t{kRate / 1000}),
                          out = std::min(frames, std::size_t{kRate / 50});
        // 44 frames in, about 1 ms, keep the attack sharp; 882 frames out, 20 ms, end at exactly
        // 0. The min above keeps both within a very short sound.
        for (std::size_t i = 0; i < in; ++i) {
            s.l[i] *= static_cast<double>(i) / in;
            s.r[i] *= static_cast<double>(i) / in;
        }
        for (std::size_t i = 0; i < out; ++i) {
            s.l[frames - 1 - i] *= static_cast<double>(i) / out;
            s.r[frames - 1 - i] *= static_cast<double>(i) / out;
        }
    }
    double mean[2] = {0.0, 0.0};
    for (std::size_t i = 0; i < frames; ++i) {
        mean[0] += s.l[i];
        mean[1] += s.r[i];
    }
    double peak = 0.0;
    for (std::size_t i = 0; i < frames; ++i) {
        // An offset would use up headroom on one side and make the peak read too high.
        s.l[i] -= mean[0] / frames;
        s.r[i] -= mean[1] / frames;
        peak = std::max({peak, std::abs(s.l[i]), std::abs(s.r[i])});
    }
    // A silent sound has no peak to divide by. One factor serves both channels, which keeps the
    // balance between them.
    if (peak > 0.0)
        for (std::size_t i = 0; i < frames; ++i) {
            s.l[i] *= kPeak / peak;
            s.r[i] *= kPeak / peak;
        }
    return s;
}

bool Write(Sound const& s, std::filesystem::path const& path, std::string& error) {
    std::vector<std::int16_t> pcm(s.frames() * 2);
    for (std::size_t i = 0; i < s.frames(); ++i) {
        // Interleaves the channels. The clamp bounds the value to ±32767, so the cast cannot
        // overflow; the usual peak of 0.7 becomes 22937.
        pcm[2 * i] = static_cast<std::int16_t>(std::lround(std::clamp(s.l[i], -1.0, 1.0) * 32767.0));
        pcm[2 * i + 1] = static_cast<std::int16_t>(std::lround(std::clamp(s.r[i], -1.0, 1.0) * 32767.0));
    }
    platform::encoder::M4aWriter writer;
    std::error_code ignored;
    std::filesystem::remove(path, ignored);  // a file of an earlier build
    // The first step to fail skips the rest, and the writer then supplies the reason. The length
    // is given in frames, not in single samples.
    if (!writer.Open(path) || !writer.Write(pcm.data(), s.frames()) || !writer.Finish()) {
        error = writer.ErrorText();
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <manifest.txt> <output folder> <stamp file>\n", argv[0]);
        return 2;
    }
    av_log_set_level(AV_LOG_WARNING);  // the encoder's statistics are no news
    std::ifstream manifest(argv[1]);
    if (!manifest) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    // The manifest is parsed to the end before a sound is made, so a bad line stops the run with
    // no sample written.
    std::vector<Line> lines;
    int number = 0;
    for (std::string text; std::getline(manifest, text);) {
        // Blank and comment lines count too, so the number in an error message matches the file.
        ++number;
        if (text.empty() || text[0] == '#')
            continue;
        Line line;
        std::string error;
        if (!ParseLine(text, line, error)) {
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], number, error.c_str());
            return 1;
        }
        lines.push_back(line);
    }
    std::filesystem::path const folder = argv[2];
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    auto work = [&] {
        // The atomic increment hands each index to one worker only. lines is not changed while
        // they run, so it needs no lock. After a failure the workers carry on, and each bad sample
        // gets its own message.
        for (std::size_t i; (i = next++) < lines.size();) {
            std::string error;
            if (!Write(Synthesise(lines[i]), folder / lines[i].fileName(), error)) {
                std::fprintf(stderr, "%s: %s: %s\n", argv[0], lines[i].fileName().c_str(), error.c_str());
                failed = true;
            }
        }
    };
    std::vector<std::thread> threads;
    // hardware_concurrency may return 0 when the number is unknown; the clamp then gives one
    // thread.
    unsigned const count = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
    for (unsigned t = 0; t < count; ++t)
        threads.emplace_back(work);
    // The workers use main's locals by reference, so they must end before failed is judged and the
    // locals go away.
    for (auto& t : threads)
        t.join();
    if (failed)
        return 1;
    // Written last, so the stamp is renewed only by a run in which each sample was written.
    std::ofstream(argv[3]) << lines.size() << " samples\n";
    return 0;
}
