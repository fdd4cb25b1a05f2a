/*
 * Adds the two channels into a scratch buffer and feeds that mono sum to an RMS meter, whose peak
 * Level reads and clears. SetMaxBufferSize has to come before Process, which measures nothing
 * while the buffer is null.
 */
#include "tessel/zenta/autolevel/AutoLevel_Module.h"

#include <algorithm>

namespace Orbel::Tessel::FX::Zenta::AutoLevel {

Module::~Module() {
    if (mInitialized)
        Deinitialize();
}

void Module::Initialize() {
    mRMS.Initialize();
    mInitialized = true;
}

void Module::SetSampleRate(float hz) { mRMS.SetSampleRate(hz); }

void Module::SetMaxBufferSize(int n) {
    mMaxBufferSize = std::max(n, 0);
    mSum.Allocate(static_cast<std::size_t>(mMaxBufferSize));
}

void Module::Process(float const** in, int n) {
    if (mSum.Data() == nullptr || n <= 0)
        return;
    float* sum = mSum.Data();
    // Longer inputs than the sum buffer are measured piece by piece.
    for (int done = 0; done < n; done += mMaxBufferSize) {
        // With room for 512 samples, n = 1200 is measured as 512, 512 and 176.
        int const count = std::min(mMaxBufferSize, n - done);
        float const* l = in[0] + done;
        float const* r = in[1] + done;
        for (int j = 0; j < count; ++j)
            sum[j] = l[j] + r[j];
        mRMS.Process(sum, count);
    }
}

float Module::Level() {
    mLevel = mRMS.MaxValue();
    return mLevel;
}

void Module::Deinitialize() {
    mRMS.Deinitialize();
    mSum.Free();
    mInitialized = false;
}

}  // namespace Orbel::Tessel::FX::Zenta::AutoLevel
