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
    // The deck counts frames in an int.
    static constexpr std::uint64_t kMaxLengthFrames = 2147483647;

    // The reader's own refusals, beside FFmpeg's statuses.
    static constexpr int kRateOutOfRange = -('R' | 'A' << 8 | 'T' << 16 | 'E' << 24);
    static constexpr int kTooLong = -('L' | 'O' << 8 | 'N' << 16 | 'G' << 24);
    // A sentence for the reader's own refusals, null for other statuses.
    static char const* Describe(int status);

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
