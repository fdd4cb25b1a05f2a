#pragma once
// A wah swept by a rising ramp from 0 to the depth once per period, locked to
// the deck's tempo and stepped once per block.

#include "tessel/fx/wahnimbo/WahNimbo.h"
#include "tessel/tk/BPM.h"
#include "tessel/tk/StereoPair.h"

namespace Orbel::Tessel::FX::Zenta::AutoWah {

class Stereo : public TK::StereoPair<WahNimbo::Module> {
public:
    void Reset();
    void Process(float const** in, float** out, int n);
    void SetBPM(float bpm, int frame, float measurePos);

    // 0..1, clamped.
    void Depth(float depth);
    // 0..5, clamped.
    void Speed(TK::BPM::TimeDivision division);

    float mDepth = 0.0f;
    float mTempo = 0.0f;
    TK::BPM::TimeDivision mSpeed = TK::BPM::kDivision1_4;
    int mPhase = 0;
    int mPeriod = 0;
};

}  // namespace Orbel::Tessel::FX::Zenta::AutoWah
