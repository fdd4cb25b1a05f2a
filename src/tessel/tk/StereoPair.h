#pragma once
// The life cycle a stereo effect passes on to its two channel modules, left
// then right, so each effect keeps only what it does beyond that.

#include <type_traits>

namespace Orbel::Tessel::TK {

template <typename ModuleT>
class StereoPair {
public:
    StereoPair() = default;
    // The pair's own Deinitialize: a derived class's members are gone by now.
    ~StereoPair() {
        if (mInitialized)
            Deinitialize();
    }
    StereoPair(StereoPair const&) = delete;
    StereoPair& operator=(StereoPair const&) = delete;

    void Initialize() {
        mLeft.Initialize();
        mRight.Initialize();
        mInitialized = true;
    }

    void Deinitialize() {
        mLeft.Deinitialize();
        mRight.Deinitialize();
        mInitialized = false;
    }

    void SetSampleRate(float hz) {
        mSampleRate = hz;
        mLeft.SetSampleRate(hz);
        mRight.SetSampleRate(hz);
    }

    void SetMaxBufferSize(int n) {
        mMaxBufferSize = n;
        mLeft.SetMaxBufferSize(n);
        mRight.SetMaxBufferSize(n);
    }

    void Reset() {
        mLeft.Reset();
        mRight.Reset();
    }

    bool mInitialized = false;
    float mSampleRate = 0.0f;
    int mMaxBufferSize = 0;
    ModuleT mLeft;
    ModuleT mRight;

protected:
    // The same setting on both channels. The arguments convert as in a direct
    // call; an overloaded setter names its parameter types: Both<float>(...).
    template <typename... Params>
    void Both(void (ModuleT::*setter)(Params...), std::type_identity_t<Params>... args) {
        (mLeft.*setter)(args...);
        (mRight.*setter)(args...);
    }
};

}  // namespace Orbel::Tessel::TK
