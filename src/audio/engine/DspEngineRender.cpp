// The render path: the whole mix, piece by piece, under the engine lock.

#include <algorithm>
#include <cstring>

#include "audio/engine/DspEngine.h"
#include "pymo/ScopedLock.h"
#include "pymo/writer/ThreadAudioStreamWriter.h"
#include "tessel/tk/Denormals.h"

void DspEngine::OnSamples(float* in, float* outL, float* outR, int frames) {
    Orbel::Tessel::TK::ScopedFlushDenormals flush;
    while (frames > 0) {
        int const piece = std::min(frames, kMaxPieceFrames);
        // Rounds down to a multiple of 4. A call of 602 frames gives pieces of 256, 256 and 90;
        // the last renders 88 frames and silences 2.
        int const rendered = piece & ~3;
        if (rendered > 0)
            RenderPiece(in, outL, outR, rendered);
        if (rendered < piece) {
            std::memset(outL + rendered, 0, sizeof(float) * static_cast<unsigned>(piece - rendered));
            std::memset(outR + rendered, 0, sizeof(float) * static_cast<unsigned>(piece - rendered));
        }
        in += piece;
        outL += piece;
        outR += piece;
        frames -= piece;
    }
}

// The input is levelled first, so the tempo detector, the mixer's sync and the sample recorder
// follow the same signal. The lock spans the writes too, so a recorder cannot be swapped out
// during one.
void DspEngine::RenderPiece(float* in, float* outL, float* outR, int frames) {
    Pymo::ScopedLock lock(&mLock);
    mInputLevel.Process(in, in, frames);
    mXSync.Process(in, frames);
    // The mixer fills the device outputs and, separately, the record buffer written below.
    float* io[4] = {outL, outR, mRecordBuffer.mBuffers[0], mRecordBuffer.mBuffers[1]};
    mMixer.Process(io, frames);
    auto const n = static_cast<unsigned long long>(frames);
    if (mpRecorder != nullptr)
        mpRecorder->Write(mRecordBuffer.mBuffers, n);
    if (mpSampleRecorder != nullptr && Sampler().IsRecordStarted()) {
        // The mono input goes to both channels.
        float* input[2] = {in, in};
        mpSampleRecorder->Write(input, n);
    }
}
