/*
 * Adds a filtered, repeating echo to a signal, one Module per channel. The setters store tempo,
 * levels and feedback, and UpdateDelay turns the tempo into a line length. Process copies the
 * running state into an Echo, steps it through the block and saves it back, so the settings are
 * read once per block. SetSampleRate builds the real delay line and must come before an echo of
 * useful length can be heard.
 */
#include "tessel/fx/delaynimbo/DelayNimbo.h"

#include <cmath>
#include <cstring>

#include "tessel/tk/FilterDesign.h"

namespace Orbel::Tessel::FX::DelayNimbo {

namespace {

// Far below hearing (-300 dB), far above the denormal range: a decaying echo
// snaps to zero here instead of crawling through denormals.
constexpr float gcTiny = 1e-15f;

inline float FlushTiny(float v) { return std::fabs(v) < gcTiny ? 0.0f : v; }

// Keeps the line allocation bounded whatever rate is passed (about 6 minutes at 44100 Hz).
constexpr float gcMaxLineSamples = 16777216.0f;

}  // namespace

Module::~Module() {
    if (mInitialized)
        Deinitialize();
}

void Module::Initialize() {
    // A line of length 1 holds the place until SetSampleRate knows the real size.
    mDelayLine.Initialize(1);
    mInitialized = true;
}

void Module::Deinitialize() {
    mDelayLine.Deinitialize();
    mInitialized = false;
}

void Module::SetSampleRate(float hz) {
    mSampleRate = hz;
    // One second of samples. The limit is applied as a float, before the cast, so a huge rate
    // cannot overflow the int; a rate of zero or below gives 0.
    mMaxDelay = hz > 0.0f ? static_cast<int>(std::fmin(hz, gcMaxLineSamples)) : 0;
    mDelayLine.Deinitialize();
    mDelayLine.Initialize(static_cast<unsigned int>(mMaxDelay));
    // The fresh line has both indices at 0; its delay must say so too.
    mDelayLine.mDelay = 0;
    // The new line has lost its old length, so the stored tempo is applied again, whether or not
    // sync is on.
    UpdateDelay();
    float b[3], a[2];
    TK::Filter::MakeRBJLowPass(b, a, 1.0f, 2300.0f, 0.8f, hz);
    mToneFilter.SetCoeffsZ(b[0], b[1], b[2], a[0], a[1]);
    mToneFilter.Reset();
}

void Module::SetMaxBufferSize(int n) { mBlockSize = n; }

void Module::Reset() {
    // All three hold past signal; one left out would leak an old echo into the next sound.
    mDelayLine.Reset();
    mFeedbackSample = 0.0f;
    mToneFilter.Reset();
}

void Module::UpdateDelay() {
    float const samples = mTempo > 0.0f ? TK::BPM::CalcDelayInSamples(mTempo, mDivision, mTuplet, mSampleRate) : 0.0f;
    // Clamped as a float first: a very slow tempo gives a length no int can hold.
    int d = 0;
    // At 44100 Hz a wish for 66150 samples becomes 44100. NaN fails both tests and gives 0.
    if (samples >= static_cast<float>(mMaxDelay))
        d = mMaxDelay;
    else if (samples > 0.0f)
        d = static_cast<int>(samples);
    mDelayLine.Delay(d);
}

void Module::Delay(float bpm, TK::BPM::TimeDivision division, TK::BPM::Tuplet tuplet) {
    mTempo = bpm;
    mDivision = division;
    mTuplet = tuplet;
    // With sync off the values are only stored, and BPMSync applies them when it is switched on.
    if (mTempoSync)
        UpdateDelay();
}

void Module::BPMSync(bool on) {
    bool const wasOff = !mTempoSync;
    mTempoSync = on;
    // Only the change from off to on sets the length; switching off leaves the current delay
    // running.
    if (on && wasOff)
        UpdateDelay();
}

void Module::Feedback(float feedback) { mFeedback = feedback; }
// Squared, so the control feels more even to the ear: 0.5 gives a gain of 0.25, about -12 dB.
void Module::Level(float level) { mWetLevel = level * level; }
void Module::LevelDry(float level) { mDryLevel = level * level; }

namespace {

// One channel's loop state in locals, written back once per block.
class Echo {
public:
    // Needs Ready to be true. The line pointer is held until Save, so the line must not be rebuilt
    // in between.
    explicit Echo(Module& m)
        : mModule(m),
          mLine(m.mDelayLine.mpBuffer.get()),
          mSize(m.mDelayLine.mSize),
          mRead(m.mDelayLine.mReadIndex),
          mWrite(m.mDelayLine.mWriteIndex),
          b0(m.mToneFilter.b0),
          b1(m.mToneFilter.b1),
          b2(m.mToneFilter.b2),
          a1(m.mToneFilter.a1),
          a2(m.mToneFilter.a2),
          x1(m.mToneFilter.x1),
          x2(m.mToneFilter.x2),
          y1(m.mToneFilter.y1),
          y2(m.mToneFilter.y2),
          mFeedback(m.mFeedback),
          mWet(m.mWetLevel),
          mDry(m.mDryLevel),
          mFb(m.mFeedbackSample) {}

    static bool Ready(Module const& m) { return m.mDelayLine.mpBuffer != nullptr && m.mDelayLine.mSize > 0; }

    float Step(float x) {
        // The write comes before the read, so with both indices equal the sample comes out at
        // once, as a delay of 0 should.
        mLine[mWrite] = x + mFb;
        float const v = mLine[mRead];
        if (++mWrite == mSize)
            mWrite = 0;
        if (++mRead == mSize)
            mRead = 0;
        // Second-order filter on the line's output. The flushed value is also what y1 keeps, so
        // the recursion really reaches zero.
        float const y = FlushTiny(b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2);
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        // Feedback is taken after the filter and enters the line with the next sample.
        mFb = FlushTiny(y * mFeedback);
        return y * mWet + x * mDry;
    }

    // Without this call the next block would start again from the old indices and filter state.
    void Save() {
        TK::Filter::FilterOrder2& f = mModule.mToneFilter;
        f.x1 = x1;
        f.x2 = x2;
        f.y1 = y1;
        f.y2 = y2;
        mModule.mFeedbackSample = mFb;
        mModule.mDelayLine.mReadIndex = mRead;
        mModule.mDelayLine.mWriteIndex = mWrite;
    }

private:
    Module& mModule;
    float* mLine;
    int const mSize;
    int mRead, mWrite;
    float const b0, b1, b2, a1, a2;
    float x1, x2, y1, y2;
    float const mFeedback, mWet, mDry;
    float mFb;
};

}  // namespace

void Module::Process(float const* in, float* out, int n) {
    if (n <= 0)
        return;
    // Without a line the input passes through unchanged, with neither level applied. memmove
    // allows the buffers to overlap.
    if (!Echo::Ready(*this)) {
        if (in != out)
            std::memmove(out, in, sizeof(float) * static_cast<unsigned>(n));
        return;
    }
    Echo echo(*this);
    for (int i = 0; i < n; ++i)
        out[i] = echo.Step(in[i]);
    echo.Save();
}

// Both channels in one loop, so their feedback recursions overlap.
void Stereo::Process(float const** in, float** out, int n) {
    if (n <= 0)
        return;
    // If just one side lacks a line, the other still gets its echo through the single-channel
    // path.
    if (!Echo::Ready(mLeft) || !Echo::Ready(mRight)) {
        mLeft.Process(in[0], out[0], n);
        mRight.Process(in[1], out[1], n);
        return;
    }
    Echo left(mLeft), right(mRight);
    float const* inL = in[0];
    float const* inR = in[1];
    float* outL = out[0];
    float* outR = out[1];
    for (int i = 0; i < n; ++i) {
        // Both inputs are read before either output is written, so an output may share a buffer
        // with the other channel's input.
        float const l = left.Step(inL[i]);
        float const r = right.Step(inR[i]);
        outL[i] = l;
        outR[i] = r;
    }
    left.Save();
    right.Save();
}

void Stereo::Feedback(float feedback) { Both(&Module::Feedback, feedback); }

void Stereo::Level(float level) { Both(&Module::Level, level); }

void Stereo::LevelDry(float level) { Both(&Module::LevelDry, level); }

void Stereo::BPMSync(bool on) { Both(&Module::BPMSync, on); }

void Stereo::DelayL(float bpm, TK::BPM::TimeDivision division, TK::BPM::Tuplet tuplet) {
    mLeft.Delay(bpm, division, tuplet);
}

void Stereo::DelayR(float bpm, TK::BPM::TimeDivision division, TK::BPM::Tuplet tuplet) {
    mRight.Delay(bpm, division, tuplet);
}

}  // namespace Orbel::Tessel::FX::DelayNimbo
