/*
 * Builds ten effect modules behind a common wrapper interface and runs a deck's audio through the
 * equaliser and then through the slots that are on. A slot switched off may keep ringing: EnableFX
 * loads a sample counter, and Process feeds that effect silence and adds its fading output until
 * the counter reaches zero. Initialize has to come before the rate and size setters, since they
 * reach only wrappers that exist.
 */
#include "tessel/zenta/engine/FXSection.h"

#include <algorithm>
#include <cstring>

#include "tessel/fx/compressornimbo/CompressorNimbo.h"
#include "tessel/zenta/autowah/AutoWah.h"
#include "tessel/zenta/crusher/Crusher.h"
#include "tessel/zenta/delay/Delay.h"
#include "tessel/zenta/filter/Filter.h"
#include "tessel/zenta/flanger/Flanger.h"
#include "tessel/zenta/fuzz/Fuzz.h"
#include "tessel/zenta/phaser/Phaser.h"
#include "tessel/zenta/reverb/Reverb.h"
#include "tessel/zenta/stutter/Stutter.h"

namespace Orbel::Tessel::FX::Zenta::Engine {

namespace {

// Adds nothing to ProxyImpl but a type local to this source file; the inherited constructors take
// the module pointer.
template <typename T>
class ProxyInternal : public ProxyImpl<T> {
public:
    using ProxyImpl<T>::ProxyImpl;
};

}  // namespace

// The raw pointer is taken first because the move leaves module empty; proxy and wrapper then
// refer to the same object.
template <typename T>
void FXSection::CreateModule(std::unique_ptr<T> module, Slot& slot) {
    T* raw = module.get();
    slot.pProxy = std::make_unique<ProxyInternal<T>>(raw);
    slot.pWrapper = std::make_unique<TesselWrapperImpl<T>>(std::move(module));
}

// Differs from CreateModule only in the wrapper type; Process later calls SetBPM on both kinds
// through the base class.
template <typename T>
void FXSection::CreateModuleBPM(std::unique_ptr<T> module, Slot& slot) {
    T* raw = module.get();
    slot.pProxy = std::make_unique<ProxyInternal<T>>(raw);
    slot.pWrapper = std::make_unique<TesselWrapperImplBPM<T>>(std::move(module));
}

FXSection::~FXSection() {
    if (mInitialized)
        Deinitialize();
}

void FXSection::Initialize() {
    mEQ.Initialize();
    CreateModule(std::make_unique<Crusher::Stereo>(), mChain[kFXCrusher]);
    CreateModuleBPM(std::make_unique<Stutter::Stereo>(), mChain[kFXStutter]);
    CreateModule(std::make_unique<Filter::Stereo>(), mChain[kFXFilter]);
    CreateModule(std::make_unique<Flanger::Stereo>(), mChain[kFXFlanger]);
    CreateModuleBPM(std::make_unique<Delay::Stereo>(), mChain[kFXDelay]);
    CreateModuleBPM(std::make_unique<Reverb::Stereo>(), mChain[kFXReverb]);
    CreateModuleBPM(std::make_unique<AutoWah::Stereo>(), mChain[kFXAutoWah]);
    CreateModule(std::make_unique<Fuzz::Stereo>(), mChain[kFXFuzz]);
    CreateModuleBPM(std::make_unique<Phaser::Stereo>(), mChain[kFXPhaser]);
    CreateModule(std::make_unique<FX::CompressorNimbo::Stereo>(), mChain[kFXCompressor]);
    // Only these two ring on after being switched off; the other slots keep a length of 0 and so
    // fall silent at once.
    mChain[kFXDelay].mTailLengthMs = 2000.0f;
    mChain[kFXReverb].mTailLengthMs = 2000.0f;
    for (Slot& slot : mChain) {
        slot.pWrapper->Initialize();
        // A fresh Slot counts as on, so each one is set to off here.
        slot.mBypass = true;
    }
    mInitialized = true;
}

void FXSection::SetSampleRate(float hz) {
    mSampleRate = hz;
    mEQ.SetSampleRate(hz);
    for (Slot& slot : mChain)
        if (slot.pWrapper)
            slot.pWrapper->SetSampleRate(hz);
}

void FXSection::SetMaxBufferSize(int n) {
    mMaxBufferSize = n;
    mEQ.SetMaxBufferSize(n);
    for (Slot& slot : mChain)
        if (slot.pWrapper)
            slot.pWrapper->SetMaxBufferSize(n);
    // A zero or negative size becomes an empty buffer; Process then skips the tails, because n
    // exceeds mMaxBufferSize.
    std::size_t const size = n > 0 ? static_cast<std::size_t>(n) : 0;
    mTailBuffer[0].Allocate(size);
    mTailBuffer[1].Allocate(size);
}

void FXSection::Deinitialize() {
    mEQ.Deinitialize();
    for (Slot& slot : mChain) {
        if (slot.pWrapper)
            slot.pWrapper->Deinitialize();
        slot.pWrapper.reset();
        slot.pProxy.reset();
    }
    mTailBuffer[0].Free();
    mTailBuffer[1].Free();
    mInitialized = false;
}

// Only stores the values; each running effect receives them at the start of its next block, so
// call this before Process.
void FXSection::SetBPM(float bpm, int samplePosition, float interBeatPosition) {
    mBPM = bpm;
    mSamplePosition = samplePosition;
    mInterBeatPosition = interBeatPosition;
}

void FXSection::EnableFX(FXType type, bool on) {
    if (type < 0 || type >= kNumFX)
        return;
    Slot& slot = mChain[type];
    bool const wasOff = slot.mBypass;
    slot.mBypass = !on;
    if (on) {
        // Clears what the effect still holds from its last use, so that old sound does not return
        // with the new.
        if (slot.pWrapper)
            slot.pWrapper->Reset();
        return;
    }
    // At 48000 Hz a length of 2000 ms gives 96000 samples.
    slot.mTailSamplesTot = static_cast<int>(mSampleRate * slot.mTailLengthMs * 0.001f);
    // Switching off a slot that is already off ends its tail.
    slot.mTailSamples = wasOff ? 0 : slot.mTailSamplesTot;
}

void FXSection::Process(float** io, int n) {
    if (!mInitialized || n <= 0)
        return;
    float const* in[2] = {io[0], io[1]};
    mEQ.Process(in, io, n);

    for (Slot& slot : mChain) {
        if (!slot.mBypass) {
            slot.pWrapper->SetBPM(mBPM, mSamplePosition, mInterBeatPosition);
            slot.pWrapper->Process(io, n);
            continue;
        }
        if (slot.mTailSamples <= 0)
            continue;
        // The ringing of an effect switched off, fed silence and faded out linearly.
        if (n > mMaxBufferSize)
            continue;
        // The silence goes into separate buffers because io still carries the dry signal, to which
        // the tail is added.
        float* tail[2] = {mTailBuffer[0].mpBuffer, mTailBuffer[1].mpBuffer};
        std::memset(tail[0], 0, sizeof(float) * static_cast<unsigned>(n));
        std::memset(tail[1], 0, sizeof(float) * static_cast<unsigned>(n));
        slot.pWrapper->SetBPM(mBPM, mSamplePosition, mInterBeatPosition);
        slot.pWrapper->Process(tail, n);
        float const total = static_cast<float>(slot.mTailSamplesTot);
        for (int j = 0; j < n; ++j) {
            // With 96000 samples in total, the gain starts at 1, is 0.5 after 48000 samples and
            // stays at 0 once the counter has run out, even in the middle of a block. The total is
            // not zero here, since the counter was loaded from it.
            float const g = static_cast<float>(slot.mTailSamples) / total;
            slot.mTailSamples = std::max(slot.mTailSamples - 1, 0);
            io[0][j] += tail[0][j] * g;
            io[1][j] += tail[1][j] * g;
        }
    }
}

}  // namespace Orbel::Tessel::FX::Zenta::Engine
