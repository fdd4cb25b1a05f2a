// Mix and sample recording. Opening and closing a writer starts or joins its
// thread, so it is done outside the lock; the lock only guards the swaps.

#include "audio/engine/DspEngine.h"
#include "foundation/paths/SomeFileManagerUtils.h"
#include "pymo/ScopedLock.h"
#include "pymo/writer/ThreadAudioStreamWriter.h"

bool DspEngine::RecordStart(char const* path) {
    RecordStop();
    auto recorder = std::make_unique<Pymo::ThreadAudioStreamWriter>();
    mRecordedSeconds = 0;
    if (path == nullptr || !recorder->Open(path))
        return false;
    Pymo::ScopedLock lock(&mLock);
    mpRecorder = std::move(recorder);
    return true;
}

void DspEngine::RecordStop() {
    std::unique_ptr<Pymo::ThreadAudioStreamWriter> recorder;
    {
        Pymo::ScopedLock lock(&mLock);
        recorder = std::move(mpRecorder);
    }
    if (recorder != nullptr)
        recorder->Close();
}

float DspEngine::RecordingSeconds() {
    // The recorder is only replaced on this thread, so it can be read unlocked.
    if (mpRecorder != nullptr)
        mRecordedSeconds = mpRecorder->GetWrittenFrames() / 44100u;
    return static_cast<float>(mRecordedSeconds);
}

void DspEngine::StartRecordingSampleWithBpm(float bpm, char const* path) {
    // One sample recorder at a time: a running one is finished, not leaked.
    if (mpSampleRecorder != nullptr)
        StopRecordingSample();
    auto recorder = std::make_unique<Pymo::ThreadAudioStreamWriter>();
    if (path == nullptr || !recorder->Open(path))
        return;
    mSampleRecordPath = path;
    Pymo::ScopedLock lock(&mLock);
    mpSampleRecorder = std::move(recorder);
    Sampler().SetMetronomeBPM(bpm);
    Sampler().MetronomeStart();
}

bool DspEngine::StopRecordingSample() {
    std::unique_ptr<Pymo::ThreadAudioStreamWriter> recorder;
    {
        Pymo::ScopedLock lock(&mLock);
        recorder = std::move(mpSampleRecorder);
        if (recorder != nullptr)
            Sampler().MetronomeStop();
    }
    if (recorder == nullptr)
        return false;
    bool const recorded = recorder->GetWrittenFrames() != 0;
    recorder->Close();
    recorder.reset();
    if (!recorded)
        SomeFileManagerUtils::pathRemove(mSampleRecordPath);
    return recorded;
}
