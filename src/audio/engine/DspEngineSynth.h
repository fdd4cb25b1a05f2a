#pragma once
// One sampler slot's source: binds its file stream to the slot of the
// engine's sampler and forwards the slot's play, volume and speed.

#include <memory>

#include "audio/engine/DspEngineFileStream.h"

class DspEngine;

class DspEngineSynth {
public:
    DspEngineSynth();
    virtual ~DspEngineSynth();
    DspEngineSynth(DspEngineSynth const&) = delete;
    DspEngineSynth& operator=(DspEngineSynth const&) = delete;

    void Bind(DspEngine* engine, int slot);
    // Null path empties the slot. The slot is left empty, not bound to a
    // stream of no frames, when the file cannot be opened. The flag has no
    // effect. The caller has stopped the slot.
    bool Load(char const* path, bool);
    void Play(signed char play, signed char looped);
    bool IsPlaying() const;
    // Seconds; 0 without a file.
    float GetDuration() const;
    void SetVolume(float dB);
    void SetPitch(float speed);

    DspEngine* mpEngine = nullptr;
    int mSlot = 0;
    std::unique_ptr<DspEngineFileStream> mpStream;
};
