#pragma once
// The file writers' interface: two float channels (left, right) at 44100 Hz in,
// a file out.

namespace Pymo {

class AudioFileWriter {
public:
    virtual ~AudioFileWriter() = default;
    // Creates the file; an open file is closed first.
    virtual bool Open(const char* path) = 0;
    // Finishes the file. False when it could not be finished whole (a write
    // error since Open, or the final write); true when nothing was open.
    virtual bool Close() = 0;
    // Sizes the conversion buffer for the largest Write to come (never shrinks).
    virtual void SetMaxFrames(int frames) = 0;
    // False on a write error; what was written before stays valid.
    virtual bool Write(float** channels, unsigned long long frames) = 0;
    virtual unsigned long long GetWrittenFrames() const = 0;
};

}  // namespace Pymo
