// The deck's XY pad, modes and chained filter, turned into effect-section
// switches and effect parameters. The clamps run in double precision, the
// arithmetic between them in single precision, as the screens' figures were
// tuned that way.

#include <algorithm>

#include "audio/engine/DspEngine.h"
#include "model/deck/AppEngineDeck.h"
#include "model/engine/AppEngine.h"
#include "pymo/ScopedLock.h"
#include "tessel/fx/compressornimbo/CompressorNimbo.h"
#include "tessel/tk/Utils.h"
#include "tessel/zenta/autowah/AutoWah.h"
#include "tessel/zenta/crusher/Crusher.h"
#include "tessel/zenta/delay/Delay.h"
#include "tessel/zenta/engine/FXSection.h"
#include "tessel/zenta/filter/Filter.h"
#include "tessel/zenta/flanger/Flanger.h"
#include "tessel/zenta/fuzz/Fuzz.h"
#include "tessel/zenta/phaser/Phaser.h"
#include "tessel/zenta/reverb/Reverb.h"
#include "tessel/zenta/stutter/Stutter.h"

namespace Zenta = Orbel::Tessel::FX::Zenta;
namespace TK = Orbel::Tessel::TK;
using Zenta::Engine::FXSection;
using Compressor = Orbel::Tessel::FX::CompressorNimbo::Stereo;

namespace {

// Interface effect indexes.
enum Effect : int {
    kLowPass = 0,
    kBandPass = 1,
    kHighPass = 2,
    kDelay = 3,
    kStutter = 4,
    kPhaser = 5,
    kFlanger = 6,
    kCompressor = 7,
    kFuzz = 8,
    kReverb = 9,
    kAutoWah = 10,
    kCrusher = 11,
};

bool isFilter(int index) { return index >= kLowPass && index <= kHighPass; }

// The slots besides the filter, in the order they are switched.
constexpr std::pair<FXSection::FXType, int> kOtherSlots[] = {
    {FXSection::kFXDelay, kDelay},     {FXSection::kFXStutter, kStutter},       {FXSection::kFXPhaser, kPhaser},
    {FXSection::kFXFlanger, kFlanger}, {FXSection::kFXCompressor, kCompressor}, {FXSection::kFXFuzz, kFuzz},
    {FXSection::kFXReverb, kReverb},   {FXSection::kFXAutoWah, kAutoWah},       {FXSection::kFXCrusher, kCrusher},
};

// The ratios of the compressor's three modes.
constexpr float kCompressorRatios[] = {20.0f, 40.0f, 60.0f};

// The effect in the slot when it is of the expected class, else none.
template <typename T>
T* effectIn(FXSection& fx, FXSection::FXType slot) {
    auto* proxy = dynamic_cast<Zenta::Engine::ProxyImpl<T>*>(fx.mChain[slot].pProxy.get());
    return proxy ? proxy->pModule : nullptr;
}

double clamp01(float v) { return std::clamp(static_cast<double>(v), 0.0, 1.0); }

float clampTo(float v, double lo, double hi) { return static_cast<float>(std::clamp(static_cast<double>(v), lo, hi)); }

// A tempo division, 0 a 1/32 note to 5 a whole note: v truncated. Held to
// 0..5 first, where the effects hold it anyway, so the conversion is defined.
TK::BPM::TimeDivision division(float v) {
    if (!(v > 0.0f))
        return TK::BPM::kDivision1_32;
    return static_cast<TK::BPM::TimeDivision>(static_cast<unsigned>(std::min(v, 5.0f)));
}

float padToHz(float t) { return TK::Utils::Norm2Hz(t, 60.0f, 13000.0f); }

// The flanger's comb from 9.09 ms at the left of the pad to 0.07 ms at its right.
float flangerDelayMs(float x) {
    return clampTo(9.09f - 9.02f * static_cast<float>(clamp01(x)), static_cast<double>(0.07f),
                   static_cast<double>(9.09f));
}

// What one effect takes from the pad: the value of its first engine call and
// that of its second.
struct PadValues {
    float first;
    float second;
};

PadValues padValuesWithFilterOff(int index, float x, float y) {
    switch (index) {
        case kPhaser:   // the speed follows Y
        case kCrusher:  // the rate follows Y
            return {y, x};
        case kCompressor: return {clampTo(280.0f * static_cast<float>(clamp01(x)) + 20.0f, 20.0, 300.0), y};
        default: return {x, y};
    }
}

// With the chained filter on Y, the effect takes X and a fixed second value.
PadValues padValuesWithFilterOn(int index, float x, float y) {
    switch (index) {
        case kDelay: return {x, 0.5f};
        case kStutter: return {x, 1.0f};
        case kPhaser:
        case kFlanger: return {x, 0.7f};
        case kCompressor: return {700.0f, x};
        case kFuzz: return {x, 0.0f};
        case kReverb:  // the time follows Y here, not X
            return {y, 0.5f};
        case kAutoWah: return {x, 0.9f};
        case kCrusher: return {x, x};
        default: return {x, y};
    }
}

// The selected effect's two engine calls (three for the compressor), in
// order; the caller holds the engine lock.
void sendPadValues(FXSection& fx, int index, PadValues v) {
    switch (index) {
        case kDelay:
            if (auto* e = effectIn<Zenta::Delay::Stereo>(fx, FXSection::kFXDelay)) {
                e->Time(division(v.first * 5.0f));
                e->Feedback(v.second);
            }
            break;
        case kStutter:
            if (auto* e = effectIn<Zenta::Stutter::Stereo>(fx, FXSection::kFXStutter)) {
                e->Length(division((1.0f - v.first) * 5.0f));
                e->Depth(v.second);
            }
            break;
        case kPhaser:
            if (auto* e = effectIn<Zenta::Phaser::Stereo>(fx, FXSection::kFXPhaser)) {
                e->Speed(division((1.0f - v.first) * 5.0f));
                e->Int(v.second);
            }
            break;
        case kFlanger:
            if (auto* e = effectIn<Zenta::Flanger::Stereo>(fx, FXSection::kFXFlanger)) {
                e->Delay(flangerDelayMs(v.first));
                e->Feedback(v.second);
            }
            break;
        case kCompressor:
            if (auto* e = effectIn<Compressor>(fx, FXSection::kFXCompressor)) {
                e->Release(v.first);
                // Threshold and make-up gain rise together: full travel compresses from -35 dB and restores 35 dB.
                const float amount = static_cast<float>(clamp01(v.second));
                e->Threshold(clampTo(-35.0f * amount, -35.0, 0.0));
                e->MakeUpGain(clampTo(35.0f * amount, 0.0, 35.0));
            }
            break;
        case kFuzz:
            if (auto* e = effectIn<Zenta::Fuzz::Stereo>(fx, FXSection::kFXFuzz)) {
                e->Drive(v.first);
                e->Cutoff(v.second);
            }
            break;
        case kReverb:
            if (auto* e = effectIn<Zenta::Reverb::Stereo>(fx, FXSection::kFXReverb)) {
                e->ReverbTime(clampTo(13.4f * static_cast<float>(clamp01(v.first)) + 0.6f, 0.6, 14.0));
                e->DryWetMix(v.second);
            }
            break;
        case kAutoWah:
            if (auto* e = effectIn<Zenta::AutoWah::Stereo>(fx, FXSection::kFXAutoWah)) {
                e->Speed(division((1.0f - v.first) * 5.0f));
                e->Depth(v.second);
            }
            break;
        case kCrusher:
            if (auto* e = effectIn<Zenta::Crusher::Stereo>(fx, FXSection::kFXCrusher)) {
                e->Decimation(
                    static_cast<int>(clampTo(49.0f * static_cast<float>(clamp01(v.first)) + 1.0f, 1.0, 50.0)));
                e->Resolution(
                    static_cast<int>(clampTo(13.0f * static_cast<float>(clamp01(v.second)) + 3.0f, 3.0, 16.0)));
            }
            break;
        default: break;
    }
}

}  // namespace

std::array<int, AppEngineDeck::kNumEffects> AppEngineDeck::defaultEffectThirdParams() {
    std::array<int, kNumEffects> modes{};
    for (int i = 0; i < kNumEffects; ++i)
        modes[static_cast<std::size_t>(i)] = AppEngine::defaultForEffectParam(i);
    return modes;
}

FXSection* AppEngineDeck::deckFxSection() const {
    auto* deck = dspDeck();
    return deck ? &deck->AccessFXSection() : nullptr;
}

std::atomic<int>* AppEngineDeck::dspEngineLock() const {
    return engineDeck_ && engineDeck_->mpEngine ? &engineDeck_->mpEngine->mLock : nullptr;
}

int AppEngineDeck::effectThirdParam(int index) const {
    return index >= 0 && index < kNumEffects ? effectThirdParam_[static_cast<std::size_t>(index)] : 0;
}

void AppEngineDeck::setEffectSelected(int index) {
    // effectThirdParam_ has one entry per effect.
    if (index < 0 || index >= kNumEffects)
        return;
    effectSelected_ = index;
    effectParameterMode_ = effectThirdParam_[static_cast<std::size_t>(index)];
    updateEffects();
    updateEffectMode();
}

void AppEngineDeck::setEffectEnabled(bool enabled) {
    effectEnabled_ = enabled;
    updateEffects();
}

void AppEngineDeck::setEffectFilterOn(bool on) {
    effectFilterOn_ = on;
    updateEffects();
    updateEffect();
}

void AppEngineDeck::deckFxChainedFilterOn(int on) {
    effectFilterOn_ = on != 0;
    updateEffects();
}

void AppEngineDeck::setEffectParameterMode(int mode) {
    // The screens toggle a one-entry list between 0 and 1. A mode past the
    // list would index the compressor's ratios out of bounds.
    const auto count = std::max<int>(static_cast<int>(AppEngine::getEffectThirdParamList(effectSelected_).size()), 2);
    if (mode < 0 || mode >= count)
        return;
    effectThirdParam_[static_cast<std::size_t>(effectSelected_)] = mode;
    effectParameterMode_ = mode;
    updateEffectMode();
}

void AppEngineDeck::setEffectParameterXAndY(float x, float y) {
    effectParameterX_ = x;
    effectParameterY_ = y;
    updateEffect();
}

bool AppEngineDeck::needsAccelerometer() const { return effectSelected_ == kAutoWah && effectParameterMode_ != 0; }

void AppEngineDeck::accelerometerUpdate(float value) {
    if (!needsAccelerometer())
        return;
    effectParameterY_ = value;
    updateEffect();
    performDelegate(&AppEngineDeckDelegate::onAppEngineDeckEffectUpdatedXY);
}

void AppEngineDeck::updateEffects() {
    if (FXSection* fx = deckFxSection()) {
        const int selected = effectEnabled_ ? effectSelected_ : -1;
        Pymo::ScopedLock lock(dspEngineLock());
        fx->EnableFX(FXSection::kFXFilter, effectEnabled_ && (isFilter(selected) || effectFilterOn_));
        if (isFilter(selected))
            setFilterType(selected);
        // Switched off, an effect's tail fades out over the section's tail time.
        for (const auto& [slot, index] : kOtherSlots)
            fx->EnableFX(slot, selected == index);
    }
    if (appEngine_)
        appEngine_->checkNeedsAccelerometer();
}

void AppEngineDeck::setFilterType(int type) {
    if (type == filterCurrentType_)
        return;
    filterCurrentType_ = type;
    if (FXSection* fx = deckFxSection())
        if (auto* filter = effectIn<Zenta::Filter::Stereo>(*fx, FXSection::kFXFilter))
            filter->Type(static_cast<Zenta::Filter::Module::FilterType>(type));
}

void AppEngineDeck::updateEffectMode() {
    if (FXSection* fx = deckFxSection()) {
        const int mode = effectParameterMode_;
        Pymo::ScopedLock lock(dspEngineLock());
        switch (effectSelected_) {
            case kLowPass:
            case kBandPass:
            case kHighPass:
                if (auto* e = effectIn<Zenta::Filter::Stereo>(*fx, FXSection::kFXFilter))
                    e->Slope(static_cast<Zenta::Filter::Module::FilterSlope>(mode));
                break;
            case kDelay:
                // In the tuplet numbering: mode 1 ("Triplet") lengthens by 3/2, mode 2 ("Dotted") shortens to 2/3.
                if (auto* e = effectIn<Zenta::Delay::Stereo>(*fx, FXSection::kFXDelay))
                    e->Variation(mode);
                break;
            case kStutter:
                // In the gate-curve numbering: mode 3 ("RANDOM") is the rectangle, mode 4 ("RECTANGLE") the random table.
                if (auto* e = effectIn<Zenta::Stutter::Stereo>(*fx, FXSection::kFXStutter))
                    e->Curve(static_cast<Zenta::Stutter::Module::CurveType>(mode));
                break;
            case kPhaser:
                if (auto* e = effectIn<Zenta::Phaser::Stereo>(*fx, FXSection::kFXPhaser))
                    e->InvertPhase(mode != 0);
                break;
            case kFlanger:
                // "NOTE OFF" sends 12 like the notes: one octave above 110 Hz. The pad's next move replaces it.
                if (auto* e = effectIn<Zenta::Flanger::Stereo>(*fx, FXSection::kFXFlanger))
                    e->Delay(static_cast<unsigned int>(mode));
                break;
            case kCompressor:
                if (auto* e = effectIn<Compressor>(*fx, FXSection::kFXCompressor))
                    e->Compression(1.0f - 1.0f / kCompressorRatios[mode]);
                break;
            case kFuzz:
                if (auto* e = effectIn<Zenta::Fuzz::Stereo>(*fx, FXSection::kFXFuzz))
                    e->Boost(mode == 1);
                break;
            case kReverb:
                if (auto* e = effectIn<Zenta::Reverb::Stereo>(*fx, FXSection::kFXReverb))
                    e->Reverse(mode != 0);
                break;
            case kCrusher:
                if (auto* e = effectIn<Zenta::Crusher::Stereo>(*fx, FXSection::kFXCrusher))
                    e->Gain(mode != 0 ? 12.0f : 0.0f);
                break;
            default:  // the auto-wah's TILT reaches no engine setting
                break;
        }
    }
    if (appEngine_)
        appEngine_->checkNeedsAccelerometer();
}

void AppEngineDeck::updateEffect() {
    if (effectFilterOn_)
        updateEffectWithFilterOn();
    else
        updateEffectWithFilterOff();
}

void AppEngineDeck::updateEffectWithFilterOff() {
    FXSection* fx = deckFxSection();
    if (!fx)
        return;
    const float x = effectParameterX_;
    const float y = effectParameterY_;
    Pymo::ScopedLock lock(dspEngineLock());
    if (isFilter(effectSelected_)) {
        if (auto* filter = effectIn<Zenta::Filter::Stereo>(*fx, FXSection::kFXFilter)) {
            filter->Reso(clampTo(1.9f * static_cast<float>(clamp01(y)) + 0.6f, 0.6, 2.5));
            filter->Freq(padToHz(x));
        }
        return;
    }
    sendPadValues(*fx, effectSelected_, padValuesWithFilterOff(effectSelected_, x, y));
}

void AppEngineDeck::updateEffectWithFilterOn() {
    // The filters themselves take the whole pad.
    if (isFilter(effectSelected_)) {
        updateEffectWithFilterOff();
        return;
    }
    FXSection* fx = deckFxSection();
    if (!fx)
        return;
    const float x = effectParameterX_;
    const float y = effectParameterY_;
    Pymo::ScopedLock lock(dspEngineLock());

    // Down from the middle a low-pass closes from 13 kHz to 60 Hz; up from it
    // a high-pass opens from 60 Hz to 13 kHz.
    const bool lowPass = y < 0.5f;
    const float t = lowPass ? clampTo(2.0f * clampTo(y, 0.0, 0.5), 0.0, 1.0)
                            : clampTo(2.0f * (clampTo(y, 0.5, 1.0) - 0.5f), 0.0, 1.0);
    if (auto* filter = effectIn<Zenta::Filter::Stereo>(*fx, FXSection::kFXFilter)) {
        filter->Freq(padToHz(t));
        filter->Reso(2.5f);
    }
    setFilterType(lowPass ? Zenta::Filter::Module::kLowPass : Zenta::Filter::Module::kHighPass);

    sendPadValues(*fx, effectSelected_, padValuesWithFilterOn(effectSelected_, x, y));
}
