#pragma once
// The sample of one sampler slot, streamed from its file through a small-block
// cache. The object lives as long as the engine; only its stream comes and goes.

#include <atomic>
#include <cstdint>

#include "tessel/zenta/engine/Streamer.h"

namespace Pymo {
class ThreadAudioStream;
}

class DspEngineFileStream : public Orbel::Tessel::FX::Zenta::Engine::Streamer {
public:
    DspEngineFileStream() = default;
    DspEngineFileStream(DspEngineFileStream const&) = delete;
    DspEngineFileStream& operator=(DspEngineFileStream const&) = delete;

    // Render thread.
    int GetNumFrames() const override;
    int GetNumChannels() const override;
    // Without a stream: zeros.
    int GetFrames(float** out, int start, int frames, bool reverse) override;

    virtual ~DspEngineFileStream();
    // Main thread; blocks until the first blocks are loaded (async false).
    virtual bool Load(char const* path, bool async, bool small, bool noHot);
    // Main thread: closes the stream (joining its loader) once no read of it
    // is running on the render thread.
    virtual void Dispose();

    void Unload() { Dispose(); }
    int GetDurationFrames() const { return GetNumFrames(); }
    void PreloadFrame(std::uint64_t frame, bool reverse);

    std::atomic<Pymo::ThreadAudioStream*> mpAudioStream{nullptr};
    std::atomic<std::uint64_t> mDuration{0};
    std::atomic<int> mChannels{0};
    // Set by the render thread around each read of the stream.
    std::atomic<bool> mReading{false};
};
