#pragma once
// A song as the deck reads it.

namespace Orbel::Tessel::FX::Zenta::Engine {

class Streamer {
public:
    virtual int GetNumFrames() const = 0;
    virtual int GetNumChannels() const = 0;
    // Writes `frames` consecutive frames from startFrame, ascending, into out[0]
    // and out[1]. reverse only hints the read-ahead direction. Called on the
    // render thread: must not block; frames not ready are written as zeros.
    virtual int GetFrames(float** out, int startFrame, int frames, bool reverse) = 0;

protected:
    ~Streamer() = default;  // never deleted through this interface
};

}  // namespace Orbel::Tessel::FX::Zenta::Engine
