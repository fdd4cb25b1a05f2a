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

    // A file opened ahead of its binding: the open waits for the file's
    // first blocks (or for a writer, on a pipe), so it is made outside the
    // engine lock and only the swap is made under it. After BindPrepared it
    // holds the slot's previous stream, which it closes when it goes: let it
    // go outside the lock.
    class Prepared {
    public:
        Prepared();
        ~Prepared();
        Prepared(Prepared&&) noexcept;
        Prepared& operator=(Prepared&&) noexcept;
        // A file was opened.
        bool HasFile() const;

    private:
        friend class DspEngineSynth;
        std::unique_ptr<DspEngineFileStream> mpStream;
    };
    // Main thread, outside the lock. A null path, or a file that cannot be
    // opened, prepares an empty slot.
    static Prepared Prepare(char const* path);
    // Under the engine lock: the slot takes the prepared file (or becomes
    // empty), the prepared object its old stream. True when the slot now
    // holds a file.
    bool BindPrepared(Prepared& prepared);

    DspEngine* mpEngine = nullptr;
    int mSlot = 0;
    std::unique_ptr<DspEngineFileStream> mpStream;
};
