#pragma once
// A whole file decoded into memory: the metronome click. Loaded before the
// render thread runs and never replaced while it does.

#include <cstdint>
#include <memory>

#include "tessel/zenta/engine/Streamer.h"

namespace Pymo {
class AudioFileBuffered;
}

class DspEngineBufferedStream : public Orbel::Tessel::FX::Zenta::Engine::Streamer {
public:
    DspEngineBufferedStream();
    DspEngineBufferedStream(DspEngineBufferedStream const&) = delete;
    DspEngineBufferedStream& operator=(DspEngineBufferedStream const&) = delete;

    int GetNumFrames() const override;
    int GetNumChannels() const override;
    int GetFrames(float** out, int start, int frames, bool reverse) override;

    virtual ~DspEngineBufferedStream();
    virtual bool Load(char const* path);
    virtual void Dispose();

    std::unique_ptr<Pymo::AudioFileBuffered> mpAudioStream;
    std::uint64_t mDuration = 0;
    int mChannels = 0;
};
