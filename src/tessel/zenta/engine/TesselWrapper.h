#pragma once
// The uniform handle through which the effect section drives any effect.

#include <memory>

namespace Orbel::Tessel::FX::Zenta::Engine {

class TesselWrapper {
public:
    virtual ~TesselWrapper() = default;
    virtual void Initialize() = 0;
    virtual void Deinitialize() = 0;
    virtual void SetSampleRate(float hz) = 0;
    virtual void SetMaxBufferSize(int n) = 0;
    virtual void Reset() = 0;
    // In place on io[0] (left) and io[1] (right).
    virtual void Process(float** io, int n) = 0;
    virtual void SetBPM(float bpm, int samplePosition, float phase) = 0;
};

// Owns the effect; tempo calls are dropped.
template <typename T>
class TesselWrapperImpl : public TesselWrapper {
public:
    explicit TesselWrapperImpl(std::unique_ptr<T> module) : mpModule(std::move(module)) {}

    void Initialize() override { mpModule->Initialize(); }
    void Deinitialize() override { mpModule->Deinitialize(); }
    void SetSampleRate(float hz) override { mpModule->SetSampleRate(hz); }
    void SetMaxBufferSize(int n) override { mpModule->SetMaxBufferSize(n); }
    void Reset() override { mpModule->Reset(); }
    void Process(float** io, int n) override {
        float const* in[2] = {io[0], io[1]};
        mpModule->Process(in, io, n);
    }
    void SetBPM(float, int, float) override {}

    std::unique_ptr<T> mpModule;
};

// For tempo-locked effects: the tempo reaches the effect unchanged.
template <typename T>
class TesselWrapperImplBPM : public TesselWrapperImpl<T> {
public:
    using TesselWrapperImpl<T>::TesselWrapperImpl;
    void SetBPM(float bpm, int samplePosition, float phase) override {
        this->mpModule->SetBPM(bpm, samplePosition, phase);
    }
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
