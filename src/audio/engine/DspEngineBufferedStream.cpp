/*
 * Serves frames from one opened file: Load swaps in a reader and caches its length and channel
 * count, and GetFrames copies from that reader with no lock, so neither Load nor Dispose may
 * overlap a read.
 */
#include "audio/engine/DspEngineBufferedStream.h"

#include <cstring>

#include "pymo/AudioFileBuffered.h"

DspEngineBufferedStream::DspEngineBufferedStream() = default;

DspEngineBufferedStream::~DspEngineBufferedStream() = default;

int DspEngineBufferedStream::GetNumFrames() const { return static_cast<int>(mDuration); }

int DspEngineBufferedStream::GetNumChannels() const { return mChannels; }

int DspEngineBufferedStream::GetFrames(float** out, int start, int frames, bool reverse) {
    // A missing stream or a negative start yields silence and 0. The inner test keeps a negative
    // count from becoming a huge unsigned size in memset.
    if (mpAudioStream == nullptr || start < 0 || frames <= 0) {
        if (frames > 0) {
            std::memset(out[0], 0, sizeof(float) * static_cast<unsigned>(frames));
            std::memset(out[1], 0, sizeof(float) * static_cast<unsigned>(frames));
        }
        return 0;
    }
    return mpAudioStream->Read(out, static_cast<unsigned long long>(start), static_cast<unsigned long long>(frames),
                               reverse)
               ? 1
               : 0;
}

bool DspEngineBufferedStream::Load(char const* path) {
    Dispose();
    auto reader = std::make_unique<Pymo::AudioFileBuffered>();
    bool const opened = reader->Open(path);
    if (opened) {
        // After a failed open both values stay at the 0 that Dispose gave them.
        mDuration = reader->DurationFrames();
        mChannels = reader->NumChannels();
    }
    mpAudioStream = std::move(reader);
    return opened;
}

void DspEngineBufferedStream::Dispose() {
    mpAudioStream.reset();
    mDuration = 0;
    mChannels = 0;
}
