#pragma once
// A converting audio file reader: whatever the file's format, rate and channel
// count, it delivers 44100 Hz interleaved stereo float, and seeks to the exact
// frame. Statuses are FFmpeg's (0 success, negative error).

#include <cstdint>
#include <memory>

namespace platform::decoder {

class Reader {
public:
    static constexpr int kOutputRate = 44100;

    // Opens the container and its first audio stream, and indexes its packets.
    // Returns null and sets status when the file cannot be read as audio.
    static std::unique_ptr<Reader> Open(char const* path, int& status);
    ~Reader();
    Reader(Reader const&) = delete;
    Reader& operator=(Reader const&) = delete;

    // The frames a read from 0 to the end delivers, at 44100 Hz.
    int LengthFrames(std::uint64_t& frames) const;
    // Largest packet of the file in bytes.
    int MaxPacketSize() const;
    int SourceRate() const;
    int SourceChannels() const;

    // Prepares the conversion to 44100 Hz stereo float; needed before Read.
    int SetOutputFormat();

    // The next Read starts at this frame.
    int Seek(std::uint64_t frame);
    // Fills up to frames frames; fewer only at the end of the file.
    int Read(float* interleaved, std::uint32_t frames, std::uint32_t& delivered);

    struct Impl;

private:
    explicit Reader(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform::decoder
